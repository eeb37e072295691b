// The table of built-in functions, built at start-up from the rows of
// core/builtin_functions.h and searched by name when the compiler meets a call.

#include "core/builtin_functions.h"

namespace kyv {

TBuiltInFunctionTables BuiltInFunctions;

namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

void BuildFunctionTable() {
  auto& t = BuiltInFunctions;
  t.BuiltInFunctionTable.assign(kBuiltInFunctionCount + 1, TBuiltInFunctionRecord{});
  t.BuiltInFunctionIndex.fill(0);
  int nextLetter = 0;  // the first letter whose index is not yet set
  for (int32_t i = 1; i <= kBuiltInFunctionCount; ++i) {
    const TBuiltInFunctionRow& row = kBuiltInFunctionRows[i - 1];
    auto& r = t.BuiltInFunctionTable[i];
    r.Name = row.Name;
    r.ArgCount = row.ArgCount;
    r.Opcode = static_cast<uint8_t>(row.Opcode);
    r.SubCode = row.SubCode;
    r.Usage = row.Usage;
    r.HelpContext = row.HelpContext;
    r.Category = row.Latex;
    int letter = AsciiUpper(r.Name[0]) - 'A';
    for (; nextLetter <= letter; ++nextLetter)
      t.BuiltInFunctionIndex[nextLetter] = static_cast<uint8_t>(i);
  }
  for (; nextLetter < 26; ++nextLetter)
    t.BuiltInFunctionIndex[nextLetter] = kBuiltInFunctionCount + 1;
  t.BuiltInFunctionIndex[26] = 0;

  // The twelve-digit decimal, not pi itself: models solved before depend on it.
  t.BuiltInFunctionTable[BuiltInRowNumber("PI")].Value = 3.14159265359L;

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
