// The built-in functions, one row each: the name the compiler looks up, the
// argument count it checks, the opcode and sub-code it writes, a help context
// and an example call, how the units check treats the call, the name the
// Formatted Equations window shows and how the LaTeX report sets it. The
// rows are the one list of the functions: the compiler, the evaluator
// (solver/function_opcodes.cpp, whose table of evaluations is checked against
// the rows when it compiles), the units check, the equation typesetter and
// the LaTeX writer all read them. The searchable table is built from the rows
// once at start-up, read-only afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/kyv_types.h"
#include "core/opcodes.h"

namespace kyv {

// What the units check asks of a call's arguments and gives as its result.
enum class TUnitsRule : uint8_t {
  kUnchecked,              // passed over as it stands (or compiled away)
  kDimensionless,          // a dimensionless argument of scale 1; a dimensionless result
  kHyperbolic,             // the same, a problem pointing to the help on angles
  kBessel,                 // the same, a problem of units pointing to the help on units
  kDimensionlessAnyScale,  // a dimensionless argument of any scale; a dimensionless result
  kAngleArgument,          // an angle in the unit system's angle unit
  kAngleResult,            // a dimensionless argument; an angle in the unit system's unit
  kSquareRoot,             // the square root of the argument's units
  kAbsolute,               // the argument's units
  kArgumentUnits,          // the argument's units, the sub-code dropped
  kNumber,                 // a pure number whatever the arguments
  kNamedNumber,            // a pure number that keeps the call's text
  kRemainder,              // the first argument's units
  kTemperatureConversion,  // the units of the scale converted to, when written as a letter
  kUnitConversion,         // the quotient of the two units
  kChosenArgument,         // the units of the argument chosen
  kList,                   // the units the arguments share
  kTableColumns,           // the units of the table columns read
  kIntegral,               // the integrand's units times the variable's
  kTableValue,             // the units of the Parametric column read
  kNotFollowed,            // the equation is passed as it stands
};

// How the LaTeX report sets a call.
enum TLatexClass : int32_t {
  kLatexAsWritten = 0,
  kLatexOperator = 1,     // an operator of LaTeX or of the report's preamble (LatexName)
  kLatexNamed = 2,        // the name in upright type, capitalized
  kLatexAbsolute = 3,     // left as written
  kLatexSubscripted = 4,  // the letter and digit after "_" as a subscript: J_0
};

struct TBuiltInFunctionRow {
  const char* Name;  // as listed; upper case except "Duplicate"
  int32_t ArgCount;  // > 0 a count, 0 no argument list, -2 variable
  int32_t Opcode;
  int32_t SubCode;  // 0 for an opcode without sub-codes
  int32_t HelpContext;
  const char* Usage;  // an example call
  TUnitsRule Units;
  const char* UnitsName;  // the function in the units check's messages
  const char* ShownName;  // in the Formatted Equations window; "" drawn as a sign
  int32_t Latex;          // a TLatexClass
  // The operator a call is set as (kLatexOperator), else "". The operators
  // are set first; a call they leave is set as its class says.
  const char* LatexName;
  // > 0: LaTeX has no such operator; the report's preamble declares it, in
  // this order.
  int32_t LatexDeclared = 0;
  // The code of a second form the compiler writes for the same name: SUM of
  // a range is a list function, IF comparing strings an opcode of its own.
  int32_t SecondOpcode = 0;
  int32_t SecondSubCode = 0;
};

inline constexpr int32_t kBuiltInFunctionCount = 85;
inline constexpr int32_t kVariableArgCount = -2;

namespace builtin_rows {
using enum TUnitsRule;
namespace s = op::sub;
inline constexpr int32_t V = kVariableArgCount;

// Grouped by initial letter, letters in alphabetical order; a row's position
// is its number (FindBuiltInFunction). Columns: name, arguments, opcode,
// sub-code, help context, example, units rule, units name, shown name, LaTeX
// class, LaTeX operator, then where needed the preamble's order and the
// second form.
inline constexpr TBuiltInFunctionRow kRows[kBuiltInFunctionCount] = {
    {"ABS", 1, op::kAbs, 0, 85, "abs(Value)", kAbsolute, "abs", "", kLatexAbsolute, ""},
    {"ANGLE", 1, op::kComplexFunction, s::kAngle, 207, "angle(X)", kUnchecked, "", "angle",
     kLatexNamed, ""},
    {"ANGLEDEG", 1, op::kComplexFunction, s::kAngleDeg, 207, "angleDeg(X)", kUnchecked, "",
     "angleDeg", kLatexNamed, ""},
    {"ANGLERAD", 1, op::kComplexFunction, s::kAngleRad, 207, "angleRad(X)", kUnchecked, "",
     "angleRad", kLatexNamed, ""},
    {"ARCCOS", 1, op::kArcCos, 0, 86, "arccos(Value)", kAngleResult, "arccos", "arccos",
     kLatexOperator, "\\arccos"},
    {"ARCCOSH", 1, op::kOneArgument, s::kArcCosh, 87, "arccosh(Value)", kDimensionlessAnyScale,
     "ArcCosh", "arccosh", kLatexOperator, "\\arccosh", 2},
    {"ARCSIN", 1, op::kArcSin, 0, 88, "arcsin(Value)", kAngleResult, "arcsin", "arcsin",
     kLatexOperator, "\\arcsin"},
    {"ARCSINH", 1, op::kOneArgument, s::kArcSinh, 89, "arcsinh(Value)", kDimensionlessAnyScale,
     "ArcSinh", "arcsinh", kLatexOperator, "\\arcsinh", 1},
    {"ARCTAN", 1, op::kArcTan, 0, 90, "arctan(Value)", kAngleResult, "arctan", "arctan",
     kLatexOperator, "\\arctan"},
    {"ARCTANH", 1, op::kOneArgument, s::kArcTanh, 91, "arctanh(Value)", kDimensionlessAnyScale,
     "ArcTanh", "arctanh", kLatexOperator, "\\arctanh", 3},
    {"ARRAYELMT", 2, op::kArrayElement, s::kArrayElmt, 0, "", kUnchecked, "", "", kLatexAsWritten,
     ""},
    {"AVERAGE", 2, op::kListFunction, s::kAverage, 230, "Average(Value1,Value2,Value3,...)", kList,
     "Average( )", "Average", kLatexNamed, ""},
    {"BESSEL_I0", 1, op::kBessel, s::kBesselI0, 92, "Bessel_I0(Value)", kBessel, "IO", "I_0",
     kLatexSubscripted, ""},
    {"BESSEL_I1", 1, op::kBessel, s::kBesselI1, 93, "Bessel_I1(Value)", kBessel, "I2", "I_1",
     kLatexSubscripted, ""},
    {"BESSEL_J0", 1, op::kBessel, s::kBesselJ0, 94, "Bessel_J0(Value)", kBessel, "J0", "J_0",
     kLatexSubscripted, ""},
    {"BESSEL_J1", 1, op::kBessel, s::kBesselJ1, 94, "Bessel_J1(Value)", kBessel, "J1", "J_1",
     kLatexSubscripted, ""},
    {"BESSEL_K0", 1, op::kBessel, s::kBesselK0, 96, "Bessel_K0(Value)", kBessel, "K0", "K_0",
     kLatexSubscripted, ""},
    {"BESSEL_K1", 1, op::kBessel, s::kBesselK1, 97, "Bessel_K1(Value)", kBessel, "K1", "K_1",
     kLatexSubscripted, ""},
    {"BESSEL_Y0", 1, op::kBessel, s::kBesselY0, 98, "Bessel_Y0(Value)", kBessel, "Y0", "Y_0",
     kLatexSubscripted, ""},
    {"BESSEL_Y1", 1, op::kBessel, s::kBesselY1, 99, "Bessel_Y1(Value)", kBessel, "Y1", "Y_1",
     kLatexSubscripted, ""},
    {"CIS", 1, op::kComplexFunction, s::kCis, 218, "cis(Angle) {cos(angle)+i*sin(angle}",
     kUnchecked, "", "cis", kLatexNamed, ""},
    {"CONCAT$", 2, op::kTwoArguments, s::kConcat, 252, "CONCAT$(A$,B$)", kNumber, "", "CONCAT$",
     kLatexNamed, ""},
    {"CONJ", 1, op::kComplexFunction, s::kConj, 217, "conj(X)", kUnchecked, "", "conj", kLatexNamed,
     ""},
    {"CONVERT", 2, op::kConvert, 0, 181, "Convert(Btu/hr-ft^2-R,W/m^2-K)", kUnitConversion, "",
     "Convert", kLatexAsWritten, ""},
    {"CONVERTTEMP", 3, op::kThreeArguments, s::kConvertTemp, 323, "ConvertTEMP(C,F,Temp)",
     kTemperatureConversion, "ConvertTemp", "ConvertTemp", kLatexAsWritten, ""},
    {"COPY$", 3, op::kThreeArguments, s::kCopy, 256, "COPY$(R$,1,2)", kNumber, "", "COPY$",
     kLatexAsWritten, ""},
    {"COS", 1, op::kCos, 0, 100, "cos(Angle)", kAngleArgument, "cos", "cos", kLatexNamed, "\\cos"},
    {"COSH", 1, op::kCosh, 0, 101, "cosh(Value)", kHyperbolic, "cosh", "cosh", kLatexOperator,
     "\\cosh"},
    {"DATE$", 0, op::kNoCall, 0, 370, "DATE$", kUnchecked, "", "", kLatexNamed, ""},
    {"DIFFERENTIATE", 3, op::kInterpolate, s::kDifferentiate, 186,
     "Differentiate('C:myFile.lkt','y','x',x=2.34)", kTableColumns, "", "Differentiate",
     kLatexNamed, ""},
    {"Duplicate", 0, op::kNoCall, 0, 102, "Duplicate j=1,5", kUnchecked, "", "", kLatexNamed, ""},
    {"ERF", 1, op::kOneArgument, s::kErf, 103, "erf(Value)", kDimensionlessAnyScale, "Erf", "Erf",
     kLatexNamed, ""},
    {"ERFC", 1, op::kOneArgument, s::kErfc, 219, "erfc(Value)", kDimensionlessAnyScale, "Erfc",
     "Erfc", kLatexNamed, ""},
    {"ERROR", 1, op::kErrorWarning, s::kError, 168, "ERROR(X)", kUnchecked, "", "", kLatexNamed,
     ""},
    {"EXP", 1, op::kExp, 0, 104, "exp(Value)", kDimensionless, "Exp", "exp", kLatexOperator,
     "\\exp"},
    {"GAMMA_", 1, op::kOneArgument, s::kGamma, 413, "GAMMA_(Value)", kNumber, "", "Gamma",
     kLatexNamed, ""},
    {"IF", 5, op::kIf, 0, 106, "if(A,B,X,Y,Z)", kChosenArgument, "", "If ", kLatexNamed, "", 0,
     op::kIfStrings, 0},
    {"IMAG", 1, op::kComplexFunction, s::kImag, 209, "imag(X)", kUnchecked, "", "imag", kLatexNamed,
     ""},
    {"INTEGRAL", 2, op::kIntegral, 0, 107, "integral(Integrand,VarName)", kIntegral, "", "",
     kLatexAsWritten, ""},
    {"INTEGRALVALUE", 2, op::kTwoArguments, s::kIntegralValue, 322, "IntegralValue(VarName,Value)",
     kNamedNumber, "", "INTEGRALVALUE", kLatexNamed, ""},
    {"INTERPOLATE", 2, op::kInterpolate, s::kInterpolate3, 183,
     "Interpolate('C:myFile.lkt','y','x',x=2.34)", kTableColumns, "", "Interpolate", kLatexNamed,
     ""},
    {"INTERPOLATE1", 2, op::kInterpolate, s::kInterpolate1, 184,
     "Interpolate1('myFile.lkt','y','x',x=2.34)", kTableColumns, "", "Interpolate1", kLatexNamed,
     ""},
    {"INTERPOLATE2", 2, op::kInterpolate, s::kInterpolate2, 185,
     "Interpolate2('myFile.lkt','y','x',x=2.34)", kTableColumns, "", "Interpolate2", kLatexNamed,
     ""},
    {"INTERPOLATE2D", 6, op::kInterpolate2D, s::kInterpolate2DForm, 399,
     "Interpolate2D('myFile.lkt','x','y','z',x=2.34, y=4.5 [,N])", kNotFollowed, "",
     "Interpolate2D", kLatexNamed, ""},
    {"INTERPOLATE3", 2, op::kInterpolate, s::kInterpolate3, 183,
     "Interpolate3('myFile.lkt','y','x',x=2.34)", kTableColumns, "", "Interpolate", kLatexNamed,
     ""},
    {"LN", 1, op::kLn, 0, 108, "ln(Value)", kDimensionless, "Ln", "ln", kLatexOperator, "\\ln"},
    {"LOG10", 1, op::kLog10, 0, 109, "log10(Value)", kDimensionless, "Log10", "log", kLatexOperator,
     "\\log"},
    {"LOOKUP", 2, op::kLookup, s::kLookupValue, 110, "lookup('Lookup 1',Row,Column)", kTableColumns,
     "", "Lookup", kLatexNamed, ""},
    {"LOOKUP$", 2, op::kLookup, s::kLookupString, 234, "lookup$('Lookup 1',Row,Column)",
     kTableColumns, "", "Lookup$", kLatexNamed, ""},
    {"LOOKUPCOL", 2, op::kLookupCol, s::kLookupColumn, 111, "LookupCol('Lookup 1',Row,Value)",
     kTableColumns, "", "LookupCol", kLatexNamed, ""},
    {"LOOKUPROW", 2, op::kLookupRow, s::kLookupRowValue, 112, "LookupRow('Lookup 1',Column,Value)",
     kTableColumns, "", "LookupRow", kLatexNamed, ""},
    {"LOOKUP$ROW", 2, op::kLookupRow, s::kLookupRowString, 112,
     "Lookup$Row('Lookup 1',Column,Value$)", kTableColumns, "", "Lookup$Row", kLatexNamed, ""},
    {"LOOKUPCELLEMPTY", 2, op::kLookup, s::kLookupCellEmpty, 398,
     "LookupCellEmpty('Lookup 1',Row,Column)", kTableColumns, "", "Lookup", kLatexNamed, ""},
    {"LOWERCASE$", 1, op::kOneArgument, s::kLowerCase, 253, "Lowercase$(R$)", kNumber, "",
     "lowercase$", kLatexNamed, ""},
    {"MAGNITUDE", 1, op::kComplexFunction, s::kMagnitude, 206, "magnitude(X)", kUnchecked, "",
     "magnitude", kLatexNamed, ""},
    {"MAX", 2, op::kListFunction, s::kMax, 113, "max(Value1,Value2)", kList, "Max( )", "Max",
     kLatexOperator, "\\max"},
    {"MIN", 2, op::kListFunction, s::kMin, 114, "min(Value1,Value2)", kList, "Min( )", "Min",
     kLatexOperator, "\\min"},
    {"MOD", 2, op::kTwoArguments, s::kMod, 355, "Mod(Value1,Value2)", kRemainder, "MOD", "MOD",
     kLatexNamed, ""},
    {"NLOOKUPROWS", 1, op::kOneArgument, s::kNLookupRows, 310, "NLookupRows('Lookup 1')", kNumber,
     "", "NLookupRows", kLatexNamed, ""},
    {"PI", 0, op::kNoCall, 0, 115, "pi", kUnchecked, "", "", kLatexAsWritten, ""},
    {"POLARTORECT", 2, op::kPolarToRect, s::kPolar, 0, "POLARTORECT(X,Ang)", kUnchecked, "", "",
     kLatexNamed, ""},
    {"PRODUCT", V, op::kProductStart, 0, 116, "product(X[I],I=1,5)", kUnchecked, "", "",
     kLatexNamed, ""},
    {"RANDOM", 2, op::kTwoArguments, s::kRandom, 329, "Random(0,5)", kNamedNumber, "", "RANDOM",
     kLatexNamed, ""},
    {"REAL", 1, op::kComplexFunction, s::kReal, 208, "real(X)", kUnchecked, "", "real", kLatexNamed,
     ""},
    {"ROUND", 1, op::kOneArgument, s::kRound, 117, "round(Value)", kArgumentUnits, "", "Round",
     kLatexNamed, ""},
    {"SIN", 1, op::kSin, 0, 118, "sin(Angle)", kAngleArgument, "sin", "sin", kLatexOperator,
     "\\sin"},
    {"SINH", 1, op::kSinh, 0, 119, "sinh(Value)", kHyperbolic, "sinh", "sinh", kLatexOperator,
     "\\sinh"},
    {"SQRT", 1, op::kSqrt, 0, 120, "sqrt(Value)", kSquareRoot, "", "", kLatexOperator, "\\sqrt"},
    {"STEP", 1, op::kOneArgument, s::kStep, 121, "step(Value)", kNumber, "", "Step", kLatexNamed,
     ""},
    {"STRINGLEN", 1, op::kOneArgument, s::kStringLen, 357, "STRINGLEN('ABC')", kNumber, "",
     "StringLen", kLatexNamed, ""},
    {"STRINGPOS", 2, op::kTwoArguments, s::kStringPos, 255, "StringPos(A$,S$)", kNumber, "",
     "STRINGPOS", kLatexNamed, ""},
    {"STRINGVAL", 1, op::kOneArgument, s::kStringVal, 257, "stringVal(R$)", kNumber, "",
     "StringVal", kLatexNamed, ""},
    {"STRING$", 1, op::kOneArgument, s::kStringOf, 254, "String$(31)", kNumber, "", "String$",
     kLatexNamed, ""},
    {"SUM", V, op::kSumStart, 0, 122, "sum(X[I],I=1,5) or SUM(X[1..5])", kList, "Sum( )", "Sum",
     kLatexNamed, "", 0, op::kListFunction, s::kSumRange},
    {"TABLENAME$", 0, op::kOperandName, 0, 350, "TableName$", kUnchecked, "", "", kLatexNamed, ""},
    {"TABLERUN#", 0, op::kOperandName, 0, 123, "TableRUN#", kUnchecked, "", "", kLatexNamed, ""},
    {"TABLEVALUE", 3, op::kTableValue, 0, 124, "TableValue('TableName',Row,Column)", kTableValue,
     "", "TableValue", kLatexNamed, ""},
    {"TAN", 1, op::kTan, 0, 125, "tan(Angle)", kAngleArgument, "tan", "tan", kLatexOperator,
     "\\tan"},
    {"TANH", 1, op::kTanh, 0, 126, "tanh(Value)", kHyperbolic, "tanh", "tanh", kLatexOperator,
     "\\tanh"},
    {"TIME$", 0, op::kNoCall, 0, 371, "TIME$", kUnchecked, "", "", kLatexNamed, ""},
    {"TRUNC", 1, op::kOneArgument, s::kTrunc, 127, "trunc(Value)", kArgumentUnits, "", "Trunc",
     kLatexNamed, ""},
    {"UNCERTAINTY", 1, op::kOneArgument, s::kUncertainty, 384, "UNCERTAINTY(X)", kArgumentUnits, "",
     "Uncertainty", kLatexNamed, ""},
    {"UNITSYSTEM", 1, op::kUnitSystem, 0, 128, "UnitSystem('SI')", kNumber, "", "UnitSystem",
     kLatexNamed, ""},
    {"UPPERCASE$", 1, op::kOneArgument, s::kUpperCase, 258, "Uppercase$(R$)", kNumber, "",
     "UPPERCASE$", kLatexNamed, ""},
    {"WARNING", 1, op::kErrorWarning, s::kWarning, 168, "WARNING(X)", kUnchecked, "", "",
     kLatexNamed, ""},
};

}  // namespace builtin_rows

// Row n of the table is kBuiltInFunctionRows[n - 1].
inline constexpr const TBuiltInFunctionRow (&kBuiltInFunctionRows)[kBuiltInFunctionCount] =
    builtin_rows::kRows;

// The number of the row of a name as the row lists it; 0 for none.
constexpr int32_t BuiltInRowNumber(std::string_view name) {
  for (int32_t i = 0; i < kBuiltInFunctionCount; ++i)
    if (name == kBuiltInFunctionRows[i].Name) return i + 1;
  return 0;
}

// The first row of an opcode whatever its sub-code, counting second forms;
// nullptr for none.
constexpr const TBuiltInFunctionRow* FirstBuiltInRowOfOpcode(int32_t opcode) {
  if (opcode <= op::kOperandName) return nullptr;
  for (const TBuiltInFunctionRow& r : kBuiltInFunctionRows)
    if (r.Opcode == opcode || r.SecondOpcode == opcode) return &r;
  return nullptr;
}

namespace builtin_rows {
// Row numbers spread by opcode and sub-code, so that the readers of code
// find a row by an index rather than a search; the first row of a code wins.
inline constexpr int32_t kSubCodes = s::kWarning + 1;
inline constexpr auto kByCode = [] {
  std::array<uint8_t, 256 * kSubCodes> index{};
  for (int32_t i = kBuiltInFunctionCount; i >= 1; --i) {
    const TBuiltInFunctionRow& r = kRows[i - 1];
    if (r.Opcode > op::kOperandName)
      index[r.Opcode * kSubCodes + r.SubCode] = static_cast<uint8_t>(i);
    if (r.SecondOpcode > 0)
      index[r.SecondOpcode * kSubCodes + r.SecondSubCode] = static_cast<uint8_t>(i);
  }
  return index;
}();
}  // namespace builtin_rows

// The row of a function code with its sub-code (the first, where two rows
// share it), counting second forms; nullptr for none. The sub-code of an
// opcode without sub-codes is 0.
constexpr const TBuiltInFunctionRow* BuiltInRowOfCode(int32_t opcode, int32_t subCode) {
  using namespace builtin_rows;
  if (opcode < 1 || opcode > 255 || subCode < 0 || subCode >= kSubCodes) return nullptr;
  const int32_t n = kByCode[opcode * kSubCodes + subCode];
  return n > 0 ? &kBuiltInFunctionRows[n - 1] : nullptr;
}

// The stack entries a call of the row takes in code: its arguments and its
// sub-code.
constexpr int32_t CodeEntries(const TBuiltInFunctionRow& r) {
  return r.ArgCount + (r.SubCode > 0 ? 1 : 0);
}

struct TBuiltInFunctionRecord {
  std::string Name;       // as listed; upper case except "Duplicate"
  std::string UpperName;  // the search key
  int32_t ArgCount = 0;   // > 0 a count, 0 no argument list, -2 variable
  int32_t HelpContext = 0;
  uint8_t Opcode = 0;
  int32_t SubCode = 0;
  std::string Usage;      // an example call (property records: the property code)
  Extended Value = 0;     // only PI
  int32_t Category = 0;   // a TLatexClass
};

struct TBuiltInFunctionTables {
  // Rows 1 to 85 (entry 0 unused), grouped by initial letter.
  std::vector<TBuiltInFunctionRecord> BuiltInFunctionTable;
  // Entry k (0 for A .. 25 for Z): the first row of that letter, or the next
  // row after it when the letter has none; entry 26 holds 0.
  std::array<uint8_t, 27> BuiltInFunctionIndex{};
  // The arguments UNITSYSTEM accepts, read by position.
  std::array<std::string, 14> UnitSystemKeywords;
};

extern TBuiltInFunctionTables BuiltInFunctions;

void BuildFunctionTable();

// The row of an identifier already in upper case, 0 when it is no built-in
// function. Only the rows of its initial letter are compared, exactly.
int32_t FindBuiltInFunction(std::string_view upperName);

const TBuiltInFunctionRecord& BuiltInFunction(int32_t index);

}  // namespace kyv
