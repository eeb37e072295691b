// Text models written in UTF-8 (as editors of today write them) or in
// Windows-1252, read by kyv-solve, by $INCLUDE and by macro lines played by
// the whole program, and saved again: what is printed, logged and written.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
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

// A character Windows-1252 cannot hold is read as itself, one character of
// the string, and printed as it was written.
TEST_F(TextEncodingKyvSolve, ACharacterWindows1252CannotHoldIsReadAsItself) {
  Outcome run = Solve(
      "s$ = '\xCE\xB1-M\xC3\xBCller'\nn = STRINGLEN(s$)\nc$ = COPY$(s$, 1, 3)\np = STRINGPOS('M', "
      "s$)\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "c$\t\xCE\xB1-M\t\nn\t8\t\np\t3\t\ns$\t\xCE\xB1-M\xC3\xBCller\t\n");

  std::ofstream(dir_ / "inc.txt", std::ios::binary) << "s$ = '\xE2\x86\x92 M\xC3\xBCller'\n";
  run = Solve("$INCLUDE inc.txt\nn = STRINGLEN(s$)\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "n\t8\t\ns$\t\xE2\x86\x92 M\xC3\xBCller\t\n");
}

// A macro opens a UTF-8 model, solves it and saves it: the saved text form
// is Windows-1252 while the text holds no other character, else UTF-8, and
// reads back as it was; the solution's text file holds Windows-1252 alone.
TEST(TextEncodingMacro, OpenSolveAndSaveOfAUtf8Model) {
  MacroProgramFolder folder;
  folder.Write("m.txt",
               std::string(kUtf8ByteOrderMark) + "s$ = 'M\xC3\xBCller' {\xCE\xB1}\r\nn = STRINGLEN(s$)\r\n");
  folder.Write("w.txt", "s$ = 'M\xFCller'\r\nn = STRINGLEN(s$)\r\n");
  folder.Write(
      "run.emf",
      "OPEN m.txt\nSOLVE\nSaveSolution sol.txt\nSAVE m.txt\nSAVE again.txt\nOPEN again.txt\n"
      "SAVE again2.txt\nOPEN w.txt\nSAVE w2.txt\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_NE(folder.Read("sol.txt").find("n=6"), std::string::npos) << folder.Read("sol.txt");
  EXPECT_NE(folder.Read("sol.txt").find("M\xFCller"), std::string::npos) << folder.Read("sol.txt");
  const std::string saved =
      std::string("{$DS.}s$ = 'M\xC3\xBCller' {\xCE\xB1}\r\nn = STRINGLEN(s$)\r\n") + '\0';
  EXPECT_EQ(folder.Read("m.txt"), saved);
  EXPECT_EQ(folder.Read("again.txt"), saved);
  EXPECT_EQ(folder.Read("again2.txt"), saved);
  EXPECT_EQ(folder.Read("w2.txt"),
            std::string("{$DS.}s$ = 'M\xFCller'\r\nn = STRINGLEN(s$)\r\n") + '\0');
  EXPECT_EQ(r.Log.find("*** Warning ***"), std::string::npos) << r.Log;
}

// Files that another program wrote: a lookup file in both text forms (as a
// Lookup tab and named by a call), an $IMPORT file and the ".VAR" beside the
// model, each in UTF-8 with and without its mark and in Windows-1252, give
// the same values; a character Windows-1252 cannot hold is read as itself
// from UTF-8 (Windows-1252 has none: that file holds the question mark).
TEST_F(TextEncodingKyvSolve, LookupImportAndVarFilesOfOtherProgramsAreReadAsTheirCharacters) {
  const std::string model =
      "$OPENLOOKUP 'names.txt' T$\na$ = LOOKUP$(T$, 2, 1)\nb$ = LOOKUP$('names.csv', 2, 1)\n"
      "c$ = LOOKUP$('names.txt', 1, 1)\nn = STRINGLEN(b$)\n$IMPORT 'import.txt' i$ j$ k$\nm = STRINGLEN(j$)\n"
      "x^2 - 4 = 0\n";
  // Windows-1252 has no omega: that file holds the question mark itself.
  struct Form {
    const char* what;
    std::string mark, cafe, weiss, u, omega;
  } forms[] = {
      {"UTF-8 with its mark", kUtf8ByteOrderMark, "Caf\xC3\xA9", "Wei\xC3\x9F", "\xC3\x9C",
       "\xCE\xA9"},
      {"UTF-8", "", "Caf\xC3\xA9", "Wei\xC3\x9F", "\xC3\x9C", "\xCE\xA9"},
      {"Windows-1252", "", "Caf\xE9", "Wei\xDF", "\xDC", "?"},
  };
  const std::string dir = dir_.string() + "/";
  for (const Form& f : forms) {
    SCOPED_TRACE(f.what);
    const std::string o = f.omega == "?" ? "?" : "\xCE\xA9";
    const std::string values =
        "a$\tWei\xC3\x9F \xC3\x9C " + o + "\t\nb$\tWei\xC3\x9F \xC3\x9C " + o +
        "\t\nc$\tCaf\xC3\xA9\t\ni$\tCaf\xC3\xA9\t\nj$\tWei\xC3\x9F\t\nk$\t\xC3\x9C" + o +
        "\t\nm\t4\t\nn\t8\t\nT$\tnames\t\n";
    const std::string cells = "'" + f.cafe + "'\t1\t\r\n'" + f.weiss + " " + f.u + " " + f.omega + "'\t2\t\r\n";
    std::ofstream(dir_ / "names.txt", std::ios::binary) << f.mark + "2 -2\r\nS0 Name\r\nA3 n\r\n" + cells;
    std::ofstream(dir_ / "names.csv", std::ios::binary)
        << f.mark + "'" + f.cafe + "',1,\r\n'" + f.weiss + " " + f.u + " " + f.omega + "',2,\r\n";
    std::ofstream(dir_ / "import.txt", std::ios::binary)
        << f.mark + f.cafe + "\r\n" + f.weiss + "\r\n" + f.u + f.omega + "\r\n";
    std::ofstream(dir_ / "model.VAR", std::ios::binary)
        << f.mark + "X\t-3\t-1.0000E+01\t1.0000E+01\tA4\t1\t" + f.cafe.substr(3) + f.weiss.substr(3) + f.u + "-" +
               f.omega + "\r\n";
    Outcome run = Solve(model);
    EXPECT_EQ(run.status, 0);
    // The guess of the file picks the negative root; its units are printed.
    EXPECT_NEAR(static_cast<double>(Values(run.output)["x"]), -2, 1E-6) << run.output;
    const std::size_t x = run.output.find("\nx\t");
    ASSERT_NE(x, std::string::npos) << run.output;
    const std::size_t end = run.output.find('\n', x + 1);
    EXPECT_EQ(run.output.substr(x + 1, end - x - 1)
                  .substr(run.output.substr(x + 1, end - x - 1).rfind('\t')),
              "\t\xC3\xA9\xC3\x9F\xC3\x9C-" + o);
    run.output.erase(x + 1, end - x);
    // The warnings go to standard error, whose lines may come before the values.
    std::string printed;
    std::set<std::string> warnings;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("warning: ", 0) == 0)
        warnings.insert(line + "\n");
      else
        printed += line + "\n";
    EXPECT_EQ(printed, values);
    EXPECT_TRUE(warnings.empty()) << (warnings.empty() ? std::string() : *warnings.begin());
  }
}

// OPENLOOK of a UTF-8 lookup file: its text is kept as the characters it
// holds, and the save writes them in Windows-1252 while it can, else in
// UTF-8 behind its byte-order mark.
TEST(TextEncodingMacro, AUtf8LookupFileOpensAsItsCharacters) {
  MacroProgramFolder folder;
  folder.Write("names.txt", std::string(kUtf8ByteOrderMark) +
                                "2 -1\r\nS0 Name\r\n'Caf\xC3\xA9'\t\r\n'Wei\xC3\x9F \xC3\x9C \xCE\xA9'\t\r\n");
  folder.Write("run.emf", "OPENLOOK names.txt\nSAVELOOK 'names' back.txt\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_EQ(folder.Read("back.txt"),
            std::string(kUtf8ByteOrderMark) +
                "2 -1\r\nS0 Name\r\n'Caf\xC3\xA9'\t\r\n'Wei\xC3\x9F \xC3\x9C \xCE\xA9'\t\r\n");
  EXPECT_NE(r.Log.find("Opening Lookup File names.txt\nSaving"), std::string::npos) << r.Log;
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
