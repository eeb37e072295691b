// Runs with nobody at the screen, through the whole program and kyv-solve:
// lookup files read again when they change, file names of macro lines in
// the case they are written, the iteration-limit stop and the start-up
// warnings of kyv-solve.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

namespace fs = std::filesystem;

// Two lookup files, a model that opens both, solved and saved by a macro;
// then the second file changes and the saved model is solved again, by
// kyv-solve and by a macro: the changed table replaces its old copy and
// the other table stays.
TEST(UnattendedRunsE2E, AChangedLookupFileReplacesOnlyItsOwnTable) {
  MacroProgramFolder folder;
  folder.Write("first.txt", "2 2\n1 10\n2 20\n");
  folder.Write("second.txt", "2 2\n1 100\n2 200\n");
  folder.Write("m.txt",
               "$OPENLOOKUP 'first.txt' A$\n$OPENLOOKUP 'second.txt' B$\n"
               "a = Lookup(A$, 2, 'Column2')\nb = Lookup(B$, 2, 'Column2')\n");
  folder.Write("save.emf", "OPEN m.txt\nSOLVE\nSAVESOL before.txt\nSAVE m.kyv\n");
  TMacroProgramResult r = folder.Play("save.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Log;
  auto before = SolutionValues(folder.Read("before.txt"));
  EXPECT_EQ(before["a"], 20);
  EXPECT_EQ(before["b"], 200);

  folder.Write("second.txt", "2 2\n1 100\n2 222\n");
  const fs::path second = folder.Path("second.txt");
  fs::last_write_time(second, fs::last_write_time(second) + std::chrono::seconds(10));

  const Outcome solved = RunCommand(std::string(KYV_SOLVE) + " '" + folder.Path("m.kyv") + "' 2>&1");
  ASSERT_EQ(solved.status, 0) << solved.output;
  auto v = Values(solved.output);
  EXPECT_EQ(v["a"], 20);
  EXPECT_EQ(v["b"], 222);

  folder.Write("again.emf", "OPEN m.kyv\nSOLVE\nSAVESOL after.txt\nSAVE m2.kyv\n");
  r = folder.Play("again.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Log;
  EXPECT_EQ(r.Log.find("*** Error ***"), std::string::npos) << r.Log;
  auto after = SolutionValues(folder.Read("after.txt"));
  EXPECT_EQ(after["a"], 20);
  EXPECT_EQ(after["b"], 222);
  // Both tables were saved with the model: solved once more, unchanged files.
  const Outcome again = RunCommand(std::string(KYV_SOLVE) + " '" + folder.Path("m2.kyv") + "' 2>&1");
  ASSERT_EQ(again.status, 0) << again.output;
  v = Values(again.output);
  EXPECT_EQ(v["a"], 20);
  EXPECT_EQ(v["b"], 222);
}

// File names on macro lines keep their case; another case is matched only
// where the name as written does not exist, folder by folder.
TEST(UnattendedRunsE2E, MacroFileNamesKeepTheirCase) {
  MacroProgramFolder folder;
  fs::create_directories(folder.Path("Data/Sub"));
  folder.Write("Data/Sub/Pump.txt", "2 -2\nA3 Q\nA3 H\n0 50\n10 48\n");
  folder.Write("Data/Sub/Model.txt", "$OPENLOOKUP 'Data/Sub/Pump.txt' T$\nh = Lookup(T$, 2, 'H')\n");
  const std::string absolute = folder.Path("Data/Sub/Pump.txt");
  struct Case {
    std::string lines;
    std::vector<std::string> made;  // files the lines must write, in this case
    std::string logged;              // a log line they must give
  };
  const std::vector<Case> cases = {
      {"OPENLOOK Data/Sub/Pump.txt\nSAVELOOK Data/Sub/Look.txt\n", {"Data/Sub/Look.txt"},
       "Opening Lookup File Data/Sub/Pump.txt\n"},
      // What Open Lookup Table records: the dialog's full path.
      {"OpenLookup " + absolute + "\nSAVELOOK Data/Sub/Look.csv\n", {"Data/Sub/Look.csv"},
       "Opening Lookup File " + absolute + "\n"},
      // No folder "data": the folders are matched without regard to case.
      {"openlook data/sub/pump.txt\nSAVELOOK Data/Sub/Look.lkt\n", {"Data/Sub/Look.lkt"},
       "Opening Lookup File data/sub/pump.txt\n"},
      {"OPEN Data/Sub/Model.txt\nSOLVE\nSAVE Data/Sub/Saved.kyv\nSAVESOL Data/Sub/Sol.txt\n",
       {"Data/Sub/Saved.kyv", "Data/Sub/Sol.txt"}, "Saving Data/Sub/Saved.kyv\n"},
      {"OPEN data/SUB/model.TXT\nMERGE Data/Sub/Model.txt\nSAVE Data/Sub/Merged.kyv\n",
       {"Data/Sub/Merged.kyv"}, "Opening data/SUB/model.TXT\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    folder.Write("run.emf", c.lines);
    const TMacroProgramResult r = folder.Play("run.emf");
    EXPECT_EQ(r.ExitCode, 0) << r.Log;
    EXPECT_EQ(r.Log.find("*** Error ***"), std::string::npos) << r.Log;
    EXPECT_NE(r.Log.find(c.logged), std::string::npos) << r.Log;
    for (const std::string& name : c.made) {
      EXPECT_TRUE(fs::is_regular_file(folder.Path(name))) << name;
      std::string upper = name;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_FALSE(fs::exists(folder.Path(upper))) << upper;
      fs::remove(folder.Path(name));
    }
  }
  // A name that matches nothing in any case still says so, with the name as written.
  folder.Write("run.emf", "OPENLOOK Data/Nowhere/Pump.txt\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_NE(r.Log.find("A Lookup table or file with name Data/Nowhere/Pump.txt was not found."),
            std::string::npos)
      << r.Log;
}

// A text with an apostrophe typed into a Lookup cell by a macro, saved in
// both text forms and opened again: each reads back as written, all four
// columns of the CSV file too.
TEST(UnattendedRunsE2E, AnApostropheInALookupCellSurvivesSaveAndOpen) {
  MacroProgramFolder folder;
  folder.Write("people.txt", "1 -4\nS0 Name\nA3 Age\nA3 Height\nA3 Mass\n'Smith'\t41\t1.8\t80\n");
  folder.Write("run.emf",
               "OPENLOOK people.txt\nLOOKUP['people',1,1]=O'Neil\nSAVELOOK p1.txt\nSAVELOOK p2.csv\n"
               "OPENLOOK p1.txt\nSAVELOOK r1.txt\nOPENLOOK p2.csv\nSAVELOOK r2.csv\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 0) << r.Log;
  EXPECT_EQ(r.Log.find("*** Error ***"), std::string::npos) << r.Log;
  EXPECT_EQ(folder.Read("p2.csv"), "'O''Neil',4.10000000E+01,1.80000000E+00,8.00000000E+01,\r\n");
  EXPECT_NE(folder.Read("p1.txt").find("\r\n'O''Neil'\t4.10000000E+01\t"), std::string::npos)
      << folder.Read("p1.txt");
  EXPECT_EQ(folder.Read("r1.txt"), folder.Read("p1.txt"));
  EXPECT_EQ(folder.Read("r2.csv"), folder.Read("p2.csv"));
}

// The solve that reaches the iteration limit says so, whatever asked for it.
TEST(UnattendedRunsE2E, TheIterationLimitIsReportedAsSuch) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "x^2 + y^2 = 25\nx*y = 12\n");
  folder.Write("t.txt", "x^2 + y^2 = r\nx*y = 12\n");
  folder.Write("w.txt", "x^2 + y^2 = 25 + w\nx*y = 12\nS = (w - 1)^2 + x\n");
  // Nobody can answer the question that follows in the window.
  const std::string limit = "The problem failed to converge in the allowable number of iterations.";
  struct Case {
    std::string lines;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {"OPEN m.txt\nSTOPCRIT IT 2\nSOLVE\n", "*** Error *** " + limit + "\n"},
      {"OPEN t.txt\nSTOPCRIT IT 2\nNEWTABLE 'T' Runs=2 r x y\nALTERVALUES 'T' r Rows=1..2 First=25 Inc=1\n"
       "SOLVETABLE 'T'\n",
       "*** Error *** Run 1" + limit.substr(11) + "\n"},
      {"OPEN w.txt\nSTOPCRIT IT 2\nVARINFO w LOWER=0 UPPER=5\nMINIMIZE S w\n", "*** Error *** " + limit + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    folder.Write("run.emf", c.lines + "SAVE never.kyv\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    EXPECT_NE(r.Log.find(c.logged), std::string::npos) << r.Log;
    EXPECT_EQ(r.Log.find("cancelled"), std::string::npos) << r.Log;
    EXPECT_FALSE(fs::exists(folder.Path("never.kyv")));
  }
}

// The smaller macro lines: a table number beyond the window ends PRINT
// quietly, a string cell keeps the case it is written in, a series through
// zero meets 0, and the units of DEFVARINFO are set apart in the log.
TEST(UnattendedRunsE2E, TableAndVariableLinesWriteWhatTheySay) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "y = 2*x\nS$ = 'none'\n");
  folder.Write("run.emf",
               "OPEN m.txt\nCHECK\nNEWTABLE 'A' Runs=7 x y\n"
               "ALTERVALUES 'A' x Rows=1..7 First=-0.3 Inc=0.1\n"
               "SOLVETABLE 'A'\nSAVETABLE a.txt\n"
               "DEFVARINFO P UNITS='kPa' UPPER=50\n"
               "PRINTSETUP PRINTER='PDF file'\nPRINT EQU PAR1 PAR2\nSAVE after.kyv\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 0) << r.Log;
  EXPECT_NE(r.Log.find("Setting Default VarInfo for P  Units=kPa  Upper=50  \n"), std::string::npos) << r.Log;
  EXPECT_NE(r.Log.find("Printing  EQU PAR1\n"), std::string::npos) << r.Log;
  EXPECT_TRUE(fs::exists(folder.Path("after.kyv")));
  const std::string table = folder.Read("a.txt");
  // Run 4 of -0.3, -0.2, ... is 0, and y = 2*x with it.
  EXPECT_NE(table.find("\n 0.00000E+0000\t 0.00000E+0000"), std::string::npos) << table;
  const auto solved = RunCommand(std::string(KYV_SOLVE) + " --solve-table '" + folder.Path("after.kyv") + "' 2>&1");
  ASSERT_EQ(solved.status, 0) << solved.output;
  EXPECT_NE(solved.output.find("\n4\t0\t0\n"), std::string::npos) << solved.output;
}

TEST(UnattendedRunsE2E, AStringCellKeepsTheCaseItIsWrittenIn) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "U$ = S$\n");
  folder.Write("run.emf",
               "OPEN m.txt\nCHECK\nNEWTABLE 'T' Runs=2 S$ U$\nPARAMETRIC['T',1,1]=abc\n"
               "parametric['t',2,1]=MiXeD\nSAVETABLE t.txt\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 0) << r.Log;
  const std::string table = folder.Read("t.txt");
  EXPECT_NE(table.find("abc"), std::string::npos) << table;
  EXPECT_NE(table.find("MiXeD"), std::string::npos) << table;
  EXPECT_EQ(table.find("ABC"), std::string::npos) << table;
}

// What the program shows at start is said by kyv-solve on standard error;
// the solve goes on.
TEST(UnattendedRunsE2E, KyvSolveWarnsOfWhatTheProgramShowsAtStart) {
  MacroProgramFolder folder;
  const fs::path program = folder.Path("program");
  fs::create_directories(program / "USERLIB");
  const fs::path stock = fs::path(KYV_SOLVE).parent_path();
  for (const char* name : {"KYV.DFT", "UNITS.TXT"})
    if (fs::exists(stock / name)) fs::copy_file(stock / name, program / name);
  folder.Write("program/Constants.txt", "g#\tgravity\t9.80665\tm/s^2\t32.174\tft/s^2\nbroken line\n");
  for (const char* name : {"ONE.IDG", "TWO.IDG"})
    fs::copy_file(fs::path(KYV_TEST_FIXTURES) / "idealgas" / "CONSTCP.IDG", program / "USERLIB" / name);
  folder.Write("m.txt", "x = 2\n");
  const std::string command = std::string(KYV_SOLVE) + " --program-dir '" + program.string() + "' '" +
                              folder.Path("m.txt") + "'";
  const Outcome out = RunCommand(command + " 2>/dev/null");
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.output, "x\t2\t\n");
  const Outcome both = RunCommand(command + " 2>&1 >/dev/null");
  EXPECT_NE(both.output.find("warning 491: Format error encountered while reading the Constants.Txt file.  "
                             "The offending line is broken line\n"),
            std::string::npos)
      << both.output;
  EXPECT_NE(both.output.find("warning 651: Attempted duplication of property data for fluid ConstCp.  "
                             "Please remove this file from USERLIB folder.\n"),
            std::string::npos)
      << both.output;
}

}  // namespace
}  // namespace kyv::testing
