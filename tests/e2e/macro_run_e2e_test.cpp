// A macro file played by the whole program with nobody at the screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/macro_program_run.h"
#include "support/routine_array_models.h"

namespace kyv::testing {
namespace {

TEST(MacroRunE2E, OpenSolveSaveEndsWithZeroAndAFullLog) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "x = 2\ny = x^2 + 1\n");
  folder.Write("run.emf", "; first run\nOPEN m.txt\nSOLVE\nSAVE out.kyv\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 0) << r.Errors;
  EXPECT_EQ(r.Log,
            "Starting execution of run.emf at: <time>\n"
            "; first run\n"
            "Opening m.txt\n"
            "Solving " + folder.Path("m.txt") + "\n"
            "Saving out.kyv\n"
            "Stopping at: <time>\n");
  // The saved model opens again and solves to the same values.
  folder.Write("again.emf", "OPEN OUT.KYV\nSOLVE\nSAVE again.txt\n");
  EXPECT_EQ(folder.Play("again.emf").ExitCode, 0);
  EXPECT_NE(folder.Read("again.txt").find("y = x^2 + 1"), std::string::npos);
}

// A guess a line gives the variable a CALL binds to a Subprogram's output
// is that output's guess when the Subprogram is called once: -3 asks for
// the root -2, the default guess 1 finds 2. Given before the first solve
// or after one, it reaches the unit.
TEST(MacroRunE2E, AGuessOfTheCallsVariableReachesASubprogramCalledOnce) {
  for (const char* before : {"", "SOLVE\n"}) {
    SCOPED_TRACE(before);
    MacroProgramFolder folder;
    folder.Write("m.txt", "SUBPROGRAM Sq(a : x)\nx^2 = a\nEND\nCALL Sq(4 : y)\n");
    folder.Write("run.emf", std::string("OPEN m.txt\n") + before + "VARINFO y GUESS -3\nSOLVE\nSAVESOL sol.txt\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
    EXPECT_NE(folder.Read("sol.txt").find("y=-2"), std::string::npos) << folder.Read("sol.txt");
  }
}

// A solve in complex mode says so in the log.
TEST(MacroRunE2E, ASolveInComplexModeSaysSo) {
  MacroProgramFolder folder;
  folder.Write("c.txt", "$COMPLEX ON\nz = (1 + i)*2\n");
  folder.Write("r.txt", "x = 2\n");
  folder.Write("run.emf", "OPEN r.txt\nSOLVE\nOPEN c.txt\nSOLVE\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_EQ(r.Log, "Starting execution of run.emf at: <time>\nOpening r.txt\nSolving " + folder.Path("r.txt") +
                       "\nOpening c.txt\nSolving " + folder.Path("c.txt") +
                       "\nSolved in complex mode\nStopping at: <time>\n");
}

// Each model a macro opens starts in the mode the macro found: a model's
// $COMPLEX does not switch the next one's Procedure into complex mode, and
// one that switches it on itself gives the Procedure's outputs their real
// values with imaginary parts 0.
TEST(MacroRunE2E, AModelOpenedAfterAComplexOneIsReal) {
  MacroProgramFolder folder;
  folder.Write("c.txt", "$COMPLEX ON\nz = (1 + i)*2\n");
  folder.Write("p.txt", "PROCEDURE p(a : b)\n  b := a*2\nEND\nCALL p(3 : y)\n");
  folder.Write("cp.txt", "$COMPLEX ON\nPROCEDURE p(a : b)\n  b := a*2\nEND\nCALL p(3 : y)\n");
  folder.Write("run.emf",
               "OPEN c.txt\nSOLVE\nOPEN p.txt\nSOLVE\nSAVESOL p.sol\nOPEN cp.txt\nSOLVE\n"
               "SAVESOL cp.sol\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_EQ(folder.Read("p.sol"), "y=6 \r\n\r\n");
  // The Procedure's real result, with imaginary part 0, in complex mode.
  EXPECT_EQ(folder.Read("cp.sol"), "y_i=0 \r\ny_r=6 \r\n\r\n");
  EXPECT_NE(r.Log.find("Solving " + folder.Path("cp.txt") + "\nSolved in complex mode\n"),
            std::string::npos)
      << r.Log;
}

// The answers of kyv-solve, through a macro: arrays walked in routine
// bodies, and an error inside a Subprogram of a table run named at its
// equation and then at each CALL.
TEST(MacroRunE2E, RoutineArraysAndTableErrorsAnswerAsKyvSolveDoes) {
  MacroProgramFolder folder;
  std::string macro;
  for (const TRoutineArrayModel& model : kRoutineArrayModels) {
    folder.Write(model.name, model.text);
    macro += std::string("OPEN ") + model.name + "\nSOLVE\nSAVESOL " + model.name + ".sol\n";
  }
  folder.Write(
      "sub.txt",
      "SUBPROGRAM In(a : x)\n  x = 1/(a-4)\nEND\nSUBPROGRAM Out(b : z)\n  CALL In(b : z)\nEND\n"
      "CALL Out(a : y)\n");
  macro +=
      "OPEN sub.txt\nNEWTABLE 'T' 3 a y\nALTERVALUES 'T' a Rows=1..3 First=3 Last=5\nSOLVETABLE "
      "'T'\n";
  folder.Write("run.emf", macro);
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 1) << r.Errors << r.Log;
  for (const TRoutineArrayModel& model : kRoutineArrayModels) {
    EXPECT_EQ(folder.Read(std::string(model.name) + ".sol"), SolutionFileText(model.values))
        << model.name;
  }
  EXPECT_NE(
      r.Log.find("*** Error *** Run 2: Evaluation of this equation resulted in division by zero.\n"
                 "equation at line 2: x = 1/(a-4)\ncalled at line 5: CALL In(b : z)\n"
                 "called at line 7: CALL Out(a : y)\n"),
      std::string::npos)
      << r.Log;
}

// An editor's byte-order mark before the first command is no part of it.
TEST(MacroRunE2E, AByteOrderMarkBeforeTheFirstCommandIsSkipped) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "x = 2\n");
  folder.Write("run.emf", "\xEF\xBB\xBFOPEN m.txt\nSOLVE\nSAVESOL sol.txt\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_NE(r.Log.find("\nOpening m.txt\n"), std::string::npos) << r.Log;
  EXPECT_NE(folder.Read("sol.txt").find("x=2"), std::string::npos) << folder.Read("sol.txt");
}

// A macro an editor wrote in UTF-8, with or without its byte-order mark, is
// read as a text model is: "ü" is one character, not the two bytes of its
// code, and so is a character Windows-1252 cannot hold; a file that is not
// UTF-8 is Windows-1252.
TEST(MacroRunE2E, AMacroIsDecodedAsATextModelIs) {
  const struct {
    const char* name;
    std::string start;  // before the cell's text
    std::string mueller;
    const char* length;
  } cases[] = {
      {"UTF-8", "", "M\xC3\xBCller", "6.00000E+0000"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF", "M\xC3\xBCller", "6.00000E+0000"},
      {"Windows-1252", "", "M\xFCller", "6.00000E+0000"},
      {"UTF-8 with an omega", "", "M\xC3\xBCller\xCE\xA9", "7.00000E+0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MacroProgramFolder folder;
    folder.Write("m.txt", "n = STRINGLEN(F$)\n");
    folder.Write("run.emf", c.start + "OPEN m.txt\nNEWTABLE 'T' Runs=1 F$ n\nPARAMETRIC['T',1,1]=" + c.mueller +
                                "\nSOLVETABLE 'T'\nSAVETABLE 'T' t.txt\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
    EXPECT_EQ(r.Log.substr(0, r.Log.find("Opening")), "Starting execution of run.emf at: <time>\n");
    const std::string saved = folder.Read("t.txt");
    EXPECT_NE(saved.find(c.length), std::string::npos) << saved;
    // The table's text file is Windows-1252 while its letters fit, else
    // UTF-8 behind its mark.
    EXPECT_EQ(saved.rfind(c.length[0] == '7' ? "\xEF\xBB\xBF"
                                               "F$\t"
                                             : "F$\t",
                          0),
              0u)
        << saved;
    EXPECT_NE(saved.find(c.length[0] == '7' ? "M\xC3\xBCller\xCE\xA9\t" : "M\xFCller\t"),
              std::string::npos)
        << saved;
  }
}

// A line is taken whole: a SAVE of a path longer than 255 characters writes
// the model file it names, not a text file named by the path's first 255,
// and so does a SAVESOL whose file name an item follows.
TEST(MacroRunE2E, ASaveOfALongPathWritesTheFileItNames) {
  MacroProgramFolder folder;
  std::string sub = "d";
  for (int i = 0; i < 5; ++i) sub += "/" + std::string(50, 'd');
  std::filesystem::create_directories(folder.Path(sub));
  const std::string path = folder.Path(sub + "/model_with_long_name.kyv");
  ASSERT_GT(path.size(), 260u);
  folder.Write("m.txt", "x = 2\n");
  const std::string solution = folder.Path(sub + "/solution_with_long_name.txt");
  folder.Write("run.emf", "OPEN m.txt\nSOLVE\nSAVE " + path + "\nSAVESOL " + solution + " APPEND\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_NE(r.Log.find("Saving " + path + "\n"), std::string::npos) << r.Log;
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::exists(solution));
  // The model file, solved: its solution is saved after opening it again.
  folder.Write("again.emf", "OPEN " + path + "\nSAVESOL sol.txt\n");
  EXPECT_EQ(folder.Play("again.emf").ExitCode, 0);
  EXPECT_NE(folder.Read("sol.txt").find("x=2"), std::string::npos);
}

TEST(MacroRunE2E, AFailingLineStopsTheRunWithOne) {
  MacroProgramFolder folder;
  folder.Write("bad.emf", "NEW\nOPEN missing.kyv\nSAVE after.kyv\n");
  const TMacroProgramResult r = folder.Play("bad.emf");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Log,
            "Starting execution of bad.emf at: <time>\n"
            "NEW\n"
            "*** Error *** File missing.kyv was not found.\n"
            "Stopping at: <time>\n");
  EXPECT_NE(r.Errors.find("*** Error *** File missing.kyv was not found."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("after.kyv")));
}

// A model whose reading stopped at a damaged section stops the macro at its
// OPEN: the lines after it would save the model without its last sections.
TEST(MacroRunE2E, AnOpenOfADamagedModelStopsTheRunWithOne) {
  MacroProgramFolder folder;
  for (const char* name : {"plot-3-damaged.kyv", "stop-criterion-nan.kyv", "base.kyv"}) {
    std::ifstream in(std::string(KYV_TEST_FIXTURES) + "/damaged/model/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    folder.Write(name, bytes.str());
  }
  const struct {
    const char* file;
    const char* error;
  } cases[] = {
      {"plot-3-damaged.kyv", "Unexpected error  occurred while reading plot 3 in plot-3-damaged.kyv."},
      {"stop-criterion-nan.kyv",
       "Unexpected error (stop criteria) occurred while reading stop-criterion-nan.kyv."},
  };
  for (const auto& c : cases) {
    folder.Write("open.emf", std::string("OPEN ") + c.file + "\nSAVE after.kyv\n");
    const TMacroProgramResult r = folder.Play("open.emf");
    EXPECT_EQ(r.ExitCode, 1) << c.file;
    EXPECT_EQ(r.Log, "Starting execution of open.emf at: <time>\n"
                     "Opening " + std::string(c.file) + "\n"
                     "*** Error *** " + c.error + "\n"
                     "Stopping at: <time>\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("after.kyv"))) << c.file;
  }
  folder.Write("open.emf", "OPEN base.kyv\nSAVE after.kyv\n");
  EXPECT_EQ(folder.Play("open.emf").ExitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(folder.Path("after.kyv")));
}

TEST(MacroRunE2E, ATableIsBuiltSolvedAndSavedWithNobodyAtTheScreen) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "T = 2*P\n");
  folder.Write("table.emf",
               "OPEN m.txt\nCHECK\nNEWTABLE 'Loop' Runs=3 P T\n"
               "ALTERVALUES 'Loop' P Rows=1..3 First=10 Inc=10\n"
               "SolveTable 'Loop' Rows=1..3\nSAVETABLE 'Loop' loop.txt\n");
  const TMacroProgramResult r = folder.Play("table.emf");
  EXPECT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  const std::string saved = folder.Read("loop.txt");
  // Each run's line holds its P and the solved T.
  EXPECT_NE(saved.find("3.00000E+0001"), std::string::npos) << saved;
  EXPECT_NE(saved.find("6.00000E+0001"), std::string::npos) << saved;
}

// In complex mode a column named as the whole variable sets neither of its
// parts: the run's refusal says which columns do, and they solve.
TEST(MacroRunE2E, AComplexTableColumnOfAWholeVariableNamesItsParts) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "$COMPLEX ON\ny = 2*C_pf + i\n");
  folder.Write("whole.emf",
               "OPEN m.txt\nNEWTABLE 'T' Runs=2 C_pf y\n"
               "ALTERVALUES 'T' C_pf Rows=1..2 First=3 Last=5\nSOLVETABLE 'T'\n");
  TMacroProgramResult r = folder.Play("whole.emf");
  EXPECT_EQ(r.ExitCode, 1) << r.Errors << r.Log;
  EXPECT_NE(r.Log.find("*** Error *** Error in Run 1: There are 2 equations and 4 variables in "
                       "complex number mode.  The problem is underspecified and cannot be "
                       "solved.  C_PF is no variable in complex number mode: the Parametric "
                       "table gives its real and imaginary parts in columns named C_PF_r and "
                       "C_PF_i.\n"),
            std::string::npos)
      << r.Log;
  folder.Write("parts.emf",
               "OPEN m.txt\nNEWTABLE 'T' Runs=2 C_pf_r C_pf_i y_r y_i\n"
               "ALTERVALUES 'T' C_pf_r Rows=1..2 First=3 Last=5\n"
               "ALTERVALUES 'T' C_pf_i Rows=1..2 First=0 Last=0\nSOLVETABLE 'T'\n"
               "SAVETABLE 'T' t.txt\n");
  r = folder.Play("parts.emf");
  EXPECT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  const std::string saved = folder.Read("t.txt");
  EXPECT_NE(saved.find("1.00000E+0001"), std::string::npos) << saved;
}

TEST(MacroRunE2E, FileNamesAreFoundWhateverTheCaseOfTheirFolders) {
  MacroProgramFolder folder;
  std::filesystem::create_directories(folder.Path("Sub"));
  folder.Write("Sub/m.txt", "x = 3\n");
  folder.Write("case.emf", "OPEN SUB/M.TXT\nSOLVE\nSAVE sub/Out.kyv\nMERGE SUB/M.TXT /0\n");
  const TMacroProgramResult r = folder.Play("case.emf");
  EXPECT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  // The new file keeps the case of its name, in the folder that exists.
  EXPECT_TRUE(std::filesystem::exists(folder.Path("Sub/Out.kyv")));
}

// A model of about 9 KB: its files outgrow a limit of 6 blocks, whether the
// shell counts them in 512 or 1024 bytes.
std::string NineKilobyteModel() {
  std::string text;
  for (int i = 0; text.size() < 9000; ++i)
    text += "x" + std::to_string(i) + " = " + std::to_string(i) + "*2 + 1 {a comment that makes the model longer}\n";
  return text;
}

// Files whose names start with a dot: what a write left half done.
int HiddenFiles(const MacroProgramFolder& folder) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder.Path("")))
    if (e.path().filename().string().rfind('.', 0) == 0) ++n;
  return n;
}

// A file command that fails stops the macro at its line with the report of
// the reader or writer, naming the file it could not write, and exit code 1; the line after it does
// not run and the file it was to replace keeps its bytes.
TEST(MacroRunE2E, AFailedFileCommandStopsTheMacroAndKeepsTheOldFile) {
  struct Case {
    const char* line;
    const char* kept;  // written by a run without the limit, then run again under it
    const char* error;
  };
  const Case cases[] = {
      {"SAVE old.kyv", "old.kyv", "File error 101:  Disk full  File: old.kyv"},
      {"SAVE old.txt", "old.txt", "File error 101:  Disk full  File: old.txt"},
      {"PRINT EQU", "run.pdf", "File error 101:  Disk full"},
      {"SAVE", nullptr, "The SAVE command needs the name of the file to save the model in."},
      {"SAVE m.txt/x.xpt", nullptr,
       "A part of the file's path is a file, not a folder.  File: m.txt/x.xpt"},
      {"SAVESOL m.txt/sol.txt", nullptr,
       "A part of the file's path is a file, not a folder.  File: m.txt/sol.txt"},
      {"SAVETABLE 'T' m.txt/t.txt", nullptr,
       "A part of the file's path is a file, not a folder.  File: m.txt/t.txt"},
      {"MERGE none.txt", nullptr, "File none.txt was not found."},
      {"OPEN bad.kyv", nullptr, "Unexpected error 999 occurred while reading bad.kyv."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    MacroProgramFolder folder;
    folder.Write("m.txt", NineKilobyteModel());
    folder.Write("bad.kyv", "X6");
    folder.Write("run.emf", std::string("OPEN m.txt\nNEWTABLE 'T' Runs=2 X0 X1\nSOLVE\n") + c.line +
                                "\nSAVE after.kyv\n");
    std::string old;
    std::string shell;
    if (c.kept) {
      ASSERT_EQ(folder.Play("run.emf").ExitCode, 0);
      old = folder.Read(c.kept);
      ASSERT_GT(old.size(), 9000u);
      std::filesystem::remove(folder.Path("after.kyv"));
      shell = "ulimit -f 6; ";
    }
    const TMacroProgramResult r = folder.Play("run.emf", "", shell);
    EXPECT_EQ(r.ExitCode, 1) << r.Log;
    const std::string tail = std::string("*** Error *** ") + c.error + "\nStopping at: <time>\n";
    ASSERT_GE(r.Log.size(), tail.size());
    EXPECT_EQ(r.Log.substr(r.Log.size() - tail.size()), tail) << r.Log;
    EXPECT_NE(r.Errors.find(std::string("*** Error *** ") + c.error), std::string::npos) << r.Errors;
    EXPECT_FALSE(std::filesystem::exists(folder.Path("after.kyv")));
    if (c.kept) {
      EXPECT_EQ(folder.Read(c.kept), old);
    }
    EXPECT_EQ(HiddenFiles(folder), 0);
  }
}

// The file named after a failure counts against the message's room in
// letters: a name of 100 Cyrillic letters is shown whole.
TEST(MacroRunE2E, AFailureNamesAFileOfOtherLettersWhole) {
  MacroProgramFolder folder;
  std::string name = "m.txt/";
  for (int i = 0; i < 100; ++i) name += "\u0436";
  name += ".txt";
  folder.Write("m.txt", "x = 1\n");
  folder.Write("run.emf", "OPEN m.txt\nSOLVE\nSAVESOL " + name + "\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 1) << r.Log;
  EXPECT_NE(r.Log.find("*** Error *** A part of the file's path is a file, not a folder.  File: " +
                       name + "\nStopping at: <time>\n"),
            std::string::npos)
      << r.Log;
}

TEST(MacroRunE2E, AnUnreadableMacroEndsWithTwo) {
  MacroProgramFolder folder;
  const TMacroProgramResult r = folder.Play("none.emf");
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Log, "Starting execution of none.emf at: <time>\nStopping at: <time>\n");
  // Nobody at the screen learns why from standard error.
  EXPECT_NE(r.Errors.find("*** Error *** File none.emf was not found.\n"), std::string::npos)
      << r.Errors;
  std::filesystem::create_directories(folder.Path("folder.emf"));
  const TMacroProgramResult folderPlayed = folder.Play("folder.emf");
  EXPECT_EQ(folderPlayed.ExitCode, 2);
  EXPECT_NE(folderPlayed.Errors.find(
                "*** Error *** Unexpected error 21 occurred while reading folder.emf."),
            std::string::npos)
      << folderPlayed.Errors;
}

// Names with letters beyond ASCII reach the file system as UTF-8, as the
// system names its files: from a macro written in UTF-8 or in Windows-1252,
// and from the command line; the files the macro saves are named so too.
TEST(MacroRunE2E, FileNamesWithAccentedLettersOpenAndSave) {
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8 macro" : "Windows-1252 macro");
    MacroProgramFolder folder;
    folder.Write("t\xC3\xA9st.txt",
                 "$INCLUDE 'incl\xC3\xBA"
                 "de.txt'\ny = x*3\nz = LOOKUP('t\xC3\xA1"
                 "ble.csv', 1, 1)\n");
    folder.Write(
        "incl\xC3\xBA"
        "de.txt",
        "x = 2\n");
    folder.Write(
        "t\xC3\xA1"
        "ble.csv",
        "4\n");
    const std::string e = utf8 ? "\xC3\xA9" : "\xE9";
    const std::string o = utf8 ? "\xC3\xB3" : "\xF3";
    folder.Write("m" + e + ".emf", "OPEN t" + e + "st.txt\nSOLVE\nSAVE t" + e +
                                       "st2.kyv\nSAVESOL s" + o + "l.txt\nOPEN t" + e +
                                       "st2.kyv\nSaveSolution 's" + o + "l 2.txt'\n");
    const TMacroProgramResult r = folder.Play("m" + e + ".emf");
    ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
    // The log is UTF-8 whichever way the macro was written.
    EXPECT_NE(r.Log.find("Starting execution of m\xC3\xA9.emf at"), std::string::npos) << r.Log;
    EXPECT_NE(r.Log.find("\nOpening t\xC3\xA9st2.kyv\n"), std::string::npos) << r.Log;
    EXPECT_TRUE(std::filesystem::exists(folder.Path("t\xC3\xA9st2.kyv")));
    EXPECT_EQ(folder.Read("s\xC3\xB3l.txt"), "x=2 \r\ny=6 \r\nz=4 \r\n\r\n");
    EXPECT_EQ(folder.Read("s\xC3\xB3l 2.txt"), folder.Read("s\xC3\xB3l.txt"));
  }
}

// A save command takes a file name with a blank in quote marks, as the
// recorder writes it, and refuses one without them whole: before, "My
// Documents/sol.txt" wrote the solution over the user's file "My".
TEST(MacroRunE2E, ASaveOfAFileNameWithABlankWritesThatFileOrNone) {
  const struct {
    std::string line;
    const char* file;  // written, "" for none
    int exit;
  } cases[] = {
      {"SAVESOL My Documents/sol.txt", "", 1},
      {"SAVESOL My APPEND Documents/sol.txt", "", 1},
      {"SAVESOL My=Documents/sol.txt", "", 1},
      {"SAVESOL 'My Documents/sol.txt'", "My Documents/sol.txt", 0},
      {"SaveSolution 'My Documents/sol.txt'  /APPEND", "My Documents/sol.txt", 0},
      {"SAVESOL 'My Documents/it''s.txt'", "My Documents/it's.txt", 0},
      {"SAVESOL 'My Documents/sol.txt", "", 1},
      {"SAVETABLE 'Runs' My Documents/t.txt", "", 1},
      {"SaveTable 'My Documents/t.txt'", "My Documents/t.txt", 0},
      {"SAVELOOK 'Steam' 'My Documents/l.txt'", "My Documents/l.txt", 0},
      {"SAVELOOK 'Steam' My Documents/l.txt", "", 1},
      // Without a table's name the first item is the file: its rest is
      // refused, never taken for another file ("Documents/t.txt").
      {"SAVETABLE My Documents/t.txt", "", 1},
      {"SAVELOOK My Documents/t.txt", "", 1},
      {"SAVETABLE My Documents/t.txt APPEND", "", 1},
      {"SAVEARR My Documents/t.txt", "", 1},
      {"OPENLOOK My Documents/t.txt", "", 1},
      {"LOADLIB My Documents/t.txt", "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    MacroProgramFolder folder;
    std::filesystem::create_directories(folder.Path("My Documents"));
    std::filesystem::create_directories(folder.Path("Documents"));
    folder.Write("Documents/t.txt", "the user's table");
    folder.Write("My", "the user's own file");
    folder.Write("m.txt", "x = 2\n");
    folder.Write("run.emf",
                 "OPEN m.txt\nSOLVE\nNEWTABLE 'Runs' Runs=2 x\nNEWLOOK 'Steam' Rows 2 Cols 2\n" +
                     c.line + "\nSAVE after.kyv\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    EXPECT_EQ(r.ExitCode, c.exit) << r.Errors << r.Log;
    EXPECT_EQ(folder.Read("My"), "the user's own file");
    EXPECT_EQ(folder.Read("Documents/t.txt"), "the user's table");
    if (*c.file) {
      EXPECT_TRUE(std::filesystem::exists(folder.Path(c.file)));
    } else {
      EXPECT_TRUE(std::filesystem::is_empty(folder.Path("My Documents")));
      EXPECT_FALSE(std::filesystem::exists(folder.Path("after.kyv")));
    }
  }
  MacroProgramFolder folder;
  folder.Write("m.txt", "x = 2\n");
  folder.Write("run.emf", "OPEN m.txt\nSOLVE\nSAVESOL My Documents/sol.txt\n");
  EXPECT_NE(
      folder.Play("run.emf").Errors.find("The file name My is followed by \"Documents/sol.txt\": a "
                                         "file name holding a blank, \"=\" or a "
                                         "list separator is written in quote marks, as in 'My "
                                         "Documents/sol.txt'.  No file was written."),
      std::string::npos);
}

// A save line whose quoted first item names no table is refused for the
// table it names, not for the file after it, and writes nothing.
TEST(MacroRunE2E, ASaveOfATableThatDoesNotExistSaysSo) {
  const struct {
    std::string line;
    const char* message;
  } cases[] = {
      {"SAVETABLE 'NoSuchTable' t.txt", "Parametric table NoSuchTable does not exist."},
      {"SAVETABLE 'Таблица' t.txt", "Parametric table Таблица does not exist."},
      {"SAVELOOK 'Nope' t.txt", "Lookup table Nope does not exist."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    MacroProgramFolder folder;
    folder.Write("m.txt", "x = 2\n");
    folder.Write("run.emf",
                 "OPEN m.txt\nSOLVE\nNEWTABLE 'Runs' Runs=2 x\nNEWLOOK 'Steam' Rows 2 Cols 2\n" +
                     c.line + "\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    EXPECT_EQ(r.ExitCode, 1) << r.Errors << r.Log;
    EXPECT_NE(r.Errors.find(c.message), std::string::npos) << r.Errors;
    EXPECT_FALSE(std::filesystem::exists(folder.Path("t.txt")));
  }
}

// Names in every script open and save as they are written: Greek,
// Cyrillic and Chinese letters, in the folder and the file. Before, each
// such letter was "?": SAVE 'Ωmega.kyv' wrote "?mega.kyv" (status 0), the
// save of 'Σmega.kyv' overwrote it, and OPEN, OPENLOOK and $INCLUDE found
// no file.
TEST(MacroRunE2E, FileNamesInEveryScriptOpenAndSave) {
  for (const std::string sub : {"Документы", "文档", "Ωmega files"}) {
    SCOPED_TRACE(sub);
    MacroProgramFolder folder;
    std::filesystem::create_directories(folder.Path(sub));
    const std::string f = sub + "/";
    folder.Write(f + "inc.txt", "x = 2\n");
    folder.Write(f + "m.txt", "$INCLUDE '" + folder.Path(f + "inc.txt") + "'\ny = x*3\nz[1] = y\n");
    folder.Write(f + "Ω look.csv", "7\n");
    const std::string q = "'" + f;
    folder.Write("run.emf",
                 "OPEN " + f + "m.txt\nSOLVE\nSAVE " + f + "Ωmega.kyv\nSAVE " + q + "Σmega.kyv'\n" +
                     "SAVESOL " + q + "Решение.txt'\nNEWTABLE 'Runs' Runs=2 x y\nSAVETABLE " + q +
                     "表.txt'\nSAVEARR " + q + "Δ.txt'\nOPENLOOK " + q + "Ω look.csv'\nSAVELOOK " +
                     q + "Σ.csv'\nOPEN " + f + "Ωmega.kyv\nSOLVE\nSAVESOL " + q + "again.txt'\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
    for (const char* name : {"Ωmega.kyv", "Σmega.kyv", "表.txt", "Δ.txt"})
      EXPECT_TRUE(std::filesystem::exists(folder.Path(f + name))) << name;
    EXPECT_FALSE(std::filesystem::exists(folder.Path(f + "?mega.kyv")));
    EXPECT_EQ(folder.Read(f + "Решение.txt"), "x=2 \r\ny=6 \r\n\r\n");
    EXPECT_EQ(folder.Read(f + "again.txt"), folder.Read(f + "Решение.txt"));
    EXPECT_EQ(folder.Read(f + "Σ.csv"), "7.00000000E+00,\r\n");
    // The log names the files as they were written, not as "?".
    EXPECT_NE(r.Log.find("Saving " + f + "Ωmega.kyv\n"), std::string::npos) << r.Log;
  }
}

// A file name's brackets are its characters: an unclosed "[" neither hides
// the APPEND after it nor keeps a trailing blank in the name. Before,
// "data[old.txt APPEND" became the name, and "res[1.txt " kept its blank.
TEST(MacroRunE2E, BracketsAreCharactersOfAFileName) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "x = 2\na[1] = 3\n");
  folder.Write("data[old.txt", "old\r\n");
  folder.Write("run.emf",
               "OPEN m.txt\nSOLVE\nSAVESOL data[old.txt APPEND\nSAVESOL res[1.txt \n"
               "NEWTABLE 'Runs' Runs=2 x\nSAVETABLE tab[1.txt  /APPEND\nSAVEARR arr[1.txt\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_EQ(folder.Read("data[old.txt"), "old\r\nx=2 \r\n\r\n");
  EXPECT_EQ(folder.Read("res[1.txt"), "x=2 \r\n\r\n");
  for (const char* name : {"tab[1.txt", "arr[1.txt"})
    EXPECT_TRUE(std::filesystem::exists(folder.Path(name))) << name;
  for (const char* name : {"data[old.txt APPEND", "res[1.txt ", "tab[1.txt  /APPEND"})
    EXPECT_FALSE(std::filesystem::exists(folder.Path(name))) << name;
}

// Every save writes the file a link names and keeps the link; a file marked
// read-only is refused with 388 and kept, and a folder, a missing folder
// and a name too long are refused in words. Before, the save replaced the
// link with a plain file and the read-only file, with status 0, and the
// others said only "Unexpected I/O error: number 21".
TEST(MacroRunE2E, SavesGoThroughLinksAndRefuseInWords) {
  const struct {
    const char* line;
    const char* said;  // "" for a save that is done
  } cases[] = {
      {"SAVE link.kyv", ""},
      {"SAVESOL link.txt", ""},
      {"SAVETABLE link.txt", ""},
      {"SAVELOOK link.csv", ""},
      {"SAVE locked.kyv",
       "File access denied.  Either the file is marked read-only or the drive is write-protected."},
      {"SAVESOL locked.txt", "File access denied."},
      {"SAVETABLE locked.txt", "File access denied."},
      {"SAVELOOK locked.csv", "File access denied."},
      {"SAVEARR locked.txt", "File access denied."},
      {"SAVESOL subfolder", "The name is that of a folder, not of a file."},
      {"SAVE none/m.kyv", "The file or a folder of its path was not found."},
      {"SAVETABLE none/t.txt", "The file or a folder of its path was not found."},
      {"SAVELOOK none/t.csv", "The file or a folder of its path was not found."},
      {"SAVESOL m.txt/s.txt", "A part of the file's path is a file, not a folder."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    MacroProgramFolder folder;
    folder.Write("m.txt", "x = 2\na[1] = 3\n");
    folder.Write("l.csv", "7\n");
    std::filesystem::create_directories(folder.Path("subfolder"));
    std::filesystem::create_directories(folder.Path("real"));
    for (const char* ext : {"kyv", "txt", "csv"}) {
      const std::string name = std::string("real/target.") + ext;
      folder.Write(name, "old");
      std::filesystem::create_symlink(name, folder.Path(std::string("link.") + ext));
      folder.Write(std::string("locked.") + ext, "kept");
      std::filesystem::permissions(folder.Path(std::string("locked.") + ext),
                                   std::filesystem::perms::owner_read);
    }
    folder.Write("run.emf", "OPEN m.txt\nSOLVE\nNEWTABLE 'Runs' Runs=2 x\nOPENLOOK l.csv\n" +
                                std::string(c.line) + "\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    for (const char* ext : {"kyv", "txt", "csv"}) {
      EXPECT_TRUE(std::filesystem::is_symlink(folder.Path(std::string("link.") + ext)));
      EXPECT_EQ(folder.Read(std::string("locked.") + ext), "kept");
    }
    if (*c.said) {
      EXPECT_EQ(r.ExitCode, 1) << r.Errors << r.Log;
      EXPECT_NE(r.Log.find(c.said), std::string::npos) << r.Log;
    } else {
      EXPECT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
      const std::string ext = std::filesystem::path(c.line).extension().string();
      EXPECT_NE(folder.Read("real/target" + ext), "old");
    }
  }
}

// A macro, a .VAR file and an $IMPORT file read alike whatever their line
// ends: CR LF, LF, CR alone, LF CR. Before, CR alone made one line of the
// whole macro (a comment line when "//" stood anywhere in it) and of the
// .VAR file, whose first units took the next lines.
TEST(MacroRunE2E, EveryFormOfLineEndReadsAlike) {
  for (const std::string end : {"\r\n", "\n", "\r", "\n\r"}) {
    SCOPED_TRACE(end.size() == 1 ? (end == "\r" ? "CR" : "LF")
                                 : (end == "\r\n" ? "CR LF" : "LF CR"));
    MacroProgramFolder folder;
    folder.Write("m.txt", "$IMPORT 'values.txt' a b\nX^2 = a + b\n");
    folder.Write("m.VAR", "X" + std::string("\t-5\t-10\t0\tA4\t1\tkPa") + end +
                              "A\t1\t-infinity\tinfinity\tA4\t1\tm" + end);
    folder.Write("values.txt", "9" + end + "16" + end);
    folder.Write("run.emf", "; ends" + end + "// a comment" + end + "OPEN m.txt" + end + "SOLVE" +
                                end + "SAVESOL sol.txt" + end);
    const TMacroProgramResult r = folder.Play("run.emf");
    ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
    EXPECT_EQ(folder.Read("sol.txt"), "a=9 [m]\r\nb=16 \r\nX=-5 [kPa]\r\n\r\n");
  }
}

// A macro and a lookup file saved as a spreadsheet's "Unicode text" (UTF-16
// with its byte-order mark) read as their characters.
TEST(MacroRunE2E, Utf16FilesReadAsTheirCharacters) {
  const auto utf16 = [](const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
  };
  MacroProgramFolder folder;
  folder.Write("t.txt", utf16("2 2\r\n1\t10\r\n2\t20\r\n"));
  folder.Write("m.txt", "y = LOOKUP('t.txt', 2, 2) - 5\n");
  folder.Write("run.emf", utf16("OPEN m.txt\r\nSOLVE\r\nSAVESOL sol.txt\r\n"));
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_EQ(folder.Read("sol.txt"), "y=15 \r\n\r\n");
}

// A command is found by its keyword, never inside a quoted value: a cell's
// text holding "deleteplot" is written into the cell.
TEST(MacroRunE2E, AKeywordInsideAQuotedValueIsTheValuesText) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "x = 2\n");
  folder.Write("lk.txt", "1 -2\r\nA4 A\r\nS0 B\r\n1\t'old'\r\n");
  folder.Write(
      "run.emf",
      "OPEN m.txt\nOPENLOOK lk.txt\nLOOKUP['LK',1,2]='do not deleteplot'\nSAVELOOK 'LK' out.txt\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_NE(folder.Read("out.txt").find("\t'do not deleteplot'\t"), std::string::npos)
      << folder.Read("out.txt");
}

}  // namespace
}  // namespace kyv::testing

namespace kyv::testing {
namespace {

TEST(MacroRunE2E, APlotIsDrawnSavedWithTheModelAndRefusedPlotNumbersStopOrLog) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "T = 2*P\n");
  folder.Write("plot.emf",
               "OPEN m.txt\nCHECK\nNEWTABLE 'Loop' Runs=10 T P\n"
               "ALTERVALUES 'Loop' P Rows=1..10 First=1 Inc=1\nSolveTable 'Loop' Rows=1..10\n"
               "NewPlot  Table=PAR1  X=T  Y=P  Rows=1..10  Line=1  Symbol=2  Color=Blue\n"
               "ModifyAxis X Plot=1 Min=0 Max=60 Int=15\nSAVE out.kyv\n"
               "OVERLAYPLOT 4 Table=PAR1 X=T Y=P\nSAVE after.kyv\n");
  const TMacroProgramResult r = folder.Play("plot.emf");
  EXPECT_NE(r.Errors.find("Plot Window 4 does not currently exist."), std::string::npos) << r.Errors << r.Log;
  EXPECT_FALSE(std::filesystem::exists(folder.Path("after.kyv")));
  ASSERT_TRUE(std::filesystem::exists(folder.Path("out.kyv")));

  // The saved model brings its one plot back: plot 2 is not there.
  folder.Write("again.emf", "OPEN out.kyv\nModifyAxis X Plot=1 Min=0\nModifyAxis X Plot=2 Min=0\n");
  const TMacroProgramResult again = folder.Play("again.emf");
  EXPECT_EQ(again.ExitCode, 0) << again.Errors;
  EXPECT_NE(r.Log.find("NEWXYPlot   TABLE=PAR1  X=T  Y=P 1..10  1..10  LINE=1  SYMBOL=2  COLOR=BLUE\n"),
            std::string::npos) << r.Log;
  EXPECT_NE(again.Log.find("MODIFYAXIS X PLOT=1 MIN=0\n"), std::string::npos) << again.Log;
  EXPECT_NE(again.Log.find("PLOT 2 is not defined."), std::string::npos) << again.Log;
}

}  // namespace
}  // namespace kyv::testing
