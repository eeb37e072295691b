// Compiles the built-in calls that name units, tables, columns and
// integration variables: CONVERT, TABLEVALUE, INTEGRAL, LOOKUP and the like.

#include "compiler/table_call_forms.h"

#include <string>
#include <vector>

#include "compiler/equation_builder.h"
#include "compiler/lookup_sources.h"
#include "compiler/syntax_check.h"
#include "compiler/user_calls.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/opcodes.h"
#include "core/startup_state.h"
#include "core/stop_criteria.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "model/variables.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Base of three consecutive message numbers: ReportLookupFormat adds the opcode's distance from
// op::kLookup, so an opcode one above it gives 165. Renumbering the opcodes would change which
// message appears.
constexpr int32_t kErrLookupFormat = 164;  // 165 LOOKUPCOL, 166 LOOKUPROW

constexpr int32_t kHelpIntegral = 107;
// Also a base: the same opcode offset that picks the LOOKUP message is added here, giving help
// topics 110, 111 and 112.
constexpr int32_t kHelpLookupFunction = 110;
constexpr int32_t kHelpConvert = 181;
constexpr int32_t kHelpInterpolate = 183;
constexpr int32_t kHelpDifferentiate = 186;
constexpr int32_t kHelpInterpolate2D = 399;

// A CONVERT factor the evaluator works out: a unit is known only then.
constexpr const char* kFactorAtRunTime = "9999";
// Call numbers of an equation's INTEGRAL calls start here.
constexpr int32_t kFirstIntegralCall = 88881;
constexpr int32_t kDefaultInterpolate2DPoints = 64;

std::string Sep() { return std::string(1, Chars.ListSeparator); }

// The length test keeps a lone quote mark, which is both first and last character, from counting
// as a quoted text.
bool IsQuoted(const std::string& text) {
  return text.size() >= 2 && text.front() == '\'' && text.back() == '\'';
}

// Accepts a plain string name such as A$ and an array element such as A$[2]. A quoted 'A$' ends in
// a quote mark and so is not a reference.
bool IsStringReference(const std::string& text) {
  return (!text.empty() && text.back() == '$') ||
         (!text.empty() && text.back() == ']' && text.find("$[") != std::string::npos);
}

// The variable of the main program (also while a MODULE is compiled).
int32_t MainVariable(const std::string& name) {
  // The current unit is swapped only around the lookup and must be put back before returning,
  // because the rest of the compilation goes on in the unit that was being compiled.
  TProgramUnit* saved = Model.CurrentProgramUnit;
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  const int32_t index = FindOrAddVariable(name, Compile.StatementStart);
  Model.CurrentProgramUnit = saved;
  return index;
}

// ---- CONVERT ----------------------------------------------------------------------

// A unit argument: its text and code (its string constant's code), or code
// 1 when a string variable holds it and its value is known only when solved.
int64_t ResolveUnitArgument(std::string arg, std::string& unit, bool upperScale) {
  // A bare dollar sign is the currency unit, not a variable. Quoting it makes the text end in a
  // quote mark, so the test below takes it as a literal.
  if (arg == "$") arg = "'$'";
  // Whatever does not end in "$" is a literal unit, with or without quotes. Its text goes into the
  // string table, and the code built from its index is returned.
  if (arg.empty() || arg.back() != '$') {
    RemoveQuoteMarks(arg);
    if (Err.CalcErrorCode > 0) return 0;
    if (upperScale) {
      TrimShortStr(arg);
      arg = UpperCase(arg);
    }
    unit = arg;
    return op::StringConstantCode(StoreStringValue(arg));
  }
  unit = arg;
  if (Compile.CurrentRoutineIndex > 0) {
    // In a routine the name is looked up among the locals, and the value found is an index into
    // the string table.
    int32_t state = 0;
    Extended value = 0;
    FindLocalVariable(arg, state, value);
    BindFixedValue(TContextKind::FixedLocal, arg, state == -1, value, true);
    // The negated comparison also catches NaN. A value that cannot be used as an index leaves the
    // unit to run time with code 1; the caller tests the error code first, so the same return
    // serves for a failure.
    if (Err.CalcErrorCode > 0 || !(value > 1.1L) ||
        value > static_cast<Extended>(StringValueTable.Entries.size()))
      return 1;
    // Adding 0.5 before truncating rounds to the nearest index, so 11.9999 and 12 both give entry
    // 12.
    const int32_t stringIndex = static_cast<int32_t>(value + 0.5L);
    unit = GetStringValue(stringIndex);
    return op::StringConstantCode(stringIndex);
  }
  // With no unit to look the name up in, nothing can be resolved now, so the unit is left to run
  // time.
  if (!Model.CurrentProgramUnit) return 1;
  const int32_t index = FindOrAddVariable(arg, Compile.StatementStart);
  if (index <= 0) return 0;
  const TVariableRecord& v = Model.CurrentProgramUnit->Variable(index);
  // The unit's text goes into the code: the equation is bound to it.
  const bool fixed = v.Order == kOrderFixed;
  // The binding is recorded whether or not the variable is fixed, with 0 as the value when it is
  // not.
  BindFixedValue(TContextKind::FixedVariable, arg, fixed, fixed ? v.Value : 0, true);
  const Extended count = static_cast<Extended>(StringValueTable.Entries.size());
  if (fixed && v.Value >= 1 && v.Value <= count) {
    const int32_t stringIndex = static_cast<int32_t>(v.Value + 0.5L);
    unit = GetStringValue(stringIndex);
    return op::StringConstantCode(stringIndex);
  }
  // Reached when the variable is not fixed yet or its value lies outside the string table: `unit`
  // still holds the variable's name, which the caller writes into the call.
  return 1;
}

// Rewrites CONVERT(from, to) as (factor, from, to). With two literal units the factor is worked
// out here and the units become their string codes; CONVERT(U$, 'm') becomes (9999, U$, code of
// m).
void CompileConvertCall(TNameOperand& name, const TBuiltInFunctionRecord& f, TCall& call) {
  std::string& text = name.Text;
  if (call.Args.size() != 2) {
    SetError(kErrConvertArguments);
    Err.CalcErrorContext = kHelpConvert;
    return;
  }
  std::string units[2];
  int64_t codes[2];
  for (int k = 0; k < 2; ++k) {
    codes[k] = ResolveUnitArgument(call.Arg(text, k), units[k], false);
    if (Err.CalcErrorCode > 0) return;
  }
  // This placeholder survives unless both units are string constants, since one unknown unit is
  // enough to make the factor unknown.
  std::string factorText = kFactorAtRunTime;
  if (op::IsStringConstantCode(codes[0]) && op::IsStringConstantCode(codes[1])) {
    // The converter is a hook that may not be installed; the call is then reported as a syntax
    // error and not compiled with a made-up factor.
    if (!StartupHooks.ConvertUnits) {
      SetError(kErrSyntax);
      return;
    }
    Extended factor = 1;
    StartupHooks.ConvertUnits(units[0], units[1], factor, factorText);
    if (Err.CalcErrorCode > 0) return;
    // The converter's text is rounded for display: the code takes the
    // factor itself, in every digit, unless the short text already reads
    // back as it (ft to m, km to m).
    if (!TextReadsBackAs(factorText, factor)) factorText = ExactNumberText(factor);
  }
  std::string args = factorText;
  // A known unit is written as its code, while an unknown one keeps its variable name so that the
  // variable stays in the equation's text.
  for (int k = 0; k < 2; ++k)
    args += Sep() + (op::IsStringConstantCode(codes[k]) ? std::to_string(codes[k]) : units[k]);
  text.replace(call.Open + 1, call.Close - call.Open - 1, args);
  WriteOpcode(name, f.Opcode, f.SubCode);
}

// ---- Tables and columns --------------------------------------------------------------

// The code of a table argument: 10000 plus the number of a string variable
// that names the table, else what the named table or file gives.
int32_t ResolveTableArgument(const std::string& arg, bool allowVariable) {
  if (allowVariable && !IsQuoted(arg) && IsStringReference(arg)) {
    // In a routine body the name is one of its locals, or (negative) a
    // "$COMMON" variable of the main program.
    if (Compile.CurrentRoutineIndex > 0) {
      int32_t state = 0;
      Extended value = 0;
      const int32_t local = FindLocalVariable(arg, state, value);
      if (Err.CalcErrorCode > 0) return 0;
      // Locals give 10000 plus their number, and a negative number gives the mirrored code: local
      // 3 becomes 10003 and -3 becomes -10003. Zero means no local was found, and the main program
      // is tried next.
      if (local > 0) return op::kStringVariableTableBase + local;
      if (local < 0) return -(op::kStringVariableTableBase - local);
    }
    const int32_t index = MainVariable(arg);
    if (index <= 0) return 0;
    if (Compile.CurrentEquation) Compile.CurrentEquation->Typeset = 0;
    return op::kStringVariableTableBase + index;
  }
  const std::string tableName = StripEnclosingQuotes(arg);
  TLookupFile* file = nullptr;
  const int32_t code = OpenLookupSource(tableName, &file);
  // The binding is recorded only for a nonzero code, under the upper-cased name so that spelling
  // in another case gives the same key.
  if (code != 0) BindContextCode(TContextKind::TableName, UpperCase(tableName), code);
  return code;
}

// A column given by name or number, resolved as far as the table allows
// now: a quoted "#n" for a column found, else the name quoted, a string
// variable, or (mode 0) the expression as written. `isString` says whether
// the result is a string.
std::string ResolveColumnArgument(std::string text, int32_t tableCode, int32_t mode,
                                  bool& isString) {
  // Set to true in advance because a single exit below changes it: the one that returns an
  // unquoted argument as written.
  isString = true;
  if (text.empty()) {
    SetError(mode == 0 ? kErrColumnNumberOrName : kErrColumnName);
    return {};
  }
  // "#abc" is another way to write 'abc': from here on it is handled as a quoted column name.
  if (text[0] == '#') text = "'" + text.substr(1) + "'";
  // A plain number is a column number: 3 becomes '#3'. With an operator, as in 2+1, it is an
  // expression and passes on. Mode 1 accepts names only and refuses the number.
  if (Chars.NumberStartChars.find(text[0]) != std::string::npos && !ContainsArithmeticOperator(text)) {
    if (mode == 1) {
      SetError(kErrColumnName);
      return {};
    }
    return "'#" + text + "'";
  }
  const bool quoted = IsQuoted(text);
  const bool variable = !quoted && IsStringReference(text);
  // In mode 1 an unquoted word is itself the column name unless it is a string variable. In mode 0
  // an unquoted word is left as a variable or expression.
  const bool isName = quoted || (mode == 1 && !variable);
  if (!isName) {
    isString = variable;
    return text;
  }
  const std::string columnName = quoted ? text.substr(1, text.size() - 2) : text;
  // Codes are compared by size without sign. Below the string-variable base the table is known now
  // and the column can be searched for; from the base upwards a variable names the table, so the
  // column stays a quoted name.
  const int32_t code = tableCode < 0 ? -tableCode : tableCode;
  if (tableCode != 0 && code < op::kStringVariableTableBase) {
    int32_t number = 0;
    // A positive code has a lookup file behind it, which is passed along; a negative code is
    // searched by the code alone.
    if (tableCode > 0) {
      number = FindLookupColumn(columnName, FindLookupFileByCode(tableCode), tableCode);
    } else {
      number = FindLookupColumn(columnName, nullptr, tableCode);
    }
    // Callers decide by the error code, not by the empty text returned here.
    if (number <= 0) return {};
    return "'#" + std::to_string(number) + "'";
  }
  return quoted ? text : "'" + text + "'";
}

// ---- TABLEVALUE -------------------------------------------------------------------------

// The column, the last argument, as a name: 9000 plus the name's string index.
void CompileTableValueColumn(std::string& text, TCall& call) {
  const auto [begin, end] = call.Args.back();
  // The caller has checked the argument count, so a last argument exists. The copy is cut to the
  // longest permitted name before it is stored.
  std::string column = CutToCharacters(text.substr(begin, end - begin), kNameLength);
  // Both spellings of a name meet here: 'h' becomes #h, the form the next test looks for.
  if (IsQuoted(column)) column = "#" + column.substr(1, column.size() - 2);
  // A column without "#" is a number or an expression and stays as written, as does a "#" with no
  // name after it.
  if (column.size() < 2 || column[0] != '#') return;
  const int32_t index = StoreStringValue(column.substr(1));
  text.replace(begin, end - begin, std::to_string(op::kColumnByNameBase + index));
}

// TABLEVALUE may leave out its table: with two arguments the first parametric table's name is put
// in front, so (3, 'h') becomes ('name', 3, 'h'). The argument count is checked after that, on the
// completed call.
void CompileTableValueCall(TNameOperand& name, const TBuiltInFunctionRecord& f, TCall& call) {
  std::string& text = name.Text;
  const TTableDisplay& parametric = Tables.Display(tkParametric);
  const auto& tabs = Tables.List(tkParametric);
  if (call.Args.size() == 2 && parametric.Exists && !tabs.empty() && tabs[0]) {
    text.insert(call.Open + 1, "'" + tabs[0]->Name + "'" + Sep());
    // The insertion moved every argument, so the recorded positions must be taken again before the
    // count and the column are read.
    ScanCall(text, call.Open, call);
  }
  if (static_cast<int32_t>(call.Args.size()) != f.ArgCount) {
    ArgumentCountError(f);
    return;
  }
  CompileTableValueColumn(text, call);
  WriteOpcode(name, f.Opcode, f.SubCode);
}

// ---- INTEGRAL and INTEGRALVALUE --------------------------------------------------------

// The integration slot of a variable in the current unit, taken anew when it
// has none; 0 when all are taken.
int32_t IntegrationSlot(int32_t variable) {
  TProgramUnit& unit = *Model.CurrentProgramUnit;
  // A variable keeps one slot per unit: a second INTEGRAL over it finds the slot it already has.
  // Slots are numbered from 1 for callers, although the array starts at 0.
  for (int32_t i = 0; i < unit.IntegrationCount; ++i)
    if (unit.IntegrationVariables[i].VariableIndex == variable) return i + 1;
  if (unit.IntegrationCount >= kIntegrationSlots) return 0;
  // The slot is reset before it is counted, so nothing left from an earlier use of the array
  // element carries over.
  unit.IntegrationVariables[unit.IntegrationCount] = TIntegrationVariable{};
  unit.IntegrationVariables[unit.IntegrationCount].VariableIndex = variable;
  return ++unit.IntegrationCount;
}

// Compiles two kinds of integral. Two arguments integrate over the rows of the parametric table;
// four or five give limits, and optionally a step, and take an integration slot. Both replace the
// variable's name by its number followed by a call number.
void CompileIntegralCall(TNameOperand& name, TCall& call) {
  std::string& text = name.Text;
  const auto fail = [](int32_t code) {
    SetError(code);
    Err.CalcErrorContext = kHelpIntegral;
  };
  const std::size_t count = call.Args.size();
  if (count != 2 && count != 4 && count != 5) {
    SetError(kErrIntegralArguments);
    Err.CalcErrorContext = kHelpIntegral;
    return;
  }
  if (Compile.CurrentRoutineIndex > 0) return fail(kErrIntegralInRoutine);
  TEquationRecord* equation = Compile.CurrentEquation;
  if (!equation || !Model.CurrentProgramUnit) return fail(kErrIntegralSyntax);
  std::string variableName = call.Arg(text, 1);
  if (variableName.empty() || LongerThanCharacters(variableName, kNameLength))
    return fail(kErrIntegralSyntax);
  // Validation upper-cases and may rewrite the name, so it works on a copy. Its own message is
  // cleared to let the integral-specific one take its place.
  std::string checked = variableName;
  ValidateVariableName(checked);
  if (Err.CalcErrorCode > 0) {
    ClearError();
    return fail(kErrIntegralVariable);
  }
  const int32_t variable = FindOrAddVariable(variableName, Compile.StatementStart);
  if (variable <= 0) return;
  TProgramUnit& unit = *Model.CurrentProgramUnit;
  TVariableRecord& v = unit.Variable(variable);
  // A variable already fixed by an earlier equation cannot be varied, so it cannot be the
  // integration variable.
  if (v.Order == kOrderFixed) {
    SetError(kErrIntegrationVariableFixed, v.Name);
    return;
  }

  auto state = std::make_unique<TIntegralState>();
  // Numbers run on within one equation: its first INTEGRAL is 88881, the second 88882. The count
  // grows only when the state is stored further down, so a call that fails before then uses up no
  // number.
  state->CallNumber = kFirstIntegralCall + static_cast<int32_t>(equation->Extras().Integrals.size());
  state->VariableNumber = variable;
  if (count == 2) {
    state->TableIntegral = true;
    if (Compile.CurrentModuleNumber > 0) return fail(kErrIntegralInModule);
    if (Tables.Display(tkParametric).Exists) {
      const auto& columns = Tables.ParametricVariables;
      // The column is stored counting from 1. It keeps its default when the variable is not in the
      // parametric table.
      for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i] == variable) state->ParametricColumn = static_cast<int32_t>(i) + 1;
    } else if (!Compile.CheckMode) {
      // A missing parametric table is an error only in a real compile; in check mode the call goes
      // on without a column.
      SetError(kErrIntegralTable, variableName);
      Err.CalcErrorContext = kHelpIntegral;
      return;
    }
  } else {
    const int32_t slot = IntegrationSlot(variable);
    if (slot == 0) {
      SetError(kErrTooManyIntegrationVariables, std::to_string(kIntegrationSlots));
      return;
    }
    state->SlotNumber = slot;
    TIntegrationVariable& s = unit.IntegrationVariables[slot - 1];
    s.StepControl = 0;
    s.InModule = &unit != Model.MainProgramUnit;
    // Without a step argument the preferences decide: a positive fixed step is used as it is,
    // otherwise stepping is automatic and starts from half the reciprocal of the minimum step
    // count, so 0.01 there gives 0.005.
    if (count == 4) {
      s.NoStepArgument = true;
      state->AutomaticStep = true;
      if (IntegrationSettings.FixedStep > 0) {
        s.StepFraction = IntegrationSettings.FixedStep;
        state->AutomaticStep = false;
      } else {
        s.StepFraction = IntegrationSettings.MinStepsReciprocal / 2;
      }
    } else {
      // With five arguments the step comes from the call itself, so no fraction is taken from the
      // preferences.
      s.StepFraction = -999;
    }
    v.Order = -3;
    RemoveFromVariableOrder(variable);
  }
  AddToVariableOrder(variable, variableName);
  // Copied out now because `state` is moved into the equation on the next line and is null
  // afterwards.
  const int32_t callNumber = state->CallNumber;
  equation->EditExtras().Integrals.push_back(std::move(state));

  // (integrand, variable number, call number[, lower, upper, step])
  const auto [varBegin, varEnd] = call.Args[1];
  std::string replacement = std::to_string(variable) + Sep() + std::to_string(callNumber);
  text.replace(varBegin, varEnd - varBegin, replacement);
  // The four-argument form is padded to the layout of the five-argument one: with x as variable 7,
  // (f, x, 0, 1) becomes (f, 7, 88881, 0, 1, 999). The rescan is needed because the replacement
  // moved the closing parenthesis.
  if (count == 4) {
    ScanCall(text, call.Open, call);
    text.insert(call.Close, Sep() + "999");
  }
  if (!Compile.TableRunCompile) MarkNotReusable();
  // The sub-code is the argument count as the user wrote it (2, 4 or 5), not the count after
  // rewriting.
  WriteOpcode(name, op::kIntegral, static_cast<int32_t>(count));
}

// Replaces the second argument, a variable name with or without quotes, by the variable's number.
// The equation is also marked as a reader of the integral table.
void CompileIntegralValueCall(TNameOperand& name, const TBuiltInFunctionRecord& f, TCall& call) {
  std::string& text = name.Text;
  if (call.Args.size() != 2) {
    SetError(kErrFunctionFormat, "IntegralValue");
    return;
  }
  const std::string variableName = StripEnclosingQuotes(call.Arg(text, 1));
  const int32_t variable = FindOrAddVariable(variableName, Compile.StatementStart);
  if (variable <= 0) return;
  text.replace(call.Args[1].first, call.Args[1].second - call.Args[1].first,
               std::to_string(variable));
  if (Compile.CurrentEquation) Compile.CurrentEquation->ReadsIntegralTable = 1;
  WriteOpcode(name, f.Opcode, f.SubCode);
}

// ---- The LOOKUP family --------------------------------------------------------------------

void ReportLookupFormat(const TBuiltInFunctionRecord& f) {
  // One distance selects both the message and the help topic, so this must be called only with the
  // three LOOKUP opcodes.
  const int32_t offset = f.Opcode - op::kLookup;
  SetError(kErrLookupFormat + offset);
  Err.CalcErrorContext = kHelpLookupFunction + offset;
}

// Puts the first Lookup table (code -1) in front of a call that names none.
void InsertFirstLookupTable(std::string& text, TCall& call) {
  text.insert(call.Open + 1, NumberText(op::LookupTabCode(0)) + Sep());
  // Every argument has moved up by one, so later code can count on the table being argument 0.
  ScanCall(text, call.Open, call);
}

// Brings all three functions to a form with the table code first: LOOKUP(2, 'h') becomes (-1, 2,
// '#3', 1) when h is column 3. The final 1 says that the column is given as a string, 0 that it is
// a numeric expression.
void CompileLookupCall(TNameOperand& name, const TBuiltInFunctionRecord& f, TCall& call) {
  std::string& text = name.Text;
  if (call.Args.size() != 2 && call.Args.size() != 3) return ReportLookupFormat(f);
  int32_t table = 0;
  if (call.Args.size() == 3) {
    const std::string first = call.Arg(text, 0);
    if (!IsQuoted(first)) {
      // A string variable anywhere in the arguments must be the table's.
      const std::string args = text.substr(call.Open + 1, call.Close - call.Open - 1);
      bool mentionsVariable = false;
      for (std::size_t at = args.find('$'); at != std::string::npos; at = args.find('$', at + 1)) {
        // A "$" marks a string variable only at the end of a name, so it must be followed by the
        // end of the arguments, a subscript or a separator.
        if (at + 1 == args.size() || args[at + 1] == '[' || args[at + 1] == Chars.ListSeparator) {
          mentionsVariable = true;
          break;
        }
      }
      if (mentionsVariable && !IsStringReference(first)) return ReportLookupFormat(f);
    }
    table = ResolveTableArgument(first, true);
    if (Err.CalcErrorCode > 0 || table == 0) return;
    text.replace(call.Args[0].first, first.size(), NumberText(table));
    // The table code seldom has the length of the name it replaced, so the column's position has
    // to be read again.
    ScanCall(text, call.Open, call);
  } else {
    InsertFirstLookupTable(text, call);
    table = op::LookupTabCode(0);
  }
  // LOOKUPCOL has no column argument to resolve. The column is argument 2 for LOOKUP and argument
  // 1 for LOOKUPROW.
  if (f.Opcode != op::kLookupCol) {
    const std::size_t column = f.Opcode == op::kLookup ? 2 : 1;
    bool isString = false;
    const std::string resolved =
        ResolveColumnArgument(call.Arg(text, column), table, 0, isString);
    if (Err.CalcErrorCode > 0) return;
    const auto [begin, end] = call.Args[column];
    text.replace(begin, end - begin, resolved + Sep() + (isString ? "1" : "0"));
  }
  WriteOpcode(name, f.Opcode, f.SubCode);
}

// ---- INTERPOLATE and INTERPOLATE2D ----------------------------------------------------------

// The name before "=" of an argument "name=value", upper case without quotes;
// the argument loses it. Empty when there is no "=".
std::string TakeIndependentName(std::string& text, const TCall& call, std::size_t arg) {
  const auto [begin, end] = call.Args[arg];
  const std::size_t equals = text.find('=', begin);
  // An "=" past the end of this argument belongs to a later one and does not count.
  if (equals == std::string::npos || equals >= end) return {};
  std::string name = UpperCase(StripEnclosingQuotes(text.substr(begin, equals - begin)));
  // Removes the name and the "=", so 'T'=300 leaves 300. The recorded positions are then out of
  // date, and the caller must scan the call again before using them.
  text.erase(begin, equals + 1 - begin);
  return name;
}

// The table argument of a call that gives one (codes as in the LOOKUP
// family), or the first Lookup table put in front.
int32_t InterpolateTable(std::string& text, TCall& call, bool tableGiven) {
  // Either way the table ends up as argument 0 and the positions are fresh. A return of 0 means
  // failure, and callers stop there.
  if (!tableGiven) {
    InsertFirstLookupTable(text, call);
    return op::LookupTabCode(0);
  }
  const std::string first = call.Arg(text, 0);
  const int32_t table = ResolveTableArgument(first, true);
  if (Err.CalcErrorCode > 0 || table == 0) return 0;
  text.replace(call.Args[0].first, first.size(), NumberText(table));
  ScanCall(text, call.Open, call);
  return table;
}

// The last argument gives no value: nothing after its "name=", or a quoted
// name where the value belongs, as in a call that names its table but
// leaves the value off.
bool LacksInterpolationValue(const std::string& text, const TCall& call) {
  const std::string arg = call.Arg(text, call.Args.size() - 1);
  const std::size_t equals = arg.find('=');
  // An unquoted argument without "=" is a value by itself, such as 300; a quoted one is a column
  // name standing where the value should be.
  if (equals == std::string::npos) return IsQuoted(arg);
  return arg.find_first_not_of(' ', equals + 1) == std::string::npos;
}

void CompileInterpolateCall(TNameOperand& name, const TBuiltInFunctionRecord& f, TCall& call) {
  std::string& text = name.Text;
  const auto formatError = [&f] { ReportFunctionFormatError(f.SubCode); };
  if (call.Args.size() < 3 || call.Args.size() > 4) return formatError();
  // Before the table and columns are looked for: without its value the call
  // cannot be told from the form without a table, whose messages would
  // name a missing table or column.
  if (LacksInterpolationValue(text, call)) return formatError();
  const int32_t table = InterpolateTable(text, call, call.Args.size() == 4);
  if (Err.CalcErrorCode > 0 || table == 0) return;
  std::string codes[2], names[2];
  for (int k = 0; k < 2; ++k) {
    // The resolved columns are only collected here. Writing them into the text at once would shift
    // the value argument, whose position is still needed.
    const std::string arg = call.Arg(text, 1 + k);
    bool isString = false;
    codes[k] = ResolveColumnArgument(arg, table, 1, isString);
    if (Err.CalcErrorCode > 0) return;
    names[k] = UpperCase(StripEnclosingQuotes(arg));
  }
  // The second column is the independent one by default, also when no name is given. If the value
  // names the first column, the codes are swapped and the direction is -1: ('x', 'y', 'x'=2) is
  // written as y, x, -1, 2.
  std::string independent = TakeIndependentName(text, call, 3);
  int32_t direction = 1;
  if (!independent.empty() && independent != names[1]) {
    if (independent != names[0]) {
      SetError(kErrIndependentVariable, names[1], names[0], "Interpolate", independent);
      Err.CalcErrorContext = kHelpInterpolate;
      return;
    }
    std::swap(codes[0], codes[1]);
    direction = -1;
  }
  // Needed because taking the name off the value shortened the text.
  ScanCall(text, call.Open, call);
  // (table, first column, second column, direction, value)
  const std::size_t from = call.Args[1].first;
  // The span ends where the value begins, so it covers the separator before it; that is why the
  // new text ends with a separator of its own.
  const std::size_t to = call.Args[3].first;
  text.replace(from, to - from,
               codes[0] + Sep() + codes[1] + Sep() + NumberText(direction) + Sep());
  WriteOpcode(name, f.Opcode, f.SubCode);
}

// Takes a table, three columns, two "name=value" arguments and an optional number of points. The
// names become positions 1 to 3 among the columns: with X and Y given, the result is (table, X, Y,
// Z, 1, 2, x value, y value, points).
void CompileInterpolate2DCall(TNameOperand& name, const TBuiltInFunctionRecord& f, TCall& call) {
  std::string& text = name.Text;
  const auto formatError = [] {
    SetError(kErrFunctionFormat, "Interpolate2D");
    Err.CalcErrorContext = kHelpInterpolate2D;
  };
  if (call.Args.size() != 6 && call.Args.size() != 7) {
    SetError(kErrArgumentCount, "Interpolate2D", "6 or 7");
    Err.CalcErrorContext = kHelpInterpolate2D;
    return;
  }
  // The default number of points is appended first, so all the code below can rely on seven
  // arguments.
  if (call.Args.size() == 6) {
    text.insert(call.Close, Sep() + std::to_string(kDefaultInterpolate2DPoints));
    ScanCall(text, call.Open, call);
  }
  const int32_t table = InterpolateTable(text, call, true);
  if (Err.CalcErrorCode > 0 || table == 0) return;
  std::string codes[3], names[3];
  for (int k = 0; k < 3; ++k) {
    const std::string arg = call.Arg(text, 1 + k);
    bool isString = false;
    codes[k] = ResolveColumnArgument(arg, table, 1, isString);
    if (Err.CalcErrorCode > 0) return;
    names[k] = UpperCase(StripEnclosingQuotes(arg));
  }
  // The columns must differ, otherwise a name given with a value could match two of them and its
  // position would be ambiguous.
  if (names[0] == names[1] || names[0] == names[2] || names[1] == names[2]) {
    SetError(kErrSameColumns, "Interpolate2D");
    Err.CalcErrorContext = kHelpInterpolate2D;
    return;
  }
  int32_t positions[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    // Scanned on each pass, because taking the first name shortens the text and moves the second
    // value.
    ScanCall(text, call.Open, call);
    const std::string independent = TakeIndependentName(text, call, 4 + k);
    // Unlike INTERPOLATE there is no default here: both values must say which column they belong
    // to.
    if (independent.empty()) return formatError();
    for (int c = 0; c < 3; ++c)
      if (names[c] == independent) positions[k] = c + 1;
    if (positions[k] == 0) {
      SetError(kErrIndependentVariable, names[1] + Sep() + " " + names[0], names[2],
               "Interpolate2D", independent);
      Err.CalcErrorContext = kHelpInterpolate2D;
      return;
    }
  }
  // Two values for the same column would leave one of the two independent columns without a value.
  if (positions[0] == positions[1]) {
    SetError(kErrColumnTwice, names[positions[0] - 1], "Interpolate2D");
    Err.CalcErrorContext = kHelpInterpolate2D;
    return;
  }
  ScanCall(text, call.Open, call);
  const std::size_t from = call.Args[1].first;
  // Replaces arguments 1 to 3, the columns, up to the start of the first value; the values and the
  // number of points after it stay as they are.
  const std::size_t to = call.Args[4].first;
  text.replace(from, to - from,
               codes[0] + Sep() + codes[1] + Sep() + codes[2] + Sep() +
                   std::to_string(positions[0]) + Sep() + std::to_string(positions[1]) + Sep());
  WriteOpcode(name, f.Opcode, f.SubCode);
}

}  // namespace

// Tells which calls go to CompileTableSpecialForm, whose switch must list the same opcodes: one
// that appears only here would be left uncompiled without any message.
bool IsTableSpecialForm(const TBuiltInFunctionRecord& f) {
  switch (f.Opcode) {
    case op::kConvert:
    case op::kArrayElement:
    case op::kInterpolate:
    case op::kInterpolate2D:
    case op::kLookup:
    case op::kLookupCol:
    case op::kLookupRow:
    case op::kIntegral:
    case op::kTableValue:
      return true;
    // This opcode is shared, so the sub-code has to pick out INTEGRALVALUE. The compiling switch
    // does not test it again and relies on this check.
    case op::kTwoArguments:
      return f.SubCode == op::sub::kIntegralValue;
    default:
      return false;
  }
}

void CompileTableSpecialForm(TNameOperand& name, const TBuiltInFunctionRecord& f, TCall& call) {
  switch (f.Opcode) {
    case op::kConvert:
      CompileConvertCall(name, f, call);
      break;
    case op::kArrayElement: {
      std::string& text = name.Text;
      // The number of arguments is appended as a last argument: (a, b, c) becomes (a, b, c, 3).
      text.insert(call.Close, Sep() + std::to_string(call.Args.size()));
      WriteOpcode(name, f.Opcode, f.SubCode);
      break;
    }
    case op::kInterpolate:
      CompileInterpolateCall(name, f, call);
      break;
    case op::kInterpolate2D:
      CompileInterpolate2DCall(name, f, call);
      break;
    case op::kLookup:
    case op::kLookupCol:
    case op::kLookupRow:
      CompileLookupCall(name, f, call);
      break;
    case op::kIntegral:
      CompileIntegralCall(name, call);
      break;
    case op::kTableValue:
      CompileTableValueCall(name, f, call);
      break;
    case op::kTwoArguments:
      CompileIntegralValueCall(name, f, call);
      break;
    default:
      break;
  }
}

bool ContainsArithmeticOperator(std::string_view text) {
  // Looks at characters only, so a leading sign or the one in 1E-3 counts as an operator too.
  return text.find_first_of("+-*/^") != std::string_view::npos;
}

void ReportFunctionFormatError(int32_t subCode) {
  // Sub-codes 4 to 6 are reported as Differentiate and all others as Interpolate, each with its
  // own help topic.
  const bool differentiate = subCode >= 4 && subCode <= 6;
  SetError(kErrFunctionFormat, differentiate ? "Differentiate" : "Interpolate");
  Err.CalcErrorContext = differentiate ? kHelpDifferentiate : kHelpInterpolate;
}

}  // namespace kyv
