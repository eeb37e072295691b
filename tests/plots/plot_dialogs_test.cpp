// The plot dialogs driven as a user would, offscreen.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "core/string_values.h"
#include "model/variables.h"
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QTimer>

#include "plots/plot_geometry.h"
#include "plots/ui/hot_wire_dialog.h"
#include "plots/ui/modify_axis_dialog.h"
#include "plots/ui/modify_plot_dialog.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/plot_setup_dialog.h"
#include "support/fake_user_interface.h"
#include "support/model_fixture.h"
#include "support/qt_application.h"
#include "tables/table_cells.h"

namespace kyv {
namespace {

// Drives the plot dialogs and the plot window through their widgets and checks what reaches the
// plots. Before each test the fixture fills the global tables with one parametric table of T, P
// and h and empties Plots.PlotList, so the tests can name rows, columns and list positions by
// number. The setup dialog puts its plot into Plots.PlotList, the modify dialogs work on a plot
// handed to them, and the plot window edits a copy, form.Working, which has to agree with the list
// afterwards. Expected curve values all follow from the formula the fixture puts in the cells.
class PlotDialogsTest : public testing::ModelTest {
 protected:
  // As a member it is constructed before SetUp runs and lives until after TearDown, so it is in
  // place for the whole of every test.
  testing::FakeUserInterface ui;
  void SetUp() override {
    // Qt needs an application object before the first widget is constructed, so this comes ahead
    // of everything else.
    testing::EnsureQApplication();
    ModelTest::SetUp();
    // The hooks are global. Resetting them keeps callbacks set by an earlier test from running
    // when this one fills its table.
    TableViewHooks = TTableViewHooks{};
    Plots.PlotList.clear();
    std::vector<int16_t> vars;
    for (const char* n : {"T", "P", "h"}) vars.push_back(static_cast<int16_t>(FindOrAddVariable(n, 0)));
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a table
    // that was not made.
    ASSERT_TRUE(NewTable(tkParametric, 10, 3, "Table 1", vars));
    // Each cell is 100 times the column plus the row squared: T runs 101, 104, 109 up to 200, P
    // from 201 to 300 and h from 301 to 400. A value therefore tells which column and row it was
    // read from.
    for (int32_t r = 1; r <= 10; ++r)
      for (int32_t c = 1; c <= 3; ++c) SetmyCell(tkParametric, 0, -1, 0, c, r, c * 100.0L + r * r);
  }
  void TearDown() override {
    // Curves refer to tables through SourceTable, so the plots are dropped before the model
    // underneath them is torn down.
    Plots.PlotList.clear();
    ModelTest::TearDown();
  }
};

TEST_F(PlotDialogsTest, PlotSetupMakesTheChosenCurveAndCancelRemovesTheNewPlot) {
  {
    // The constructor already adds the new plot to the list, which is why the size is 1 before
    // anything is chosen and why Cancel has something to remove.
    TPlotSetup dialog(false, false, 0);
    ASSERT_EQ(Plots.PlotList.size(), 1u);
    EXPECT_FALSE(dialog.OKBtn->isEnabled());
    // Rows count from 0 in the order of the table's columns, so row 1 is P and item 2 below is h.
    // OK stays disabled until both axes have a column.
    dialog.ListBoxX->setCurrentRow(1);
    dialog.ListBoxY->item(2)->setSelected(true);
    EXPECT_TRUE(dialog.OKBtn->isEnabled());
    // The h column starts at 301; the proposed axis minimum is the rounder 300, not the smallest
    // value itself.
    EXPECT_EQ(dialog.MinYV->text(), "300");
    QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  ASSERT_EQ(Plots.PlotList[0]->Curves.size(), 1u);
  EXPECT_EQ(Plots.PlotList[0]->Curves[0].YName, "h");
  EXPECT_EQ(Plots.PlotList[0]->Curves[0].XName, "P");

  // The first plot is still in the list, so this dialog makes it two, and Cancel must take away
  // its own plot and leave the accepted one.
  TPlotSetup second(false, false, 0);
  EXPECT_EQ(Plots.PlotList.size(), 2u);
  QTest::mouseClick(second.CancelBtn, Qt::LeftButton);
  EXPECT_EQ(Plots.PlotList.size(), 1u);
}

// Log and Linear of the New Plot Setup dialog hide and show the interval; the
// controls around it stay where the pointer left them.
TEST_F(PlotDialogsTest, PlotSetupKeepsItsLayoutWhenAnAxisTurnsLog) {
  TPlotSetup dialog(false, false, 0);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Positions are mapped into the dialog's coordinates, so only a shift within the layout counts,
  // not where the window stands on the screen.
  const auto places = [&] {
    std::vector<QRect> r;
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.ListBoxX, dialog.LinearX, dialog.LogX, dialog.GridX,
                                                       dialog.MaxXV, dialog.OKBtn})
      r.push_back(QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size()));
    return r;
  };
  const std::vector<QRect> before = places();
  // The log button comes first, so the second pass proves that going back to linear restores the
  // interval and still moves nothing.
  for (QRadioButton* pick : {dialog.LogX, dialog.LinearX}) {
    // The click lands 8 pixels from the left at half height, on the round indicator, since the
    // button's rectangle can be wider than what it draws.
    QTest::mouseClick(pick, Qt::LeftButton, {}, QPoint(8, pick->height() / 2));
    // Hiding a widget only posts a layout request. Without delivering it here the old geometry
    // would be compared with itself and the test would pass whatever the layout did.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
    EXPECT_TRUE(pick->isChecked());
    EXPECT_EQ(dialog.IntervalVX->isVisible(), pick == dialog.LinearX);
    EXPECT_EQ(places(), before) << pick->text().toStdString();
  }
}

TEST_F(PlotDialogsTest, ModifyAxisRefusesAnIntervalAsLargeAsTheRange) {
  TMPR plot;
  TPlotCurve c;
  c.X = {1, 2}, c.Y = {1, 2};
  c.XMin = 0, c.XMax = 10, c.XInterval = 2, c.XIntervals = 5;
  plot.Curves = {c};
  plot.Descriptor.ScaleSize = {10, 10, 10, 10};
  TModAxisDlg dialog(plot, 1, 1);
  // The axis runs from 0 to 10, so an interval of 10 is the whole range and must be refused,
  // leaving the curve's interval at 2.
  dialog.IntervalV->setText("10");
  QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
  // A dialog's result starts as Rejected, so this shows that OK did not accept; the dialog stays
  // usable for the second try below.
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(plot.Curves[0].XInterval, 2);
  dialog.IntervalV->setText("2.5");
  QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(plot.Curves[0].XInterval, 2.5L);
  // The number of intervals is derived again from the range: 10 / 2.5 = 4, where it was 5 before.
  EXPECT_EQ(plot.Curves[0].XIntervals, 4);
}

// Log hides the interval and shows the tick box, Linear brings it back; nothing may move, or the
// user's next click lands on another control.
TEST_F(PlotDialogsTest, ModifyAxisKeepsItsLayoutWhenLogOrTheScaleIsSwitched) {
  TMPR plot;
  TPlotCurve c;
  c.X = {1, 2}, c.Y = {1, 2};
  c.XMin = 1, c.XMax = 100, c.XInterval = 20, c.XIntervals = 5;
  plot.Curves = {c};
  plot.Descriptor.ScaleSize = {10, 10, 10, 10};
  TModAxisDlg dialog(plot, 1, 1);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const auto places = [&] {
    std::vector<QRect> r;
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.LinearBox, dialog.LogBox, dialog.GridBox,
                                                       dialog.ShowScaleBox, dialog.OKBtn,
                                                       dialog.CancelBtn})
      r.push_back(QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size()));
    // The dialog's own size is compared too, because a hidden row could shrink the window without
    // moving the controls above it.
    r.push_back(QRect(QPoint(0, 0), dialog.size()));
    return r;
  };
  // On the box and its caption, where a user clicks; a wide button's right end is no target.
  const auto Click = [](QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  };
  const std::vector<QRect> before = places();
  // Measured while the interval is still visible; after the switch to log this rectangle is the
  // reference for where the tick box has to stand.
  const QRect interval(dialog.IntervalV->mapTo(&dialog, QPoint(0, 0)), dialog.IntervalV->size());
  const int linearTop = dialog.LinearBox->mapTo(&dialog, QPoint(0, 0)).y();
  // No empty row between the interval and Linear/Log.
  EXPECT_LT(linearTop - interval.bottom(), dialog.LinearBox->height());
  Click(dialog.LogBox);
  EXPECT_FALSE(dialog.LinearBox->isChecked());
  ASSERT_TRUE(dialog.LogTicks->isVisible());
  EXPECT_FALSE(dialog.IntervalV->isVisible());
  QApplication::processEvents();
  EXPECT_EQ(places(), before);
  // The tick box stands in the interval's row, still above Linear/Log.
  const QRect ticks(dialog.LogTicks->mapTo(&dialog, QPoint(0, 0)), dialog.LogTicks->size());
  // The tick box need not have the interval's height. It is enough that the middle of the
  // interval's row falls within it.
  EXPECT_TRUE(ticks.top() <= interval.center().y() && interval.center().y() <= ticks.bottom())
      << ticks.top() << ".." << ticks.bottom() << " vs " << interval.center().y();
  EXPECT_LT(ticks.bottom(), linearTop);
  Click(dialog.LinearBox);
  QApplication::processEvents();
  EXPECT_TRUE(dialog.LinearBox->isChecked());
  EXPECT_TRUE(dialog.IntervalV->isVisible());
  EXPECT_EQ(places(), before);
  Click(dialog.ShowScaleBox);
  ASSERT_FALSE(dialog.ShowScaleBox->isChecked());
  QApplication::processEvents();
  EXPECT_EQ(places(), before);
}

TEST_F(PlotDialogsTest, DataButtonPointsTheCurveAtOtherRowsAndApplyRereadsIt) {
  TMPR plot;
  plot.Descriptor.PlotRect = {100, 50, 400, 250};
  TPlotCurve c;
  // The curve holds T and h for rows 1 to 3 of the fixture's table, so X and Y below match the
  // cells exactly and any later change must come from the dialogs.
  c.TableKind = tkParametric, c.TableTab = 1, c.SourceTable = Tables.Display(tkParametric).Shown;
  c.XColumn = Tables.ParametricVariables[0], c.YColumn = Tables.ParametricVariables[2];
  c.XName = "T", c.YName = "h", c.FirstRow = 1, c.LastRow = 3, c.AutoUpdate = 1;
  c.X = {101, 104, 109}, c.Y = {301, 304, 309};
  plot.Curves = {c};
  TModPlot dlg(plot, 1);
  EXPECT_TRUE(dlg.HotWirePropsB->isEnabled());
  // The data button follows the automatic update box: a curve that does not follow its table
  // offers no rows to choose.
  dlg.AutoUpdate->setChecked(false);
  EXPECT_FALSE(dlg.HotWirePropsB->isEnabled());
  dlg.AutoUpdate->setChecked(true);

  bool shown = false;
  // The click further down does not return until the modal dialog is closed. The timer fires
  // inside that dialog's own event loop, which is the only place where the test can operate it.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<THotWirePropDlg*>(QApplication::activeModalWidget());
    // A fatal assertion leaves only this lambda, not the test. The flag set after it lets the test
    // body notice that the dialog never came.
    ASSERT_NE(d, nullptr);
    shown = true;
    EXPECT_EQ(d->windowTitle(), "Modify Automatic Plot Data");
    EXPECT_EQ(d->WhichTableBox->currentText(), "Parametric Table");
    EXPECT_EQ(d->TableIDBox->currentText(), "Table 1");
    EXPECT_EQ(d->ListBoxY->currentItem()->text(), "h");
    EXPECT_EQ(d->SpinLast->value(), 3);
    // All rows sets the last row to the table's 10 and locks the field; unticking unlocks it so
    // that 5 can be entered.
    d->AllRowsCB->setChecked(true);
    EXPECT_EQ(d->SpinLast->value(), 10);
    EXPECT_FALSE(d->SpinLast->isEnabled());
    d->AllRowsCB->setChecked(false);
    d->SpinLast->setValue(5);
    // Row 1 is P, so together with last row 5 both the column and the number of points change.
    d->ListBoxY->setCurrentRow(1);
    QTest::keyClick(d, Qt::Key_Return);
  });
  ASSERT_TRUE(dlg.HotWirePropsB->isEnabled());
  dlg.HotWirePropsB->click();
  EXPECT_TRUE(shown);
  // Accepting the data dialog only records the choice. The curve keeps its 3 points until Apply
  // reads the table again.
  EXPECT_EQ(plot.Curves[0].PointCount(), 3);
  dlg.ApplyBtn->click();
  EXPECT_EQ(plot.Curves[0].YName, "P");
  // Column P at rows 1 to 5 is 200 plus the row squared, giving 201, 204, 209, 216 and 225.
  EXPECT_EQ(plot.Curves[0].Y, (std::vector<Extended>{201, 204, 209, 216, 225}));
  EXPECT_EQ(dlg.PlotListBox->item(0)->text(), "1.  P vs T");
  // Cancel goes back to the state at opening even after Apply has changed the plot, so the dialog
  // has to keep the original curve all that time.
  dlg.CancelBtn->click();
  EXPECT_EQ(plot.Curves[0].Y, (std::vector<Extended>{301, 304, 309}));
}

TEST_F(PlotDialogsTest, StringXColumnShowsTheAxisLabelsGroupAndItsStyleReachesTheLabels) {
  ASSERT_TRUE(NewTable(tkLookup, 3, 2, "Lookup 1"));
  TTableEntry* t = Tables.Display(tkLookup).Shown;
  t->Columns[0]->Header = "Fluid";
  t->Columns[0]->IsString = 1;
  const char* names[] = {"Water", "Air", "CO2"};
  for (int32_t r = 1; r <= 3; ++r) {
    // A string column still stores numbers: each cell holds the value StoreStringValue returns for
    // its text. Values count from 0, table rows from 1.
    t->Columns[0]->Values[r - 1] = StoreStringValue(names[r - 1]);
    t->Columns[1]->Values[r - 1] = r * 3.0L;
  }
  TPlotSetup dialog(false, false, 0);
  // The dialog is never shown, so isVisible would be false for every widget. isHidden tells
  // whether the dialog itself has hidden this one.
  EXPECT_TRUE(dialog.AxisLabelsBoxX->isHidden());
  const int lookup = dialog.WhichTableBox->findText("Lookup Table");
  dialog.WhichTableBox->setCurrentIndex(lookup);
  // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal is
  // sent by hand to make the dialog load the other table.
  emit dialog.WhichTableBox->activated(lookup);
  EXPECT_FALSE(dialog.AxisLabelsBoxX->isHidden());
  EXPECT_TRUE(dialog.MinXV->isHidden());
  EXPECT_EQ(dialog.OrientationBoxX->currentText(), "Horz");
  EXPECT_EQ(dialog.SFontBoxX->currentText(), "Default");
  // Only y is picked by hand. The string column already serves as x once the lookup table is
  // chosen, as the visible label group shows.
  dialog.ListBoxY->item(1)->setSelected(true);
  dialog.SFontBoxX->setCurrentIndex(2);
  dialog.SizeVX->setValue(14);
  dialog.StyleBoxX->setCurrentIndex(1);
  dialog.OrientationBoxX->setCurrentIndex(1);
  dialog.OKBtn->click();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  const TMPR& plot = *Plots.PlotList.back();
  // The three row labels follow two other text items: 2 + 3 = 5, and the label of the first row is
  // at index 2.
  ASSERT_EQ(plot.TextItems.size(), 5u);
  const TPlotTextItem& label = plot.TextItems[2];
  EXPECT_EQ(label.Text, "Water");
  EXPECT_EQ(label.FontIndex, 2);
  EXPECT_EQ(label.FontSize, 14);
  EXPECT_EQ(label.FontStyle, 1);
  EXPECT_EQ(label.Orientation, 1);
}

TEST_F(PlotDialogsTest, PlotBroughtForwardFollowsItsSolvedTable) {
  auto plot = std::make_unique<TMPR>();
  plot->Title = "Follows";
  plot->Descriptor.PlotRect = {100, 50, 400, 250};
  TPlotCurve c;
  c.TableKind = tkParametric, c.TableTab = 1, c.SourceTable = Tables.Display(tkParametric).Shown;
  c.XColumn = Tables.ParametricVariables[0], c.YColumn = Tables.ParametricVariables[2];
  c.FirstRow = 1, c.LastRow = 3, c.AutoUpdate = 1;
  c.X = {101, 104, 109}, c.Y = {301, 304, 309};
  plot->Curves = {c};
  Plots.PlotList.push_back(std::move(plot));
  Plots.PlotList.back()->PlotNumber = 1;
  TPlotForm form;
  form.RebuildTabs(0);
  form.Show();
  // Solved again: the y column has new values.
  SetmyCell(tkParametric, 0, -1, 0, 3, 2, 999.0L);
  // Emitting the signal stands in for the window being brought forward, which is when automatic
  // curves reread their tables. Both the working copy and the stored plot must change.
  emit form.aboutToActivate();
  EXPECT_EQ(form.Working.Plot.Curves[0].Y, (std::vector<Extended>{301, 999, 309}));
  EXPECT_EQ(Plots.PlotList[0]->Curves[0].Y, (std::vector<Extended>{301, 999, 309}));
}

// Automatic scaling ticked in Modify Axes takes effect at OK: the window
// draws the new scale at once, not first after it was left and entered again.
TEST_F(PlotDialogsTest, ModifyAxisAutomaticScalingAppliesAtOK) {
  auto plot = std::make_unique<TMPR>();
  plot->Title = "Cut off";
  plot->Frame = {100, 250, 400, 50};
  plot->Descriptor.PlotRect = {100, 50, 400, 250};
  plot->Descriptor.ScaleSize = {10, 10, 10, 10};
  TPlotCurve c;
  c.TableKind = tkParametric, c.TableTab = 1, c.SourceTable = Tables.Display(tkParametric).Shown;
  c.XColumn = Tables.ParametricVariables[0], c.YColumn = Tables.ParametricVariables[2];
  c.FirstRow = 1, c.LastRow = 10, c.AutoUpdate = 1;
  // The points repeat the table's T and h columns, so y ends at 400. With the maximum of 350 set
  // below, rows 8 to 10 (364, 381, 400) lie beyond the axis.
  for (int r = 1; r <= 10; ++r) c.X.push_back(100 + r * r), c.Y.push_back(300 + r * r);
  c.XMin = 100, c.XMax = 200, c.XInterval = 20, c.XIntervals = 5, c.XFormat = 3, c.XDigits = 3;
  // A fixed maximum that cuts the curve off above 350.
  c.YMin = 300, c.YMax = 350, c.YInterval = 10, c.YIntervals = 5, c.YFormat = 3, c.YDigits = 3;
  plot->Curves = {c};
  Plots.PlotList.push_back(std::move(plot));
  Plots.PlotList.back()->PlotNumber = 1;
  TPlotForm form;
  // RunModifyAxis is given no form and finds it through this global. The form is a local, so the
  // pointer is cleared again after the call.
  ThePlotForm = &form;
  form.RebuildTabs(0);
  form.Show();
  // Replaces the modal run of the dialog: the clicks are made here and the result is handed back
  // at once. The cast relies on RunModifyAxis opening a TModAxisDlg.
  form.RunDialog = [](QDialog& dialog) {
    auto& axis = static_cast<TModAxisDlg&>(dialog);
    // The y axis has to be selected first, because the automatic scaling box applies to the axis
    // currently shown in the dialog.
    axis.YAxis1->click();
    axis.AutoRescaleCB->click();
    QTest::mouseClick(axis.OKBtn, Qt::LeftButton);
    return dialog.result();
  };
  RunModifyAxis(nullptr, 1);
  ThePlotForm = nullptr;
  const TPlotCurve& shown = form.Working.Plot.Curves.at(0);
  // Index 2 is the first y axis, the same number that is passed to CurveAxis below.
  EXPECT_EQ(form.Working.Plot.Descriptor.AutoRescale[2], 1);
  EXPECT_LE(shown.YMin, 301);
  EXPECT_GE(shown.YMax, 400);
  // The numbers the window draws on the y axis reach the data's top.
  const TAxisScale y = CurveAxis(shown, form.Working.Plot.Frame, 2);
  std::vector<TScaleTick> ticks;
  ScaleTicks(y, ticks);
  // Each labelled tick overwrites the last one, so what remains is the end of the scale as drawn;
  // unlabelled ticks are passed over.
  std::string top;
  for (const TScaleTick& t : ticks)
    if (t.Labelled) top = ScaleLabel(y, t.Value);
  EXPECT_EQ(top, "400");
  EXPECT_EQ(Plots.PlotList[0]->Curves[0].YMax, shown.YMax) << "the plot list keeps what the window shows";
}

}  // namespace
}  // namespace kyv
