// The table windows reached from the main window: a solve with arrays
// fills the Arrays window, and Ctrl+Y brings it back after it was closed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/engine_hooks.h"
#include "app/session.h"
#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "app/ui/model_commands.h"
#include "app/ui/table_menu_commands.h"
#include "compiler/compile_fixture.h"
#include "core/builtin_functions.h"
#include "core/defaults_file.h"
#include "core/options.h"
#include "core/startup_state.h"
#include "model/variable_lookup.h"
#include "results/ui/solution_window.h"
#include "solver/integral_table.h"
#include "solver/solve_sequence.h"
#include "solver/solver_services.h"
#include "support/program_folder.h"
#include "support/qt_application.h"
#include "tables/arrays_table.h"
#include "tables/table_cells.h"
#include "tables/table_edit.h"
#include "tables/ui/table_command_dialogs.h"
#include "tables/ui/table_window.h"

namespace kyv {
namespace {

// Drives the main window with key presses, menu actions and modal dialogs, and checks what becomes
// of the Arrays, Integral, Parametric and Lookup table windows. The tests type equations into the
// editor, run a command, then look the result up through globals such as Tables, WindowSlots and
// TableWindow, which is why SetUp and TearDown reset the shared state around each test. A command
// that opens a modal dialog does not return until the dialog closes, so the code that fills the
// dialog must be handed to WhenModalOpens before the command is triggered.
class TableMenuTest : public testing::CompileTest {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }

  // The main window has to exist before InstallTableWindows, which is given its MDI area. The
  // equations window is then shown, made active and focused, because the tests send their keys to
  // its editor and expect the shortcuts to be handled from there.
  void SetUp() override {
    testing::CompileTest::SetUp();
    SetStockDefaults();
    Options = DefaultOptions;
    Session = TSessionState{};
    main = std::make_unique<TKYV_D>();
    main->CreateDocumentWindows();
    InstallTableWindows(main->MdiArea);
    InstallEngineHooks();
    // A global hook, set here so that a solve started from the editor also builds the Arrays
    // table; TearDown sets it back to null.
    SolveSteps.BuildArraysTable = &BuildArraysTable;
    main->resize(900, 600);
    main->show();
    main->EquationForm->setGeometry(0, 0, 800, 400);
    main->EquationForm->Show();
    main->MdiArea->setActiveSubWindow(main->EquationForm);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    main->EquationForm->Editor->setFocus();
    // Moves the test clock well past the activation above, so that input in the test is not taken
    // as belonging to it.
    ui.now += 5000;
  }

  // Drives the modal dialog that the next command opens, once it is open:
  // checking the equations first lets events through, and a loaded machine
  // may take seconds to get there.
  static void WhenModalOpens(std::function<void(QWidget*)> drive, int tries = 2000) {
    // Polls every 10 ms and re-arms itself with one try fewer, so the default of 2000 tries waits
    // at least 20 seconds. When the tries run out, drive is called with a null widget; the
    // callbacks here then fail on their qobject_cast check. An ASSERT inside a callback leaves
    // only that callback, not the test.
    QTimer::singleShot(10, [drive = std::move(drive), tries]() mutable {
      QWidget* w = QApplication::activeModalWidget();
      if (!w && tries > 0) WhenModalOpens(std::move(drive), tries - 1);
      else drive(w);
    });
  }

  void TearDown() override {
    // The table windows go before the main window whose MDI area they were installed in. The hooks
    // and the session are global and outlive the fixture, so they are cleared as well.
    DisposeTableWindows();
    main.reset();
    SolveSteps.BuildArraysTable = nullptr;
    TableViewHooks = TTableViewHooks{};
    Session = TSessionState{};
    testing::CompileTest::TearDown();
  }

  // Sends one key click per character, with a newline sent as the Return key. The text goes in at
  // the cursor, so a test that wants to replace the equations calls selectAll first.
  void Type(const char* text) {
    for (const char* p = text; *p; ++p) {
      if (*p == '\n') QTest::keyClick(main->EquationForm->Editor, Qt::Key_Return);
      else QTest::keyClicks(main->EquationForm->Editor, QString(QChar(*p)));
    }
  }

  std::unique_ptr<TKYV_D> main;
};

TEST_F(TableMenuTest, ASolveWithArraysFillsTheArraysWindowAndCtrlYBringsItBack) {
  // X[2] = 2*3 = 6 is the value looked for below, in row 2 of column 1; z is a plain variable
  // beside the array.
  Type("X[1] = 2\nX[2] = X[1]*3\nz = 1");
  QTest::keyClick(main->EquationForm->Editor, Qt::Key_F2);
  TTableForm* arrays = TableWindow(tkArrays);
  ASSERT_NE(arrays, nullptr);
  EXPECT_EQ(WindowSlots[wsArrays], arrays);
  EXPECT_TRUE(arrays->isVisible());
  std::string text;
  uint8_t entered = 0;
  // The cell is read both ways in one call: the number is the return value and the formatted
  // string comes back in text. The last argument is the column.
  EXPECT_EQ(GetMyCell(tkArrays, 0, 2, kWantEither, entered, 255, text, 1), 6);
  EXPECT_EQ(text, "6");

  arrays->close();
  EXPECT_FALSE(arrays->isVisible());
  QTest::keyClick(main->EquationForm->Editor, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(arrays->isVisible());
  EXPECT_EQ(main->MdiArea->activeSubWindow(), arrays);

  // A solve without arrays leaves no Arrays window.
  main->EquationForm->Editor->selectAll();
  Type("z = 1");
  QTest::keyClick(main->EquationForm->Editor, Qt::Key_F2);
  EXPECT_EQ(TableWindow(tkArrays), nullptr);
}

TEST_F(TableMenuTest, ASolveWithAnIntegralTableShowsItBesideTheSolution) {
  // INTEGRAL is a built-in function, so the function table must be filled before the equations are
  // read. The check avoids building it again if it already has entries.
  if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
  // Where the program first shows the Solution window.
  InstallSolutionWindow(main->MdiArea)->setGeometry(0, 0, 560, 320);
  // The table keeps a row each 0.5 in t while the integration steps by 0.25. From 0 to 2 that
  // gives t = 0, 0.5, 1, 1.5 and 2: five rows, or six with the header.
  Type("$INTEGRALTABLE t:0.5, D\nv = 3*t^2 + 1\nD = INTEGRAL(v, t, 0, 2, 0.25)");
  QTest::keyClick(main->EquationForm->Editor, Qt::Key_F2);
  TTableForm* integral = TableWindow(tkIntegral);
  ASSERT_NE(integral, nullptr);
  EXPECT_EQ(WindowSlots[wsIntegral], integral);
  ASSERT_TRUE(integral->isVisible());
  ASSERT_TRUE(WindowSlots[wsSolution]->isVisible());
  EXPECT_FALSE(integral->geometry().intersects(WindowSlots[wsSolution]->geometry()));
  EXPECT_EQ(integral->GridRowCount(), 6);
  EXPECT_EQ(integral->RowLabel(5), "Row 5");
  std::string text;
  uint8_t entered = 0;
  // Row 3 is t = 1. The exact integral t^3 + t would be 2 there, but the trapezoidal rule with
  // steps of 0.25 gives 3*0.34375 + 1 = 2.03125, shown as 2.031.
  EXPECT_EQ(GetMyCell(tkIntegral, 0, 3, kWantEither, entered, 255, text, 1), 1);
  GetMyCell(tkIntegral, 0, 3, kWantEither, entered, 255, text, 2);
  EXPECT_EQ(text, "2.031");
  EXPECT_TRUE(integral->TabControl1->isHidden());

  // Pages of table runs become tabs named by their runs.
  StoreIntegralTablePage();
  StoreIntegralTablePage();
  // Two stored pages numbered from run 3 give the captions Run 3 and Run 4.
  SetIntegralTableFirstRun(3);
  ASSERT_EQ(integral->TabControl1->count(), 2);
  EXPECT_EQ(integral->TabControl1->tabText(0), "Run 3");
  EXPECT_EQ(integral->TabControl1->tabText(1), "Run 4");

  // The next solve makes the table anew where the user left the window.
  integral->move(integral->x() + 30, integral->y() + 40);
  const QPoint placed = integral->pos();
  QTest::keyClick(main->EquationForm->Editor, Qt::Key_F2);
  // The window is looked up again rather than reached through the earlier pointer, since the solve
  // makes the table anew.
  ASSERT_NE(TableWindow(tkIntegral), nullptr);
  EXPECT_EQ(TableWindow(tkIntegral)->pos(), placed);

  main->EquationForm->Editor->selectAll();
  // The same kind of integral without the $INTEGRALTABLE line: a solve that asks for no table must
  // also remove the window left by the solve before.
  Type("D = INTEGRAL(1, t, 0, 2, 0.25)");
  QTest::keyClick(main->EquationForm->Editor, Qt::Key_F2);
  EXPECT_EQ(TableWindow(tkIntegral), nullptr);
}

TEST_F(TableMenuTest, LeavingTheWindowWithARefusedEntryBringsItBack) {
  Type("a = 1\nb = 2");
  // Ctrl+K comes before the lookups so that a and b are known as variables when their indices are
  // taken for the table's columns.
  QTest::keyClick(main->EquationForm->Editor, Qt::Key_K, Qt::ControlModifier);
  const std::vector<int16_t> vars{static_cast<int16_t>(FindVariableIndex("a")),
                                  static_cast<int16_t>(FindVariableIndex("b"))};
  ASSERT_TRUE(NewTable(tkParametric, 3, 2, "Table 1", vars));
  ShowTableWindow(tkParametric);
  TTableForm* form = TableWindow(tkParametric);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(main->MdiArea->activeSubWindow(), form);
  // A click just after activation only makes its cell current, so the clock is moved on to have
  // this one count as an ordinary click.
  ui.now += 5000;
  QTest::mouseClick(form->Grid->viewport(), Qt::LeftButton, {}, form->CellRect(2, 2).center());
  QTest::keyClicks(form->Grid, "1.2.3");
  ASSERT_TRUE(form->Editing());

  main->MdiArea->setActiveSubWindow(main->EquationForm);
  // The refused entry brings the window back through the event loop, not within
  // setActiveSubWindow, so the test waits up to a second for it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return main->MdiArea->activeSubWindow() == form; }, 1000));
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_TRUE(form->Editing());
  EXPECT_EQ(form->CellEditor->text(), "1.2.3");
  EXPECT_EQ(form->Selection, QRect(QPoint(2, 2), QPoint(2, 2)));
}

TEST_F(TableMenuTest, TheEditMenuNamesWhatDeleteRemovesFromAParametricTable) {
  Type("a = 1\nb = 2");
  QTest::keyClick(main->EquationForm->Editor, Qt::Key_K, Qt::ControlModifier);
  const std::vector<int16_t> vars{static_cast<int16_t>(FindVariableIndex("a")),
                                  static_cast<int16_t>(FindVariableIndex("b"))};
  ASSERT_TRUE(NewTable(tkParametric, 4, 2, "Table 1", vars));
  ShowTableWindow(tkParametric);
  TTableForm* form = TableWindow(tkParametric);
  ASSERT_NE(form, nullptr);
  QMenu* edit = nullptr;
  for (QAction* a : main->menuBar()->actions())
    if (a->text() == "&Edit") edit = a->menu();
  ASSERT_NE(edit, nullptr);
  // The table has 4 runs and 2 columns, and a selection's corners are inclusive. Columns 1 to 2
  // over rows 1 to 3 are whole rows; column 2 over rows 1 to 4 is a whole column. With everything
  // selected, rows win over columns; column 1 over rows 2 to 3 is neither, so the caption is the
  // bare Delete.
  struct Case {
    QRect selection;  // left, top, right, bottom
    QString caption;
  } cases[] = {
      {QRect(QPoint(1, 1), QPoint(2, 3)), "&Delete Rows"},
      {QRect(QPoint(1, 2), QPoint(2, 2)), "&Delete Row"},
      {QRect(QPoint(2, 1), QPoint(2, 4)), "&Delete Column"},
      {QRect(QPoint(1, 1), QPoint(2, 4)), "&Delete Rows"},
      {QRect(QPoint(1, 2), QPoint(1, 3)), "&Delete"},
  };
  for (const Case& c : cases) {
    form->Selection = c.selection;
    // The captions are refreshed when the menu is about to show, so the signal is sent after each
    // change of selection without really opening the menu.
    emit edit->aboutToShow();
    EXPECT_EQ(main->Item("Clear1")->text(), c.caption);
    EXPECT_EQ(main->Item("Copy1")->text(), "&Copy Table");
  }
}

TEST_F(TableMenuTest, ARetrievedParametricTableShowsItsTabCaptionAtOnce) {
  Type("a = 1\nb = 2");
  QTest::keyClick(main->EquationForm->Editor, Qt::Key_K, Qt::ControlModifier);
  const std::vector<int16_t> vars{static_cast<int16_t>(FindVariableIndex("a")),
                                  static_cast<int16_t>(FindVariableIndex("b"))};
  ASSERT_TRUE(NewTable(tkParametric, 2, 2, "Table 1", vars));
  ShowTableWindow(tkParametric);
  Startup.VersionText = kVersionText;
  testing::TempProgramFolder folder;
  const std::string file = folder.Path("Run 7.PAR");
  // Stands in for the file dialog and gives the same name to both commands, so the retrieve reads
  // back what the store wrote. It holds a reference to the local file name, so the real runner is
  // put back once both are done.
  FileDialogRunner() = [&file](QWidget*, const TFileRequest&, TFileAnswer& a) {
    a.Names = {file};
    return true;
  };
  main->StoreParametricTable1Click();
  ASSERT_TRUE(std::filesystem::is_regular_file(file));
  main->RetrieveParametricTable1Click();
  FileDialogRunner() = &RunQtFileDialog;
  TTableForm* form = TableWindow(tkParametric);
  ASSERT_NE(form, nullptr);
  // The retrieved table is added as a second tab and made current. Its caption is the file name
  // without the extension, not the name of the table that was stored.
  ASSERT_EQ(form->TabControl1->count(), 2);
  EXPECT_EQ(form->TabControl1->tabText(0), "Table 1");
  EXPECT_EQ(form->TabControl1->tabText(1), "Run 7");
  EXPECT_EQ(form->TabControl1->currentIndex(), 1);
}

TEST_F(TableMenuTest, TheTablesMenuMakesFillsReshapesAndDeletesAParametricTable) {
  InstallTableMenuCommands(main.get());
  Type("y = x^2");
  auto whenOpen = [](std::function<void(QWidget*)> drive) { WhenModalOpens(std::move(drive)); };
  whenOpen([](QWidget* w) {
    auto* dlg = qobject_cast<TNewTableDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    for (int i = 0; i < dlg->VarList->count(); ++i) dlg->VarList->item(i)->setSelected(true);
    dlg->IncludeBtn->click();
    dlg->SpinRuns->setValue(5);
    dlg->OKBtn->click();
  });
  // F3 follows the table's existence without the Calculate menu being opened.
  main->Idle();
  EXPECT_FALSE(main->Item("SolveTable1")->isEnabled());
  main->Item("NewParametricTable1")->trigger();
  ASSERT_EQ(Tables.TableRows[tkParametric], 5);
  TTableForm* form = TableWindow(tkParametric);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  main->Idle();
  EXPECT_TRUE(main->Item("SolveTable1")->isEnabled());
  int32_t xColumn = 0, yColumn = 0;
  // The order of the columns is not assumed: the one headed x is picked out and the other is taken
  // as y. Zero marks a column not found, since column numbers start at 1.
  for (const auto& c : Tables.Display(tkParametric).Shown->Columns)
    (c->Header == "x" ? xColumn : yColumn) = c->Number;
  ASSERT_TRUE(xColumn > 0 && yColumn > 0);

  whenOpen([xColumn](QWidget* w) {
    auto* dlg = qobject_cast<TAlterValuesDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    // List rows count from 0 and column numbers from 1. A first value of 1 and a last value of 5
    // over five runs give x = 1, 2, 3, 4, 5.
    dlg->ListBox->setCurrentRow(xColumn - 1);
    dlg->FirstValue->setText("1");
    dlg->LastIncBox->setCurrentIndex(fmLastValue);
    dlg->IncorLast->setText("5");
    dlg->OKBtn->click();
  });
  main->Item("AlterValues1")->trigger();
  SolveTableForRange(1, 5);
  std::vector<Extended> y;
  // Runs count from 1 but Values is indexed from 0.
  for (int32_t r = 1; r <= 5; ++r) y.push_back(DisplayedColumn(tkParametric, yColumn)->Values[r - 1]);
  EXPECT_EQ(y, (std::vector<Extended>{1, 4, 9, 16, 25}));

  whenOpen([](QWidget* w) {
    auto* dlg = qobject_cast<TInsertRunsDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    dlg->Atbottom->click();
    dlg->RowsEdit->setValue(2);
    dlg->OKBtn->click();
  });
  main->Item("InsertDeleteRuns1")->trigger();
  // Five runs and two added at the bottom make seven, and the run range must grow with them from
  // 1..5 to 1..7.
  EXPECT_EQ(Tables.TableRows[tkParametric], 7);
  EXPECT_EQ(Tables.ParametricRunRange, (std::array<int32_t, 2>{1, 7}));

  whenOpen([](QWidget* w) {
    auto* dlg = qobject_cast<TDeleteTableDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    dlg->Delete->click();
  });
  main->Item("DeleteParametricTable1")->trigger();
  EXPECT_EQ(TableWindow(tkParametric), nullptr);
  EXPECT_TRUE(Tables.List(tkParametric).empty());
}

// The Windows, Tables and Calculate menus opened before a table existed
// leave their items disabled; once the table is made, Ctrl+T, the Par button
// and F5 still reach it without those menus being opened again.
TEST_F(TableMenuTest, KeysAndButtonsFollowANewTableBeforeTheMenusOpenAgain) {
  InstallTableMenuCommands(main.get());
  Type("y = x^2");
  // Announces each menu as if it were opened while no table exists, which leaves the table items
  // disabled, the state the shortcuts have to recover from.
  for (QAction* a : main->menuBar()->actions())
    if (a->menu()) emit a->menu()->aboutToShow();
  ASSERT_FALSE(main->Item("ParametricTable1")->isEnabled());
  WhenModalOpens([](QWidget* w) {
    auto* dlg = qobject_cast<TNewTableDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    for (int i = 0; i < dlg->VarList->count(); ++i) dlg->VarList->item(i)->setSelected(true);
    dlg->IncludeBtn->click();
    dlg->OKBtn->click();
  });
  main->Item("NewParametricTable1")->trigger();
  TTableForm* form = TableWindow(tkParametric);
  ASSERT_NE(form, nullptr);
  main->Idle();
  EXPECT_TRUE(main->Item("MinMaxTable1")->isEnabled());

  // The modal dialog took the activation, so the main window is made active again before keys are
  // sent. The equations window is then put in front, so that Ctrl+T has a change to show.
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  main->MdiArea->setActiveSubWindow(main->EquationForm);
  main->EquationForm->Editor->setFocus();
  QTest::keyClick(main->EquationForm->Editor, Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(main->MdiArea->activeSubWindow(), form);

  main->MdiArea->setActiveSubWindow(main->EquationForm);
  main->Item("ParametricWindowButton1")->trigger();
  EXPECT_EQ(main->MdiArea->activeSubWindow(), form);
}

// A Lookup table made while another document window is maximised comes up
// as that window does: maximised in the area, with its own caption.
TEST_F(TableMenuTest, ALookupTableMadeOverAMaximisedWindowIsMaximisedWithItsCaption) {
  main->EquationForm->showMaximized();
  // Showing a window maximised takes effect partly through posted events, so they are let through
  // before the new table looks at the state of the window it comes up over.
  testing::SettleEvents();
  ASSERT_TRUE(NewTable(tkLookup, 5, 2, "Lookup 1"));
  ShowTableWindow(tkLookup);
  testing::SettleEvents();
  TTableForm* form = TableWindow(tkLookup);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isMaximized());
  EXPECT_EQ(form->size(), main->MdiArea->viewport()->size());
  EXPECT_EQ(main->MdiArea->activeSubWindow(), form);
  EXPECT_EQ(form->windowTitle(), "Lookup Table");
  // Restored, it has a frame of its own and fits its table.
  form->showNormal();
  testing::SettleEvents();
  EXPECT_FALSE(form->isMaximized());
  EXPECT_LT(form->width(), main->MdiArea->viewport()->width());
  // A grid that starts below the top of its window shows that the restored window has its frame
  // back.
  EXPECT_GT(form->Grid->y(), 0);
}

}  // namespace
}  // namespace kyv
