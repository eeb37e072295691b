// The table of built-in functions, built at start-up from one list of rows
// and searched by name when the compiler meets a call.

#include "core/builtin_functions.h"

namespace kyv {

TBuiltInFunctionTables BuiltInFunctions;

namespace {

struct Row {
  const char* name;
  int32_t args;
  uint8_t opcode;
  int32_t subCode;
  int32_t category;
  int32_t help;
  const char* usage;
};

constexpr int32_t V = kVariableArgCount;

// Grouped by initial letter, letters in alphabetical order.
constexpr Row kRows[kBuiltInFunctionCount] = {
    {"ABS", 1, 232, 0, 3, 85, "abs(Value)"},
    {"ANGLE", 1, 202, 4, 2, 207, "angle(X)"},
    {"ANGLEDEG", 1, 202, 5, 2, 207, "angleDeg(X)"},
    {"ANGLERAD", 1, 202, 6, 2, 207, "angleRad(X)"},
    {"ARCCOS", 1, 236, 0, 1, 86, "arccos(Value)"},
    {"ARCCOSH", 1, 247, 3, 1, 87, "arccosh(Value)"},
    {"ARCSIN", 1, 235, 0, 1, 88, "arcsin(Value)"},
    {"ARCSINH", 1, 247, 4, 1, 89, "arcsinh(Value)"},
    {"ARCTAN", 1, 237, 0, 1, 90, "arctan(Value)"},
    {"ARCTANH", 1, 247, 5, 1, 91, "arctanh(Value)"},
    {"ARRAYELMT", 2, 234, 1, 1, 0, ""},
    {"AVERAGE", 2, 233, 3, 2, 230, "Average(Value1,Value2,Value3,...)"},
    {"BESSEL_I0", 1, 200, 1, 4, 92, "Bessel_I0(Value)"},
    {"BESSEL_I1", 1, 200, 2, 4, 93, "Bessel_I1(Value)"},
    {"BESSEL_J0", 1, 200, 3, 4, 94, "Bessel_J0(Value)"},
    {"BESSEL_J1", 1, 200, 4, 4, 94, "Bessel_J1(Value)"},
    {"BESSEL_K0", 1, 200, 5, 4, 96, "Bessel_K0(Value)"},
    {"BESSEL_K1", 1, 200, 6, 4, 97, "Bessel_K1(Value)"},
    {"BESSEL_Y0", 1, 200, 7, 4, 98, "Bessel_Y0(Value)"},
    {"BESSEL_Y1", 1, 200, 8, 4, 99, "Bessel_Y1(Value)"},
    {"CIS", 1, 202, 8, 2, 218, "cis(Angle) {cos(angle)+i*sin(angle}"},
    {"CONCAT$", 2, 249, 1, 2, 252, "CONCAT$(A$,B$)"},
    {"CONJ", 1, 202, 7, 2, 217, "conj(X)"},
    {"CONVERT", 2, 201, 0, 0, 181, "Convert(Btu/hr-ft^2-R,W/m^2-K)"},
    {"CONVERTTEMP", 3, 250, 2, 0, 323, "ConvertTEMP(C,F,Temp)"},
    {"COPY$", 3, 250, 1, 0, 256, "COPY$(R$,1,2)"},
    {"COS", 1, 229, 0, 2, 100, "cos(Angle)"},
    {"COSH", 1, 239, 0, 1, 101, "cosh(Value)"},
    {"DATE$", 0, 0, 1, 2, 370, "DATE$"},
    {"DIFFERENTIATE", 3, 241, 6, 2, 186, "Differentiate('C:myFile.lkt','y','x',x=2.34)"},
    {"Duplicate", 0, 0, 0, 2, 102, "Duplicate j=1,5"},
    {"ERF", 1, 247, 8, 2, 103, "erf(Value)"},
    {"ERFC", 1, 247, 9, 2, 219, "erfc(Value)"},
    {"ERROR", 1, 198, 1, 2, 168, "ERROR(X)"},
    {"EXP", 1, 225, 0, 1, 104, "exp(Value)"},
    {"GAMMA_", 1, 247, 16, 2, 413, "GAMMA_(Value)"},
    {"IF", 5, 204, 0, 2, 106, "if(A,B,X,Y,Z)"},
    {"IMAG", 1, 202, 2, 2, 209, "imag(X)"},
    {"INTEGRAL", 2, 251, 1, 0, 107, "integral(Integrand,VarName)"},
    {"INTEGRALVALUE", 2, 249, 3, 2, 322, "IntegralValue(VarName,Value)"},
    {"INTERPOLATE", 2, 241, 3, 2, 183, "Interpolate('C:myFile.lkt','y','x',x=2.34)"},
    {"INTERPOLATE1", 2, 241, 1, 2, 184, "Interpolate1('myFile.lkt','y','x',x=2.34)"},
    {"INTERPOLATE2", 2, 241, 2, 2, 185, "Interpolate2('myFile.lkt','y','x',x=2.34)"},
    {"INTERPOLATE2D", 6, 242, 1, 2, 399,
     "Interpolate2D('myFile.lkt','x','y','z',x=2.34, y=4.5 [,N])"},
    {"INTERPOLATE3", 2, 241, 3, 2, 183, "Interpolate3('myFile.lkt','y','x',x=2.34)"},
    {"LN", 1, 227, 0, 1, 108, "ln(Value)"},
    {"LOG10", 1, 226, 0, 1, 109, "log10(Value)"},
    {"LOOKUP", 2, 244, 1, 2, 110, "lookup('Lookup 1',Row,Column)"},
    {"LOOKUP$", 2, 244, 2, 2, 234, "lookup$('Lookup 1',Row,Column)"},
    {"LOOKUPCOL", 2, 245, 1, 2, 111, "LookupCol('Lookup 1',Row,Value)"},
    {"LOOKUPROW", 2, 246, 1, 2, 112, "LookupRow('Lookup 1',Column,Value)"},
    {"LOOKUP$ROW", 2, 246, 2, 2, 112, "Lookup$Row('Lookup 1',Column,Value$)"},
    {"LOOKUPCELLEMPTY", 2, 244, 3, 2, 398, "LookupCellEmpty('Lookup 1',Row,Column)"},
    {"LOWERCASE$", 1, 247, 11, 2, 253, "Lowercase$(R$)"},
    {"MAGNITUDE", 1, 202, 3, 2, 206, "magnitude(X)"},
    {"MAX", 2, 233, 2, 1, 113, "max(Value1,Value2)"},
    {"MIN", 2, 233, 1, 1, 114, "min(Value1,Value2)"},
    {"MOD", 2, 249, 5, 2, 355, "Mod(Value1,Value2)"},
    {"NLOOKUPROWS", 1, 247, 14, 2, 310, "NLookupRows('Lookup 1')"},
    {"PI", 0, 0, 0, 0, 115, "pi"},
    {"POLARTORECT", 2, 203, 1, 2, 0, "POLARTORECT(X,Ang)"},
    {"PRODUCT", V, 196, 0, 2, 116, "product(X[I],I=1,5)"},
    {"RANDOM", 2, 249, 4, 2, 329, "Random(0,5)"},
    {"REAL", 1, 202, 1, 2, 208, "real(X)"},
    {"ROUND", 1, 247, 1, 2, 117, "round(Value)"},
    {"SIN", 1, 228, 0, 1, 118, "sin(Angle)"},
    {"SINH", 1, 238, 0, 1, 119, "sinh(Value)"},
    {"SQRT", 1, 231, 0, 1, 120, "sqrt(Value)"},
    {"STEP", 1, 247, 10, 2, 121, "step(Value)"},
    {"STRINGLEN", 1, 247, 13, 2, 357, "STRINGLEN('ABC')"},
    {"STRINGPOS", 2, 249, 2, 2, 255, "StringPos(A$,S$)"},
    {"STRINGVAL", 1, 247, 6, 2, 257, "stringVal(R$)"},
    {"STRING$", 1, 247, 7, 2, 254, "String$(31)"},
    {"SUM", V, 195, 0, 2, 122, "sum(X[I],I=1,5) or SUM(X[1..5])"},
    {"TABLENAME$", 0, 32, 0, 2, 350, "TableName$"},
    {"TABLERUN#", 0, 32, 0, 2, 123, "TableRUN#"},
    {"TABLEVALUE", 3, 252, 0, 2, 124, "TableValue('TableName',Row,Column)"},
    {"TAN", 1, 230, 0, 1, 125, "tan(Angle)"},
    {"TANH", 1, 240, 0, 1, 126, "tanh(Value)"},
    {"TIME$", 0, 0, 1, 2, 371, "TIME$"},
    {"TRUNC", 1, 247, 2, 2, 127, "trunc(Value)"},
    {"UNCERTAINTY", 1, 247, 15, 2, 384, "UNCERTAINTY(X)"},
    {"UNITSYSTEM", 1, 248, 0, 2, 128, "UnitSystem('SI')"},
    {"UPPERCASE$", 1, 247, 12, 2, 258, "Uppercase$(R$)"},
    {"WARNING", 1, 198, 20, 2, 168, "WARNING(X)"},
};

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

void BuildFunctionTable() {
  auto& t = BuiltInFunctions;
  t.BuiltInFunctionTable.assign(kBuiltInFunctionCount + 1, TBuiltInFunctionRecord{});
  t.BuiltInFunctionIndex.fill(0);
  int nextLetter = 0;  // the first letter whose index is not yet set
  for (int32_t i = 1; i <= kBuiltInFunctionCount; ++i) {
    const Row& row = kRows[i - 1];
    auto& r = t.BuiltInFunctionTable[i];
    r.Name = row.name;
    r.ArgCount = row.args;
    r.Opcode = row.opcode;
    r.SubCode = row.subCode;
    r.Usage = row.usage;
    r.HelpContext = row.help;
    r.Category = row.category;
    int letter = AsciiUpper(r.Name[0]) - 'A';
    for (; nextLetter <= letter; ++nextLetter)
      t.BuiltInFunctionIndex[nextLetter] = static_cast<uint8_t>(i);
  }
  for (; nextLetter < 26; ++nextLetter)
    t.BuiltInFunctionIndex[nextLetter] = kBuiltInFunctionCount + 1;
  t.BuiltInFunctionIndex[26] = 0;

  // The twelve-digit decimal, not pi itself: models solved before depend on it.
  t.BuiltInFunctionTable[60].Value = 3.14159265359L;

  t.UnitSystemKeywords = {"SI", "EN", "MA", "MO", "DE", "RA", "KP",
                          "BA", "PS", "AT", "C",  "K",  "F",  "R"};
  for (auto& r : t.BuiltInFunctionTable)
    for (char c : r.Name) r.UpperName += AsciiUpper(c);
}

int32_t FindBuiltInFunction(std::string_view upperName) {
  if (upperName.empty() || upperName[0] < 'A' || upperName[0] > 'Z') return 0;
  const auto& t = BuiltInFunctions;
  if (t.BuiltInFunctionTable.empty()) return 0;
  int letter = upperName[0] - 'A';
  for (int32_t i = t.BuiltInFunctionIndex[letter]; i < t.BuiltInFunctionIndex[letter + 1]; ++i)
    if (t.BuiltInFunctionTable[i].UpperName == upperName) return i;
  return 0;
}

const TBuiltInFunctionRecord& BuiltInFunction(int32_t index) {
  return BuiltInFunctions.BuiltInFunctionTable.at(index);
}

}  // namespace kyv
