// Part of printing: the Variable Information table on the print job.

#include "printing/var_info_print.h"

#include <algorithm>
#include <string>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/string_values.h"
#include "model/program_units.h"
#include "printing/print_engine.h"
#include "results/display_format.h"
#include "results/var_info_file.h"

namespace kyv {

namespace {

// Prints the listed variables of a program unit as a table on the active print job: bold headings,
// a rule of underscores, then one line per index in rows. Column positions are worked out once,
// from the longest name and the character width. PrintState is shared with the print engine and
// supplies the surface, fonts, margin and current line, which AdvancePrintLine moves on after each
// row.
std::string DisplayText(const TVariableRecord& v) {
  std::string text;
  switch (v.Format) {
    case 0: text = "E" + std::to_string(v.Digits); break;
    case 1: text = "F" + std::to_string(v.Digits); break;
    case 3: text = "A  "; break;
    case 4: text = "S  "; break;
    default: text = "   "; break;
  }
  static const char* kShow[] = {"", " N", " U", " B", " X"};
  const int32_t display = DisplayStyleOf(v.Attributes);
  if (display >= 1 && display <= 4) text += kShow[display];
  return text;
}

}  // namespace

void PrintVariableInfoTable(const TProgramUnit& unit, const std::vector<int32_t>& rows) {
  TPrintState& p = PrintState;
  if (!p.Surface) return;
  if (!p.PrintFontsMade) CreatePrintFonts();
  const int32_t w = std::max(1, p.PrintCharWidth);
  // Nine characters is the least width taken for the name column. With a longest name of 12, the
  // next column starts 32 character widths right of the margin.
  std::size_t longest = 9;
  for (int32_t index : rows) longest = std::max(longest, unit.Variable(index).Name.size());
  const int32_t name = p.LeftMargin;
  const int32_t guess = name + static_cast<int32_t>(longest + 20) * w;
  const int32_t columns[] = {name, guess, guess + 18 * w, guess + 36 * w, guess + 54 * w, guess + 64 * w};
  auto draw = [&](int32_t x, const std::string& text, int32_t font) {
    // The surface is tested again for each cell, so a job that has lost it since the entry check
    // draws nothing.
    if (text.empty() || !p.Surface) return;
    p.Surface->SelectFont(p.PrintFonts[font]);
    p.Surface->DrawText(x, p.PrintLine * p.PrintLineHeight, text);
  };

  for (int k = 0; k < 6; ++k) draw(columns[k], CatalogueText(kMsgVariable + k), kPrintBold);
  AdvancePrintLine(1);
  // The rule runs 10 characters past the start of the last column: with longest at 9 that is 93 +
  // 10 = 103 underscores.
  draw(name, std::string(static_cast<std::size_t>((columns[5] - name) / w + 10), '_'), kPrintNormal);
  AdvancePrintLine(1);

  const bool main = &unit == Model.MainProgramUnit;
  auto sourceName = [&](int16_t source) {
    // Sources are 1-based variable numbers; one out of range gives empty text, which draw skips.
    return source > 0 && source <= unit.VariableCount() ? unit.Variable(source).Name : std::string();
  };
  for (int32_t index : rows) {
    // Tested before each row, so a PreviewAction above 1 ends the table part way through.
    if (p.PreviewAction > 1) return;
    const TVariableRecord& v = unit.Variable(index);
    // Such a variable of the main unit shows its value in place of the guess, and its limits in
    // italics.
    const bool direct = main && v.Order < 0;
    const int32_t format = PackDisplayFormat(v.Format, v.Digits);
    draw(columns[0], v.Name, kPrintNormal);
    if (v.IsString) {
      draw(columns[1], GetStringValue(static_cast<int32_t>(v.Value)), kPrintNormal);
    } else {
      draw(columns[1],
           v.GuessSource > 0 ? sourceName(v.GuessSource) : FormatNumber(format, direct ? v.Value : v.Guess),
           kPrintNormal);
      const int32_t limitFont = direct ? kPrintItalic : kPrintNormal;
      draw(columns[2], v.LowerSource > 0 ? sourceName(v.LowerSource) : VarInfoLimitText(v.Lower),
           limitFont);
      draw(columns[3], v.UpperSource > 0 ? sourceName(v.UpperSource) : VarInfoLimitText(v.Upper),
           limitFont);
    }
    draw(columns[4], DisplayText(v), kPrintNormal);
    draw(columns[5], v.Units, kPrintNormal);
    AdvancePrintLine(1);
  }
  if (p.Surface) p.Surface->SelectFont(p.PrintFonts[kPrintNormal]);
}

}  // namespace kyv
