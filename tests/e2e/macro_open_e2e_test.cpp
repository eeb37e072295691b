// Models opened by macro lines, played by the whole program with nobody at
// the screen: an OPEN reads and checks the model as File > Open does, leaves
// the working folder alone, and a model it cannot take stops the run.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/command_output.h"
#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

constexpr const char* kPumpModel = "MODULE PUMP(a : W)\nW = a*2\nEND\nCALL PUMP(3 : w1)\n";

// The module section and everything after it: from the last place the
// module's name is written.
std::string FromModuleSection(const std::string& bytes) { return bytes.substr(bytes.rfind("PUMP")); }

TEST(MacroOpenE2E, AModelOpenedAndSavedAgainKeepsItsModulesAndTheirUnits) {
  MacroProgramFolder folder;
  folder.Write("m.txt", kPumpModel);
  folder.Write("first.emf", "OPEN m.txt\nSOLVE\nVARINFO PUMP/W UNITS='kW'\nSAVE a1.kyv\n");
  folder.Write("second.emf", "OPEN a1.kyv\nSAVE a2.kyv\n");
  const TMacroProgramResult first = folder.Play("first.emf");
  ASSERT_EQ(first.ExitCode, 0) << first.Errors << first.Log;
  const TMacroProgramResult second = folder.Play("second.emf");
  ASSERT_EQ(second.ExitCode, 0) << second.Errors << second.Log;

  const std::string a1 = folder.Read("a1.kyv");
  const std::string a2 = folder.Read("a2.kyv");
  EXPECT_EQ(a2.size(), a1.size());
  EXPECT_TRUE(FromModuleSection(a2) == FromModuleSection(a1));
  const Outcome solved = RunCommand(std::string(KYV_SOLVE) + " " + folder.Path("a2.kyv"));
  EXPECT_EQ(solved.status, 0) << solved.output;
  EXPECT_NE(solved.output.find("PUMP\\1: W\t6\tkW\n"), std::string::npos) << solved.output;
}

// A model file keeps a string the equations compute only as an index into
// the writing run's strings: opened, such a model shows and saves those
// strings as not yet solved (never "??" or another run's text beside the
// numbers), says why, and saves before the next solve write back the bytes
// the file held. Typed strings and numbers are kept.
TEST(MacroOpenE2E, ComputedStringsWaitForTheNextSolveAndSavesKeepWhatTheFileHeld) {
  const std::string model =
      "MODULE Tag(a$ : b$)\nb$ = CONCAT$(a$, '-m')\nEND\n"
      "SUBPROGRAM Lab(c$ : d$)\nd$ = CONCAT$(c$, '-s')\nEND\n"
      "s$ = 'abc'\nt$ = CONCAT$(s$, '-a')\nCALL Tag(s$ : u$)\nCALL Lab(t$ : w$)\nx = 3\ny = x^2\n";
  const std::string solved =
      "Tag\\1: a$=abc \r\nTag\\1: b$=abc-m \r\ns$=abc \r\nt$=abc-a \r\n"
      "u$=abc-m \r\nw$=abc-a-s \r\nx=3 \r\ny=9 \r\n\r\n";
  MacroProgramFolder folder;
  folder.Write("m.txt", model);
  folder.Write("first.emf", "OPEN m.txt\nSOLVE\nSAVE m1.kyv\nSaveSolution s1.txt\n");
  folder.Write("again.emf",
               "OPEN m1.kyv\nSAVE m2.kyv\nOPEN m2.kyv\nSAVE m3.kyv\nSOLVE\nSaveSolution s4.txt\n");
  folder.Write("opened.emf", "OPEN m1.kyv\nSaveSolution s2.txt\n");
  const TMacroProgramResult first = folder.Play("first.emf");
  ASSERT_EQ(first.ExitCode, 0) << first.Errors << first.Log;
  const TMacroProgramResult again = folder.Play("again.emf");
  ASSERT_EQ(again.ExitCode, 0) << again.Errors << again.Log;
  const std::string names = "Tag\\1: a$, Tag\\1: b$, t$, u$, w$";
  EXPECT_NE(again.Log.find("m1.kyv does not keep the text of " + names +
                           ", which its solve computed: the model opens unsolved, and Solve "
                           "computes the text again.\n"),
            std::string::npos)
      << again.Log;
  // Its solution is saved as its Solution window shows it: the numbers and
  // typed strings as solved, the computed strings not yet.
  const TMacroProgramResult opened = folder.Play("opened.emf");
  EXPECT_EQ(opened.ExitCode, 0) << opened.Errors << opened.Log;
  EXPECT_EQ(folder.Read("s2.txt"),
            "Tag\\1: a$= \r\nTag\\1: b$= \r\ns$=abc \r\nt$= \r\nu$= \r\nw$= \r\nx=3 \r\ny=9 "
            "\r\n\r\n");

  EXPECT_EQ(folder.Read("s1.txt"), solved);
  EXPECT_EQ(folder.Read("s4.txt"), solved);
  // Saved and opened again with nothing changed: the same bytes.
  const std::string m2 = folder.Read("m2.kyv");
  ASSERT_FALSE(m2.empty());
  EXPECT_TRUE(folder.Read("m3.kyv") == m2);
  // Each string's stored value is the one the solved model wrote, not 1.
  const std::string m1 = folder.Read("m1.kyv");
  for (const std::string name : {"t$", "u$", "w$"}) {
    SCOPED_TRACE(name);
    const std::size_t at1 = m1.find(name);
    const std::size_t at2 = m2.find(name);
    ASSERT_NE(at1, std::string::npos);
    ASSERT_NE(at2, std::string::npos);
    EXPECT_EQ(m2.substr(at2, 30), m1.substr(at1, 30));
  }
  // kyv-solve solves what it opens: the strings are there again; without
  // a solve it writes the solution the file kept, as SAVESOL does.
  const Outcome run = RunCommand(std::string(KYV_SOLVE) + " " + folder.Path("m2.kyv"));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("t$\tabc-a\t\n"), std::string::npos) << run.output;
  const Outcome check = RunCommand(std::string(KYV_SOLVE) + " --check --solution-file " +
                                   folder.Path("k.txt") + " " + folder.Path("m1.kyv"));
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(folder.Read("k.txt"), folder.Read("s2.txt"));
}

TEST(MacroOpenE2E, TheVariableInformationBesideAModelFileComesWithItInTheProgramAndInKyvSolve) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "X^2 = 49\n");
  folder.Write("save.emf", "OPEN m.txt\nCHECK\nSAVE m.kyv\n");
  ASSERT_EQ(folder.Play("save.emf").ExitCode, 0);
  // The lower limit picks the negative root; the units are shown.
  folder.Write("m.VAR", "X\t-5.000\t-1.0000E+01\t0.0000E+00\tA4\t1\tkPa\r\n");
  folder.Write("solve.emf", "OPEN m.kyv\nSOLVE\nSaveSolution sol.txt\n");
  const TMacroProgramResult r = folder.Play("solve.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_NE(folder.Read("sol.txt").find("X=-7 [kPa]"), std::string::npos) << folder.Read("sol.txt");
  const Outcome solved = RunCommand(std::string(KYV_SOLVE) + " " + folder.Path("m.kyv"));
  ASSERT_EQ(solved.status, 0) << solved.output;
  EXPECT_NEAR(static_cast<double>(Values(solved.output)["X"]), -7.0, 1e-6) << solved.output;
  EXPECT_NE(solved.output.find("\tkPa"), std::string::npos) << solved.output;
}

// The text model the program writes ends with a zero byte after its last
// line; the readers of text lines take that file as OPEN does, a zero byte
// anywhere else still being refused.
TEST(MacroOpenE2E, ATextModelTheProgramSavedIsIncludedByAnotherModel) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "x = 2\ny = x*3\n");
  folder.Write("save.emf", "OPEN m.txt\nSAVE saved.txt\n");
  ASSERT_EQ(folder.Play("save.emf").ExitCode, 0);
  ASSERT_EQ(folder.Read("saved.txt").back(), '\0');
  folder.Write("inc.txt", "$INCLUDE 'saved.txt'\nz = y + 1\n");
  const Outcome solved = RunCommand(std::string(KYV_SOLVE) + " " + folder.Path("inc.txt"));
  ASSERT_EQ(solved.status, 0) << solved.output;
  EXPECT_NE(solved.output.find("z\t7\t"), std::string::npos) << solved.output;
  folder.Write("solve.emf", "OPEN inc.txt\nSOLVE\nSaveSolution sol.txt\n");
  const TMacroProgramResult r = folder.Play("solve.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_NE(folder.Read("sol.txt").find("z=7"), std::string::npos) << folder.Read("sol.txt");
}

TEST(MacroOpenE2E, ATextModelTakesItsVariableInformationBesideItOrIncludedFirst) {
  MacroProgramFolder folder;
  // The guess -3 asks for the root -2; the default guess 1 finds 2.
  const std::string lines =
      "X\t-3\t-1.0000E+01\t1.0000E+01\tA4\t1\tkPa\r\nZZ\t5\t-infinity\tinfinity\tA4\t1\t\r\n";
  folder.Write("m.txt", "x^2 - 4 = 0\n");
  folder.Write("m.VAR", lines);
  folder.Write("i.txt", "$INCLUDE g.VAR\nx^2 - 4 = 0\n");
  folder.Write("g.VAR", lines);
  folder.Write("run.emf",
               "OPEN m.txt\nSOLVE\nSaveSolution m.sol\nOPEN i.txt\nSOLVE\nSaveSolution i.sol\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_NE(folder.Read("m.sol").find("x=-2 [kPa]"), std::string::npos) << folder.Read("m.sol");
  EXPECT_NE(folder.Read("i.sol").find("x=-2 [kPa]"), std::string::npos) << folder.Read("i.sol");
  // The file beside the model is read with it; an $INCLUDE with every compile.
  const std::string unused = " is in no equation, so its guess and limits were not used.\n";
  EXPECT_NE(r.Log.find("Opening m.txt\nWarning: m.VAR: ZZ" + unused + "Solving "), std::string::npos)
      << r.Log;
  EXPECT_NE(r.Log.find("Opening i.txt\nWarning: g.VAR: ZZ" + unused + "Solving "), std::string::npos)
      << r.Log;
  EXPECT_NE(r.Log.find("m.txt\nSaving Solution Window to file m.sol\n"), std::string::npos) << r.Log;
  EXPECT_NE(r.Log.find("i.txt\nWarning: g.VAR: ZZ" + unused + "Saving Solution Window to file i.sol\n"),
            std::string::npos)
      << r.Log;
}

// x^2 = 4 in a MODULE and a SUBPROGRAM, each given the guess -3 by a file
// read after its CALL or beside the model: the root -2.
TEST(MacroOpenE2E, GuessesReachTheOutputsOfModulesAndSubprogramsWhereverTheFileIsGiven) {
  MacroProgramFolder folder;
  const std::string lines = "Y\t-3\t-1.0000E+01\t1.0000E+01\tA4\t1\t\r\n"
                            "SQ/X\t-3\t-1.0000E+01\t1.0000E+01\tA4\t1\t\r\n";
  const std::string call = "CALL Sq(4 : y)\n";
  folder.Write("m.txt", "MODULE Sq(a : x)\nx^2 = a\nEND\n" + call + "$INCLUDE g.VAR\n");
  folder.Write("s.txt", "SUBPROGRAM Sq(a : x)\nx^2 = a\nEND\n" + call);
  folder.Write("g.VAR", lines);
  folder.Write("s.VAR", lines);
  folder.Write("run.emf", "OPEN m.txt\nSOLVE\nSaveSolution m.sol\nOPEN s.txt\nSOLVE\nSaveSolution s.sol\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_NE(folder.Read("m.sol").find("y=-2 \r\n"), std::string::npos) << folder.Read("m.sol");
  EXPECT_NE(folder.Read("s.sol").find("y=-2 \r\n"), std::string::npos) << folder.Read("s.sol");
}

TEST(MacroOpenE2E, OpensLeaveTheWorkingFolderAndAModelTooLongForTheEditorStopsTheRun) {
  struct Case {
    const char* what;
    const char* macro;
    int exitCode;
    // Files beside the macro, in the working folder, and a text each holds.
    std::vector<std::pair<const char*, const char*>> written;
    std::vector<const char*> absent;   // neither there nor in the program folder
    const char* logLine;
  };
  const Case cases[] = {
      {"relative names after two OPENs",
       "OPEN m.txt\nSOLVE\nOPEN m.txt\nSOLVE\nSaveSolution sol.txt\nSAVE x.txt\n", 0,
       {{"sol.txt", "w1=6"}, {"x.txt", "CALL PUMP(3 : w1)"}}, {}, "Saving x.txt\n"},
      {"a text model over 196,608 characters", "OPEN big.txt\nSOLVE\nSAVE out.kyv\n", 1, {},
       {"out.kyv"},
       "Opening big.txt\n*** Error *** This operation exceeds the 196608 maximum character limit of "
       "the editor.  Sorry...\nStopping at"},
  };
  std::string big;
  for (int i = 1; big.size() <= 196608; ++i) big += "x" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MacroProgramFolder folder;
    std::filesystem::create_directory(folder.Path("work"));
    // A model whose compile makes the program folder a library folder.
    folder.Write("work/m.txt", kPumpModel);
    folder.Write("work/big.txt", big);
    folder.Write("work/run.emf", c.macro);
    const TMacroProgramResult r = folder.Play("run.emf", "work");
    EXPECT_EQ(r.ExitCode, c.exitCode) << r.Errors << r.Log;
    EXPECT_NE(r.Log.find(c.logLine), std::string::npos) << r.Log;
    for (const auto& [name, text] : c.written) {
      EXPECT_NE(folder.Read(std::string("work/") + name).find(text), std::string::npos) << name;
      EXPECT_FALSE(std::filesystem::exists(folder.Path(name))) << name;
    }
    for (const char* name : c.absent) {
      EXPECT_FALSE(std::filesystem::exists(folder.Path(std::string("work/") + name))) << name;
      EXPECT_FALSE(std::filesystem::exists(folder.Path(name))) << name;
    }
  }
}

// The solved table of a model brought in front by its opening goes with the
// model when another one is opened: the second OPEN returns with the new
// model in place, however often the first one was opened.
TEST(MacroOpenE2E, AModelOpenedOverOneWithASolvedTableInFrontReplacesIt) {
  MacroProgramFolder folder;
  folder.Write("cond.txt", "5 -2\nA3 T\nA3 k\n0 0.5\n50 0.6\n100 0.7\n150 0.8\n200 0.9\n");
  folder.Write("m.txt", "$OPENLOOKUP 'cond.txt' C$\nk = Interpolate1(C$, 'T', 'k', T=T)\n");
  folder.Write("other.txt", "x = 2\n");
  folder.Write("run.emf",
               "OPEN other.txt\nSAVE other.kyv\n"
               "OPEN m.txt\nCHECK\nNEWTABLE 'S' Runs=3 T k\nALTERVALUES 'S' T Rows=1..3 First=0 Inc=50\n"
               "SOLVETABLE 'S'\nSAVE k.kyv\n"
               "OPEN k.kyv\nOPEN k.kyv\nOPEN other.kyv\nSOLVE\nSaveSolution sol.txt\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_NE(r.Log.find("Opening k.kyv\nOpening k.kyv\nOpening other.kyv\n"), std::string::npos) << r.Log;
  EXPECT_EQ(folder.Read("sol.txt"), "x=2 \r\n\r\n");
}

// A model saved solved opens with its Solution, as its stored values show:
// PRINT takes the Solution page, SAVESOL writes it, and kyv-solve's check
// writes the same file. One saved unsolved holds guesses: no path takes
// them for a Solution, and each says so.
TEST(MacroOpenE2E, AModelSavedSolvedOpensWithItsSolutionAndOneSavedUnsolvedWithout) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "x = 2\ny = x^2 + 1\n");
  folder.Write("make.emf", "OPEN m.txt\nSOLVE\nSAVE solved.kyv\nOPEN m.txt\nCHECK\nSAVE unsolved.kyv\n");
  const TMacroProgramResult made = folder.Play("make.emf");
  ASSERT_EQ(made.ExitCode, 0) << made.Errors << made.Log;
  const std::string print = "PRINTSETUP PRINTER='pdf file'\nPRINT DIAG SOL\n";

  folder.Write("solved.emf", "OPEN solved.kyv\nSAVESOL sol.txt\n" + print);
  const TMacroProgramResult solved = folder.Play("solved.emf");
  EXPECT_EQ(solved.ExitCode, 0) << solved.Errors << solved.Log;
  EXPECT_NE(solved.Log.find("Printing  DIAG SOL\n"), std::string::npos) << solved.Log;
  EXPECT_EQ(folder.Read("sol.txt"), "x=2 \r\ny=5 \r\n\r\n");
  const std::string page = CommandOutput("pdftotext -layout '" + folder.Path("solved.pdf") + "' - 2>/dev/null");
  EXPECT_NE(page.find("y=5"), std::string::npos) << page;
  const Outcome checked =
      RunCommand(std::string(KYV_SOLVE) + " --check --solution-file " + folder.Path("check.txt") + " " +
                 folder.Path("solved.kyv") + " 2>&1");
  EXPECT_EQ(checked.status, 0) << checked.output;
  EXPECT_EQ(folder.Read("check.txt"), folder.Read("sol.txt"));

  const std::string none = "There is no solution to save: the equations have not been solved since they were "
                           "opened or changed.";
  folder.Write("unsolved.emf", "OPEN unsolved.kyv\nSAVESOL sol2.txt\n");
  const TMacroProgramResult unsaved = folder.Play("unsolved.emf");
  EXPECT_EQ(unsaved.ExitCode, 1);
  EXPECT_NE(unsaved.Log.find(none), std::string::npos) << unsaved.Log;
  EXPECT_FALSE(std::filesystem::exists(folder.Path("sol2.txt")));
  folder.Write("unprinted.emf", "OPEN unsolved.kyv\n" + print);
  const TMacroProgramResult unprinted = folder.Play("unprinted.emf");
  EXPECT_EQ(unprinted.ExitCode, 1);
  EXPECT_NE(unprinted.Log.find("Error encountered while attempting to print the Solution."), std::string::npos)
      << unprinted.Log;
  const Outcome unchecked =
      RunCommand(std::string(KYV_SOLVE) + " --check --solution-file " + folder.Path("check2.txt") + " " +
                 folder.Path("unsolved.kyv") + " 2>&1");
  EXPECT_EQ(unchecked.status, 1);
  EXPECT_NE(unchecked.output.find(none), std::string::npos) << unchecked.output;
  EXPECT_FALSE(std::filesystem::exists(folder.Path("check2.txt")));
}

// A model saved right after SOLVE opens with exactly the solution saved: a
// Module's own variables with their solved values (not their guesses), a
// Module called with a variable and a model of array elements alone (not
// unsolved), in the window's SAVESOL and in kyv-solve's check alike.
TEST(MacroOpenE2E, ModulesAndArraysOpenWithTheSolutionSaved) {
  const std::string module = "MODULE sq(a : b)\nc = a^2\nb = c + 1\nEND\n";
  const struct {
    const char* name;
    std::string model;
    std::string solution;
    const char* save;
  } cases[] = {
      {"called with a constant", module + "CALL sq(1.5 : z)\n",
       "sq\\1: a=1.5 \r\nsq\\1: b=3.25 \r\nsq\\1: c=2.25 \r\nz=3.25 \r\n\r\n", "SAVESOL"},
      {"called with a variable", module + "x = 2\nCALL sq(x : z)\n",
       "sq\\1: a=2 \r\nsq\\1: b=5 \r\nsq\\1: c=4 \r\nx=2 \r\nz=5 \r\n\r\n", "SAVESOL"},
      {"nested",
       "MODULE inner(p : q)\nq = 2*p\nEND\nMODULE outer(v0 : w)\nv = v0 + 10\nCALL inner(v : "
       "w)\nEND\n"
       "CALL outer(2 : r)\n",
       "outer\\1: v=12 \r\nouter\\1: v0=2 \r\nouter\\1: w=24 \r\nr=24 \r\n\r\n", "SAVESOL"},
      {"array elements only", "ar[1] = 2\nar[2] = ar[1]*3\n",
       "ar[i]\r\n 2.00000E+0000\r\n 6.00000E+0000\r\n", "SAVEARR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MacroProgramFolder folder;
    folder.Write("m.txt", c.model);
    folder.Write("save.emf",
                 std::string("OPEN m.txt\nSOLVE\n") + c.save + " before.txt\nSAVE m.kyv\n");
    // SAVESOL stops the macro on a model opened unsolved, whatever it holds.
    folder.Write("open.emf",
                 std::string("OPEN m.kyv\n") + c.save + " after.txt\nSAVESOL opened.txt\n");
    const TMacroProgramResult saved = folder.Play("save.emf");
    ASSERT_EQ(saved.ExitCode, 0) << saved.Errors << saved.Log;
    const TMacroProgramResult opened = folder.Play("open.emf");
    EXPECT_EQ(opened.ExitCode, 0) << opened.Errors << opened.Log;
    const std::string before = folder.Read("before.txt");
    EXPECT_EQ(before, c.solution);
    EXPECT_EQ(folder.Read("after.txt"), before);
    const Outcome checked =
        RunCommand(std::string(KYV_SOLVE) + " --check --solution-file " + folder.Path("check.txt") +
                   " " + folder.Path("m.kyv") + " 2>&1");
    EXPECT_EQ(checked.status, 0) << checked.output;
    if (std::string(c.save) == "SAVESOL") {
      EXPECT_EQ(folder.Read("check.txt"), before);
    }
  }
}

}  // namespace
}  // namespace kyv::testing
