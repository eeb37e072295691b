// Macros played with nobody at the screen over models in the states that
// make a command ask (changed, kept as text, saved, with tables): every run
// must end by itself, and each command takes the answer an unattended run gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

TEST(MacroUnattendedE2E, CommandsThatWouldAskEndTheRunByThemselves) {
  const struct {
    const char* name;
    const char* macro;
  } cases[] = {
      {"new after opening a text model", "OPEN m.txt\nNEW\nSOLVE\n"},
      {"new after solving a text model", "OPEN m.txt\nSOLVE\nSAVESOL x.txt\nNEW\n"},
      {"new after saving the text model as .kyv", "OPEN m.txt\nSOLVE\nSAVE m2.kyv\nNEW\n"},
      {"new after solving a .kyv model", "OPEN k.kyv\nSOLVE\nNEW\n"},
      {"open over a changed model", "OPEN k.kyv\nSOLVE\nOPEN m.txt\nSOLVE\n"},
      {"new over a model with tables",
       "OPEN t.txt\nNEWTABLE 'T1' 3 x y\nALTERVALUES 'T1' x Rows=1..3 First=1 Inc=1\n"
       "SOLVETABLE 'T1'\nNEWLOOK 'L1' ROWS 2 COLS 2\nNEW\n"},
      {"a table of the same name again", "OPEN m.txt\nNEWTABLE 'T1' 2 x\nNEWTABLE 'T1' 2 x\nSOLVE\n"},
      {"guesses reset and updated", "OPEN m.txt\nSOLVE\nRESETGUESS\nUPDATEGUESS\nSOLVE\n"},
      {"merge into a changed model", "OPEN k.kyv\nMERGE m.txt\nNEW\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MacroProgramFolder folder;
    folder.Write("m.txt", "x = 2\ny = x^2 + 1\n");
    folder.Write("t.txt", "y = x^2 + 1\n");
    folder.Write("make.emf", "OPEN m.txt\nSOLVE\nSAVE k.kyv\n");
    ASSERT_EQ(folder.Play("make.emf").ExitCode, 0);
    // The last line marks the end of the run; after NEW there is no Solution
    // to save, but the (empty) model can be.
    folder.Write("run.emf", std::string(c.macro) + "SAVE end.txt\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    // 124 is the time limit's: the run waited for an answer.
    EXPECT_EQ(r.ExitCode, 0) << r.Log << r.Errors;
    EXPECT_TRUE(std::filesystem::exists(folder.Path("end.txt"))) << r.Log;
    // Nothing was saved over the models by an answer nobody gave.
    EXPECT_EQ(folder.Read("m.txt"), "x = 2\ny = x^2 + 1\n");
  }
}

// QUIT in the middle of a run over a changed model ends the program without
// a question and without saving.
TEST(MacroUnattendedE2E, QuitOverAChangedModelEnds) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "x = 2\n");
  folder.Write("run.emf", "OPEN m.txt\nSOLVE\nQUIT\nSAVESOL after.txt\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_TRUE(r.ExitCode == 0 || r.ExitCode == 1 || r.ExitCode == 2) << r.ExitCode;
  EXPECT_EQ(folder.Read("m.txt"), "x = 2\n");
}

}  // namespace
}  // namespace kyv::testing
