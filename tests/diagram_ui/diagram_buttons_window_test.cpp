// The Diagram's drop-down boxes and buttons in the whole program, offscreen:
// choosing an entry recalculates, Save and Load inputs round-trip through a
// file, the Calculate dialog, Up a Level and the scale-limits dialog.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/session.h"
#include "app/ui/diagram_calculate.h"
#include "app/ui/equations_window.h"
#include "app/ui/help_dialog.h"
#include "app/ui/main_window.h"
#include "compiler/compile_equation.h"
#include "compiler/compile_fixture.h"
#include "core/app_state.h"
#include "core/builtin_functions.h"
#include "core/defaults_file.h"
#include "core/stop_criteria.h"
#include "diagram/diagram_buttons.h"
#include "diagram/ui/button_dialogs.h"
#include "diagram/ui/diagram_extras.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/drop_down.h"
#include "diagram/ui/hot_area_form.h"
#include "diagram/ui/plot_button.h"
#include "diagram/ui/text_item_dialog.h"
#include "model/compile_state.h"
#include "plots/plot_model.h"
#include "plots/ui/plot_form.h"
#include "report/latex_report.h"
#include "report/ui/make_latex_dialog.h"
#include "solver/newton.h"
#include "solver/progress.h"
#include "solver/solve_sequence.h"
#include "solver/solve_table.h"
#include "solver/solver_services.h"
#include "support/diagram_window_fixture.h"
#include "support/qt_application.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"
#include "tables/ui/table_window.h"

namespace kyv {
namespace {

// Drives the Diagram window of the running program through real widgets: each test sets up
// equations, Diagram items or button records, opens the window with DiagramWindow1Click, and then
// clicks, types or drags. Results are read back from the model as well as from the screen.
// Controls on the canvas follow the Diagram records when it is painted, so tests repaint after
// changing a record and before looking at a button. Dialogs that block are answered by a zero
// timer queued before the click that opens them, and file or caption questions by replaced hooks.
// Tests that change shared settings, button lists, plots or hooks put them back at their end.
class DiagramButtonsWindowTest : public testing::DiagramWindowFixture {};


// The entry's statement after "//" supplies k, which no equation sets. Choosing "Copper//k=400"
// must therefore give k = 400 and, through q = 2*k, q = 800. The equation z$ = m$ is there so that
// the string variable m$ exists for the list to set.
TEST_F(DiagramButtonsWindowTest, ChoosingAnEntryRecalculatesWhatItsStatementsDecide) {
  Equations("q = 2*k\nz$ = m$");
  TDiagramTextItem list = VariableItem(dkInput, Index("m$"), 0, "");
  list.Rect = {25, 20, kUnmeasured, kUnmeasured};
  list.DropDown = TDropDown{0, {"Steel//k=16", "Copper//k=400"}};
  Diagram.TextItems.push_back(list);
  AddItem(dkOutput, "q", 60);
  main->DiagramWindow1Click();
  // Pending show and paint events have to run first; the drop-down box is looked up among the
  // canvas's children only after that.
  QTest::qWait(20);
  QApplication::processEvents();
  auto boxes = form->Canvas->findChildren<TDropDownBox*>();
  ASSERT_EQ(boxes.size(), 1);
  TDropDownBox* box = boxes[0];
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(box->isEnabled());
  // A plain list shows whole entries.
  EXPECT_EQ(box->itemText(1), QStringLiteral("Copper//k=400"));
  EXPECT_EQ(box->currentIndex(), 0);
  // The box stands to the right of the item's left edge by the ValueOffset measured for it, so the
  // expected position is computed from the record and not written as a fixed number.
  EXPECT_EQ(box->pos(), QPoint(25 + Diagram.TextItems[0].ValueOffset, 20));

  // setCurrentIndex changes the selection but does not send activated, which Qt keeps for a choice
  // made by the user. The signal is emitted by hand to stand for that choice; without it nothing
  // would be recalculated.
  box->setCurrentIndex(1);
  emit box->activated(1);
  EXPECT_EQ(Diagram.TextItems[0].Text, "Copper//k=400");
  EXPECT_EQ(Var("k")->Value, 400);
  EXPECT_EQ(Var("q")->Value, 800);
  // The text of the first box is streamed only when the check fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;

  // In edit mode the list is something to lay out, not to choose from, so the same box must be
  // disabled after the repaint.
  form->SetEditMode(true);
  QApplication::processEvents();
  form->Canvas->repaint();
  EXPECT_FALSE(box->isEnabled());
}

// File > New empties the Diagram: the old model's list box and its Save and
// Load buttons go with it, and a choice can no longer be made there.
TEST_F(DiagramButtonsWindowTest, ANewProblemLeavesNoBoxOrButtonOfTheOldDiagram) {
  Equations("q = 2*k\nz$ = m$");
  TDiagramTextItem list = VariableItem(dkInput, Index("m$"), 0, "");
  list.Rect = {25, 20, kUnmeasured, kUnmeasured};
  list.DropDown = TDropDown{0, {"Water//k=5", "Air//k=1"}};
  Diagram.TextItems.push_back(list);
  Diagram.SaveButton.Visible = Diagram.LoadButton.Visible = true;
  main->DiagramWindow1Click();
  form->Canvas->repaint();
  const auto boxes = form->Canvas->findChildren<TDropDownBox*>();
  ASSERT_EQ(boxes.size(), 1);
  ASSERT_TRUE(boxes[0]->isVisible());
  ASSERT_TRUE(form->Canvas->findChild<QPushButton*>(QStringLiteral("SaveButton"))->isVisible());

  // Set before New so that the last check of the test means something: emptying the Diagram and
  // repainting it must not mark the new problem as changed.
  AppState.ModelSaved = true;
  main->New1Click();
  form->Canvas->repaint();
  ASSERT_TRUE(Diagram.DiagramEmpty);
  for (const TDropDownBox* box : form->Canvas->findChildren<TDropDownBox*>()) EXPECT_FALSE(box->isVisible());
  for (const char* name : {"SaveButton", "LoadButton"}) {
    // A button that no longer exists passes as well as one that is hidden; the rule is only that
    // none can be seen.
    if (auto* b = form->Canvas->findChild<QPushButton*>(QString::fromLatin1(name))) {
      EXPECT_FALSE(b->isVisible()) << name;
    }
  }
  EXPECT_TRUE(AppState.ModelSaved);
}

// The tool bar's Calculate button shows the button at its first click in a
// new, empty Diagram, and hides it at the second.
TEST_F(DiagramButtonsWindowTest, TheCalculateToolShowsTheButtonInAnEmptyDiagram) {
  main->DiagramWindow1Click();
  form->SetEditMode(true);
  form->Canvas->repaint();
  ASSERT_TRUE(Diagram.DiagramEmpty);
  ASSERT_FALSE(Diagram.CalcButton.Visible);
  // The trigger changes the record and the repaint brings the button into line with it, so the two
  // go together here and again below.
  form->MakeCalcAction->trigger();
  form->Canvas->repaint();
  EXPECT_TRUE(form->CalcButton->isVisible());
  // The help lines give way to it.
  EXPECT_FALSE(Diagram.DiagramEmpty);
  form->MakeCalcAction->trigger();
  form->Canvas->repaint();
  EXPECT_FALSE(form->CalcButton->isVisible());
}

// Enter on the focused Calculate button calculates, as Space and a click do.
TEST_F(DiagramButtonsWindowTest, EnterOnTheFocusedCalculateButtonCalculates) {
  Equations("q = 3*m");
  AddItem(dkInput, "m", 20);
  AddItem(dkOutput, "q", 50);
  Diagram.CalcButton.Visible = true;
  main->DiagramWindow1Click();
  form->Canvas->repaint();
  ASSERT_TRUE(form->CalcButton->isVisible());
  // Clearing q makes the check meaningful: with the input m at 1, only a fresh calculation brings
  // q back to 3*1 = 3.
  Var("q")->Value = 0;
  form->CalcButton->setFocus();
  QTest::keyClick(form->CalcButton, Qt::Key_Return);
  // Polls while events are processed and returns as soon as q is 3, so a calculation that runs
  // after the key event also counts. It gives up after 2000 ms.
  EXPECT_TRUE(QTest::qWaitFor([this] { return Var("q")->Value == 3; }, 2000));
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
}

// A table column over a variable that a Diagram input sets: the message
// names the Diagram, and no equation is selected (none sets the variable).
TEST_F(DiagramButtonsWindowTest, ATableColumnOverADiagramInputSaysSoAndSelectsNoEquation) {
  Equations("y = 5\nq = 3*m + y");
  AddItem(dkInput, "m", 20);
  main->DiagramWindow1Click();
  ASSERT_TRUE(NewTable(tkParametric, 2, 2, "Table 1", {Index("m"), Index("q")}));
  // Runs 1 and 2 get m = 2 and m = 4 in the table's first column, while the Diagram's input sets m
  // too. That double setting is what the solve has to report.
  SetmyCell(tkParametric, 0, -1, 1, 1, 1, 2);
  SetmyCell(tkParametric, 0, -1, 1, 1, 2, 4);
  // The clash exists only while the Diagram's inputs take part in the table solve, so the option
  // is switched on explicitly.
  Solver.UseDiagramInput = true;
  ui.boxes.clear();
  SolveTableCommand(1, 1, 2);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes[0].text,
            "Run 1: m is set by an input of the Diagram window and cannot be reassigned in the "
            "parametric table.  Turn off \"Use input from Diagram\" in the Solve Table dialog, or "
            "take the column out of the table.");
  // An empty line here means that no equation was marked as the place of the error.
  EXPECT_EQ(ReportedEquationLine(), "");
}

// Works by comparing pictures: an entry with statements must give the same pixels as its bare
// label, and a different picture from a plain v. Widths returned by DrawFormattedEntry are
// compared too, because the list needs them for its layout.
TEST_F(DiagramButtonsWindowTest, OwnerDrawnListsShowTheLabelInTheMarkLanguage) {
  TDiagramTextItem item;
  item.FormatDisplay = 1;
  item.FontSize = 14;
  // All three images share size, format and white background, so any difference between them comes
  // from the drawn entry alone.
  QImage plain(200, 40, QImage::Format_RGB32), dotted(200, 40, QImage::Format_RGB32),
      label(200, 40, QImage::Format_RGB32);
  for (QImage* image : {&plain, &dotted, &label}) image->fill(Qt::white);
  {
    // Each painter lives in a block of its own so that it has finished with its image before the
    // images are compared.
    QPainter p(&plain);
    DrawFormattedEntry(&p, item, QStringLiteral("v"), {2, 2}, false);
  }
  int widthDotted = 0;
  {
    QPainter p(&dotted);
    widthDotted = DrawFormattedEntry(&p, item, QStringLiteral("v_DOT//v=?"), {2, 2}, false);
  }
  {
    QPainter p(&label);
    DrawFormattedEntry(&p, item, QStringLiteral("v_DOT"), {2, 2}, false);
  }
  // The statements after "//" are not drawn; the dot is drawn above the v.
  EXPECT_EQ(dotted, label);
  EXPECT_NE(dotted, plain);
  // With a null painter the function only measures. Drawing must not come out wider than that
  // measurement; the + 1 turns the strict comparison into "at most".
  EXPECT_LT(widthDotted, DrawFormattedEntry(nullptr, item, QStringLiteral("v_DOT//v=?"), {0, 0}, false) + 1);
  // An absolute bound as well, since the comparison above would also hold if both widths wrongly
  // included the statements.
  EXPECT_LT(widthDotted, 40);
  // "_INFINITY" is a subscript infinity sign, not the word.
  EXPECT_LT(DrawFormattedEntry(nullptr, item, QStringLiteral("x_INFINITY"), {0, 0}, false),
            DrawFormattedEntry(nullptr, item, QStringLiteral("xINFINITY"), {0, 0}, false) / 2);
}

// Saves the inputs, edits the saved file as text and loads it again. The list must then switch
// from Steel to Copper, giving k = 5, and the recalculation must give q = 3*1*5 = 15. Changing the
// file in between proves that the values come from it and not from what was still in memory.
TEST_F(DiagramButtonsWindowTest, SaveAndLoadInputsRoundTripThroughTheFile) {
  QTemporaryDir dir;
  Equations("q = 3*m*k\nz$ = s$");
  // The order of adding fixes the indices used at the end: m is text item 0, q is item 1 and the
  // list is item 2.
  AddItem(dkInput, "m", 20);
  AddItem(dkOutput, "q", 50);
  TDiagramTextItem list = VariableItem(dkInput, Index("s$"), 0, "");
  list.Rect = {25, 90, kUnmeasured, kUnmeasured};
  list.DropDown = TDropDown{0, {"Steel//k=2", "Copper//k=5"}};
  Diagram.TextItems.push_back(list);
  // One display format with two digits for m, which is why the loaded value 1 must read "1.00" in
  // its input field.
  Var("m")->Format = 1;
  Var("m")->Digits = 2;
  // The proposed file name is derived from this one: same folder and base name, with the extension
  // replaced, so Pump.kyv gives Pump.VAR.
  Session.ModelFileName = dir.filePath(QStringLiteral("Pump.kyv")).toStdString();
  main->DiagramWindow1Click();
  main->Solve1Click();
  ui.boxes.clear();

  std::string proposed;
  // Takes the place of the file dialog. The proposed path arrives in the argument, and returning
  // true accepts it unchanged.
  DiagramInputsFiles.AskSave = [&](std::string& path) {
    proposed = path;
    return true;
  };
  SaveInputsClick();
  EXPECT_EQ(proposed, dir.filePath(QStringLiteral("Pump.VAR")).toStdString());
  // Opened in binary mode so that the line ending is seen as written. getline removes only the
  // line feed, which leaves the carriage return that the check on the first line expects.
  std::ifstream in(proposed, std::ios::binary);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "//" + Session.ModelFileName + "\r");

  // The file gives the list the other entry, and m a new guess.
  std::stringstream all;
  all << std::ifstream(proposed, std::ios::binary).rdbuf();
  std::string text = all.str();
  const std::size_t steel = text.find("Steel//k=2");
  // The edit below depends on this text being in the file; if it is not, the whole file is printed
  // with the failure.
  ASSERT_NE(steel, std::string::npos) << text;
  // "Steel//k=2" is 10 characters long, so exactly the old entry is replaced. The new one is a
  // character longer, which is harmless in a text file.
  text.replace(steel, 10, "Copper//k=5");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(proposed, std::ios::binary) << text;
  DiagramInputsFiles.AskLoad = [&](std::string& path) {
    path = proposed;
    return true;
  };
  LoadInputsClick();
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
  // Selected counts from 0, so 1 is the Copper entry.
  EXPECT_EQ(Diagram.TextItems[2].DropDown->Selected, 1);
  EXPECT_EQ(Var("k")->Value, 5);
  EXPECT_EQ(Var("q")->Value, 15);
  EXPECT_EQ(Diagram.TextItems[0].Text, "1.00");
}

// A right click in edit mode opens the button's dialog. The first visit changes the action, the
// confirmations and the caption; the second deletes the button, which hides it but keeps its
// settings for when it is shown again.
TEST_F(DiagramButtonsWindowTest, TheCalculateDialogSetsUpAndDeletesTheButton) {
  Equations("q = 1");
  AddItem(dkOutput, "q", 50);
  Diagram.CalcButton.Visible = true;
  main->DiagramWindow1Click();
  form->SetEditMode(true);
  form->Canvas->repaint();
  ASSERT_TRUE(form->CalcButton->isVisible());
  // Queues an action for the dialog that is about to open. It must be called before the click,
  // because the click does not return until the dialog has closed; the timer fires in the dialog's
  // own event loop. Only a visible dialog is acted on.
  const auto answer = [](std::function<void(TCalcButtonDlg*)> act) {
    QTimer::singleShot(0, [act] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<TCalcButtonDlg*>(w); dialog && dialog->isVisible()) act(dialog);
    });
  };
  answer([](TCalcButtonDlg* d) {
    EXPECT_EQ(d->Edit1->text(), QStringLiteral("Calculate"));
    EXPECT_FALSE(d->TableIDBox->isEnabled());  // no Parametric table
    // Choosing the second action makes the table list appear, even though it is still disabled for
    // want of a table. isVisibleTo asks about the list itself, independent of whether the dialog
    // is on screen.
    d->RadioButtons[1]->click();
    EXPECT_TRUE(d->TableIDBox->isVisibleTo(d));
    d->SkipConfirmsCB->setChecked(true);
    // Picture off and caption empty together would leave a button with nothing on it; the checks
    // after the click show how that is settled.
    d->ShowBitmapB->setChecked(false);
    d->Edit1->clear();
    QTest::keyClick(d->Edit1, Qt::Key_Return);
  });
  QTest::mouseClick(form->CalcButton, Qt::RightButton);
  EXPECT_EQ(DiagramButtonSettings.CalcAction, 1);
  EXPECT_TRUE(DiagramButtonSettings.CalcSkipConfirmations);
  EXPECT_TRUE(DiagramButtonSettings.CalcShowBitmap);  // an empty caption shows the picture
  // The button still has some text on screen while the caption in the record stays empty, so the
  // two must not be taken for the same value.
  EXPECT_FALSE(form->CalcButton->text().isEmpty());
  EXPECT_TRUE(Diagram.CalcButton.Caption.empty());

  answer([](TCalcButtonDlg* d) { d->findChild<QPushButton*>(QStringLiteral("DeleteBtn"))->click(); });
  QTest::mouseClick(form->CalcButton, Qt::RightButton);
  EXPECT_FALSE(Diagram.CalcButton.Visible);
  EXPECT_EQ(DiagramButtonSettings.CalcAction, 1);  // the settings stay
  EXPECT_TRUE(DiagramButtonSettings.CalcSkipConfirmations);
}

TEST_F(DiagramButtonsWindowTest, ChildWindowsKeepTheirNavigationButtonsInTheCorner) {
  AddItem(dkOutput, "q", 50);
  main->DiagramWindow1Click();
  // The last number of an area is the window it lies in, and an area's own window is numbered by
  // its position counted from 1. Pump lies in the main window (0) and opens window 1; Seal lies in
  // window 1 and opens window 2.
  Diagram.HotAreas.push_back({"Pump details", {10, 10, 60, 40}, 1, 0, 0});
  Diagram.HotAreas.push_back({"Seal", {10, 10, 60, 40}, 1, 0, 1});
  THotAreaForm* pump = CreateHotAreaWindow(1);
  THotAreaForm* seal = CreateHotAreaWindow(2);
  seal->show();
  seal->resize(500, 400);
  QApplication::processEvents();
  seal->Canvas->repaint();
  auto* up = seal->Canvas->findChild<QPushButton*>(QStringLiteral("UpaLevelBtn"));
  ASSERT_NE(up, nullptr);
  // Two sizes are tried, so the buttons have to be placed again on each resize and not just once
  // when the window is made.
  for (QSize size : {QSize(500, 400), QSize(360, 300)}) {
    seal->resize(size);
    QApplication::processEvents();
    const QWidget* view = seal->Scroll->viewport();
    // QRect::bottomRight is the last pixel inside the rectangle, one less than width and height,
    // hence the - 1 on both coordinates.
    EXPECT_EQ(seal->HomeButton->geometry().bottomRight(), QPoint(view->width() - 1, view->height() - 1));
    // Up a Level ends exactly where Home begins, with neither gap nor overlap; the + 1 again makes
    // up for right() being the last pixel inside.
    EXPECT_EQ(up->geometry().right() + 1, seal->HomeButton->x());
    EXPECT_EQ(up->y(), view->height() - up->height());
  }
  // Up a Level goes to the window the area lies in, from there to the main window.
  up->click();
  QApplication::processEvents();
  EXPECT_FALSE(seal->isVisible());
  EXPECT_TRUE(pump->isVisible());
  pump->Canvas->repaint();
  // Its area lies in the main window: Home is the way up, and the only one.
  EXPECT_TRUE(pump->Canvas->findChild<QPushButton*>(QStringLiteral("UpaLevelBtn"))->isHidden());
  EXPECT_TRUE(pump->HomeButton->isVisible());
  pump->HomeButton->click();
  QApplication::processEvents();
  EXPECT_FALSE(pump->isVisible());
  // Closing the last child must hand the workspace back to the Diagram itself, not to some other
  // window.
  EXPECT_EQ(main->MdiArea->activeSubWindow(), form);
}

TEST_F(DiagramButtonsWindowTest, InEditModeAClickSelectsAFixedButtonAndADragMovesIt) {
  Equations("q = 1");
  AddItem(dkOutput, "q", 50);
  // Each record holds left, top, caption and visibility. The positions are far enough apart that
  // moving one button by (30, 20) does not put it where another one is clicked.
  Diagram.CalcButton = {140, 80, "Calculate", true};
  Diagram.SaveButton = {20, 200, "Save", true};
  Diagram.LoadButton = {100, 200, "Load", true};
  Diagram.HelpButton = {180, 200, "Help", true};
  main->DiagramWindow1Click();
  int ran = 0;
  // All four actions are replaced by one counter. It must still be 0 after the clicks and drags in
  // edit mode, and reach 4 after one click on each in use mode.
  form->CalculateCommand = [&ran] { ++ran; };
  DiagramFormExtras.SaveInputs = [&ran] { ++ran; };
  DiagramFormExtras.LoadInputs = [&ran] { ++ran; };
  DiagramFormExtras.ShowHelpFile = [&ran] { ++ran; };
  form->Canvas->repaint();
  form->SetEditMode(true);
  const std::pair<const char*, TDiagramButton*> cases[] = {{"CalcButton", &Diagram.CalcButton},
                                                           {"SaveButton", &Diagram.SaveButton},
                                                           {"LoadButton", &Diagram.LoadButton},
                                                           {"HelpButton", &Diagram.HelpButton}};
  for (auto [name, record] : cases) {
    auto* b = form->Canvas->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isVisible()) << name;
    const QPoint was = b->pos();
    // Press and release at the same point is a click, not a drag: the button takes the focus and
    // keeps its position.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b->window()->focusWidget(), b) << name;  // selected, not run
    EXPECT_EQ(b->pos(), was) << name;
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    // Built by hand so that it carries the left button as held down, which is what makes it a
    // drag. A move event names no button of its own, hence NoButton. From (5, 5) to (35, 25) the
    // button must travel (30, 20).
    QMouseEvent move(QEvent::MouseMove, QPointF(35, 25), b->mapToGlobal(QPointF(35, 25)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(b, &move);
    form->Canvas->repaint();  // a paint during the drag keeps it where it is dragged
    EXPECT_EQ(b->pos(), was + QPoint(30, 20)) << name;
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(35, 25));
    EXPECT_EQ(b->pos(), was + QPoint(30, 20)) << name;
    // The record has to follow the widget, as the next paint places the button from the record.
    EXPECT_EQ(QPoint(record->Left, record->Top), was + QPoint(30, 20)) << name;
  }
  EXPECT_EQ(ran, 0);
  // Repainted, each stays where it was put.
  form->Canvas->repaint();
  // The Calculate button started at (140, 80), and (30, 20) further on is (170, 100).
  EXPECT_EQ(form->CalcButton->pos(), QPoint(170, 100));

  form->SetEditMode(false);
  // The buttons are looked up again by name, and the same click that only selected them before now
  // has to run them.
  for (auto [name, record] : cases) QTest::mouseClick(form->Canvas->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
  EXPECT_EQ(ran, 4);
  DiagramButtonSettings = {};
}

// A child window keeps its own button records and help file in Diagram.ChildWindows, and its tools
// must change those and leave the main window's alone. The test goes through the Calculate, Help
// and text tools, then solves from the child, and last checks the mode in which it opens again.
TEST_F(DiagramButtonsWindowTest, AChildWindowHasItsOwnCalculateAndHelpAndItsToolsWorkThere) {
  Equations("q = 1");
  AddItem(dkOutput, "q", 50);
  main->DiagramWindow1Click();
  // The area belongs to the main window and opens window 1, so the child's record is the first in
  // ChildWindows and new items in it carry Window = 1.
  Diagram.HotAreas.push_back({"Pump", {10, 10, 60, 40}, 1, 0, 0});
  THotAreaForm* child = CreateHotAreaWindow(1);
  child->show();
  main->MdiArea->setActiveSubWindow(child);
  child->SetEditMode(true);
  child->Canvas->repaint();
  QApplication::processEvents();
  EXPECT_TRUE(child->Canvas->findChild<QPushButton*>(QStringLiteral("UpaLevelBtn"))->isHidden());

  // The Calculate tool shows the child's own button; the main window's stays hidden.
  ASSERT_TRUE(child->MakeCalcAction->isVisible());
  child->MakeCalcAction->trigger();
  child->Canvas->repaint();
  ASSERT_EQ(Diagram.ChildWindows.size(), 1u);
  EXPECT_TRUE(Diagram.ChildWindows[0].Calc.Visible);
  EXPECT_FALSE(Diagram.CalcButton.Visible);
  EXPECT_TRUE(child->CalcButton->isVisible());
  EXPECT_FALSE(form->CalcButton->isVisible());

  // The Help tool sets up the child's own Help button and file.
  QTimer::singleShot(0, [] {
    // Runs while the Help dialog is open and fills in caption and file name before pressing OK. It
    // is queued before the tool is triggered, since the trigger returns only after the dialog has
    // closed.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<THelpButtonInfoDlg*>(w); d && d->isVisible()) {
        d->Edit1->setText(QStringLiteral("About the pump"));
        d->Edit2->setText(QStringLiteral("pump.txt"));
        d->OKBtn->click();
      }
  });
  child->ToolBar->findChild<QAction*>(QStringLiteral("AddHelpBtn"))->trigger();
  child->Canvas->repaint();
  EXPECT_TRUE(Diagram.ChildWindows[0].Help.Visible);
  EXPECT_EQ(Diagram.ChildWindows[0].HelpFileName, "pump.txt");
  EXPECT_FALSE(Diagram.HelpButton.Visible);
  auto* help = child->Canvas->findChild<QPushButton*>(QStringLiteral("HelpButton"));
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->text(), QStringLiteral("About the pump"));

  // The text tool opens the item dialog for this window, which stays in front.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<TDiagTextDlg*>(w); d && d->isVisible()) {
        d->TextEdit->setText(QStringLiteral("Pump inlet"));
        d->OKBtnClick();
      }
  });
  // The count is taken first so that the check shows exactly one item was added, at the end of the
  // list.
  const std::size_t items = Diagram.TextItems.size();
  child->findChild<QAction*>(QStringLiteral("AddTextTool"))->trigger();
  ASSERT_EQ(Diagram.TextItems.size(), items + 1);
  EXPECT_EQ(Diagram.TextItems.back().Window, 1);
  EXPECT_EQ(Diagram.TextItems.back().Text, "Pump inlet");
  EXPECT_EQ(main->MdiArea->activeSubWindow(), child);

  // In use mode the child's Calculate solves.
  child->SetEditMode(false);
  // Cleared so that a true value afterwards can come only from the child's own button.
  Compile.SolutionAvailable = false;
  QTest::mouseClick(child->CalcButton, Qt::LeftButton);
  EXPECT_TRUE(Compile.SolutionAvailable);

  // Left in edit mode and opened again from a main window in use, it is in use too.
  child->SetEditMode(true);
  child->close();
  form->SetEditMode(false);
  // The point (30, 25) lies inside the Pump area, so this is the click on the area that opens its
  // window again.
  form->ClickAt(QPoint(30, 25), {});
  EXPECT_TRUE(child->isVisible());
  EXPECT_FALSE(child->EditMode());
}

TEST_F(DiagramButtonsWindowTest, CalculateLeavesAMaximisedDiagramMaximisedInFront) {
  Equations("q = 1");
  // Text and the button only: the solution goes to the Solution window.
  TDiagramTextItem title = VariableItem(dkText, 0, 0, "Pump");
  title.Rect = {25, 20, kUnmeasured, kUnmeasured};
  Diagram.TextItems.push_back(title);
  Diagram.CalcButton.Visible = true;
  // A stand-alone form plays the Solution window. It is put into the workspace and its slot so
  // that the calculation has a window to show, which could otherwise push the Diagram out of the
  // front or end its maximised state.
  auto* solution = new TGForm(wsSolution);
  main->MdiArea->addSubWindow(solution);
  solution->resize(300, 200);
  WindowSlots[wsSolution] = solution;
  main->DiagramWindow1Click();
  form->showMaximized();
  QApplication::processEvents();
  // Compared after the solve together with isMaximized, because a window can report the right
  // state and still have changed its size or place.
  const QRect before = form->geometry();
  form->Canvas->repaint();
  QTest::mouseClick(form->CalcButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(Compile.SolutionAvailable);
  EXPECT_TRUE(solution->isVisible());
  EXPECT_TRUE(form->isMaximized());
  EXPECT_EQ(form->geometry(), before);
  EXPECT_EQ(main->MdiArea->activeSubWindow(), form);
  // The form belongs to this test's workspace, so the slot must not keep pointing to it
  // afterwards.
  WindowSlots[wsSolution] = nullptr;
}

// accept() closes the dialog only when both fields can be read as numbers. Otherwise it beeps
// once, leaves the dialog open and selects the faulty text so that typing replaces it.
TEST_F(DiagramButtonsWindowTest, ScaleLimitsStayOpenUntilBothAreNumbers) {
  TScaleMinMax dialog;
  dialog.show();
  dialog.MinEdit->setText(QStringLiteral("abc"));
  dialog.MaxEdit->setText(QStringLiteral("10"));
  // The count so far is remembered, as the check is for one more beep and not for a total.
  const auto beeps = ui.beeps;
  dialog.accept();
  EXPECT_EQ(ui.beeps, beeps + 1);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.MinEdit->selectedText(), QStringLiteral("abc"));
  dialog.MinEdit->setText(QStringLiteral("-2.5"));
  dialog.MaxEdit->setText(QStringLiteral("1e3"));
  dialog.accept();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // -2.5 has an exact binary form, so comparing for equality is sound; "1e3" shows that exponents
  // are accepted.
  EXPECT_EQ(dialog.MinValue, -2.5L);
  EXPECT_EQ(dialog.MaxValue, 1000);
}

// The target is split at spaces and each piece reaches the program as written. The script writes
// every argument it gets on a line of its own, so out.txt shows exactly how the text was divided
// and that nothing in it was interpreted.
TEST_F(DiagramButtonsWindowTest, ProgramLinksPassTheirArgumentsWithoutAShell) {
  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("args.sh"));
  {
    std::ofstream out(script.toStdString());
    // The output goes beside the script itself, found through $0, so the result does not depend on
    // the working directory.
    out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/out.txt\"\n";
  }
  // The program is started directly as a file, so it needs the execute permission.
  QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const std::string marker = dir.filePath(QStringLiteral("pwned")).toStdString();
  Equations("q = 1");
  AddItem(dkOutput, "q", 50);
  TPlotButtonRecord link;
  link.Kind = bkLink;
  link.LinkKind = 1;
  link.Caption = "Run";
  // Five arguments follow the script: "a;b", "$(touch", the marker path with ")", "`touch", and
  // the marker path with "`". A shell would have run the touch commands and created the marker
  // file.
  link.Target = script.toStdString() + " a;b $(touch " + marker + ") `touch " + marker + "`";
  DiagramButtons = {link};
  main->DiagramWindow1Click();
  form->Canvas->repaint();
  auto* button = form->Canvas->findChild<TPlotButtonControl*>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("Run"));
  button->click();
  // Read straight after the click, which therefore must not return before the script has finished
  // writing.
  std::stringstream got;
  got << std::ifstream(dir.filePath(QStringLiteral("out.txt")).toStdString()).rdbuf();
  EXPECT_EQ(got.str(), "a;b\n$(touch\n" + marker + ")\n`touch\n" + marker + "`\n");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(marker)));
  DiagramButtonSettings = {};
  DiagramButtons.clear();
}

// Tag is the number of the plot, counted from 1. With a single plot in the list, the button with
// Tag 1 shows it, while the one with Tag 2 has nothing to show and must stay silent.
TEST_F(DiagramButtonsWindowTest, ButtonsActInUseModeAndAreDraggedInEditMode) {
  Equations("q = 1");
  AddItem(dkOutput, "q", 50);
  Plots.PlotList.clear();
  Plots.PlotList.push_back(std::make_unique<TMPR>());
  std::vector<int32_t> shown;
  // Records which plot was asked for instead of opening a window, and checks that the request
  // names the Diagram it came from.
  PlotButtonHooks.ShowPlot = [&](int32_t plot, TDiagramForm* from) {
    shown.push_back(plot);
    EXPECT_EQ(from, form);
  };
  TPlotButtonRecord plot;
  plot.Tag = 1;
  plot.Caption = "Show plot";
  plot.Left = 100;
  plot.Top = 40;
  TPlotButtonRecord gone = plot;
  gone.Tag = 2;  // its plot was deleted
  TPlotButtonRecord child;
  child.Kind = bkLink;
  child.LinkKind = 4;
  child.Target = "two";
  DiagramButtons = {plot, gone, child};
  main->DiagramWindow1Click();
  form->Canvas->repaint();
  auto buttons = form->Canvas->findChildren<TPlotButtonControl*>();
  ASSERT_EQ(buttons.size(), 3);
  QTest::mouseClick(buttons[0], Qt::LeftButton);
  QTest::mouseClick(buttons[1], Qt::LeftButton);
  EXPECT_EQ(shown, std::vector<int32_t>{1});
  // A child-window link to no number is reported, and nothing else happens.
  QTest::mouseClick(buttons[2], Qt::LeftButton);
  // Exactly one message after three clicks also proves that the button of the deleted plot did not
  // raise one.
  ASSERT_EQ(ui.boxes.size(), 1u);
  // The message text is put together from these arguments, so they are set here before the
  // expected text is fetched.
  Err.MessageArgs = {"two", "", "", ""};
  EXPECT_EQ(ui.boxes[0].text, GetMessageText(744));

  form->SetEditMode(true);
  // Set to true so that the drag can be seen to mark the model as changed.
  AppState.ModelSaved = true;
  QTest::mousePress(buttons[0], Qt::LeftButton, {}, QPoint(5, 5));
  QMouseEvent move(QEvent::MouseMove, QPointF(35, 25), buttons[0]->mapToGlobal(QPointF(35, 25)), Qt::NoButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(buttons[0], &move);
  QTest::mouseRelease(buttons[0], Qt::LeftButton, {}, QPoint(35, 25));
  // The record started at (100, 40); the drag from (5, 5) to (35, 25) adds (30, 20), which gives
  // (130, 60) for both widget and record.
  EXPECT_EQ(buttons[0]->pos(), QPoint(130, 60));
  EXPECT_EQ(std::pair(DiagramButtons[0].Left, DiagramButtons[0].Top),
            std::pair(130, 60));
  EXPECT_FALSE(AppState.ModelSaved);
  EXPECT_EQ(shown, std::vector<int32_t>{1});  // a click in edit mode never acts
  // The hook refers to the local list of shown plots, so it has to go before that list does.
  PlotButtonHooks.ShowPlot = nullptr;
  Plots.PlotList.clear();
  DiagramButtonSettings = {};
  DiagramButtons.clear();
}

TEST_F(DiagramButtonsWindowTest, TheLinkDialogOffersChildWindowsOnlyWhereThereAreHotAreas) {
  TDiagLinkButtonDlg none;
  // FormActivate fills the controls from the dialog's fields, so LinkKind, Target and Caption must
  // be set before it is called. With nothing set, the dialog is for a new link: no Delete button,
  // and a default caption.
  none.FormActivate();
  EXPECT_FALSE(none.ChildWindowRB->isEnabled());
  EXPECT_TRUE(none.ExternalRB->isChecked());
  EXPECT_FALSE(none.DeleteBtn->isVisibleTo(&none));
  EXPECT_EQ(none.Edit1->text(), QStringLiteral("Link"));
  // Typing a caption replaces the offered one.
  none.show();
  QTest::keyClicks(none.Edit1, "Pump");
  EXPECT_EQ(none.Edit1->text(), QStringLiteral("Pump"));

  Diagram.HotAreas.push_back({"Pump", {10, 10, 60, 40}, 1, 0, 0});
  Diagram.HotAreas.push_back({"Seal", {70, 10, 90, 40}, 1, 0, 0});
  TDiagLinkButtonDlg dialog;
  dialog.LinkKind = 4;
  // The target of a child-window link is the area's number as text, counted from 1, so "2" must
  // select Seal in the list.
  dialog.Target = "2";
  dialog.Caption = "Seal";
  dialog.FormActivate();
  dialog.show();
  EXPECT_TRUE(dialog.ChildWindowRB->isChecked());
  EXPECT_EQ(dialog.ChildNameList->currentText(), QStringLiteral("Seal"));
  EXPECT_TRUE(dialog.DeleteBtn->isVisibleTo(&dialog));
  // The other child window is picked and then left for another kind of link. The final Target must
  // be the macro text, so only the field that belongs to the chosen kind counts.
  dialog.ChildNameList->setCurrentIndex(0);
  dialog.PlayRB->click();
  dialog.MacroInfoEdit->setText(QStringLiteral("Run.emf T1, P1"));
  QTest::keyClick(dialog.Edit1, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.LinkKind, 5);
  EXPECT_EQ(dialog.Target, "Run.emf T1, P1");
}

// The tool works as a switch: the first trigger adds the button at (10, 10), the second takes it
// away again. The widget may live on after that, so the test checks that it is hidden and not that
// it is gone.
TEST_F(DiagramButtonsWindowTest, ThePrintToolAddsAndRemovesTheWindowsPrintButton) {
  Equations("q = 1");
  AddItem(dkOutput, "q", 50);
  main->DiagramWindow1Click();
  form->SetEditMode(true);
  QAction* tool = form->ToolBar->findChild<QAction*>(QStringLiteral("MakePrintButton"));
  ASSERT_NE(tool, nullptr);
  tool->trigger();
  form->Canvas->repaint();
  auto* button = form->Canvas->findChild<TPlotButtonControl*>();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isVisible());
  EXPECT_EQ(button->pos(), QPoint(10, 10));
  EXPECT_TRUE(button->text().endsWith(QStringLiteral("Print")));
  tool->trigger();
  form->Canvas->repaint();
  EXPECT_FALSE(button->isVisible());
  DiagramButtonSettings = {};
  DiagramButtons.clear();
}

// Table 1 has x = 1, 4 and solves to y = 1, 2. Table 2 starts with x = -1, whose square root
// fails, so table 3 must not be started. Chosen on its own, table 3 has x = 16, 25 and gives y =
// 4, 5.
TEST_F(DiagramButtonsWindowTest, CalculateSolvesTheChosenTablesWithoutDialogs) {
  Equations("y = sqrt(x)");
  AddItem(dkOutput, "y", 50);
  InstallTableWindows(main->MdiArea);
  const std::vector<int16_t> vars{Index("x"), Index("y")};
  const std::vector<std::vector<long double>> xs{{1, 4}, {-1, 9}, {16, 25}};
  for (std::size_t t = 0; t < xs.size(); ++t) {
    ASSERT_TRUE(NewTable(tkParametric, 2, 2, "Table " + std::to_string(t + 1), vars));
    for (int32_t r = 1; r <= 2; ++r) SetmyCell(tkParametric, 0, -1, 1, 1, r, xs[t][r - 1]);
    Tables.ParametricRunRange = {1, 2};
    MultipleTableRefresh(tkParametric);
  }
  ASSERT_EQ(Tables.List(tkParametric).size(), 3u);
  ShowTableWindow(tkParametric);
  Diagram.CalcButton.Visible = true;
  DiagramButtonSettings.CalcAction = 1;
  DiagramButtonSettings.CalcSkipConfirmations = true;
  // Number 0 stands for all the tables, solved in order; a number from 1 up chooses that one
  // table.
  DiagramButtonSettings.CalcTableNumber = 0;
  main->DiagramWindow1Click();
  // Reads the first two runs of the y column, which is the second column and so has index 1.
  const auto y = [](int32_t tab) {
    const TTableEntry* table = AddressedTable(tkParametric, tab);
    const auto& values = table->Columns[1]->Values;
    return std::vector<long double>(values.begin(), values.begin() + 2);
  };
  // Taken before the click, since "not run" can only be shown by the values staying as they were.
  const std::vector<long double> before = y(3);
  form->CalcButton->click();
  EXPECT_EQ(y(1), (std::vector<long double>{1, 2}));
  EXPECT_GT(Err.CalcErrorCode, 0);
  EXPECT_EQ(y(3), before);  // after the table that failed nothing ran
  // The switch that suppresses questions holds for the button's run only, and must be off again
  // even when that run ended in an error.
  EXPECT_FALSE(SkipConfirmations);

  ui.boxes.clear();
  DiagramButtonSettings.CalcTableNumber = 3;
  form->CalcButton->click();
  EXPECT_EQ(y(3), (std::vector<long double>{4, 5}));
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
  // These settings, buttons and hooks would otherwise carry over into the next test.
  DiagramButtonSettings = {};
  DiagramButtons.clear();
  TableViewHooks = TTableViewHooks{};
}

TEST_F(DiagramButtonsWindowTest, SaveLoadAndHelpButtonsAreSetUpWithTheRightButton) {
  Equations("q = 1");
  AddItem(dkOutput, "q", 50);
  Diagram.SaveButton.Visible = Diagram.LoadButton.Visible = true;
  main->DiagramWindow1Click();
  form->SetEditMode(true);
  form->Canvas->repaint();
  std::vector<int32_t> asked;
  // Answers both caption questions with an empty text and notes the message number of each, which
  // shows that Save and Load ask their own question, in the order clicked.
  DiagramFormExtras.AskCaption = [&](int32_t message, std::string& caption) {
    asked.push_back(message);
    caption.clear();
    return true;
  };
  auto* save = form->Canvas->findChild<QPushButton*>(QStringLiteral("SaveButton"));
  auto* load = form->Canvas->findChild<QPushButton*>(QStringLiteral("LoadButton"));
  ASSERT_TRUE(save && load);
  QTest::mouseClick(save, Qt::RightButton);
  QTest::mouseClick(load, Qt::RightButton);
  form->Canvas->repaint();
  EXPECT_EQ(asked, (std::vector<int32_t>{632, 633}));
  // An empty Save caption hides the button; an empty Load caption leaves it shown.
  EXPECT_FALSE(save->isVisible());
  EXPECT_TRUE(load->isVisible());
  EXPECT_EQ(load->text(), QString());

  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<THelpButtonInfoDlg*>(w); d && d->isVisible()) {
        // There is no file name yet, so OK is off. Entering one is enough for Return to accept the
        // dialog, and the spaces around the name are dropped on the way.
        EXPECT_FALSE(d->OKBtn->isEnabled());
        d->Edit2->setText(QStringLiteral("  Pump.txt "));
        QTest::keyClick(d->Edit2, Qt::Key_Return);
      }
  });
  form->ToolBar->findChild<QAction*>(QStringLiteral("AddHelpBtn"))->trigger();
  EXPECT_TRUE(Diagram.HelpButton.Visible);
  EXPECT_EQ(DiagramButtonSettings.HelpFileName, "Pump.txt");
  // The second visit presses Delete; like the first, it must be queued before the click that opens
  // the dialog.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<THelpButtonInfoDlg*>(w); d && d->isVisible())
        d->findChild<QPushButton*>(QStringLiteral("DeleteBtn"))->click();
  });
  form->Canvas->repaint();
  QTest::mouseClick(form->Canvas->findChild<QPushButton*>(QStringLiteral("HelpButton")), Qt::RightButton);
  EXPECT_FALSE(Diagram.HelpButton.Visible);
  EXPECT_EQ(DiagramButtonSettings.HelpFileName, "Pump.txt");  // the file it had stays
  DiagramButtonSettings = {};
  DiagramButtons.clear();
}

// "Show bitmap" puts the help picture on the button; the help window is
// titled by the window it helps with.
TEST_F(DiagramButtonsWindowTest, TheHelpButtonShowsItsPictureAndTitlesItsHelp) {
  Equations("q = 1");
  AddItem(dkOutput, "q", 50);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("pump.txt"));
  std::ofstream(file.toStdString()) << "Turn the pump on.\n";
  Diagram.HelpButton = {180, 200, "Help", true};
  DiagramButtonSettings.HelpFileName = file.toStdString();
  main->DiagramWindow1Click();
  QPushButton* help = nullptr;
  // The same button is painted with the setting on and then off, so the icon must be removed again
  // and not just added.
  for (bool picture : {true, false}) {
    DiagramButtonSettings.HelpShowBitmap = picture;
    form->Canvas->repaint();
    help = form->Canvas->findChild<QPushButton*>(QStringLiteral("HelpButton"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->icon().isNull(), !picture);
  }
  QString title;
  QString text;
  // Title and text are copied out while the dialog is open, because it is gone once the click
  // returns. reject() closes it; without that the click would wait for ever.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<TAddHelpDlg*>(w); d && d->isVisible()) {
        title = d->windowTitle();
        text = d->HelpMemo->toPlainText();
        d->reject();
      }
  });
  help->click();
  EXPECT_EQ(title, QStringLiteral("Help for Diagram Window"));
  EXPECT_TRUE(text.startsWith(QStringLiteral("Turn the pump on."))) << text.toStdString();
  DiagramButtonSettings = {};
}

// Follows one button through its whole use: it opens the plot, the return button leads back to the
// maximised Diagram, it opens the plot again, and it is renumbered when an earlier plot is
// deleted.
TEST_F(DiagramButtonsWindowTest, APlotButtonShowsItsPlotWithTheWayBack) {
  Equations("q = 1");
  AddItem(dkOutput, "q", 50);
  Plots.PlotList.clear();
  for (const char* title : {"First", "Second"}) {
    auto plot = std::make_unique<TMPR>();
    plot->Title = title;
    Plots.PlotList.push_back(std::move(plot));
    // The number is the plot's position counted from 1, taken after the push so that the new plot
    // is included.
    Plots.PlotList.back()->PlotNumber = static_cast<int32_t>(Plots.PlotList.size());
  }
  InstallPlotWindow(main->MdiArea);
  ThePlotForm->RebuildTabs(0);
  ThePlotForm->hide();
  TPlotButtonRecord second;
  // Tag 2 means the second plot, whose tab index and CurrentPlotNumber are both 1, as those count
  // from 0.
  second.Tag = 2;
  second.Caption = "Second plot";
  DiagramButtons = {second};
  main->DiagramWindow1Click();
  form->showMaximized();
  QApplication::processEvents();
  const QRect maximised = form->geometry();
  form->Canvas->repaint();
  auto* button = form->Canvas->findChild<TPlotButtonControl*>();
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(ThePlotForm->isVisible());
  EXPECT_EQ(ThePlotForm->PlotTabControl->currentIndex(), 1);
  EXPECT_EQ(ThePlotForm->ReturnWindow.data(), form);
  EXPECT_TRUE(ThePlotForm->ReturntoDiagramBtn->isVisible());
  EXPECT_EQ(Plots.CurrentPlotNumber, 1);
  EXPECT_EQ(main->MdiArea->activeSubWindow(), ThePlotForm);

  // The way back closes the plot and shows the Diagram again.
  QTest::mouseClick(ThePlotForm->ReturntoDiagramBtn, Qt::LeftButton);
  EXPECT_FALSE(ThePlotForm->isVisible());
  EXPECT_FALSE(ThePlotForm->ReturntoDiagramBtn->isVisible());
  EXPECT_TRUE(form->isVisible());
  // As the user left it: maximised and the window in use.
  QApplication::processEvents();
  EXPECT_TRUE(form->isMaximized());
  EXPECT_EQ(form->geometry(), maximised);
  EXPECT_EQ(main->MdiArea->activeSubWindow(), form);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(ThePlotForm->isVisible());

  // Deleting the first plot renumbers the button to the plot it showed.
  ThePlotForm->PlotTabControl->setCurrentIndex(0);
  ThePlotForm->DeleteCurrentPlot();
  ASSERT_EQ(DiagramButtons.size(), 1u);
  // Once First is gone, Second is plot 1, so the Tag drops from 2 to 1. Left at 2 it would point
  // past the end of the list.
  EXPECT_EQ(DiagramButtons[0].Tag, 1);
  EXPECT_EQ(DiagramButtons[0].Caption, "Second plot");
  Plots.PlotList.clear();
  DiagramButtons.clear();
}

TEST_F(DiagramButtonsWindowTest, APlotButtonOfAChildWindowReturnsToItInTheWorkspace) {
  Equations("q = 1");
  AddItem(dkOutput, "q", 50);
  Plots.PlotList.clear();
  auto plot = std::make_unique<TMPR>();
  plot->Title = "Pump curve";
  plot->PlotNumber = 1;
  Plots.PlotList.push_back(std::move(plot));
  InstallPlotWindow(main->MdiArea);
  ThePlotForm->RebuildTabs(0);
  ThePlotForm->hide();
  main->DiagramWindow1Click();
  Diagram.HotAreas.push_back({"Pump details", {10, 10, 60, 40}, 1, 0, 0});
  THotAreaForm* pump = CreateHotAreaWindow(1);
  TPlotButtonRecord button;
  button.Tag = 1;
  // Window 1 places the button in the Pump window instead of the main Diagram, whose number is 0.
  button.Window = 1;
  button.Caption = "Pump curve";
  DiagramButtons = {button};
  // Lists the visible windows from back to front. Hidden ones are left out, so the closed plot
  // window cannot disturb the comparison wherever it stands in the stack.
  const auto shownOrder = [this] {
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* w : main->MdiArea->subWindowList(QMdiArea::StackingOrder))
      if (w->isVisible()) shown.push_back(w);
    return shown;
  };
  // The plot window was last maximised: it shows so again, and the child
  // comes back as it stood, maximised or not.
  for (bool maximise : {true, false}) {
    SCOPED_TRACE(maximise ? "maximised" : "normal");
    ThePlotForm->show();
    ThePlotForm->showMaximized();
    // Closed while maximised, so the plot window keeps that state for the next time it is shown.
    // Both passes start from this.
    ThePlotForm->close();
    pump->show();
    main->MdiArea->setActiveSubWindow(pump);
    if (maximise) {
      pump->showMaximized();
    } else {
      pump->showNormal();
      // A size and place of its own for the normal case, so that a return to some default geometry
      // would be noticed.
      pump->setGeometry(30, 20, 380, 260);
    }
    QApplication::processEvents();
    pump->Canvas->repaint();
    const QRect before = pump->geometry();
    // Taken with the geometry just before the click; both must be the same again after the way
    // back.
    const QList<QMdiSubWindow*> order = shownOrder();
    auto* control = pump->Canvas->findChild<TPlotButtonControl*>();
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton);
    ASSERT_TRUE(ThePlotForm->isVisible());
    EXPECT_EQ(ThePlotForm->ReturnWindow.data(), pump);

    QTest::mouseClick(ThePlotForm->ReturntoDiagramBtn, Qt::LeftButton);
    QApplication::processEvents();
    // Back in the workspace as it was left: same state and place, in
    // front, and every other window where it stood.
    EXPECT_EQ(pump->mdiArea(), main->MdiArea);
    // The child must still be a window inside the workspace and not have become a top-level window
    // of its own.
    EXPECT_FALSE(pump->isWindow());
    EXPECT_TRUE(pump->isVisible());
    EXPECT_EQ(pump->isMaximized(), maximise);
    EXPECT_EQ(pump->geometry(), before);
    EXPECT_EQ(main->MdiArea->activeSubWindow(), pump);
    EXPECT_EQ(shownOrder(), order);
  }
  Plots.PlotList.clear();
  DiagramButtons.clear();
}

// The report dialog offers the Diagram and the plots only when there is something in them. Two
// dialogs are made, one before and one after the Diagram item and the plot are added, as each
// shows what existed when it was opened.
TEST_F(DiagramButtonsWindowTest, TheLatexReportOffersTheDiagramAndThePlots) {
  main->InstallPlotCommands();
  Equations("q = 1");
  TMakeLatexDlg empty(main.get());
  empty.show();
  QApplication::processEvents();
  EXPECT_FALSE(empty.DiagramBox->isEnabled());
  EXPECT_FALSE(empty.PlotsBox->isEnabled());
  empty.hide();

  AddItem(dkOutput, "q", 50);
  auto plot = std::make_unique<TMPR>();
  plot->Title = "Loss";
  Plots.PlotList.push_back(std::move(plot));
  TMakeLatexDlg dialog(main.get());
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(dialog.DiagramBox->isEnabled());
  EXPECT_TRUE(dialog.PlotsBox->isEnabled());
  // The picture follows the report's colour choice and leaves the preference alone.
  Options.CopyInColor = 1;
  const std::string path = (std::filesystem::temp_directory_path() / "kyv_report_D.jpg").string();
  // The last argument asks for a picture without colour while the preference says colour, so the
  // check that follows would catch the preference being overwritten.
  ASSERT_TRUE(LatexPictureHooks.MakeDiagramJPG(path, 75, false));
  EXPECT_EQ(Options.CopyInColor, 1);
  EXPECT_GT(std::filesystem::file_size(path), 0u);
  std::filesystem::remove(path);
  Plots.PlotList.clear();
  LatexPictureHooks = TLatexPictureHooks{};
}

}  // namespace
}  // namespace kyv
