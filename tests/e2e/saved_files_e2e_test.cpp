// Saves and opens as a user reaches them, through the whole program and
// kyv-solve: a model larger than its file holds is refused and the old file
// kept; a Lookup table saved by a macro or a directive opens again in every
// form; an export's string columns and a Lookup heading cut to 30
// characters are said, where before they were lost without a word.

#include <gtest/gtest.h>

#include <string>

#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

// kyv-solve in the folder, standard error kept apart from the output.
Outcome SolveIn(const MacroProgramFolder& folder, const std::string& options, const std::string& file,
                std::string& errors) {
  const Outcome run = RunCommand("cd '" + folder.Path("") + "' && " + std::string(KYV_SOLVE) + " " + options +
                                 file + " 2>'" + folder.Path("solve-errors.txt") + "'");
  errors = folder.Read("solve-errors.txt");
  return run;
}

TEST(SavedFilesE2E, ASaveOfATableLargerThanTheFileHoldsStopsTheMacroAndKeepsTheOldFile) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "y = 2*x\n");
  folder.Write("first.emf", "OPEN m.txt\nSAVE m.kyv\nSAVE m.xpt\n");
  ASSERT_EQ(folder.Play("first.emf").ExitCode, 0);
  const std::string kyv = folder.Read("m.kyv"), xpt = folder.Read("m.xpt");
  for (const char* file : {"m.kyv", "m.xpt"}) {
    SCOPED_TRACE(file);
    folder.Write("big.emf", std::string("OPEN m.txt\nNEWTABLE 'Big' Runs=32768 x y\nSAVE ") + file +
                                "\nSAVE after.kyv\n");
    const TMacroProgramResult r = folder.Play("big.emf");
    EXPECT_EQ(r.ExitCode, 1) << r.Log;
    EXPECT_NE(r.Log.find(std::string("*** Error *** ") + file +
                         " was not saved: the number of rows of the Parametric table BIG is 32768, and the file "
                         "can hold at most 32767.  Nothing was written."),
              std::string::npos)
        << r.Log;
    EXPECT_FALSE(std::filesystem::exists(folder.Path("after.kyv")));
  }
  EXPECT_EQ(folder.Read("m.kyv"), kyv);
  EXPECT_EQ(folder.Read("m.xpt"), xpt);
}

TEST(SavedFilesE2E, LookupTablesSavedByMacroOrDirectiveOpenAgainInEveryForm) {
  MacroProgramFolder folder;
  // Numbers of three styles with units, strings, and an empty cell of each.
  const std::string text =
      "3 -3\r\nF3 Flow [kg/s]\r\nS0 Name\r\nE4 Head [m]\r\n"
      "1.50000000E+00\t'pump'\t1.20000000E+01\t\r\n"
      "9.99000000E+3998\t' '\t3.50000000E+07\t\r\n"
      "-2.25000000E-05\t'fan, two'\t9.99000000E+3998\t\r\n";
  folder.Write("pumps.txt", text);
  folder.Write("look.emf",
               "OPENLOOK pumps.txt\nSAVELOOK 'pumps' k.lkt\nSAVELOOK 'pumps' t.txt\nSAVELOOK 'pumps' c.csv\n"
               "OPENLOOK k.lkt\nOPENLOOK t.txt\nOPENLOOK c.csv\n"
               "SAVELOOK 'k' k2.txt\nSAVELOOK 't' t2.txt\nSAVELOOK 'c' c2.csv\n");
  const TMacroProgramResult r = folder.Play("look.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Log;
  EXPECT_EQ(r.Log.find("*** Error ***"), std::string::npos) << r.Log;
  // The text form of the table as read: every form brought all of it back
  // (the CSV form holds cells only, and keeps those).
  EXPECT_EQ(folder.Read("t.txt"), text);
  EXPECT_EQ(folder.Read("k2.txt"), text);
  EXPECT_EQ(folder.Read("t2.txt"), text);
  EXPECT_EQ(folder.Read("c.csv"),
            "1.50000000E+00,'pump',1.20000000E+01,\r\n9.99000000E+3998,' ',3.50000000E+07,\r\n"
            "-2.25000000E-05,'fan, two',9.99000000E+3998,\r\n");
  EXPECT_EQ(folder.Read("c2.csv"), folder.Read("c.csv"));

  // The directives: a table opened from each form, saved to the text form.
  folder.Write("d.txt",
               "$OPENLOOKUP 'k.lkt' K$\n$SAVELOOKUP K$ 'k3.txt'\n$OPENLOOKUP 'c.csv' C$\n$SAVELOOKUP C$ 'c3.csv'\n"
               "f = Lookup(K$, 3, 'Flow')\nn$ = Lookup$(K$, 3, 'Name')\nh = Lookup(C$, 1, 3)\n");
  std::string errors;
  const Outcome solved = SolveIn(folder, "", "d.txt", errors);
  ASSERT_EQ(solved.status, 0) << solved.output << errors;
  auto v = Values(solved.output);
  EXPECT_EQ(v["f"], -2.25E-5L);
  EXPECT_EQ(v["h"], 12);
  EXPECT_NE(solved.output.find("n$\tfan, two\t"), std::string::npos) << solved.output;
  EXPECT_EQ(folder.Read("k3.txt"), text);
  EXPECT_EQ(folder.Read("c3.csv"), folder.Read("c.csv"));
}

// One table written the ways its reading rules allow: a blank or several
// after a quoted cell, blanks about a tab or a separator, and every line
// end (LF CR too, where the rows are counted or given). Each reads as the
// tab-separated file does through OPENLOOK, $OPENLOOKUP and a call naming
// the file.
TEST(SavedFilesE2E, EveryFormOfALookupTextFileReadsAlikeOnEveryPath) {
  MacroProgramFolder folder;
  const std::string head = "2 -2\r\nS0 fluid\r\nF2 v\r\n";
  const std::string tabs = head + "'Water'\t1\t\r\n'Nitrogen'\t2\t\r\n";
  const std::string forms[] = {
      tabs,
      head + "'Water' 1\r\n'Nitrogen' 2\r\n",
      head + "  'Water'   1  \r\n'Nitrogen' \t 2 \t\r\n",
      head + "'Water', 1\r\n'Nitrogen' ,2,\r\n",
      "2 -2\nS0 fluid\nF2 v\n'Water'\t1\t\n'Nitrogen'\t2\t\n",
      "2 -2\rS0 fluid\rF2 v\r'Water'\t1\t\r'Nitrogen'\t2\t\r",
      "2 -2\n\rS0 fluid\n\rF2 v\n\r'Water'\t1\t\n\r'Nitrogen'\t2\t\n\r",
      "-1 -2\n\rS0 fluid\n\rF2 v\n\r'Water' 1\n\r'Nitrogen' 2\n\r",
      "2 -2\r\nS0 fluid\n\rF2 v\r'Water'\t1\t\n'Nitrogen'\t2\t\r\n",
  };
  std::string macro;
  for (std::size_t i = 0; i < std::size(forms); ++i) {
    const std::string n = std::to_string(i);
    folder.Write("f" + n + ".txt", forms[i]);
    macro += "OPENLOOK f" + n + ".txt\nSAVELOOK 'f" + n + "' b" + n + ".txt\n";
  }
  folder.Write("forms.emf", macro);
  const TMacroProgramResult r = folder.Play("forms.emf");
  EXPECT_EQ(r.ExitCode, 0) << r.Log;
  const std::string saved = head + "'Water'\t1.00000000E+00\t\r\n'Nitrogen'\t2.00000000E+00\t\r\n";
  for (std::size_t i = 0; i < std::size(forms); ++i) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(folder.Read("b" + n + ".txt"), saved) << forms[i];
    folder.Write("m.txt", "$OPENLOOKUP 'f" + n + ".txt' T$\na$ = LOOKUP$(T$, 2, 1)\nb$ = LOOKUP$('f" + n +
                              ".txt', 2, 1)\nv = LOOKUP('f" + n + ".txt', 2, 2)\nr = NLOOKUPROWS('f" + n + ".txt')\n");
    std::string errors;
    const Outcome run = SolveIn(folder, "", "m.txt", errors);
    EXPECT_EQ(run.status, 0) << forms[i];
    EXPECT_EQ(run.output, "a$\tNitrogen\t\nb$\tNitrogen\t\nr\t2\t\nT$\tf" + n + "\t\nv\t2\t\n") << forms[i] << errors;
  }
  // The CSV form by the same rules.
  folder.Write("c.csv", "'Water' 1\n\r 'Nitrogen' ,2\n\r");
  folder.Write("m.txt", "$OPENLOOKUP 'c.csv' T$\na$ = LOOKUP$(T$, 2, 1)\nv = LOOKUP('c.csv', 2, 2)\nr = NLOOKUPROWS('c.csv')\n");
  std::string errors;
  const Outcome run = SolveIn(folder, "", "m.txt", errors);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "a$\tNitrogen\t\nr\t2\t\nT$\tc\t\nv\t2\t\n") << errors;
}

TEST(SavedFilesE2E, AnExportOfAStringColumnSaysSoWhenSavedAndWhenRead) {
  MacroProgramFolder folder;
  folder.Write("s.txt", "L = StringLen(F$)\n");
  folder.Write("x.emf",
               "OPEN s.txt\nCHECK\nNEWTABLE 'S' Runs=3 F$ L\nPARAMETRIC['S',1,1]=ab\nPARAMETRIC['S',2,1]=abc\n"
               "PARAMETRIC['S',3,1]=abcd\nSOLVETABLE 'S'\nSAVE s.xpt\nSAVE s.kyv\n");
  const TMacroProgramResult r = folder.Play("x.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Log;
  EXPECT_NE(r.Log.find("Saving s.xpt\nThe strings of column F$ of the Parametric table are written to s.xpt as "
                       "numbers: an export file holds no strings, and they are read back as numbers.\n"
                       "Saving s.kyv\n"),
            std::string::npos)
      << r.Log;
  std::string errors;
  const Outcome solved = SolveIn(folder, "--solve-table ", "s.xpt", errors);
  EXPECT_EQ(solved.status, 0) << solved.output;
  EXPECT_EQ(errors,
            "warning: Column F$ of the Parametric table in s.xpt holds numbers in place of strings: an export "
            "file holds no strings.\n");
  // The model file keeps the strings: nothing is said of it.
  const Outcome kept = SolveIn(folder, "--solve-table ", "s.kyv", errors);
  EXPECT_EQ(kept.output, "Run\tF$\tL\n1\tab\t2\n2\tabc\t3\n3\tabcd\t4\n");
  EXPECT_EQ(errors, "");
}

// A string variable shows its text after a solve whichever form the model
// was opened or merged from; one read from an export file had shown its
// string number, and a merge of an export file had replaced the model and
// stopped the macro as failed.
TEST(SavedFilesE2E, AStringVariableSolvesToItsTextFromEveryForm) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "s$ = 'abc'\nx = 2\nt$ = s$\n");
  folder.Write("n.txt", "y = 3\n");
  folder.Write("save.emf", "OPEN m.txt\nSOLVE\nSAVE m.kyv\nSAVE m.xpt\n");
  ASSERT_EQ(folder.Play("save.emf").ExitCode, 0);
  const std::string solved = "s$=abc \r\nt$=abc \r\nx=2 \r\n";
  const struct {
    const char* opening;
    std::string solution;
  } cases[] = {
      {"OPEN m.txt", solved + "\r\n"},
      {"OPEN m.kyv", solved + "\r\n"},
      {"OPEN m.xpt", solved + "\r\n"},
      {"OPEN n.txt\nMERGE m.xpt", solved + "y=3 \r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opening);
    folder.Write("solve.emf", std::string(c.opening) + "\nSOLVE\nSAVESOL sol.txt\n");
    const TMacroProgramResult r = folder.Play("solve.emf");
    ASSERT_EQ(r.ExitCode, 0) << r.Log;
    EXPECT_EQ(folder.Read("sol.txt"), c.solution);
  }
  // A merge at the start puts the export's equations before the model's.
  folder.Write("merge.emf", "OPEN n.txt\nMERGE m.xpt /0\nSAVE merged.txt\n");
  ASSERT_EQ(folder.Play("merge.emf").ExitCode, 0);
  EXPECT_EQ(folder.Read("merged.txt"),
            std::string("{$DS.}s$ = 'abc'\r\nx = 2\r\nt$ = s$\r\ny = 3\r\n") + '\0');
  // Saved again before a solve, the export keeps each string's record as read.
  folder.Write("again.emf", "OPEN m.xpt\nSAVE again.xpt\n");
  ASSERT_EQ(folder.Play("again.emf").ExitCode, 0);
  EXPECT_EQ(folder.Read("again.xpt"), folder.Read("m.xpt"));
}

TEST(SavedFilesE2E, ALookupHeadingCutToThirtyCharactersIsReported) {
  MacroProgramFolder folder;
  folder.Write("cond.txt",
               "3 -2\r\nF1 T [C]\r\nF2 Pressure of the outlet stream [kPa]\r\n0\t100\t\r\n50\t200\t\r\n100\t300\t\r\n");
  const std::string said =
      "The name and units of column 2 in cond.txt are longer than 30 characters and were cut to \"Pressure of "
      "the outlet stream\".";
  folder.Write("m.txt", "$OPENLOOKUP 'cond.txt' C$\nT = 25\np = Interpolate1(C$, 'T', 'Pressure of the outlet stream', T=T)\n");
  std::string errors;
  const Outcome solved = SolveIn(folder, "", "m.txt", errors);
  ASSERT_EQ(solved.status, 0) << solved.output << errors;
  EXPECT_EQ(Values(solved.output)["p"], 150);
  EXPECT_NE(solved.output.find("warning: " + said + "\n"), std::string::npos) << solved.output;

  folder.Write("c.emf", "OPENLOOK cond.txt\n");
  const TMacroProgramResult r = folder.Play("c.emf");
  EXPECT_EQ(r.ExitCode, 0) << r.Log;
  EXPECT_NE(r.Log.find("Opening Lookup File cond.txt\n" + said + "\n"), std::string::npos) << r.Log;
}

}  // namespace
}  // namespace kyv::testing
