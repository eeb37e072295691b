// Runs the built kyv-solve on models that use the built-in functions and
// checks the values and messages it prints.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/kyv_solve_run.h"

namespace {

using kyv::testing::Outcome;
using KyvSolveFunctions = kyv::testing::KyvSolveModelTest;
using kyv::testing::Values;

// Every expected figure can be had by hand or from a table: IF gives its fourth argument when the
// first two are equal, so g is 2, and q is 1/9. SIN takes its argument in degrees here, so w^2 =
// 16 + 0.5 and w = 4.06202; in radians w would come out near 3.87. The last equation also makes
// the solver find w from its square rather than read it off.
TEST_F(KyvSolveFunctions, ModelOfBuiltInFunctionsSolves) {
  Outcome run = Solve(
      "a = ERF(1)\n"
      "b = BESSEL_I0(2)\n"
      "c = BESSEL_J1(1)\n"
      "d = ARCSINH(1)\n"
      "e = STRINGVAL(' 4.25 ')\n"
      "f = AVERAGE(2, 4, 9)\n"
      "g = IF(3, 3, 1, 2, 3)\n"
      "h = MOD(7.5, 2)\n"
      "p = (-3)^3\n"
      "q = (-3)^(-2)\n"
      "r = 0^0\n"
      "w^2 = 16 + SIN(30)\n");
  // A run that fails prints an error message instead of values, so the test ends here with that
  // output rather than parse it.
  ASSERT_EQ(run.status, 0) << run.output;
  // The wanted values carry about six digits, which is why the check below allows a relative error
  // of 1E-5 and no less.
  const std::map<std::string, long double> want = {{"a", 0.842701}, {"b", 2.27959}, {"c", 0.440051},
                                                   {"d", 0.881374}, {"e", 4.25},    {"f", 5},
                                                   {"g", 2},        {"h", 1.5},     {"p", -27},
                                                   {"q", 0.111111}, {"r", 1},       {"w", 4.06202}};
  const auto got = Values(run.output);
  // Equal sizes, together with the lookup of each wanted name, mean that the model's variables are
  // printed and nothing besides them. An equation added to the model needs its entry in the table
  // too.
  ASSERT_EQ(got.size(), want.size()) << run.output;
  for (const auto& [name, value] : want) {
    // The count comes first because at() throws on a name that is not there, which would hide the
    // output that explains the failure.
    ASSERT_EQ(got.count(name), 1u) << name << " missing from\n" << run.output;
    EXPECT_NEAR(static_cast<double>(got.at(name)), static_cast<double>(value),
                std::fabs(static_cast<double>(value)) * 1E-5)
        << name;
  }
}

// Outputs are compared whole, so letter case, tabs and order all count. Each line is name, tab,
// value, tab, units, with the units empty here. Lines come in order of name, not of the model: l$
// is printed before n$ although n$ is assigned first. STRINGPOS counts from 1, so 'Sm' at the
// start of 'Smith' gives 1.
TEST_F(KyvSolveFunctions, StringsKeepTheSpellingTheyWereGiven) {
  struct Case {
    const char* model;
    const char* output;
  } cases[] = {
      {"n$ = 'Smith'\nu$ = UPPERCASE$(n$)\nl$ = LOWERCASE$(n$)\nr = STRINGPOS('Sm', n$)\n",
       "l$\tsmith\t\nn$\tSmith\t\nr\t1\t\nu$\tSMITH\t\n"},
      {"a$ = UPPERCASE$('abc')\nb$ = LOWERCASE$('ABC')\n", "a$\tABC\t\nb$\tabc\t\n"},
      {"x$ = 'Water'\ny$ = UPPERCASE$(x$)\n", "x$\tWater\t\ny$\tWATER\t\n"},
      // The compiler stores the scale letters upper-cased; the user's own stays.
      {"c$ = 'c'\nt = CONVERTTEMP('c', 'k', 0)\n", "c$\tc\t\nt\t273.15\t\n"},
  };
  for (const auto& c : cases) {
    // All cases share the same assertions, so the trace is what tells which model a failure
    // belongs to.
    SCOPED_TRACE(c.model);
    Outcome run = Solve(c.model);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, c.output);
  }
}

TEST_F(KyvSolveFunctions, StringComparisonsStillIgnoreLetterCase) {
  // In differ, UPPERCASE$ turns 'Water' into 'WATER', which is then compared with the lower-case
  // 'water'. The result is 0 only if <> disregards case, even for a text whose case a function has
  // just changed.
  const std::string same =
      "FUNCTION same(a$, b$)\n"
      "  IF (a$ = b$) THEN same := 1 ELSE same := 0\n"
      "END\n"
      "FUNCTION differ(a$)\n"
      "  IF (UPPERCASE$(a$) <> 'water') THEN differ := 1 ELSE differ := 0\n"
      "END\n";
  // The IF cases want 2, the value IF gives for equal arguments, with literals as well as
  // variables. The last case passes the substance name as an upper-case string and subtracts the
  // enthalpy found for the name written directly, so 0 means that both name the same substance.
  struct Case {
    const char* equation;
    long double value;
  } cases[] = {
      {"y = same('Water', 'WATER')", 1},
      {"y = same('Water', 'Steam')", 0},
      {"y = differ('Water')", 0},
      {"y = differ('Steam')", 1},
      {"x$ = 'Water'\ny = IF(x$, 'WATER', 1, 2, 3)", 2},
      {"x$ = 'Water'\nw$ = 'water'\ny = IF(w$, x$, 1, 2, 3)", 2},
      {"f$ = 'WATER'\ny = Enthalpy(f$, T=100, x=0) - Enthalpy(Water, T=100, x=0)", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.equation);
    Outcome run = Solve(same + c.equation + "\n");
    // The functions stand ahead of every case, even one that calls neither. The cases end without
    // a line break, so it is added here.
    ASSERT_EQ(run.status, 0) << run.output;
    const auto got = Values(run.output);
    ASSERT_EQ(got.count("y"), 1u) << run.output;
    // The tolerance is absolute because several wanted values are 0, where a relative one would
    // shrink to nothing.
    EXPECT_NEAR(static_cast<double>(got.at("y")), static_cast<double>(c.value), 1E-9);
  }
}

// Strings are ordered by their texts without regard to case, whatever the
// order in which the model first wrote them; a line moved changes nothing.
TEST_F(KyvSolveFunctions, StringsAreOrderedByTheirTextWithoutRegardToCase) {
  // Each comparison that holds adds its own power of ten, so one number shows the outcome of all
  // five operators. For 'b' and 'a' the operators >, >= and <> hold: 100 + 1000 + 10000 = 11100.
  // For 'Water' and 'WATER' only <= and >= hold: 10 + 1000 = 1010.
  const std::string routines =
      "FUNCTION rel(s$, t$)\n"
      "  rel := 0\n"
      "  IF (s$ < t$) THEN rel := rel + 1\n"
      "  IF (s$ <= t$) THEN rel := rel + 10\n"
      "  IF (s$ > t$) THEN rel := rel + 100\n"
      "  IF (s$ >= t$) THEN rel := rel + 1000\n"
      "  IF (s$ <> t$) THEN rel := rel + 10000\n"
      "END\n";
  // IF gives 1, 2 or 3 as its first argument is less than, equal to or greater than its second.
  // The cases with w write 'a' and 'b' in the other order before or after y, and y must stay 3. By
  // character codes 'B' comes before 'a', so rel('a', 'B') would be 11100 instead of 10011 if case
  // counted.
  struct Case {
    const char* equations;
    long double value;
  } cases[] = {
      {"y = IF('b', 'a', 1, 2, 3)", 3},
      {"w = IF('a', 'b', 1, 2, 3)\ny = IF('b', 'a', 1, 2, 3)", 3},
      {"y = IF('b', 'a', 1, 2, 3)\nw = IF('a', 'b', 1, 2, 3)", 3},
      {"y = IF('zebra', 'apple', 1, 2, 3)", 3},
      {"y = IF('apple', 'zebra', 1, 2, 3)", 1},
      {"y = IF('Zebra', 'apple', 1, 2, 3)", 3},
      {"y = IF('apple', 'APPLE', 1, 2, 3)", 2},
      {"t$ = 'B'\ns$ = 'ab'\ny = IF(s$, t$, 1, 2, 3)", 1},
      {"y = rel('b', 'a')", 11100},
      {"y = rel('a', 'B')", 10011},
      {"y = rel('Water', 'WATER')", 1010},
      {"y = rel('zebra', 'Apple')", 11100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.equations);
    Outcome run = Solve(routines + c.equations + "\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto got = Values(run.output);
    ASSERT_EQ(got.count("y"), 1u) << run.output;
    // The results are small whole numbers, which floating point holds exactly, so no tolerance is
    // needed.
    EXPECT_EQ(got.at("y"), c.value);
  }
}

// A failed evaluation prints its message, then the equation's line and its text as written, and no
// values. The power fails only for a non-integer exponent: (-3)^3 solves in the first test.
// EXP(20000) is about 1E8686, beyond even an 80-bit long double, whose largest value is near
// 1E4932.
TEST_F(KyvSolveFunctions, EvaluationErrorsPrintTheirMessages) {
  struct Case {
    const char* model;
    const char* output;
  } cases[] = {
      {"y = (-3)^0.5\n",
       "error 5: This equation attempts to raise a negative number to a non-integer power.\n"
       "equation at line 1: y = (-3)^0.5\n"},
      {"y = 7/0\n", "error 4: Evaluation of this equation resulted in division by zero.\n"
       "equation at line 1: y = 7/0\n"},
      {"y = ARCCOSH(0.5)\n", "error 329: Arccosh argument is out of range.\n"
       "equation at line 1: y = ARCCOSH(0.5)\n"},
      {"y = EXP(20000)\n", "error 323: This number is too large for KYV to handle!\n"
       "equation at line 1: y = EXP(20000)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    Outcome run = Solve(c.model);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, c.output);
  }
}

// SUM and PRODUCT are tried with an index and over an array range. By hand, L = 3*2.54, 300 K is
// 26.85 C or 80.33 F, and g = 4! + pi, since the gamma function of 0.5 is the square root of pi.
// With no $UNITS directive, UNITSYSTEM gives 0 for 'Eng' and 1 for 'kPa'.
TEST_F(KyvSolveFunctions, SpecialFormsSolve) {
  Outcome run = Solve(
      "r = 2*pi\n"
      "x[1] = 2\n"
      "x[2] = 3\n"
      "x[3] = 5\n"
      "s = SUM(x[j], j=1,3)\n"
      "p = PRODUCT(x[j], j=1,3)\n"
      "a = SUM(x[1..3])\n"
      "L = 3*CONVERT(in, cm)\n"
      // The units of u$ are known only when the equations are solved.
      "q = 10*CONVERT(u$, kPa)\n"
      "u$ = 'psia'\n"
      "t = CONVERTTEMP(K, F, 300)\n"
      "e = UNITSYSTEM('Eng')\n"
      "k = UNITSYSTEM('kPa')\n"
      "g = GAMMA_(5) + GAMMA_(0.5)^2\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::map<std::string, long double> want = {
      {"r", 6.28318530718L}, {"s", 10}, {"p", 30},    {"a", 10}, {"L", 7.62L},
      {"q", 68.94757L},      {"t", 80.33L}, {"e", 0}, {"k", 1},
      {"g", 24 + 3.14159265358979L}};
  const auto got = Values(run.output);
  // Only the names in the table are looked up, so the elements of x need no entry and the sizes
  // are not compared.
  for (const auto& [name, value] : want) {
    ASSERT_EQ(got.count(name), 1u) << name << " missing from\n" << run.output;
    // For e the wanted value is 0, which makes the tolerance 0 as well: it must be exactly 0.
    EXPECT_NEAR(static_cast<double>(got.at(name)), static_cast<double>(value),
                std::fabs(static_cast<double>(value)) * 1E-6)
        << name;
  }
}

// Each SUM or PRODUCT term keeps its own operators; a CONVERT factor known
// when compiled is as exact as one found when solved.
TEST_F(KyvSolveFunctions, SumProductTermsAndConvertFactorsAreExact) {
  const std::string x = "x[1] = 2\nx[2] = 3\nx[3] = 5\n";
  // In the first case p = (2+1)*(3+1)*(5+1) = 72; terms joined without their parentheses would
  // give 2+1*3+1*5+1 = 11. In the second, f(3) = 2*3 + (-3-4) = -1. With --decimal-comma, 0,5 is
  // one number and the semicolon separates arguments, so p = 1.5*2.5 = 3.75. The unit (kg)/(m)(s)
  // is kg/(m s), and 1000 g over 100 cm makes its factor to g/cm-s 10.
  struct Case {
    std::string model;
    const char* options;
    std::map<std::string, long double> want;
  } cases[] = {
      {x + "p = PRODUCT(x[j]+1, j=1,3)\nq = PRODUCT(x[j]-1, j=1,3)\n"
           "s = SUM(x[k]-1, k=1,3)*2\nn = SUM(-x[k], k=1,3)\nm = PRODUCT(-x[k], k=1,3)\n"
           "r = 2^SUM(x[k]/x[k], k=1,3)\n",
       "", {{"p", 72}, {"q", 8}, {"s", 14}, {"n", -10}, {"m", -30}, {"r", 8}}},
      {"FUNCTION f(a)\n  y[1] := a\n  y[2] := a+1\n"
       "  f := PRODUCT(y[j]-1, j=1,2) + SUM(-y[k], k=1,2)\nEND\nz = f(3)\n",
       "", {{"z", -1}}},
      {"{$DS,}p = PRODUCT(0,5+i; i=1;2)\n", "--decimal-comma ", {{"p", 3.75L}}},
      {"v = 90*CONVERT(km/hr, m/s)\nE = 2*CONVERT(Btu, kJ)\nP = CONVERT(psia, kPa)\n"
       "u$ = 'km/hr'\nw = 90*CONVERT(u$, m/s)\n"
       "c$ = CONCAT$('km/', 'hr')\nt = 90*CONVERT(c$, m/s)\n",
       "", {{"v", 25}, {"E", 2.11011170524L}, {"P", 6.89475729317L}, {"w", 25}, {"t", 25}}},
      {"FUNCTION g(u$)\n  g := 90*CONVERT(u$, m/s)\nEND\n"
       "FUNCTION h(z)\n  w$ := 'km/hr'\n  h := z*CONVERT(w$, m/s)\nEND\n"
       "a = g('km/hr')\nb = h(90)\n",
       "", {{"a", 25}, {"b", 25}}},
      {"{$DS,}v = 90*CONVERT(km/hr; m/s)\n", "--decimal-comma ", {{"v", 25}}},
      // A written unit is text, parentheses and all, as in a string variable.
      {"FUNCTION f(a)\n  f := a*CONVERT((kg)/(m)(s), (g)/(cm)(s))\nEND\n"
       "v = CONVERT((kg)/(m)(s), g/cm-s)\nw = 2*convert(g/cm-s, (kg)/(m)(s)) + 1\n"
       "u$ = '(kg)/(m)(s)'\nx = CONVERT(u$, g/cm-s)\ny = f(3)\n",
       "", {{"v", 10}, {"w", 1.2L}, {"x", 10}, {"y", 30}}},
      {"{$DS,}v = CONVERT((kg)/(m)(s); g/cm-s)\n", "--decimal-comma ", {{"v", 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    Outcome run = Run(c.model, c.options);
    // An ASSERT leaves the whole test, not just this pass of the loop, so the cases after a failed
    // one are not run.
    ASSERT_EQ(run.status, 0) << run.output;
    const auto got = Values(run.output);
    for (const auto& [name, value] : c.want) {
      ASSERT_EQ(got.count(name), 1u) << name << " missing from\n" << run.output;
      // Twelve digits: the six of a rounded factor are far off.
      EXPECT_NEAR(static_cast<double>(got.at(name)), static_cast<double>(value),
                  std::fabs(static_cast<double>(value)) * 1E-11)
          << name;
    }
  }
}

TEST_F(KyvSolveFunctions, SpecialFormsReportTheirMessages) {
  struct Case {
    const char* model;
    const char* output;
  } cases[] = {
      {"y = exp(1, 2)\n", "error 312: The exp function should have 1 argument(s).\n"
       "equation at line 1: y = exp(1, 2)\n"},
      {"x[1] = 1\nx[2] = 2\nx[3] = 3\ny = SUM(x[j], j=3,1)\n",
       "error 235: The lower limit in this SUM or PRODUCT function is greater than the upper "
       "limit.\n"
       "equation at line 4: y = SUM(x[j], j=3,1)\n"},
      {"x[1] = 1\ny = SUM(SUM(x[i], i=1,1), j=1,2)\n",
       "error 231: The SUM function cannot be nested within other SUM or PRODUCT functions.\n"
       "equation at line 2: y = SUM(SUM(x[i], i=1,1), j=1,2)\n"},
      {"y = CONVERTTEMP(C, F)\n",
       "error 497: The ConvertTemp function expects 3 arguments.  The first two indicate the "
       "temperature scales, e.g., ConvertTemp(C,F,100).\n"
       "equation at line 1: y = CONVERTTEMP(C, F)\n"},
      {"y = UNITSYSTEM(SI)\n",
       "error 181: The argument to the UnitSystem function must be in single quotes.  Legal "
       "arguments are 'SI', 'Eng',  'Mass', 'Molar',  'Deg', 'Rad', 'kPa', 'bar', 'psia', "
       "'atm', 'C', 'K', 'F', and 'R'.\n"
       "equation at line 1: y = UNITSYSTEM(SI)\n"},
      {"y = CONVERT(ft)\n",
       "error 303: The Convert function expects two string arguments, separated by a list "
       "separator character (comma or semi-colon)\n"
       "equation at line 1: y = CONVERT(ft)\n"},
      {"y = CONVERT((kg)/(m)(s), ft)\n",
       "error 352: Inconsistent units. (kg)/(m)(s) has dimensions of (M/L-T) and ft has "
       "dimensions of (L).\n"
       "equation at line 1: y = CONVERT((kg)/(m)(s), ft)\n"},
      {"y = LOOKUP('NOFILE.LKT', 1, 2)\n",
       "error 354: A Lookup table or file with name NOFILE.LKT was not found.\n"
       "equation at line 1: y = LOOKUP('NOFILE.LKT', 1, 2)\n"},
      {"y = INTEGRAL(t, t, 0)\n", "error 311: Wrong number of arguments for integral function\n"
       "equation at line 1: y = INTEGRAL(t, t, 0)\n"},
      {"h = Enthalpy(Vibranium, T=25, P=100)\n",
       "error 29: Vibranium is not a recognized substance name.\n"
       "equation at line 1: h = Enthalpy(Vibranium, T=25, P=100)\n"},
      {"h = Enthalpy(R134a)\n",
       "error 27: A syntax error in a property function reference was encountered.\n"
       "equation at line 1: h = Enthalpy(R134a)\n"},
      {"y = GAMMA_(-2)\n",
       "error 226: The argument to the GAMMA_ function is out of the allowable range.\n"
       "equation at line 1: y = GAMMA_(-2)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    Outcome run = Solve(c.model);
    // EXPECT rather than ASSERT: nothing after it depends on the status, and the remaining cases
    // still run.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, c.output);
  }
}

}  // namespace
