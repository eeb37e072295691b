// Runs the built kyv-solve on models with directives and checks the values
// it prints and the files the end-of-run directives write.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class KyvSolveDirectives : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kyv-e2e-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Solves the model text in the scratch folder; what kyv-solve printed.
  std::string Solve(const std::string& model) {
    const std::filesystem::path file = dir_ / "model.txt";
    std::ofstream(file, std::ios::binary) << model;
    const std::string command =
        "cd '" + dir_.string() + "' && " + std::string(KYV_SOLVE) + " model.txt 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
  }

  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path dir_;
  int status_ = -1;  // of the last Solve
};

TEST_F(KyvSolveDirectives, UnitsDirectiveSetsTheSystemTheModelSees) {
  EXPECT_EQ(Solve("$UNITS ENG ATM F RAD\r\n"
                  "a = UNITSYSTEM('atm') + UNITSYSTEM('F') + UNITSYSTEM('rad')\r\n"),
            "a\t3\t\n");
}

// $CHECKUNITS ON: what the Solution window counts and the Debug window
// lists of the unit problems is said on standard error, after the values,
// and the status stands; without the directive, or with consistent units,
// nothing is said.
TEST_F(KyvSolveDirectives, CheckUnitsOnPrintsTheUnitProblems) {
  std::ofstream(dir_ / "model.VAR", std::ios::binary)
      << "L\t1\t-infinity\tinfinity\tA3\t1\tm\r\nT\t1\t-infinity\tinfinity\tA3\t1\ts\r\n"
         "W\t1\t-infinity\tinfinity\tA3\t1\tm\r\n";
  const std::string model = "w = L + t\nL = 2\nt = 3\n";
  const std::string values = "L\t2\tm\nt\t3\ts\nw\t5\tm\n";
  EXPECT_EQ(Solve("$CHECKUNITS ON\n" + model),
            values +
                "warning: 1 potential unit problem was detected.\n"
                "warning: w=L+t: The dimensions of L [m] and t [s] are inconsistent.\n");
  EXPECT_EQ(status_, 0);
  for (const std::string& quiet : {model, "$CHECKUNITS OFF\n" + model,
                                   std::string("$CHECKUNITS ON\nw = L*t/t\nL = 2\nt = 3\n")}) {
    SCOPED_TRACE(quiet);
    const std::string output = Solve(quiet);
    EXPECT_EQ(output.find("warning"), std::string::npos) << output;
  }
}

// CALL ERROR and CALL WARNING with a value are calls, whose value only fills
// the message; a MODULE call's equations are listed once, by the MODULE's
// name, with the units of the call's own variables.
TEST_F(KyvSolveDirectives, CheckUnitsListsRoutineAndModuleCallsAsWritten) {
  EXPECT_EQ(Solve("$CHECKUNITS ON\nPROCEDURE chk(x : y)\n"
                  "  IF (x > 10) THEN CALL ERROR('x is too big: XXXA1', x)\n"
                  "  IF (x > 5) THEN CALL WARNING('x is big: XXXA1', x)\n  y := x\nEND\n"
                  "CALL chk(a : b)\na = 3 {[m]}\nc = b + t\nt = 1 {[s]}\n"),
            "a\t3\tm\nb\t3\t\nc\t4\t\nt\t1\ts\n"
            "warning: 1 potential unit problem was detected.\n"
            "warning: c=b+t: The dimensions of b [dimensionless] and t [s] are inconsistent.\n");
  EXPECT_EQ(
      Solve("$CHECKUNITS ON\nMODULE pipe(L, t : w)\n  w = L + t\n  q = w*2 {[m]}\nEND\n"
            "CALL pipe(L1, t1 : w1)\nL1 = 2 {[m]}\nt1 = 3 {[s]}\nz = w1 + t1\n"),
      "L1\t2\tm\nt1\t3\ts\nw1\t5\t\nz\t8\t\npipe\\1: L\t2\tm\npipe\\1: q\t10\tm\n"
      "pipe\\1: t\t3\ts\npipe\\1: w\t5\tm\n"
      "warning: 3 potential unit problems were detected.\n"
      "warning: pipe\\1: w=w1: The dimensions of pipe\\1: w [m] and w1 [dimensionless] are "
      "inconsistent.\n"
      "warning: pipe\\1: w=L+t: The dimensions of pipe\\1: L [m] and pipe\\1: t [s] are "
      "inconsistent.\n"
      "warning: z=w1+t1: The dimensions of w1 [dimensionless] and t1 [s] are inconsistent.\n");
}

// A body's statements that subscript an array at run time have no unit
// problem of their own; a real one beside them is still said.
TEST_F(KyvSolveDirectives, CheckUnitsReadsArraysOfBodies) {
  const std::string routine =
      "$CHECKUNITS ON\nFUNCTION first(n)\n  k := 0\n  REPEAT\n    k := k + 1\n    a[k] := k*10\n"
      "  UNTIL (k = n)\n  k := 1\n  first := a[k]\nEND\ny = first(4)\n";
  EXPECT_EQ(Solve(routine), "y\t10\t\n");
  EXPECT_EQ(Solve(routine + "z = y + t\nt = 1 {[s]}\n"),
            "t\t1\ts\ny\t10\t\nz\t11\t\n"
            "warning: 1 potential unit problem was detected.\n"
            "warning: z=y+t: The dimensions of y [dimensionless] and t [s] are inconsistent.\n");
}

TEST_F(KyvSolveDirectives, ExportWritesAHeaderAndOneLineOfValuesEachSolve) {
  const std::string model = "$EXPORT 'RUN.TXT' T_out m\r\nT_out = 300.5\r\nm = 2\r\n";
  Solve(model);
  const std::string expected =
      "-1 -2\r\nA4 T_out \r\nA4 m \r\n3.00500000E+02,2.00000000E+00\r\n";
  EXPECT_EQ(Read("RUN.TXT"), expected);
  Solve(model);  // a second solve writes the file anew
  EXPECT_EQ(Read("RUN.TXT"), expected);
  // Appending adds only a data line; a variable the model lacks is left out.
  Solve("$EXPORT /A 'RUN.TXT' T_out m\r\nT_out = 1\r\n");
  EXPECT_EQ(Read("RUN.TXT"), expected + "1.00000000E+00\r\n");
  // A CSV file has no header; array ranges export element by element.
  Solve("$EXPORT 'a.csv' x[1..3]\r\nx[1] = 1\r\nx[2] = 2\r\nx[3] = 3\r\n");
  EXPECT_EQ(Read("a.csv"), "1.00000000E+00,2.00000000E+00,3.00000000E+00\r\n");
}

TEST_F(KyvSolveDirectives, ExportReportsAVariableTheModelLacksAndLeavesItOut) {
  const std::string message =
      "error 564: Variable nosuch in the $Export directive was not found.  The variable can not "
      "be exported.\n";
  const struct {
    const char* directive;
    const char* file;
    const char* bytes;
  } cases[] = {
      {"$EXPORT 'a.csv' x y nosuch", "a.csv", "1.00000000E+00,2.00000000E+00\r\n"},
      {"$EXPORT 'a.csv' nosuch x y", "a.csv", "1.00000000E+00,2.00000000E+00\r\n"},
      // The line holds as many values as the header names columns.
      {"$EXPORT 'a.txt' x nosuch y", "a.txt",
       "-1 -2\r\nA4 x \r\nA4 y \r\n1.00000000E+00,2.00000000E+00\r\n"},
  };
  for (const auto& c : cases) {
    // The solution stands: its values come first.
    EXPECT_EQ(Solve(std::string(c.directive) + "\r\nx = 1\r\ny = 2\r\n"),
              "x\t1\t\ny\t2\t\n" + message)
        << c.directive;
    EXPECT_EQ(status_, 1) << c.directive;
    EXPECT_EQ(Read(c.file), c.bytes) << c.directive;
  }
  Solve("$EXPORT 'a.csv' x y\r\nx = 1\r\ny = 2\r\n");
  EXPECT_EQ(status_, 0);
}

// A directive's file name holds any letter, blanks, apostrophes and
// brackets: a file included, values imported, a Lookup file opened and an
// export written in folders named in Cyrillic, Chinese and Greek, with a
// blank, an apostrophe or a bracket. Before, each letter Windows-1252 lacks
// was "?" ("not found"), $IMPORT cut a quoted name at its blank, $INCLUDE
// dropped its apostrophes and $OPENLOOKUP took the variable into the name.
TEST_F(KyvSolveDirectives, DirectiveFileNamesHoldEveryLetterBlankAndApostrophe) {
  for (const std::string sub :
       {"Документы", "文档", "Ωmega", "My Documents", "O'Brien", "data[old", "it's a ü"}) {
    SCOPED_TRACE(sub);
    const std::filesystem::path folder = dir_ / sub;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "inc.txt") << "x = 2\n";
    std::ofstream(folder / "vals 1.txt") << "5 3\n";
    std::ofstream(folder / "Σ table.csv") << "7\n";
    const std::string out = Solve(
        "$INCLUDE '" + sub + "/inc.txt'\n$IMPORT '" + sub + "/vals 1.txt' a, c\n$OPENLOOKUP '" +
        sub + "/Σ table.csv' T$\nb = LOOKUP(T$, 1, 1)\ny = x*a*b + c\n$EXPORT '" + sub +
        "/run Ω.csv' y\n");
    EXPECT_EQ(status_, 0) << out;
    EXPECT_NE(out.find("y\t73\t"), std::string::npos) << out;
    EXPECT_EQ(Read(sub + "/run Ω.csv"), "7.30000000E+01\r\n");
  }
}

// A text file is read whole or refused: UTF-16 without its byte-order mark
// is read as its characters, and a file holding a zero byte otherwise is
// refused with a message, by $INCLUDE and by $IMPORT. Before, the include
// stopped at the zero byte without a word and the import carried it into
// its values.
TEST_F(KyvSolveDirectives, ATextFileIsReadWholeOrRefused) {
  std::ofstream(dir_ / "be.txt", std::ios::binary) << std::string(
      "\0x\0 \0=\0 \0"
      "2\0\n\0y\0 \0=\0 \0"
      "3\0\n",
      22);
  std::ofstream(dir_ / "le.txt", std::ios::binary) << std::string("5\0\n\0", 4);
  std::string out = Solve("$INCLUDE 'be.txt'\n$IMPORT 'le.txt' a\nz = x + y + a\n");
  EXPECT_EQ(status_, 0) << out;
  EXPECT_NE(out.find("z\t10\t"), std::string::npos) << out;
  std::ofstream(dir_ / "zero.txt", std::ios::binary) << std::string("x = 2\ny = 3\0\nw = 4\n", 19);
  out = Solve("$INCLUDE 'zero.txt'\nz = x + y\n");
  EXPECT_EQ(status_, 1) << out;
  EXPECT_NE(out.find("zero.txt holds a zero byte in its line 2: it is no text file, and none of it "
                     "was taken."),
            std::string::npos)
      << out;
  out = Solve("$IMPORT 'zero.txt' a b c\nz = a + b\n");
  EXPECT_EQ(status_, 1) << out;
  EXPECT_NE(out.find("holds a zero byte in its line 2"), std::string::npos) << out;
  // The one zero byte the text model's writer ends its file with is no fault.
  std::ofstream(dir_ / "ends.txt", std::ios::binary) << std::string("6\r\n7\r\n\0", 7);
  out = Solve("$IMPORT 'ends.txt' a b\nz = a + b\n");
  EXPECT_EQ(status_, 0) << out;
  EXPECT_NE(out.find("z\t13\t"), std::string::npos) << out;
}

TEST_F(KyvSolveDirectives, ExportToAnotherExtensionWritesNothing) {
  Solve("$EXPORT 'RUN.XLS' m\r\nm = 2\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "RUN.XLS"));
}

}  // namespace
