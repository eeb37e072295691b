/*
 * Checks that the searchable function table agrees with the rows it is built from and that lookups
 * by name and by code lead back to the right row. The table is a global filled by
 * BuildFunctionTable before each test. Functions are numbered from 1, so row i sits at i - 1 in
 * the row array and a lookup can return 0 for no match. Some tests pin sample values, while one
 * walks all rows and checks how their columns depend on each other.
 */
#include "core/builtin_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

namespace kyv {
namespace {

class BuiltInFunctionsTest : public ::testing::Test {
 protected:
  // The build may run several times in one process on the same global, so it has to replace the
  // rows rather than append to them.
  void SetUp() override { BuildFunctionTable(); }
};

TEST_F(BuiltInFunctionsTest, IndexByInitialLetterMatchesTheRows) {
  // Entry k is the first row for the letter 'A' + k. A letter without functions repeats the next
  // letter's entry, which makes its range empty: F and G both hold 36, so F covers nothing and G
  // starts at GAMMA_.
  const uint8_t expected[27] = {1,  13, 21, 29, 32, 36, 36, 37, 37, 46, 46, 46, 55, 59,
                                60, 60, 63, 63, 66, 75, 82, 85, 85, 86, 86, 86, 0};
  const auto& t = BuiltInFunctions;
  for (int k = 0; k < 27; ++k)
    EXPECT_EQ(t.BuiltInFunctionIndex[k], expected[k]) << "letter " << char('A' + k);
  // One more than the highest index the range checks below allow, 85, because numbering starts at
  // 1.
  ASSERT_EQ(t.BuiltInFunctionTable.size(), 86u);
  // Every row lies in the range of its initial letter, so lookups see it.
  for (int32_t i = 1; i <= kBuiltInFunctionCount; ++i) {
    const auto& r = BuiltInFunction(i);
    int letter = r.UpperName[0] - 'A';
    EXPECT_GE(i, t.BuiltInFunctionIndex[letter]) << r.Name;
    // The entry after Z holds 0 and cannot serve as an upper bound, so Z gets 86 instead.
    EXPECT_LT(i, letter == 25 ? 86 : t.BuiltInFunctionIndex[letter + 1]) << r.Name;
  }
}

TEST_F(BuiltInFunctionsTest, RowsCarryTheirCodes) {
  struct Case {
    int32_t index;
    const char* name;
    // The -2 of PRODUCT and SUM is kVariableArgCount, the one negative count the column test
    // accepts.
    int32_t args;
    int opcode;
    int32_t subCode;
    int32_t category;
    int32_t help;
  };
  const Case cases[] = {
      {1, "ABS", 1, 232, 0, 3, 85},
      {11, "ARRAYELMT", 2, 234, 1, 0, 0},
      {16, "BESSEL_J1", 1, 200, 4, 4, 94},
      {31, "Duplicate", 0, 0, 0, 2, 102},
      {36, "GAMMA_", 1, 247, 16, 2, 413},
      {41, "INTERPOLATE", 2, 241, 3, 2, 183},
      {45, "INTERPOLATE3", 2, 241, 3, 2, 183},
      {52, "LOOKUP$ROW", 2, 246, 2, 2, 112},
      {62, "PRODUCT", -2, 196, 0, 2, 116},
      {66, "SIN", 1, 228, 0, 1, 118},
      {74, "SUM", -2, 195, 0, 2, 122},
      {76, "TABLERUN#", 0, 32, 0, 2, 123},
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

// A function is added by its row alone, so a row must hold all that the
// compiler, evaluator, units check, Formatted Equations and LaTeX writer read.
TEST_F(BuiltInFunctionsTest, EveryRowHasEveryColumn) {
  int32_t declared = 0;
  for (int32_t i = 1; i <= kBuiltInFunctionCount; ++i) {
    const TBuiltInFunctionRow& row = kBuiltInFunctionRows[i - 1];
    const std::string name = row.Name;
    SCOPED_TRACE(name);
    // The searchable table is the rows.
    const TBuiltInFunctionRecord& r = BuiltInFunction(i);
    EXPECT_EQ(r.Name, name);
    EXPECT_EQ(r.ArgCount, row.ArgCount);
    EXPECT_EQ(r.Opcode, row.Opcode);
    EXPECT_EQ(r.SubCode, row.SubCode);
    EXPECT_EQ(r.HelpContext, row.HelpContext);
    EXPECT_EQ(r.Usage, row.Usage);
    EXPECT_EQ(r.Category, row.Latex);
    // Also catches two rows with the same name, since the search can return just one of their
    // indexes.
    EXPECT_EQ(FindBuiltInFunction(r.UpperName), i);

    EXPECT_TRUE(row.ArgCount >= 0 || row.ArgCount == kVariableArgCount);
    const bool runs = row.Opcode >= op::kErrorWarning || row.SecondOpcode != 0;
    if (runs) {
      // Its code leads back to it (INTERPOLATE3 is INTERPOLATE by another name).
      const TBuiltInFunctionRow* byCode = BuiltInRowOfCode(row.Opcode, row.SubCode);
      // A row that counts as running through its second opcode alone may have no match for its
      // first code, so byCode is not looked at then.
      if (row.Opcode >= op::kErrorWarning) {
        ASSERT_NE(byCode, nullptr);
        if (byCode != &row) {
          EXPECT_EQ(std::string(byCode->ShownName), row.ShownName);
        }
      }
      if (row.SecondOpcode != 0) {
        EXPECT_EQ(BuiltInRowOfCode(row.SecondOpcode, row.SecondSubCode), &row);
      }
      // Functions that share an opcode are told apart by their sub-codes.
      const TBuiltInFunctionRow* first = FirstBuiltInRowOfOpcode(row.Opcode);
      // The first row of an opcode may keep sub-code 0; later rows that share it need one above 0.
      if (first != nullptr && first != &row && row.Opcode >= op::kErrorWarning) {
        EXPECT_GT(row.SubCode, 0);
      }
    } else {
      EXPECT_EQ(row.Units, TUnitsRule::kUnchecked);
    }
    // What a units problem names, and what the window shows.
    switch (row.Units) {
      case TUnitsRule::kDimensionless:
      case TUnitsRule::kHyperbolic:
      case TUnitsRule::kBessel:
      case TUnitsRule::kDimensionlessAnyScale:
      case TUnitsRule::kAngleArgument:
      case TUnitsRule::kAngleResult:
      case TUnitsRule::kList:
      case TUnitsRule::kRemainder:
      case TUnitsRule::kTemperatureConversion:
        EXPECT_STRNE(row.UnitsName, "");
        break;
      default:
        break;
    }
    const bool drawn = row.Opcode == op::kSqrt || row.Opcode == op::kAbs ||
                       row.Opcode == op::kPolarToRect || row.Opcode == op::kIntegral ||
                       row.Opcode == op::kArrayElement || row.Opcode == op::kErrorWarning ||
                       row.Opcode == op::kProductStart;
    if (runs && !drawn) {
      EXPECT_STRNE(row.ShownName, "");
    }
    // How the LaTeX report sets it.
    EXPECT_TRUE(row.Latex >= kLatexAsWritten && row.Latex <= kLatexSubscripted);
    // An empty name fails here as well, because its first character is the terminating zero.
    if (row.Latex == kLatexOperator) {
      EXPECT_EQ(row.LatexName[0], '\\');
    }
    if (row.Latex == kLatexSubscripted) {
      EXPECT_NE(name.find('_'), std::string::npos);
    }
    if (row.LatexDeclared > 0) {
      EXPECT_EQ(row.LatexName[0], '\\');
      ++declared;
    }
  }
  // The preamble declares them in the order 1, 2, ...
  for (int32_t order = 1; order <= declared; ++order)
    EXPECT_EQ(
        std::count_if(std::begin(kBuiltInFunctionRows), std::end(kBuiltInFunctionRows),
                      [order](const TBuiltInFunctionRow& r) { return r.LatexDeclared == order; }),
        1)
        << order;
}

TEST_F(BuiltInFunctionsTest, LookupMatchesWholeUpperCaseNamesOnly) {
  struct Case {
    const char* identifier;
    int32_t index;
  };
  // SI and SINX show that neither a prefix nor a longer name matches. Lower case is not folded, so
  // callers pass upper case. Names starting with an underscore or a digit have no entry in the
  // letter index and must still return 0.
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
  // The decimal is rounded up in its last digit, which puts it about 2.07e-13 above pi; a
  // full-precision pi would fail the lower limit.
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
