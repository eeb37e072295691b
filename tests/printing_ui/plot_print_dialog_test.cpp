// The Plots box of the Print dialog: which plots it offers and prints, in
// what order, and the macro line it records; read back from the PDF.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QTabBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "app/ui/macro_host.h"
#include "app/ui/plot_edit_commands.h"
#include "core/automation_state.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/startup_state.h"
#include "report/latex_report.h"
#include "macros/macro_commands.h"
#include "printing/print_engine.h"
#include "printing/ui/print_dialog.h"
#include "printing/ui/print_surface.h"
#include "plots/plot_scenes.h"
#include "plots/ui/plot_form.h"
#include "support/command_output.h"
#include "support/fake_user_interface.h"
#include "support/pdf_print_setup.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

using testing::CommandOutput;

// Kept at namespace scope so the AppendMacroLine lambda captures nothing and stays callable after
// the test body has ended.
std::string Recorded;

// Runs the dialog against a real plot window in an MDI area, with the output going to a PDF in a
// temporary directory. Plots and OutputSelection are globals, so they are emptied between tests; a
// choice left over would be taken for one the user had made before.
class PlotPrintDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Set before the application exists, so that its first font lookup already uses these fonts.
    // The last argument, 0, keeps a value already present in the environment.
    setenv("FONTCONFIG_FILE", KYV_TEST_FIXTURES "/fonts/fonts.conf", 0);
    testing::EnsureQApplication();
  }
  void SetUp() override {
    SetStockDefaults();
    Options = DefaultOptions;
    Startup.VersionText = "6.399";
    pdf_ = dir_.filePath("out.pdf").toStdString();
    testing::PrintToPdfFile(pdf_);
    AskPdfFileName = [this](QWidget*) { return pdf_; };
    PrintModelFileName = [] { return std::string("/models/Fan.kyv"); };
    OutputSelection = TOutputSelection{};
    form_ = InstallPlotWindow(&area_);
    ASSERT_NE(form_, nullptr);
    InstallPlotEditing(*form_);
  }
  void TearDown() override {
    // The form goes first, while the plots it shows and the area it was installed in still exist.
    // It is null if SetUp failed, which delete accepts.
    delete form_;
    Plots.PlotList.clear();
    Plots.CurrentPlot = nullptr;
    Plots.CurrentPlotNumber = 0;
    OutputSelection = TOutputSelection{};
    testing::ResetPrintRun();
    ClearError();
  }
  // Plots whose only text names them, the plot `current` (from 0) shown.
  void MakePlots(const std::vector<std::string>& names, int32_t current) {
    for (const std::string& name : names) {
      auto plot = testing::BasePlot();
      plot->Title = name;
      plot->Curves = {testing::SceneCurve(10, 10, 100)};
      plot->TextItems.push_back(testing::SceneText(name + "mark", 200, 200));
      Plots.PlotList.push_back(std::move(plot));
    }
    // Done once all plots are in the list, since current is an index into it.
    form_->RebuildTabs(current);
  }
  // Returns the stored flag itself, so a test can set the choice as well as read it. The choice is
  // looked up by the plot's address, and the index counts from 0.
  uint8_t& Chosen(std::size_t plot) { return OutputChoice(Plots.PlotList[plot].get()).Flag; }
  std::string Text() { return CommandOutput("pdftotext -layout '" + pdf_ + "' - 2>/dev/null"); }

  testing::FakeUserInterface ui_;
  QMdiArea area_;
  TPlotForm* form_ = nullptr;
  QTemporaryDir dir_;
  std::string pdf_;
};

TEST_F(PlotPrintDialogTest, TheChosenPlotsPrintInTabOrderAndTheCurrentOneStays) {
  MakePlots({"Alpha", "Beta", "Gamma"}, 2);
  Recorded.clear();
  Automation.MacroRecording = true;
  Automation.AppendMacroLine = [](const std::string& line) { Recorded = line; };
  {
    TPrintDlg dlg;
    dlg.FormActivate();
    // The first time, the current plot alone is chosen.
    EXPECT_TRUE(dlg.Boxes[wsPlot]->isEnabled());
    // Partially checked means some plots but not all of them, here one of three.
    EXPECT_EQ(dlg.Boxes[wsPlot]->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(Chosen(0), 0);
    EXPECT_EQ(Chosen(1), 0);
    EXPECT_EQ(Chosen(2), 1);
    Chosen(0) = 1;  // as the check list leaves it
    dlg.PrinterListBox->setCurrentText(kPdfPrinterName);
    ASSERT_TRUE(dlg.OKBtnClick());
  }
  const std::string text = Text();
  const auto alpha = text.find("Alphamark");
  const auto gamma = text.find("Gammamark");
  ASSERT_NE(alpha, std::string::npos) << text;
  ASSERT_NE(gamma, std::string::npos) << text;
  EXPECT_LT(alpha, gamma);
  EXPECT_EQ(text.find("Betamark"), std::string::npos);
  // The macro line numbers plots from 1, so indexes 0 and 2 become PLOT1 and PLOT3.
  EXPECT_EQ(Recorded, "PRINT  PLOT1 PLOT3");
  // The run prints Alpha as well, yet the window must still be on Gamma: the plot number, the tab
  // and the working copy have to agree.
  EXPECT_EQ(Plots.CurrentPlotNumber, 2);
  EXPECT_EQ(form_->PlotTabControl->currentIndex(), 2);
  EXPECT_EQ(form_->Working.Plot.Title, "Gamma");

  // After a run the choice stays as it was, whichever plot is current.
  form_->PlotTabControl->setCurrentIndex(1);
  // Leaves Alpha chosen while Beta is current. If the dialog picked the current plot again, both
  // checks on the flags below would fail.
  Chosen(2) = 0;
  TPrintDlg again;
  again.FormActivate();
  EXPECT_EQ(again.Boxes[wsPlot]->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(Chosen(0), 1);
  EXPECT_EQ(Chosen(1), 0);
}

// Two plots share a page unless "Page breaks" asks for a page each.
TEST_F(PlotPrintDialogTest, PageBreaksPutEachPlotOnAPageOfItsOwn) {
  MakePlots({"Alpha", "Beta"}, 0);
  for (const bool breaks : {false, true}) {
    {
      TPrintDlg dlg;
      dlg.FormActivate();
      // Comes after FormActivate, whose first run picks the current plot alone and would undo an
      // earlier setting.
      Chosen(0) = Chosen(1) = 1;
      dlg.PageB->setChecked(breaks);
      dlg.PrinterListBox->setCurrentText(kPdfPrinterName);
      ASSERT_TRUE(dlg.OKBtnClick());
    }
    // The setting lasts for one job; left on, it would spill over into the next print.
    EXPECT_FALSE(PrintState.PageBreaks);
    const std::string text = Text();
    const auto alpha = text.find("Alphamark");
    const auto beta = text.find("Betamark");
    ASSERT_NE(alpha, std::string::npos) << text;
    ASSERT_NE(beta, std::string::npos) << text;
    // pdftotext ends each page with a form feed, so the number of them between the two marks is
    // the number of page changes: 0 on a shared page, 1 on neighbouring pages.
    const auto pages = std::count(text.begin() + static_cast<std::ptrdiff_t>(alpha),
                                  text.begin() + static_cast<std::ptrdiff_t>(beta), '\f');
    EXPECT_EQ(pages, breaks ? 1 : 0) << "page breaks " << breaks << "\n" << text;
  }
}

TEST_F(PlotPrintDialogTest, OnePlotIsToggledByItsBoxAndNoPlotDisablesIt) {
  {
    TPrintDlg dlg;
    dlg.FormActivate();
    EXPECT_FALSE(dlg.Boxes[wsPlot]->isEnabled());
    EXPECT_EQ(dlg.Boxes[wsPlot]->checkState(), Qt::Unchecked);
  }
  MakePlots({"Solo"}, 0);
  TPrintDlg dlg;
  dlg.FormActivate();
  // One chosen out of one counts as fully checked. Opening the dialog without plots has not used
  // up the first-time default, so Solo is chosen here.
  EXPECT_EQ(dlg.Boxes[wsPlot]->checkState(), Qt::Checked);
  // With a single plot the click flips that plot's flag, with no list to choose from.
  dlg.SelectionBoxClick(wsPlot);
  EXPECT_EQ(dlg.Boxes[wsPlot]->checkState(), Qt::Unchecked);
  EXPECT_EQ(Chosen(0), 0);
}

TEST_F(PlotPrintDialogTest, AMacrosPlotItemPrintsJustThePlotItNamesWhateverIsChosen) {
  MakePlots({"Alpha", "Beta"}, 1);
  // The dialog's choice is Beta, while the macro asks for plot 1, which is Alpha counted from 1.
  // The macro's number has to win.
  Chosen(1) = 1;
  InstallMacroWindowHooks();
  ASSERT_TRUE(BeginPrintJob("/models/Fan.kyv", 1));
  MacroPrintHooks.PrintWindow(kPrintSlotPlot, 1);
  EndPrintJob();
  // The hooks are globals and would still be in place for later tests after this window is gone.
  MacroPrintHooks = TMacroPrintHooks{};
  MacroCopyHooks = TMacroCopyHooks{};
  const std::string text = Text();
  EXPECT_NE(text.find("Alphamark"), std::string::npos) << text;
  EXPECT_EQ(text.find("Betamark"), std::string::npos) << text;
  // The plot printed is the one the window shows afterwards.
  EXPECT_EQ(form_->PlotTabControl->currentIndex(), 0);
  EXPECT_EQ(form_->Working.Plot.Title, "Alpha");
}

}  // namespace
}  // namespace kyv
