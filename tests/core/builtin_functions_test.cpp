#include "core/builtin_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace kyv {
namespace {

class BuiltInFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildFunctionTable(); }
};

TEST_F(BuiltInFunctionsTest, IndexByInitialLetterMatchesTheRows) {
  const uint8_t expected[27] = {1,  13, 21, 29, 32, 36, 36, 37, 37, 46, 46, 46, 55, 59,
                                60, 60, 63, 63, 66, 75, 82, 85, 85, 86, 86, 86, 0};
  const auto& t = BuiltInFunctions;
  for (int k = 0; k < 27; ++k)
    EXPECT_EQ(t.BuiltInFunctionIndex[k], expected[k]) << "letter " << char('A' + k);
  ASSERT_EQ(t.BuiltInFunctionTable.size(), 86u);
  // Every row lies in the range of its initial letter, so lookups see it.
  for (int32_t i = 1; i <= kBuiltInFunctionCount; ++i) {
    const auto& r = BuiltInFunction(i);
    int letter = r.UpperName[0] - 'A';
    EXPECT_GE(i, t.BuiltInFunctionIndex[letter]) << r.Name;
    EXPECT_LT(i, letter == 25 ? 86 : t.BuiltInFunctionIndex[letter + 1]) << r.Name;
  }
}

TEST_F(BuiltInFunctionsTest, RowsCarryTheirCodes) {
  struct Case {
    int32_t index;
    const char* name;
    int32_t args;
    int opcode;
    int32_t subCode;
    int32_t category;
    int32_t help;
  };
  const Case cases[] = {
      {1, "ABS", 1, 232, 0, 3, 85},           {11, "ARRAYELMT", 2, 234, 1, 1, 0},
      {16, "BESSEL_J1", 1, 200, 4, 4, 94},    {31, "Duplicate", 0, 0, 0, 2, 102},
      {36, "GAMMA_", 1, 247, 16, 2, 413},     {41, "INTERPOLATE", 2, 241, 3, 2, 183},
      {45, "INTERPOLATE3", 2, 241, 3, 2, 183}, {52, "LOOKUP$ROW", 2, 246, 2, 2, 112},
      {62, "PRODUCT", -2, 196, 0, 2, 116},    {66, "SIN", 1, 228, 0, 1, 118},
      {74, "SUM", -2, 195, 0, 2, 122},        {76, "TABLERUN#", 0, 32, 0, 2, 123},
      {85, "WARNING", 1, 198, 20, 2, 168},
  };
  for (const auto& c : cases) {
    const auto& r = BuiltInFunction(c.index);
    EXPECT_EQ(r.Name, c.name);
    EXPECT_EQ(r.ArgCount, c.args) << c.name;
    EXPECT_EQ(r.Opcode, c.opcode) << c.name;
    EXPECT_EQ(r.SubCode, c.subCode) << c.name;
    EXPECT_EQ(r.Category, c.category) << c.name;
    EXPECT_EQ(r.HelpContext, c.help) << c.name;
  }
  EXPECT_EQ(BuiltInFunction(31).UpperName, "DUPLICATE");
  EXPECT_EQ(BuiltInFunction(74).Usage, "sum(X[I],I=1,5) or SUM(X[1..5])");
  EXPECT_EQ(BuiltInFunction(11).Usage, "");
}

TEST_F(BuiltInFunctionsTest, LookupMatchesWholeUpperCaseNamesOnly) {
  struct Case {
    const char* identifier;
    int32_t index;
  };
  const Case cases[] = {
      {"SIN", 66},       {"SINX", 0},  {"SI", 0},    {"DUPLICATE", 31}, {"ABS", 1},
      {"WARNING", 85},   {"UPPERCASE$", 84}, {"ZETA", 0}, {"XOR", 0},  {"VAL", 0},
      {"_SIN", 0},       {"1SIN", 0},  {"sin", 0},   {"", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindBuiltInFunction(c.identifier), c.index) << '"' << c.identifier << '"';
}

TEST_F(BuiltInFunctionsTest, PiIsTheTwelveDigitDecimal) {
  const auto& pi = BuiltInFunction(FindBuiltInFunction("PI"));
  EXPECT_EQ(pi.Value, std::strtold("3.14159265359", nullptr));
  long double above = pi.Value - 3.14159265358979323846264338327950288L;
  EXPECT_GT(above, 2.0e-13L);
  EXPECT_LT(above, 2.1e-13L);
}

TEST_F(BuiltInFunctionsTest, UnitSystemKeywordsInTheirOrder) {
  const char* expected[] = {"SI", "EN", "MA", "MO", "DE", "RA", "KP",
                            "BA", "PS", "AT", "C",  "K",  "F",  "R"};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(BuiltInFunctions.UnitSystemKeywords[i], expected[i]);
}

}  // namespace
}  // namespace kyv
