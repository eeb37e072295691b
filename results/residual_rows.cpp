// Works out the rows of the Residuals window, and its search and clipboard
// text.

#include "results/residual_rows.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/opcodes.h"
#include "core/stop_criteria.h"
#include "diagram/diagram_model.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "results/display_format.h"
#include "results/solution_text.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// The Block value of equations that ResidualRowOrder lists ahead of all the others. It is shown as
// 0, because the block column clamps negative numbers.
constexpr int32_t kExcludedBlock = -32766;
// Start value of the firstBlock entries: no row has claimed the variable yet. It has to differ
// from the block numbers in use, since both share an int16_t.
constexpr int16_t kUnmarked = 32766;

// Converts byte by byte, so the result keeps the length of the input and a position found in it
// also holds in the original text. The cast to unsigned char is needed because std::toupper is
// undefined for negative values.
std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool IsDelimiter(char c, bool boldIsDelimiter) {
  if (boldIsDelimiter && (c == kBoldMark || c == kRedMark)) return true;
  return Chars.DelimiterChars.find(c) != std::string::npos || c == '\t' || c == '\n';
}

// The start and the end of the text count as word boundaries. With boldIsDelimiter set, so do the
// mark characters, so a name between two marks still stands alone.
bool StandsAlone(std::string_view text, std::size_t at, std::size_t length, bool boldIsDelimiter) {
  const bool before = at == 0 || IsDelimiter(text[at - 1], boldIsDelimiter);
  const bool after = at + length >= text.size() || IsDelimiter(text[at + length], boldIsDelimiter);
  return before && after;
}

void StripTildes(std::string& text) {
  std::size_t n = 0;
  while (n < text.size() && text[n] == '~') ++n;
  text.erase(0, n);
}

// Replaces every whole-word occurrence of the name (any case) with
// mark + name as spelled + mark.
void MarkName(std::string& text, const std::string& name, char mark) {
  // An empty name would be found at every position.
  if (name.empty()) return;
  const std::string upperName = Upper(name);
  std::string upperText = Upper(text);
  std::size_t at = upperText.find(upperName);
  while (at != std::string::npos) {
    if (StandsAlone(text, at, name.size(), true)) {
      const std::string marked = std::string(1, mark) + name + mark;
      text.replace(at, name.size(), marked);
      // Both strings get the same insertion, so positions found in upperText stay valid in text.
      upperText.replace(at, name.size(), Upper(marked));
      // Resumes behind the closing mark. Resuming any earlier would find the name just marked,
      // which still stands alone, and the loop would not end.
      at = upperText.find(upperName, at + marked.size());
    } else {
      at = upperText.find(upperName, at + 1);
    }
  }
}

// Lists the variable indexes in the order the code uses them; a variable used twice is listed
// twice.
std::vector<int32_t> VariablesOfCode(const TEquationRecord& e) {
  std::vector<int32_t> list;
  for (std::size_t i = 0; i < e.Code.size(); ++i) {
    const int32_t code = e.Code[i];
    if (code == op::kVariable && i + 1 < e.Code.size()) list.push_back(e.Code[i + 1]);
    // The word after such an opcode is an operand. It must be skipped, or an index could be taken
    // for an opcode.
    if (op::HasIndexWord(code)) ++i;
  }
  return list;
}

// Returns the highest block number, not the number of different ones: blocks -2, 0, 1 and 3 give
// 3. Without a positive block the result is 0.
int32_t NewtonBlockCount(const TProgramUnit& unit) {
  int32_t count = 0;
  for (const TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
    count = std::max(count, e->Block);
  return count;
}

bool ShownUnit(const TProgramUnit& unit) {
  return !unit.FromLibrary && unit.CallCount > 0 && unit.IsSubprogram && unit.Closed;
}

}  // namespace

// Replaces each "@n\" with the name of unit n and a backslash, n being the zero-based position in
// ProgramUnitList. If unit 2 is named Pipe, "@2\x" becomes "Pipe\x". An '@' without digits and a
// backslash, or with a position that has no unit, stays as it is.
std::string ExpandUnitPositions(std::string text) {
  std::size_t at = 0;
  // The limit counts every '@' looked at, replaced or not.
  for (int replacements = 0; replacements < 100; ++replacements) {
    at = text.find('@', at);
    if (at == std::string::npos) break;
    std::size_t k = at + 1;
    while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) ++k;
    if (k == at + 1 || k >= text.size() || text[k] != '\\') {
      ++at;
      continue;
    }
    // A number too large for long comes back from strtol as LONG_MAX, so the range check below
    // rejects it.
    const long position = std::strtol(text.substr(at + 1, k - at - 1).c_str(), nullptr, 10);
    if (position < 0 || position >= static_cast<long>(Model.ProgramUnitList.size()) ||
        !Model.ProgramUnitList[position]) {
      ++at;
      continue;
    }
    const std::string& name = Model.ProgramUnitList[position]->Name;
    text.replace(at, k - at + 1, name + "\\");
    // Continues behind the name and its backslash, so an '@' inside the name is not expanded in
    // turn.
    at += name.size() + 1;
  }
  return text;
}

// Order of the rows: excluded equations, then blocks -1, -2 and so on, then block 0, then the
// positive blocks ascending. Within one block the equations keep their order in the unit. The
// pointers are borrowed from the unit's equation list and are valid only as long as it is.
std::vector<TEquationRecord*> ResidualRowOrder(const TProgramUnit& unit) {
  std::vector<TEquationRecord*> all;
  for (TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get()) all.push_back(e);
  std::vector<TEquationRecord*> order;
  for (TEquationRecord* e : all)
    if (e->Block == kExcludedBlock) order.push_back(e);
  // Relies on the negative numbers being unique and without gaps. One equation is taken per number
  // and the first missing number ends the loop, so with -1, -2 and -4 only the first two are
  // listed here.
  for (int32_t b = -1;; --b) {
    auto it = std::find_if(all.begin(), all.end(), [b](auto* e) { return e->Block == b; });
    if (it == all.end()) break;
    order.push_back(*it);
  }
  for (TEquationRecord* e : all)
    if (e->Block == 0) order.push_back(e);
  const int32_t blocks = NewtonBlockCount(unit);
  for (int32_t b = 1; b <= blocks; ++b)
    for (TEquationRecord* e : all)
      if (e->Block == b) order.push_back(e);
  return order;
}

std::string ResidualsHeader(int32_t equations, int32_t newtonBlocks, bool someFirstPassBlock,
                            const TProgramUnit& unit, bool severalUnits) {
  // All equations with a block of 0 or below count together as one block: three Newton blocks plus
  // some of these make 4.
  const int32_t blocks = newtonBlocks + (someFirstPassBlock ? 1 : 0);
  std::string text = equations == 1 ? "There is a total of 1 equation in "
                                     : "There are a total of " + std::to_string(equations) +
                                           " equations in ";
  text += std::to_string(blocks) + (newtonBlocks == 0 ? " block " : " blocks");
  if (&unit == Model.MainProgramUnit)
    text += severalUnits ? " in the Main program." : ".";
  else
    text += std::string(" in ") + (unit.IsSubprogram ? "Subprogram " : "Module ") + unit.Name + ".";
  return text;
}

// Gives the magnitude only; callers that show a sign add it themselves. Values that are empty, not
// finite or at least as large as EmptyValue become five asterisks, which callers compare against
// before adding a minus.
std::string ResidualText(Extended value, int32_t digits) {
  if (value == EmptyValue || !std::isfinite(value) || std::fabs(value) >= EmptyValue)
    return "*****";
  return FormatNumber(PackDisplayFormat(kNumberExponential, digits), std::fabs(value));
}

namespace {

// Collects the report while Line, counted from 1, moves down the window. Put and StoreRowText
// write at the current Line and do not advance it. Options is a reference, so the options must
// outlive the builder.
struct TReportBuilder {
  const TResidualsOptions& Options;
  TResidualsReport Report;
  int32_t Line = 0;
  bool NotToTolerance = false;

  void Put(int32_t column, std::string text, int32_t style, bool marked = false) {
    // The size must be read before the text is moved into the piece below.
    Report.ContentColumns =
        std::max<int32_t>(Report.ContentColumns, column + static_cast<int32_t>(text.size()) + 1);
    Report.Pieces.push_back({Line, column, std::move(text), style, marked});
  }

  void StoreRowText(const std::string& text) {
    if (static_cast<int32_t>(Report.RowTexts.size()) < Line - 1)
      Report.RowTexts.resize(Line - 1, std::string(1, kBoldMark));
    Report.RowTexts.resize(Line - 1);
    Report.RowTexts.push_back(text);
  }

  // Builds the equation text with its variables marked. firstBlock carries over from row to row,
  // so the rows must be processed in display order.
  std::string RowText(TProgramUnit& unit, TEquationRecord& e, std::vector<int16_t>& firstBlock,
                      const std::unordered_set<int32_t>& integration) {
    std::string text = e.Text;
    if (unit.ComplexMode) text = (e.ComplexPart == 1 ? "(i)  " : "(r)  ") + text;
    StripTildes(text);
    // The callback's text replaces the whole row text; without a callback the text stays as it is.
    if (text.find('\xFE') != std::string::npos && Options.CallSourceText)
      text = Options.CallSourceText(e);
    text = ExpandUnitPositions(text);
    for (int32_t index : integration)
      if (index > 0 && index <= unit.VariableCount())
        MarkName(text, unit.Variable(index).Name, kRedMark);
    const int32_t block = e.Block;
    for (int32_t index : VariablesOfCode(e)) {
      if (index <= 0 || index > unit.VariableCount()) continue;
      const bool isIntegration = integration.count(index) > 0;
      // A variable is marked only in rows of the block that claimed it first. If a row of block 1
      // claims X, other rows of block 1 mark it too, but in block 2 the entry 1 is neither 2 nor
      // kUnmarked and X is skipped.
      if (firstBlock[index] != block && firstBlock[index] != kUnmarked) continue;
      TVariableRecord& v = unit.Variable(index);
      std::string name = v.Name;
      // In complex mode the suffix is cut so that Z_r is looked up as Z. The length test keeps a
      // name that consists of the suffix alone from becoming empty.
      if (unit.ComplexMode && name.size() > 2 &&
          (Upper(name.substr(name.size() - 2)) == "_R" || Upper(name.substr(name.size() - 2)) == "_I"))
        name.resize(name.size() - 2);
      // A name stored with a unit position is expanded first and then cut behind its first dot,
      // leaving the part to look for in the text.
      if (!name.empty() && name.front() == '@') {
        name = ExpandUnitPositions(name);
        if (const auto dot = name.find('.'); dot != std::string::npos) name = name.substr(dot + 1);
      } else if (text.find(':') != std::string::npos) {
        if (const auto dot = name.find('.'); dot != std::string::npos) name = name.substr(dot + 1);
      }
      MarkName(text, name, isIntegration ? kRedMark : kBoldMark);
      // Integration variables do not claim a block here, so this row does not stop later blocks
      // from marking them.
      if (!isIntegration) firstBlock[index] = static_cast<int16_t>(block);
    }
    // Needed again because the text may have been replaced since the first call.
    StripTildes(text);
    // Makes BuildResidualsReport add the line that explains the red names.
    if (text.find(kRedMark) != std::string::npos) Report.RedShown = true;
    return text;
  }

  void Unit(TProgramUnit& unit, bool severalUnits) {
    const int32_t start = Options.StartColumn;
    const int32_t relColumn = start + 8;
    const int32_t absColumn = start + 21;
    const int32_t unitsColumn = start + 34;
    // The equations move left into the units column when units are not checked: with StartColumn 0
    // they start at 34 instead of 40.
    const int32_t textColumn = Options.CheckUnits ? start + 40 : start + 34;
    Report.ContentColumns = std::max(Report.ContentColumns, textColumn + 16);

    int32_t equations = 0;
    bool firstPass = false;
    for (const TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get()) {
      ++equations;
      if (e->Block <= 0) firstPass = true;
    }
    Put(start, ResidualsHeader(equations, NewtonBlockCount(unit), firstPass, unit, severalUnits),
        rsBlue);
    ++Line;
    Put(start, "Block", rsRed);
    Put(relColumn, "Rel. Res.", rsRed);
    Put(absColumn, "Abs. Res.", rsRed);
    if (Options.CheckUnits) Put(unitsColumn, "Units", rsRed);
    Put(textColumn, "Equation", rsRed);

    // Variable indexes start at 1, hence the extra entry.
    std::vector<int16_t> firstBlock(unit.VariableCount() + 1, kUnmarked);
    const bool main = &unit == Model.MainProgramUnit;
    // The values the run was given: during and after a table run the entered
    // cells of that run, otherwise the Diagram's input fields.
    const auto inputRow = [&](const char* source, int32_t index, Extended value) {
      ++Line;
      const TVariableRecord& v = unit.Variable(index);
      Put(start + 1, source, rsNormal);
      Put(relColumn, ResidualText(0, 3), rsNormal);
      Put(absColumn, ResidualText(0, 3), rsNormal);
      if (Options.CheckUnits) Put(unitsColumn, " OK", rsNormal);
      const std::string text = std::string(1, kBoldMark) + v.Name + kBoldMark + "=" +
                               FormatValue(PackDisplayFormat(v.Format, v.Digits), value);
      Put(textColumn, text, rsNormal, true);
      StoreRowText(text);
      // Claims the variable for block 0, so equation rows of other blocks do not mark it as new.
      firstBlock[index] = 0;
    };
    const int32_t run = Solver.CurrentTableRun;
    // While a table run is current, the Diagram inputs are not listed, even if no table is shown.
    if (main && run > 0) {
      const TTableDisplay& display = Tables.Display(tkParametric);
      if (display.Exists && display.Shown) {
        const auto& columns = display.Shown->Columns;
        const int32_t shown = std::min(Tables.TableCols[tkParametric],
                                       static_cast<int32_t>(columns.size()));
        for (int32_t j = 0; j < shown; ++j) {
          const TTableColumn& c = *columns[j];
          // Runs count from 1 and the vectors from 0. Only Entered is checked for length, so
          // Values must be at least as long.
          if (run > static_cast<int32_t>(c.Entered.size()) || !c.Entered[run - 1] ||
              c.Variable < 1 || c.Variable > unit.VariableCount())
            continue;
          inputRow("T", c.Variable, c.Values[run - 1]);
        }
      }
    } else if (main && Diagram.Shown) {
      for (const TDiagramTextItem& item : Diagram.TextItems) {
        if (item.Kind != dkInput || item.VarIndex <= 0 ||
            item.VarIndex > unit.VariableCount())
          continue;
        inputRow("D", item.VarIndex, unit.Variable(item.VarIndex).Value);
      }
    }

    std::unordered_set<int32_t> integration;
    for (int32_t k = 0; k < unit.IntegrationCount && k < kIntegrationSlots; ++k)
      if (unit.IntegrationVariables[k].VariableIndex > 0)
        integration.insert(unit.IntegrationVariables[k].VariableIndex);

    for (TEquationRecord* e : ResidualRowOrder(unit)) {
      ++Line;
      // A relative residual that is not finite is never bold and does not bring up the tolerance
      // message.
      const bool bold =
          std::isfinite(e->RelResidual) && e->MissesTolerance(StopCriteria.RelativeResidual);
      if (bold) NotToTolerance = true;
      Put(start + 1, std::to_string(std::max(e->Block, 0)), bold ? rsBold : rsNormal);
      Put(relColumn, ResidualText(e->MeasuredResidual(), 3), rsNormal);
      const std::string absText = ResidualText(e->Residual, 3);
      Put(absColumn, absText, rsNormal);
      // The minus sign goes one column to the left, so the digits of positive and negative values
      // line up.
      if (absText != "*****" && e->Residual < 0) Put(absColumn - 1, "-", rsNormal);
      if (Options.CheckUnits && SolutionServices.CheckEquationUnits) {
        // -9 stands for not checked yet. The result is kept in the record, so later reports can
        // reuse it. The error state is cleared before and after, so the check leaves no error
        // behind.
        if (e->UnitsCheckResult == -9) {
          ClearError();
          e->UnitsCheckResult = static_cast<int16_t>(SolutionServices.CheckEquationUnits(*e, 0, 0));
          ClearError();
        }
        Put(unitsColumn, e->UnitsCheckResult != 0 ? " ?" : " OK", rsNormal);
      }
      const std::string text = RowText(unit, *e, firstBlock, integration);
      Put(textColumn, text, rsNormal, true);
      StoreRowText(text);
      // Only equations are entered in Rows; the rows of given values have a row text but no entry
      // here.
      Report.Rows.push_back({e, &unit, Line});
    }
    Line += 2;
  }
};

}  // namespace

TResidualsReport BuildResidualsReport(const TResidualsOptions& options) {
  TReportBuilder b{options, {}};
  b.Line = 1;
  TProgramUnit* saved = Model.CurrentProgramUnit;
  const bool several = Model.ProgramUnitList.size() > 1;
  for (const auto& unit : Model.ProgramUnitList) {
    if (!unit || unit.get() == Model.MainProgramUnit || !ShownUnit(*unit)) continue;
    // The current unit follows the unit being built and is put back at the end.
    Model.CurrentProgramUnit = unit.get();
    b.Unit(*unit, several);
  }
  if (Model.MainProgramUnit) {
    Model.CurrentProgramUnit = Model.MainProgramUnit;
    b.Unit(*Model.MainProgramUnit, several);
    if (b.NotToTolerance) {
      b.Put(options.StartColumn, CatalogueText(kMsgNotToTolerance), rsGreen);
      ++b.Line;
    }
    b.Put(options.StartColumn, CatalogueText(kMsgBoldVariables), rsGreen);
    ++b.Line;
    if (b.Report.RedShown) {
      b.Put(options.StartColumn, CatalogueText(kMsgIntegrationRed), rsRed);
      ++b.Line;
    }
    ++b.Line;
  }
  Model.CurrentProgramUnit = saved;
  b.Report.LastLine = b.Line;
  // A member of a local object is not moved implicitly on return, so without std::move the report
  // would be copied.
  return std::move(b.Report);
}

// Returns the line number, counted from 1, of the first match after fromLine, or 0 if there is
// none. It does not wrap round; passing the last result as fromLine finds the next matching row.
int32_t FindResidualRow(const std::vector<std::string>& rowTexts, std::string_view text,
                        int32_t fromLine, bool wholeWord, bool matchCase) {
  if (text.empty()) return 0;
  const std::string wanted = matchCase ? std::string(text) : Upper(text);
  for (int32_t line = std::max(fromLine, 0) + 1; line <= static_cast<int32_t>(rowTexts.size());
       ++line) {
    const std::string row = matchCase ? rowTexts[line - 1] : Upper(rowTexts[line - 1]);
    for (std::size_t at = row.find(wanted); at != std::string::npos;
         at = row.find(wanted, at + 1)) {
      // A hit inside a longer word does not end the search of the row; the loop tries the next
      // position.
      if (!wholeWord || StandsAlone(row, at, wanted.size(), true)) return line;
    }
  }
  return 0;
}

// Gives one line per equation in window order, with tabs between the fields and four digits
// instead of the window's three. Given values are not included, and the sign is joined to the
// absolute residual.
std::string ResidualsClipboardText(const TProgramUnit& unit) {
  std::string out;
  for (const TEquationRecord* e : ResidualRowOrder(unit)) {
    std::string absolute = ResidualText(e->Residual, 4);
    if (absolute != "*****" && e->Residual < 0) absolute = "-" + absolute;
    const std::string text(e->WrittenText());
    out += std::to_string(std::max(e->Block, 0)) + " \t" + ResidualText(e->MeasuredResidual(), 4) +
           " \t" + absolute + " \t" + text + "\r\n";
  }
  return out;
}

}  // namespace kyv
