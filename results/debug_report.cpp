// Works out the Debug window's page for each of its three modes, without
// drawing.

#include "results/debug_report.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "compiler/equation_document.h"
#include "core/app_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/opcodes.h"
#include "core/options.h"
#include "core/stop_criteria.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/solve_state.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "results/residual_rows.h"
#include "results/solution_text.h"
#include "solver/block_partition.h"
#include "solver/limit_holds.h"
#include "solver/units_check.h"

namespace kyv {

namespace {

// Passed to CheckEquationUnits when the page's problems are collected; UnitsCheckCode passes 0 in
// its place.
constexpr int32_t kHelpDebugUnits = 259;
// The compiler's relation code before a relation's digit, as a routine's
// IF text holds it. Its byte also begins UTF-8 letters (U+01C0 to U+01FF),
// but there a continuation byte follows it, never a digit.
constexpr char kBooleanMarker = static_cast<char>(op::kIfRelation);

// Lays texts and click targets into a report at a current row that the callers advance themselves.
// It holds a reference, so the report must outlive it. Row 0 stays empty because row starts at 1.
class TPage {
 public:
  explicit TPage(TDebugReport& r) : r_(r) {}
  void Write(int32_t column, int32_t style, const std::string& text) {
    r_.Texts.push_back({column, row, style, text});
  }
  // Appends to whatever the current row already holds: the column is 0 and ignored, since the
  // fifth field marks the text as following the previous one.
  void Follow(int32_t style, const std::string& text, bool link = false) {
    TDebugText t{0, row, style, text, true, link};
    r_.Texts.push_back(t);
  }
  void Header(const std::string& text) {
    TDebugText t{0, row, kDebugBold, text};
    t.RuleAbove = true;
    r_.Texts.push_back(t);
  }
  // Stamps the current row over the one in t, which is why callers put 0 there. Call it before
  // moving row on, or the click lands on the next line.
  void Target(TDebugTarget t) {
    t.Row = row;
    r_.Targets.push_back(std::move(t));
  }
  int32_t row = 1;

 private:
  TDebugReport& r_;
};

std::string Text(int32_t message) { return CatalogueText(message); }

std::string ShownName(const std::string& name) { return ExpandUnitPrefixedName(name); }

// Variable indexes are 1-based. The range test must come first, because Variable(index) is read
// right after it.
bool IsUnknown(const TProgramUnit& unit, int32_t index) {
  return index >= 1 && index <= unit.VariableCount() && unit.Variable(index).Order > 0;
}

// ---- Mode 0 -----------------------------------------------------------------------

struct TMarks {
  std::vector<int32_t> Once;     // by variable index
  std::vector<int32_t> Suspect;  // the line, or minus a block
  std::vector<int32_t> Block;
};

void MarkOnce(TMarks& m, int32_t index, int32_t line) {
  if (index < 1 || static_cast<std::size_t>(index) >= m.Once.size()) return;
  m.Once[index] = m.Once[index] == 0 ? line : -1;
}

// Walks an equation's codes and passes on the index of those that refer to a variable. A variable
// is reported as often as ForEachCode delivers it, and MarkOnce relies on that to notice repeats.
template <class F>
void ForEachVariable(const TEquationRecord& e, F&& f) {
  ForEachCode(e, [&](int32_t code, int32_t index) {
    if (code == op::kVariable) f(index);
  });
}

// Marks the equation's unknowns with its line and block. The first mark wins: a variable already
// holding a line, or minus a block from AnalyseCounts, is left alone. IsUnknown also keeps v
// within the arrays, which are sized to the variable count plus one.
void MarkSuspects(const TProgramUnit& unit, TMarks& m, const TEquationRecord& e, int32_t line,
                  int32_t block) {
  ForEachVariable(e, [&](int32_t v) {
    if (IsUnknown(unit, v) && m.Suspect[v] == 0) {
      m.Suspect[v] = line;
      m.Block[v] = block;
    }
  });
}

// Looks for positive marks alone, so a variable settled by an earlier block, marked with a
// negative number, does not make an equation suspect.
bool HoldsSuspect(const TMarks& m, const TEquationRecord& e) {
  bool found = false;
  ForEachVariable(e, [&](int32_t v) {
    if (v >= 1 && static_cast<std::size_t>(v) < m.Suspect.size() && m.Suspect[v] > 0)
      found = true;
  });
  return found;
}

// The line (1-based) of a Module's or Subprogram's header in the Equations
// window, 0 when it is not there (a unit from a library).
int32_t UnitHeaderLine(const TProgramUnit& unit) {
  const TEquationDocument& doc = EquationDocument();
  for (int32_t line = 0; line < doc.LineCount(); ++line) {
    std::string text = UpperCase(doc.LineText(line));
    // On a blank line find_first_not_of gives npos; the min turns that into the text's size, so
    // erase empties the line instead of being handed a huge count.
    text.erase(0, std::min(text.find_first_not_of(" \t"), text.size()));
    for (const char* keyword : {"MODULE ", "SUBPROGRAM "}) {
      const std::string head = keyword;
      if (text.compare(0, head.size(), head) != 0) continue;
      std::string rest = text.substr(head.size());
      rest.erase(0, std::min(rest.find_first_not_of(' '), rest.size()));
      // The name must be followed by the end of the line, a parenthesis or a space. Otherwise a
      // unit PIPE would match the header "MODULE PIPE2(a)".
      if (rest.compare(0, unit.UpperName.size(), unit.UpperName) == 0 &&
          (rest.size() == unit.UpperName.size() || rest[unit.UpperName.size()] == '(' ||
           rest[unit.UpperName.size()] == ' '))
        return line + 1;
    }
  }
  return 0;
}

// Collects the marks behind both lists of the counts page. Once is filled in every case; how
// Suspect is filled depends on the sign of missing, positive meaning too few equations.
TMarks AnalyseCounts(TProgramUnit& unit, int32_t missing) {
  // One extra element lets the arrays be indexed directly by the 1-based variable number; element
  // 0 stays unused.
  const auto size = static_cast<std::size_t>(unit.VariableCount()) + 1;
  TMarks m{std::vector<int32_t>(size, 0), std::vector<int32_t>(size, 0),
           std::vector<int32_t>(size, 0)};
  // A parameter's place in the header counts as one appearance, so a parameter also used in an
  // equation is not reported as occurring once.
  if (&unit != Model.MainProgramUnit) {
    const int32_t headerLine = UnitHeaderLine(unit);
    for (int16_t p : unit.Parameters) MarkOnce(m, p, headerLine);
  }
  for (TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get()) {
    ForEachVariable(*e, [&](int32_t v) { MarkOnce(m, v, e->SourceLine); });
    // An integral's own variable is counted as well, on the line of the equation that holds the
    // integral.
    for (const auto& integral : e->Extras().Integrals)
      if (integral) MarkOnce(m, integral->VariableNumber, e->SourceLine);
  }

  // With no equation missing, the suspects come from equations that have neither a block nor a
  // residual. Their unknowns are marked with block 0, and CountsPage then leaves the block column
  // out.
  if (missing <= 0) {
    for (TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
      if (e->Block == 0 && e->Residual == EmptyValue) MarkSuspects(unit, m, *e, e->SourceLine, 0);
    return m;
  }
  int32_t lastBlock = 0;
  for (TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
    lastBlock = std::max(lastBlock, e->Block);
  // The partition may count more blocks than the equations show. Taking the larger number lets the
  // loop below see a gap after the last block that holds an equation. The count is used only when
  // the partition belongs to this unit.
  if (Blocks.Unit == &unit) lastBlock = std::max(lastBlock, Blocks.BlockCount);
  auto firstOfBlock = [&](int32_t b) -> TEquationRecord* {
    for (TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
      if (e->Block == b) return e;
    return nullptr;
  };
  // Walks the blocks up to the first one without an equation. With equations in blocks 1, 2, 4 and
  // 5, the gap is at b = 3: the unknowns of block 4 become suspects, and then those of block 5 if
  // it shares a suspect with block 4.
  for (int32_t b = 1; b <= lastBlock; ++b) {
    TEquationRecord* first = firstOfBlock(b);
    if (first) {
      ForEachVariable(*first, [&](int32_t v) {
        // Minus the block number means accounted for before the gap. Being nonzero, it stops
        // MarkSuspects from listing the variable later.
        if (IsUnknown(unit, v) && m.Suspect[v] == 0) m.Suspect[v] = -b;
      });
      continue;
    }
    for (TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
      if (e->Block == b + 1) MarkSuspects(unit, m, *e, e->SourceLine, b + 1);
    // Goes through the later blocks in rising order because suspicion spreads: an equation holding
    // a suspect adds its own unknowns, which can draw in equations of blocks further on.
    for (int32_t later = b + 1; later <= lastBlock; ++later)
      for (TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
        if (e->Block == later && HoldsSuspect(m, *e))
          MarkSuspects(unit, m, *e, e->SourceLine, later);
    // The search ends at the first gap; blocks behind it have been dealt with by the loop above.
    break;
  }
  return m;
}

// The two lines that introduce the suspects.
std::array<std::string, 2> Explanation(int32_t n, bool french) {
  // The sign of n picks the wording, missing or too many, so the count itself is shown without it.
  const std::string count = std::to_string(std::abs(n));
  if (french) {
    if (n > 0)
      return {"Il manque probablement \u00E0 votre probl\u00E8me " + count +
                  "\u00E9quation(s), utilisant  la ou les",
              "variable(s) suivante(s) :"};
    return {"Votre probl\u00E8me contient " + count + " \u00E9quation(s) de trop. " +
                (n == -1 ? "L'\u00E9quation suspect\u00E9"
                           "e contient la ou les "
                         : "Les \u00E9quations suspect\u00E9"
                           "es contiennent la ou les  "),
            "variable(s) suivante(s) :"};
  }
  if (n > 0)
    return {"Your problem definition is missing " +
                (n == 1 ? std::string("one equation that likely involves")
                        : count + " equations that likely involve") +
                " one or more ",
            "of the following variables."};
  return {"Your problem definition contains " + count + " too many equations.  The extraneous",
          std::string(n == -1 ? "equation likely involves " : "equations likely involve ") +
              "the following variables."};
}

// Positive when equations are missing, negative when there are too many. Outside the main program
// the parameters count as given: 10 variables, 3 parameters and 6 equations leave 10 - 3 - 6 = 1
// missing.
int32_t MissingEquations(TProgramUnit& unit) {
  if (&unit == Model.MainProgramUnit) return Solver.DegreesOfFreedom;
  return unit.VariableCount() - unit.ParameterCount - CountUnitEquations(unit);
}

void CountsPage(TPage& page, TProgramUnit& unit, bool french) {
  const int32_t n = MissingEquations(unit);
  const TMarks m = AnalyseCounts(unit, n);
  // Starts with the unit's listed order and appends the variables absent from it, so none is left
  // out. The entries index the mark arrays directly and must lie within 0 and the variable count.
  std::vector<int32_t> order(unit.ListedOrder.begin(), unit.ListedOrder.end());
  for (int32_t i = 1; i <= unit.VariableCount(); ++i)
    if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);

  bool first = true;
  for (int32_t v : order) {
    // Skips both 0, not met, and -1, met more than once.
    if (m.Once[v] <= 0) continue;
    // The headings are written on the first hit, so an empty list leaves no heading behind.
    if (first) {
      page.Write(0, kDebugBlue, Text(kMsgOnlyOnce));
      ++page.row;
      page.Write(0, kDebugRedUnderlined, Text(kMsgVariableHeader));
      page.Write(30, kDebugRedUnderlined, Text(kMsgLineHeader));
      ++page.row;
      first = false;
    }
    const std::string name = unit.Variable(v).Name;
    page.Write(1, kDebugBlack, ShownName(name));
    page.Write(31, kDebugBlack, std::to_string(m.Once[v]));
    page.Target({0, TDebugTargetKind::JumpToLine, name, m.Once[v], &unit, v});
    ++page.row;
  }
  if (!first) ++page.row;

  // Reused for the second list; from here on it tells whether any suspect has been written.
  first = true;
  for (int32_t v : order) {
    // Negative marks, the variables settled before the gap, are passed over here along with the
    // unmarked ones.
    if (m.Suspect[v] <= 0) continue;
    if (first) {
      const auto lines = Explanation(n, french);
      page.Write(0, kDebugBlue, lines[0]);
      ++page.row;
      page.Write(0, kDebugBlue, lines[1]);
      ++page.row;
      page.Write(0, kDebugRedUnderlined, Text(kMsgVariableHeader));
      page.Write(30, kDebugRedUnderlined, Text(kMsgLineHeader));
      // The block column appears only when equations are missing; in the other case AnalyseCounts
      // stores block 0 for the suspects.
      if (n > 0) page.Write(40, kDebugRedUnderlined, Text(kMsgBlockHeader));
      ++page.row;
      first = false;
    }
    const std::string name = unit.Variable(v).Name;
    page.Write(1, kDebugBlack, ShownName(name));
    page.Write(31, kDebugBlack, std::to_string(m.Suspect[v]));
    if (n > 0) page.Write(42, kDebugBlack, std::to_string(m.Block[v]));
    page.Target({0, TDebugTargetKind::JumpToLine, name, m.Suspect[v], &unit, v});
    ++page.row;
  }
  // Depends on the suspects alone: without one the page closes with this message, even below a
  // list of variables that occur once.
  if (first) {
    page.Write(0, kDebugBlue, Text(kMsgNoDebugInformation));
    return;
  }
  page.row += 1;
  page.Write(0, kDebugBlue, Text(kMsgClickVariable));
  page.row += 2;
  if (french) {
    page.Write(0, kDebugBlue, Text(kMsgBlockingOrder));
  } else {
    // Three texts share this row so that the middle one can be a link. Follow places the second
    // and third directly after what precedes them, which is why the spaces are part of the
    // strings.
    page.Write(0, kDebugBlue, "The blocking order in the ");
    page.Follow(kDebugGreen, "Residuals", true);
    page.Follow(kDebugBlue, " window may also help identify the problem.");
  }
}

// ---- Mode 1 -----------------------------------------------------------------------

std::string ValueText(const TVariableRecord& v, Extended x) {
  if (x >= InfiniteValue) return "infinity";
  if (x <= -InfiniteValue) return "-infinity";
  return FormatValue(PackDisplayFormat(v.Format, v.Digits), x);
}

bool ModuleInUse(const TProgramUnit& unit) {
  return !unit.FromLibrary && unit.CallCount > 0 && unit.InUse;
}

// The units whose constrained variables and equations are listed.
std::vector<TProgramUnit*> ConstrainedUnits() {
  std::vector<TProgramUnit*> units;
  for (auto& u : Model.ProgramUnitList)
    if (u && (u.get() == Model.MainProgramUnit || ModuleInUse(*u))) units.push_back(u.get());
  return units;
}

// The slack matters only next to zero: with Lower 0 and Value 1E-100 the variable still counts as
// at its limit. At 300 a slack of 1E-99 is lost in rounding, and the test becomes Lower >= Value.
bool AtLowerLimit(const TVariableRecord& v) { return v.Lower >= v.Value - 1E-99L; }

bool AtLimit(const TVariableRecord& v) {
  // String variables and variables without a value are ruled out before the limits are compared.
  if (v.IsString || v.Value == EmptyValue) return false;
  return AtLowerLimit(v) || v.Upper <= v.Value + 1E-99L;
}

bool MissesTolerance(const TEquationRecord& e) {
  return e.MissesTolerance(StopCriteria.RelativeResidual);
}

// The equation's text as listed: as written, a Module's prefixed by its name,
// and one copied into its caller by the Module's name, as the Residuals window
// shows it.
std::string ListedEquationText(const TEquationRecord& e, const TProgramUnit& unit) {
  std::string text = ExpandUnitPositions(std::string(e.WrittenText()));
  if (&unit != Model.MainProgramUnit) text = unit.Name + ": " + text;
  return text;
}

void ConstrainedPage(TPage& page) {
  const std::vector<TProgramUnit*> units = ConstrainedUnits();

  bool first = true;
  for (TProgramUnit* unit : units) {
    for (int32_t i = 1; i <= unit->VariableCount(); ++i) {
      const TVariableRecord& v = unit->Variable(i);
      if (!AtLimit(v)) continue;
      // When both limits meet the value, the lower one takes precedence, and the target carries
      // that choice.
      const bool atLower = AtLowerLimit(v);
      if (first) {
        page.Write(0, kDebugRedUnderlined, Text(kMsgConstrainedVariables));
        ++page.row;
        page.Write(1, kDebugUnderlined, Text(kMsgVariable));
        page.Write(21, kDebugUnderlined, Text(kMsgValue));
        page.Write(36, kDebugUnderlined, Text(kMsgLower));
        page.Write(51, kDebugUnderlined, Text(kMsgUpper));
        page.Write(66, kDebugUnderlined, "Routine");
        ++page.row;
        first = false;
      }
      page.Write(1, kDebugBlack, ShownName(v.Name));
      page.Write(21, kDebugBlack, ValueText(v, v.Value));
      page.Write(36, kDebugBlack, ValueText(v, v.Lower));
      page.Write(51, kDebugBlack, ValueText(v, v.Upper));
      page.Write(66, kDebugBlack, unit->Name);
      TDebugTarget t{0, TDebugTargetKind::ConstrainedVariable, v.Name, 0, unit, i};
      t.AtLower = atLower;
      page.Target(t);
      ++page.row;
    }
  }
  // Leaves a blank row after the table, but none at the top when there was no constrained
  // variable.
  page.row += first ? 0 : 1;

  first = true;
  for (TProgramUnit* unit : units) {
    for (TEquationRecord* e = unit->FirstEquation.get(); e; e = e->Next.get()) {
      if (!MissesTolerance(*e)) continue;
      if (first) {
        page.Write(0, kDebugRedUnderlined, Text(kMsgConstrainedEquations));
        ++page.row;
        first = false;
      }
      page.Write(1, kDebugBlack, ListedEquationText(*e, *unit));
      // The target keeps a raw pointer to the equation, so it is valid only as long as the unit
      // still holds that equation.
      page.Target({0, TDebugTargetKind::Equation, {}, 0, unit, 0, false, e});
      ++page.row;
    }
  }
  // The two closing hints are written whether or not either list had entries.
  page.row += 1;
  page.Write(0, kDebugBlue, Text(kMsgClickVariableInfo));
  ++page.row;
  page.Write(0, kDebugBlue, Text(kMsgClickEquation));
}

}  // namespace

// Gives the same findings as ConstrainedPage as plain lines, through the same unit list and tests,
// so the two agree. A change to what counts as constrained belongs in the shared helpers.
// Variables outside the main program get " in " and the unit's name.
TConstrainedLines ConstrainedLines() {
  TConstrainedLines lines;
  const std::vector<TProgramUnit*> units = ConstrainedUnits();
  for (TProgramUnit* unit : units) {
    for (int32_t i = 1; i <= unit->VariableCount(); ++i) {
      const TVariableRecord& v = unit->Variable(i);
      if (!AtLimit(v)) continue;
      std::string line = ShownName(v.Name) + " = " + ValueText(v, v.Value) + " (lower " +
                         ValueText(v, v.Lower) + ", upper " + ValueText(v, v.Upper) + ")";
      if (unit != Model.MainProgramUnit) line += " in " + unit->Name;
      lines.Variables.push_back(line);
    }
  }
  for (TProgramUnit* unit : units)
    for (TEquationRecord* e = unit->FirstEquation.get(); e; e = e->Next.get())
      if (MissesTolerance(*e)) lines.Equations.push_back(ListedEquationText(*e, *unit));
  return lines;
}

std::vector<std::string> HeldVariableLines() {
  std::vector<std::string> lines;
  // Dereferenced inside the loop without a check, so the unit must be set whenever
  // CurrentLimitHolds returns anything.
  const TProgramUnit* unit = LimitHolds.Unit;
  for (const TLimitHold& hold : CurrentLimitHolds()) {
    if (hold.Variable < 1 || hold.Variable > unit->VariableCount()) continue;
    const TVariableRecord& v = unit->Variable(hold.Variable);
    // A variable still at its limit is left to ConstrainedLines; this list is for those that have
    // moved away from it.
    if (AtLimit(v)) continue;
    std::string line = ShownName(v.Name) + " = " + ValueText(v, v.Value) + " (lower " +
                       ValueText(v, v.Lower) + ", upper " + ValueText(v, v.Upper) + ")";
    if (unit != Model.MainProgramUnit) line += " in " + unit->Name;
    // The value has left the limit since: the line says what the limit did,
    // not where the value is.
    line += std::string(", its steps cut short by its ") + (hold.Lower ? "lower" : "upper") +
            " limit in the last iterations";
    lines.push_back(line);
  }
  return lines;
}

namespace {

// ---- Mode 2 -----------------------------------------------------------------------

// The units check of one equation; its message, empty for no problem.
std::string UnitsProblem(TEquationRecord& e, int32_t routine) {
  // Clears the error state first so that a code left by earlier work is not taken for this
  // equation's, and again before returning so that this one does not leak out.
  ClearError();
  CheckEquationUnits(&e, kHelpDebugUnits, routine);
  const int32_t code = Err.CalcErrorCode;
  std::string text;
  if (code == kErrComposed)
    text = Err.CalcErrorText;
  else if (code > 0)
    text = Err.CalcErrorText.empty() ? GetMessageText(code) : Err.CalcErrorText;
  // The result is also stored in the equation, so building the list changes the model's records,
  // with 0 for no problem.
  e.UnitsCheckResult = static_cast<int16_t>(code > 0 ? code : 0);
  ClearError();
  return text;
}

// One equation with a unit problem, as the page of mode 2 lists it.
struct TUnitProblem {
  std::string Header;   // "Function F", "Module M", "Main Program"
  std::string Text;     // the statement as listed
  std::string Problem;  // the units check's message
  TDebugTarget Target;
};

// An equation a MODULE call copied into its caller ("@2\1: a=b", or
// "@2\1.x=y" for a parameter): the text with the MODULE's name in place of
// its number, as the Solution window names the call's variables ("pipe\1:
// a=b"). False for others.
bool ModuleCopyText(std::string_view text, std::string& shown) {
  // The shortest text that can match, "@2\1:", has five characters. For "@2\1: a=b" the slash is
  // at 2, the digits between are "2", and the scan after the slash stops at the colon. Unit 2
  // being pipe, the result is "pipe\1: a=b".
  if (text.size() < 5 || text[0] != '@') return false;
  const std::size_t slash = text.find('\\');
  if (slash == std::string_view::npos || slash < 2) return false;
  std::size_t end = slash + 1;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  if (end == slash + 1 || end >= text.size() || (text[end] != ':' && text[end] != '.'))
    return false;
  const std::string digits(text.substr(1, slash - 1));
  // At most nine digits, all decimal, keep stoul from throwing on overflow or on text that is no
  // number.
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const std::size_t number = std::stoul(digits);
  const auto& units = Model.ProgramUnitList;
  if (number >= units.size() || !units[number]) return false;
  std::string_view rest = text.substr(end + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // Assigned only on success; a false return leaves the caller's string as it was. A dot after the
  // call number also becomes a colon, so "@2\1.x=y" gives "pipe\1: x=y".
  shown =
      units[number]->Name + std::string(text.substr(slash, end - slash)) + ": " + std::string(rest);
  return true;
}

// Every equation with a unit problem, in the page's order: with local
// values shown the called routines' statements and the Subprograms'
// equations, then the main program's, where each MODULE call's
// copies of the MODULE's equations are checked with the call's own
// variables. The Solution window counts the same equations.
std::vector<TUnitProblem> UnitProblems() {
  TErrorProbe checks;
  // The loop below switches the current unit for each check, so it is saved here and put back
  // after the loop. An early return in between would leave the model on the wrong unit.
  TProgramUnit* savedUnit = Model.CurrentProgramUnit;
  std::vector<TUnitProblem> problems;
  const bool locals = Options.ShowLocalValues != 0;
  if (locals) {
    for (int32_t n = 1; n <= RoutineCount(); ++n) {
      TRoutineRecord* r = Routine(n);
      // Only called, non-library routines that have locals are checked.
      if (!r || r->IsLibrary || !r->IsCalled || r->Locals.empty()) continue;
      for (TEquationRecord* e = r->Body.get(); e; e = e->Next.get()) {
        std::string problem = UnitsProblem(*e, n);
        if (problem.empty()) continue;
        // A routine with outputs is a Procedure, one without is a Function. The target carries the
        // routine number n in place of a unit.
        problems.push_back({(r->OutputCount > 0 ? "Procedure " : "Function ") + r->Name,
                            RestoreRoutineOperators(e->Text), std::move(problem),
                            {0, TDebugTargetKind::RoutineStatement, {}, 0, nullptr, 0, false, e, n}});
      }
    }
  }
  std::vector<TProgramUnit*> units;
  // Only Subprograms are gathered here. A MODULE's equations are checked through the copies in its
  // caller, so adding MODULEs would report them twice.
  if (locals)
    for (auto& u : Model.ProgramUnitList)
      if (u && u.get() != Model.MainProgramUnit && u->IsSubprogram && !u->FromLibrary &&
          u->CallCount > 0)
        units.push_back(u.get());
  // The main program goes last, so its header is shown exactly when other problems stand above it.
  if (Model.MainProgramUnit) units.push_back(Model.MainProgramUnit);
  for (TProgramUnit* unit : units) {
    Model.CurrentProgramUnit = unit;
    const bool isMain = unit == Model.MainProgramUnit;
    for (TEquationRecord* e = unit->FirstEquation.get(); e; e = e->Next.get()) {
      // With local values hidden, equations containing '@', the mark that copies of MODULE
      // equations begin with, are left out.
      if (!locals && e->Text.find('@') != std::string::npos) continue;
      std::string problem = UnitsProblem(*e, 0);
      if (problem.empty()) continue;
      std::string text(e->WrittenText());
      // A MODULE call's equations are the main program's, named by the MODULE.
      if (std::string shown; isMain && ModuleCopyText(text, shown)) text = std::move(shown);
      problems.push_back({isMain ? std::string("Main Program") : "Subprogram " + unit->Name,
                          std::move(text),
                          std::move(problem),
                          {0, TDebugTargetKind::Equation, {}, 0, unit, 0, false, e}});
    }
  }
  Model.CurrentProgramUnit = savedUnit;
  return problems;
}

void UnitsPage(TPage& page) {
  const std::vector<TUnitProblem> problems = UnitProblems();
  bool written = false;
  // Points at the header of the group being written, null before the first. It refers into
  // problems, which must therefore stay unchanged during the loop.
  const std::string* header = nullptr;
  for (const TUnitProblem& p : problems) {
    if (!header || *header != p.Header) {
      // The main program's own header shows only below another's.
      const bool routine = p.Target.Kind == TDebugTargetKind::RoutineStatement;
      if (routine || p.Header != "Main Program" || written) {
        if (written) ++page.row;
        page.Header(p.Header);
        ++page.row;
      }
      header = &p.Header;
    }
    page.Write(1, kDebugBlack, p.Text);
    // The target covers the statement's row only; the message on the row below has none.
    page.Target(p.Target);
    ++page.row;
    page.Write(1, kDebugBlue, p.Problem);
    ++page.row;
    written = true;
  }
  if (written) {
    ++page.row;
    page.Write(0, kDebugGreen, Text(kMsgClickEquation));
    ++page.row;
    page.Write(0, kDebugGreen, Text(kMsgRightClickEquation));
  } else {
    page.Write(0, kDebugGreen, Text(kMsgNoUnitProblems));
  }
}

}  // namespace

// Runs the units check afresh on each call. A problem in a function F reads "Function F:
// statement: message"; those of the main program carry no prefix.
std::vector<std::string> UnitProblemLines() {
  std::vector<std::string> lines;
  for (const TUnitProblem& p : UnitProblems())
    lines.push_back((p.Header == "Main Program" ? std::string() : p.Header + ": ") + p.Text + ": " +
                    p.Problem);
  return lines;
}

// rfind with position 0 can match only at the start, so this is a test for names beginning with FR
// in any case.
bool DebugTextInFrench() { return UpperCase(AppState.LanguageName).rfind("FR", 0) == 0; }

// Rebuilds the page as plain text by padding each row to a text's column. It relies on the texts
// of a row being stored from left to right.
std::string DebugReportText(const TDebugReport& report) {
  std::vector<std::string> rows;
  for (const TDebugText& t : report.Texts) {
    if (t.Row < 0) continue;
    if (static_cast<std::size_t>(t.Row) >= rows.size())
      rows.resize(static_cast<std::size_t>(t.Row) + 1);
    // Taken after the resize, which may move the strings and would leave an earlier reference
    // dangling.
    std::string& row = rows[static_cast<std::size_t>(t.Row)];
    if (!t.FollowsPrevious) {
      const auto column = static_cast<std::size_t>(std::max(0, t.Column));
      // Pads up to the column. A row that already reaches it gets a single space instead, so a
      // long name does not run into the value beside it.
      if (row.size() < column)
        row.resize(column, ' ');
      else if (!row.empty())
        row += ' ';
    }
    row += t.Text;
  }
  // The page's first row is left free; the text begins with what is written.
  std::size_t first = 0;
  while (first < rows.size() && rows[first].empty()) ++first;
  std::string text;
  for (std::size_t i = first; i < rows.size(); ++i) {
    std::string& row = rows[i];
    while (!row.empty() && row.back() == ' ') row.pop_back();
    text += row + "\n";
  }
  return text;
}

// The unit and the language affect the counts page alone; the other two gather their units from
// the model. Any mode besides dmCounts and dmConstrained gives the units page.
TDebugReport BuildDebugReport(int32_t mode, TProgramUnit& unit, bool french) {
  TDebugReport report;
  TPage page(report);
  switch (mode) {
    case dmCounts:
      report.Caption = "Debug";
      CountsPage(page, unit, french);
      break;
    case dmConstrained:
      report.Caption = "Constrained Variable Information";
      ConstrainedPage(page);
      break;
    default:
      report.Caption = "Check Units";
      UnitsPage(page);
      break;
  }
  // The pages finish with row on their last written line, and rows count from 0, so the total is
  // one more.
  report.Rows = page.row + 1;
  return report;
}

// Returns null for a row without a target. The pointer refers into the report and lasts only while
// its target list is unchanged.
const TDebugTarget* DebugTargetAt(const TDebugReport& report, int32_t row) {
  for (const TDebugTarget& t : report.Targets)
    if (t.Row == row) return &t;
  return nullptr;
}

// For the counts page 25 covers the name at column 1 but stops short of the line number at 31; for
// the constrained page 75 reaches past the start of the Routine column at 66.
int32_t DebugClickColumns(int32_t mode) {
  return mode == dmCounts ? 25 : mode == dmConstrained ? 75 : 255;
}

// Turns coded relations back into infix operators. The marker with digit 1 before "f(a,b),c" gives
// "f(a,b)>=c": the comma inside the parentheses is at depth 1 and passed over, the next one is
// replaced.
std::string RestoreRoutineOperators(std::string text) {
  if (!text.empty() && text[0] == '~') text.erase(0, 1);
  // Indexed by the digit minus 1, so the order is fixed by the relation codes: 1 is >=, 5 is <>
  // and 8 is or.
  static const char* const kOperators[] = {">=", "<=", ">", "<", "<>", "=", " and ", " or "};
  bool restored = false;
  for (std::size_t at = text.find(kBooleanMarker); at != std::string::npos;
       at = text.find(kBooleanMarker, at)) {
    // A marker at the very end counts as digit 0. It is then stepped over like one followed by
    // another character; without the ++at below, find would return the same place forever.
    const int digit = at + 1 < text.size() ? text[at + 1] - '0' : 0;
    if (digit < 1 || digit > 8) {
      ++at;
      continue;
    }
    // Removes marker and digit but leaves at in place, so the next search also finds a nested
    // relation that starts the first operand.
    text.erase(at, 2);
    // The first argument separator after the marker at the marker's own
    // parenthesis depth: the one between the two operands.
    int32_t depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '(') ++depth;
      // Dropping below the starting depth means the enclosing parenthesis has closed, and a
      // separator beyond it belongs to something else.
      if (c == ')' && --depth < 0) break;
      if (depth == 0 && (c == ',' || c == ';')) {
        text.replace(i, 1, kOperators[digit - 1]);
        restored = true;
        break;
      }
    }
  }
  // Only a text with a restored operator is trimmed. "((x>y))=1" loses everything from its last
  // equals sign, then one pair of parentheses, and ends as "(x>y)".
  if (restored) {
    const std::size_t eq = text.rfind('=');
    if (eq != std::string::npos) text.erase(eq);
    while (text.size() >= 4 && text.compare(0, 2, "((") == 0 &&
           text.compare(text.size() - 2, 2, "))") == 0)
      text = text.substr(1, text.size() - 2);
  }
  return text;
}

// The map's upper-case keys merge repeated uses of a local and sort the result by name. The
// pointers belong to the routine's record. An unknown routine gives an empty list.
std::vector<TLocalVariableRecord*> StatementLocals(const TEquationRecord& statement,
                                                   int32_t routine) {
  std::map<std::string, TLocalVariableRecord*> byName;
  TRoutineRecord* r = Routine(routine);
  if (!r) return {};
  ForEachCode(statement, [&](int32_t code, int32_t index) {
    if (code != op::kLocal || index < 0 ||
        static_cast<std::size_t>(index) >= r->LocalArray.size() || !r->LocalArray[index])
      return;
    TLocalVariableRecord* local = r->LocalArray[index];
    byName.emplace(UpperCase(local->Name), local);
  });
  std::vector<TLocalVariableRecord*> list;
  for (auto& [name, local] : byName) list.push_back(local);
  return list;
}

// Pairs the two lists by position, so units must follow the order of locals; surplus entries on
// either side are ignored. The model is marked unsaved only if some unit differed.
bool ApplyLocalUnits(const std::vector<TLocalVariableRecord*>& locals,
                     const std::vector<std::string>& units) {
  bool changed = false;
  for (std::size_t i = 0; i < locals.size() && i < units.size(); ++i) {
    if (!locals[i] || units[i] == locals[i]->Units) continue;
    locals[i]->Units = CutToCharacters(units[i], 30);
    locals[i]->UnitsSet = 1;
    changed = true;
  }
  if (changed) AppState.ModelSaved = false;
  return changed;
}

// Checks a single equation like UnitsProblem, but returns the code and does not itself write
// UnitsCheckResult. The unit position counts only when routine is 0; one out of range leaves the
// current unit in force.
int32_t UnitsCheckCode(TEquationRecord& equation, int32_t routine, int32_t unitPosition) {
  TErrorProbe check;
  TProgramUnit* savedUnit = Model.CurrentProgramUnit;
  if (routine == 0 && unitPosition >= 0 &&
      static_cast<std::size_t>(unitPosition) < Model.ProgramUnitList.size() &&
      Model.ProgramUnitList[unitPosition])
    Model.CurrentProgramUnit = Model.ProgramUnitList[unitPosition].get();
  ClearError();
  CheckEquationUnits(&equation, 0, routine);
  // Copied before the function returns, and codes that are not positive come back as 0 for no
  // problem.
  const int32_t code = Err.CalcErrorCode > 0 ? Err.CalcErrorCode : 0;
  Model.CurrentProgramUnit = savedUnit;
  return code;
}

}  // namespace kyv

namespace kyv {

// Finds the characters to select for a jump. Lines count from 1 here but from 0 in the document.
// If the line starts at offset 120 and reads "y = T_in + 4", the name t_in is found at 4 and gives
// 124 to 128. A line outside the document returns false with start and end untouched.
bool DebugJumpRange(const TEquationDocument& doc, int32_t line, const std::string& name,
                    int32_t& start, int32_t& end) {
  if (line < 1 || line > doc.LineCount()) return false;
  start = doc.LineStart(line - 1);
  const std::string text = doc.LineText(line - 1);
  const std::string upper = UpperCase(text);
  // The position found in the upper-case text is applied to the original line, so UpperCase must
  // not change the length.
  const std::size_t at = name.empty() ? std::string::npos : upper.find(UpperCase(name));
  // Without a name, or when the line does not contain it, the whole line is selected.
  if (at == std::string::npos) {
    end = start + static_cast<int32_t>(text.size());
    return true;
  }
  start += static_cast<int32_t>(at);
  end = start + static_cast<int32_t>(name.size());
  return true;
}

}  // namespace kyv
