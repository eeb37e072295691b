// Models whose string table holds tens of thousands of texts, through
// kyv-solve: every string value, a variable's or a constant's, reads its own
// text however many strings the run has made.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/kyv_solve_run.h"

namespace kyv::testing {
namespace {

class KyvSolveManyStrings : public KyvSolveModelTest {
 protected:
  // A lookup file of `rows` distinct names 'r1'.. in column Name, and the
  // row number in column Value: each name takes a string of its own.
  void WriteNames(int rows) {
    std::ofstream out(dir_ / "s.txt", std::ios::binary);
    out << rows << " -2\nS0 Name\nF1 Value\n";
    for (int i = 1; i <= rows; ++i) out << "'r" << i << "'\t" << i << "\n";
  }
};

// 12,000 passes the count at which a table named by its text read as a
// variable's number; 20,001 and 65,537 pass the old constants and 16 bits.
TEST_F(KyvSolveManyStrings, LookupFileTextsLeaveEveryStringItsOwn) {
  for (const int rows : {12000, 20001, 65537}) {
    SCOPED_TRACE(rows);
    WriteNames(rows);
    const std::string last = std::to_string(rows);
    const Outcome run = Run(
        "$OPENLOOKUP 's.txt' L$\n"
        "FUNCTION first(x$)\n"
        "  IF (x$ = 'R1') THEN first := 1 ELSE first := 0\n"
        "END\n"
        "t$ = 'abcdef'\n"
        "n = STRINGLEN(t$)\n"
        "u$ = UPPERCASE$(t$)\n"
        "m = " + last + "\n"
        "v = LOOKUP(L$, m, 2)\n"
        "q$ = LOOKUP$(L$, m, 1)\n"
        "r = LOOKUP$ROW(L$, 'Name', q$)\n"
        "w = first(q$) + 10*first(LOOKUP$(L$, 1, 1))\n"
        "rows = NLOOKUPROWS('s')\n"
        "k$ = 'kPa'\n"
        "p = 10*CONVERT(k$, Pa)\n"
        "c$ = 'c'\n"
        "t = CONVERTTEMP(c$, 'K', 10)\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "c$\tc\t\n"
                          "k$\tkPa\t\n"
                          "L$\ts\t\n"
                          "m\t" + last + "\t\n"
                          "n\t6\t\n"
                          "p\t10000\tPa\n"
                          "q$\tr" + last + "\t\n"
                          "r\t" + last + "\t\n"
                          "rows\t" + last + "\t\n"
                          "t\t283.15\t\n"
                          "t$\tabcdef\t\n"
                          "u$\tABCDEF\t\n"
                          "v\t" + last + "\t\n"
                          "w\t10\t\n");
  }
}

TEST_F(KyvSolveManyStrings, MessagesOfRoutinesQuoteTheirOwnText) {
  WriteNames(20001);
  Outcome run = Run("$OPENLOOKUP 's.txt' L$\n"
                    "FUNCTION f(b$)\n"
                    "  CALL WARNING('b is XXX$', b$)\n"
                    "  f := 1\n"
                    "END\n"
                    "y = f('zzz')\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "L$\ts\t\ny\t1\t\nwarning: b is zzz\n");
  run = Run("$OPENLOOKUP 's.txt' L$\n"
            "FUNCTION f(x)\n"
            "  CALL ERROR('Stopped with x = XXXA1', x)\n"
            "  f := x\n"
            "END\n"
            "y = f(3)\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output.substr(0, run.output.find('\n') + 1), "error 100: Stopped with x = 3\n")
      << run.output;
}

// The strings a run makes count as much as those a file brings.
TEST_F(KyvSolveManyStrings, StringsMadeInALoopLeaveTheNextOneItsOwnText) {
  for (const int count : {20001, 65537}) {
    const Outcome run = Run("FUNCTION f(n)\n"
                            "  i := 0\n"
                            "  REPEAT\n"
                            "    i := i + 1\n"
                            "    s$ := STRING$(i)\n"
                            "  UNTIL i >= n\n"
                            "  f := STRINGLEN(CONCAT$('abc', 'def'))\n"
                            "END\n"
                            "y = f(" + std::to_string(count) + ")\n");
    EXPECT_EQ(run.output, "y\t6\t\n") << count;
    EXPECT_EQ(run.status, 0) << count;
  }
}

}  // namespace
}  // namespace kyv::testing
