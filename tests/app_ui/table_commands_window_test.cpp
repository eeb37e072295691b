// The table windows inside the whole program, offscreen: keys pressed while
// a cell is being typed (save, solve), the table commands that solve at
// other inputs than the table's own, and Ctrl+V after the Edit menu was
// last opened over another window.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "core/app_state.h"
#include "files/model_file.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "platform/qt/gform.h"
#include "solver/min_max.h"
#include "solver/ui/min_max_dialog.h"
#include "solver/ui/uncertainty_dialogs.h"
#include "support/fake_user_interface.h"
#include "support/program_folder.h"
#include "support/program_window.h"
#include "support/qt_application.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"
#include "tables/ui/table_window.h"

namespace kyv {
namespace {

class TableCommandsWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }

  void SetUp() override {
    main = testing::StartProgramWindow(folder);
    ASSERT_TRUE(main);
    main->EquationForm->setGeometry(0, 0, 900, 500);
    main->EquationForm->Show();
    main->MdiArea->setActiveSubWindow(main->EquationForm);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    ui.now += 5000;
  }

  void TearDown() override {
    main.reset();
    ModelFileHooks = TModelFileHooks{};
  }

  TVariableRecord* Var(const char* name) {
    const int32_t index = FindVariableIndex(name);
    return index > 0 ? &Model.MainProgramUnit->Variable(index) : nullptr;
  }

  // Checks the equations and makes a Parametric table of the named columns.
  TTableForm* ParametricOf(const char* text, std::vector<const char*> names, int32_t runs) {
    main->EquationForm->SetText(text);
    main->CheckFormat1Click();
    std::vector<int16_t> columns;
    for (const char* name : names) columns.push_back(static_cast<int16_t>(FindVariableIndex(name)));
    EXPECT_TRUE(NewTable(tkParametric, runs, static_cast<int32_t>(columns.size()), "Table 1", columns));
    ShowTableWindow(tkParametric);
    ui.boxes.clear();  // the count report of the check
    return TableWindow(tkParametric);
  }

  static Extended Cell(int32_t kind, int32_t col, int32_t row) {
    std::string text;
    uint8_t entered = 0;
    return GetMyCell(kind, 0, row, kWantEither, entered, 255, text, col);
  }

  // Clicks a cell of the window, made the active one, and types the first
  // key there, as a user starts an entry.
  void StartEntry(TTableForm* form, int32_t col, int32_t row, const char* first) {
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    main->MdiArea->setActiveSubWindow(form);
    QApplication::processEvents();
    ui.now += 500;
    QTest::mouseClick(form->Grid->viewport(), Qt::LeftButton, {}, form->CellRect(col, row).center());
    QTest::keyClicks(form->Grid, first);
    ASSERT_TRUE(form->Editing());
  }

  // A key pressed where the user's keys go.
  static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, key, modifiers);
  }

  // Runs `drive` on the modal dialog of the type the next command opens.
  template <class Dialog>
  static void WhenOpen(std::function<void(Dialog&)> drive, int tries = 2000) {
    QTimer::singleShot(10, [drive = std::move(drive), tries]() mutable {
      auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      if (!dialog && tries > 0) return WhenOpen<Dialog>(std::move(drive), tries - 1);
      ASSERT_NE(dialog, nullptr);
      drive(*dialog);
    });
  }

  static void Choose(QListWidget* list, const char* name) {
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name;
    list->setCurrentItem(found.front());
    found.front()->setSelected(true);
  }

  testing::TempProgramFolder folder;
  testing::FakeUserInterface ui;
  std::unique_ptr<TKYV_D> main;
};

// Ctrl+S and F2 pressed while a cell is being typed take the entry first, in
// the Lookup and in the Parametric table: the saved file holds it, and the
// solve reads it.
TEST_F(TableCommandsWindowTest, SaveAndSolveTakeTheCellBeingTyped) {
  ASSERT_TRUE(NewTable(tkLookup, 3, 2, "Lookup 1"));
  ShowTableWindow(tkLookup);
  TTableForm* parametric = ParametricOf("y = LOOKUP('Lookup 1', 2, 1)\nv = 1\nw = 3*v", {"v", "w"}, 3);
  TTableForm* lookup = TableWindow(tkLookup);
  ASSERT_TRUE(parametric && lookup);
  Session.ModelFileName = folder.Path("typed.kyv");

  StartEntry(lookup, 1, 1, "4");
  Key(Qt::Key_Control);
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(lookup->Editing());
  EXPECT_EQ(Cell(tkLookup, 1, 1), 4);
  StartEntry(parametric, 1, 2, "2");
  Key(Qt::Key_Shift);
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(parametric->Editing());
  EXPECT_EQ(Cell(tkParametric, 1, 2), 2);
  EXPECT_TRUE(AppState.ModelSaved);

  StartEntry(lookup, 1, 2, "7");
  Key(Qt::Key_Alt);
  Key(Qt::Key_F2);
  EXPECT_FALSE(lookup->Editing());
  EXPECT_EQ(Cell(tkLookup, 1, 2), 7);
  ASSERT_NE(Var("y"), nullptr);
  EXPECT_EQ(Var("y")->Value, 7) << (ui.boxes.empty() ? "" : ui.boxes.back().text);

  // Read back, the saved file holds both entries of the save.
  ASSERT_EQ(OpenModelFile(false, folder.Path("typed.kyv")), 1);
  EXPECT_EQ(Cell(tkLookup, 1, 1), 4);
  EXPECT_EQ(Cell(tkLookup, 1, 2), EmptyValue);
  EXPECT_EQ(Cell(tkParametric, 1, 2), 2);
}

// A word typed into a number cell is refused with its reason, and every
// command still answers: Save says why and writes nothing, closing the
// table keeps the entry in sight, and New asks about the changed model,
// where No drops the entry with the model.
TEST_F(TableCommandsWindowTest, ARefusedEntrySaysWhyAndLeavesSaveAndNewWorking) {
  ASSERT_TRUE(NewTable(tkLookup, 3, 2, "Lookup 1"));
  ShowTableWindow(tkLookup);
  TTableForm* lookup = TableWindow(tkLookup);
  ASSERT_TRUE(lookup);
  const std::string model = folder.Path("word.kyv");
  Session.ModelFileName = model;
  AppState.ModelSaved = true;
  StartEntry(lookup, 2, 1, "W");
  QTest::keyClicks(lookup->CellEditor, "ater");
  Key(Qt::Key_Return);
  const std::string why =
      "'Water' typed in row 1 column 2 is not a number and was not entered.  Correct it, or press "
      "Escape to take it back.  If this column is to hold strings, click in the column header and "
      "set the format style to String.";
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, why);

  // Ctrl+S at once after the box: the save says why it does nothing.
  ui.now += 500;
  Key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[1].text, why);
  EXPECT_FALSE(std::filesystem::exists(model));
  lookup->close();
  EXPECT_TRUE(lookup->isVisible());
  EXPECT_TRUE(lookup->Editing());

  QString asked;
  WhenOpen<QMessageBox>([&asked](QMessageBox& box) {
    asked = box.text();
    box.button(QMessageBox::No)->click();
  });
  ui.now += 2000;
  main->Item("New1")->trigger();
  EXPECT_EQ(asked, QString::fromStdString("File " + model + " has changed.  Save?"));
  EXPECT_EQ(TableWindow(tkLookup), nullptr);
  EXPECT_TRUE(Session.ModelFileName.empty());
  EXPECT_FALSE(Tables.Display(tkLookup).EditRejected);
}

// Min/Max moves x to its optimum; the Uncertainty Propagation Table that
// follows solves each run at the x typed in its row and leaves it there.
TEST_F(TableCommandsWindowTest, TheUncertaintyTableAfterAMinMaxKeepsEachRunsInputs) {
  TTableForm* form = ParametricOf("y = (x-3)^2 + 1\nz = 2*x + y", {"x", "y", "z"}, 5);
  ASSERT_TRUE(form);
  for (int32_t run = 1; run <= 5; ++run) SetmyCell(tkParametric, 0, -1, 1, 1, run, run);
  Var("x")->Lower = 0;
  Var("x")->Upper = 10;
  Var("x")->Uncertainty = 0.1L;

  WhenOpen<TMinMaxDlg>([](TMinMaxDlg& dialog) {
    Choose(dialog.ListBox1, "y");
    Choose(dialog.ListBox2, "x");
    QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
  });
  main->Item("MinMax1")->trigger();
  ASSERT_NE(Var("x"), nullptr);
  ASSERT_NEAR(static_cast<double>(Var("x")->Value), 3, 1E-3) << (ui.boxes.empty() ? "" : ui.boxes.back().text);

  bool answered = false;
  WhenOpen<TUncert>([&answered](TUncert& dialog) {
    Choose(dialog.ListBox1, "z");
    Choose(dialog.ListBox2, "x");
    answered = true;
    QTest::mouseClick(dialog.OK, Qt::LeftButton);
  });
  // The idle refresh has followed the table's making, as it has before a user gets to the menu.
  main->Idle();
  main->Item("UncertaintyPropagationTable1")->trigger();
  ASSERT_TRUE(answered);
  for (const auto& box : ui.boxes) ADD_FAILURE() << box.text;
  const std::vector<double> z{7, 6, 7, 10, 15}, dz{0.2, 0, 0.2, 0.4, 0.6};
  const TTableDisplay& d = Tables.Display(tkParametric);
  for (int32_t run = 1; run <= 5; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(Cell(tkParametric, 1, run), run);
    EXPECT_NEAR(static_cast<double>(Cell(tkParametric, 3, run)), z[run - 1], 1E-9);
    ASSERT_GE(static_cast<int32_t>(d.RunUncertainties.size()), run);
    EXPECT_NEAR(static_cast<double>(d.RunUncertainties[run - 1]), dz[run - 1], 1E-6);
  }
}

// A run whose measured variable sits at its limit stops the uncertainty
// table with the reason, and selects no equation: none caused it.
TEST_F(TableCommandsWindowTest, AnUncertaintyRunStoppedByALimitSelectsNoEquation) {
  TTableForm* form = ParametricOf("a = 5\ny = a*x\nz = y + 1", {"x", "y", "z"}, 3);
  ASSERT_TRUE(form);
  for (int32_t run = 1; run <= 3; ++run) SetmyCell(tkParametric, 0, -1, 1, 1, run, run - 1);
  Var("x")->Lower = 0;
  Var("x")->Uncertainty = 0.1L;
  WhenOpen<TUncert>([](TUncert& dialog) {
    Choose(dialog.ListBox1, "z");
    Choose(dialog.ListBox2, "x");
    QTest::mouseClick(dialog.OK, Qt::LeftButton);
  });
  main->Idle();
  main->Item("UncertaintyPropagationTable1")->trigger();
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_NE(ui.boxes[0].text.find("The uncertainty band crosses the bounds for variable x"),
            std::string::npos)
      << ui.boxes[0].text;
  EXPECT_FALSE(main->EquationForm->Editor->textCursor().hasSelection())
      << main->EquationForm->Editor->textCursor().selectedText().toStdString();
}

// With the Edit menu last opened over the Equations window and an empty
// clipboard, text copied since pastes into a table by Ctrl+V, and the tool
// bar's button offers it.
TEST_F(TableCommandsWindowTest, CtrlVPastesIntoATableWhateverWindowTheEditMenuLastOpenedOver) {
  TTableForm* form = ParametricOf("b = 2*a", {"a", "b"}, 3);
  ASSERT_TRUE(form);
  QGuiApplication::clipboard()->clear();
  main->MdiArea->setActiveSubWindow(main->EquationForm);
  QMenu* edit = nullptr;
  for (QAction* a : main->menuBar()->actions())
    if (a->text() == "&Edit") edit = a->menu();
  ASSERT_NE(edit, nullptr);
  emit edit->aboutToShow();
  ASSERT_FALSE(main->Item("Paste1")->isEnabled());

  ui.clipboard = "42";
  main->MdiArea->setActiveSubWindow(form);
  ui.now += 500;
  QTest::mouseClick(form->Grid->viewport(), Qt::LeftButton, {}, form->CellRect(1, 2).center());
  main->Idle();
  EXPECT_TRUE(main->Item("PasteButton1")->isEnabled());
  QTest::keyClick(form->Grid, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Cell(tkParametric, 1, 2), 42);
}

}  // namespace
}  // namespace kyv
