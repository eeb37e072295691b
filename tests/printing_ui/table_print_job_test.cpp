// The table windows printed into a print job to the PDF printer, read back
// with pdftotext: the page header, the table's title, names and units, the
// cells as the window shows them, and column blocks and page breaks.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "app/session.h"
#include "app/ui/print_command.h"
#include "core/automation_state.h"
#include "core/defaults_file.h"
#include "core/options.h"
#include "core/startup_state.h"
#include "report/latex_report.h"
#include "printing/print_engine.h"
#include "printing/ui/print_dialog.h"
#include "printing/ui/print_surface.h"
#include "model/variables.h"
#include "platform/qt/gform.h"
#include "support/command_output.h"
#include "support/model_fixture.h"
#include "support/pdf_print_setup.h"
#include "support/qt_application.h"
#include "tables/table_cells.h"
#include "tables/ui/table_print.h"
#include "tables/ui/table_window.h"

namespace kyv::testing {
namespace {

// At namespace scope, so the macro hook that assigns it still has a valid target after the test
// body has returned. Assignment keeps the last line only.
std::string Recorded;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class TablePrintJobTest : public ModelTest {
 protected:
  static void SetUpTestSuite() {
    // Line counts depend on the faces: the same ones on every machine.
    setenv("FONTCONFIG_FILE", KYV_TEST_FIXTURES "/fonts/fonts.conf", 0);
    // Fontconfig reads FONTCONFIG_FILE when it starts up, so the variable has to be set before the
    // application first uses fonts. The 0 passed to setenv leaves a value already in the
    // environment alone.
    EnsureQApplication();
  }
  void SetUp() override {
    ModelTest::SetUp();
    SetStockDefaults();
    Options = DefaultOptions;
    Options.TableSumRow = 0;
    Startup.VersionText = "6.399";
    for (auto& slot : WindowSlots) slot = nullptr;
    InstallTableWindows(nullptr);
    pdf_ = dir_.filePath("out.pdf").toStdString();
    testing::PrintToPdfFile(pdf_);
    PrintTarget.Landscape = false;
    // Answers the file name question without a dialog. It captures the fixture, so it may be
    // called only while this test is running; SetUp installs a new one for each test.
    AskPdfFileName = [this](QWidget*) { return pdf_; };
    PrintModelFileName = [] { return std::string("/models/Loop.kyv"); };
    InstallTablePrinting();
  }
  void TearDown() override {
    testing::ResetPrintRun();
    Session.ModelFileName.clear();
    ModelTest::TearDown();
    // No event loop runs here, so objects given to deleteLater would stay alive into the next test
    // unless their deletion is delivered now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TableViewHooks = TTableViewHooks{};
  }

  // A Parametric table of v1..vN, cell (r, c) = 10 r + c; v1 in kPa.
  void Parametric(int32_t runs, int32_t columns, const std::string& name) {
    // A variable is found by name if it exists, so a second table with the same columns shares v1,
    // v2 and so on with the first. The ASSERT below leaves only this helper; the calling test goes
    // on.
    std::vector<int16_t> vars;
    for (int32_t c = 1; c <= columns; ++c)
      vars.push_back(static_cast<int16_t>(FindOrAddVariable("v" + std::to_string(c), 0)));
    Main().Variable(vars[0]).Units = "kPa";
    ASSERT_TRUE(NewTable(tkParametric, runs, columns, name, vars));
    for (int32_t r = 1; r <= runs; ++r)
      for (int32_t c = 1; c <= columns; ++c) SetmyCell(tkParametric, 0, -1, 1, c, r, 10 * r + c);
  }
  // Limits pdftotext to one page, counted from 1. With -layout the cells of a row stay on one text
  // line, which the row patterns rely on.
  std::string Page(int page) {
    const std::string n = std::to_string(page);
    return CommandOutput("pdftotext -layout -f " + n + " -l " + n + " '" + pdf_ + "' - 2>/dev/null");
  }
  // Skips the six characters of "Pages:"; stoi passes over the blanks before the number. Without
  // that entry, as when there is no PDF, the result is 0.
  int Pages() {
    const std::string info = CommandOutput("pdfinfo '" + pdf_ + "' 2>/dev/null");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
  }

  FakeUserInterface ui_;
  QTemporaryDir dir_;
  std::string pdf_;
};

TEST_F(TablePrintJobTest, AWideLongTableContinuesInBlocksAndPagesUnderThePageHeader) {
  Parametric(80, 16, "Table 1");
  ASSERT_TRUE(BeginPrintJob("/models/Loop.kyv", 1));
  PrintTableOnEngine(tkParametric, 0);
  EndPrintJob();

  const int pages = Pages();
  ASSERT_GE(pages, 3);
  std::string all;
  int lastWithV1 = 0;
  for (int p = 1; p <= pages; ++p) {
    const std::string text = Page(p);
    all += text;
    // Every sheet has the page header, and every part of the table its title
    // and column names.
    EXPECT_EQ(text.rfind("File:/models/Loop.kyv", 0), 0u) << p << "\n" << text;
    EXPECT_NE(text.find("Page " + std::to_string(p)), std::string::npos) << text;
    EXPECT_NE(text.find("Parametric Table: Table 1"), std::string::npos) << p << "\n" << text;
    // The blanks around v1 keep v10 to v16 from matching.
    if (text.find(" v1 ") != std::string::npos) lastWithV1 = p;
  }
  // The first block runs over every page; the second starts when the first
  // has run through all its rows.
  EXPECT_EQ(lastWithV1, pages - 1);
  // Together with the check above, this means v1 heads one part of the first block on each page up
  // to the last but one. The two v16 headings are then the second block's start, below the first
  // block's Run 80, and its continuation on the last page.
  EXPECT_EQ(Count(all, " v1 "), lastWithV1);
  EXPECT_EQ(Count(all, " v16"), 2);
  EXPECT_GT(all.find(" v16"), all.find("Run 80 "));
  EXPECT_LT(all.find(" v16"), all.rfind("Run 80 "));
  EXPECT_NE(all.find("[kPa]"), std::string::npos);
  // Every run once in each of the two blocks, with the cells the window shows.
  const std::regex run1("\\bRun 1 +11 +12 +13\\b");
  const std::regex run80("\\bRun 80 +801 +802\\b");
  EXPECT_TRUE(std::regex_search(all, run1)) << all;
  EXPECT_TRUE(std::regex_search(all, run80)) << all;
  EXPECT_EQ(Count(all, "Run 80 "), 2);
  // Only the last cell holds 816, which is 10 * 80 + 16, so the last column's final row is printed
  // exactly once.
  EXPECT_EQ(Count(all, "816"), 1);
}

TEST_F(TablePrintJobTest, PrintDialogPrintsTheChosenParametricTablesAndRecordsThem) {
  Parametric(3, 2, "First");
  Parametric(2, 2, "Second");
  // Puts the first table on display, so that the displayed table and the one chosen later differ.
  ASSERT_TRUE(TabControl1Change(tkParametric, 1));
  TTableForm* window = TableWindow(tkParametric);
  window->show();
  const auto& tables = Tables.List(tkParametric);
  ASSERT_EQ(tables.size(), 2u);
  // Cleared, so the 1 found below can only come from FormActivate.
  OutputChoice(tables[0].get()).Flag = 0;
  OutputChoice(tables[1].get()).Flag = 0;

  Recorded.clear();
  Automation.MacroRecording = true;
  Automation.AppendMacroLine = [](const std::string& line) { Recorded = line; };
  TPrintDlg dlg;
  dlg.FormActivate();
  // Before a first run the displayed table of a shown window is chosen.
  QCheckBox* box = dlg.Boxes[wsParametric];
  EXPECT_TRUE(box->isEnabled());
  // One of the two tables is chosen, hence the half-checked box.
  EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(OutputChoice(tables[0].get()).Flag, 1);
  EXPECT_FALSE(dlg.Boxes[wsArrays]->isEnabled());
  // The choice is turned round in the flags themselves: what is printed has to follow them and not
  // the table on display.
  OutputChoice(tables[0].get()).Flag = 0;
  OutputChoice(tables[1].get()).Flag = 1;
  dlg.PrinterListBox->setCurrentText(kPdfPrinterName);
  ASSERT_TRUE(dlg.OKBtnClick());

  const std::string text = Page(1);
  EXPECT_NE(text.find("Parametric Table: Second"), std::string::npos) << text;
  EXPECT_EQ(text.find("Parametric Table: First"), std::string::npos) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\\bRun 2 +21 +22\\b"))) << text;
  // First has three runs and Second two, so a Run 3 would come from the wrong table.
  EXPECT_EQ(text.find("Run 3"), std::string::npos) << text;
  EXPECT_EQ(Recorded, "PRINT  PAR2");
  // The displayed table stays the first.
  EXPECT_EQ(Tables.Display(tkParametric).CurrentTab, 1);
}

TEST_F(TablePrintJobTest, PrintSelectionIsAJobOfItsOwnWithJustTheSelectedCells) {
  Parametric(5, 4, "Table 1");
  Session.ModelFileName = "/models/Cells.kyv";
  TTableForm* window = TableWindow(tkParametric);
  // Points are (column, row) and both corners belong to the rectangle: columns 2 to 3 of runs 3 to
  // 4, that is the cells 32, 33, 42 and 43.
  window->Selection = QRect(QPoint(2, 3), QPoint(3, 4));
  // The click opens and closes its own job, so the test calls no BeginPrintJob and expects nothing
  // left in progress.
  PrintSelection1Click(*window);
  EXPECT_FALSE(Automation.PrintingInProgress);
  ASSERT_EQ(Pages(), 1);
  const std::string text = Page(1);
  EXPECT_EQ(text.rfind("File:/models/Cells.kyv", 0), 0u) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\\bv2 +v3\\n"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\\bRun 3 +32 +33\\n"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\\bRun 4 +42 +43\\n"))) << text;
  for (const char* outside : {"Run 2", "Run 5", "v1", "v4", "[kPa]"})
    EXPECT_EQ(text.find(outside), std::string::npos) << outside << "\n" << text;

  // Cancelling the PDF file's name prints nothing.
  std::filesystem::remove(pdf_);
  // An empty name stands for a cancelled question. The first job's file was removed above, so a
  // file found afterwards could only come from this second click.
  AskPdfFileName = [](QWidget*) { return std::string(); };
  PrintSelection1Click(*window);
  EXPECT_FALSE(std::filesystem::exists(pdf_));
  EXPECT_FALSE(Automation.PrintingInProgress);
}

TEST_F(TablePrintJobTest, BoxesStartFromTheShownWindowsAndTheIntegralBoxNamesItsRun) {
  Parametric(3, 2, "Shown");
  TableWindow(tkParametric)->show();
  const std::vector<int16_t> vars{static_cast<int16_t>(FindOrAddVariable("v1", 0))};
  ASSERT_TRUE(NewTable(tkLookup, 2, 1, "Lookup 1", vars));
  ASSERT_TRUE(NewTable(tkIntegral, 2, 1, "Integral", vars));
  TTableDisplay& integral = Tables.Display(tkIntegral);
  // Three pages of values make this a table of several runs. The run in the caption agrees with
  // offset and tab: 4 + 2 - 1 = 5.
  for (auto& c : integral.Shown->Columns) c->PageValues.assign(3, c->Values);
  integral.IntegralTabOffset = 4;
  integral.CurrentTab = 2;
  {
    TPrintDlg dlg;
    dlg.FormActivate();
    EXPECT_EQ(dlg.Boxes[wsParametric]->checkState(), Qt::Checked);
    // A Lookup window never shown has nothing chosen.
    EXPECT_TRUE(dlg.Boxes[wsLookup]->isEnabled());
    EXPECT_EQ(dlg.Boxes[wsLookup]->checkState(), Qt::Unchecked);
    EXPECT_EQ(OutputChoice(Tables.List(tkLookup).front().get()).Flag, 0);
    EXPECT_TRUE(dlg.Boxes[wsIntegral]->isChecked());
    EXPECT_EQ(dlg.Boxes[wsIntegral]->text(), "Integral Table (Run 5)");
  }
  // An Integral table of a single solve has no runs.
  for (auto& c : integral.Shown->Columns) c->PageValues.clear();
  TPrintDlg dlg;
  dlg.FormActivate();
  EXPECT_EQ(dlg.Boxes[wsIntegral]->text(), "Integral Table");
}

// OutputChoice is asked by the table's address, and a new table may be given the address of a
// deleted one. The old table's choice must not pass to the new one in that case.
TEST_F(TablePrintJobTest, ATableMadeAfterAChosenOneIsDeletedStartsUnchosen) {
  Parametric(2, 2, "Old");
  OutputChoice(Tables.List(tkParametric).front().get()).Flag = 1;
  Tables.List(tkParametric).clear();
  Tables.Display(tkParametric) = TTableDisplay{};
  Parametric(2, 2, "New");
  EXPECT_EQ(OutputChoice(Tables.List(tkParametric).front().get()).Flag, 0);
  TPrintDlg dlg;
  dlg.FormActivate();
  EXPECT_EQ(dlg.Boxes[wsParametric]->checkState(), Qt::Unchecked);
}

}  // namespace
}  // namespace kyv::testing
