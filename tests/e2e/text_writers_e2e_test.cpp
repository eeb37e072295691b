// The files whose form is Windows-1252 (the solution text file, $EXPORT, a
// saved table, the export model file) written with letters of other
// scripts, and read back by our readers; a UTF-8 file with a few stray
// Windows-1252 bytes read as UTF-8 with a warning.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

using TextWritersKyvSolve = KyvSolveModelTest;

constexpr const char* kMark = "\xEF\xBB\xBF";

// Two letters of a script (two names that must stay two), as UTF-8; the
// plain twin is written in Windows-1252 as before.
struct Script {
  const char* what;
  std::string first, second;
  bool plain;
};
const Script kScripts[] = {
    {"Greek", "\xCE\xA9", "\xCE\xA3", false},
    {"Cyrillic", "\xD0\x96", "\xD0\x94", false},
    {"Chinese", "\xE6\xB0\xB4", "\xE7\x81\xAB", false},
    {"beyond U+FFFF", "\xF0\x9D\x9C\x8B", "\xF0\x9D\x9C\x8C", false},
    {"plain letters", "a", "b", true},
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// kyv-solve's solution file and $EXPORT write every letter, each name apart,
// and the lookup reader reads the exported file back as it was.
TEST_F(TextWritersKyvSolve, SolutionFileAndExportHoldEveryLetter) {
  for (const Script& s : kScripts) {
    SCOPED_TRACE(s.what);
    const std::string one = "x_" + s.first, two = "x_" + s.second,
                      text = s.first + s.second + " mega";
    const std::string mark = s.plain ? "" : kMark;
    std::filesystem::remove(dir_ / "out.txt");
    const Outcome run = Run(one + " = 1\n" + two + " = 2\ns$ = '" + text + "'\n$EXPORT 'out.txt' " +
                                one + " " + two + " s$\n",
                            "--solution-file " + (dir_ / "sol.txt").string() + " ");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string sol = ReadFile(dir_ / "sol.txt");
    EXPECT_EQ(sol.substr(0, mark.size()), mark);
    for (const std::string& line : {one + "=1 \r\n", two + "=2 \r\n", "s$=" + text + " \r\n"})
      EXPECT_NE(sol.find(line), std::string::npos) << sol;
    EXPECT_EQ(ReadFile(dir_ / "out.txt"), mark + "-1 -3\r\nA4 " + one + " \r\nA4 " + two +
                                              " \r\nA0 s$ \r\n1.00000000E+00,2.00000000E+00,'" +
                                              text + "'\r\n");
    const Outcome back = Solve("a = LOOKUP('out.txt', 1, 2)\nt$ = LOOKUP$('out.txt', 1, 3)\n");
    EXPECT_EQ(back.output, "a\t2\t\nt$\t" + text + "\t\n");
  }
}

// Appending a letter Windows-1252 lacks to a file begun in Windows-1252
// writes the whole file again in UTF-8: its old letters stay what they were.
TEST_F(TextWritersKyvSolve, AppendingToAWindows1252FileKeepsItsLetters) {
  std::ofstream(dir_ / "out.txt", std::ios::binary) << "'caf\xE9'\r\n";
  const Outcome run = Run("s$ = '\xCE\xA9mega'\n$EXPORT /A 'out.txt' s$\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), std::string(kMark) + "'caf\xC3\xA9'\r\n'\xCE\xA9mega'\r\n");
}

// A Lookup table saved in its text forms holds every letter, behind the
// byte-order mark where Windows-1252 lacks one, and reads back as it was as
// a Lookup tab and through the calls that name the file.
TEST_F(TextWritersKyvSolve, ASavedLookupTableHoldsEveryLetter) {
  for (const Script& s : kScripts) {
    SCOPED_TRACE(s.what);
    const std::string mark = s.plain ? "" : kMark;
    const std::string text = s.first + s.second + " mega";
    std::ofstream(dir_ / "ppl.txt", std::ios::binary)
        << "1 -2\nS0 Name " + s.first + "\nA3 Val\n'" + text + "'\t2\n";
    for (const char* file : {"p.txt", "p.csv"}) {
      SCOPED_TRACE(file);
      const Outcome run =
          Run("$OPENLOOKUP 'ppl.txt' T$\n$SAVELOOKUP 'ppl' '" + std::string(file) + "'\nx = 1\n");
      ASSERT_EQ(run.status, 0) << run.output;
      const std::string saved = ReadFile(dir_ / file);
      EXPECT_EQ(saved.substr(0, mark.size()), mark);
      EXPECT_NE(saved.find("'" + text + "'"), std::string::npos) << saved;
      const std::string head = "1 -2\r\nS0 Name " + s.first + "\r\nA3 Val\r\n";
      if (std::string(file) == "p.txt") {
        EXPECT_EQ(saved.substr(mark.size(), head.size()), head);
      }
      const std::string reads = "a$ = LOOKUP$(T$, 1, 1)\nv = LOOKUP(T$, 1, 2)\n";
      for (const std::string& model : {"$OPENLOOKUP '" + std::string(file) + "' T$\n" + reads,
                                       "T$ = '" + std::string(file) + "'\n" + reads}) {
        const Outcome back = Solve(model);
        ASSERT_EQ(back.status, 0) << model << back.output;
        EXPECT_NE(back.output.find("a$\t" + text + "\t\n"), std::string::npos)
            << model << back.output;
        EXPECT_EQ(Values(back.output).at("v"), 2) << model;
      }
    }
  }
}

// A Lookup table saved into a folder that may not be written is refused for
// the folder, as every other writer of a user's file says.
TEST_F(TextWritersKyvSolve, ALookupTableSavedIntoAReadOnlyFolderNamesTheFolder) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any folder";
  std::ofstream(dir_ / "ppl.txt", std::ios::binary) << "1 -1\nA3 Val\n2\n";
  std::filesystem::create_directory(dir_ / "ro");
  std::ofstream(dir_ / "ro" / "p.txt", std::ios::binary) << "old";
  ::chmod((dir_ / "ro").c_str(), 0555);
  const Outcome run = Run("$OPENLOOKUP 'ppl.txt' T$\n$SAVELOOKUP 'ppl' 'ro/p.txt'\nx = 1\n");
  ::chmod((dir_ / "ro").c_str(), 0755);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("Access to the folder denied: the file's folder may not be written to"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ReadFile(dir_ / "ro" / "p.txt"), "old");
}

// A macro saves a table, the solution and the export model file; the export
// file opens again as the model it was.
TEST(TextWritersMacro, SavedTableSolutionAndExportFileHoldEveryLetter) {
  for (const Script& s : kScripts) {
    SCOPED_TRACE(s.what);
    MacroProgramFolder folder;
    const std::string one = "x_" + s.first, two = "x_" + s.second,
                      text = s.first + s.second + " mega";
    const std::string mark = s.plain ? "" : kMark;
    const std::string model = one + " = 1\r\n" + two + " = 2\r\ns$ = '" + text + "'\r\n";
    folder.Write("m.txt", model);
    folder.Write("run.emf",
                 "OPEN m.txt\nSOLVE\nNEWTABLE 'T1' 1 " + one + " " + two +
                     " s$\nSOLVETABLE 'T1' 1 1\nSAVETABLE 'T1' tab.txt\nSaveSolution sol.txt\n"
                     "SAVE m.xpt\nOPEN m.xpt\nSAVE back.txt\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
    const std::string table = folder.Read("tab.txt");
    EXPECT_EQ(table.substr(0, mark.size() + one.size() + two.size() + 6),
              mark + one + "\t" + two + "\ts$\r\n");
    EXPECT_NE(table.find("\t" + text + "\r\n"), std::string::npos) << table;
    const std::string sol = folder.Read("sol.txt");
    EXPECT_EQ(sol.substr(0, mark.size()), mark);
    EXPECT_NE(sol.find(two + "=2 \r\n"), std::string::npos) << sol;
    const std::string xpt = folder.Read("m.xpt");
    EXPECT_EQ(xpt.substr(0, mark.size()), mark);
    EXPECT_NE(xpt.find(model), std::string::npos);
    // Never the engine's mark and its code point's digits.
    EXPECT_EQ(xpt.find("\x81"
                       "0"),
              std::string::npos);
    EXPECT_EQ(folder.Read("back.txt"), "{$DS.}" + model + '\0');
  }
}

// An export file opens again as the model it was: written in Windows-1252
// where that holds its letters, without a byte-order mark, or in UTF-8 with
// names of 30 letters and lines of 253 of another script; and one that
// builds of the mark's time wrote, a letter as the mark byte and six hex
// digits of its code point.
TEST(TextWritersMacro, AnExportFileOpensAsItsLetters) {
  std::string name = "x_", text;
  for (int i = 0; i < 28; ++i) name += "\xD0\xB4";
  for (int i = 0; i < 246; ++i) text += "\xD0\xB4";
  const std::string models[] = {
      "s$ = 'caf\xE9'\r\nT = 5 {[\xB0"
      "C]}\r\n",
      name + " = 2 {[\xD0\xBA\xD0\xB3]}\r\ns$ = '" + text + "'\r\n"};
  for (const std::string& model : models) {
    MacroProgramFolder folder;
    folder.Write("m.txt", model);
    folder.Write("run.emf", "OPEN m.txt\nSAVE m.xpt\nOPEN m.xpt\nSAVE back.txt\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
    const std::string xpt = folder.Read("m.xpt");
    EXPECT_EQ(xpt.substr(0, 3) == kMark, &model != &models[0]);
    EXPECT_NE(xpt.find(model), std::string::npos) << xpt;
    EXPECT_EQ(folder.Read("back.txt"), "{$DS.}" + model + '\0');
    // The variable's units came with its whole name.
    const Outcome run = RunCommand(std::string(KYV_SOLVE) + " '" + folder.Path("m.xpt") + "' 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    if (&model != &models[0])
      EXPECT_NE(run.output.find(name + "\t2\t\xD0\xBA\xD0\xB3\n"), std::string::npos) << run.output;
    else
      EXPECT_NE(run.output.find("s$\tcaf\xC3\xA9\t\nT\t5\t\xC2\xB0"
                                "C\n"),
                std::string::npos)
          << run.output;

    if (&model != &models[0]) continue;
    std::string marked = xpt;
    marked.replace(marked.find("caf\xE9"), 4,
                   "\x81"
                   "0003A9mega");
    folder.Write("old.xpt", marked);
    folder.Write("old.emf", "OPEN old.xpt\nSAVE old.txt\n");
    const TMacroProgramResult old = folder.Play("old.emf");
    ASSERT_EQ(old.ExitCode, 0) << old.Errors << old.Log;
    EXPECT_EQ(folder.Read("old.txt"),
              std::string("{$DS.}s$ = '\xCE\xA9mega'\r\nT = 5 {[\xC2\xB0") + "C]}\r\n" + '\0');
  }
}

// A UTF-8 file with a comment typed in Windows-1252 is read as UTF-8, the
// stray byte as its Windows-1252 letter, and the first such line is named:
// a model, an included file and a macro alike.
TEST_F(TextWritersKyvSolve, AUtf8ModelWithAStrayByteIsReadAsUtf8WithAWarning) {
  const std::string strings = "s$ = '\xCE\xA9mega \xD0\x96\xD1\x83\xD0\xBA'\r\n{caf\xE9}\r\n";
  const std::string values = "n\t9\t\ns$\t\xCE\xA9mega \xD0\x96\xD1\x83\xD0\xBA\t\n";
  Outcome run = Solve(strings + "n = STRINGLEN(s$)\r\n");
  EXPECT_EQ(run.status, 0);
  const std::string said =
      "is not UTF-8 throughout: line 2 is the first to hold a byte that is no UTF-8.";
  EXPECT_NE(run.output.find("warning: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(values), std::string::npos) << run.output;

  std::ofstream(dir_ / "inc.txt", std::ios::binary) << strings;
  run = Solve("$INCLUDE inc.txt\nn = STRINGLEN(s$)\nc$ = 'caf\xC3\xA9'\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("inc.txt " + said), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("c$\tcaf\xC3\xA9\t\n" + values), std::string::npos) << run.output;
}

TEST(TextWritersMacro, AUtf8MacroWithAStrayByteSavesUnderItsLetters) {
  MacroProgramFolder folder;
  folder.Write("run.emf", "; caf\xE9\r\nSAVE '\xCE\xA9mega.txt'\r\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_TRUE(std::filesystem::exists(folder.Path("\xCE\xA9mega.txt"))) << r.Log;
  EXPECT_NE(r.Log.find("run.emf is not UTF-8 throughout: line 1 is the first"), std::string::npos)
      << r.Log;
}

}  // namespace
}  // namespace kyv::testing
