// The program driven over its automation socket by kyv-send, as a script
// would drive it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "files/model_file_fixture.h"
#include "support/methane_oxidation.h"
#include "support/routine_array_models.h"
#include "tables/table_model.h"

extern char** environ;

namespace kyv::testing {
namespace {

class AutomationE2ETest : public ModelFileTest {
 protected:
  void SetUp() override {
    ModelFileTest::SetUp();
    socketFolder = folder.Path("auto");
    const std::string env = "KYV_AUTOMATION_DIR=" + socketFolder;
    setenv("KYV_AUTOMATION_DIR", socketFolder.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string program = std::string(KYV_PROGRAM_DIR) + "/kyv";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    // The program's own log of what went wrong, which no box shows.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string errors = folder.Path("stderr.txt");
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    // The socket appears early in start-up (its commands wait for the end of
    // it); a loaded machine may take long.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!std::filesystem::exists(socketFolder + "/KYV") &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(socketFolder + "/KYV"));
  }
  void TearDown() override {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    unsetenv("KYV_AUTOMATION_DIR");
    ModelFileTest::TearDown();
  }

  // kyv-send's reply, or "<no reply>" / "<unreachable>" by its exit status.
  std::string Send(const std::string& arguments) {
    const std::string command = std::string(KYV_PROGRAM_DIR) + "/kyv-send --socket " +
                                socketFolder + "/KYV " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int raw = pclose(pipe);
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (status == 2) return "<no reply>";
    if (status != 0) return "<unreachable>";
    return output;
  }

  pid_t pid = -1;
  std::string socketFolder;
};

TEST_F(AutomationE2ETest, RunSolveAndQuitOverTheSocket) {
  struct stat info {};
  ASSERT_EQ(stat(socketFolder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  std::filesystem::create_directory(folder.Path("a.kyv.d"));
  doc.SetText("x = 2.5*y\r\ny = 2");
  Save("a.kyv.d/Heat.KYV");
  doc.SetText("x = 1\r\nx = 2");
  Save("Clash.KYV");

  const std::string heat = folder.Path("a.kyv.d/Heat.KYV");
  EXPECT_EQ(Send("--execute 'RUN " + heat + "'"), "CalcsDone\n");
  EXPECT_EQ(folder.Read("a.kyv.d/Heat.TXT"), "x=5 \r\ny=2 \r\n\r\n");
  EXPECT_EQ(Send("SOLVE"), "CalcsDone\n");
  EXPECT_EQ(Send("--timeout 1 --execute solve"), "<no reply>");
  EXPECT_EQ(Send("--execute 'RUN " + folder.Path("Clash.KYV") + "'"), "Error\n");
  EXPECT_EQ(Send("solve"), "Error\n");
  EXPECT_EQ(Send("--execute 'RUN " + folder.Path("None.KYV") + "'"), "Error\n");
  // A request takes RUN's model from its second text.
  EXPECT_EQ(Send("RUN --format " + heat), "CalcsDone\n");

  // QUIT has no reply: kyv-send says it is done once the program has ended.
  EXPECT_EQ(Send("--timeout 60 QUIT"), "");
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// QUIT ends the program at once, asking nothing: a model with unsaved
// changes is written as its autosave copy first, and standard error says
// where; the copy opens with what was not saved. A request's path that was
// upper-cased names the file it could not write.
TEST_F(AutomationE2ETest, QuitKeepsTheUnsavedModelAndAFailedWriteNamesItsFile) {
  doc.SetText("a = 3\r\nb = a + 1");
  Save("Mine.KYV");
  const std::string saved = folder.Read("Mine.KYV");
  EXPECT_EQ(Send("--execute '[OPEN " + folder.Path("Mine.KYV") + "]'"), "CalcsDone\n");
  EXPECT_EQ(Send("--execute '[SOLVE]'"), "CalcsDone\n");
  EXPECT_EQ(Send("'[SAVESOL " + folder.Path("none/out.txt") + "]'"), "Error\n");
  EXPECT_EQ(Send("--execute \"[NEWTABLE 'T' Runs=2 a b]\""), "CalcsDone\n");

  EXPECT_EQ(Send("--timeout 60 QUIT"), "");
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string errors = folder.Read("stderr.txt");
  std::string upper = folder.Path("none/out.txt");
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_NE(errors.find("File: " + upper + "\n"), std::string::npos) << errors;
  EXPECT_NE(errors.find("The model had unsaved changes: they were written to " +
                        folder.Path("~Mine.KYV") + ".\n"),
            std::string::npos)
      << errors;
  EXPECT_EQ(folder.Read("Mine.KYV"), saved);
  doc.SetText("");
  ASSERT_EQ(Open("~Mine.KYV"), 1);
  EXPECT_EQ(doc.Text(), "a = 3\r\nb = a + 1");
  EXPECT_EQ(Tables.TableRows[tkParametric], 2);
}

// Macro lines and RUN over the socket open a model as File > Open does: its
// modules and their units survive a save, and a model the Equations window
// cannot hold is refused.
TEST_F(AutomationE2ETest, OpensOverTheSocketKeepModulesAndRefuseATooLongModel) {
  folder.Write("m.txt", "MODULE PUMP(a : W)\nW = a*2\nEND\nCALL PUMP(3 : w1)\n");
  std::string big;
  for (int i = 1; big.size() <= 196608; ++i) big += "x" + std::to_string(i) + " = 1\n";
  folder.Write("big.txt", big);
  for (const std::string& line :
       {"[OPEN " + folder.Path("m.txt") + "]", std::string("[SOLVE]"), std::string("[VARINFO PUMP/W UNITS='kW']"),
        "[SAVE " + folder.Path("a1.kyv") + "]", "[OPEN " + folder.Path("a1.kyv") + "]",
        "[SAVE " + folder.Path("a2.kyv") + "]"})
    EXPECT_EQ(Send("--execute \"" + line + "\""), "CalcsDone\n") << line;
  const std::string a1 = folder.Read("a1.kyv");
  const std::string a2 = folder.Read("a2.kyv");
  EXPECT_EQ(a2.size(), a1.size());
  // The module section and what follows it, from the last place the module's name is written.
  EXPECT_TRUE(a2.substr(a2.rfind("PUMP")) == a1.substr(a1.rfind("PUMP")));

  EXPECT_EQ(Send("--execute 'RUN " + folder.Path("a2.kyv") + "'"), "CalcsDone\n");
  EXPECT_NE(folder.Read("a2.TXT").find("PUMP\\1: W=6 [kW]"), std::string::npos) << folder.Read("a2.TXT");

  EXPECT_EQ(Send("--execute '[OPEN " + folder.Path("big.txt") + "]'"), "Error\n");
  EXPECT_NE(folder.Read("stderr.txt").find("This operation exceeds the 196608 maximum character limit of the editor."),
            std::string::npos)
      << folder.Read("stderr.txt");
  // The refusal held nothing up: the next command is served.
  EXPECT_EQ(Send("SOLVE"), "CalcsDone\n");
  EXPECT_EQ(Send("--execute 'RUN " + folder.Path("big.txt") + "'"), "Error\n");
  EXPECT_FALSE(std::filesystem::exists(folder.Path("big.txt.TXT")));
  EXPECT_EQ(Send("SOLVE"), "CalcsDone\n");
}

// Client lines name files in every script: RUN and PLAY find a model and a
// macro in a Cyrillic or Chinese folder, [OPEN] opens the model there and
// [SAVE] writes the file named, two names that differ in a Greek letter
// two files. Before, each such letter was "?": RUN and PLAY said "not
// found", and [SAVE .../Σigma.kyv] answered CalcsDone and wrote "?igma.kyv".
TEST_F(AutomationE2ETest, ClientLinesNameFilesInEveryScript) {
  for (const std::string sub : {"Документы", "文档"}) {
    SCOPED_TRACE(sub);
    std::filesystem::create_directories(folder.Path(sub));
    const std::string f = sub + "/";
    folder.Write(f + "m.txt", "x = 2\ny = x*3\n");
    folder.Write(f + "m.emf", "OPEN " + folder.Path(f + "m.txt") + "\nSOLVE\nSAVESOL " +
                                  folder.Path(f + "Ω.txt") + "\n");
    EXPECT_EQ(Send("--execute 'RUN " + folder.Path(f + "m.txt") + "'"), "CalcsDone\n");
    EXPECT_EQ(folder.Read(f + "m.txt.TXT"), "x=2 \r\ny=6 \r\n\r\n");
    EXPECT_EQ(Send("--execute 'PLAY " + folder.Path(f + "m.emf") + "'"), "CalcsDone\n");
    EXPECT_EQ(folder.Read(f + "Ω.txt"), "x=2 \r\ny=6 \r\n\r\n");
    EXPECT_EQ(Send("--execute '[OPEN " + folder.Path(f + "m.txt") + "]'"), "CalcsDone\n");
    for (const char* name : {"Σigma.kyv", "Ωigma.kyv"}) {
      EXPECT_EQ(Send("--execute '[SAVE " + folder.Path(f + name) + "]'"), "CalcsDone\n");
      EXPECT_TRUE(std::filesystem::exists(folder.Path(f + name))) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path(f + "?igma.kyv")));
  }
}

// A client's line counts its room in characters and is taken whole: a long
// path of letters of any script saves and SAVESOL writes under the whole
// name; a line beyond the room is refused with its reason, never cut to
// another file; a line that is not UTF-8 is read as Windows-1252, so that
// two names told apart by one letter stay two files.
TEST_F(AutomationE2ETest, ClientLinesKeepTheirLettersWholeAndRefuseWhatIsTooLong) {
  folder.Write("m.txt", "x = 2\n");
  ASSERT_EQ(Send("--execute '[OPEN " + folder.Path("m.txt") + "]'"), "CalcsDone\n");
  ASSERT_EQ(Send("--execute '[SOLVE]'"), "CalcsDone\n");
  for (const std::string deep : {"Dokumenty/Proekty/Teploobmenniki/Teploobmennik_kozhuhotrubnyj",
                                 "Документы/Проекты/Теплообменники/Теплообменник_кожухотрубный",
                                 "Έγγραφα/Έργα/Εναλλάκτες/Εναλλάκτης_θερμότητας",
                                 "文档/项目/换热器/管壳式换热器", "𝜋𝜋/𝜋𝜋𝜋/𝜋𝜋𝜋𝜋_𝜋"}) {
    SCOPED_TRACE(deep);
    std::filesystem::create_directories(folder.Path(deep).substr(0, folder.Path(deep).rfind('/')));
    EXPECT_EQ(Send("--execute \"[SAVE " + folder.Path(deep + ".kyv") + "]\""), "CalcsDone\n");
    EXPECT_TRUE(std::filesystem::exists(folder.Path(deep + ".kyv")));
    EXPECT_EQ(Send("--execute \"[SAVESOL '" + folder.Path(deep + " решение.txt") + "']\""),
              "CalcsDone\n");
    EXPECT_EQ(folder.Read(deep + " решение.txt"), "x=2 \r\n\r\n");
  }

  // The room is 255 characters, the brackets of a macro line among them.
  const std::string head = "[SAVE " + folder.Path("");
  for (const std::size_t length : {255u, 256u}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - head.size() - 5, 'n') + ".kyv";
    const std::string run = std::string(KYV_PROGRAM_DIR) + "/kyv-send --socket " + socketFolder +
                            "/KYV --execute '" + head + name + "]' 2>&1";
    FILE* pipe = popen(run.c_str(), "r");
    std::string output;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      output.append(buffer, n);
    pclose(pipe);
    const bool fits = length == 255;
    EXPECT_EQ(
        output,
        fits ? "CalcsDone\n"
             : "The command was refused: it is 256 characters long, and a command can be at most "
               "255 characters.\nError\n");
    EXPECT_EQ(std::filesystem::exists(folder.Path(name)), fits);
  }
  // Nothing was written under a cut name either: the one file is the one that fitted.
  int written = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path("")))
    written += entry.path().filename().string().rfind("nnnn", 0) == 0;
  EXPECT_EQ(written, 1);

  // The names in Windows-1252 bytes, bare and in quote marks.
  for (const char* quote : {"", "'"}) {
    SCOPED_TRACE(quote);
    for (const char* name : {"K\xE4lte.kyv", "K\xF6lte.kyv"})
      EXPECT_EQ(Send(std::string("--execute \"[SAVE ") + quote + folder.Path(name) + quote + "]\""),
                "CalcsDone\n");
    for (const char* name : {"Kälte.kyv", "Költe.kyv"}) {
      EXPECT_TRUE(std::filesystem::exists(folder.Path(name))) << name;
      std::filesystem::remove(folder.Path(name));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path("K\uFFFDlte.kyv")));
  }
}

// A model opened with its solved table in front is replaced by the model
// RUN opens, and the program goes on answering.
TEST_F(AutomationE2ETest, RunAfterAModelWithASolvedTableInFrontAnswers) {
  folder.Write("cond.txt", "5 -2\nA3 T\nA3 k\n0 0.5\n50 0.6\n100 0.7\n150 0.8\n200 0.9\n");
  folder.Write("m.txt", "$OPENLOOKUP '" + folder.Path("cond.txt") + "' C$\nk = Interpolate1(C$, 'T', 'k', T=T)\n");
  folder.Write("other.txt", "x = 2\n");
  for (const std::string& line :
       {"[OPEN " + folder.Path("other.txt") + "]", "[SAVE " + folder.Path("other.kyv") + "]",
        "[OPEN " + folder.Path("m.txt") + "]", std::string("[NEWTABLE 'S' Runs=3 T k]"), std::string("[ALTERVALUES 'S' T Rows=1..3 First=0 Inc=50]"),
        std::string("[SOLVETABLE 'S']"), "[SAVE " + folder.Path("k.kyv") + "]", "[OPEN " + folder.Path("k.kyv") + "]"})
    ASSERT_EQ(Send("--timeout 60 --execute \"" + line + "\""), "CalcsDone\n") << line;
  EXPECT_EQ(Send("--timeout 60 --execute 'RUN " + folder.Path("other.kyv") + "'"), "CalcsDone\n");
  EXPECT_EQ(folder.Read("other.TXT"), "x=2 \r\n\r\n");
  EXPECT_EQ(Send("--timeout 60 SOLVE"), "CalcsDone\n");
}

// A macro line whose command would ask before the model is replaced (a
// model read as text, then changed) answers at once, without saving.
TEST_F(AutomationE2ETest, AMacroLineThatWouldAskAnswersAtOnce) {
  folder.Write("m.txt", "x = 2\n");
  EXPECT_EQ(Send("--timeout 30 --execute '[OPEN " + folder.Path("m.txt") + "]'"), "CalcsDone\n");
  EXPECT_EQ(Send("--timeout 30 --execute '[NEW]'"), "CalcsDone\n");
  EXPECT_EQ(Send("--timeout 30 --execute '[OPEN " + folder.Path("m.txt") + "]'"), "CalcsDone\n");
  EXPECT_EQ(Send("--timeout 30 SOLVE"), "CalcsDone\n");
  EXPECT_EQ(Send("--timeout 30 --execute '[NEW]'"), "CalcsDone\n");
  EXPECT_EQ(Send("--timeout 30 SOLVE"), "CalcsDone\n");
  EXPECT_EQ(folder.Read("m.txt"), "x = 2\n");
  EXPECT_FALSE(std::filesystem::exists(folder.Path("m.KYV")));
}

// RUN reads a text model written in UTF-8 as its characters: the solution
// holds the name as the program's Windows-1252 and its length in letters.
TEST_F(AutomationE2ETest, RunReadsAUtf8ModelAsItsCharacters) {
  folder.Write("name.txt", "\xEF\xBB\xBFs$ = 'M\xC3\xBCller'\nn = STRINGLEN(s$)\n");
  EXPECT_EQ(Send("--timeout 30 --execute 'RUN " + folder.Path("name.txt") + "'"), "CalcsDone\n");
  const std::string solution = folder.Read("name.txt.TXT");
  EXPECT_NE(solution.find("n=6 "), std::string::npos) << solution;
  EXPECT_NE(solution.find("M\xFCller"), std::string::npos) << solution;
}

// A model whose name holds a letter beyond ASCII is found under its UTF-8
// name, and its solution written beside it under that name.
TEST_F(AutomationE2ETest, RunFindsAModelWhoseNameHoldsAnAccentedLetter) {
  folder.Write("t\xC3\xA9st.txt", "x = 2\ny = x*3\n");
  EXPECT_EQ(Send("--execute 'RUN " + folder.Path("t\xC3\xA9st.txt") + "'"), "CalcsDone\n");
  EXPECT_EQ(folder.Read("t\xC3\xA9st.txt.TXT"), "x=2 \r\ny=6 \r\n\r\n");
  EXPECT_EQ(Send("--execute '[OPEN " + folder.Path("t\xC3\xA9st.txt") + "]'"), "CalcsDone\n");
  EXPECT_EQ(Send("--execute '[SAVE " + folder.Path("s\xC3\xB3l.kyv") + "]'"), "CalcsDone\n");
  EXPECT_TRUE(std::filesystem::exists(folder.Path("s\xC3\xB3l.kyv")));
}

// RUN of a model kept under another extension writes its solution beside
// it and leaves the model as it was.
TEST_F(AutomationE2ETest, RunNeverWritesTheSolutionOverTheModel) {
  const std::string pump = "u$='mi/hr'\nv=40.23\n";
  folder.Write("PUMP.TXT", pump);
  folder.Write("model.dat", "w = 3*2\n");
  EXPECT_EQ(Send("--execute 'RUN " + folder.Path("PUMP.TXT") + "'"), "CalcsDone\n");
  EXPECT_EQ(folder.Read("PUMP.TXT"), pump);
  EXPECT_NE(folder.Read("PUMP.TXT.TXT").find("v=40.23"), std::string::npos) << folder.Read("PUMP.TXT.TXT");
  EXPECT_EQ(Send("--execute 'RUN " + folder.Path("model.dat") + "'"), "CalcsDone\n");
  EXPECT_EQ(folder.Read("model.dat.TXT"), "w=6 \r\n\r\n");
  EXPECT_FALSE(std::filesystem::exists(folder.Path("model.TXT")));
}

// A solution that a variable's limit keeps off an equation is not reported
// done: RUN and SOLVE answer Error, and RUN still writes the solution.
TEST_F(AutomationE2ETest, ASolutionThatMissesAnEquationAnswersError) {
  folder.Write("C.VAR", "c\t1\t-infinity\t5\tA3\t1\t\r\n");
  folder.Write("m.txt", "a+b=3\na-b=1\nc=10*a\n$INCLUDE " + folder.Path("C.VAR") + "\n");
  EXPECT_EQ(Send("--execute 'RUN " + folder.Path("m.txt") + "'"), "Error\n");
  EXPECT_NE(folder.Read("m.txt.TXT").find("c=5 "), std::string::npos) << folder.Read("m.txt.TXT");
  EXPECT_EQ(Send("SOLVE"), "Error\n");
  folder.Write("C.VAR", "c\t1\t-infinity\t50\tA3\t1\t\r\n");
  EXPECT_EQ(Send("--execute 'RUN " + folder.Path("m.txt") + "'"), "CalcsDone\n");
  EXPECT_NE(folder.Read("m.txt.TXT").find("c=20 "), std::string::npos) << folder.Read("m.txt.TXT");
}

// What the program wrote on its standard error since the last look.
class AutomationReportE2ETest : public AutomationE2ETest {
 protected:
  std::string NewErrors() {
    const std::string all = folder.Read("stderr.txt");
    const std::string fresh = all.substr(std::min(seen, all.size()));
    seen = all.size();
    return fresh;
  }
  std::size_t seen = 0;
};

// The note of the copy a RUN keeps of a changed model names it as its
// folder and file are named. Before, "Kälte" read "KÃ¤lte" in it.
TEST_F(AutomationReportE2ETest, TheKeptCopysNoteNamesItAsItIsNamed) {
  const std::string sub = "Kälte Anlage Ω/";
  std::filesystem::create_directories(folder.Path(sub));
  folder.Write(sub + "Zweistufen Kälte µ.txt", "a = 3\n");
  folder.Write("other.txt", "x = 2\n");
  EXPECT_EQ(Send("--execute '[OPEN " + folder.Path(sub + "Zweistufen Kälte µ.txt") + "]'"),
            "CalcsDone\n");
  EXPECT_EQ(Send("--execute \"[NEWTABLE 'T' Runs=2 a]\""), "CalcsDone\n");
  NewErrors();
  EXPECT_EQ(Send("--execute 'RUN " + folder.Path("other.txt") + "'"), "CalcsDone\n");
  const std::string copy = folder.Path(sub + "~Zweistufen Kälte µ.KYV");
  EXPECT_TRUE(std::filesystem::exists(copy));
  const std::string errors = NewErrors();
  EXPECT_NE(
      errors.find("note: The model had unsaved changes: they were written to " + copy + ".\n"),
      std::string::npos)
      << errors;
}

// A RUN whose solve fails writes no solution of guesses and leaves the
// file an earlier RUN wrote; SAVESOL after a failed SOLVE writes nothing;
// each says why on standard error.
TEST_F(AutomationReportE2ETest, AFailedSolveWritesNoSolution) {
  const std::string model = folder.Path("m.txt");
  const std::string solution = folder.Path("m.txt.TXT");
  folder.Write("m.txt", "x + y = 3\ny = 1\n");
  EXPECT_EQ(Send("--execute 'RUN " + model + "'"), "CalcsDone\n");
  const std::string good = folder.Read("m.txt.TXT");
  EXPECT_EQ(good, "x=2 \r\ny=1 \r\n\r\n");
  NewErrors();
  struct Case {
    const char* model;
    const char* why;
  };
  for (const Case& c : {Case{"x + y = 3\n", "There is one equation and 2 variables"},
                        Case{"y = f(3)\n", "equation at line 1: y = f(3)\n"},
                        Case{"x = y\ny = x + 1\n", "equation at line 1: x = y\n"}}) {
    SCOPED_TRACE(c.model);
    folder.Write("m.txt", c.model);
    EXPECT_EQ(Send("--execute 'RUN " + model + "'"), "Error\n");
    EXPECT_EQ(folder.Read("m.txt.TXT"), good);
    const std::string errors = NewErrors();
    EXPECT_NE(errors.find(c.why), std::string::npos) << errors;
    EXPECT_NE(errors.find("The solution file " + solution + " was not written.\n"), std::string::npos)
        << errors;
  }

  folder.Write("a.txt", "a = 2\nb = a^2\n");
  folder.Write("b.txt", "c = 5\nd = ln(c - 6)\n");
  for (const std::string& line : {"[OPEN " + folder.Path("a.txt") + "]", std::string("[SOLVE]"),
                                  "[SAVESOL " + folder.Path("a.sol") + "]", "[OPEN " + folder.Path("b.txt") + "]"})
    EXPECT_EQ(Send("--execute '" + line + "'"), "CalcsDone\n") << line;
  EXPECT_EQ(folder.Read("a.sol"), "a=2 \r\nb=4 \r\n\r\n");
  EXPECT_EQ(Send("--execute '[SOLVE]'"), "Error\n");
  EXPECT_NE(NewErrors().find("equation at line 2: d = ln(c - 6)\n"), std::string::npos);
  EXPECT_EQ(Send("--execute '[SAVESOL " + folder.Path("b.sol") + "]'"), "Error\n");
  EXPECT_FALSE(std::filesystem::exists(folder.Path("b.sol")));
  EXPECT_NE(NewErrors().find("There is no solution to save: the last solve failed.\n"), std::string::npos);
}

// A result a limit holds answers Error through every command, and the
// program says which message, variables and equations, as a macro's log does.
TEST_F(AutomationReportE2ETest, AResultALimitHoldsSaysWhatHeldIt) {
  folder.Write("C.VAR", "c\t1\t-infinity\t5\tA3\t1\t\r\n");
  folder.Write("m.txt", "a+b=3\na-b=1\nc=10*a\n$INCLUDE " + folder.Path("C.VAR") + "\n");
  const std::string held =
      "One or more equations are constrained and could not be solved to the specified tolerance.\n"
      "Constrained variable: c = 5 (lower -infinity, upper 5)\n"
      "Constrained equation: c=10*a\n";
  EXPECT_EQ(Send("--execute 'RUN " + folder.Path("m.txt") + "'"), "Error\n");
  EXPECT_NE(NewErrors().find(held), std::string::npos);
  EXPECT_EQ(Send("SOLVE"), "Error\n");
  EXPECT_NE(NewErrors().find(held), std::string::npos);
  EXPECT_EQ(Send("--execute '[SOLVE]'"), "Error\n");
  EXPECT_NE(NewErrors().find(held), std::string::npos);

  folder.Write("t.txt", "X = a/5 + 3\n");
  for (const std::string& line :
       {"[OPEN " + folder.Path("t.txt") + "]", std::string("[VARINFO X UPPER=4]"),
        std::string("[NEWTABLE 'T' 3 a X]"), std::string("[ALTERVALUES 'T' a Rows=1..3 First=0 Last=10]")})
    EXPECT_EQ(Send("--execute \"" + line + "\""), "CalcsDone\n") << line;
  EXPECT_EQ(Send("--execute \"[SOLVETABLE 'T']\""), "Error\n");
  EXPECT_NE(NewErrors().find(
                "One or more equations in run 3 were constrained and thereby not solved to within "
            "the specified tolerance.\n"
            "equation at line 1: X = a/5 + 3\n"
            "Run 3: Constrained variable: X = 4 (lower -infinity, upper 4)\n"
                "Run 3: Constrained equation: X=a/5+3\n"),
            std::string::npos);
}

// A stop at the iteration limit answers Error and says, as the macro log
// does and without the window's question, which equation is furthest from
// zero and which unknowns a limit held; two lookup files of one table name
// stop with their own message, not as a cancel.
TEST_F(AutomationReportE2ETest, AStopSaysWhatHeldItAndAsksNothing) {
  folder.Write("m.txt", kMethaneModel);
  folder.Write("m.VAR", kMethaneVarFile);
  for (const std::string& command :
       {"--execute 'RUN " + folder.Path("m.txt") + "'", std::string("SOLVE")}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(Send(command), "Error\n");
    const std::string errors = NewErrors();
    const std::regex said(
        "The problem failed to converge in the allowable number of iterations\\.\n"
        "equation at line 4: -28837\\*x\\[1\\] [^\n]*= 0\n" +
        MethaneHeldLines("Constrained variable: "));
    EXPECT_TRUE(std::regex_search(errors, said)) << errors;
    EXPECT_EQ(errors.find("?\n"), std::string::npos) << errors;
  }

  for (const char* sub : {"a", "b"}) {
    std::filesystem::create_directories(folder.Path(sub));
    folder.Write(std::string(sub) + "/L.txt", "2 -2\nA3 Q\nA3 H\n0 50\n10 48\n");
  }
  folder.Write("l.txt", "$OPENLOOKUP '" + folder.Path("a/L.txt") + "'\n$OPENLOOKUP '" +
                            folder.Path("b/L.txt") + "'\nz = 1\n");
  EXPECT_EQ(Send("--execute 'RUN " + folder.Path("l.txt") + "'"), "Error\n");
  const std::string errors = NewErrors();
  EXPECT_NE(errors.find("The table name provided is either illegal or it duplicates an existing "
                        "Lookup Table name.\n"),
            std::string::npos)
      << errors;
  EXPECT_EQ(errors.find("cancelled"), std::string::npos) << errors;
}

// RUN of a text model takes the variable information beside it or included
// on its first line, and names on standard error what no equation has.
TEST_F(AutomationE2ETest, RunOfATextModelTakesItsVariableInformation) {
  // The guess -3 asks for the root -2; the default guess 1 finds 2.
  const std::string lines =
      "X\t-3\t-1.0000E+01\t1.0000E+01\tA4\t1\tkPa\r\nZZ\t5\t-infinity\tinfinity\tA4\t1\t\r\n";
  folder.Write("m.txt", "x^2 - 4 = 0\n");
  folder.Write("m.VAR", lines);
  folder.Write("i.txt", "$INCLUDE " + folder.Path("g.VAR") + "\nx^2 - 4 = 0\n");
  folder.Write("g.VAR", lines);
  for (const char* model : {"m.txt", "i.txt"}) {
    SCOPED_TRACE(model);
    EXPECT_EQ(Send("--execute 'RUN " + folder.Path(model) + "'"), "CalcsDone\n");
    const std::string solution = folder.Read(std::string(model) + ".TXT");
    EXPECT_NE(solution.find("x=-2 [kPa]"), std::string::npos) << solution;
  }
  const std::string errors = folder.Read("stderr.txt");
  for (const char* file : {"m.VAR", "g.VAR"})
    EXPECT_NE(errors.find(std::string("warning: ") + file +
                          ": ZZ is in no equation, so its guess and limits were not used.\n"),
              std::string::npos)
        << errors;
}

// A RUN leaves complex mode as it found it: a model that switches it on
// does not switch it on for the next RUN. A model solved in it says so; its
// Function and Procedure give their real results, imaginary parts 0.
TEST_F(AutomationReportE2ETest, ARunInComplexModeLeavesTheNextRunReal) {
  folder.Write(
      "c.txt",
      "$COMPLEX ON\nFUNCTION f(a)\n  f := a*2\nEND\nPROCEDURE p(a : b)\n  b := a + 1\nEND\n"
      "z = (1 + i)*f(1)\nCALL p(1 : w)\n");
  folder.Write("r.txt", "x = 2\ny = x*3\n");
  NewErrors();
  for (const char* model : {"r.txt", "c.txt", "r.txt"}) {
    SCOPED_TRACE(model);
    EXPECT_EQ(Send("--execute 'RUN " + folder.Path(model) + "'"), "CalcsDone\n");
    const bool complex = model[0] == 'c';
    EXPECT_EQ(folder.Read(std::string(model) + ".TXT"),
              complex ? "w_i=0 \r\nw_r=2 \r\nz_i=2 \r\nz_r=2 \r\n\r\n" : "x=2 \r\ny=6 \r\n\r\n");
    EXPECT_EQ(NewErrors().find("note: Solved in complex mode\n") != std::string::npos, complex)
        << folder.Read("stderr.txt");
  }
}

// RUN answers as kyv-solve does: arrays walked in routine bodies, an error
// inside a Subprogram named at its equation and then at each CALL, and a
// routine that draws from RANDOM drawing anew at every RUN.
TEST_F(AutomationReportE2ETest, RunAnswersRoutineArraysUnitErrorsAndRandomDraws) {
  for (const TRoutineArrayModel& model : kRoutineArrayModels) {
    SCOPED_TRACE(model.name);
    folder.Write(model.name, model.text);
    EXPECT_EQ(Send("--execute 'RUN " + folder.Path(model.name) + "'"), "CalcsDone\n");
    EXPECT_EQ(folder.Read(std::string(model.name) + ".TXT"), SolutionFileText(model.values));
  }
  NewErrors();
  folder.Write(
      "sub.txt",
      "SUBPROGRAM In(a : x)\n  x = 1/(a-4)\nEND\nSUBPROGRAM Out(b : z)\n  CALL In(b : z)\nEND\n"
      "w = 4\nCALL Out(w : y)\n");
  EXPECT_EQ(Send("--execute 'RUN " + folder.Path("sub.txt") + "'"), "Error\n");
  const std::string errors = NewErrors();
  EXPECT_NE(errors.find("equation at line 2: x = 1/(a-4)\ncalled at line 5: CALL In(b : z)\n"
                        "called at line 8: CALL Out(w : y)\n"),
            std::string::npos)
      << errors;
  folder.Write("rnd.txt", "FUNCTION rnd(a, b)\n  rnd := RANDOM(a, b)\nEND\nx = rnd(0, 1)\n");
  EXPECT_EQ(Send("--execute 'RUN " + folder.Path("rnd.txt") + "'"), "CalcsDone\n");
  const std::string first = folder.Read("rnd.txt.TXT");
  EXPECT_EQ(Send("--execute 'RUN " + folder.Path("rnd.txt") + "'"), "CalcsDone\n");
  EXPECT_NE(folder.Read("rnd.txt.TXT"), first);
  // Known values written on the left solve as they do on the right.
  folder.Write("left.txt", "20 = x + 6248/m\n-91 = x + 1874.4/m\n");
  EXPECT_EQ(Send("--execute 'RUN " + folder.Path("left.txt") + "'"), "CalcsDone\n");
  EXPECT_EQ(folder.Read("left.txt.TXT"), "m=39.4 \r\nx=-138.6 \r\n\r\n");
}

// A property plot of a name no substance has answers Error, where it once
// plotted the substance chosen before and answered CalcsDone.
TEST_F(AutomationE2ETest, PropertyPlotOfAnUnknownSubstanceAnswersError) {
  EXPECT_EQ(Send("--execute '[PROPPLOT STEAM PH 1 100 0]'"), "CalcsDone\n");
  EXPECT_EQ(Send("--execute '[PROPPLOT MYBLEND PH 1 0 0]'"), "Error\n");
  EXPECT_EQ(Send("--execute '[PROPPLOT STEAM PH 1 100 0]'"), "CalcsDone\n");
}

}  // namespace
}  // namespace kyv::testing
