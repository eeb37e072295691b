// The main window's textbook menu, offscreen: built from the ".TXB" file,
// replaced by the next one, and a problem whose model is missing.

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <deque>
#include <memory>

#include "app/session.h"
#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "app/ui/model_commands.h"
#include "compiler/compile_fixture.h"
#include "core/app_state.h"
#include "core/byte_io.h"
#include "core/defaults_file.h"
#include "core/options.h"
#include "core/startup_state.h"
#include "files/model_file.h"
#include "support/program_folder.h"
#include "support/qt_application.h"
#include "tables/table_model.h"

namespace kyv {
namespace {

class PeripheryCommandsTest : public testing::CompileTest {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override {
    testing::CompileTest::SetUp();
    SetStockDefaults();
    Options = DefaultOptions;
    Startup.VersionText = kVersionText;
    Session = TSessionState{};
    SessionHooks = TSessionHooks{};
    main = std::make_unique<TKYV_D>();
    main->CreateDocumentWindows();
    SetModelViews(main.get());
    FileDialogRunner() = [this](QWidget*, const TFileRequest&, TFileAnswer& a) {
      if (answers.empty()) return false;
      a.Names = {answers.front()};
      answers.pop_front();
      return true;
    };
  }
  void TearDown() override {
    FileDialogRunner() = &RunQtFileDialog;
    main.reset();
    Session = TSessionState{};
    testing::CompileTest::TearDown();
  }
  // The titles of the menu bar's menus.
  QStringList MenuTitles() {
    QStringList titles;
    for (QAction* a : main->menuBar()->actions()) titles << a->text();
    return titles;
  }
  std::unique_ptr<TKYV_D> main;
  std::deque<std::string> answers;
  testing::TempProgramFolder folder;
};

TEST_F(PeripheryCommandsTest, ATextbookMenuHasOneItemPerProblemLineAndTheNextReplacesIt) {
  folder.Write("Heat.TXB", "Heat Transfer\r\n1\r\na\r\nb\r\nc\r\nd\r\n> Conduction\r\n"
                           "Wall|wall.kyv|\r\n  >Convection  \r\nnot an item\r\n");
  folder.Write("Fluids.TXB", "Fluids\n1\n\n\n\n\n>Pipes\n");
  folder.Write("Bad.TXB", "Bad\n2\n\n\n\n\n>Never\n");
  answers = {folder.Path("Heat.TXB")};
  main->LoadTextbook1Click();
  ASSERT_NE(main->TextbookMenu, nullptr);
  // Keys that the menu bar and the menu leave free: H, E and T are Help's, Edit's and Tables'.
  EXPECT_EQ(MenuTitles().back(), "He&at Transfer");
  QStringList items;
  for (QAction* a : main->TextbookMenu->actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{" &Conduction", "C&onvection"}));

  answers = {folder.Path("Fluids.TXB")};
  main->LoadTextbook1Click();
  EXPECT_EQ(MenuTitles().count("He&at Transfer"), 0);
  EXPECT_EQ(MenuTitles().back(), "F&luids");

  answers = {folder.Path("Bad.TXB")};
  main->LoadTextbook1Click();
  EXPECT_EQ(main->TextbookMenu, nullptr);
  EXPECT_EQ(MenuTitles().count("F&luids"), 0);
  EXPECT_EQ(MenuTitles().count("Bad"), 0);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes.back().text, "Incorrect textbook file format.");
}

TEST_F(PeripheryCommandsTest, AProblemWhoseModelIsMissingLeavesTheCurrentModel) {
  Session.ModelFileName = "/work/Current.KYV";
  main->EquationForm->SetText("x = 1");
  EXPECT_FALSE(main->OpenTextbookProblem(folder.Path("none.kyv"), "", "Wall"));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "File " + folder.Path("none.kyv") + " was not found.");
  EXPECT_EQ(Session.ModelFileName, "/work/Current.KYV");
  EXPECT_EQ(main->EquationForm->Text(), "x = 1");
}

// Retrieve Parametric Table refuses a damaged ".PAR" with one box naming it:
// a header cut short before any question, a table body cut short after the
// header; no tab is made either way.
TEST_F(PeripheryCommandsTest, ADamagedStoredTableIsRefusedNamingTheFile) {
  Session.ModelFileName = folder.Path("Heat.KYV");
  TByteWriter header;
  header.ShortString("6.481", 15);
  header.ShortString("PUMP.KYV", 255);
  TByteWriter cutBody;
  cutBody.ShortString("6.481", 15);
  cutBody.ShortString("HEAT.KYV", 255);
  for (int k = 0; k < 4; ++k) cutBody.I32(0);
  cutBody.I16(3);
  const struct {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"header.par", header.Bytes()},
      {"version.par", std::string("\x05" "6.4")},
      {"body.par", cutBody.Bytes()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    folder.Write(c.file, c.bytes);
    ui.boxes.clear();
    answers = {folder.Path(c.file)};
    main->RetrieveParametricTable1Click();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Unexpected error 999 occurred while reading " + folder.Path(c.file) + ".");
    EXPECT_TRUE(Tables.List(tkParametric).empty());
  }
}

}  // namespace
}  // namespace kyv
