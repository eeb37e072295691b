// Compiles one statement into an equation record, fixes a variable set to a
// constant, and reports a failed statement with its range selected.

#include "compiler/compile_equation.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "compiler/equation_builder.h"
#include "compiler/equation_document.h"
#include "compiler/infix_to_postfix.h"
#include "compiler/module_calls.h"
#include "compiler/plain_equation.h"
#include "compiler/routine_headers.h"
#include "compiler/statement_flags.h"
#include "compiler/statement_reader.h"
#include "compiler/syntax_check.h"
#include "core/automation_state.h"
#include "core/constants.h"
#include "core/error_place.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/options.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_lookup.h"
#include "model/variables.h"

namespace kyv {

TErrorReport LastErrorReport;

namespace {

constexpr int32_t kHelpCall = 148;
constexpr int32_t kBlockSolvedAtCompile = -32766;
constexpr std::size_t kMaxStatementLength = 255;

bool InRoutineBody() { return Compile.CurrentRoutineIndex > 0; }

bool IsIntegrationVariable(const TProgramUnit& unit, int32_t index) {
  for (int32_t i = 0; i < unit.IntegrationCount && i < kIntegrationSlots; ++i)
    if (unit.IntegrationVariables[i].VariableIndex == index) return true;
  return false;
}

// The units of a "[units]" comment on the equation's line go to the
// variable it sets; a variable set to a named constant takes its units.
void TakeUnitsFromComment(TEquationRecord& equation) {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  const auto& code = equation.Code;
  const int32_t reference = InRoutineBody() ? op::kLocal : op::kVariable;
  if (equation.SourceLine == Reader.UnitsCommentLine && Reader.UnitsCommentLine != 0 &&
      code.size() >= 2 && code[0] == reference) {
    const std::string_view text = equation.WrittenText();
    std::string left(text.substr(0, text.find('=')));
    if (!left.empty() && left.back() == ':') left.pop_back();
    const std::string upperLeft = UpperCase(left);
    if (reference == op::kVariable && unit && code[1] >= 1 && code[1] <= unit->VariableCount()) {
      TVariableRecord& variable = unit->Variable(code[1]);
      if (variable.UpperName == upperLeft) {
        variable.Units = Reader.UnitsComment;
        variable.UnitsTaken = 0;
        Reader.UnitsCommentLine = 0;
        return;
      }
    } else if (reference == op::kLocal) {
      if (TRoutineRecord* routine = Routine(Compile.CurrentRoutineIndex)) {
        for (auto& local : routine->Locals) {
          if (local && local->LocalNumber == code[1] && local->UpperName == upperLeft) {
            local->Units = Reader.UnitsComment;
            Reader.UnitsCommentLine = 0;
            return;
          }
        }
      }
    }
  }
  if (code.size() == 5 && code[0] == op::kVariable && code[2] == op::kNamedConstant &&
      code[4] == op::kEquals && unit && code[1] >= 1 && code[1] <= unit->VariableCount() &&
      code[3] >= 0 && code[3] < static_cast<int32_t>(ConstantList.size())) {
    TVariableRecord& variable = unit->Variable(code[1]);
    variable.Units = ConstantUnits(ConstantList[code[3]]);
    variable.UnitsTaken = 0;
  }
}

void FixLocalAtCompile(int32_t local, Extended value) {
  TRoutineRecord* routine = Routine(Compile.CurrentRoutineIndex);
  if (!routine) return;
  for (auto& record : routine->Locals) {
    if (record && record->LocalNumber == local) {
      record->Value = value;
      record->State = -1;
      return;
    }
  }
}


// Asked of every statement: the head compared a character at a time
// rather than upper-cased into a new string.
bool StartsWithCall(std::string_view text) {
  constexpr std::string_view kCall = "CALL ";
  if (text.size() < kCall.size()) return false;
  for (std::size_t i = 0; i < kCall.size(); ++i)
    if (UpperChar(text[i]) != kCall[i]) return false;
  return true;
}

void CompilePlainText(std::string& text, bool condition, int32_t sourceLine);

// The statement's text is worked on in place.
void CompileStatementText(std::string& text, int32_t sourceLine) {
  Statement.CallArgumentList = false;
  Statement.FunctionArgumentList = false;
  // The reader hands most statements over trimmed already.
  auto blankOrControl = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  if (!text.empty() && (blankOrControl(text.front()) || blankOrControl(text.back())))
    TrimShortStr(text, std::string::npos);
  // In a body the statement handler sees CALL too, so a one-line IF before it
  // falls through to the call rather than past it.
  if (StartsWithCall(text) && !InRoutineBody()) {
    CompileCallStatement(text);
    return;
  }
  if (!InRoutineBody()) {
    CompilePlainText(text, false, sourceLine);
    return;
  }
  CompileBodyStatement(text);
}

// A "$COMMON" local reads the main program's variable, which a body cannot
// set: an assignment to it would be dropped, so it is refused here as the
// same line in a SUBPROGRAM is.
void RefuseCommonAssignment(const TEquationRecord& equation) {
  const auto& code = equation.Code;
  if (code.size() < 2 || code[0] != op::kLocal || code[1] >= 0) return;
  const TRoutineRecord* routine = Routine(Compile.CurrentRoutineIndex);
  if (!routine) return;
  for (const auto& local : routine->Locals)
    if (local && local->LocalNumber == code[1]) {
      SetError(kErrPreviouslySet, local->Name);
      return;
    }
}

void CompilePlainText(std::string& text, bool condition, int32_t sourceLine) {
  Compile.PendingCalls.clear();
  if (Model.CurrentProgramUnit && !InRoutineBody())
    Compile.CurrentEquation = Model.CurrentProgramUnit->LastEquation;
  Err.CalcErrorCode = 0;

  // Records kept from the last compile are found by their text first: a
  // walk before the blank strip would mostly be in vain. Where the walk
  // failed, the plain form is asked again only of a text that lost blanks.
  const bool walkFirst = !condition && !Compile.ReusableEquations;
  const bool walked = walkFirst && ReadPlainEquation(text, kMaxStatementLength);
  const std::size_t rawLength = text.size();
  if (!walked) StripEquationBlanks(text, kMaxStatementLength);
  if (Err.CalcErrorCode != 0 || text.empty()) return;
  if (!walked && !condition && RefuseOtherLetterAtOperand(text)) return;
  const bool plainAgain = !walked && (!walkFirst || text.size() != rawLength);

  const bool reused = NewEquationRecord(text, sourceLine);
  if (Err.CalcErrorCode != 0 || !Compile.CurrentEquation) return;
  TEquationRecord& equation = *Compile.CurrentEquation;

  if (!reused) {
    if (Compile.CheckOnlyCompile && InRoutineBody())
      if (TRoutineRecord* routine = Routine(Compile.CurrentRoutineIndex)) routine->ResultAssigned = 1;
    // The new record holds the text already.
    bool done = false;
    if (InRoutineBody()) done = TakeBodyStatementForms(text, condition);
    if (!done && Err.CalcErrorCode == 0 && !condition &&
        (walked ? CompileReadPlainEquation(text) : plainAgain && CompilePlainForm(text)))
      done = true;
    if (!done && Err.CalcErrorCode == 0) {
      CheckEquationSyntax(text);
      if (Err.CalcErrorCode == 0) InfixToPostfix(text);
      if (Err.CalcErrorCode == 0) {
        // An "=" left over after the functions took their arguments means
        // a second equal sign, often a misspelt property function.
        Statement.HiddenStrings.assign(1, text);
        HideQuotedStrings(text);
        if (Err.CalcErrorCode == 0 && text.find('=') != text.rfind('='))
          SetError(kErrTwoEqualSigns);
        else
          RestoreQuotedStrings(text);
      }
    }
  }
  if (Err.CalcErrorCode == 0 && !condition && InRoutineBody()) RefuseCommonAssignment(equation);
  if (Err.CalcErrorCode != 0) equation.SolvedAtCompile = 0;
  FixConstantEquation();
  // The code was given room for a longer equation at once and the constants
  // grew by doubling; the record keeps them for the model's life, so they
  // give the rest back (a model of 10,000 property calls holds 1 MB less).
  if (!reused) {
    equation.Code.shrink_to_fit();
    equation.Consts.shrink_to_fit();
  }
}

}  // namespace

void CompileEquation(std::string text, int32_t start, int32_t sourceLine, int32_t end) {
  (void)start;
  (void)end;
  CompileStatementText(text, sourceLine);
}

void CompileEquationCopy(const std::string& statement, int32_t start, int32_t sourceLine,
                         int32_t end) {
  // Every statement of the text passes here: its working copy lives in a
  // buffer kept from one statement to the next rather than in an allocation
  // of its own. A statement compiled while another is (a call or a body
  // that compiles statements of its own) takes a copy of its own.
  static std::string work;
  static bool busy = false;
  if (busy) {
    CompileEquation(statement, start, sourceLine, end);
    return;
  }
  struct Busy {
    Busy() { busy = true; }
    ~Busy() { busy = false; }
  } guard;
  work.assign(statement);
  CompileStatementText(work, sourceLine);
}

void CompileEquationInPlace(std::string& statement, int32_t sourceLine) {
  CompileStatementText(statement, sourceLine);
}

void CompilePlainEquation(std::string text, int32_t start, bool condition, int32_t sourceLine,
                          int32_t end) {
  (void)start;
  (void)end;
  CompilePlainText(text, condition, sourceLine);
}

namespace {

// A variable or local set to a constant, and the units of its comment.
[[gnu::noinline]] void FixConstantEquationRest(TEquationRecord* equation) {
  TakeUnitsFromComment(*equation);
  if (Compile.FormattingOnly || Compile.CompileStandalone) return;
  const auto& code = equation->Code;
  const bool oneConstant = equation->Consts.size() == 1;
  if (!InRoutineBody()) {
    if (code.size() == 4 && code[0] == op::kVariable && code[2] == op::kConstant &&
        code[3] == op::kEquals && oneConstant) {
      FixVariableAtCompile(code[1], equation->Consts[0]);
    } else if (code.size() == 5 && code[0] == op::kVariable && code[2] == op::kConstant &&
               code[3] == op::kUnaryMinus && code[4] == op::kEquals && oneConstant) {
      FixVariableAtCompile(code[1], -equation->Consts[0]);
    } else if (code.size() == 4 && code[0] == op::kVariable && code[2] == op::kStringConstant &&
               code[3] == op::kEquals && equation->StrConsts.size() == 1) {
      FixVariableAtCompile(code[1], equation->StrConsts[0]);
    }
    return;
  }
  if (code.size() == 4 && code[0] == op::kLocal && code[2] == op::kConstant &&
      code[3] == op::kEquals && oneConstant) {
    FixLocalAtCompile(code[1], equation->Consts[0]);
  } else if (code.size() == 5 && code[0] == op::kLocal && code[2] == op::kConstant &&
             code[3] == op::kUnaryMinus && code[4] == op::kEquals && oneConstant) {
    FixLocalAtCompile(code[1], -equation->Consts[0]);
  }
}

}  // namespace

void FixConstantEquation() {
  TEquationRecord* equation = Compile.CurrentEquation;
  if (!equation) return;
  if (Err.CalcErrorCode > 0) return;
  // Asked of every equation: only one on the line of a "[units]" comment,
  // or of four or five codes (a name set to a constant), has anything done.
  const bool unitsLine = Reader.UnitsCommentLine != 0 && equation->SourceLine == Reader.UnitsCommentLine;
  const std::size_t codes = equation->Code.size();
  if (unitsLine || codes == 4 || codes == 5) FixConstantEquationRest(equation);
}

void FixVariableAtCompile(int32_t index, Extended value) {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit || index < 1 || index > unit->VariableCount()) return;
  TVariableRecord& variable = unit->Variable(index);
  if (IsIntegrationVariable(*unit, index)) {
    SetError(kErrIntegrationVariable, variable.Name);
    return;
  }
  if (variable.Order < 0) {
    SetError(kErrPreviouslySet, variable.Name);
    if (Compile.CurrentEquation)
      SetErrorPlace(EarlierSettingPlace(*Compile.CurrentEquation, index, true), nullptr);
    return;
  }
  variable.Value = value;
  if (!Compile.CheckOnlyCompile) CopyLinkedLimits(variable);
  variable.Value = value;
  variable.Order = kOrderFixed;
  if (TEquationRecord* equation = Compile.CurrentEquation) {
    equation->SolvedAtCompile = 1;
    equation->Residual = 0;
    equation->Scale = 0;
    equation->RelResidual = 0;
    equation->Block = kBlockSolvedAtCompile;
  }
  RemoveFromVariableOrder(index);
}

namespace {

// The statement that [start, end) selects: its 1-based line and its text on
// one line. False when the range selects nothing.
bool StatementAt(const TEquationDocument& doc, int32_t start, int32_t end, int32_t& line,
                 std::string& text) {
  const std::string& whole = doc.Text();
  if (start < 0 || end <= start || static_cast<std::size_t>(start) >= whole.size()) return false;
  std::string statement;
  // A statement continued over lines is shown on one, without the "&" that
  // joined them and the indent of the lines they joined.
  bool joined = false;
  for (std::size_t i = static_cast<std::size_t>(start);
       i < std::min(whole.size(), static_cast<std::size_t>(end)); ++i) {
    const char c = whole[i];
    if (c == '\r' || c == '\n') {
      std::size_t kept = statement.find_last_not_of(' ');
      if (kept != std::string::npos && statement[kept] == '&') {
        statement.resize(kept);
        joined = true;
      }
    }
    if (c == '\r' || c == '\n' || c == '\t') {
      if (!statement.empty() && statement.back() != ' ') statement += ' ';
    } else {
      if (joined && c == ' ') continue;
      joined = false;
      statement += c;
    }
  }
  while (!statement.empty() && statement.back() == ' ') statement.pop_back();
  const std::size_t first = statement.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  line = doc.LineFromChar(start) + 1;
  text = CutToCharacters(statement.substr(first), kMessageLength);
  return true;
}

// The selected statement, for the runs that have no window to select it in.
void NoteReportedStatement(const TEquationDocument& doc, int32_t start, int32_t end) {
  int32_t line = 0;
  std::string statement;
  if (!StatementAt(doc, start, end, line, statement)) return;
  LastErrorReport.Line = line;
  LastErrorReport.Statement = statement;
}

// What the next report adds to the statement it selects: set by
// ReportErrorAtEquation for the one report it makes.
struct TCausePlace {
  std::string Included;
  std::string Place;
  bool Set = false;
};
TCausePlace NextCause;

// Where each equation made from an included text file stands there: the
// line that names it, and the range of its $INCLUDE line, which the record
// keeps (a record of the same address made otherwise has another range).
struct TIncludedEquation {
  std::string Line;
  int32_t Start = 0;
  int32_t End = 0;
};
std::unordered_map<const TEquationRecord*, TIncludedEquation> IncludedEquations;

// "equation at line N of FILE: TEXT" for the line an included file is read at.
std::string IncludedLineText() {
  std::string text = Reader.IncludedText;
  TrimShortStr(text, std::string::npos);
  return "equation at line " + std::to_string(Reader.IncludedLine) + " of " + Reader.IncludedFile +
         ": " + CutToCharacters(text, kMessageLength);
}

bool ReadingIncludedFile() {
  return Compile.IncludeFileActive && !Compile.LibraryLoading && !Reader.IncludedFile.empty() &&
         Reader.IncludedLine > 0;
}

// The Module equation that a CALL copied into the main program as e, and
// the CALLs that copied it, innermost first; null when e is no such copy.
// A copy's text is "@UNIT\CALL: " and the Module equation's.
const TEquationRecord* ModuleSource(const TEquationRecord& e,
                                    std::vector<const TEquationRecord*>& calls) {
  const TEquationRecord* copy = &e;
  const TEquationRecord* source = nullptr;
  for (int depth = 0; depth < 16; ++depth) {
    const std::string_view text = copy->WrittenText();
    if (text.empty() || text[0] != '@') break;
    const std::size_t slash = text.find('\\');
    const std::size_t colon = text.find(": ");
    if (slash == std::string_view::npos || colon == std::string_view::npos || slash > colon) break;
    int32_t number = 0;
    for (std::size_t i = 1; i < slash; ++i) {
      if (text[i] < '0' || text[i] > '9') return source;
      number = number * 10 + (text[i] - '0');
    }
    const std::string_view written = text.substr(colon + 2);
    const TEquationRecord* found = nullptr;
    for (const auto& unit : Model.ProgramUnitList)
      if (unit && unit->UnitNumber == number)
        for (const TEquationRecord* m = unit->FirstEquation.get(); m && !found; m = m->Next.get())
          if (m->WrittenText() == written) found = m;
    if (!found) break;
    calls.push_back(copy);
    source = copy = found;
  }
  return source;
}

}  // namespace

std::string ReportedEquationLine() {
  std::string text;
  if (!LastErrorReport.Included.empty()) {
    text = LastErrorReport.Included;
    if (!LastErrorReport.Statement.empty())
      text += "\nincluded at line " + std::to_string(LastErrorReport.Line) + ": " +
              LastErrorReport.Statement;
  } else if (!LastErrorReport.Statement.empty()) {
    text = "equation at line " + std::to_string(LastErrorReport.Line) + ": " +
           LastErrorReport.Statement;
  }
  if (!LastErrorReport.Place.empty()) {
    if (!text.empty()) text += '\n';
    text += LastErrorReport.Place;
  }
  return text;
}

namespace {

// Where equation r stands: "equation at line N: TEXT", of the included file
// for one read from a file; empty for one of no place in the text.
std::string EquationPlace(const TEquationRecord& r) {
  if (const auto found = IncludedEquations.find(&r);
      found != IncludedEquations.end() && found->second.Start == r.StartPos &&
      found->second.End == r.EndPos)
    return found->second.Line;
  int32_t line = 0;
  std::string statement;
  if (r.SourceLine <= 0 || !StatementAt(EquationDocument(), r.StartPos, r.EndPos, line, statement))
    return {};
  return "equation at line " + std::to_string(line) + ": " + statement;
}

bool NameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '|' ||
         c == '\\' || c == '\'';
}

// How the statement of e writes the name `upper` (in upper case); empty
// when it is not found as a name of its own.
std::string SpellingIn(const TEquationRecord& e, const std::string& upper) {
  int32_t line = 0;
  std::string text;
  if (!StatementAt(EquationDocument(), e.StartPos, e.EndPos, line, text)) return {};
  const std::string textUpper = UpperCase(text);
  for (std::size_t at = textUpper.find(upper); at != std::string::npos;
       at = textUpper.find(upper, at + 1)) {
    const std::size_t after = at + upper.size();
    if ((at == 0 || !NameCharacter(text[at - 1])) &&
        (after >= text.size() || !NameCharacter(text[after])))
      return text.substr(at, upper.size());
  }
  return {};
}

bool SetsVariable(const TEquationRecord& r, int32_t index) {
  return r.Code.size() >= 2 && r.Code[0] == op::kVariable && r.Code[1] == index;
}

bool ReadsVariable(const TEquationRecord& r, int32_t index) {
  bool reads = false;
  ForEachCode(r, [&](int32_t code, int32_t i) {
    if ((code == op::kVariable || code == op::kImaginaryPart) && i == index) reads = true;
  });
  return reads;
}

}  // namespace

std::string EarlierSettingPlace(const TEquationRecord& e, int32_t index, bool onlyOtherLetters) {
  const TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return {};
  if (index == 0) {
    std::vector<int32_t> named;
    ForEachCode(e, [&](int32_t code, int32_t i) {
      if ((code == op::kVariable || code == op::kImaginaryPart) && i >= 1 &&
          i <= unit->VariableCount() && std::find(named.begin(), named.end(), i) == named.end())
        named.push_back(i);
    });
    std::string first;
    for (int32_t i : named) {
      const TVariableRecord& v = unit->Variable(i);
      const std::string spelled = SpellingIn(e, v.UpperName);
      if (!spelled.empty() && spelled != v.Name) return EarlierSettingPlace(e, i);
      if (first.empty()) first = EarlierSettingPlace(e, i);
    }
    return first;
  }
  if (index < 1 || index > unit->VariableCount()) return {};
  const TVariableRecord& v = unit->Variable(index);
  // The equation solved for it at the compile or in the first pass: the one
  // that has it alone on its left side, else the first that names it.
  const TEquationRecord* setter = nullptr;
  const TEquationRecord* named = nullptr;
  for (const TEquationRecord* r = unit->FirstEquation.get(); r && r != &e; r = r->Next.get()) {
    if (r->SolvedAtCompile == 0) continue;
    if (SetsVariable(*r, index)) {
      setter = r;
      break;
    }
    if (!named && ReadsVariable(*r, index)) named = r;
  }
  if (!setter) setter = named;
  const std::string place = setter ? EquationPlace(*setter) : std::string();
  const std::string spelled = SpellingIn(e, v.UpperName);
  const bool otherLetters = !spelled.empty() && spelled != v.Name;
  if ((place.empty() || onlyOtherLetters) && !otherLetters) return {};
  std::string text = otherLetters ? spelled + " is " + v.Name + " (names ignore case)" : v.Name;
  if (!place.empty()) text += (otherLetters ? ", set by the " : " is set by the ") + place;
  return text;
}

void NoteIncludedEquation(const TEquationRecord& e) {
  if (!ReadingIncludedFile()) return;
  IncludedEquations[&e] = {IncludedLineText(), e.StartPos, e.EndPos};
}

void ForgetIncludedEquations() { IncludedEquations.clear(); }

namespace {

// The lines that name what called into a failure: for each record, innermost
// first, "called at line N: TEXT" (the Module equation for a copy of one,
// then the CALLs that copied it).
void AddCalledLines(const TEquationRecord& r, std::string& called) {
  auto add = [&called](const TEquationRecord& at) {
    if (const auto found = IncludedEquations.find(&at);
        found != IncludedEquations.end() && found->second.Start == at.StartPos &&
        found->second.End == at.EndPos) {
      std::string line = found->second.Line;
      if (line.rfind("equation at", 0) == 0) line.replace(0, 8, "called");
      called += (called.empty() ? "" : "\n") + line;
      return;
    }
    int32_t line = 0;
    std::string statement;
    if (!StatementAt(EquationDocument(), at.StartPos, at.EndPos, line, statement)) return;
    called += (called.empty() ? "" : "\n") + ("called at line " + std::to_string(line) + ": " + statement);
  };
  std::vector<const TEquationRecord*> calls;
  const TEquationRecord* source = ModuleSource(r, calls);
  if (!source || source->SourceLine <= 0 || source->EndPos <= source->StartPos) {
    add(r);
    return;
  }
  add(*source);
  // The innermost CALL first: the one the Module equation was copied by.
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) add(**it);
}

}  // namespace

void ReportErrorAtEquation(int32_t code, const TEquationRecord* e) {
  if (!e) {
    ReportEquationError(code, 0, 0, 0);
    return;
  }
  // A failure inside a called body is shown at the body's equation, then at
  // each call that led there. A table run's message names its run in a
  // composed text: the trail is that of the code it was composed from.
  const int32_t origin =
      code == kErrComposed && Err.ComposedFrom > 0 ? Err.ComposedFrom : std::abs(code);
  std::vector<const TEquationRecord*> callers;
  const TErrorTrail& trail = ErrorTrail;
  if (trail.Code == origin && trail.Failed && !trail.Callers.empty() &&
      (e == trail.Failed || e == trail.Callers.back())) {
    for (const void* caller : trail.Callers)
      callers.push_back(static_cast<const TEquationRecord*>(caller));
    e = static_cast<const TEquationRecord*>(trail.Failed);
  }
  TCausePlace cause;
  cause.Set = true;
  cause.Place = TakeErrorPlace(origin, e);
  int32_t start = e->StartPos, end = e->EndPos, sourceLine = e->SourceLine;
  std::string called;
  std::vector<const TEquationRecord*> calls;
  // An equation of an included file is named by its line there, the
  // $INCLUDE being the line the window selects.
  auto included = [](const TEquationRecord& r) -> const std::string* {
    const auto found = IncludedEquations.find(&r);
    return found != IncludedEquations.end() && found->second.Start == r.StartPos &&
                   found->second.End == r.EndPos
               ? &found->second.Line
               : nullptr;
  };
  if (const TEquationRecord* source = ModuleSource(*e, calls);
      source && source->SourceLine > 0 && source->EndPos > source->StartPos) {
    // The innermost CALL first: the one the Module equation was copied by.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      const TEquationRecord* call = *it;
      int32_t line = 0;
      std::string statement;
      if (!StatementAt(EquationDocument(), call->StartPos, call->EndPos, line, statement)) continue;
      if (!called.empty()) called += '\n';
      called += "called at line " + std::to_string(line) + ": " + statement;
    }
    if (!called.empty()) {
      start = source->StartPos;
      end = source->EndPos;
      sourceLine = source->SourceLine;
      if (const std::string* line = included(*source)) cause.Included = *line;
    }
  } else if (const std::string* line = included(*e)) {
    cause.Included = *line;
  }
  for (const TEquationRecord* caller : callers) AddCalledLines(*caller, called);
  if (!called.empty()) cause.Place = cause.Place.empty() ? called : called + '\n' + cause.Place;
  NextCause = std::move(cause);
  ReportEquationError(code, start, end, sourceLine);
  NextCause = {};
}

void ReportEquationError(int32_t code, int32_t start, int32_t end, int32_t sourceLine) {
  TCausePlace cause = std::move(NextCause);
  NextCause = {};
  if (code < 0) code = -code;
  if (code == kErrWarningText && !Options.DisplayWarnings) return;
  if (code == kErrCancelled) return;
  std::string text = (code == kErrComposed || code == kErrWarningText) ? Err.CalcErrorText
                                                                       : GetMessageText(code);
  // A statement of the Diagram's says so, also where the step that refused
  // it (an included file's) gave no text of its own.
  if (Reader.StatementFromQueue && code != kErrComposed)
    text = (Err.CalcErrorText.empty() ? CatalogueText(kMsgDiagramInputError) : Err.CalcErrorText) +
           ".  " + text;
  LastErrorReport = TErrorReport{};
  LastErrorReport.Code = code;
  LastErrorReport.Text = text;
  LastErrorReport.Start = start;
  LastErrorReport.End = end;
  if (!cause.Set) {
    cause.Place = TakeErrorPlace(code, nullptr);
    if (ReadingIncludedFile()) cause.Included = IncludedLineText();
  }
  LastErrorReport.Included = cause.Included;
  LastErrorReport.Place = cause.Place;
  const bool nobodyAtScreen = Automation.MacroRunning;
  if (code == kErrOutOfMemory) {
    if (!nobodyAtScreen) ShowMessageBox(text, 0, true);
    return;
  }
  TEquationDocument& doc = EquationDocument();
  const bool select = sourceLine > 0 && !Compile.LibraryLoading && !Reader.StatementFromQueue;
  if (select) NoteReportedStatement(doc, start, end);
  if (select) doc.ShowRange(start, end);
  if (!nobodyAtScreen) {
    const bool information = code == kErrWarningText || code == kErrConstrained;
    // The selection shows the statement; what it cannot show is said.
    std::string box = text;
    std::string more = cause.Included;
    if (!cause.Place.empty()) more += (more.empty() ? "" : "\n") + cause.Place;
    if (!more.empty()) box += "\n\n" + more;
    ShowMessageBox(box, information ? 1 : 0, code != kErrWarningText);
  }
  if (select) doc.Focus();
}

}  // namespace kyv
