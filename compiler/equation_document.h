// What the compiler needs of the Equations window: its text, its line
// numbers, the table of line offsets that the error report and the editor
// share, selecting the range of a failed statement and colouring comments.
// The Equations window implements it on its editor; tools and tests use the
// plain in-memory document below.
//
// Offsets count bytes of Text(), whose lines are separated by CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kyv {

class TEquationDocument {
 public:
  virtual ~TEquationDocument() = default;

  // The whole text, Windows-1252, lines separated by CR LF.
  virtual std::string Text() const = 0;
  // The most text the document takes: the Equations window's editor holds
  // 196,608 characters; a document with no editor behind it (the command-line
  // tools) takes models of any size.
  virtual int64_t TextLimit() const { return 196608; }
  // Replaces the whole text (a library compile puts its text here and the
  // caller puts the user's text back).
  virtual void SetText(const std::string& text) = 0;
  // The same from bytes that no string holds (a model file read in place).
  virtual void SetTextBytes(std::string_view text) { SetText(std::string(text)); }
  // The string that holds Text() itself, for a compile that reads it where
  // it stands rather than a copy of it; nullptr where no string holds it
  // (the editor converts its text at every call). The compile then sees its
  // own writes to the text at once: a respelling keeps the length and lies
  // behind the reading, and a write that moves the text is followed by
  // taking the text again, as a copy would be.
  virtual const std::string* LendText() const { return nullptr; }
  virtual int32_t LineCount() const = 0;
  // The 0-based line that holds the character at an offset, and the offset
  // of a line's first character.
  virtual int32_t LineFromChar(int32_t offset) const = 0;
  virtual int32_t LineStart(int32_t line) const = 0;
  // One line without its line break, and its replacement by a text of any
  // length (used to respell a name where it was written).
  virtual std::string LineText(int32_t line) const = 0;
  virtual void ReplaceLine(int32_t line, const std::string& text) = 0;

  // The line-offset table: for every line, the offset where the next line
  // begins, as the last compile read it. Cleared to 0 before each compile.
  virtual void ClearLineOffsets() = 0;
  virtual void SetLineOffset(int32_t line, int32_t nextLineOffset) = 0;
  virtual int32_t LineOffset(int32_t line) const = 0;

  // The compile hides the editor while it reads the text, and afterwards
  // restores what the user saw (first line, caret, selection).
  virtual void BeginCompile() = 0;
  virtual void EndCompile(bool restoreView) = 0;

  // Brings the window forward and selects [start, end) with the line
  // scrolled into the middle: the statement that failed.
  virtual void ShowRange(int32_t start, int32_t end) = 0;
  virtual void Focus() = 0;

  // Colours [start, end) as a comment: style 1 plain, 2 a comment that
  // begins with "!".
  virtual void ColorRange(int32_t start, int32_t end, int32_t style) = 0;
  virtual void ClearRangeColor() = 0;
};

// The document held in memory: the text and everything the compiler asked
// of it, for tools and tests.
class TTextEquationDocument : public TEquationDocument {
 public:
  struct ColoredRange {
    int32_t start;
    int32_t end;
    int32_t style;
  };

  TTextEquationDocument() = default;
  // Line breaks of any kind (LF, CR LF, CR) become CR LF.
  explicit TTextEquationDocument(const std::string& text) { SetText(text); }

  int64_t TextLimit() const override { return INT64_MAX; }

  std::string Text() const override { return text_; }
  void SetText(const std::string& text) override { SetTextBytes(text); }
  void SetTextBytes(std::string_view text) override;
  const std::string* LendText() const override { return &text_; }
  int32_t LineCount() const override { return static_cast<int32_t>(lineStarts_.size()); }
  int32_t LineFromChar(int32_t offset) const override;
  int32_t LineStart(int32_t line) const override;
  std::string LineText(int32_t line) const override;
  void ReplaceLine(int32_t line, const std::string& text) override;

  void ClearLineOffsets() override;
  void SetLineOffset(int32_t line, int32_t nextLineOffset) override;
  int32_t LineOffset(int32_t line) const override;

  void BeginCompile() override;
  void EndCompile(bool restoreView) override;

  void ShowRange(int32_t start, int32_t end) override;
  void Focus() override {}

  void ColorRange(int32_t start, int32_t end, int32_t style) override {
    colored_.push_back({start, end, style});
  }
  void ClearRangeColor() override { colored_.clear(); }

  // What the compiler did to the window.
  int32_t SelectionStart() const { return selStart_; }
  int32_t SelectionEnd() const { return selEnd_; }
  std::string SelectedText() const;
  bool RangeShown() const { return rangeShown_; }
  bool Compiling() const { return compiling_; }
  const std::vector<ColoredRange>& ColoredRanges() const { return colored_; }
  void SetSelection(int32_t start, int32_t end) { selStart_ = start; selEnd_ = end; }

 private:
  void IndexLines();

  std::string text_;
  std::vector<int32_t> lineStarts_{0};
  std::vector<int32_t> lineOffsets_;
  std::vector<ColoredRange> colored_;
  int32_t selStart_ = 0;
  int32_t selEnd_ = 0;
  int32_t savedSelStart_ = 0;
  int32_t savedSelEnd_ = 0;
  bool rangeShown_ = false;
  bool compiling_ = false;
};

// The document the compiler reads. Starts as an empty in-memory document;
// never null.
TEquationDocument& EquationDocument();
// Installs `document` (not owned); nullptr restores the built-in one.
void SetEquationDocument(TEquationDocument* document);

}  // namespace kyv
