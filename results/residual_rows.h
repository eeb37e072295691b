// What the Residuals window shows: per program unit a header, the column
// titles and one row per equation (block, relative and absolute residual,
// units verdict, text with the variables its block determines marked), then
// the notes; and the window's search and clipboard text over those rows.
// The window only draws the pieces on its text grid.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

struct TEquationRecord;
struct TProgramUnit;

// An equation's text as the result windows show it: each hidden unit
// position of a Module's copied equation ("@2\1: x = y") becomes the unit's
// name ("Pump\1: x = y").
std::string ExpandUnitPositions(std::string text);

// Markers inside a row's text: each toggles bold or red.
inline constexpr char kBoldMark = '\x01';
inline constexpr char kRedMark = '\x03';

// Text styles of the result windows.
enum TResidualStyle : int32_t {
  rsNormal = 0, rsRed = 2, rsBlue = 3, rsGreen = 4, rsBold = 6
};

struct TResidualPiece {
  int32_t Line = 0;
  int32_t Column = 0;
  std::string Text;     // may hold kBoldMark and kRedMark when Marked
  int32_t Style = rsNormal;
  bool Marked = false;
};

struct TResidualRowRef {
  TEquationRecord* Equation = nullptr;
  TProgramUnit* Unit = nullptr;
  int32_t Line = 0;
};

struct TResidualsReport {
  std::vector<TResidualPiece> Pieces;
  // The marked text of every row at line - 1; lines without a row hold kBoldMark.
  std::vector<std::string> RowTexts;
  std::vector<TResidualRowRef> Rows;
  int32_t LastLine = 0;
  int32_t ContentColumns = 10;
  bool RedShown = false;
};

struct TResidualsOptions {
  int32_t StartColumn = 1;
  bool CheckUnits = false;   // the units column
  // The source line of a CALL statement as the Equations window holds it.
  std::function<std::string(const TEquationRecord&)> CallSourceText;
};

// "There are a total of 3 equations in 2 blocks." and its variants.
std::string ResidualsHeader(int32_t equations, int32_t newtonBlocks, bool someFirstPassBlock,
                            const TProgramUnit& unit, bool severalUnits);

// "*****" for EmptyValue or a value that is not finite, else the magnitude.
std::string ResidualText(Extended value, int32_t digits);

TResidualsReport BuildResidualsReport(const TResidualsOptions& options);

// The line (1-based) of the next row holding the text, searching from the
// line after `fromLine` (0: from the first); 0 when none. With wholeWord a
// match must stand as a word (the bold and red marks count as delimiters).
int32_t FindResidualRow(const std::vector<std::string>& rowTexts, std::string_view text,
                        int32_t fromLine, bool wholeWord, bool matchCase);

// The tab-separated rows of one unit for the clipboard.
std::string ResidualsClipboardText(const TProgramUnit& unit);

// The equations of a unit in the Residuals window's row order.
std::vector<TEquationRecord*> ResidualRowOrder(const TProgramUnit& unit);

}  // namespace kyv
