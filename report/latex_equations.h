// The Equations section of the LaTeX report: the Equations window's text,
// line by line, as LaTeX equations, comment lines and verbatim directives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kyv::latex {

// The text of a report being written; lines end with CR LF.
struct TLatexText {
  std::string Text;
  void Write(const std::string& s) { Text += s; }
  void Line(const std::string& s = "") { Text += s + "\r\n"; }
};

// The text colour names by colour index (the preamble defines the ones the
// colour package lacks).
const char* TextColorName(int32_t index);
const char* HighlightColorName(int32_t index);
const char* CellColorName(int32_t index);

struct TEquationOptions {
  bool NumberLines = true;
  bool OneEquationPerLine = true;
  bool CommentsSeparate = false;
  bool ColorOutput = false;
};

class TEquationWriter {
 public:
  TEquationWriter(TLatexText& out, const TEquationOptions& options) : Out(out), Opt(options) {}

  // The whole section for the equation text (lines end in CR; LF is ignored).
  void WriteLatexEquations(const std::string& equationText);

  // Passes of their own, open for the tests.
  static void ConvertConvertCalls(std::string& text);
  static void ConvertFractions(std::string& text);
  // `inRoutine`: the line belongs to a Function or Procedure body.
  static void ConvertFunctionNames(std::string& text, bool inRoutine = false);
  static void ConvertPropertyFunctions(std::string& text);
  static void ConvertIntegrals(std::string& text);
  static void ConvertSumsAndProducts(std::string& text, const std::string& name,
                                     const std::string& symbol);
  static void SpaceListSeparators(std::string& text);

 private:
  void EndEquation();
  void CloseComment();
  void ConvertEquationLine(std::string line);
  void ConvertKeywords(std::string& text);
  void WriteIndentation(const std::string& line);
  void ExtractStringConstants(std::string& text);
  void InsertStringConstants(std::string& text);
  std::string CommentColor(bool bold) const;

  TLatexText& Out;
  TEquationOptions Opt;

  std::string Equation;
  std::string Comment;
  std::string TrailingComment;
  bool InComment = false;
  int32_t Counter = 0;
  bool Continued = false;
  bool ContinuationIndent = false;
  bool SpacePending = false;
  bool InRoutine = false;
  int32_t RepeatDepth = 0;
  int32_t IfDepth = 0;
  int32_t ElseCount = 0;
  int32_t DuplicateDepth = 0;
  bool ElseMarks[13] = {};
  std::vector<std::string> StringConstants;
};

}  // namespace kyv::latex
