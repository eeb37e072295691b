// The macro language on a recording host: which command takes a line, what
// it changes, what the log says and how a run ends.

#include "macros/macro_language.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/automation_state.h"
#include "core/byte_io.h"
#include "core/char_conventions.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/stop_criteria.h"
#include "core/unit_system.h"

namespace kyv::testing {
namespace {

// Plays the application for the macro language. Actions are written to calls as short texts in the
// order they happen, while questions such as FileExists are answered from the sets below and leave
// no entry. Opening a model also sets the name that ModelFileName gives back.
class RecordingHost : public TMacroHost {
 public:
  std::vector<std::string> calls;
  // Lookup is exact and case-sensitive, so a command that changed the case of a file name would
  // miss its file. The last name is in UTF-8 bytes.
  std::set<std::string> files{"M.KYV",    "part.txt",   "PART.TXT",    "lib.lib",
                              "My M.KYV", "My lib.lib", "My part.txt", "t\xC3\xA9st.kyv"};
  std::set<std::string> variables{"Z", "X", "Y", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A10", "A11"};
  int32_t equations = 10;
  std::string modelName;

  bool FileExists(const std::string& n) override { return files.count(n) > 0; }
  bool OpenModel(const std::string& n) override {
    calls.push_back("open " + n), modelName = n;
    return true;
  }
  void NewModel() override { calls.push_back("new"); }
  bool SaveModel(const std::string& n) override {
    calls.push_back("save " + n);
    return true;
  }
  int32_t EquationsLength() override { return equations; }
  // The length grows with the break, so a caret position asked for afterwards lies behind it: 10
  // becomes 11.
  void AppendEquationsLineBreak() override { ++equations, calls.push_back("linebreak"); }
  bool MergeModel(const std::string& n, int32_t caret) override {
    calls.push_back("merge " + n + " @" + std::to_string(caret));
    return true;
  }
  void LoadLibrary(const std::string& n) override { calls.push_back("loadlib " + n); }
  std::string ModelFileName() override { return modelName; }
  void Solve() override { calls.push_back("solve"); }
  void CheckEquations() override { calls.push_back("check"); }
  void UpdateGuesses() override { calls.push_back("update"); }
  void ResetGuesses() override { calls.push_back("reset"); }
  void Quit() override { calls.push_back("quit"); }
  bool VariableExists(const std::string& n) override { return variables.count(n) > 0; }
  // Gives one entry with the objective first and the independents in the order received, such as
  // "max Z X Y".
  void RunMinMax(bool maximise, const std::string& objective, const std::vector<std::string>& ind) override {
    std::string c = std::string(maximise ? "max " : "min ") + objective;
    for (const auto& v : ind) c += " " + v;
    calls.push_back(c);
  }
};

// Connects the global macro state to the recording host and to a private log folder. The unit
// system and stop criteria are global too and are changed by the commands, so they are saved
// before each test and put back after it.
class MacroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    Err.MessageArgs = {};
    SetDecimalSeparator('.');
    MacroHost = &host;
    MacroRun = TMacroRunState{};
    // The process id keeps test programs running side by side from writing to the same log.
    dir = std::filesystem::temp_directory_path() / ("kyv_macro_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    MacroRunHooks = TMacroRunHooks{};
    MacroRunHooks.LogFolders = {dir.string()};
    // A fixed text in place of the clock lets a whole log be compared word for word.
    MacroRunHooks.Now = [] { return std::string("<time>"); };
    savedUnits = UnitSystem;
    savedStop = StopCriteria;
  }
  void TearDown() override {
    MacroHost = nullptr;
    // A test may have set a hook that captures its own local variables; those are gone by now, so
    // the hooks are dropped.
    MacroRunHooks = TMacroRunHooks{};
    MacroRun = TMacroRunState{};
    UnitSystem = savedUnits;
    StopCriteria = savedStop;
    SetDecimalSeparator('.');
    std::filesystem::remove_all(dir);
    ClearError();
  }

  // Runs the lines as a macro file; gives the outcome and the log.
  TMacroRunResult Run(const std::string& text, std::string& log) {
    const std::string path = (dir / "run.emf").string();
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before RunMacro opens the file.
    std::ofstream(path) << text;
    const TMacroRunResult r = RunMacro(path);
    std::ifstream in(dir / kMacroLogName);
    std::stringstream s;
    s << in.rdbuf();
    log = s.str();
    const std::string start = "Starting execution of " + path;
    // The path differs from run to run, so it is replaced by RUN to let the expected logs be plain
    // constants.
    if (log.rfind(start, 0) == 0) log.replace(0, start.size(), "Starting execution of RUN");
    return r;
  }

  RecordingHost host;
  std::filesystem::path dir;
  TUnitSystem savedUnits;
  TStopCriteria savedStop;
};

// An empty list gives an empty string, which is how the tests express that the host was not
// called.
std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : "|") + x;
  return s;
}

// Each row gives a line, the host calls it must cause and the error code it must leave, 0 meaning
// none. The calls and the error are cleared between rows, but the host itself is shared.
TEST_F(MacroTest, DispatchTableTakesEachLineToItsCommand) {
  struct Case {
    const char* line;
    const char* calls;
    int32_t code;
  };
  // Row order matters: the bare SAVE must stay ahead of the first successful OPEN. OPEN sets
  // modelName, which no row clears, and SAVE would then have a file to save in instead of giving
  // 100. A blank before or after a word, as in " Solve" and "NEW ", is enough to make the line
  // unrecognized.
  const Case cases[] = {
      {"solve", "solve", 0},
      {" Solve", "", 359},
      {"SOLVETABLE 'Table 1'", "", 360},  // a table command, never SOLVE
      {"SAVE", "", 100},                  // no file to save in
      {"save m2.kyv", "save m2.kyv", 0},
      {"SAVESOLUTION A.B", "", 0},  // SAVESOL, before SAVE: a short name writes nothing
      {"UPDATEGUESSES", "update", 0},
      {"ResetGuesses", "reset", 0},
      {"NEW", "new", 0},
      {"NEW ", "", 359},
      {"VARIABLE Y 2", "", 0},  // taken by VAR
      {"", "", 0},
      {"    ", "", 0},
      {"OPEN M.KYV", "open M.KYV", 0},
      {"OPEN missing.kyv", "", 374},
      {"LoadLib lib.lib", "loadlib lib.lib", 0},
      {"LOADLIB none.lib", "", 366},
      {"CHECK", "check", 0},
      {"QUIT", "quit", 0},
      {"MAXIMIZE Z X Y", "max Z X Y", 0},
      {"minimize Z X", "min Z X", 0},
      {"MAXIMIZE Z Q", "", 652},
      {"NEWCONTOURPLOT  TABLE=1", "", 359},
      // A name in quote marks is the file, blanks and all; the host is
      // given the file system's UTF-8 name of the macro's Windows-1252 one.
      {"OPEN 'My M.KYV'", "open My M.KYV", 0},
      {"OPEN My M.KYV", "open My M.KYV", 0},
      {"OPEN t\u00E9st.kyv", "open t\xC3\xA9st.kyv", 0},
      {"SAVE 'My Model.kyv'", "save My Model.kyv", 0},
      {"SAVE t\u00E9st 2.kyv", "save t\xC3\xA9st 2.kyv", 0},
      {"MERGE 'My part.txt' /3", "merge My part.txt @3", 0},
      {"LoadLib 'My lib.lib'", "loadlib My lib.lib", 0},
      {"LoadLib 'My lib.lib", "", 343},
      // A keyword inside a quoted value is the value's text.
      {"LOOKUP['T',1,1]='deleteplot'", "", 359},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    host.calls.clear();
    ClearError();
    ExecuteMacroCommand(c.line);
    EXPECT_EQ(Joined(host.calls), c.calls);
    EXPECT_EQ(Err.CalcErrorCode, c.code);
  }
}

TEST_F(MacroTest, ErrorsCarryTheirArguments) {
  ExecuteMacroCommand(" Solve");
  // The message is composed from the arguments the command left behind. The leading blank that
  // caused the refusal is not part of the text.
  EXPECT_EQ(GetMessageText(359), "Unrecognized command: Solve.");
  ClearError();
  ExecuteMacroCommand("MAXIMIZE Z Q");
  EXPECT_EQ(GetMessageText(652), "Variable Q does not exist.");
}

TEST_F(MacroTest, UnitsWordsActInTurnAndAlwaysLog) {
  UnitSystem = TUnitSystem{};
  std::string log;
  EXPECT_EQ(Run("UNITS F ATM\nUNITS SI\n", log), TMacroRunResult::Completed);
  // These values come from the first line, F giving English and ATM giving pressure code 1. The
  // second line is logged but leaves them as they are.
  EXPECT_EQ(UnitSystem.English, 1);
  EXPECT_EQ(UnitSystem.PressureCode, 1);
  EXPECT_EQ(UnitSystem.AbsTemperature, 0);
  EXPECT_EQ(log,
            "Starting execution of RUN at: <time>\n"
            "Setting the Unit Sytem to  F ATM\n"
            "Setting the Unit Sytem to  SI\n"
            "Stopping at: <time>\n");
  // Played directly rather than as a run. KPA puts the pressure code back to 0, and English is off
  // again after the F of the run above.
  ExecuteMacroCommand("UNITS K KPA MOLAR RAD");
  EXPECT_EQ(UnitSystem.English, 0);
  EXPECT_EQ(UnitSystem.AbsTemperature, 1);
  EXPECT_EQ(UnitSystem.PressureCode, 0);
  EXPECT_EQ(UnitSystem.Molar, 1);
  EXPECT_EQ(UnitSystem.Radians, 1);
}

// The dialog records "UNITS C Pa MASS DEG KJ "; replaying it from any
// other record gives back that record. The SI-only words switch to SI.
TEST_F(MacroTest, UnitsReplaysPressureCodeAndEnergyWords) {
  TUnitSystem recorded;
  recorded.PressureCode = kPressurePa;
  ASSERT_EQ(UnitsMacroLine(recorded), "UNITS C Pa MASS DEG KJ ");
  // Compares two records through their written form, so a difference in a written field shows up
  // even if no check names that field.
  auto bytes = [](const TUnitSystem& u) {
    TByteWriter w;
    WriteUnitBlock(w, u);
    return w.Bytes();
  };
  struct Case {
    const char* line;
    uint8_t english, code, kJ;
  } cases[] = {
      {"UNITS C Pa MASS DEG KJ ", 0, kPressurePa, 1},
      {"UNITS MPA J", 0, kPressureMPa, 0},
      {"units pa kj", 0, kPressurePa, 1},
      {"UNITS F MPA", 0, kPressureMPa, 1},
  };
  for (const Case& c : cases) {
    UnitSystem = TUnitSystem{};
    // Starts from values opposite to the recorded ones, so a word that did nothing would be
    // noticed. In the row "UNITS F MPA" the later word wins: F asks for English, then MPA turns it
    // off.
    UnitSystem.English = UnitSystem.Molar = UnitSystem.AbsTemperature = UnitSystem.Radians = 1;
    UnitSystem.PressureCode = kPressureBar;
    UnitSystem.AngleFactor = 1;
    ExecuteMacroCommand(c.line);
    EXPECT_EQ(UnitSystem.English, c.english) << c.line;
    EXPECT_EQ(UnitSystem.PressureCode, c.code) << c.line;
    EXPECT_EQ(UnitSystem.KJ, c.kJ) << c.line;
  }
  // Starts from what the last row left, with its pressure in MPa, and must still arrive at the
  // recorded record byte for byte.
  ExecuteMacroCommand("UNITS C Pa MASS DEG KJ ");
  EXPECT_EQ(bytes(UnitSystem), bytes(recorded));
}

TEST_F(MacroTest, StopCriteriaItems) {
  // An item may be joined to its value by an equals sign or by a blank, as the VAR item shows.
  ExecuteMacroCommand("STOPCRIT IT=400 TIME=30 RES=1E-8 VAR 1e-12");
  EXPECT_EQ(StopCriteria.MaxIterations, 400);
  EXPECT_EQ(StopCriteria.MaxTimeSeconds, 30);
  EXPECT_DOUBLE_EQ(static_cast<double>(StopCriteria.RelativeResidual), 1E-8);
  EXPECT_DOUBLE_EQ(static_cast<double>(StopCriteria.ChangeInVariables), 1E-12);
  // A whole number that does not convert stops the line and changes nothing.
  ExecuteMacroCommand("STOPCRIT IT=4x0 TIME=5");
  EXPECT_EQ(Err.CalcErrorCode, kErrComposed);
  // The value is reported as 4X0 although the line said 4x0, because the items are read in upper
  // case.
  EXPECT_EQ(Err.CalcErrorText, "STOPCRIT IT must be a whole number: 4X0.");
  // Still 30 from the first line, since TIME=5 stands behind the bad item and is not reached.
  EXPECT_EQ(StopCriteria.MaxTimeSeconds, 30);
}

TEST_F(MacroTest, MergePositionAndEnd) {
  ExecuteMacroCommand("MERGE part.txt /0");
  EXPECT_EQ(Joined(host.calls), "merge part.txt @0");
  host.calls.clear();
  ExecuteMacroCommand("MERGE part.txt");
  // Without a position the text goes to the end: a line break is added first, raising the length
  // from 10 to 11, and the merge then starts at 11. With /0 above there was no break.
  EXPECT_EQ(Joined(host.calls), "linebreak|merge part.txt @11");
  host.calls.clear();
  ExecuteMacroCommand("MERGE part.txt /x");
  EXPECT_EQ(Err.CalcErrorCode, kErrComposed);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(MacroTest, MinMaxRefusesMoreThanTenIndependents) {
  // The host knows all eleven independents, so the refusal comes from their number and not from
  // error 652 for an unknown variable.
  ExecuteMacroCommand("MINIMIZE Z A1 A2 A3 A4 A5 A6 A7 A8 A9 A10 A11");
  EXPECT_EQ(Err.CalcErrorCode, kErrComposed);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(MacroTest, RunStopsAtTheFirstErrorAndLogsIt) {
  std::string log;
  EXPECT_EQ(Run("; first model\nOPEN M.KYV\nSOLVE\n// ignored OPEN x\nSAVE out.kyv\n", log),
            TMacroRunResult::Completed);
  // A line starting with a semicolon is copied to the log, while the // line leaves no trace.
  // SOLVE names the model that OPEN set on the host.
  EXPECT_EQ(log,
            "Starting execution of RUN at: <time>\n"
            "; first model\n"
            "Opening M.KYV\n"
            "Solving M.KYV\n"
            "Saving out.kyv\n"
            "Stopping at: <time>\n");
  host.calls.clear();
  EXPECT_EQ(Run("NEW\nOPEN missing.kyv\nSOLVE\n", log), TMacroRunResult::Stopped);
  EXPECT_EQ(Joined(host.calls), "new");
  // The log holds nothing of the run before, so each run starts it afresh. SOLVE stands after the
  // failing line and appears neither here nor in the host's calls.
  EXPECT_EQ(log,
            "Starting execution of RUN at: <time>\n"
            "NEW\n"
            "*** Error *** File missing.kyv was not found.\n"
            "Stopping at: <time>\n");
  // An unrecognised line in file play is also a log line before the error.
  EXPECT_EQ(Run("frobnicate\n", log), TMacroRunResult::Stopped);
  EXPECT_NE(log.find("Unrecognized command: frobnicate.\n*** Error *** Unrecognized command: frobnicate.\n"),
            std::string::npos);
}

TEST_F(MacroTest, UnreadableFileAndWindowPlay) {
  // A macro that cannot be read still gets a log, with the start line and the stop line and
  // nothing between them.
  EXPECT_EQ(RunMacro((dir / "none.emf").string()), TMacroRunResult::Unreadable);
  std::ifstream in(dir / kMacroLogName);
  std::string first, last, extra;
  std::getline(in, first), std::getline(in, last);
  EXPECT_EQ(first.rfind("Starting execution of ", 0), 0u);
  EXPECT_EQ(last, "Stopping at: <time>");
  EXPECT_FALSE(std::getline(in, extra));

  int32_t selected = -1;
  std::string shown;
  TMacroWindowPlay play;
  // In window play the lines come from this callback instead of a file, and the error text goes to
  // ShowError.
  play.Lines = [] { return std::vector<std::string>{"NEW", "bogus", "SOLVE"}; };
  play.SelectLine = [&](int32_t l) { selected = l; };
  play.ShowError = [&](const std::string& t) { shown = t; };
  EXPECT_EQ(RunMacro("MacroWindow", play), TMacroRunResult::Stopped);
  // Lines are counted from 0, so 1 is "bogus", the line to be marked for the user.
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(shown, "Unrecognized command: bogus.");
  EXPECT_EQ(Joined(host.calls), "new");
  // The flag is taken back at the end of the run; otherwise a later file run would be treated as
  // window play.
  EXPECT_FALSE(MacroRun.FromWindow);
}

TEST_F(MacroTest, LogFallsBackToTheNextFolder) {
  // The parent folder "no" does not exist, so the log cannot be opened there and the second folder
  // is used.
  MacroRunHooks.LogFolders = {(dir / "no" / "such").string(), dir.string()};
  std::string log;
  EXPECT_EQ(Run("NEW\n", log), TMacroRunResult::Completed);
  EXPECT_EQ(LastMacroLogPath(), (dir / kMacroLogName).string());
  std::string warning;
  MacroRunHooks.LogFolders = {(dir / "no" / "such").string()};
  MacroRunHooks.WarnNoLog = [&](const std::string& t) { warning = t; };
  // Plays the file that Run wrote above. With no usable log folder the macro still runs to its
  // end, and the warning is the only sign; the second "new" below proves that it was played.
  EXPECT_EQ(RunMacro((dir / "run.emf").string()), TMacroRunResult::Completed);
  EXPECT_EQ(warning, "The macro log KYVMacro.log could not be written.");
  EXPECT_EQ(Joined(host.calls), "new|new");
}

TEST_F(MacroTest, ArgumentsAreSubstitutedInOnePass) {
  MacroRun.HasArguments = true;
  MacroRun.Arguments = {"7.5", "psia"};
  const std::pair<const char*, const char*> cases[] = {
      {"STOPCRIT RES=%%1", "STOPCRIT RES=7.5"},
      {"UNITS %%2 F", "UNITS psia F"},
      {"X %%3 %%1", "X %%3 %%1"},  // past the arguments: the rest stays
      {"OPEN \\\\server//m.kyv", " "},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(PrepareMacroLine(in), out) << in;
  // An argument that looks like a placeholder is inserted as it stands. Expanding the result again
  // would never come to an end.
  MacroRun.Arguments = {"%%1"};
  EXPECT_EQ(PrepareMacroLine("A=%%1 B"), "A=%%1 B");
}

// An index past 16 falls back to Black. Names are matched in upper case only, so "Teal" gives 0
// where "TEAL" gives 13, and digits are taken as the index itself.
TEST(MacroColors, NamesAndIndexes) {
  EXPECT_EQ(ColorName(16), "White");
  EXPECT_EQ(ColorName(0), "Black");
  EXPECT_EQ(ColorName(17), "Black");
  EXPECT_EQ(ColorName(12), "Navy");
  EXPECT_EQ(ParseColorName("TEAL"), 13);
  EXPECT_EQ(ParseColorName("7"), 7);
  EXPECT_EQ(ParseColorName("Teal"), 0);
  EXPECT_EQ(ParseColorName("LTGRAY"), 15);
}

}  // namespace
}  // namespace kyv::testing
