// The X-Y-Z Plot Setup dialog driven as a user would, offscreen: the
// progress panel and Abort while the interpolation runs, and a band plot
// made from a Parametric table and shown in the plot window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QSlider>
#include <QLineEdit>
#include <QPainter>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "core/errors.h"
#include "core/options.h"
#include "model/variables.h"
#include "plots/plot_geometry.h"
#include "plots/plot_scenes.h"
#include "plots/ui/contour_setup_dialog.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/xyz_band_painter.h"
#include "support/fake_user_interface.h"
#include "support/model_fixture.h"
#include "support/xyz_grid_table.h"
#include "support/qt_application.h"
#include "tables/table_cells.h"

namespace kyv {
namespace {

// z = x + 2y over a 6 x 6 grid of x and y from 0 to 1.
class ContourSetupDialogTest : public testing::ModelTest {
 protected:
  static void SetUpTestSuite() {
    testing::PinPlotFonts();
    testing::EnsureQApplication();
    InstallXYZPlotDrawing();
  }
  testing::FakeUserInterface ui;
  TOptions saved;

  void SetUp() override {
    ModelTest::SetUp();
    saved = Options;
    testing::SceneOptions();
    Options.PlotLeft = 80, Options.PlotTop = 40, Options.PlotWidth = 400, Options.PlotHeight = 300;
    Options.PlotTextSize = {10, 10, 10, 10};
    TableViewHooks = TTableViewHooks{};
    Plots.PlotList.clear();
    Plots.CurrentPlotNumber = 0;
    XYZSetup = TXYZSetupState{};
    std::vector<int16_t> vars;
    for (const char* n : {"x", "y", "z"}) vars.push_back(static_cast<int16_t>(FindOrAddVariable(n, 0)));
    ASSERT_TRUE(testing::MakeXYZGridTable(vars));
  }
  void TearDown() override {
    ThePlotForm = nullptr;
    Plots.PlotList.clear();
    Options = saved;
    ModelTest::TearDown();
  }
};

TEST_F(ContourSetupDialogTest, AbortDuringTheComputationLeavesNoPlotAndKeepsTheDialogOpen) {
  TContourSetup dialog(0);
  dialog.show();
  ASSERT_TRUE(dialog.OKBtn->isEnabled());
  EXPECT_TRUE(dialog.LinesB->isChecked());
  EXPECT_EQ(dialog.LegendBox->text(), "Label contours");
  EXPECT_TRUE(dialog.LegendBox->isChecked());
  EXPECT_EQ(dialog.ResolutionInd->value(), 30);
  EXPECT_EQ(dialog.TitleEdit->text(), "Plot 1");
  EXPECT_EQ(dialog.ListBoxZ->currentItem()->text(), "z");

  bool computing = false, okEnabled = true, listEnabled = true, panelShown = false, abortEnabled = false;
  QTimer::singleShot(0, &dialog, [&] {
    computing = dialog.Computing();
    okEnabled = dialog.OKBtn->isEnabled();
    listEnabled = dialog.ListBoxX->isEnabled();
    panelShown = dialog.ProgressPanel->isVisible();
    abortEnabled = dialog.AbortBtn->isEnabled();
    // A second OK while the first computes does nothing.
    dialog.OKBtnClick();
    QTest::mouseClick(dialog.AbortBtn, Qt::LeftButton);
  });
  QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
  EXPECT_TRUE(computing);
  EXPECT_FALSE(okEnabled);
  EXPECT_FALSE(listEnabled);
  EXPECT_TRUE(panelShown);
  EXPECT_TRUE(abortEnabled);
  EXPECT_TRUE(Plots.PlotList.empty());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.ProgressPanel->isVisible());
  EXPECT_TRUE(dialog.OKBtn->isEnabled());

  // Escape while computing aborts too, and leaves the dialog open.
  QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
  QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(Plots.PlotList.empty());

  // Without an abort the same OK makes the plot and closes the dialog.
  QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(Plots.PlotList.size(), 1u);
  EXPECT_EQ(Plots.PlotList[0]->Curves.front().Kind, kContourKind);
}

TEST_F(ContourSetupDialogTest, ARefusedIntervalKeepsTheDialogOpenWithTheBoxSelected) {
  TContourSetup dialog(0);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  testing::TypeInto(dialog.IntervalVZ, "0.1");  // 31 levels from 0 to 3
  QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
  ASSERT_EQ(ui.boxes.size(), 1u);
  Err.MessageArgs = {};
  Err.MessageArgs[0] = "0.125";
  EXPECT_EQ(ui.boxes[0].text, GetMessageText(436));
  EXPECT_NE(ui.boxes[0].text.find(" is 0.125."), std::string::npos);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.IntervalVZ->text(), "0.1");
  EXPECT_EQ(dialog.IntervalVZ->selectedText(), "0.1");
  EXPECT_TRUE(Plots.PlotList.empty());
}

// The dialog opens at one size whichever kind it remembers, and a kind
// picked in it moves neither OK nor the kind buttons: the controls a kind
// hides keep their room.
TEST_F(ContourSetupDialogTest, TheDialogKeepsItsSizeAndItsButtonsWhicheverKindIsShown) {
  struct TKindOpening {
    uint8_t bands, surface;
  };
  QSize size;
  QPoint ok, surfaceButton;
  for (const TKindOpening kind : {TKindOpening{0, 0}, TKindOpening{1, 0}, TKindOpening{0, 1}}) {
    SCOPED_TRACE(std::to_string(kind.bands) + " " + std::to_string(kind.surface));
    XYZSetup.XYZBandsChosen = kind.bands;
    XYZSetup.XYZSurfaceChosen = kind.surface;
    TContourSetup dialog(0);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.Plot3DRB->isChecked(), kind.surface == 1);
    if (size.isEmpty()) {
      size = dialog.size();
      ok = dialog.OKBtn->mapTo(&dialog, QPoint(0, 0));
      surfaceButton = dialog.Plot3DRB->mapTo(&dialog, QPoint(0, 0));
    }
    EXPECT_EQ(dialog.size(), size);
    for (QRadioButton* pick : {dialog.Plot3DRB, dialog.LinesB, dialog.BandsB, dialog.Plot3DRB}) {
      QTest::mouseClick(pick, Qt::LeftButton);
      QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QApplication::processEvents();
      EXPECT_TRUE(pick->isChecked());
      EXPECT_EQ(dialog.OKBtn->mapTo(&dialog, QPoint(0, 0)), ok) << pick->text().toStdString();
      EXPECT_EQ(dialog.Plot3DRB->mapTo(&dialog, QPoint(0, 0)), surfaceButton) << pick->text().toStdString();
    }
    EXPECT_FALSE(dialog.IntervalVX->isVisible());
  }
}

TEST_F(ContourSetupDialogTest, BandsFromAParametricTableShowInThePlotWindow) {
  TPlotForm form;
  ThePlotForm = &form;
  form.RunDialog = [](QDialog& d) {
    auto& setup = static_cast<TContourSetup&>(d);
    QTest::mouseClick(setup.BandsB, Qt::LeftButton);
    setup.MinZV->setText("0");
    setup.MaxZV->setText("3");
    setup.IntervalVZ->setText("0.5");
    setup.TitleEdit->setText("Ramp");
    QTest::mouseClick(setup.OKBtn, Qt::LeftButton);
    return setup.result();
  };
  RunContourSetup(nullptr);
  ASSERT_EQ(Plots.PlotList.size(), 1u);
  EXPECT_TRUE(form.isVisible());
  ASSERT_EQ(form.PlotTabControl->count(), 1);
  EXPECT_EQ(form.PlotTabControl->tabText(0), "Ramp");

  TMPR& plot = *Plots.PlotList[0];
  ASSERT_EQ(plot.Curves.size(), 1u);
  const TPlotCurve& c = plot.Curves[0];
  EXPECT_EQ(c.Kind, kBandKind);
  EXPECT_EQ(plot.Descriptor.BandLegend, 1);
  EXPECT_EQ(plot.TextItems.at(0).Text, "x");
  // Six bands from 0 to 3: near (0.05, 0.05) z is 0.15, band 1, nearly pure
  // blue; near (0.95, 0.95) z is 2.85, band 6.
  const QImage image = testing::RenderScene(plot);
  {
    // The legend stays clear of the plot's tool bar.
    QImage scratch(image.size(), QImage::Format_ARGB32);
    QPainter painter(&scratch);
    TPlotRenderer renderer;
    renderer.Paint(painter, plot, {});
    EXPECT_GT(renderer.DrawnExtent.right(), plot.Frame.Right + 40);
    EXPECT_LT(renderer.DrawnExtent.right(), plot.Descriptor.ToolBarLeft);
  }
  const TAxisScale ax = CurveAxis(c, plot.Frame, 1), ay = CurveAxis(c, plot.Frame, 2);
  EXPECT_EQ(image.pixel(ValueToPixel(ax, 0.05), ValueToPixel(ay, 0.05)), qRgb(1, 0, 255));
  const int b6 = 5 * 254 / 6 + 1;
  EXPECT_EQ(image.pixel(ValueToPixel(ax, 0.95), ValueToPixel(ay, 0.95)), qRgb(b6, 0, 256 - b6));
}

// zz = xx*yy + xx^2 over a 5 x 5 grid of xx and yy from 0 to 4, banded with
// the dialog's defaults: the data are never below their least value, 0 along
// xx = 0, so no pixel of the frame takes the colour below the minimum.
TEST_F(ContourSetupDialogTest, BandsOfDataThatOnlyTouchTheirLeastValueShowNoneBelowIt) {
  // The table's runs past the 25th repeat the last point, which counts once.
  for (int32_t run = 1; run <= 36; ++run) {
    const int n = std::min(run, 25), xx = (n - 1) / 5, yy = n - 1 - 5 * xx;
    SetmyCell(tkParametric, 0, -1, 0, 1, run, xx);
    SetmyCell(tkParametric, 0, -1, 0, 2, run, yy);
    SetmyCell(tkParametric, 0, -1, 0, 3, run, xx * yy + xx * xx);
  }
  TPlotForm form;
  ThePlotForm = &form;
  std::string zMin;
  form.RunDialog = [&zMin](QDialog& d) {
    auto& setup = static_cast<TContourSetup&>(d);
    QTest::mouseClick(setup.BandsB, Qt::LeftButton);
    zMin = setup.MinZV->text().toStdString();
    QTest::mouseClick(setup.OKBtn, Qt::LeftButton);
    return setup.result();
  };
  RunContourSetup(nullptr);
  ASSERT_EQ(Plots.PlotList.size(), 1u);
  EXPECT_EQ(zMin, "0");
  TMPR& plot = *Plots.PlotList[0];
  ASSERT_EQ(plot.Curves.size(), 1u);
  const QImage image = testing::RenderScene(plot);
  int below = 0;
  for (int y = plot.Frame.Top + 1; y < plot.Frame.Bottom; ++y)
    for (int x = plot.Frame.Left + 1; x < plot.Frame.Right; ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (qRgb(0, 0, 128) & 0xFFFFFF)) ++below;
  EXPECT_EQ(below, 0);
  // Where the data rise past the first levels the lowest band's blue is gone.
  const TAxisScale ax = CurveAxis(plot.Curves[0], plot.Frame, 1), ay = CurveAxis(plot.Curves[0], plot.Frame, 2);
  EXPECT_NE(image.pixel(ValueToPixel(ax, 3), ValueToPixel(ay, 3)), qRgb(1, 0, 255));
}

}  // namespace
}  // namespace kyv
