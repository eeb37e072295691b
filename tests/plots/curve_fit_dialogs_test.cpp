// The Curve Fit dialog over a plot: the equation before and after a fit,
// the order's wrap, the guess and statistics dialogs of a typed equation,
// Retry, and what Plot adds to the plot.

#include "plots/ui/curve_fit_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "app/engine_hooks.h"
#include "compiler/compile_fixture.h"
#include "core/errors.h"
#include "solver/solver_services.h"
#include "support/fake_user_interface.h"
#include "support/qt_application.h"

namespace kyv::testing {
namespace {

std::string Cell(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? item->text().toStdString() : std::string();
}

class CurveFitDialogTest : public CompileTest {
 protected:
  FakeUserInterface ui;
  TMPR plot;
  static void SetUpTestSuite() { EnsureQApplication(); }
  void SetUp() override {
    CompileTest::SetUp();
    CurveFitSettings = TCurveFitSettings{};
    InstallEngineHooks();
    ASSERT_NE(Check("b = 2"), "");
    ui.boxes.clear();
    plot.Frame.Left = 80;
    plot.Frame.Top = 40;
  }
  void TearDown() override {
    CurveFitSettings = TCurveFitSettings{};
    CompileTest::TearDown();
  }
  // A Lookup-table curve of X and Y.
  void AddCurve(std::vector<Extended> x, std::vector<Extended> y) {
    TPlotCurve c;
    c.TableKind = 2;
    c.XName = "X";
    c.YName = "Y";
    c.X = std::move(x);
    c.Y = std::move(y);
    plot.Curves.push_back(c);
  }
};

TEST_F(CurveFitDialogTest, PolynomialFitShowsTheEquationAndPlotsItsCurveAndText) {
  AddCurve({0, 1, 2, 3, 4, 5}, {1.1L, 2.9L, 5.2L, 6.8L, 9.1L, 10.9L});
  TCurveFitDlg dialog(plot);
  EXPECT_EQ(CurveFitDlg, &dialog);
  EXPECT_EQ(dialog.UserEqn->toPlainText().toStdString(),
            "Enter your equation here in the form Y = f(X).   The coefficients which are to be "
            "determined must be represented as a0, a1, a2, ... a6.");
  EXPECT_EQ(dialog.OKBtn->text(), "Fit");
  EXPECT_FALSE(dialog.StatsBtn->isEnabled());
  EXPECT_EQ(dialog.PaintEqn->Text, "Y=a\\d0\\ + a\\d1\\\u00B7X");
  EXPECT_EQ(dialog.MakeEqn(false, true), "Y=a0 + a1*X");

  dialog.OKBtnClick();
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(dialog.OKBtn->text(), "Plot");
  EXPECT_TRUE(dialog.StatsBtn->isEnabled());
  EXPECT_TRUE(dialog.PaintEqn->Fitted);
  EXPECT_EQ(dialog.PaintEqn->Text, "Y=1.05714 + 1.97714\u00B7X");
  EXPECT_EQ(dialog.MakeEqn(true, true), "Y=1.05714286 + 1.97714286*X");

  // Another order goes back to the Fit state.
  dialog.SpinDIGUpClick();
  EXPECT_EQ(dialog.OKBtn->text(), "Fit");
  dialog.SpinDIGDownClick();
  dialog.OKBtnClick();
  dialog.CopyBox->setChecked(true);
  dialog.OKBtnClick();  // Plot
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(plot.Curves.size(), 2u);
  EXPECT_EQ(plot.Curves[1].PointCount(), 31);
  EXPECT_EQ(plot.Curves[1].TableKind, 2 - 1000);
  ASSERT_EQ(plot.TextItems.size(), 1u);
  EXPECT_EQ(plot.TextItems[0].Text, "Y=1.05714 + 1.97714\u00B7X");
  EXPECT_EQ(plot.TextItems[0].Rect.Left, 110);
  EXPECT_EQ(plot.TextItems[0].Rect.Top, 52);
  EXPECT_EQ(plot.TextItems[0].LegendCurve, plot.Curves[1].CurveNumber);
  EXPECT_EQ(ui.clipboard, "Y=1.05714286 + 1.97714286*X");
  EXPECT_EQ(CurveFitSettings.CopyToClipboard, 1);

  // A second fit's equation goes 12 pixels lower.
  TCurveFitDlg again(plot);
  again.OKBtnClick();
  again.OKBtnClick();
  ASSERT_EQ(plot.TextItems.size(), 2u);
  EXPECT_EQ(plot.TextItems[1].Rect.Top, 64);
}

// The equation box draws a name's letters whole: two names that differ in
// one letter of any script look different (drawn byte by byte, both were
// the same row of unknown-character boxes).
TEST_F(CurveFitDialogTest, TheEquationBoxDrawsEachLetterWhole) {
  const auto drawn = [](const std::string& text) {
    TCurveFitEquationView view;
    view.resize(300, 60);
    view.SetEquation(text, false);
    return view.grab().toImage();
  };
  // Letters of scripts that every machine's fonts draw.
  for (const auto& [a, b] : {std::pair{"\u03B1", "\u03B2"}, std::pair{"\u0436", "\u0437"},
                             std::pair{"\u00E9", "\u00E8"}}) {
    SCOPED_TRACE(a);
    EXPECT_NE(drawn(std::string("y_") + a + "=a\\d0\\+a\\d1\\\u00B7x"),
              drawn(std::string("y_") + b + "=a\\d0\\+a\\d1\\\u00B7x"));
  }
}

TEST_F(CurveFitDialogTest, OrderWrapsAndTooFewPointsAreRefused) {
  AddCurve({1, 2}, {5, 4});
  CurveFitSettings.Order = 6;
  TCurveFitDlg dialog(plot);
  dialog.SpinDIGUpClick();
  EXPECT_EQ(CurveFitSettings.Order, 0);
  EXPECT_EQ(dialog.PaintEqn->Text, "Y=a\\d0\\");
  dialog.SpinDIGDownClick();
  EXPECT_EQ(CurveFitSettings.Order, 6);
  dialog.SpinDIGDownClick();
  dialog.SpinDIGDownClick();
  dialog.SpinDIGDownClick();
  dialog.SpinDIGDownClick();
  ASSERT_EQ(CurveFitSettings.Order, 2);
  dialog.OKBtnClick();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "A mininum of 3 data points are required.");
  EXPECT_EQ(dialog.OKBtn->text(), "Fit");
  // A negative coefficient is written with a minus, not "+ -".
  ui.boxes.clear();
  dialog.SpinDIGDownClick();
  dialog.OKBtnClick();
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(dialog.PaintEqn->Text, "Y=6 - 1\u00B7X");
}

TEST_F(CurveFitDialogTest, TypedEquationUsesItsSlotsInGuessAndStatisticsAndRetries) {
  AddCurve({0, 1, 2, 3, 4, 5}, {1.1L, 2.9L, 5.2L, 6.8L, 9.1L, 10.9L});
  CurveFitSettings.FitType = kCurveFitUserEquation;
  CurveFitSettings.UserEquation = "y = a0 + a2*x";
  TCurveFitDlg dialog(plot);
  EXPECT_FALSE(dialog.UserEqn->isHidden());
  EXPECT_TRUE(dialog.PaintEqn->isHidden());
  std::vector<std::string> guessLabels, statsCells;
  std::string copied;
  dialog.RunDialog = [&](QDialog& d) {
    if (auto* guess = dynamic_cast<TcfGuessDlg*>(&d)) {
      for (int row = 1; row <= 3; ++row) guessLabels.push_back(Cell(guess->Grid, row, 0));
      guess->Grid->item(1, 1)->setText("1");
      guess->Grid->item(2, 1)->setText("1");
      guess->OKBtnClick();
      return d.result();
    }
    auto* stats = dynamic_cast<TCFStatsDlg*>(&d);
    for (int row = 1; row <= 3; ++row) statsCells.push_back(Cell(stats->Grid, row, 1));
    stats->Grid->setRangeSelected(QTableWidgetSelectionRange(1, 1, 3, 2), true);
    EXPECT_TRUE(stats->Clipbox->isChecked());
    copied = stats->SelectionText();
    return 1;
  };
  dialog.OKBtnClick();
  // Row 3 holds no slot and is labelled by its own number.
  EXPECT_EQ(guessLabels, (std::vector<std::string>{"    a0", "    a2", "    a2"}));
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_NEAR(static_cast<double>(dialog.Fit.Coefficients[0]), 1.057143, 1.057143e-6);
  EXPECT_NEAR(static_cast<double>(dialog.Fit.Coefficients[1]), 1.977143, 1.977143e-6);
  EXPECT_EQ(dialog.OKBtn->text(), "Plot");
  EXPECT_FALSE(dialog.RetryBtn->isHidden());

  dialog.StatsBtnClick();
  ASSERT_EQ(statsCells.size(), 3u);
  EXPECT_EQ(statsCells[0], "  1.057143E+00");
  EXPECT_EQ(statsCells[1], "");
  EXPECT_EQ(statsCells[2], "  1.977143E+00");
  ASSERT_EQ(copied.substr(0, 15), "  1.057143E+00\t");
  EXPECT_EQ(std::count(copied.begin(), copied.end(), '\r'), 2);
  EXPECT_EQ(copied.find("\t\t"), std::string::npos);

  // Escape after the fit brings the equation back for editing.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &escape);
  EXPECT_FALSE(dialog.UserEqn->isHidden());
  EXPECT_TRUE(dialog.RetryBtn->isHidden());
  EXPECT_EQ(dialog.OKBtn->text(), "Fit");
  QKeyEvent exitKey(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &exitKey);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(CurveFitDialogTest, FormsThroughTheDialog) {
  struct Case {
    int32_t type, order;
    std::vector<Extended> x, y;
    Extended a0, a1, rms, r2;
  };
  const Case cases[] = {
      {kCurveFitExponential, 1, {1, 2, 3}, {2, 4, 8}, 1, std::log(2.0L), 0, 100},
      {kCurveFitPolynomial, 3, {0, 1, 2, 3}, {1, 2, 9, 28}, 1, 0, 0, 100},  // 1 + x^3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    plot.Curves.clear();
    AddCurve(c.x, c.y);
    CurveFitSettings.FitType = c.type;
    CurveFitSettings.Order = c.order;
    TCurveFitDlg dialog(plot);
    dialog.OKBtnClick();
    ASSERT_EQ(Err.CalcErrorCode, 0);
    EXPECT_EQ(dialog.OKBtn->text(), "Plot");
    EXPECT_NEAR(static_cast<double>(dialog.Fit.Coefficients[0]), static_cast<double>(c.a0), 1e-12);
    EXPECT_NEAR(static_cast<double>(dialog.Fit.Coefficients[1]), static_cast<double>(c.a1), 1e-12);
    EXPECT_NEAR(static_cast<double>(dialog.Fit.Rms), static_cast<double>(c.rms), 1e-12);
    EXPECT_NEAR(static_cast<double>(dialog.Fit.R2), static_cast<double>(c.r2), 1e-9);
  }
  // A y of 0 cannot take the exponential form: message 5, and Fit stays.
  plot.Curves.clear();
  AddCurve({1, 2, 3}, {0, 4, 8});
  CurveFitSettings.FitType = kCurveFitExponential;
  TCurveFitDlg dialog(plot);
  dialog.OKBtnClick();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, GetMessageText(5));
  EXPECT_EQ(dialog.OKBtn->text(), "Fit");
}

TEST_F(CurveFitDialogTest, GuessDialogRefusesBadCells) {
  AddCurve({0, 1, 2}, {1, 3, 5});
  TUserEquation ue;
  CurveFitSettings.UserEquation = "y = a0 + a1*x";
  ASSERT_TRUE(CheckUserEqn(CurveFitSettings.UserEquation, "X", "Y", ue));
  TcfGuessDlg guess(ue);
  EXPECT_EQ(guess.windowTitle(), "y = a0 + a1*x");
  EXPECT_EQ(Cell(guess.Grid, 0, 1), "         Guess");
  guess.Grid->item(2, 2)->setText("abc");
  guess.Grid->item(1, 1)->setText("7");
  ui.now += 5000;  // clear of the last beep's second
  const int beeps = ui.beeps;
  guess.OKBtnClick();
  EXPECT_EQ(guess.result(), QDialog::Rejected);
  EXPECT_EQ(ui.beeps, beeps + 1);
  EXPECT_EQ(guess.Grid->currentRow(), 2);
  EXPECT_EQ(guess.Grid->currentColumn(), 2);
  EXPECT_EQ(ue.Model.Guess[0], 7);  // read and kept before the bad cell
  guess.Grid->item(2, 2)->setText("-5");
  guess.MaxIt->setText("1");
  ui.now += 5000;
  guess.OKBtnClick();
  EXPECT_EQ(ui.beeps, beeps + 2);
  EXPECT_EQ(guess.result(), QDialog::Rejected);
  guess.MaxIt->setText("50");
  guess.OKBtnClick();
  EXPECT_EQ(guess.result(), QDialog::Accepted);
  EXPECT_EQ(CurveFitSettings.MaxIterations, 50);
  EXPECT_EQ(ue.Model.Lower[1], -5);
}

}  // namespace
}  // namespace kyv::testing
