// The user library: the start-up scan guided by "LibraryManager.txt", the
// routines of shared objects the tests build, and native code refused
// outside the user-library folders unless the user agrees.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/user_library.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/startup_state.h"
#include "model/external_routines.h"
#include "model/kyv_external.h"
#include "support/model_fixture.h"

namespace kyv::testing {
namespace {

namespace fs = std::filesystem;

class UserLibraryTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    root_ = fs::temp_directory_path() / ("kyv-userlib-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "USERLIB");
    fs::create_directories(root_ / "elsewhere");
    savedApp_ = AppState;
    AppState.ProgramDir = root_.string();
    AppState.FolderWritable = true;
    AppState.FolderSettings = {"", "", ""};
    UserLibrary = TUserLibraryState{};
    StartupHooks.CtrlKeyDown = nullptr;
    Automation = TAutomationState{};
  }
  void TearDown() override {
    FreeExternalRoutines();
    StartupHooks.CtrlKeyDown = nullptr;
    AppState = savedApp_;
    Automation = TAutomationState{};
    fs::remove_all(root_);
    ModelTest::TearDown();
  }
  std::string Copy(const std::string& name, const fs::path& folder) {
    fs::copy_file(fs::path(KYV_TEST_LIBS) / name, folder / name, fs::copy_options::overwrite_existing);
    return (folder / name).string();
  }
  std::string Lib() const { return (root_ / "USERLIB").string(); }
  std::string Manager() {
    std::ifstream in(root_ / "USERLIB" / "LibraryManager.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteManager(const std::string& text) {
    std::ofstream(root_ / "USERLIB" / "LibraryManager.txt", std::ios::binary) << text;
  }
  std::vector<std::string> Functions() {
    std::vector<std::string> names;
    for (const auto& f : ExternalRoutines.ExternalFunctionList) names.push_back(f.Name);
    return names;
  }
  std::vector<std::string> Procedures() {
    std::vector<std::string> names;
    for (const auto& p : ExternalRoutines.ExternalProcedureList) names.push_back(p.Name);
    return names;
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const auto& b : ui.boxes) texts.push_back(b.text);
    return texts;
  }

  fs::path root_;
  TAppState savedApp_;
};

TEST_F(UserLibraryTest, ScanFollowsTheManagerListAndAddsNewFiles) {
  Copy("A.DLF", root_ / "USERLIB");
  Copy("B.DLF", root_ / "USERLIB");
  Copy("MULTI.DLL", root_ / "USERLIB");
  Copy("NOENTRY.FDL", root_ / "USERLIB");
  WriteManager(Lib() + "/A.DLF N\r\n" + Lib() + "/GONE.DLF Y\r\n");
  ReadExternals();
  // Shared objects with name lists are scanned before single-routine files.
  EXPECT_EQ(Functions(), (std::vector<std::string>{"F1", "B"}));
  EXPECT_EQ(Procedures(), (std::vector<std::string>{"P1", "P2"}));
  ASSERT_EQ(ExternalRoutines.ExternalProcedureList.size(), 2u);
  EXPECT_EQ(ExternalRoutines.ExternalProcedureList[0].OwnsModule, 0);  // F1 owns the module
  // A listed routine the object does not export, and a FORTRAN file without
  // its entry, are reported and left out.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Did not find function F_MISSING",
                                               "Did not find procedure NOENTRY"}));
  const std::string manager = Manager();
  EXPECT_NE(manager.find(Lib() + "/A.DLF N\r\n"), std::string::npos);
  EXPECT_NE(manager.find(Lib() + "/B.DLF Y\r\n"), std::string::npos);
  EXPECT_NE(manager.find(Lib() + "/MULTI.DLL Y\r\n"), std::string::npos);
  EXPECT_EQ(manager.find("GONE.DLF"), std::string::npos);
  // A loaded routine is called through the shared calling convention.
  auto f = reinterpret_cast<KyvExternalFunction>(ExternalRoutines.ExternalFunctionList[1].Entry);
  const double in = 21;
  char text[256] = "";
  EXPECT_EQ(f(text, sizeof text, 0, &in, 1), 42);
}

TEST_F(UserLibraryTest, EachFolderOffersItsFirstTextbookAndTheLastFolderWins) {
  fs::create_directories(root_ / "USERLIB" / "SUB");
  for (const fs::path& f : {root_ / "USERLIB" / "A.TXB", root_ / "USERLIB" / "B.TXB",
                            root_ / "USERLIB" / "SUB" / "C.TXB"})
    std::ofstream(f, std::ios::binary) << "Book\r\n1\r\n";
  // With a manager list the files get their lines and no choice is kept.
  ReadExternals();
  EXPECT_EQ(UserLibrary.TextbookFile, Lib() + "/SUB/C.TXB");
  EXPECT_TRUE(UserLibrary.FoundTextbookFiles.empty());
  EXPECT_EQ(Manager(), Lib() + "/A.TXB Y\r\n" + Lib() + "/SUB/C.TXB Y\r\n");
  // A textbook marked N is not offered.
  WriteManager(Lib() + "/SUB/C.TXB N\r\n");
  ReadExternals();
  EXPECT_EQ(UserLibrary.TextbookFile, Lib() + "/A.TXB");
  // Without one (a read-only program folder) the textbooks found are kept
  // for the user's choice.
  AppState.FolderWritable = false;
  ReadExternals();
  EXPECT_EQ(UserLibrary.FoundTextbookFiles,
            (std::vector<std::string>{Lib() + "/A.TXB", Lib() + "/SUB/C.TXB"}));
  EXPECT_EQ(UserLibrary.TextbookFile, Lib() + "/SUB/C.TXB");
}

TEST_F(UserLibraryTest, CtrlHeldLoadsNothingAndKeepsTheList) {
  Copy("B.DLF", root_ / "USERLIB");
  WriteManager(Lib() + "/GONE.DLF Y\r\n");
  StartupHooks.CtrlKeyDown = [] { return true; };
  ReadExternals();
  EXPECT_TRUE(Functions().empty());
  EXPECT_EQ(Manager(), Lib() + "/GONE.DLF Y\r\n");
}

TEST_F(UserLibraryTest, NameListLongerThanTheBufferIsRefused) {
  Copy("LONG.DLL", root_ / "USERLIB");
  ReadExternals();
  EXPECT_TRUE(Procedures().empty());
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "The list of routines in " + Lib() +
                                  "/LONG.DLL is longer than 5000 characters.  Its routines "
                                  "were not loaded.");
}

// A shared object cut short is refused with a message naming it before the
// loader maps pages past its end (the first touch of one was a bus error at
// start-up); the scan goes on with the next file.
TEST_F(UserLibraryTest, LibraryCutShortIsRefusedNamingItAndTheScanGoesOn) {
  Copy("B.DLF", root_ / "USERLIB");
  for (const char* name : {"A.DLF", "MULTI.DLL"}) {
    std::ifstream in(fs::path(KYV_TEST_LIBS) / name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(root_ / "USERLIB" / name, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
  }
  ReadExternals();
  EXPECT_EQ(Functions(), std::vector<std::string>{"B"});
  EXPECT_TRUE(Procedures().empty());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Unexpected error (incomplete library file) occurred while reading " +
                             Lib() + "/MULTI.DLL.",
                         "Unexpected error (incomplete library file) occurred while reading " +
                             Lib() + "/A.DLF."}));
}

TEST_F(UserLibraryTest, NativeCodeFromElsewhereNeedsTheUsersConsent) {
  const std::string outside = Copy("A.DLF", root_ / "elsewhere");
  const std::string canonical = fs::canonical(outside).string();
  // No: nothing is loaded and the error names the file.
  ui.answers = {platform::mrNo};
  LoadLibraryFile(outside, false);
  EXPECT_TRUE(Functions().empty());
  EXPECT_EQ(Err.CalcErrorCode, 676);
  EXPECT_EQ(GetMessageText(676).substr(0, canonical.size()), canonical);
  // Under automation nobody is asked.
  ClearError();
  ui.boxes.clear();
  Automation.MacroRunning = true;
  LoadLibraryFile(outside, false);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(Err.CalcErrorCode, 676);
  Automation.MacroRunning = false;
  // Yes: loaded, and remembered so that the next load does not ask.
  ClearError();
  ui.answers = {platform::mrYes};
  LoadLibraryFile(outside, false);
  EXPECT_EQ(Functions(), std::vector<std::string>{"A"});
  EXPECT_NE(Manager().find(canonical + " Y\r\n"), std::string::npos);
  FreeExternalRoutines();
  ui.boxes.clear();
  LoadLibraryFile(outside, false);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(Functions(), std::vector<std::string>{"A"});
  // Inside the user library nobody is asked.
  FreeExternalRoutines();
  LoadLibraryFile(Copy("B.DLF", root_ / "USERLIB"), false);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(Functions(), std::vector<std::string>{"B"});
}

}  // namespace
}  // namespace kyv::testing

#include "compiler/compile_fixture.h"
#include "model/program_units.h"
#include "model/routines.h"

namespace kyv::testing {
namespace {

class LibraryFileTest : public CompileTest {};

TEST_F(LibraryFileTest, AnEquationLibraryCompilesOnceAndAsksBeforeAReload) {
  const fs::path lib = fs::temp_directory_path() / ("kyv-lib-" + std::to_string(::getpid()) + ".LIB");
  std::ofstream(lib, std::ios::binary) << "FUNCTION twice(x)\r\ntwice := 2*x\r\nEND\r\n";
  UserLibrary = TUserLibraryState{};
  LoadLibraryFile(lib.string(), false);
  Compile.LibraryLoading = false;
  ASSERT_EQ(RoutineCount(), 1) << LastBox();
  EXPECT_EQ(Routine(1)->IsLibrary, 1);
  // An $INCLUDE of it again is skipped without a question.
  LoadLibraryFile(lib.string(), true);
  EXPECT_TRUE(ui.boxes.empty());
  // The Load Library command asks; Cancel keeps what is loaded.
  LoadLibraryFile(lib.string(), false);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "Library file " + lib.filename().string() + " has been previously loaded.  Reload?");
  EXPECT_EQ(RoutineCount(), 1);
  Compile.LibraryLoading = false;
  UserLibrary = TUserLibraryState{};
  fs::remove(lib);
}

TEST_F(LibraryFileTest, ALibraryOfTwoRoutinesIsListedWithItsHelpFileAndTheHelpMenuListsEachHelpOnce) {
  const fs::path dir = fs::temp_directory_path() / ("kyv-libhelp-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "Pumps.lib", std::ios::binary)
      << "FUNCTION head(q)\r\nhead := 2*q\r\nEND\r\nMODULE pump(q : h)\r\nh = 2*q\r\nEND\r\n";
  std::ofstream(dir / "Pumps.htm", std::ios::binary) << "<p>pumps</p>";
  std::ofstream(dir / "Fans.lib", std::ios::binary) << "FUNCTION fan(x)\r\nfan := x\r\nEND\r\n";
  UserLibrary = TUserLibraryState{};
  LoadLibraryFile((dir / "Pumps.lib").string(), false);
  LoadLibraryFile((dir / "Fans.lib").string(), false);
  Compile.LibraryLoading = false;
  ASSERT_EQ(RoutineCount(), 2) << LastBox();
  const std::string pumps = fs::canonical(dir / "Pumps.lib").string();
  const std::string help = fs::canonical(dir / "Pumps.htm").string();
  // Only the file of a routine and a unit together is a library file of the list.
  EXPECT_EQ(UserLibrary.LibraryFileList, std::vector<std::string>{pumps + '\x01' + help});
  EXPECT_EQ(Routine(1)->LibraryFile, pumps);
  EXPECT_EQ(Routine(1)->HelpFile, help);
  EXPECT_EQ(Routine(2)->HelpFile, "$");
  const TProgramUnit* unit = nullptr;
  for (const auto& u : Model.ProgramUnitList)
    if (u && u->UpperName == "PUMP") unit = u.get();
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(unit->FromLibrary);
  EXPECT_EQ(unit->LibraryFile, pumps);
  EXPECT_EQ(unit->HelpFile, help);
  // One item per help file, sorted; "$" (no help) is none.
  TExternalFunctionRecord external;
  external.Name = "EXT";
  external.HelpFile = (dir / "Ext.HLP").string();
  ExternalRoutines.ExternalFunctionList.push_back(external);
  BuildLibraryHelpList();
  EXPECT_EQ(UserLibrary.LibraryHelpList,
            (std::vector<std::string>{(dir / "Ext.HLP").string(), help}));
  ExternalRoutines = TExternalRoutineState{};
  UserLibrary = TUserLibraryState{};
  fs::remove_all(dir);
}

TEST_F(LibraryFileTest, AHelpFileOfAnotherCaseComesBeforeAPageOfTheExactName) {
  // ".HLP" is looked for before ".HTM", each by its exact name and then
  // without regard to case: "valves.hlp" wins over "Valves.HTM".
  const fs::path dir = fs::temp_directory_path() / ("kyv-libcase-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "Valves.lib", std::ios::binary)
      << "FUNCTION cv(q)\r\ncv := 2*q\r\nEND\r\nFUNCTION kv(q)\r\nkv := 3*q\r\nEND\r\n";
  std::ofstream(dir / "valves.hlp", std::ios::binary) << "help";
  std::ofstream(dir / "Valves.HTM", std::ios::binary) << "<p>valves</p>";
  UserLibrary = TUserLibraryState{};
  LoadLibraryFile((dir / "Valves.lib").string(), false);
  Compile.LibraryLoading = false;
  ASSERT_EQ(RoutineCount(), 2) << LastBox();
  EXPECT_EQ(fs::path(Routine(1)->HelpFile).filename(), "valves.hlp");
  UserLibrary = TUserLibraryState{};
  fs::remove_all(dir);
}

TEST(LibraryHelpCaptionTest, TheFileNameCutBeforeItsHelpExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/lib/Pumps.htm", "Pumps"},
      {"/lib/Steam.Tables.HLP", "Steam.Tables"},
      {"C:\\LIB\\FANS.HLP", "FANS"},
      {"/lib/notes.txt", "notes.txt"},
  };
  for (const auto& [path, caption] : cases) EXPECT_EQ(LibraryHelpCaption(path), caption) << path;
}

}  // namespace
}  // namespace kyv::testing
