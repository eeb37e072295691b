// Names and units of other scripts in the model file: a saved model opens
// with the guesses, limits and units its variables had, and a name too long
// for its field even in UTF-8 is named at the save, never handed to another.

#include <gtest/gtest.h>

#include <string>

#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

std::string LettersTimes(const std::string& letter, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += letter;
  return out;
}

struct SavedNameScript {
  const char* name;
  const char* letter;
};
constexpr SavedNameScript kSavedNameScripts[] = {{"plain", "d"},
                                                 {"Greek", "λ"},
                                                 {"Cyrillic", "д"},
                                                 {"Chinese", "长"},
                                                 {"beyond U+FFFF", "\U0001D70B"}};

TEST(ModelFileLetters, SavedNamesKeepTheirGuessesLimitsAndUnits) {
  for (const SavedNameScript& s : kSavedNameScripts) {
    SCOPED_TRACE(s.name);
    const bool plain = std::string(s.name) == "plain";
    MacroProgramFolder folder;
    // Each root is found from its guess, below zero, only if the guess and
    // the limits come back with the name.
    const std::string shortName = "x_" + LettersTimes(s.letter, 6);
    const std::string longName = "x_" + LettersTimes(s.letter, 28);
    const std::string units = LettersTimes(s.letter, 2) + "/s";
    folder.Write("m.txt", shortName + "^2 = 9\r\n" + longName + "^2 = 16\r\n");
    folder.Write("m.VAR", shortName + "\t-2\t-10\t0\tA3\t1\t" + units + "\r\n" + longName +
                              "\t-2\t-10\t0\tA3\t1\t" + units + "\r\n");
    folder.Write("run.emf", "OPEN m.txt\nSOLVE\nSAVE n.kyv\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;

    const Outcome run = RunCommand(std::string(KYV_SOLVE) + " '" + folder.Path("n.kyv") + "' 2>&1");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto values = Values(run.output);
    ASSERT_EQ(values.count(shortName), 1u) << run.output;
    EXPECT_NEAR(static_cast<double>(values.at(shortName)), -3.0, 1e-6) << run.output;
    EXPECT_NE(run.output.find(shortName + "\t"), std::string::npos);
    EXPECT_NE(run.output.find("\t" + units + "\n"), std::string::npos) << run.output;
    ASSERT_EQ(values.count(longName), 1u) << run.output;
    const std::string warning =
        "was saved without these names or units, too long for their "
        "fields in the file (a variable's guess, limits, units and "
        "display format go with its name): ";
    if (plain) {
      EXPECT_NEAR(static_cast<double>(values.at(longName)), -4.0, 1e-6) << run.output;
      EXPECT_EQ(r.Log.find(warning), std::string::npos) << r.Log;
    } else {
      // 28 such letters take more than the field's 30 bytes in any form.
      EXPECT_NEAR(static_cast<double>(values.at(longName)), 4.0, 1e-6) << run.output;
      EXPECT_NE(r.Log.find(warning + longName), std::string::npos) << r.Log;
    }
  }
}

// A plot's curve named by a variable whose letters its 30-byte field cannot
// hold whole is saved cut between letters, and the save says so as it says
// it of a variable's name.
TEST(ModelFileLetters, APlotNameCutAtTheSaveIsNamed) {
  for (const SavedNameScript& s : kSavedNameScripts) {
    SCOPED_TRACE(s.name);
    const bool plain = std::string(s.name) == "plain";
    MacroProgramFolder folder;
    const std::string name = "y_" + Repeated(s.letter, 14);
    folder.Write("m.txt", name + " = 2*P\r\n");
    folder.Write("run.emf", "OPEN m.txt\nNEWTABLE 'Table 1' Runs=3 P " + name +
                                "\nALTERVALUES 'Table 1' P Rows=1..3 First=10 Inc=10\n"
                                "SolveTable 'Table 1' Rows=1..3\n"
                                "NewPlot Table=PAR1 X=P Y=" +
                                name +
                                " Rows=1..3 Line=1\n"
                                "SAVE n.kyv\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
    const std::string warning =
        "n.kyv was saved without these names or units, too long for their "
        "fields in the file (a variable's guess, limits, units and "
        "display format go with its name): ";
    const std::size_t at = r.Log.find(warning);
    if (plain) {
      EXPECT_EQ(at, std::string::npos) << r.Log;
    } else {
      // The variable itself first, its name too long for its own field.
      ASSERT_NE(at, std::string::npos) << r.Log;
      const std::string named =
          r.Log.substr(at + warning.size(), r.Log.find('\n', at) - at - warning.size());
      EXPECT_EQ(named, name + ", plot Plot 1: " + name) << named;
    }
  }
}

}  // namespace
}  // namespace kyv::testing
