// Part of the macro language: COPY of table ranges and Equations text to the
// clipboard, and SHOW of windows.

#include <algorithm>
#include <string>

#include "core/errors.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "macros/macro_commands.h"
#include "macros/macro_language.h"
#include "platform/user_interface.h"
#include "plots/plot_model.h"
#include "tables/table_cells.h"
#include "tables/table_edit.h"
#include "tables/table_model.h"

namespace kyv {

// Carries out COPY and SHOW by taking items off an upper-case line one after another. COPY turns a
// table range into a cell rectangle or an Equations range into character positions, and puts the
// resulting text on the clipboard; the Solution window and plots go through the installed hooks.
// SHOW maps the first letters of a word to a menu command or selects a plot. Both commands return
// true even when they do nothing, so the dispatcher does not try the line on other commands.
TMacroCopyHooks MacroCopyHooks;

namespace {

std::string Item(std::string& rest) {
  std::string item;
  SplitMacroItem(rest, item);
  return item;
}

// Copies from the displayed table of the kind; with `named` the first item is a table name, and
// its tab is selected if it exists.
void CopyTableRange(int32_t kind, std::string rest, bool named) {
  if (!Tables.Display(kind).Exists) return;
  if (named) {
    std::string name = Item(rest);
    RemoveQuoteMarks(name);
    int32_t tab = 0;
    // The row and column counts below are held per kind, not per table, so the tab is changed
    // before they are read.
    if (ExistingName(kind, name, tab)) TabControl1Change(kind, tab);
  }
  // The defaults span the whole table, so a bound the line leaves out keeps its end: "R3" alone
  // runs from row 3 to the last row.
  int32_t rows[2] = {1, std::max(Tables.TableRows[kind], 0)};
  int32_t cols[2] = {1, std::max(Tables.TableCols[kind], 0)};
  int rowSeen = 0, colSeen = 0;
  while (!rest.empty()) {
    std::string item = Item(rest);
    if (item.empty()) break;
    const auto colon = item.find(':');
    if (colon != std::string::npos) {
      // The part after the colon goes back to the front of the line as the next item, so "R1 C1:R5
      // C3" is read as R1, C1, R5, C3: rows 1 to 5, columns 1 to 3.
      rest = item.substr(colon + 1) + " " + rest;
      item.erase(colon);
    }
    if (item.size() < 2 || (item[0] != 'R' && item[0] != 'C')) continue;
    int32_t n = 0;
    // Row and column must be separate items: "R2C3" leaves "2C3", which is not a whole number, and
    // nothing is copied.
    if (!PlainWhole(item.substr(1), n)) {
      MacroMessage(CatalogueTextWith(kErrCopyRangeNotWhole, item));
      return;
    }
    // The first number of a kind is the start and the second the end; further ones are ignored.
    if (item[0] == 'R' && rowSeen < 2) rows[rowSeen++] = n;
    else if (item[0] == 'C' && colSeen < 2) cols[colSeen++] = n;
  }
  TTableRect sel;
  // Bounds outside the table are drawn in: with 10 rows, R0:R50 becomes rows 1 to 10.
  sel.Left = std::max(cols[0], 1);
  sel.Top = std::max(rows[0], 1);
  sel.Right = std::min(cols[1], std::max(Tables.TableCols[kind], 0));
  sel.Bottom = std::min(rows[1], std::max(Tables.TableRows[kind], 0));
  platform::UI().SetClipboardText(TableSelectionText(kind, sel, false));
}

// A position of the Equations text in characters, from 0 (a letter held as
// the mark and its code is one): a character number or L line [C column],
// each counted from 1; -1 when it does not read.
int32_t TextPosition(const std::string& text, const std::string& p) {
  int32_t n = 0;
  if (p.empty()) return -1;
  // A character number of 0 gives -1 and so counts as unreadable.
  if (p[0] != 'L') return PlainWhole(p, n) ? n - 1 : -1;
  const auto c = p.find('C');
  int32_t line = 0, column = 1;
  if (!PlainWhole(p.substr(1, c == std::string::npos ? std::string::npos : c - 1), line)) return -1;
  if (c != std::string::npos && !PlainWhole(p.substr(c + 1), column)) return -1;
  std::size_t at = 0;
  // Steps over line - 1 line feeds; a line beyond the last gives the end of the text.
  for (int32_t l = 1; l < line; ++l) {
    const auto br = text.find('\n', at);
    if (br == std::string::npos) return static_cast<int32_t>(TextCharacterCount(text));
    at = br + 1;
  }
  // In "ab\ncd", L2C2 has 3 characters before its line, so it gives 3 + 2 - 1 = 4, the "d".
  return static_cast<int32_t>(TextCharacterCount(std::string_view(text).substr(0, at))) + column -
         1;
}

// An empty range copies the whole text, and a start without a colon copies from there to the end.
void CopyEquations(const std::string& range) {
  if (!MacroCopyHooks.EquationsText) return;
  const std::string text = MacroCopyHooks.EquationsText();
  const int32_t size = static_cast<int32_t>(TextCharacterCount(text));
  int32_t start = 0, length = size;
  if (!range.empty()) {
    const auto colon = range.find(':');
    start = TextPosition(text, range.substr(0, colon));
    if (start < 0) {
      MacroMessage(CatalogueTextWith(kErrCopyRangeNotPosition, range));
      return;
    }
    length = size - start;
    if (colon != std::string::npos) {
      const int32_t end = TextPosition(text, range.substr(colon + 1));
      if (end < 0) {
        MacroMessage(CatalogueTextWith(kErrCopyRangeNotPosition, range));
        return;
      }
      // Both ends are included: "3:7" gives start 2 and end 6, so 5 characters. A length that is
      // negative or too large leaves the copy running to the end of the text.
      const int32_t wanted = end - start + 1;
      if (wanted >= 0 && wanted <= size + 1) length = wanted;
    }
  }
  // The start is limited first because the room left for the length depends on it; substr would
  // throw on a start past the end.
  start = std::clamp(start, 0, size);
  length = std::clamp(length, 0, size - start);
  // Positions count characters, but a letter held as mark and code takes more than one byte, so
  // they are turned into byte offsets before the cut.
  const std::size_t from = TextCharacterOffset(text, static_cast<std::size_t>(start));
  const std::size_t to = TextCharacterOffset(text, static_cast<std::size_t>(start + length));
  platform::UI().SetClipboardText(text.substr(from, to - from));
}

}  // namespace

bool MacroCopy(const std::string& upper) {
  std::string rest = upper;
  Item(rest);
  const std::string object = Item(rest);
  if (object == "PARAMETRICTABLE") CopyTableRange(tkParametric, rest, true);
  else if (object == "LOOKUPTABLE") CopyTableRange(tkLookup, rest, true);
  else if (object == "ARRAYSTABLE") CopyTableRange(tkArrays, rest, false);
  else if (object == "INTEGRALTABLE") CopyTableRange(tkIntegral, rest, true);
  else if (object.rfind("EQUATION", 0) == 0) {
    // Without blanks, a range written "L1 C1 : L2 C5" reads as one piece.
    rest.erase(std::remove(rest.begin(), rest.end(), ' '), rest.end());
    CopyEquations(rest);
  } else if (object.rfind("SOLUTION", 0) == 0) {
    if (MacroCopyHooks.CopySolution) MacroCopyHooks.CopySolution();
  } else if (object.rfind("PLOT", 0) == 0) {
    const std::string v = Item(rest);
    int32_t n = 0;
    if (!PlainWhole(v, n)) {
      MacroMessage(CatalogueTextWith(kErrCopyPlotNotWhole, v));
      return true;
    }
    // A whole number that names no plot is passed over without a message.
    if (n >= 1 && n <= static_cast<int32_t>(Plots.PlotList.size()) && MacroCopyHooks.CopyPlot)
      MacroCopyHooks.CopyPlot(n);
  }
  return true;
}

bool MacroShow(const std::string& upper) {
  std::string rest = upper;
  Item(rest);
  const std::string word = Item(rest);
  const auto begins = [&word](const char* key) { return word.rfind(key, 0) == 0; };
  const auto show = [](const char* command) {
    if (MacroCopyHooks.ShowWindow) MacroCopyHooks.ShowWindow(command);
  };
  if (begins("EQUATION")) show("Equations1");
  else if (begins("FORMAT")) show("FormattedEquations1");
  else if (begins("SOLUTION")) show("Solution1");
  else if (begins("RESID")) show("Residuals1");
  if (begins("PARAM")) {
    // A table window is asked for only while a table of its kind exists.
    if (Tables.Display(tkParametric).Exists) show("ParametricTable1");
  } else if (begins("LOOK")) {
    if (Tables.Display(tkLookup).Exists) show("LookupTable1");
  } else if (begins("ARRAY")) {
    if (Tables.Display(tkArrays).Exists) show("Arrays1");
  } else if (begins("INTEG")) {
    if (Tables.Display(tkIntegral).Exists) show("IntegralTable1");
  } else if (begins("DIAG")) {
    show("DiagramWindow1");
  } else if (begins("PLOT")) {
    const std::string v = Item(rest);
    int32_t n = 0;
    if (!PlainWhole(v, n)) {
      MacroMessage(CatalogueTextWith(kErrShowPlotNotWhole, v));
      return true;
    }
    // 0 stands for the current plot; CurrentPlotNumber counts from 0 and the command from 1.
    if (n == 0) n = Plots.CurrentPlotNumber + 1;
    if (n >= 1 && n <= static_cast<int32_t>(Plots.PlotList.size())) {
      Plots.CurrentPlotNumber = n - 1;
      if (MacroCopyHooks.ShowPlot) MacroCopyHooks.ShowPlot(n);
    }
  }
  // The line is logged even when no window was shown, but not after an unreadable plot number,
  // which returns earlier.
  MacroLogWrite(upper);
  return true;
}

}  // namespace kyv
