// Compiles one statement into an equation record, fixes a variable set to a
// constant, and reports a failed statement with its range selected.

#include "compiler/compile_equation.h"

#include <algorithm>

#include "compiler/equation_builder.h"
#include "compiler/equation_document.h"
#include "compiler/infix_to_postfix.h"
#include "compiler/plain_equation.h"
#include "compiler/statement_flags.h"
#include "compiler/statement_reader.h"
#include "compiler/syntax_check.h"
#include "core/automation_state.h"
#include "core/constants.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/text_helpers.h"
#include "model/compile_state.h"
#include "model/equation_record.h"
#include "model/opcodes.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_lookup.h"
#include "model/variables.h"

namespace kyv {

TStatementForms StatementForms;
TErrorReport LastErrorReport;

namespace {

constexpr int32_t kErrTwoEqualSigns = 13;
constexpr int32_t kErrCallFormat = 15;
constexpr int32_t kErrIntegrationVariable = 309;
constexpr int32_t kErrPreviouslySet = 310;
constexpr int32_t kMsgInformation = 54;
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
  if (StartsWithCall(text) &&
      !(InRoutineBody() && StatementForms.CompileBodyStatement)) {
    if (StatementForms.CompileCallStatement) {
      StatementForms.CompileCallStatement(text);
    } else {
      SetError(kErrCallFormat);
      Err.CalcErrorContext = kHelpCall;
    }
    return;
  }
  if (!InRoutineBody() || !StatementForms.CompileBodyStatement) {
    CompilePlainText(text, false, sourceLine);
    return;
  }
  StatementForms.CompileBodyStatement(text);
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
  const bool plainAgain = !walked && (!walkFirst || text.size() != rawLength);

  const bool reused = NewEquationRecord(text, sourceLine);
  if (Err.CalcErrorCode != 0 || !Compile.CurrentEquation) return;
  TEquationRecord& equation = *Compile.CurrentEquation;

  if (!reused) {
    if (Compile.CheckOnlyCompile && InRoutineBody())
      if (TRoutineRecord* routine = Routine(Compile.CurrentRoutineIndex)) routine->ResultAssigned = 1;
    // The new record holds the text already.
    bool done = false;
    if (InRoutineBody() && StatementForms.TakeBodyStatementForms)
      done = StatementForms.TakeBodyStatementForms(text, condition);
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

// The selected statement, for the runs that have no window to select it in.
void NoteReportedStatement(const TEquationDocument& doc, int32_t start, int32_t end) {
  const std::string text = doc.Text();
  if (start < 0 || end <= start || static_cast<std::size_t>(start) >= text.size()) return;
  std::string statement;
  for (std::size_t i = static_cast<std::size_t>(start);
       i < std::min(text.size(), static_cast<std::size_t>(end)); ++i) {
    const char c = text[i];
    // A statement continued over lines is shown on one.
    if (c == '\r' || c == '\n' || c == '\t') {
      if (!statement.empty() && statement.back() != ' ') statement += ' ';
    } else {
      statement += c;
    }
  }
  while (!statement.empty() && statement.back() == ' ') statement.pop_back();
  const std::size_t first = statement.find_first_not_of(' ');
  if (first == std::string::npos) return;
  LastErrorReport.Line = doc.LineFromChar(start) + 1;
  LastErrorReport.Statement = CutText(statement.substr(first), kMessageLength);
}

}  // namespace

std::string ReportedEquationLine() {
  if (LastErrorReport.Statement.empty()) return {};
  return "equation at line " + std::to_string(LastErrorReport.Line) + ": " +
         LastErrorReport.Statement;
}

void ReportEquationError(int32_t code, int32_t start, int32_t end, int32_t sourceLine) {
  if (code < 0) code = -code;
  if (code == kErrWarningText && !Options.DisplayWarnings) return;
  if (code == kErrCancelled) return;
  std::string text = (code == kErrComposed || code == kErrWarningText) ? Err.CalcErrorText
                                                                       : GetMessageText(code);
  if (Reader.StatementFromQueue && code != kErrComposed)
    text = Err.CalcErrorText + ".  " + text;
  LastErrorReport = {code, text, start, end};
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
    const bool information = code == kErrWarningText || code == kMsgInformation;
    ShowMessageBox(text, information ? 1 : 0, code != kErrWarningText);
  }
  if (select) doc.Focus();
}

}  // namespace kyv
