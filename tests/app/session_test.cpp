// The state of a run: the command line, the files of the program folder, the
// busy state and the rescue of the model after a fatal error.

#include "app/session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/options.h"
#include "core/stop_criteria.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "support/model_fixture.h"
#include "support/program_folder.h"

namespace kyv {
namespace {

// Checks the state around a run: command line switches, settings read from the program folder, the
// busy flag, model file names, the recent files list, the question before a model is cleared, and
// the copies that rescue unsaved work. Much of this lives in the program-wide Session, Options,
// AppState and Compile, so tests set what they need and several put it back at the end. RescueTest
// adds a model and a temporary current folder, with SessionHooks.SaveModelFile standing for the
// real save.
TEST(CommandLine, TheFirstArgumentSaysWhatTheProgramDoes) {
  struct Case {
    std::vector<std::string> arguments;
    bool macro;
    bool hide;
    bool multiple;
    bool model;  // a model to open at start-up
  } cases[] = {
      {{}, false, false, false, false},
      {{"run.emf"}, true, false, false, true},
      {{"run.EMFX"}, true, false, false, true},  // only four characters of the extension count
      {{"model.em"}, false, false, false, true},
      {{"/hide"}, false, true, false, true},
      {{"model.kyv", "/HIDE"}, false, false, false, true},
      // The copies switch alone opens no model (and no "/MULT was not found").
      {{"/MULT"}, false, false, true, false},
      {{"/mult", "model.kyv"}, false, false, true, false},
      {{"model.kyv", "x/multi"}, false, false, true, true},
  };
  for (const Case& c : cases) {
    // Switches are read without regard to case. /hide works as the first argument alone, so
    // "model.kyv /HIDE" does not hide, while /mult is found in a later argument too, even inside
    // "x/multi".
    TCommandLine line = ParseCommandLine(c.arguments);
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(line.IsMacro, c.macro) << shown;
    EXPECT_EQ(line.Hide, c.hide) << shown;
    EXPECT_EQ(line.Multiple, c.multiple) << shown;
    EXPECT_EQ(NamesModelFile(line), c.model) << shown;
  }
  // The switch stays readable as the first argument, although NamesModelFile says that it names no
  // model.
  EXPECT_EQ(ParseCommandLine({"/MULT"}).FirstArgument, "/MULT");
  // A long path is taken whole: cut, it would name another file.
  EXPECT_EQ(ParseCommandLine({std::string(300, 'a')}).FirstArgument.size(), 300u);
}

TEST(ProgramFolderFiles, FolderSettingsNeedTwoLinesAndRecentFilesAWritableFolder) {
  testing::TempProgramFolder folder;
  folder.Write("KYV.DIR", "/only/one\r\n");
  ReadFolderSettings();
  // With a single line in the file the three settings come out empty, so a half-written file does
  // not set one folder alone.
  EXPECT_EQ(AppState.FolderSettings, (std::vector<std::string>{"", "", ""}));
  folder.Write("KYV.DIR", "/models\r\n/lib\r\n/macros\r\n");
  ReadFolderSettings();
  EXPECT_EQ(AppState.FolderSettings, (std::vector<std::string>{"/models", "/lib", "/macros"}));

  folder.Write("KYV.FNL", "/m/a.kyv\n/m/b.kyv\n");
  Options.RecentFileCount = 8;
  // The list file exists, yet in a folder that cannot be written the list stays empty.
  AppState.FolderWritable = false;
  ReadRecentFiles();
  EXPECT_TRUE(Session.RecentFiles.empty());
  AppState.FolderWritable = true;
  ReadRecentFiles();
  EXPECT_EQ(Session.RecentFiles, (std::vector<std::string>{"/m/a.kyv", "/m/b.kyv"}));
  // A count of 0 switches the list off: the names read just before are dropped.
  Options.RecentFileCount = 0;
  ReadRecentFiles();
  EXPECT_TRUE(Session.RecentFiles.empty());
}

TEST(ProgramFolderFiles, TheFrenchHelpFileOnlyWhenItExists) {
  testing::TempProgramFolder folder;
  AppState.LanguageName = "FRA";
  EXPECT_EQ(ChooseHelpFile(), folder.Path("KYV.HLP"));
  folder.Write("KYV_FRA.HLP", "x");
  EXPECT_EQ(ChooseHelpFile(), folder.Path("KYV_FRA.HLP"));
  // The French file is still there, so this shows that the language decides and not just the
  // file's presence.
  AppState.LanguageName = "ENU";
  EXPECT_EQ(ChooseHelpFile(), folder.Path("KYV.HLP"));
}

TEST(BusyState, OneCommandAtATimeAndOnlyItsOwnerReleasesIt) {
  Session.Calculating = false;
  {
    TBusyScope outer;
    EXPECT_TRUE(outer.Acquired());
    {
      TBusyScope inner;
      // The inner scope did not get the busy state, so its end must not release it. The flag is
      // checked after the inner block for that reason: if it were cleared there, a third command
      // could start while the outer one still runs.
      EXPECT_FALSE(inner.Acquired());
    }
    EXPECT_TRUE(Session.Calculating);
  }
  EXPECT_FALSE(Session.Calculating);
}

// Runs each test with a temporary folder as the current one, so that rescued models and copies
// land there.
class RescueTest : public testing::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(folder.Dir());
    SessionHooks = TSessionHooks{};
  }
  void TearDown() override {
    // The folder is removed when its member is destroyed, after TearDown, so the process has to
    // leave it first.
    std::filesystem::current_path(saved_);
    SessionHooks = TSessionHooks{};
    ModelTest::TearDown();
  }
  testing::TempProgramFolder folder;
  std::filesystem::path saved_;
};

// Stands in for the program's save; the three flags do not matter here, as the tests look at the
// path and the content.
bool WriteModel(const std::string& path, bool, bool, bool) {
  std::ofstream(path) << "model";
  return true;
}
bool FailToWrite(const std::string&, bool, bool, bool) { return false; }

TEST_F(RescueTest, TheModelIsSavedInAWritableFolderAndTheBoxSaysWhere) {
  SessionHooks.SaveModelFile = WriteModel;
  // The box quotes the last equation set here. In the next test none is set, and the text starts
  // with the line break before the message about the file.
  Main().LastEquation = Equation("x = 1/y");
  TRescueResult r = RescueModel(kFatalExitCode);
  EXPECT_TRUE(r.Saved);
  EXPECT_EQ(r.Path, folder.Path("KYVERROR.KYV"));
  EXPECT_EQ(folder.Read("KYVERROR.KYV"), "model");
  EXPECT_EQ(r.Caption, "Unexpected fatal error #70");
  EXPECT_EQ(r.Text, "Error while processing the following equation:\nx = 1/y\n\nYour file has been saved in " +
                        folder.Path("KYVERROR.KYV"));
}

TEST_F(RescueTest, AFailedOrImpossibleSaveIsNotReportedAsSaved) {
  SessionHooks.SaveModelFile = FailToWrite;
  TRescueResult r = RescueModel(3);
  EXPECT_FALSE(r.Saved);
  // Looking for the text at position 0 alone makes this a test of the beginning; the folder named
  // behind it is left open.
  EXPECT_EQ(r.Text.rfind("\nYour file could not be saved in ", 0), 0u) << r.Text;

  // Without a hook there is no way to save, and the box then names no folder.
  SessionHooks.SaveModelFile = nullptr;
  r = RescueModel(3);
  EXPECT_FALSE(r.Saved);
  EXPECT_EQ(r.Text, "\nYour file could not be saved.");
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST(ModelFileNames, ExtensionsAreReplacedInTheFilePartOnly) {
  struct Case {
    std::string name, extension, kyv, proposed, copy;
    // The number of the file type in the save dialog: 1 for .KYV and for no extension, 2 for .LIB,
    // 3 for .XPT, 4 for .TXT.
    int type;
  } cases[] = {
      {"/tmp/a.kyv.d/Loop.KYV", ".KYV", "/tmp/a.kyv.d/Loop.KYV", "/tmp/a.kyv.d/Loop",
       "/tmp/a.kyv.d/~Loop.KYV", 1},
      {"/tmp/w/Pump.lib", ".LIB", "/tmp/w/Pump.KYV", "/tmp/w/Pump", "/tmp/w/~Pump.KYV", 2},
      {"/tmp/w.x/Notes", "", "/tmp/w.x/Notes.KYV", "/tmp/w.x/Notes", "/tmp/w.x/~Notes.KYV", 1},
      {"/tmp/w/Data.txt", ".TXT", "/tmp/w/Data.KYV", "/tmp/w/Data", "/tmp/w/~Data.KYV", 4},
      {"/tmp/w/Out.XPTS", ".XPT", "/tmp/w/Out.KYV", "/tmp/w/Out", "/tmp/w/~Out.KYV", 3},
  };
  for (const Case& c : cases) {
    // The extension is read from the file part, put in upper case and cut to four characters with
    // its dot: Out.XPTS gives .XPT, and Notes in the folder w.x has none.
    EXPECT_EQ(ModelExtension(c.name), c.extension) << c.name;
    EXPECT_EQ(KyvFileName(c.name), c.kyv) << c.name;
    EXPECT_EQ(ProposedSaveName(c.name), c.proposed) << c.name;
    // The copy lies beside the model, with ~ before the name and .KYV in place of the old
    // extension.
    EXPECT_EQ(AutoSaveCopyPath(c.name), c.copy) << c.name;
    EXPECT_EQ(SaveFilterIndex(c.name), c.type) << c.name;
  }
}

// A name typed without an extension gets one in the case the user writes,
// or the spelling of the file it would replace.
TEST(ModelFileNames, TheAddedExtensionFollowsTheTypedNamesCase) {
  testing::TempProgramFolder folder;
  folder.Write("Loop.KYV", "");
  folder.Write("tank.kyv", "");  // another file than TANK.KYV
  const struct {
    std::string typed, ext, suffix;
  } cases[] = {
      {folder.Path("pump"), "KYV", "kyv"},   {folder.Path("PUMP"), "KYV", "KYV"},
      {folder.Path("Pump2"), "KYV", "kyv"},  {folder.Path("12-3"), "KYV", "kyv"},
      {folder.Path("LOOP"), ".LKT", "LKT"},  {folder.Path("Loop"), "kyv", "KYV"},
      {folder.Path("TANK"), "KYV", "KYV"},   {"/tmp/UPPER.d/lower", "LIB", "lib"},
      {"", "KYV", "kyv"},
  };
  // A name without lower-case letters gets an upper-case suffix, but one without letters, such as
  // 12-3, gets lower case, and so does an empty one. Folder names do not count, and a dot before
  // the extension is dropped. Loop takes KYV from the existing Loop.KYV, whereas TANK does not
  // take the spelling of tank.kyv.
  for (const auto& c : cases) EXPECT_EQ(SuffixInNameCase(c.typed, c.ext), c.suffix) << c.typed;
}

TEST(RecentFiles, OpeningMovesANameToTheEndAndKeepsThePreferencesCount) {
  const TOptions savedOptions = Options;
  Session = TSessionState{};
  Options.RecentFileCount = 3;
  for (const char* name : {"/a.KYV", "/b.KYV", "/c.KYV", "/b.KYV", "/d.KYV", "A.K"})
    NoteOpenedFile(name);
  // With room for three, opening b again gives a, c, b; then d pushes out a, the oldest. The
  // three-character name A.K is not noted.
  EXPECT_EQ(Session.RecentFiles, (std::vector<std::string>{"/c.KYV", "/b.KYV", "/d.KYV"}));
  // Save As adds only a new name, and drops one oldest name beyond six.
  Options.RecentFileCount = 8;
  // Six names are in the list already. 3.KYV is known and abc has three characters, so neither
  // changes the size; 7.KYV is new and pushes out 1.KYV, although the preference would allow
  // eight.
  Session.RecentFiles = {"1.KYV", "2.KYV", "3.KYV", "4.KYV", "5.KYV", "6.KYV"};
  NoteSavedAsFile("3.KYV");
  NoteSavedAsFile("abc");
  EXPECT_EQ(Session.RecentFiles.size(), 6u);
  NoteSavedAsFile("7.KYV");
  EXPECT_EQ(Session.RecentFiles.front(), "2.KYV");
  EXPECT_EQ(Session.RecentFiles.back(), "7.KYV");
  Options.RecentFileCount = 0;
  // With the count at 0, noting a file empties the list instead of adding to it.
  NoteOpenedFile("/e.KYV");
  EXPECT_TRUE(Session.RecentFiles.empty());
  Session = TSessionState{};
  Options = savedOptions;
}

TEST(ClearQuestion, AsksOnlyForUnsavedWorkOrAModelNotKeptAsKyv) {
  struct Case {
    std::string name;
    bool saved;
    bool libraryLoading;
    // The number of the question to ask, or 0 when the model can be cleared without one, as while
    // a library is loading.
    int32_t message;
    std::string text;
  } cases[] = {
      {"", true, false, 0, ""},
      {"/w/Loop.KYV", true, false, 0, ""},
      {"", false, false, 509, "Untitled file has changed. Save?"},
      {"/w/Loop.KYV", false, false, 511, "File /w/Loop.KYV has changed.  Save?"},
      {"/w/Pump.LIB", true, false, 510,
       "This file has been saved as /w/Pump.LIB.  Do you wish to save it as /w/Pump.KYV?"},
      {"/w/Loop.KYV", false, true, 0, ""},
  };
  for (const Case& c : cases) {
    Session.ModelFileName = c.name;
    AppState.ModelSaved = c.saved;
    Compile.LibraryLoading = c.libraryLoading;
    const TClearQuestion q = ClearQuestion();
    EXPECT_EQ(q.Message, c.message) << c.name;
    if (q.Message != 0) {
      // The file names in the text come from the message arguments that ClearQuestion left, so the
      // text has to be read before another message changes them.
      EXPECT_EQ(GetMessageText(q.Message), c.text);
    }
  }
  // These are program-wide, and the last case leaves a library loading and a model unsaved, which
  // would change what later tests see.
  Compile.LibraryLoading = false;
  AppState.ModelSaved = true;
  Session = TSessionState{};
}

TEST(MacroLines, TheTolerancesAreRecordedWithFourDigitExponents) {
  const TStopCriteria saved = StopCriteria;
  StopCriteria.MaxIterations = 250;
  StopCriteria.MaxTimeSeconds = 3600;
  StopCriteria.RelativeResidual = 1E-6L;
  StopCriteria.ChangeInVariables = 2.5E-12L;
  // The exponent is padded to four digits and the mantissa to six decimals, so 1E-6 is written as
  // 1.000000E-0006.
  EXPECT_EQ(StopCritMacroLine(),
            "StopCrit  It=250  Time=3600  Res=1.000000E-0006  Var=2.500000E-0012");
  StopCriteria = saved;
}

// Each copy of unsaved work keeps its own name until the user opens or
// discards it: a second one, a model's or an untitled one's, takes the next
// number, and an autosave of the same model writes over its own copy only.
TEST_F(RescueTest, KeptCopiesNeverWriteOverOneAnother) {
  SessionHooks.SaveModelFile = WriteModel;
  Session = TSessionState{};
  // One name has a letter outside ASCII, which must survive in the path of the copy; the empty
  // name stands for an untitled model.
  for (const std::string& model : {folder.Path("Fernw\xC3\xA4rme.kyv"), std::string()}) {
    SCOPED_TRACE(model);
    const std::string stem = model.empty() ? "~Untitled" : "~Fernw\xC3\xA4rme";
    // The copy keeps the spelling of the model's extension; an untitled model gets .KYV.
    const std::string ext = model.empty() ? ".KYV" : ".kyv";
    Session.ModelFileName = model;
    std::vector<std::string> said;
    for (int n = 1; n <= 3; ++n) {
      AppState.ModelSaved = false;
      said.push_back(KeepUnsavedModel());
    }
    const std::string first = folder.Path(stem + ext), second = folder.Path(stem + "(2)" + ext),
                      third = folder.Path(stem + "(3)" + ext);
    for (const std::string& path : {first, second, third})
      EXPECT_TRUE(std::filesystem::exists(path)) << path;
    // The second of the three messages must name the copy numbered (2), which shows that the user
    // is told the real path and not the plain one.
    EXPECT_EQ(said[1],
              "The model had unsaved changes: they were written to " + TextFromPath(second) + ".");
    // Writing a copy does not count as saving: the model still has unsaved changes.
    EXPECT_TRUE(AppState.ModelSaved == false);
  }
  // This run's own autosave copy is written over; another's waits.
  Session.ModelFileName = folder.Path("Pump.KYV");
  Session.AutoSaveCopyName.clear();
  EXPECT_EQ(NameAutoSaveCopy(Session.ModelFileName), folder.Path("~Pump.KYV"));
  std::ofstream(folder.Path("~Pump.KYV")) << "autosave";
  // The file exists now, but its name is held in Session.AutoSaveCopyName, so this run may write
  // over it.
  EXPECT_EQ(NameAutoSaveCopy(Session.ModelFileName), folder.Path("~Pump.KYV"));
  // Forgetting the name puts the session in the state of a new run. The existing ~Pump.KYV then
  // belongs to another run, and the next free number is taken.
  Session.AutoSaveCopyName.clear();
  EXPECT_EQ(NameAutoSaveCopy(Session.ModelFileName), folder.Path("~Pump(2).KYV"));
  Session = TSessionState{};
}

// The newest copy that is newer than the model is the one offered; this
// run's own copy and copies older than the model are not.
TEST_F(RescueTest, TheNewestKeptCopyNewerThanTheModelIsOffered) {
  Session = TSessionState{};
  const std::string model = folder.Path("Loop.kyv");
  std::ofstream(model) << "saved";
  EXPECT_EQ(NewestKeptCopy(model), "");
  // Copies are dated from the model's own time stamp, so the test needs no waiting and does not
  // depend on the clock.
  const auto now = std::filesystem::last_write_time(model);
  auto write = [&](const std::string& name, int seconds) {
    std::ofstream(folder.Path(name)) << name;
    std::filesystem::last_write_time(folder.Path(name), now + std::chrono::seconds(seconds));
  };
  // A copy one minute older than the model holds nothing that the saved file lacks, so it is not
  // offered.
  write("~Loop.kyv", -60);
  EXPECT_EQ(NewestKeptCopy(model), "");
  write("~Loop(2).kyv", 60);
  write("~Loop(3).kyv", 120);
  EXPECT_EQ(NewestKeptCopy(model), folder.Path("~Loop(3).kyv"));
  // Once the newest copy is this run's own, the search falls back to the next newest, the one
  // dated 60 seconds after the model.
  Session.AutoSaveCopyName = folder.Path("~Loop(3).kyv");
  EXPECT_EQ(NewestKeptCopy(model), folder.Path("~Loop(2).kyv"));
  Session = TSessionState{};
}

}  // namespace
}  // namespace kyv
