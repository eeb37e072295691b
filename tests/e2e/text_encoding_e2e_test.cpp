// Text models written in UTF-8 (as editors of today write them) or in
// Windows-1252, read by kyv-solve, by $INCLUDE and by macro lines played by
// the whole program, and saved again: what is printed, logged and written.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

using TextEncodingKyvSolve = KyvSolveModelTest;

constexpr const char* kUtf8ByteOrderMark = "\xEF\xBB\xBF";

TEST_F(TextEncodingKyvSolve, AUtf8ModelIsReadAsItsCharactersAndAWindows1252OneAsBefore) {
  // kyv-solve prints in UTF-8 whatever the model was written in.
  const std::string muller = "n\t6\t\ns$\tM\xC3\xBCller\t\n";
  struct Case {
    const char* what;
    std::string model;
    std::string include;
    std::string output;
  } cases[] = {
      {"UTF-8", "s$ = 'M\xC3\xBCller'\nn = STRINGLEN(s$)\n", "", muller},
      {"UTF-8 with its mark", std::string(kUtf8ByteOrderMark) + "s$ = 'M\xC3\xBCller'\nn = STRINGLEN(s$)\n", "",
       muller},
      {"Windows-1252", "s$ = 'M\xFCller'\nn = STRINGLEN(s$)\n", "", muller},
      {"an included UTF-8 file", "$INCLUDE inc.txt\nn = STRINGLEN(s$)\n",
       std::string(kUtf8ByteOrderMark) + "s$ = 'M\xC3\xBCller'\n", muller},
      {"an included Windows-1252 file", "$INCLUDE inc.txt\nn = STRINGLEN(s$)\n",
       "s$ = 'M\xFCller'\n", muller},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.include.empty()) std::ofstream(dir_ / "inc.txt", std::ios::binary) << c.include;
    const Outcome run = Solve(c.model);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, c.output);
  }
}

TEST_F(TextEncodingKyvSolve, ACharacterWindows1252CannotHoldIsReadAsAQuestionMarkWithAWarning) {
  Outcome run = Solve("s$ = '\xCE\xB1-M\xC3\xBCller'\nn = STRINGLEN(s$)\n");
  EXPECT_EQ(run.status, 0);
  const std::string path = (dir_ / "model.txt").string();
  EXPECT_EQ(run.output, "warning: " + path +
                            " holds 1 character(s) that Windows-1252 cannot hold.  Each was read as "
                            "a question mark.\nn\t8\t\ns$\t?-M\xC3\xBCller\t\n");

  std::ofstream(dir_ / "inc.txt", std::ios::binary) << "s$ = '\xE2\x86\x92 M\xC3\xBCller'\n";
  run = Solve("$INCLUDE inc.txt\nn = STRINGLEN(s$)\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "n\t8\t\ns$\t? M\xC3\xBCller\t\nwarning: inc.txt holds 1 character(s) that Windows-1252 "
            "cannot hold.  Each was read as a question mark.\n");
}

// A macro opens a UTF-8 model, solves it and saves it: the saved text form
// is Windows-1252, and what could not be held is said when it is read and
// when the save writes question marks in its place.
TEST(TextEncodingMacro, OpenSolveAndSaveOfAUtf8Model) {
  MacroProgramFolder folder;
  folder.Write("m.txt",
               std::string(kUtf8ByteOrderMark) + "s$ = 'M\xC3\xBCller' {\xCE\xB1}\r\nn = STRINGLEN(s$)\r\n");
  folder.Write("run.emf", "OPEN m.txt\nSOLVE\nSaveSolution sol.txt\nSAVE m.txt\nSAVE again.txt\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_NE(folder.Read("sol.txt").find("n=6"), std::string::npos) << folder.Read("sol.txt");
  EXPECT_NE(folder.Read("sol.txt").find("M\xFCller"), std::string::npos) << folder.Read("sol.txt");
  const std::string saved = std::string("{$DS.}s$ = 'M\xFCller' {?}\r\nn = STRINGLEN(s$)\r\n") + '\0';
  EXPECT_EQ(folder.Read("m.txt"), saved);
  EXPECT_EQ(folder.Read("again.txt"), saved);
  EXPECT_NE(r.Log.find("Opening m.txt\n*** Warning *** m.txt holds 1 character(s) that Windows-1252 "
                       "cannot hold.  Each was read as a question mark.\n"),
            std::string::npos)
      << r.Log;
  EXPECT_NE(r.Log.find("Saving m.txt\n*** Warning *** 1 character(s) that Windows-1252 cannot hold "
                       "were read as question marks.  m.txt was saved with the question marks in "
                       "their place.\nSaving again.txt\n"),
            std::string::npos)
      << r.Log;
}

// The value lines are gathered and written in pieces: lines in UTF-8 and
// plain ones, each on either side of where a piece ends, come out whole and
// in their order (the names' alphabetical one).
TEST_F(TextEncodingKyvSolve, ManyValueLinesComeOutWholeInTheirOrder) {
  std::string model;
  std::map<std::string, std::string> lines;
  for (int i = 1; i <= 2500; ++i) {
    const std::string n = std::to_string(i);
    model += "s" + n + "$ = 'M\xFCller " + n + "'\nx" + n + " = " + n + "\n";
    lines["s" + n + "$"] = "s" + n + "$\tM\xC3\xBCller " + n + "\t\n";
    lines["x" + n] = "x" + n + "\t" + n + "\t\n";
  }
  std::string expected;
  for (const auto& [name, line] : lines) expected += line;
  const Outcome run = Solve(model);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, expected);
}

}  // namespace
}  // namespace kyv::testing
