// Lookup files and Lookup tabs read, searched, interpolated and written
// through kyv-solve.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "support/kyv_solve_run.h"

namespace kyv::testing {
namespace {

class KyvSolveLookup : public KyvSolveModelTest {
 protected:
  std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The pump curve: Q = 0, 10, 20, 30, 40 and H = 50, 48, 42, 32, 18.
  std::string Pump() {
    return WriteFile("pump.txt", "5 -2\nA3 Q\nA3 H\n0 50\n10 48\n20 42\n30 32\n40 18\n");
  }
  // Scattered points of z = x^2 + 2y, no grid; `extra` rows appended.
  std::string Surface(int rows, const std::string& extra = "") {
    static const double points[][2] = {{0, 0},     {1, 0.2},   {2, 0.1}, {0.3, 1},
                                       {1.2, 1.1}, {2.1, 0.9}, {0.1, 2}, {1, 2.2},
                                       {2, 1.8},   {3, 0.5},   {2.8, 2.5}, {0.5, 3}};
    std::string text;
    int count = 0;
    for (int i = 0; i < rows; ++i, ++count) {
      const double x = points[i][0], y = points[i][1];
      char line[80];
      std::snprintf(line, sizeof line, "%g %g %g\n", x, y, x * x + 2 * y);
      text += line;
    }
    for (char c : extra) count += c == '\n';
    return WriteFile("surf.txt",
                     std::to_string(count) + " -3\nA3 x\nA3 y\nA3 z\n" + text + extra);
  }
};

TEST_F(KyvSolveLookup, PumpCurveIsReadSearchedInterpolatedAndDifferentiated) {
  const std::string pump = Pump();
  const Outcome run = Run("a = INTERPOLATE1('pump.txt','H','Q',Q=25)\n"
                          "b = INTERPOLATE('pump.txt','H','Q',Q=25)\n"
                          "c = DIFFERENTIATE('pump.txt','H','Q',Q=25)\n"
                          "d = LOOKUPROW('pump.txt','Q',25)\n"
                          "e = LOOKUP('pump.txt', 3.5, 'H')\n"
                          "f = INTERPOLATE1('pump.txt','H','Q',Q=45)\n"
                          "g = INTERPOLATE2('pump.txt','H','Q',Q=25)\n"
                          // The column given by its value: Q where H is 45.
                          "h = INTERPOLATE1('pump.txt','H','Q',H=45)\n"
                          "k = LOOKUPCOL('pump.txt', 2, 20)\n"
                          "m = LOOKUP('pump.txt', 1.5, 1.5)\n"
                          "n = LOOKUPCELLEMPTY('pump.txt', 5, 'H')\n"
                          // Beyond both ends of row 1 (0, 50): the nearer end column.
                          "p = LOOKUPCOL('pump.txt', 1, 100)\n"
                          "r = LOOKUPROW('pump.txt', 'H', 60)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto v = Values(run.output);
  const struct {
    const char* name;
    long double value;
  } expected[] = {{"a", 37},  {"b", 37.5L}, {"c", -1},          {"d", 3.5L},
                  {"e", 37},  {"f", 11},    {"g", 37.5L},       {"h", 15},
                  {"k", 1 + 10.0L / 38},    {"m", 27},          {"n", 1},
                  {"p", 2},   {"r", 1}};
  for (const auto& e : expected) {
    ASSERT_EQ(v.count(e.name), 1u) << e.name << "\n" << run.output;
    EXPECT_NEAR(static_cast<double>(v.at(e.name)), static_cast<double>(e.value), 1E-9) << e.name;
  }
}

TEST_F(KyvSolveLookup, TableNamedByAStringVariableAndTheLookupTab) {
  Pump();
  // The file as a Lookup tab, named by the variable $OPENLOOKUP sets, and
  // the file itself named by a string variable.
  Outcome run = Run("$OPENLOOKUP 'pump.txt' T$\nF$ = 'pump.txt'\n"
                    "a = LOOKUP(T$, 2, 'H')\nb = LOOKUPROW(F$, 'H', 45)\n"
                    "c = INTERPOLATE(T$, 'H', 'Q', Q=25)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  auto v = Values(run.output);
  EXPECT_EQ(v["a"], 48);
  EXPECT_EQ(v["b"], 2.5L);
  EXPECT_NEAR(static_cast<double>(v["c"]), 37.5, 1E-12);
}

// A string with the list separator in it, saved as CSV and opened again:
// the quotes keep it one cell.
TEST_F(KyvSolveLookup, ACsvFileTheProgramSavedReadsBackWithItsStrings) {
  WriteFile("parts.txt", "2 -2\nS0 Part\nF1 Mass [kg]\n'bolt, M8'\t1.5\n'nut'\t2.5\n");
  Outcome run = Run("$OPENLOOKUP 'parts.txt' T$\n$SAVELOOKUP 'parts' 'saved.csv'\nx = 1\n");
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream saved(dir_ / "saved.csv", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "'bolt, M8',1.50000000E+00,\r\n'nut',2.50000000E+00,\r\n");
  run = Run("$OPENLOOKUP 'saved.csv' T$\nP$ = LOOKUP$(T$, 1, 1)\nm = LOOKUP(T$, 1, 2)\n"
            "n = LOOKUP(T$, 2, 2)\nQ$ = LOOKUP$(T$, 2, 1)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("P$\tbolt, M8"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Q$\tnut"), std::string::npos) << run.output;
  const auto v = Values(run.output);
  EXPECT_EQ(v.at("m"), 1.5L);
  EXPECT_EQ(v.at("n"), 2.5L);
}

// A lookup file that is not there is reported by name, whatever its form.
TEST_F(KyvSolveLookup, AMissingLookupFileOfAnyFormIsNotFound) {
  for (const char* name : {"missing.txt", "missing.csv", "missing.lkt", "Missing.TXT"}) {
    const Outcome run = Run(std::string("$OPENLOOKUP '") + name + "' T$\nx = 1\n");
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.output, std::string("error 374: File ") + name + " was not found.\n" +
                              "equation at line 1: $OPENLOOKUP '" + name + "' T$\n");
  }
}

TEST_F(KyvSolveLookup, ErrorsNameTheirCause) {
  Pump();
  WriteFile("four.txt", "4 -2\nA3 Q\nA3 H\n0 50\n10 48\n20 42\n30 32\n");
  const struct {
    const char* model;
    const char* output;
  } cases[] = {
      {"y = INTERPOLATE3('four.txt','H','Q',Q=25)\n",
       "error 325: A minimum of 5 rows is needed for cubic interpolation. Use Interpolate1 or "
       "Interpolate2 for lower order interpolation.\n"
       "equation at line 1: y = INTERPOLATE3('four.txt','H','Q',Q=25)\n"},
      // Warnings are on in the stock settings: a row outside the table stops.
      {"y = LOOKUP('pump.txt', 6, 'H')\n",
       "error 168: Row 6 is outside the range of the Lookup table.\n"
       "equation at line 1: y = LOOKUP('pump.txt', 6, 'H')\n"},
      {"y = LOOKUP('pump.txt', 1, 0)\n",
       "error 169: Column 0 is outside the range of the Lookup table.\n"
       "equation at line 1: y = LOOKUP('pump.txt', 1, 0)\n"},
      {"y = LOOKUPROW('pump.txt', 3, 25)\n",
       "error 68: The row or column referred to in the LookupCol or LookupRow command does not "
       "exist.\n"
       "equation at line 1: y = LOOKUPROW('pump.txt', 3, 25)\n"},
      {"C$ = 'Head'\ny = LOOKUP('pump.txt', 1, C$)\n",
       "error 356: A column with the name Head was not found.\n"
       "equation at line 2: y = LOOKUP('pump.txt', 1, C$)\n"},
      // No value to interpolate at: the call is malformed, whatever table
      // or column its other arguments name.
      {"y = DIFFERENTIATE('pump.txt','H','Q')\n",
       "error 377: Incorrect format for Differentiate function.\n"
       "equation at line 1: y = DIFFERENTIATE('pump.txt','H','Q')\n"},
      {"y = DIFFERENTIATE('pump.txt','H','Q',Q=)\n",
       "error 377: Incorrect format for Differentiate function.\n"
       "equation at line 1: y = DIFFERENTIATE('pump.txt','H','Q',Q=)\n"},
      {"y = INTERPOLATE('pump.txt','H','Q')\n",
       "error 377: Incorrect format for Interpolate function.\n"
       "equation at line 1: y = INTERPOLATE('pump.txt','H','Q')\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = Run(c.model);
    EXPECT_EQ(run.status, 1) << c.model;
    EXPECT_EQ(run.output, c.output) << c.model;
  }
}

// NLOOKUPROWS of a file the other table calls refuse stops with their
// message; a name that is neither a tab nor a file counts no rows.
TEST_F(KyvSolveLookup, NLookupRowsRefusesWhatTheOtherCallsRefuse) {
  WriteFile("quote.txt", "2 1\r\n'a'x\r\n'b'\r\n");
  WriteFile("short.txt", "5 1\r\n1\r\n2\r\n");
  WriteFile("wide.csv", std::string(40000, ',') + "\r\n");
  WriteFile("cut.lkt", std::string("\x06W6.481", 7) + std::string(9, '\0') + "\x01");
  for (const char* file : {"quote.txt", "short.txt", "wide.csv", "cut.lkt"}) {
    const Outcome rows = Run(std::string("n = NLOOKUPROWS('") + file + "')\n");
    const Outcome cell = Run(std::string("x = LOOKUP('") + file + "', 1, 1)\n");
    EXPECT_EQ(rows.status, 1) << file << rows.output;
    EXPECT_EQ(cell.status, 1) << file << cell.output;
    const std::string said = cell.output.substr(0, cell.output.find('\n') + 1);
    EXPECT_EQ(rows.output, said + "equation at line 1: n = NLOOKUPROWS('" + file + "')\n") << file;
  }
  const Outcome none = Run("n = NLOOKUPROWS('none.txt')\n");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.output, "n\t0\t\n");
}

TEST_F(KyvSolveLookup, ProcedureWritesLookupCells) {
  Pump();
  // The tab's cell is overwritten and read back; a $COMMON string variable
  // names the tab in a Function.
  Outcome run = Run("PROCEDURE setit(T$, x, i : y)\n"
                    "LOOKUP(T$, i, 'H') := x^2\n"
                    "y := LOOKUP(T$, i, 2) + 1\n"
                    "END\n"
                    "FUNCTION first(i)\n$COMMON S$\nfirst := LOOKUP(S$, i, 'Q')\nEND\n"
                    "$OPENLOOKUP 'pump.txt' T$\n"
                    "S$ = T$\n"
                    "CALL setit(T$, 3, 2 : z)\n"
                    "q = first(3)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  auto v = Values(run.output);
  EXPECT_EQ(v["z"], 10);
  EXPECT_EQ(v["q"], 20);

  // Each body statement is named, then the CALL that ran it.
  const std::string kCalled = "called at line 6: CALL setit(T$, 'pump.txt', 3, 2 : z)\n";
  const struct {
    const char* body;
    std::string output;
  } cases[] = {
      {"LOOKUP(T$, i+1, 2) := x\n",
       "error 167: Algebraic expressions are not allowed as arguments to the Lookup function "
       "while setting its value.  Use a variable instead.\n"
       "equation at line 2: LOOKUP(T$, i+1, 2) := x\n" +
           kCalled},
      {"LOOKUP(T$, 7, 2) := x\n",
       "error 168: Row 7 is outside the range of the Lookup table.\n"
       "equation at line 2: LOOKUP(T$, 7, 2) := x\n" +
           kCalled},
      {"LOOKUP(F$, i, 2) := x\n",
       "error 153: An error was encountered in reading a Lookup file or table.\n"
       "equation at line 2: LOOKUP(F$, i, 2) := x\n" +
           kCalled},
  };
  for (const auto& c : cases) {
    run = Run(std::string("PROCEDURE setit(T$, F$, x, i : y)\n") + c.body +
              "y := x\nEND\n$OPENLOOKUP 'pump.txt' T$\nCALL setit(T$, 'pump.txt', 3, 2 : z)\n");
    EXPECT_EQ(run.status, 1) << c.body;
    EXPECT_EQ(run.output, c.output) << c.body;
  }
}

TEST_F(KyvSolveLookup, Interpolate2DFitsScatteredRows) {
  Surface(12);
  // At a row's own point the fit gives that row's z, with all rows and with
  // the 8 nearest; between rows it is close to the surface.
  const Outcome run = Run("a = INTERPOLATE2D('surf.txt','x','y','z', x=1.2, y=1.1)\n"
                          "b = INTERPOLATE2D('surf.txt','x','y','z', x=1.2, y=1.1, 8)\n"
                          "c = INTERPOLATE2D('surf.txt','z','x','y', x=2.8, z=12.84)\n"
                          "d = INTERPOLATE2D('surf.txt','x','y','z', x=1.5, y=1.5, 8)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  auto v = Values(run.output);
  EXPECT_NEAR(static_cast<double>(v["a"]), 1.44 + 2.2, 1E-9);
  EXPECT_NEAR(static_cast<double>(v["b"]), 1.44 + 2.2, 1E-9);
  EXPECT_NEAR(static_cast<double>(v["c"]), 2.5, 1E-9);
  EXPECT_NEAR(static_cast<double>(v["d"]), 5.25, 0.1);
}

TEST_F(KyvSolveLookup, Interpolate2DRefusesTooFewAndDuplicatedRows) {
  const std::string call = "y = INTERPOLATE2D('surf.txt','x','y','z', x=1, y=1)\n";
  Surface(7);
  Outcome run = Run(call);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output,
            "error 476: A minimum of 8 points are needed for Interpolate2D.\n"
            "equation at line 1: y = INTERPOLATE2D('surf.txt','x','y','z', x=1, y=1)\n");

  Surface(8, "1.2 1.1 9\n");
  run = Run(call);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output,
            "error 301: The Interpolate2D function encountered an illegal mathematical "
            "operation.  A likely cause of this fault is a duplicated row of data in the "
            "table.  Please check the data.\n"
            "equation at line 1: y = INTERPOLATE2D('surf.txt','x','y','z', x=1, y=1)\n");

  // All values of a given column equal.
  WriteFile("flat.txt",
            "8 -3\nA3 x\nA3 y\nA3 z\n1 0 1\n1 1 2\n1 2 3\n1 3 4\n1 4 5\n1 5 6\n1 6 7\n1 7 8\n");
  run = Run("y = INTERPOLATE2D('flat.txt','x','y','z', x=1, y=1)\n");
  EXPECT_EQ(run.output,
            "error 330: There is no variability in the values of x.  Use one-dimensional "
            "interpolation.\n"
            "equation at line 1: y = INTERPOLATE2D('flat.txt','x','y','z', x=1, y=1)\n");
}

// Text cells that the text forms must quote, a text column that holds
// numbers and a row that ends in an empty cell, saved in each form and read
// back both as a Lookup tab and by calls that name the file.
TEST_F(KyvSolveLookup, OddCellsReadBackThroughEveryFormAndEveryReader) {
  WriteFile("people.txt",
            "3 -3\nS0 Name\nA3 Age\nS0 Code\n"
            "O'Neil\t41\t7\n'tab\there; a, b ''q'''\t\t'x'\n2\t-1.5E-300\t\n");
  Outcome run = Run("$OPENLOOKUP 'people.txt' T$\n$SAVELOOKUP 'people' 'p.txt'\n"
                    "$SAVELOOKUP 'people' 'p.csv'\n$SAVELOOKUP 'people' 'p.lkt'\nx = 1\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadFile("p.txt"),
            "3 -3\r\nS0 Name\r\nA3 Age\r\nS0 Code\r\n"
            "'O''Neil'\t4.10000000E+01\t'7'\t\r\n"
            "'tab\there; a, b ''q'''\t9.99000000E+3998\t'x'\t\r\n"
            "'2'\t-1.50000000E-300\t' '\t\r\n");
  const std::string reads = "A$ = LOOKUP$(T$, 1, 1)\nB$ = LOOKUP$(T$, 2, 1)\nC$ = LOOKUP$(T$, 3, 1)\n"
                            "D$ = LOOKUP$(T$, 1, 3)\na = LOOKUP(T$, 1, 2)\nb = LOOKUPCELLEMPTY(T$, 2, 2)\n"
                            "c = LOOKUP(T$, 3, 2)\nd = LOOKUPCELLEMPTY(T$, 3, 3)\nn = NLOOKUPROWS(T$)\n"
                            "e = LOOKUPCELLEMPTY(T$, 3, 1)\n";
  for (const char* file : {"people.txt", "p.txt", "p.csv", "p.lkt"}) {
    for (const bool tab : {true, false}) {
      const std::string model = tab ? std::string("$OPENLOOKUP '") + file + "' T$\n" + reads
                                    : std::string("T$ = '") + file + "'\n" + reads;
      run = Run(model);
      ASSERT_EQ(run.status, 0) << file << " " << tab << "\n" << run.output;
      EXPECT_NE(run.output.find("A$\tO'Neil\t\n"), std::string::npos) << file << tab << run.output;
      EXPECT_NE(run.output.find("B$\ttab\there; a, b 'q'\t\n"), std::string::npos) << file << tab << run.output;
      EXPECT_NE(run.output.find("C$\t2\t\n"), std::string::npos) << file << tab << run.output;
      EXPECT_NE(run.output.find("D$\t7\t\n"), std::string::npos) << file << tab << run.output;
      const auto v = Values(run.output);
      EXPECT_EQ(v.at("a"), 41) << file << tab;
      // LOOKUPCELLEMPTY gives 0 for an empty cell, 1 for one that holds something.
      EXPECT_EQ(v.at("b"), 0) << file << tab;
      EXPECT_NEAR(static_cast<double>(v.at("c") / -1.5E-300L), 1, 1E-12) << file << tab;
      EXPECT_EQ(v.at("d"), 0) << file << tab;
      EXPECT_EQ(v.at("e"), 1) << file << tab;
      EXPECT_EQ(v.at("n"), 3) << file << tab;
    }
  }
}

// A file $EXPORT wrote is a lookup file: a call that names it reads it.
TEST_F(KyvSolveLookup, AnExportedFileIsReadByTheCallsThatNameIt) {
  Outcome run = Run("a = 2\nb = a*3\nS$ = 'x, y'\n$EXPORT 'ex.txt' a, b, S$\n$EXPORT 'ex.csv' a, b, S$\n");
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* file : {"ex.txt", "ex.csv"}) {
    run = Run(std::string("F$ = '") + file + "'\nx = LOOKUP(F$, 1, 1)\ny = LOOKUP(F$, 1, 2)\n" +
              "n = NLOOKUPROWS(F$)\nT$ = LOOKUP$(F$, 1, 3)\n");
    ASSERT_EQ(run.status, 0) << file << "\n" << run.output;
    const auto v = Values(run.output);
    EXPECT_EQ(v.at("x"), 2) << file;
    EXPECT_EQ(v.at("y"), 6) << file;
    EXPECT_EQ(v.at("n"), 1) << file;
    EXPECT_NE(run.output.find("T$\tx, y\t\n"), std::string::npos) << file << run.output;
  }
}

// Text longer than a ".LKT" cell holds is refused by name and the old file
// kept; the text forms hold it whole.
TEST_F(KyvSolveLookup, ALongTextIsKeptWholeOrItsSaveRefused) {
  WriteFile("long.txt", "1 -1\nS0 Note\n'" + std::string(300, 'n') + "'\n");
  WriteFile("long.lkt", "old");
  Outcome run = Run("$OPENLOOKUP 'long.txt' T$\n$SAVELOOKUP 'long' 'long.lkt'\nx = 1\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("long.lkt was not saved: the length of the text in row 1, column 1 of the Lookup "
                            "table long is 300, and the file can hold at most 255.  Nothing was written."),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ReadFile("long.lkt"), "old");
  run = Run("$OPENLOOKUP 'long.txt' T$\n$SAVELOOKUP 'long' 'again.csv'\nx = 1\n");
  ASSERT_EQ(run.status, 0) << run.output;
  run = Run("n = STRINGLEN(LOOKUP$('again.csv', 1, 1))\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Values(run.output).at("n"), 300);
}

}  // namespace
}  // namespace kyv::testing
