// Printing windows through the Print dialog into a PDF, read back with pdftotext.

#include "printing/ui/print_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/session.h"
#include "app/ui/equations_window.h"
#include "app/ui/print_command.h"
#include "results/display_format.h"
#include "results/solution_fixture.h"
#include "results/ui/solution_window.h"
#include "core/automation_state.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/startup_state.h"
#include "printing/print_engine.h"
#include "printing/ui/print_preview.h"
#include "printing/ui/print_surface.h"
#include "platform/qt/window_placement.h"
#include "support/command_output.h"
#include "support/fake_user_interface.h"
#include "support/pdf_print_setup.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

using testing::CommandOutput;

// Prints through the real dialog and Qt surface into a PDF in a temporary directory, then reads
// the file back with command-line tools. The text of the Equations window is the usual content;
// tests replace the entries of PrintWindows to add other windows or to print nothing.
class PrintDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Line counts depend on the faces: the same ones on every machine.
    setenv("FONTCONFIG_FILE", KYV_TEST_FIXTURES "/fonts/fonts.conf", 0);
    testing::EnsureQApplication();
  }
  void SetUp() override {
    SetStockDefaults();
    Options = DefaultOptions;
    Startup.VersionText = "6.399";
    pdf_ = dir_.filePath("out.pdf").toStdString();
    testing::PrintToPdfFile(pdf_);
    // Answers without a dialog, with the name PrintTarget holds at that moment, so a test
    // redirects the output by changing that field.
    AskPdfFileName = [this](QWidget*) { return PrintTarget.PdfFileName; };
    Session.ModelFileName.clear();
    form_.SetText("x = 1\ny = x + 2\n");
    PrintModelFileName = [] { return Session.ModelFileName; };
    // Slot 1 stands for the Equations window. Its drawing function reaches form_ through this, so
    // a text set later in a test is the one that prints.
    PrintWindows[1] = {[] { return true; }, [] { return true; }, [this] { form_.PrintOnEngine(); }, {}};
  }
  void TearDown() override {
    testing::ResetPrintRun();
    Session.ModelFileName.clear();
    ClearError();
  }
  // Runs the dialog's Print as a user would after opening it.
  bool PrintFromDialog(const std::function<void(TPrintDlg&)>& choose = {}) {
    // A new dialog for each run, so that nothing carries over except what the program itself
    // remembers in its globals. The result is that of OKBtnClick, which is also true for a run the
    // user aborts.
    TPrintDlg dlg;
    dlg.FormActivate();
    dlg.PrinterListBox->setCurrentText(kPdfPrinterName);
    // Applied after FormActivate and the choice of printer, so the test's settings are the last
    // word before Print is pressed.
    if (choose) choose(dlg);
    return dlg.OKBtnClick();
  }
  std::string Text() { return CommandOutput("pdftotext -layout '" + pdf_ + "' - 2>/dev/null"); }
  // The text without spaces: pdftotext does not keep narrow ones.
  std::string Packed() {
    std::string t = Text();
    // Removes spaces only. Line breaks stay, so a match cannot run across two lines.
    std::erase(t, ' ');
    return t;
  }
  int Pages() {
    const std::string info = CommandOutput("pdfinfo '" + pdf_ + "' 2>/dev/null");
    const auto at = info.find("Pages:");
    // The label takes 6 characters, and stoi skips the blanks after it. Without a readable PDF the
    // count is 0, so a test fails on its comparison and not on an exception.
    return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
  }

  testing::FakeUserInterface ui_;
  QTemporaryDir dir_;
  std::string pdf_;
  TEquationForm form_;
};

TEST_F(PrintDialogTest, EquationsPrintUnderTheHeader) {
  Session.ModelFileName = "/models/Loop.kyv";
  ASSERT_TRUE(PrintFromDialog());
  std::istringstream lines(Text());
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  // Searching backwards from position 0 can match only at the very start, so this is a test for a
  // prefix.
  EXPECT_EQ(first.rfind("File:/models/Loop.kyv", 0), 0u) << first;
  EXPECT_NE(first.find("Page 1"), std::string::npos) << first;
  EXPECT_NE(second.find("KYV Ver. 6.399"), std::string::npos) << second;
  EXPECT_NE(Packed().find("y=x+2"), std::string::npos) << Text();
  EXPECT_EQ(Pages(), 1);
  EXPECT_FALSE(Automation.PrintingInProgress);
  EXPECT_FALSE(PrintState.PrintJobActive);
  // The chosen window is remembered after the run, under the same slot number as in PrintWindows.
  EXPECT_EQ(SavedPrintChoice[1], 1);
}

// The Equations window's own Print Selection to the PDF printer asks for the
// file each time, as the table windows' does; a cancel prints nothing.
TEST_F(PrintDialogTest, EquationsPrintSelectionAsksForThePdfFile) {
  // With no name in the target, the output can reach pdf_ only through the answer of the hook
  // below.
  PrintTarget.PdfFileName.clear();
  int asked = 0;
  AskPdfFileName = [&](QWidget*) {
    ++asked;
    return pdf_;
  };
  QTextCursor c = form_.Editor->textCursor();
  // The first line, x = 1, takes positions 0 to 4 and its line break position 5. The second has 9
  // characters, so 6 to 15 selects exactly that line.
  c.setPosition(6);
  c.setPosition(15, QTextCursor::KeepAnchor);
  // textCursor returned a copy, so the selection has no effect until it is set back into the
  // editor.
  form_.Editor->setTextCursor(c);
  form_.Printselection1Click();
  EXPECT_EQ(asked, 1);
  // The text after the check is evaluated only when the check fails, so boxes[0] is not read from
  // an empty list.
  EXPECT_TRUE(ui_.boxes.empty()) << ui_.boxes[0].text;
  EXPECT_EQ(Pages(), 1);
  EXPECT_NE(Packed().find("y=x+2"), std::string::npos) << Text();
  EXPECT_EQ(Packed().find("x=1"), std::string::npos) << Text();
  EXPECT_FALSE(Automation.PrintingInProgress);

  // Removes the first run's file, so that its absence after the cancelled run proves nothing was
  // written.
  std::filesystem::remove(pdf_);
  AskPdfFileName = [&](QWidget*) {
    ++asked;
    // An empty name is how the hook reports a cancel.
    return std::string();
  };
  form_.Printselection1Click();
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(ui_.boxes.empty()) << ui_.boxes[0].text;
  EXPECT_FALSE(std::filesystem::exists(pdf_));
  EXPECT_FALSE(Automation.PrintingInProgress);
  EXPECT_FALSE(PrintState.PrintJobActive);
}

TEST_F(PrintDialogTest, UntitledAndEmptyJobsStillGiveAHeaderPage) {
  // The window draws nothing, so the page comes from the job itself, which puts out its header
  // when it begins.
  PrintWindows[1].Print = [] {};
  ASSERT_TRUE(PrintFromDialog());
  EXPECT_EQ(Text().rfind("File:(Untitled)", 0), 0u) << Text();
  EXPECT_EQ(Pages(), 1);
}

TEST_F(PrintDialogTest, PageRangeKeepsOnlyItsSheets) {
  // A job of three pages: each holds LinesPerPage - 7 body lines.
  ASSERT_TRUE(PrintFromDialog());
  std::string text;
  // The first print was needed to learn LinesPerPage for these fonts. Two full pages and ten lines
  // more make three: with 60 lines per page this would be 2 * 53 + 10 = 116 lines.
  for (int i = 1; i <= 2 * (PrintState.LinesPerPage - 7) + 10; ++i)
    text += "line" + std::to_string(i) + "\n";
  form_.SetText(text);
  ASSERT_TRUE(PrintFromDialog([](TPrintDlg& d) {
    d.PagesRB->setChecked(true);
    d.PageRangeEdit->setText("2-3");
  }));
  // The engine still lays out and counts all three pages, though only two reach the file.
  ASSERT_EQ(PrintState.PrintPageNumber, 3);
  const std::string all = Text();
  EXPECT_EQ(Pages(), 2);
  EXPECT_EQ(all.find("Page 1"), std::string::npos);
  EXPECT_NE(all.find("Page 2"), std::string::npos);
  EXPECT_NE(all.find("Page 3"), std::string::npos);
}

TEST_F(PrintDialogTest, BadRangeIsShownAndNothingPrints) {
  EXPECT_FALSE(PrintFromDialog([](TPrintDlg& d) {
    d.PagesRB->setChecked(true);
    d.PageRangeEdit->setText("2b");
  }));
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text.rfind("Illegal character b was encountered", 0), 0u);
  // The fixture's directory starts out empty, so a file here would mean the job had been opened
  // before the range was checked.
  EXPECT_FALSE(std::filesystem::exists(pdf_));
}

TEST_F(PrintDialogTest, RecordingAppendsThePrintLine) {
  Automation.MacroRecording = true;
  // Captures nothing, so it stays callable after the test. The file is opened anew for each call,
  // which leaves only the last line in it.
  Automation.AppendMacroLine = [](const std::string& line) {
    std::ofstream(std::filesystem::temp_directory_path() / "kyv-print-macro.txt") << line;
  };
  // Slot 3 draws nothing and is still named in the recorded line, where the names follow the slot
  // order: Equ for 1, Res for 3.
  PrintWindows[3] = {[] { return true; }, [] { return true; }, [] {}, {}};
  ASSERT_TRUE(PrintFromDialog());
  std::ifstream in(std::filesystem::temp_directory_path() / "kyv-print-macro.txt");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "PRINT  Equ Res");
}

TEST_F(PrintDialogTest, AbortStopsBeforeTheNextWindow) {
  int residuals = 0;
  PrintWindows[3] = {[] { return true; }, [] { return true; }, [&] { ++residuals; }, {}};
  int polls = 0;
  // The first two polls answer no and each later one yes, so the abort arrives after the equations
  // have been drawn. The run still counts as done, hence the expected true.
  ASSERT_TRUE(PrintFromDialog([&](TPrintDlg& d) { d.AbortRequested = [&] { return ++polls > 2; }; }));
  EXPECT_EQ(residuals, 0);
  EXPECT_NE(Packed().find("y=x+2"), std::string::npos);
}

// A name typed without an extension in the "PDF file" printer's dialog
// gets ".pdf", as Save As gives a model ".kyv".
TEST_F(PrintDialogTest, ThePdfFileTypedWithoutExtensionGetsPdf) {
  // Puts the real file dialog in place of the fixture's answer. It runs its own event loop inside
  // the Print click, so only a timer can type into it.
  AskPdfFileName = AskPdfFileNameDialog;
  PrintTarget.PdfFileName = pdf_;
  bool typed = false;
  QTimer driver;
  driver.setInterval(5);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // The timer keeps firing while the dialog opens and after the name is entered. The flag makes
    // sure the name is typed once only.
    if (typed || !dialog || dialog->objectName() != "PdfFileDialog") return;
    // This is the object name inside Qt's own file dialog, so the test depends on that one being
    // used and not the platform's.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!name) return;
    typed = true;
    name->setText("hxprint");
    QTest::keyClick(name, Qt::Key_Return);
  });
  driver.start();
  ASSERT_TRUE(PrintFromDialog());
  driver.stop();
  EXPECT_TRUE(typed);
  // The typed name has no directory either; it lands in the one of the name PrintTarget held
  // before.
  const std::string written = dir_.filePath("hxprint.pdf").toStdString();
  EXPECT_EQ(PrintTarget.PdfFileName, written);
  EXPECT_TRUE(std::filesystem::exists(written));
  EXPECT_FALSE(std::filesystem::exists(dir_.filePath("hxprint").toStdString()));
}

// Every page of one job carries the time the job began, however long the
// job takes (a preview waits for the user between its pages).
TEST_F(PrintDialogTest, ThePagesOfOneJobCarryOneTime) {
  ASSERT_TRUE(PrintFromDialog());
  std::string text;
  // A page has room for LinesPerPage - 7 body lines, so this many lines must run over onto a
  // second page.
  for (int i = 1; i <= PrintState.LinesPerPage; ++i) text += "l" + std::to_string(i) + "\n";
  form_.SetText(text);
  int ticks = 0;
  // Each call gives a later second. If the second page asked again, its header would show
  // 10:00:02.
  PrintDateTimeText = [&] { return "1/2/2026 10:00:0" + std::to_string(++ticks); };
  ASSERT_TRUE(PrintFromDialog());
  // The hook refers to the local ticks and must not stay in place after the test returns.
  PrintDateTimeText = nullptr;
  ASSERT_EQ(Pages(), 2);
  const std::string all = Text();
  const std::size_t first = all.find("10:00:01");
  ASSERT_NE(first, std::string::npos) << all;
  EXPECT_NE(all.find("10:00:01", first + 1), std::string::npos) << all;
  EXPECT_EQ(all.find("10:00:02"), std::string::npos) << all;
}

// The preview says it works while its first page is drawn (the progress box
// and the busy pointer), then keeps one wording for the button that ends it.
TEST_F(PrintDialogTest, ThePreviewShowsItIsBusyAndKeepsItsButtonsWording) {
  ASSERT_TRUE(PrintFromDialog());
  std::string text;
  for (int i = 1; i <= PrintState.LinesPerPage; ++i) text += "l" + std::to_string(i) + "\n";
  form_.SetText(text);
  TPrintDlg dlg;
  dlg.FormActivate();
  dlg.PrinterListBox->setCurrentText(kPdfPrinterName);
  bool busyBeforeFirstPage = false;
  std::vector<std::string> endButton;
  std::vector<bool> busyWhileShown;
  QTimer driver;
  driver.setInterval(1);
  // PreviewButtonClick returns only when the preview has ended, so the timer does the watching and
  // the clicking from within its event loop.
  QObject::connect(&driver, &QTimer::timeout, [&] {
    TPreviewDlg* p = ActivePreview();
    if (!p || !p->isVisible()) {
      // Null when no override cursor is set, so it is tested before its shape is read.
      const QCursor* cursor = QApplication::overrideCursor();
      if (dlg.Progress->isVisible() && cursor && cursor->shape() == Qt::WaitCursor)
        busyBeforeFirstPage = true;
      return;
    }
    // A value other than 0 is an answer the preview has not acted on yet. Without this return a
    // page could be recorded and answered twice.
    if (PrintState.PreviewAction != 0) return;
    endButton.push_back(p->CancelBtn->text().toStdString());
    const QCursor* cursor = QApplication::overrideCursor();
    // True if any sign of work remains while the page waits for the user: the progress box, or an
    // override cursor that is missing or not the arrow.
    busyWhileShown.push_back(dlg.Progress->isVisible() || !cursor || cursor->shape() != Qt::ArrowCursor);
    // Next is disabled on the last page, so the two pages give one Next and then one Close, and
    // two entries in each list.
    if (p->NextBtn->isEnabled()) p->NextBtnClick(); else p->CancelBtnClick();
  });
  driver.start();
  dlg.PreviewButtonClick();
  driver.stop();
  EXPECT_TRUE(busyBeforeFirstPage);
  EXPECT_EQ(endButton, (std::vector<std::string>{"Close", "Close"}));
  EXPECT_EQ(busyWhileShown, (std::vector<bool>{false, false}));
  EXPECT_FALSE(dlg.Progress->isVisible());
  // Null shows that each override cursor set during the preview has been taken back; one left over
  // would stay on the whole application.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The preview is borderless: placed as every window is when shown, it keeps
// to the screen's free area, and so does its unzoomed page.
TEST_F(PrintDialogTest, ThePreviewAndItsPageKeepToTheScreen) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QRect window, page;
  QTimer driver;
  driver.setInterval(1);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    TPreviewDlg* p = ActivePreview();
    if (!p || !p->isVisible() || PrintState.PreviewAction != 0) return;
    PlaceOnScreen(*p);
    window = p->frameGeometry();
    // The scroll box knows its position only within the preview, so its corner is mapped to screen
    // coordinates before it is compared with the free area.
    page = QRect(p->ScrollBox->mapToGlobal(QPoint(0, 0)), p->ScrollBox->size());
    // The rectangles are taken before this click, because the preview is gone once
    // PreviewButtonClick returns.
    p->CancelBtnClick();
  });
  driver.start();
  TPrintDlg dlg;
  dlg.FormActivate();
  dlg.PrinterListBox->setCurrentText(kPdfPrinterName);
  dlg.PreviewButtonClick();
  driver.stop();
  // Still null if the driver never met a visible preview; the comparisons below would then say
  // nothing about placement.
  ASSERT_FALSE(window.isNull());
  EXPECT_EQ(window, area);
  EXPECT_TRUE(area.contains(page)) << page.top() << " " << page.bottom() << " " << area.bottom();
}

// A PDF that cannot be written is refused in words, and nothing is left set.
TEST_F(PrintDialogTest, UnwritablePdfSaysWhyAndLeavesNothingSet) {
  PrintTarget.PdfFileName = "/nonexistent-dir/x/out.pdf";
  EXPECT_FALSE(PrintFromDialog());
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text, "The file or a folder of its path was not found.");
  EXPECT_FALSE(PrintState.PrintJobActive);
  EXPECT_FALSE(Automation.PrintingInProgress);
  // The surface is released after the failed start as well, so the next job begins with a new one.
  EXPECT_FALSE(PrintState.Surface);
  // The next print works.
  PrintTarget.PdfFileName = pdf_;
  EXPECT_TRUE(PrintFromDialog());
  EXPECT_EQ(Pages(), 1);
}

TEST(PreviewGeometryTest, FrameAndButtonsFollowThePageAndScreen) {
  struct Case {
    int pw, ph, sw, sh, ppi;
    bool zoomed;
    int left, top, width, height;
    bool zoomShown;
    int buttons;  // column left (portrait) or Cancel's left (landscape)
  };
  // Portrait on 1920 x 1080: the frame is 1060 high, 1060 * 5100 / 6600 = 819 wide and starts at
  // (1920 - 819) / 2 = 550. Landscape takes the tighter limit: on 1366 x 768 the height of 706
  // gives 706 * 6600 / 5100 = 913, but on 1024 x 768 the same height would need 970 of width, so
  // 960 rules and the height becomes 960 * 4800 / 6600 = 698.
  const Case cases[] = {
      {5100, 6600, 1920, 1080, 96, false, 550, 5, 819, 1060, true, 1820},
      {4800, 6600, 1280, 1024, 96, false, 275, 5, 730, 1004, true, 1180},
      {5100, 6600, 1920, 1080, 96, true, 10, 5, 1800, 1060, true, 1820},
      {6600, 5100, 1366, 768, 96, false, 226, 40, 913, 706, false, 1366 - 90 - 24},
      {6600, 4800, 1024, 768, 96, false, 32, 40, 960, 698, false, 1024 - 90 - 24},
  };
  for (const Case& c : cases) {
    const TPreviewGeometry g = PreviewGeometry(c.pw, c.ph, c.sw, c.sh, c.ppi, c.zoomed);
    SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph) + " on " + std::to_string(c.sw));
    EXPECT_EQ(g.FrameLeft, c.left);
    EXPECT_EQ(g.FrameTop, c.top);
    EXPECT_EQ(g.FrameWidth, c.width);
    EXPECT_EQ(g.FrameHeight, c.height);
    EXPECT_EQ(g.ZoomShown, c.zoomShown);
    // Portrait pages have the buttons in a column at the right, landscape pages in a row, so each
    // layout is checked by a different field.
    EXPECT_EQ(g.ButtonColumn ? g.ButtonLeft : g.CancelLeft, c.buttons);
  }
}

// The preview as a user pages through it: each time it waits, the next step
// of the script answers.
TEST_F(PrintDialogTest, PreviewBackShowsThePageBeforeInTheSameZoom) {
  ASSERT_TRUE(PrintFromDialog());
  std::string text;
  // Three full pages of body lines, so the script can go forward twice and still have a page to
  // come back from.
  for (int i = 1; i <= 3 * (PrintState.LinesPerPage - 7); ++i) text += "l" + std::to_string(i) + "\n";
  form_.SetText(text);

  // What the preview showed at each wait, taken before the answer is given. Comparing it after the
  // run keeps the checks out of the timer's callback.
  struct Seen {
    int page;
    bool back;
    bool zoomed;
  };
  std::vector<Seen> seen;
  int step = 0;
  QTimer driver;
  driver.setInterval(5);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    TPreviewDlg* p = ActivePreview();
    if (!p || !p->isVisible() || PrintState.PreviewAction != 0) return;
    // The page number comes from the engine and the rest from the preview, so the two are checked
    // to be in step.
    seen.push_back({PrintState.PrintPageNumber, p->BackBtn->isEnabled(), p->Zoomed});
    switch (step++) {
      case 0: {
        // Unzoomed, the keys that scroll do nothing.
        QTest::keyClick(p, Qt::Key_PageDown);
        QTest::keyClick(p, Qt::Key_Down);
        p->NextBtnClick();
        break;
      }
      // Zooms page 2 before going on, so the later entries tell whether the zoom carries over to
      // page 3 and back.
      case 1: p->ZoomBtnClick(); p->NextBtnClick(); break;
      case 2: p->BackBtnClick(); break;
      // The fourth wait ends the preview. A further one would end it too, so a wrong page order
      // fails the checks below and does not hang the test.
      default: p->CancelBtnClick(); break;
    }
  });
  driver.start();
  TPrintDlg dlg;
  dlg.FormActivate();
  dlg.PrinterListBox->setCurrentText(kPdfPrinterName);
  dlg.PreviewButtonClick();
  driver.stop();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].page, 1);
  EXPECT_FALSE(seen[0].back);
  EXPECT_EQ(seen[1].page, 2);
  EXPECT_TRUE(seen[1].back);
  EXPECT_EQ(seen[2].page, 3);
  EXPECT_TRUE(seen[2].zoomed);
  EXPECT_EQ(seen[3].page, 2);
  EXPECT_TRUE(seen[3].zoomed);
  // A finished preview leaves nothing behind in the dialog, the engine or the automation state, so
  // a print can follow at once.
  EXPECT_FALSE(dlg.RefreshChoices);
  EXPECT_EQ(ActivePreview(), nullptr);
  EXPECT_FALSE(PrintState.PrintJobActive);
  EXPECT_FALSE(Automation.PrintingInProgress);
  EXPECT_FALSE(PrintState.PrintToPreview);
}

// Adds printing to the solution fixture, which supplies the compiled model and its values. The
// printer setup is done here by hand: the Qt surface, the PDF printer as target and a file name
// that is given without asking.
class SolutionPrintTest : public testing::SolutionTest {
 protected:
  void SetUp() override {
    // The fonts and the application come before the base SetUp, so they are in place for whatever
    // it creates.
    setenv("FONTCONFIG_FILE", KYV_TEST_FIXTURES "/fonts/fonts.conf", 0);
    testing::EnsureQApplication();
    SolutionTest::SetUp();
    Startup.VersionText = "6.399";
    InstallQtPrintSurface();
    PrintTarget.PrinterName = kPdfPrinterName;
    pdf_ = dir_.filePath("solution.pdf").toStdString();
    AskPdfFileName = [](QWidget*) { return PrintTarget.PdfFileName; };
    PrintTarget.PdfFileName = pdf_;
    PrintState.PrintAllPages = true;
  }
  void TearDown() override {
    // The slot points to a form that is local to the test and already destroyed here, so it is
    // cleared before the base class takes down the rest.
    WindowSlots[wsSolution] = nullptr;
    PrintWindows = {};
    SolutionTest::TearDown();
  }
  QTemporaryDir dir_;
  std::string pdf_;
};

TEST_F(SolutionPrintTest, SolvedValuesPrintUnderTheHeader) {
  Compiled("a = 2.5 {[m]}\nb = a*4");
  // The values are put in directly, without solving, so b gets the 10 that a * 4 would give. Two
  // fixed decimals are why 2.50 and 10.00 are looked for in the text.
  Set("a", 2.5L, kNumberFixed, 2);
  Set("b", 10, kNumberFixed, 2);
  // Declared before the dialog, so it is destroyed after it. WindowSlots holds only a plain
  // pointer to it, and the dialog reads the tabs to print through that.
  TSolutionForm form;
  form.FormActivate();
  WindowSlots[wsSolution] = &form;
  PrintWindows[wsSolution] = {[] { return true; }, [] { return true; }, PrintSolutionTabs,
                              SolutionTabItems};
  TPrintDlg dlg;
  dlg.FormActivate();
  dlg.PrinterListBox->setCurrentText(kPdfPrinterName);
  // Without tabs the box stands for the main tab, selected when the window opened.
  EXPECT_EQ(dlg.Boxes[wsSolution]->checkState(), Qt::Checked);
  dlg.Boxes[wsSolution]->click();
  EXPECT_EQ(dlg.Boxes[wsSolution]->checkState(), Qt::Unchecked);
  // The click has to change the form's own flag and not just the box, because the flag is what the
  // solution window keeps for its main tab.
  EXPECT_EQ(form.TabsToPrint[0], 0);
  QTest::qWait(120);
  dlg.Boxes[wsSolution]->click();
  EXPECT_EQ(dlg.Boxes[wsSolution]->checkState(), Qt::Checked);
  ASSERT_TRUE(dlg.OKBtnClick());
  std::string text = CommandOutput("pdftotext -layout '" + pdf_ + "' - 2>/dev/null");
  EXPECT_EQ(text.rfind("File:(Untitled)", 0), 0u) << text;
  // Only spaces are removed, since pdftotext puts them in to keep the layout and the gaps around
  // the equals sign are not fixed.
  std::erase(text, ' ');
  EXPECT_NE(text.find("a=2.50"), std::string::npos) << text;
  EXPECT_NE(text.find("b=10.00"), std::string::npos) << text;
}

}  // namespace
}  // namespace kyv
