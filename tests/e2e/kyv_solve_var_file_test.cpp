// Variable information files through kyv-solve: the guess, the limits and
// the units of a ".VAR" file reach the variables of a text model, whether
// the file lies beside the model or an $INCLUDE names it at any line, and a
// name no equation has is reported on standard error.

#include "support/kyv_solve_run.h"

namespace kyv::testing {
namespace {

class VarFileIncludeTest : public KyvSolveModelTest {
 protected:
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
};

TEST_F(VarFileIncludeTest, TheFilesGuessLimitsAndUnitsApply) {
  // The lower limit picks the negative root; the units are printed.
  std::ofstream(dir_ / "X.VAR", std::ios::binary)
      << "X\t-5.000\t-1.0000E+01\t0.0000E+00\tA4\t1\tkPa\r\n";
  const Outcome run = Solve("X^2 = 49\n$INCLUDE " + (dir_ / "X.VAR").string());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NEAR(static_cast<double>(Values(run.output)["X"]), -7.0, 1e-6) << run.output;
  EXPECT_NE(run.output.find("\tkPa"), std::string::npos) << run.output;
}

TEST_F(VarFileIncludeTest, ATextModelTakesTheFileBesideItOrIncludedBeforeItsEquations) {
  // The guess -3 asks for the root -2; the default guess 1 finds 2.
  const std::string lines = "X\t-3\t-1.0000E+01\t1.0000E+01\tA4\t1\tkPa\r\n";
  const struct {
    const char* what;
    const char* varFile;
    const char* model;
  } cases[] = {
      {"beside the model", "model.VAR", "x^2 - 4 = 0\n"},
      {"included on the first line", "g.VAR", "$INCLUDE g.VAR\nx^2 - 4 = 0\n"},
      {"included between the equations", "g.VAR", "y = x + 1\n$INCLUDE 'g.VAR'\nx^2 - 4 = 0\n"},
      {"included after the equations", "g.VAR", "x^2 - 4 = 0\n$INCLUDE g.VAR\n"},
  };
  // An editor's byte-order mark before the first line leaves that line whole.
  for (const std::string mark : {"", "\xEF\xBB\xBF"})
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (mark.empty() ? "" : ", after a byte-order mark"));
    std::filesystem::remove(dir_ / "model.VAR");
    std::filesystem::remove(dir_ / "g.VAR");
    WriteFile(c.varFile, mark + lines);
    const Outcome run = Solve(c.model);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NEAR(static_cast<double>(Values(run.output)["x"]), -2.0, 1e-6) << run.output;
    EXPECT_NE(run.output.find("x\t-2"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\tkPa\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
  }
}

// x^2 = 4 inside a MODULE or SUBPROGRAM: the guess -3 asks for the root -2,
// the default guess 1 finds 2. A Module's output takes the guess of the
// CALL's variable; a unit's own variable is named "UNIT/name". Either reaches
// the unit wherever the file is given.
TEST_F(VarFileIncludeTest, GuessesReachTheVariablesOfModulesAndSubprogramsWhereverTheFileIsGiven) {
  const std::string guessY = "Y\t-3\t-1.0000E+01\t1.0000E+01\tA4\t1\t\r\n";
  const std::string guessX = "SQ/X\t-3\t-1.0000E+01\t1.0000E+01\tA4\t1\t\r\n";
  const std::string guessZ = "SQ/Z\t-3\t-1.0000E+01\t1.0000E+01\tA4\t1\t\r\n";
  const std::string module = "MODULE Sq(a : x)\nx^2 = a\nEND\n";
  const std::string inner = "MODULE Sq(a : x)\nz^2 = a\nx = z\nEND\n";
  const std::string subprogram = "SUBPROGRAM Sq(a : x)\nx^2 = a\nEND\n";
  const std::string call = "CALL Sq(4 : y)\n";
  const struct {
    const char* what;
    std::string varFile;  // g.VAR, included where the model says, or model.VAR beside it
    std::string lines;
    std::string model;
  } cases[] = {
      {"module output, included after the CALL", "g.VAR", guessY, module + call + "$INCLUDE g.VAR\n"},
      {"module output, included before the CALL", "g.VAR", guessY, module + "$INCLUDE g.VAR\n" + call},
      {"module output, beside the model", "model.VAR", guessY, module + call},
      {"module variable, included after the CALL", "g.VAR", guessZ, inner + call + "$INCLUDE g.VAR\n"},
      {"module variable, beside the model", "model.VAR", guessZ, inner + call},
      {"subprogram output, included after the CALL", "g.VAR", guessX, subprogram + call + "$INCLUDE g.VAR\n"},
      {"subprogram output, included first", "g.VAR", guessX, "$INCLUDE g.VAR\n" + subprogram + call},
      {"subprogram output, beside the model", "model.VAR", guessX, subprogram + call},
      {"subprogram output, included in the unit", "g.VAR", guessX,
       "SUBPROGRAM Sq(a : x)\n$INCLUDE g.VAR\nx^2 = a\nEND\n" + call},
      // A Subprogram called once: its output takes the guess of the CALL's variable.
      {"subprogram output by the CALL's variable, included after the CALL", "g.VAR", guessY,
       subprogram + call + "$INCLUDE g.VAR\n"},
      {"subprogram output by the CALL's variable, included first", "g.VAR", guessY,
       "$INCLUDE g.VAR\n" + subprogram + call},
      {"subprogram output by the CALL's variable, beside the model", "model.VAR", guessY, subprogram + call},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir_ / "model.VAR");
    std::filesystem::remove(dir_ / "g.VAR");
    WriteFile(c.varFile, c.lines);
    const Outcome run = Solve(c.model);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NEAR(static_cast<double>(Values(run.output)["y"]), -2.0, 1e-6) << run.output;
    EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
  }
  // Called twice, the Subprogram's output stands for no one variable: it
  // keeps its own guess, and each call finds the root 2 or 3 from it.
  std::filesystem::remove(dir_ / "model.VAR");
  WriteFile("g.VAR", guessY);
  const Outcome twice = Solve(subprogram + call + "CALL Sq(9 : z)\n$INCLUDE g.VAR\n");
  ASSERT_EQ(twice.status, 0) << twice.output;
  EXPECT_NEAR(static_cast<double>(Values(twice.output)["y"]), 2.0, 1e-6) << twice.output;
  EXPECT_NEAR(static_cast<double>(Values(twice.output)["z"]), 3.0, 1e-6) << twice.output;
  // A line of a unit the model does not have is reported as any other name.
  std::filesystem::remove(dir_ / "g.VAR");
  WriteFile("model.VAR", guessX + "NO/X\t-3\t-1.0000E+01\t1.0000E+01\tA4\t1\t\r\n");
  WriteFile("model.txt", subprogram + call);
  const Outcome run = RunCommand(std::string(KYV_SOLVE) + " " + (dir_ / "model.txt").string() +
                                 " 2>&1 >/dev/null");
  EXPECT_EQ(run.output, "warning: model.VAR: NO/X is in no equation, so its guess and limits were not used.\n");
}

TEST_F(VarFileIncludeTest, ANameNoEquationHasIsReportedOnStandardError) {
  WriteFile("model.VAR",
            "X\t-3\t-infinity\tinfinity\tA4\t1\t\r\nTZERO\t300\t0.0000E+00\tinfinity\tA4\t1\tK\r\n");
  WriteFile("g.VAR", "M/Y\t2\t-infinity\tinfinity\tA4\t1\t\r\nQ\t5\t-infinity\tinfinity\tA4\t1\t\r\n");
  const std::string model =
      "MODULE M(a : y)\n$INCLUDE g.VAR\ny = 2*a\nEND\n$INCLUDE g.VAR\nx^2 - 4 = 0\nCALL M(x : z)\n";
  for (const char* options : {"", "--check "}) {
    SCOPED_TRACE(options);
    const Outcome run = Run(model, options);
    ASSERT_EQ(run.status, 0) << run.output;
    if (*options == '\0') {
      EXPECT_NEAR(static_cast<double>(Values(run.output)["x"]), -2.0, 1e-6) << run.output;
    }
    const Outcome errors = RunCommand(std::string(KYV_SOLVE) + " " + options +
                                      (dir_ / "model.txt").string() + " 2>&1 >/dev/null");
    // Y is the module's, and the module's own $INCLUDE gave it.
    EXPECT_EQ(errors.output,
              "warning: g.VAR: Q is in no equation, so its guess and limits were not used.\n"
              "warning: model.VAR: TZERO is in no equation, so its guess and limits were not used.\n");
  }
}

// A limit written INF, as the Variable Information dialog takes it, is
// infinite; a line that does not read is named and left out, and the lines
// after it still give their guesses.
TEST_F(VarFileIncludeTest, InfIsInfiniteAndALineThatDoesNotReadIsLeftOut) {
  WriteFile("model.VAR",
            "X\t-5\t-INF\tINF\tA4\t1\tkPa\r\n"
            "Z\t-3\t-inf\tten\tA4\t1\t\r\n"
            "Y\t-3\t-infinity\tinfinity\tA4\t1\tm\r\n");
  const Outcome run = Run("X^2 = 49\nY^2 = 4\nZ^2 = 1\n");
  ASSERT_EQ(run.status, 0) << run.output;
  auto values = Values(run.output);
  EXPECT_NEAR(static_cast<double>(values["X"]), -7.0, 1e-6) << run.output;
  EXPECT_NEAR(static_cast<double>(values["Y"]), -2.0, 1e-6) << run.output;
  EXPECT_NEAR(static_cast<double>(values["Z"]), 1.0, 1e-6) << run.output;
  EXPECT_NE(run.output.find("\tm\n"), std::string::npos) << run.output;
  const Outcome errors =
      RunCommand(std::string(KYV_SOLVE) + " " + (dir_ / "model.txt").string() + " 2>&1 >/dev/null");
  EXPECT_EQ(errors.output,
            "warning: Line 2 of model.VAR could not be read, so it was left out: "
            "Z\t-3\t-inf\tten\tA4\t1\t\n");
}

// Units and lines are as long in letters of any script as in Latin ones: 30
// letters of units are read whole (one more is cut between letters), and a
// string's line longer than 255 bytes but not letters is read.
TEST_F(VarFileIncludeTest, UnitsAndLinesCountLettersOfEveryScript) {
  for (const char* letter : {"d", "\u03BB", "\u0434", "\u957F", "\U0001D70B"}) {
    SCOPED_TRACE(letter);
    std::string units, text;
    for (int i = 0; i < 31; ++i) units += letter;
    for (int i = 0; i < 200; ++i) text += letter;
    WriteFile("model.VAR", "X\t-5\t-1.0E+01\t0\tA4\t1\t" + units + "\r\nS$\t" + text +
                               "\t-inf\tinf\tA3\t0\t\r\n");
    const Outcome run = Run("X^2 = 49\nS$ = 'a'\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NEAR(static_cast<double>(Values(run.output)["X"]), -7.0, 1e-6) << run.output;
    const std::string kept = units.substr(0, units.size() / 31 * 30);
    EXPECT_NE(run.output.find("\t" + kept + "\n"), std::string::npos) << run.output;
    // Neither line is left out.
    EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
  }
}

// A display format of the other kind is not taken: a number shown in the
// style of a string would show another value, a string in a number's style
// its index. The file's other fields still apply.
TEST_F(VarFileIncludeTest, AFormatOfTheOtherKindIsNotTaken) {
  WriteFile("model.VAR", "X\t1\t-1.0000E+10\t1.0000E+10\tS4\t1\tkPa\r\n"
                         "U$\t1\t-1.0000E+10\t1.0000E+10\tA4\t1\t\r\n");
  const Outcome run = Run("x = 2\nu$ = 'abc'\n", "--solution-file " + (dir_ / "sol.txt").string() + " ");
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream in(dir_ / "sol.txt", std::ios::binary);
  std::stringstream saved;
  saved << in.rdbuf();
  EXPECT_EQ(saved.str(), "u$=abc \r\nx=2 [kPa]\r\n\r\n");
}

}  // namespace
}  // namespace kyv::testing
