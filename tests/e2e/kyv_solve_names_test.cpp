// Names met more than once in one equation, and names alike in their first
// characters, each stand for their own variable when kyv-solve solves.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/kyv_solve_run.h"

namespace kyv::testing {
namespace {

class KyvSolveNames : public KyvSolveModelTest {};

TEST_F(KyvSolveNames, RepeatedAndLookAlikeNamesKeepTheirOwnVariables) {
  // Names of eight or more characters that share their first eight, array
  // elements whose subscripts begin alike, a name repeated in other case and
  // one repeated further on than the nearest names.
  const Outcome run = Solve(
      "abcdefgh_1 + abcdefgh_2 + abcdefgh_1 = 7\n"
      "abcdefgh_1 = 2\n"
      "abcdefgh + 10*abcdefgi + abcdefgh = 36\n"
      "abcdefgh = 3\n"
      "u[1,10] - u[1,1] + u[1,10] = 13\n"
      "u[1,1] = 1\n"
      "Rate + 2*rate + RATE = 8\n"
      "q + a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + q = 2\n"
      "a1 = 0\na2 = 0\na3 = 0\na4 = 0\na5 = 0\na6 = 0\na7 = 0\na8 = 0\na9 = 0\n");
  ASSERT_EQ(run.status, 0) << run.output;
  // The first spelling of a name is the one shown.
  EXPECT_NE(run.output.find("Rate\t2\t\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("rate\t"), std::string::npos) << run.output;
  const auto values = Values(run.output);
  const std::pair<const char*, long double> expected[] = {
      {"abcdefgh_2", 3}, {"abcdefgi", 3}, {"u[1,10]", 7}, {"q", 1}};
  for (const auto& [name, value] : expected) {
    ASSERT_EQ(values.count(name), 1u) << name << "\n" << run.output;
    EXPECT_NEAR(static_cast<double>(values.at(name)), static_cast<double>(value), 1e-9) << name;
  }
}

TEST_F(KyvSolveNames, MainProgramAndModuleNamesStayApart) {
  // The same names in the main program before and after a module that has
  // variables of its own under them.
  const Outcome run = Solve(
      "x + k = 10\n"
      "MODULE twice(a : b)\nk = 3\nb = 2*a + k - k\nx = b + 1\nEND\n"
      "CALL twice(4 : y)\n"
      "k = 1\n"
      "z = x + k + y\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output,
            "k\t1\t\nx\t9\t\ny\t8\t\nz\t18\t\n"
            "twice\\1: a\t4\t\ntwice\\1: b\t8\t\ntwice\\1: k\t3\t\ntwice\\1: x\t9\t\n");
}

// A value line is made in place when its name and units are plain ASCII and
// converted whole otherwise: names of every short length with a Windows-1252
// letter at the start, middle or end of its tail, or none, and units with
// and without one, all print as the program's UTF-8.
TEST_F(KyvSolveNames, ValueLinesOfEveryNameLengthKeepTheirLetters) {
  std::string model;
  std::vector<std::string> lines;
  int count = 0;
  for (std::size_t length = 1; length <= 17; ++length) {
    for (const std::size_t at : {std::size_t{0}, std::size_t{1}, length / 2, length - 1}) {
      if (at >= length) continue;
      for (const bool degrees : {false, true}) {
        std::string name(length, 'q');
        std::string shown = name;
        // A name starts with a plain letter; the accented one goes after it.
        if (at > 0) {
          name[at] = '\xE9';
          shown.replace(at, 1, "\xC3\xA9");
        }
        name += std::to_string(++count);
        shown += std::to_string(count);
        model += name + " = " + std::to_string(count) + "/8 {[" + (degrees ? "\xB0" "C" : "m") + "]}\n";
        char value[32];
        std::snprintf(value, sizeof value, "%.12g", count / 8.0);
        lines.push_back(shown + "\t" + value + "\t" + (degrees ? "\xC2\xB0" "C" : "m") + "\n");
      }
    }
  }
  const Outcome run = Solve(model);
  ASSERT_EQ(run.status, 0) << run.output;
  std::size_t expectedSize = 0;
  for (const std::string& line : lines) {
    expectedSize += line.size();
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  }
  EXPECT_EQ(run.output.size(), expectedSize) << run.output;
}

}  // namespace
}  // namespace kyv::testing
