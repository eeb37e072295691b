// FUNCTION and PROCEDURE headers and ENDs while compiling, their local names,
// and the IF blocks of their bodies.

#include "compiler/routine_headers.h"

#include <algorithm>
#include <array>
#include <vector>

#include "compiler/call_arguments.h"
#include "compiler/char_scan.h"
#include "compiler/compile_equation.h"
#include "compiler/duplicate_loops.h"
#include "compiler/equation_builder.h"
#include "compiler/module_calls.h"
#include "compiler/module_units.h"
#include "compiler/reusable_equations.h"
#include "compiler/syntax_check.h"
#include "compiler/user_calls.h"
#include "core/builtin_functions.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/kyv_types.h"
#include "core/memory.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/options.h"
#include "core/property_tables.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/external_routines.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_lookup.h"
#include "model/warnings.h"

namespace kyv {

namespace {

constexpr int32_t kHelpAssignment = 210;
constexpr int32_t kHelpFunctionStatement = 147;
constexpr int32_t kHelpLabels = 324;
constexpr int32_t kEndLabel = 99999;
constexpr int32_t kLastUserLabel = 30000;
constexpr int32_t kLastGotoLabel = 32766;
constexpr int32_t kHelpBoolean = 176;
constexpr char kIfRelationChar = static_cast<char>(op::kIfRelation);

// The IF blocks open in the current body, innermost last: the IF's number
// and whether its ELSE was met.
struct TIfNode {
  int32_t Number;
  bool ElseSeen;
};
std::vector<TIfNode> IfStack;
int32_t IfCounter = 0;
// The rewriting compiles its own labels, which lie above the user's.
bool GeneratingIfCode = false;
// The condition record of the last IF without ELSE: its second branch is
// the statement compiled next.
TEquationRecord* PendingIf = nullptr;
// REPEAT ... UNTIL loops of the current body: the loops met so far and the
// open ones, innermost last. Loop n starts at the label 32000 + n. Each open
// loop keeps the IF blocks it was opened in: its UNTIL must stand in the
// same ones, or the two blocks cross.
int32_t RepeatCounter = 0;
struct TOpenRepeat {
  int32_t Number;
  std::vector<TIfNode> Within;
};
std::vector<TOpenRepeat> RepeatStack;

bool SameIfBlocks(const std::vector<TIfNode>& a, const std::vector<TIfNode>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TIfNode& x, const TIfNode& y) {
    return x.Number == y.Number && x.ElseSeen == y.ElseSeen;
  });
}
constexpr int32_t kRepeatLabelBase = 32000;
constexpr int32_t kHelpRepeat = 177;

// The main program's reusable chain while a body is compiled.
EquationPtr SavedReusableEquations;
TSetAsideIndex SavedReusableIndex;

bool StartsWith(std::string_view upper, std::string_view word) {
  return upper.substr(0, word.size()) == word;
}

// The elements of a parameter "x[1..3]"; any other parameter stands for itself.
std::vector<std::string> Elements(const std::string& parameter, bool& unbounded) {
  unbounded = false;
  std::vector<std::string> elements;
  ExpandHeaderRange(parameter, elements, unbounded);
  if (Err.CalcErrorCode != 0) elements.clear();
  return elements;
}

// Splits a parameter list at the list separators outside brackets.
std::vector<std::string> SplitParameters(const std::string& list) {
  std::vector<std::string> parts;
  int32_t depth = 0;
  std::string current;
  for (char c : list) {
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if (depth == 0 && c == Chars.ListSeparator) {
      parts.push_back(current);
      current.clear();
      continue;
    }
    current += c;
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

TRoutineRecord* OpenRoutine() { return Routine(Compile.CurrentRoutineIndex); }

// Makes the routine's table of locals by number and by name.
void BuildRoutineLocalIndex(TRoutineRecord& routine) {
  const int32_t n = static_cast<int32_t>(routine.Locals.size());
  routine.LocalArray.assign(n, nullptr);
  for (const auto& local : routine.Locals)
    if (local && local->LocalNumber >= 0 && local->LocalNumber < n)
      routine.LocalArray[local->LocalNumber] = local.get();
  BuildRoutineNameTable(routine);
  routine.ArrayElements.clear();
}

// Parses the header into a routine record: a kept record when the header
// is unchanged (its body statements may then be taken over), else a new one.
void CreateRoutineRecord(const std::string& line) {
  // Taken before the blanks go, which moves the statement's start.
  const int32_t headerStart = Compile.StatementStart;
  const int32_t headerEnd = Compile.StatementEnd;
  std::string text = line.substr(8);
  StripEquationBlanks(text);
  // The blank after the keyword moved the statement's start: a message
  // about the header shows the whole header.
  Compile.StatementStart = headerStart;
  Compile.StatementEnd = headerEnd;
  if (Err.CalcErrorCode != 0) return;
  const std::size_t open = text.find('(');
  if (open == std::string::npos || open == 0 || text.back() != ')') {
    SetError(kErrHeaderSyntax);
    return;
  }
  const std::string name = text.substr(0, open);
  std::string checked = name;
  ValidateVariableName(checked);
  if (Err.CalcErrorCode != 0) {
    Err.CalcErrorCode = 0;
    SetError(kErrHeaderSyntax);
    return;
  }
  if (CheckNameConflict(name, false)) {
    Err.CalcErrorCode = 0;
    SetError(kErrBuiltInName, name);
    return;
  }
  const std::string upper = UpperCase(CutToCharacters(name, kNameLength));
  int32_t slot = 0;
  bool kept = false;
  for (int32_t n = 1; n <= RoutineCount() && slot == 0; ++n) {
    TRoutineRecord* routine = Routine(n);
    if (!routine || routine->UpperName != upper) continue;
    slot = n;
    // A routine of the window stands in for the library's of its name only
    // while the text holds it: its record of the last compile comes back.
    if (routine->IsLibrary && !Compile.LibraryLoading) {
      ShadowLibraryRoutine(n);
      routine = Routine(n);
      if (!routine) break;
    }
    kept = routine->HeaderText == line && !routine->IsLibrary;
    if (!kept) DisposeRoutine(n);
  }
  if (slot == 0) {
    if (RoutineCount() < RoutineLimit) {
      Routines.RoutineTable.emplace_back();
      slot = RoutineCount();
    } else {
      // A full table still has the entries of routines the text lost.
      for (int32_t n = 1; n <= RoutineCount() && slot == 0; ++n)
        if (!Routine(n)) slot = n;
    }
    if (slot == 0) {
      SetError(kErrTooManyRoutines);
      return;
    }
  }
  Compile.CurrentRoutineIndex = slot;
  SavedReusableIndex = SetReusableIndexAside();
  SavedReusableEquations = std::move(Compile.ReusableEquations);
  if (Model.CurrentProgramUnit) Model.CurrentProgramUnit->LastEquation = nullptr;
  Compile.CurrentEquation = nullptr;
  if (kept) {
    TRoutineRecord& routine = *Routine(slot);
    routine.HeaderStart = headerStart;
    routine.HeaderEnd = headerEnd;
    Compile.ReusableEquations = std::move(routine.Body);
    routine.ResultAssigned = 0;
    routine.IsCalled = 0;
    return;
  }
  auto routine = std::make_unique<TRoutineRecord>();
  routine->Name = CutToCharacters(name, kNameLength);
  routine->UpperName = upper;
  routine->HeaderText = line;
  routine->HeaderStart = headerStart;
  routine->HeaderEnd = headerEnd;
  routine->IsLibrary = Compile.LibraryLoading;
  routine->CallTemplate = std::make_unique<TFunctionCallRecord>();
  routine->CallTemplate->Name = routine->Name;
  routine->CallTemplate->RoutineNumber = -1;
  Routines.RoutineTable[slot - 1] = std::move(routine);
  TRoutineRecord& record = *Routine(slot);
  auto self = std::make_unique<TLocalVariableRecord>();
  InitLocalVariableRecord(*self, slot, 0, record.Name);
  self->IsString = 0;
  record.Locals.push_back(std::move(self));
  int32_t arguments = 0;
  for (const std::string& parameter :
       SplitParameters(text.substr(open + 1, text.size() - open - 2))) {
    bool unbounded = false;
    ++arguments;
    // One argument group per parameter: its first element opens it.
    int32_t code = 0;
    for (const std::string& element : Elements(parameter, unbounded)) {
      if (Err.CalcErrorCode != 0) return;
      std::string valid = element;
      ValidateVariableName(valid);
      if (Err.CalcErrorCode != 0) {
        Err.CalcErrorCode = 0;
        SetError(kErrParameterSyntax);
        return;
      }
      AppendCallCode(*record.CallTemplate, code);
      code = -1;
      auto local = std::make_unique<TLocalVariableRecord>();
      InitLocalVariableRecord(*local, slot, ++record.InputCount, element);
      record.Locals.push_back(std::move(local));
    }
    if (Err.CalcErrorCode != 0) return;
  }
  (void)arguments;
}

bool HeaderAllowed() {
  if (Compile.CurrentRoutineIndex > 0 || Compile.CurrentModuleNumber > 0) {
    SetError(kErrNested);
    return false;
  }
  if (Compile.MainEquationsSeen) {
    SetError(kErrBelowMain);
    return false;
  }
  return true;
}

void CloseRoutine(TRoutineRecord& routine) {
  while (Compile.ReusableEquations) DisposeEquation(Compile.ReusableEquations);
  Compile.ReusableEquations = std::move(SavedReusableEquations);
  RestoreReusableIndex(std::move(SavedReusableIndex));
  NormalizeNameCase("END", "END", Compile.StatementStart, TNameKind::Keyword);
  BuildRoutineLocalIndex(routine);
  const bool unassigned = routine.ResultAssigned == 0 && routine.OutputCount == 0;
  Compile.CurrentRoutineIndex = 0;
  Compile.CurrentEquation = nullptr;
  if (Model.CurrentProgramUnit) Model.CurrentProgramUnit->LastEquation = nullptr;
  if (unassigned) SetError(kErrResultNotAssigned);
  PendingIf = nullptr;
  if (!IfStack.empty() && Err.CalcErrorCode == 0) SetError(kErrEndifMissing);
  IfStack.clear();
  // A REPEAT whose UNTIL never came would run its body once and go on.
  if (!RepeatStack.empty() && Err.CalcErrorCode == 0) {
    Err.CalcErrorContext = kHelpRepeat;
    SetError(kErrUnbalancedRepeat);
  }
  RepeatStack.clear();
}

// The length of a leading "digits:" label with its colon; 0 when there is none.
std::size_t LeadingLabelLength(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 ||
      (colon + 1 < text.size() && text[colon + 1] == '='))
    return 0;
  bool digit = false;
  for (std::size_t i = 0; i < colon; ++i) {
    if (text[i] >= '0' && text[i] <= '9')
      digit = true;
    else if (text[i] != ' ')
      return 0;
  }
  return digit ? colon + 1 : 0;
}

void CompileGoto(const std::string& text) {
  NormalizeNameCase(std::string_view(text).substr(0, 4), "GOTO", Compile.StatementStart,
                    TNameKind::Keyword);
  std::string digits = text.substr(5);
  std::erase(digits, ' ');
  const bool allDigits = !digits.empty() && digits.size() <= 5 &&
                         digits.find_first_not_of("0123456789") == std::string::npos;
  const int32_t label = allDigits ? std::stoi(digits) : 0;
  if (label < 1 || label > kLastGotoLabel) {
    Err.CalcErrorContext = kHelpLabels;
    SetError(kErrBadGoto);
    return;
  }
  NewEquationRecord("GOTO" + digits, Compile.CurrentLineNumber);
  if (!Compile.CurrentEquation || Err.CalcErrorCode != 0) return;
  TEquationRecord& e = *Compile.CurrentEquation;
  e.Code.clear();
  e.Consts.clear();
  AppendCode(op::kLabel);
  AppendCode(label);
}

// Resolves the GOTOs of a body to the one statement that carries their label.
void CheckGotoLabels(TRoutineRecord& routine) {
  for (TEquationRecord* e = routine.Body.get(); e && Err.CalcErrorCode == 0; e = e->Next.get()) {
    if (e->Code.size() != 2 || e->Code[0] != op::kLabel) continue;
    const int32_t label = e->Code[1];
    int32_t found = 0;
    TEquationRecord* target = nullptr;
    for (TEquationRecord* t = routine.Body.get(); t; t = t->Next.get())
      if (t->Extras().StatementLabel == label) {
        ++found;
        target = t;
      }
    if (found == 1) {
      e->EditExtras().JumpTarget = target;
      continue;
    }
    // The labels are checked once the whole text is read: the routine's
    // header is the one place of the text that the error can point to.
    if (RoutineInText(routine) && !routine.IsLibrary) {
      Compile.StatementStart = routine.HeaderStart;
      Compile.StatementEnd = routine.HeaderEnd;
      Compile.CurrentLineNumber = std::max(Compile.CurrentLineNumber, 1);
    } else {
      Compile.StatementStart = Compile.StatementEnd = 0;
    }
    // The labels from 30000 up are those the IF blocks were rewritten into:
    // a block's own messages say what went wrong with it.
    if (label >= kLastUserLabel)
      SetError(found == 0 ? kErrEndifMissing : kErrIfNesting);
    else
      SetError(found == 0 ? kErrLabelMissing : kErrLabelTwice, std::to_string(label));
  }
}

void CompileLabelledStatement(std::string text);

bool IsIfStatement(std::string_view upper) {
  auto opens = [&](std::size_t at) {
    return upper.size() > at && (upper[at] == ' ' || upper[at] == '(');
  };
  return (StartsWith(upper, "IFNOT") && opens(5)) || (StartsWith(upper, "IF") && opens(2));
}

// The index of the '(' that encloses text[at]; npos when none does.
std::size_t EnclosingParenthesis(const std::string& text, std::size_t at) {
  int32_t depth = 0;
  for (std::size_t i = at; i-- > 0;) {
    if (text[i] == ')') ++depth;
    if (text[i] == '(') {
      if (depth == 0) return i;
      --depth;
    }
  }
  return std::string::npos;
}

// The relation at `at` (its operator `length` long, inside the parenthesis
// at `open`) compares strings: either operand, bounded by that parenthesis and
// the list separators at its depth, is a string expression.
bool IsStringRelation(const std::string& text, std::size_t open, std::size_t at, std::size_t length) {
  std::size_t begin = open + 1;
  int32_t depth = 0;
  for (std::size_t i = open + 1; i < at; ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')') --depth;
    if (depth == 0 && text[i] == Chars.ListSeparator) begin = i + 1;
  }
  std::size_t end = at + length;
  depth = 0;
  bool quoted = false;
  for (; end < text.size(); ++end) {
    const char c = text[end];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    if (c == ')' && depth-- == 0) break;
    if (depth == 0 && c == Chars.ListSeparator) break;
  }
  return IsStringExpression(std::string_view(text).substr(begin, at - begin)) ||
         IsStringExpression(std::string_view(text).substr(at + length, end - at - length));
}

// Each relation becomes a call of the relation code with its sub-code, so
// that the condition's value is 1 or 0.
void RewriteRelations(std::string& text, bool negated) {
  struct Relation {
    const char* op;
    int32_t plain;
    int32_t negated;
  };
  static constexpr Relation kRelations[] = {{"<=", 3, 2},    {">=", 4, 1},  {"<>", 6, 5},
                                            {"<", 1, 4},     {">", 2, 3},   {"=", 5, 6},
                                            {" AND ", 7, 8}, {" OR ", 8, 7}};
  for (std::size_t at = 0; (at = text.find("=<")) != std::string::npos;) text.replace(at, 2, "<=");
  for (std::size_t at = 0; (at = text.find("=>")) != std::string::npos;) text.replace(at, 2, ">=");
  while (Err.CalcErrorCode == 0) {
    const std::string upper = UpperCase(text);
    const Relation* found = nullptr;
    std::size_t at = std::string::npos;
    for (const Relation& r : kRelations) {
      at = upper.find(r.op);
      if (at != std::string::npos) {
        found = &r;
        break;
      }
    }
    if (!found) return;
    const std::size_t open = EnclosingParenthesis(text, at);
    if (open == std::string::npos) {
      Err.CalcErrorContext = kHelpBoolean;
      SetError(kErrBooleanOperator);
      return;
    }
    int32_t code = negated ? found->negated : found->plain;
    if (code <= op::sub::kNotEqual && IsStringRelation(text, open, at, std::string_view(found->op).size()))
      code += op::sub::kStringRelation;
    text.replace(at, std::string_view(found->op).size(), 1, Chars.ListSeparator);
    // The relation code stands before its parenthesis, as a function's does.
    text.insert(open + 1, std::to_string(code) + Chars.ListSeparator);
    text.insert(open, 1, kIfRelationChar);
  }
}

// IF or IFNOT condition THEN statement [ELSE statement] on one line.
void CompileIfStatement(const std::string& text) {
  const std::string upper = UpperCase(text);
  const bool negated = StartsWith(upper, "IFNOT");
  const std::size_t keyword = negated ? 5 : 2;
  std::size_t then = std::string::npos;
  for (std::size_t at = upper.find("THEN", keyword); at != std::string::npos;
       at = upper.find("THEN", at + 1)) {
    const bool before = upper[at - 1] == ' ' || upper[at - 1] == ')';
    const bool after = at + 4 == upper.size() || upper[at + 4] == ' ';
    if (before && after) {
      then = at;
      break;
    }
  }
  if (then == std::string::npos) {
    SetError(kErrThenMissing);
    return;
  }
  std::string condition = text.substr(keyword, then - keyword);
  TrimShortStr(condition, std::string::npos);
  condition =
      "(" + condition + (condition.find_first_of("=<>") == std::string::npos ? "=1" : "") + ")";
  RewriteRelations(condition, negated);
  if (Err.CalcErrorCode != 0) return;
  CompilePlainEquation(condition + "=0", Compile.StatementStart, true, Compile.CurrentLineNumber,
                       Compile.StatementEnd);
  TEquationRecord* record = Compile.CurrentEquation;
  if (Err.CalcErrorCode != 0) return;
  if (!record) {
    SetError(kErrIfSyntax);
    return;
  }
  record->EditExtras().IfBranches = std::array<TEquationRecord*, 2>{nullptr, nullptr};
  std::string rest = text.substr(std::min(then + 5, text.size()));
  std::string elsePart;
  const std::size_t elseAt = UpperCase(rest).find(" ELSE ");
  if (elseAt != std::string::npos) {
    elsePart = rest.substr(elseAt + 6);
    rest.erase(elseAt);
  }
  auto branch = [](std::string part) -> TEquationRecord* {
    TrimShortStr(part, std::string::npos);
    if (part.empty()) return nullptr;
    if (StartsWith(UpperCase(part), "GOTO "))
      CompileGoto(part);
    else if (StartsWith(UpperCase(part), "CALL "))
      CompileCallStatement(part);
    else
      CompilePlainEquation(part, Compile.StatementStart, false, Compile.CurrentLineNumber,
                           Compile.StatementEnd);
    return Err.CalcErrorCode == 0 ? Compile.CurrentEquation : nullptr;
  };
  (*record->EditExtras().IfBranches)[0] = branch(rest);
  if (Err.CalcErrorCode != 0) return;
  if (elseAt != std::string::npos) {
    (*record->EditExtras().IfBranches)[1] = branch(elsePart);
  } else {
    PendingIf = record;
  }
}

}  // namespace

bool TranslateIfThenElse(std::string& statement) {
  if (DuplicateLoopOpen() || Compile.CurrentRoutineIndex == 0) return false;
  std::string line = statement;
  TrimShortStr(line, std::string::npos);
  std::string upper = UpperCase(line);
  auto compile = [](const std::string& text) {
    std::string copy = text;
    CompileEquation(copy, Compile.StatementStart, Compile.CurrentLineNumber, Compile.StatementEnd);
  };
  GeneratingIfCode = true;
  bool header = false;
  if (StartsWith(upper, "IF") && upper.size() > 2 && (upper[2] == ' ' || upper[2] == '(')) {
    if (std::count(line.begin(), line.end(), '(') != std::count(line.begin(), line.end(), ')')) {
      GeneratingIfCode = false;
      SetError(kErrUnmatchedParentheses);
      return true;
    }
    header = true;
    const int32_t n = ++IfCounter;
    IfStack.push_back({n, false});
    std::size_t t = upper.find(" THEN");
    if (t != std::string::npos && t + 5 < upper.size() && upper[t + 5] != ' ' &&
        upper[t + 5] != '{')
      t = std::string::npos;
    if (t == std::string::npos) {
      GeneratingIfCode = false;
      SetError(kErrThenMissing);
      return true;
    }
    std::string rest = line.substr(std::min(t + 6, line.size()));
    line = "IFNOT" + line.substr(2, t + 3) + " GOTO " + std::to_string(30001 + 2 * n);
    compile(line);
    if (Err.CalcErrorCode != 0) return true;
    line = rest;
    TrimShortStr(line, std::string::npos);
    upper = UpperCase(line);
  }
  if (IfStack.empty()) {
    GeneratingIfCode = false;
    return false;
  }
  bool consumed = false;
  std::string masked = upper;
  for (std::size_t i = 1; i <= masked.size(); ++i) MaskCharInQuotes(masked, i);
  std::size_t e = masked.find("ELSE");
  while (e != std::string::npos &&
         !((e + 4 == masked.size() || masked[e + 4] == ' ') && (e == 0 || masked[e - 1] == ' ')))
    e = masked.find("ELSE", e + 1);
  if (e != std::string::npos) {
    TIfNode& top = IfStack.back();
    top.ElseSeen = true;
    std::string rest = line.substr(std::min(e + 5, line.size()));
    std::string before = line.substr(0, e);
    TrimShortStr(before, std::string::npos);
    if (!before.empty()) compile(before);
    if (Err.CalcErrorCode == 0) compile("GOTO " + std::to_string(30002 + 2 * top.Number));
    if (Err.CalcErrorCode == 0) compile(std::to_string(30001 + 2 * top.Number) + ":");
    line = rest;
    TrimShortStr(line, std::string::npos);
    if (!line.empty() && Err.CalcErrorCode == 0) {
      compile(line);
      line = "ENDIF";
    }
    upper = UpperCase(line);
  } else if (header && !line.empty()) {
    // A one-line IF closes itself.
    compile(line);
    if (Err.CalcErrorCode == 0) compile(std::to_string(30001 + 2 * IfStack.back().Number) + ":");
    IfStack.pop_back();
    line.clear();
    consumed = true;
  }
  if (Err.CalcErrorCode == 0 && StartsWith(upper, "ENDIF") &&
      (upper.size() == 5 || upper[5] == ' ') && !IfStack.empty()) {
    const TIfNode top = IfStack.back();
    IfStack.pop_back();
    compile(std::to_string(30001 + 2 * top.Number + (top.ElseSeen ? 1 : 0)) + ":");
    consumed = true;
    line.clear();
  }
  GeneratingIfCode = false;
  TrimShortStr(line, std::string::npos);
  if (line.empty()) consumed = true;
  statement = line;
  return consumed || Err.CalcErrorCode != 0;
}

void CompileBodyStatement(std::string& statement) {
  std::string text = statement;
  TrimShortStr(text, std::string::npos);
  const std::string upper = UpperCase(text);
  TEquationRecord* pending = PendingIf;
  PendingIf = nullptr;
  TProgramUnit* unit = Model.CurrentProgramUnit;
  TEquationRecord* before = unit ? unit->LastEquation : nullptr;
  if (StartsWith(upper, "CALL ")) {
    CompileCallStatement(text);
  } else if (StartsWith(upper, "REPEAT")) {
    RepeatStack.push_back({++RepeatCounter, IfStack});
    GeneratingIfCode = true;
    CompileLabelledStatement(std::to_string(kRepeatLabelBase + RepeatCounter) + ":");
    GeneratingIfCode = false;
  } else if (StartsWith(upper, "UNTIL")) {
    if (RepeatStack.empty() || !SameIfBlocks(RepeatStack.back().Within, IfStack)) {
      Err.CalcErrorContext = kHelpRepeat;
      SetError(kErrUnbalancedRepeat);
      return;
    }
    const int32_t n = RepeatStack.back().Number;
    RepeatStack.pop_back();
    CompileIfStatement("IFNOT " + text.substr(5) + " THEN GOTO " +
                       std::to_string(kRepeatLabelBase + n));
  } else if (IsIfStatement(upper)) {
    CompileIfStatement(text);
  } else if (StartsWith(upper, "GOTO ")) {
    CompileGoto(text);
  } else {
    CompileLabelledStatement(text);
  }
  if (pending && Err.CalcErrorCode == 0 && Compile.CurrentEquation &&
      pending->Extras().IfBranches) {
    // A CALL of a Procedure makes one record per output: the IF falls
    // through to the first of them.
    TEquationRecord* first = before && before->Next ? before->Next.get() : Compile.CurrentEquation;
    (*pending->EditExtras().IfBranches)[1] = first;
  }
}

namespace {

void CompileLabelledStatement(std::string text) {
  const std::size_t labelLength = LeadingLabelLength(text);
  if (labelLength > 0) {
    CompilePlainEquation(text.substr(0, labelLength), Compile.StatementStart, false,
                         Compile.CurrentLineNumber, Compile.StatementEnd);
    if (Err.CalcErrorCode != 0) return;
    text.erase(0, labelLength);
    TrimShortStr(text, std::string::npos);
    if (text.empty()) return;
  }
  CompilePlainEquation(text, Compile.StatementStart, false, Compile.CurrentLineNumber,
                       Compile.StatementEnd);
}

}  // namespace

namespace {

// A parameter may not bear the name of its own routine or of one before it
// in the table: there a call and the parameter could not be told apart.
void CheckParameterNames(int32_t n) {
  TRoutineRecord& routine = *Routine(n);
  const std::size_t parameters = static_cast<std::size_t>(routine.InputCount + routine.OutputCount);
  for (std::size_t p = 1; p <= parameters && p < routine.Locals.size(); ++p) {
    const TLocalVariableRecord* local = routine.Locals[p].get();
    if (!local) continue;
    for (int32_t m = 1; m <= n; ++m) {
      const TRoutineRecord* other = Routine(m);
      if (!other || !RoutineInText(*other) || other->UpperName != local->UpperName) continue;
      Compile.StatementStart = routine.HeaderStart;
      Compile.StatementEnd = routine.HeaderEnd;
      SetError(kErrParameterIsRoutine, other->Name);
      FreeRoutineEquationTexts(n);
      return;
    }
  }
}

}  // namespace

void CheckRoutinesAtEnd() {
  CheckUnitsAtEnd();
  for (int32_t n = 1; n <= RoutineCount() && Err.CalcErrorCode == 0; ++n) {
    TRoutineRecord* routine = Routine(n);
    if (!routine) continue;
    if (RoutineInText(*routine)) CheckParameterNames(n);
    if (Err.CalcErrorCode == 0) CheckGotoLabels(*routine);
  }
}

bool CheckNameConflict(const std::string& name, bool includeRoutines) {
  const std::string upper = UpperCase(name);
  bool taken = FindBuiltInFunction(upper) > 0;
  for (int32_t n = 1; includeRoutines && n <= RoutineCount() && !taken; ++n)
    if (const TRoutineRecord* routine = Routine(n))
      taken = RoutineInText(*routine) && routine->UpperName == upper;
  for (const auto& f : PropertyTables.PropertyFunctionTable)
    if (!taken) taken = f.UpperName == upper;
  for (const auto& f : ExternalRoutines.ExternalFunctionList)
    if (!taken) taken = UpperCase(f.Name) == upper;
  for (std::size_t i = 1; i < Model.ProgramUnitList.size() && !taken && !Compile.LibraryLoading;
       ++i)
    if (const TProgramUnit* unit = Model.ProgramUnitList[i].get())
      taken = unit->FromLibrary && unit->UpperName == upper;
  if (taken) SetError(kErrNameTaken, name);
  return taken;
}

// The first letter of a statement, upper case; 0 for a blank statement.
char Initial(const std::string& statement) {
  const std::size_t first = FirstNotOf(statement, ' ', ' ');
  return first == std::string::npos ? '\0' : UpperChar(statement[first]);
}

// Every statement passes here: most leave on their first character, in a
// call that makes no frame for the rest.
[[gnu::noinline]] static bool BeginProcedureRest(std::string& statement);

bool BeginProcedure(std::string& statement) {
  if (Initial(statement) != 'P') return false;
  return BeginProcedureRest(statement);
}

static bool BeginProcedureRest(std::string& statement) {
  std::string line = statement;
  TrimShortStr(line, std::string::npos);
  if (!StartsWith(UpperCase(line), "PROCEDURE")) return false;
  if (!HeaderAllowed()) return true;
  NormalizeNameCase(std::string_view(line).substr(0, 9), "PROCEDURE", Compile.StatementStart,
                    TNameKind::Keyword);
  line = "FUNCTION" + line.substr(9);
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) {
    SetError(kErrColonMissing);
    return true;
  }
  std::string outputs = line.substr(colon + 1);
  // A Procedure without inputs: its outputs are its only parameters.
  const std::size_t open = line.find('(');
  const bool noInputs =
      open != std::string::npos && open < colon && line.find_first_not_of(' ', open + 1) == colon;
  if (noInputs)
    line.erase(open + 1, colon - open);
  else
    line[colon] = Chars.ListSeparator;
  const std::size_t close = outputs.rfind(')');
  if (close == std::string::npos) {
    SetError(kErrMissingDelimiter);
    return true;
  }
  outputs.erase(close);
  std::erase(outputs, ' ');
  int32_t values = 0;
  int32_t names = 0;
  for (const std::string& output : SplitParameters(outputs)) {
    bool unbounded = false;
    values += static_cast<int32_t>(Elements(output, unbounded).size());
    ++names;
    if (Err.CalcErrorCode != 0) return true;
  }
  BeginFunction(line);
  TRoutineRecord* routine = OpenRoutine();
  if (Err.CalcErrorCode == 0 && routine && routine->OutputCount == 0) {
    routine->OutputCount = values;
    routine->InputCount -= values;
  }
  if (Err.CalcErrorCode == 0 && routine && !noInputs)
    routine->ColonPosition = static_cast<int32_t>(colon) - 8;
  return true;
}

// Every statement passes here: most leave on their first character, in a
// call that makes no frame for the rest.
[[gnu::noinline]] static bool BeginFunctionRest(std::string& statement);

bool BeginFunction(std::string& statement) {
  const char initial = Initial(statement);
  if (initial != 'F' && initial != 'E' && !(initial >= '0' && initial <= '9')) return false;
  return BeginFunctionRest(statement);
}

static bool BeginFunctionRest(std::string& statement) {
  std::string line = statement;
  TrimShortStr(line, std::string::npos);
  const std::string upper = UpperCase(line);
  if (StartsWith(upper, "FUNCTION")) {
    if (!HeaderAllowed()) return true;
    NormalizeNameCase(std::string_view(line).substr(0, 8), "FUNCTION", Compile.StatementStart,
                      TNameKind::Keyword);
    CreateRoutineRecord(line);
    if (TRoutineRecord* routine = OpenRoutine(); routine && Err.CalcErrorCode == 0)
      routine->InCurrentText = 1;
    IfStack.clear();
    IfCounter = 0;
    PendingIf = nullptr;
    RepeatCounter = 0;
    RepeatStack.clear();
    return true;
  }
  // "10: END" closes the body with the label 10.
  std::string endLabel;
  std::string rest = line;
  if (LeadingLabelLength(line) > 0) {
    endLabel = line.substr(0, LeadingLabelLength(line));
    rest = line.substr(endLabel.size());
    TrimShortStr(rest, std::string::npos);
  }
  const std::string upperRest = UpperCase(rest);
  if (!StartsWith(upperRest, "END") ||
      !(upperRest.size() == 3 || upperRest[3] == ' ' || upperRest[3] == '{') || DuplicateLoopOpen())
    return false;
  if (Compile.CurrentRoutineIndex == 0) {
    if (Compile.CurrentModuleNumber > 0) return false;
    SetError(kErrEndMisplaced);
    return true;
  }
  // Every body ends in a labelled statement, the place a jump to its end goes.
  CompilePlainEquation(endLabel.empty() ? std::to_string(kEndLabel) + ":" : endLabel,
                       Compile.StatementStart, false, Compile.CurrentLineNumber,
                       Compile.StatementEnd);
  if (Err.CalcErrorCode != 0) return true;
  if (TRoutineRecord* routine = OpenRoutine()) CloseRoutine(*routine);
  return true;
}

namespace {

// A name whose subscript only the run can know, "a[k-1]", is read again as
// ARRAYELMT('a',k-1): the run finds the element by the name it computes.
void RewriteAsArrayElement(TNameOperand& name) {
  const std::size_t bracket = name.Name.find('[');
  if (bracket == std::string::npos || name.Name.back() != ']') return;
  std::string call = "ARRAYELMT('" + name.Name.substr(0, bracket) + "'" + Chars.ListSeparator +
                     name.Name.substr(bracket + 1, name.Name.size() - bracket - 2) + ")";
  Postfix.TextShift -= static_cast<int32_t>(call.size() - name.Name.size());
  name.Text.replace(name.Start, name.Name.size(), call);
  // Read on at the call.
  name.Position = name.Start - 1;
}

}  // namespace

void CompileLocalVariable(TNameOperand& name) {
  TRoutineRecord* routine = OpenRoutine();
  if (!routine) return;
  if (name.DeferredSubscript) {
    RewriteAsArrayElement(name);
    return;
  }
  // A $COMMON local has a negative number: it reads the main program's variable.
  int32_t number = -1;
  bool found = false;
  // Most names are short: only a long one is copied to be cut.
  std::string cut;
  if (LongerThanCharacters(name.UName, kNameLength)) cut = LocalVariableName(name.UName);
  const std::string& upper = cut.empty() ? name.UName : cut;
  for (const auto& local : routine->Locals)
    if (local && local->UpperName == upper) {
      number = local->LocalNumber;
      found = true;
    }
  if (!found) {
    auto local = std::make_unique<TLocalVariableRecord>();
    number = static_cast<int32_t>(routine->Locals.size());
    InitLocalVariableRecord(*local, Compile.CurrentRoutineIndex, number, name.Name);
    routine->Locals.push_back(std::move(local));
    // Said as the main program says it.
    if (upper.size() != name.UName.size()) {
      const auto savedArgs = Err.MessageArgs;
      Err.MessageArgs = {"Variable " + name.Name + " has been truncated.", "", "", ""};
      AddWarning(GetMessageText(kErrNameTooLong));
      Err.MessageArgs = savedArgs;
    }
  }
  if (number == 0) routine->ResultAssigned = 1;
  AppendCode(op::kLocal);
  AppendCode(number);
}

namespace {

// A statement assigns a variable, an array element or a LOOKUP cell:
// "x*2 := 6" would otherwise run as an equation solved for nothing.
void CheckAssignmentTarget(const std::string& text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) return;
  std::string target = text.substr(0, equals);
  const std::string upper = UpperCase(target);
  if (StartsWith(upper, "LOOKUP(") || StartsWith(upper, "LOOKUP$") ||
      StartsWith(upper, "ARRAYELMT("))
    return;
  ValidateVariableName(target);
  // A subscript that only the run knows, and a name that is cut to 30
  // characters, still name a variable.
  if (Err.CalcErrorCode == kErrSubscriptNotSet || Err.CalcErrorCode == kErrNameTooLong)
    ClearError();
  // A subscript the compiler cannot read is said as it is said elsewhere.
  if (Err.CalcErrorCode == 0 || Err.CalcErrorCode == kErrSubscript) return;
  ClearError();
  SetError(kErrAssignmentSyntax);
  Err.CalcErrorContext = kHelpFunctionStatement;
}

}  // namespace

bool TakeBodyStatementForms(std::string& text, bool condition) {
  const std::size_t labelLength = LeadingLabelLength(text);
  if (labelLength > 0) {
    const int32_t label = std::stoi(text.substr(0, labelLength - 1));
    if (!GeneratingIfCode && label != kEndLabel && (label < 1 || label > kLastUserLabel)) {
      Err.CalcErrorContext = kHelpLabels;
      SetError(kErrBadLabel);
      return true;
    }
    if (Compile.CurrentEquation) Compile.CurrentEquation->EditExtras().StatementLabel = label;
    text.erase(0, labelLength);
    if (text.empty()) {
      if (Compile.CurrentEquation) Compile.CurrentEquation->Code.clear();
      return true;
    }
  }
  const std::size_t assign = text.find(":=");
  if (assign != std::string::npos) {
    text.erase(assign, 1);
  } else if (!condition && !Options.AllowEqualInRoutines && !Compile.LibraryLoading &&
             text.find('=') != std::string::npos) {
    SetError(kErrEqualSign);
    Err.CalcErrorContext = kHelpAssignment;
    return false;
  }
  if (!condition) CheckAssignmentTarget(text);
  return false;
}

void DisposeOpenRoutine() {
  SavedReusableIndex.reset();
  if (!SavedReusableEquations) return;
  // A compile that stopped inside a body must not offer the body's records
  // to the main program next time.
  while (Compile.ReusableEquations) DisposeEquation(Compile.ReusableEquations);
  Compile.ReusableEquations = std::move(SavedReusableEquations);
}

}  // namespace kyv
