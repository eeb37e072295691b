// The report dialog: its settings file, the unit switch and the pdflatex run
// through fake compilers on PATH.

#include "report/ui/make_latex_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDate>
#include <QDesktopServices>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QUrl>
#include <QTimer>
#include <QListWidget>
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/session.h"
#include "core/app_state.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/options.h"
#include "printing/ui/print_select_dialog.h"
#include "tables/table_model.h"
#include "model/compile_state.h"
#include "platform/qt/qt_text.h"
#include "support/fake_user_interface.h"
#include "support/program_folder.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// The tests work the dialog through its widgets and click handlers, then check captions, the text
// of the settings file, files on disk and the message boxes that were shown. The fixture sends
// settings and reports to a temporary folder and can put a shell script in place of pdflatex,
// whose ran.txt tells whether and how it was started. File links the dialog opens arrive in this
// class's list instead of a desktop viewer. The dialog also reads process-wide state such as
// Session, Compile, Options, Tables and OutputSelection, so a test that fills the tables clears
// them again at its end.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  std::vector<QUrl> opened;
 public slots:
  void Open(const QUrl& url) { opened.push_back(url); }
};

// Binary mode keeps the "\r\n" line ends that the settings test compares. A missing file reads as
// an empty string, so existence has to be checked separately.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class MakeLatexDialogTest : public ::testing::Test {
 protected:
  // Qt widgets cannot be made before a QApplication exists, so this runs ahead of the first test.
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override {
    // getenv returns null for an unset variable, and a std::string must not be built from null. An
    // unset variable is therefore saved as an empty string.
    savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    savedConfig_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    // Points the user's settings folder into the temporary folder, so the tests neither read nor
    // overwrite the real settings of whoever runs them.
    setenv("XDG_CONFIG_HOME", folder_.Path("config").c_str(), 1);
    // Session and Compile outlive a test. Clearing them makes every test start with an untitled
    // model that has no solution.
    Session.ModelFileName.clear();
    Compile.SolutionAvailable = false;
    // Qt finds the slot by its name, which is why the catcher needs Q_OBJECT and a public slot
    // called Open.
    QDesktopServices::setUrlHandler("file", &catcher_, "Open");
  }
  void TearDown() override {
    // The handler is registered for the whole process, so it is removed here while catcher_ still
    // exists.
    QDesktopServices::unsetUrlHandler("file");
    setenv("PATH", savedPath_.c_str(), 1);
    // Empty stands for "was not set", so the variable is removed rather than left behind as an
    // empty value.
    if (savedConfig_.empty()) unsetenv("XDG_CONFIG_HOME");
    else setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    Session.ModelFileName.clear();
  }

  // A pdflatex on PATH that notes its arguments and folder, writes a log
  // and, when `makesPdf`, the PDF.
  void FakeCompiler(bool makesPdf) {
    const std::filesystem::path bin = folder_.Dir() / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream script(bin / "pdflatex");
    // The first ">" starts ran.txt afresh, so it describes the latest run alone: the folder, then
    // one argument per line. "read input" is added if standard input supplies a line. The eval
    // picks the last argument: with three arguments it becomes last=${3}, and "loop test-3.tex"
    // gives the base "loop test-3", blank included. The script ends with exit 1 even after writing
    // a PDF, so tests that expect success require the dialog to go by the PDF and not by the exit
    // status.
    script << "#!/bin/sh\n"
           << "pwd > '" << folder_.Path("ran.txt") << "'\n"
           << "for a in \"$@\"; do echo \"$a\" >> '" << folder_.Path("ran.txt") << "'; done\n"
           << "read line && echo 'read input' >> '" << folder_.Path("ran.txt") << "'\n"
           << "eval last=\\${$#}\nbase=\"${last%.tex}\"\n"
           << "echo log > \"$base.log\"; echo aux > \"$base.aux\"\n"
           << (makesPdf ? "echo pdf > \"$base.pdf\"\n" : "")
           << "exit 1\n";
    // The script must be flushed and closed before it is run; Linux refuses to execute a file that
    // is still open for writing.
    script.close();
    // A file made by ofstream has no execute permission, and without it the script would not be
    // usable as a program.
    std::filesystem::permissions(bin / "pdflatex", std::filesystem::perms::owner_all);
    // The fake folder goes in front so that it wins over an installed pdflatex. Building on
    // savedPath_ keeps repeated calls from piling up folders.
    setenv("PATH", (bin.string() + ":" + savedPath_).c_str(), 1);
  }

  testing::TempProgramFolder folder_;
  // Records the message boxes in boxes and takes the replies from answers, so a reply must be
  // queued before the click that raises the question.
  testing::FakeUserInterface ui_;
  UrlCatcher catcher_;
  std::string savedPath_;
  std::string savedConfig_;
};

// The captions carry their state as a mark in brackets, so whole titles are compared, down to the
// trailing blank of "[ ] Solution " when there is no solution.
TEST_F(MakeLatexDialogTest, AnUntitledModelProposesTheDefaultNameAndADatedTitle) {
  TMakeLatexDlg dialog;
  dialog.FormActivate();
  EXPECT_EQ(dialog.LatexFNE->text(), "KYVLatex.tex");
  EXPECT_EQ(dialog.TitleE->text(),
            "   " + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
  EXPECT_EQ(dialog.SolutionBox->title(), "[ ] Solution ");
  EXPECT_FALSE(dialog.SolutionBox->isEnabled());
  EXPECT_EQ(dialog.ParTableBox->title(), "[ ] Parametric Tables");
  EXPECT_EQ(dialog.EquationsBox->title(), "[X] Equations");
  dialog.EquationsBoxClick();
  EXPECT_EQ(dialog.EquationsBox->title(), "[ ] Equations");
}

TEST_F(MakeLatexDialogTest, OneTableAndOneSolutionToggleTheirCaptions) {
  const TOptions saved = Options;
  Options.ShowLocalValues = 0;
  Compile.SolutionAvailable = true;
  auto table = std::make_unique<TTableEntry>();
  table->Name = "Table 1";
  // The pointer is taken before the move, which leaves the unique_ptr empty. It stays valid until
  // the table list is cleared at the end of the test.
  TTableEntry* entry = table.get();
  Tables.List(tkParametric).push_back(std::move(table));
  TMakeLatexDlg dialog;
  dialog.FormActivate();
  EXPECT_EQ(dialog.SolutionBox->title(), "[X] Solution");
  EXPECT_EQ(dialog.SolutionWindowCount, 1);
  // With a single solution window the click needs no list to choose from: it flips the mark and
  // takes the count from 1 to 0.
  dialog.SolutionBoxClick();
  EXPECT_EQ(dialog.SolutionBox->title(), "[ ] Solution");
  EXPECT_EQ(dialog.SolutionWindowCount, 0);
  // A new table is not in the report until it is chosen.
  EXPECT_EQ(dialog.ParTableBox->title(), "[ ] Parametric Table");
  // One table is likewise toggled directly; a modal list here would wait forever, as nothing in
  // this test would close it.
  dialog.ParTableBoxClick(tkParametric);
  EXPECT_EQ(dialog.ParTableBox->title(), "[X] Parametric Table");
  EXPECT_EQ(OutputChoice(entry).Flag, 1);
  // Cancel, or Escape, puts back the choice the last report made.
  dialog.CancelBtnClick();
  EXPECT_EQ(OutputChoice(entry).Flag, 0);
  // The dialog has to be visible first, or the later check that Escape hid it would prove nothing.
  dialog.show();
  dialog.ParTableBoxClick(tkParametric);
  ASSERT_EQ(OutputChoice(entry).Flag, 1);
  // A real key event tests the way Escape reaches the dialog, which the direct call of
  // CancelBtnClick above does not.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(OutputChoice(entry).Flag, 0);
  // Frees the table, after which entry must not be used, and keeps it and its choice out of later
  // tests.
  Tables.List(tkParametric).clear();
  OutputSelection = TOutputSelection{};
  Compile.SolutionAvailable = false;
  Options = saved;
}

TEST_F(MakeLatexDialogTest, SeveralTablesAreChosenInTheCheckList) {
  for (int i = 1; i <= 3; ++i) {
    auto table = std::make_unique<TTableEntry>();
    table->Name = "Table " + std::to_string(i);
    Tables.List(tkParametric).push_back(std::move(table));
  }
  TMakeLatexDlg dialog;
  dialog.FormActivate();
  // With several tables the brackets hold the number chosen; the caption is singular at 0 and
  // plural at 2.
  EXPECT_EQ(dialog.ParTableBox->title(), "[0] Parametric Table");
  QString listed;
  QTimer timer;
  timer.setInterval(10);
  // ParTableBoxClick does not return until the modal list is closed. The timer keeps firing in
  // that inner event loop and plays the user, so it must be started before the call.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    TPrintSelectDlg* select = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<TPrintSelectDlg*>(w); d && d->isVisible()) select = d;
    // Under load the tick can come before the list is filled.
    if (!select || select->ListBox->count() < 3) return;
    // Stopped before OK is clicked, so that no further tick fills listed a second time.
    timer.stop();
    for (int i = 0; i < select->ListBox->count(); ++i) listed += select->ListBox->item(i)->text() + ";";
    // Rows 0 and 2 are checked and row 1 is not, which gives "[2]" in the caption and Flag 0 for
    // the table at index 1.
    select->ListBox->item(0)->setCheckState(Qt::Checked);
    select->ListBox->item(2)->setCheckState(Qt::Checked);
    select->OKBtn->click();
  });
  timer.start();
  dialog.ParTableBoxClick(tkParametric);
  EXPECT_EQ(listed, "Table 1;Table 2;Table 3;");
  EXPECT_EQ(dialog.ParTableBox->title(), "[2] Parametric Tables");
  EXPECT_EQ(OutputChoice(Tables.List(tkParametric)[1].get()).Flag, 0);
  Tables.List(tkParametric).clear();
  OutputSelection = TOutputSelection{};
}

TEST_F(MakeLatexDialogTest, SwitchingTheUnitConvertsThePageGeometry) {
  TMakeLatexDlg dialog;
  // Text that is not a number must come through the conversion unchanged.
  dialog.TopMarginE->setText("x");
  dialog.incmPClick();
  EXPECT_EQ(dialog.incmP->text(), "cm");
  // 6.5 in times 2.54 is 16.51 cm. The expected text is built with the program's own formatter and
  // then compared again as a literal.
  EXPECT_EQ(FromQString(dialog.TextWidthE->text()),
            FormatValue(PackDisplayFormat(kStyleAutomatic, 2), 6.5L * 2.54L));
  EXPECT_EQ(dialog.TextWidthE->text(), "16.51");
  EXPECT_EQ(dialog.TopMarginE->text(), "x");
  // Switching back divides again: 16.51 / 2.54 returns to 6.5 with no rounding left over.
  dialog.incmPClick();
  EXPECT_EQ(dialog.incmP->text(), "in");
  EXPECT_EQ(dialog.TextWidthE->text(), "6.5");
  // The diagram width has its own unit switch, which changes the label alone: 5.0 in becomes 5.0
  // cm.
  dialog.inCmPDiagClick(dialog.inCmPDiag);
  EXPECT_EQ(dialog.inCmPDiag->text(), "cm");
  EXPECT_EQ(dialog.DiagramWidthE->text(), "5.0");
}

TEST_F(MakeLatexDialogTest, CreateWithoutPdfWritesTheSettingsThatTheNextActivationRestores) {
  Session.ModelFileName = folder_.Path("pump.kyv");
  {
    // The inner block destroys this dialog before the next one is made, so the restored values
    // cannot come from its widgets.
    TMakeLatexDlg dialog;
    dialog.FormActivate();
    EXPECT_EQ(FromQString(dialog.LatexFNE->text()), folder_.Path("pump.tex"));
    dialog.TitleE->setText("Pump test");
    dialog.DiagramWidthE->setText("4.5");
    dialog.inCmPDiagClick(dialog.inCmPDiag);
    dialog.NoMultipleCB->setChecked(false);
    dialog.CommentsSeparateCB->setChecked(true);
    dialog.CenterJB->setChecked(true);
    dialog.NSolnCols->setValue(3);
    dialog.NParTableCols->setValue(5);
    dialog.NLookupCols->setValue(6);
    dialog.NIntegralCols->setValue(7);
    dialog.NArrayCols->setValue(4);
    dialog.PlotWidthE->setText("3.0");
    dialog.FontSizeV->setValue(12);
    dialog.ColorCB->setChecked(true);
    dialog.PageNoCB->setChecked(false);
    dialog.JPGQual->setValue(90);
    dialog.TopMarginE->setText("1.5");
    dialog.TextHeightE->setText("8");
    dialog.doPDFCB->setChecked(false);
    // setChecked does not emit clicked, so the handler that disables ShowPDFCB is called by hand.
    dialog.doPDFCBClick();
    EXPECT_FALSE(dialog.ShowPDFCB->isEnabled());
    dialog.DeleteTEXCB->setChecked(true);
    // A working compiler is on PATH, so the missing ran.txt below shows that the dialog chose not
    // to run it.
    FakeCompiler(true);
    dialog.CreateB->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  // No compiler ran and the report stays.
  EXPECT_FALSE(std::filesystem::exists(folder_.Path("ran.txt")));
  EXPECT_TRUE(std::filesystem::exists(folder_.Path("pump.tex")));
  // The file has 15 lines known by position. "0 3" ends in the solution columns, "0 4" in the
  // array columns, then 5 for parametric tables, 6 for lookup tables and "0 7" for integrals. "12
  // 1 0 90" is font size, colour, page numbers and JPG quality. A change of order here breaks the
  // reading of files already saved.
  EXPECT_EQ(ReadFile(folder_.Path("KYV_TEX.ini")),
            "1   //Version number: do not change\r\npdflatex\r\n" + folder_.Path("pump.tex") +
                "\r\nPump test\r\n4.5 cm\r\n1 1 0 1 0 \r\n0 3\r\n0 4\r\n5\r\n6\r\n0 7\r\n"
                "3.0 in\r\n12 1 0 90\r\nin 6.5 8 1.0 1.5\r\n0 0 1 \r\n");

  // A fresh dialog for the same model must get back each value set above from the file.
  TMakeLatexDlg again;
  again.FormActivate();
  EXPECT_EQ(again.TitleE->text(), "Pump test");
  EXPECT_EQ(again.DiagramWidthE->text(), "4.5");
  EXPECT_EQ(again.inCmPDiag->text(), "cm");
  EXPECT_TRUE(again.LineNumbersCB->isChecked());
  EXPECT_FALSE(again.NoMultipleCB->isChecked());
  EXPECT_TRUE(again.CommentsSeparateCB->isChecked());
  EXPECT_TRUE(again.CenterJB->isChecked());
  EXPECT_EQ(again.NSolnCols->value(), 3);
  EXPECT_EQ(again.NArrayCols->value(), 4);
  EXPECT_EQ(again.NParTableCols->value(), 5);
  EXPECT_EQ(again.NLookupCols->value(), 6);
  EXPECT_EQ(again.NIntegralCols->value(), 7);
  EXPECT_EQ(again.PlotWidthE->text(), "3.0");
  EXPECT_EQ(again.FontSizeV->value(), 12);
  EXPECT_TRUE(again.ColorCB->isChecked());
  EXPECT_FALSE(again.PageNoCB->isChecked());
  EXPECT_EQ(again.JPGQual->value(), 90);
  EXPECT_EQ(again.TopMarginE->text(), "1.5");
  EXPECT_EQ(again.TextHeightE->text(), "8");
  EXPECT_FALSE(again.doPDFCB->isChecked());
  EXPECT_FALSE(again.ShowPDFCB->isEnabled());
  EXPECT_TRUE(again.DeleteTEXCB->isChecked());
  // The Solution state comes from the model, not from the file.
  EXPECT_EQ(again.SolutionWindowCount, 0);

  // Another model's settings keep their title to themselves.
  Session.ModelFileName = folder_.Path("other.kyv");
  // The title belongs to pump.kyv and is dropped for this model, while a general setting such as
  // font size 12 carries over.
  TMakeLatexDlg other;
  other.FormActivate();
  EXPECT_NE(other.TitleE->text(), "Pump test");
  EXPECT_EQ(other.FontSizeV->value(), 12);
}

TEST_F(MakeLatexDialogTest, AReadOnlyProgramFolderKeepsTheSettingsInTheUsersFolder) {
  // Sends the settings to the kyv folder under XDG_CONFIG_HOME, which SetUp placed inside the
  // temporary folder.
  AppState.FolderWritable = false;
  TLatexDialogSettings s;
  s.Report.FontSize = 11;
  ASSERT_TRUE(SaveLatexSettings(s));
  const std::string user = folder_.Path("config") + "/kyv/KYV_TEX.ini";
  EXPECT_TRUE(std::filesystem::exists(user));
  EXPECT_FALSE(std::filesystem::exists(folder_.Path("KYV_TEX.ini")));
  // The user's copy is read before one in the program folder.
  folder_.Write("KYV_TEX.ini", "1\r\nother\r\n");
  std::vector<std::string> lines;
  ASSERT_TRUE(LoadLatexSettings(lines));
  // The count tells which copy was read: the saved file has 15 lines, the one written to the
  // program folder has two.
  ASSERT_EQ(lines.size(), 15u);
  // Index 12 is the font line. Only the 11 was set; 0, 1 and 75 are the defaults for colour, page
  // numbers and JPG quality.
  EXPECT_EQ(lines[12], "11 0 1 75");
}

TEST_F(MakeLatexDialogTest, ShortSettingsLinesTakeTheirDefaults) {
  TLatexDialogSettings s;
  // These four values all differ from the expected results, so a field that was skipped rather
  // than reset would show.
  s.Report.FontSize = 12;
  s.Report.Color = true;
  s.Report.NumberPages = false;
  s.Report.JPGQuality = 20;
  std::vector<std::string> lines(13);
  // Only the font size is present. It is taken as 10, and the three absent fields become false,
  // true and 75 instead of keeping true, false and 20.
  lines[12] = "10";
  ApplyLatexSettingsLines(lines, s, "x.tex", false);
  EXPECT_EQ(s.Report.FontSize, 10);
  EXPECT_FALSE(s.Report.Color);
  EXPECT_TRUE(s.Report.NumberPages);
  EXPECT_EQ(s.Report.JPGQuality, 75);
}

TEST_F(MakeLatexDialogTest, ACompiledReportOpensItsPdfAndCleansUp) {
  FakeCompiler(true);
  TMakeLatexDlg dialog;
  dialog.FormActivate();
  // The blank and the hyphen check that the name reaches the compiler as one argument.
  dialog.LatexFNE->setText(ToQString(folder_.Path("loop test-3.tex")));
  dialog.EquationText = "x = 1\r";
  dialog.CreateB->click();
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(ui_.boxes.empty()) << ui_.boxes.front().text;
  // The compiler runs in the report's folder and gets the bare file name. No "read input" line
  // follows, so it found nothing on standard input and cannot hang waiting for an answer.
  EXPECT_EQ(ReadFile(folder_.Path("ran.txt")),
            folder_.Dir().string() + "\n-interaction=nonstopmode\n-no-shell-escape\nloop test-3.tex\n");
  ASSERT_EQ(catcher_.opened.size(), 1u);
  EXPECT_EQ(catcher_.opened[0], QUrl::fromLocalFile(ToQString(folder_.Path("loop test-3.pdf"))));
  EXPECT_TRUE(std::filesystem::exists(folder_.Path("loop test-3.pdf")));
  // With a PDF made, the source and the by-products are removed; the PDF and the settings file
  // stay.
  for (const char* gone : {"loop test-3.tex", "loop test-3.log", "loop test-3.aux"})
    EXPECT_FALSE(std::filesystem::exists(folder_.Path(gone))) << gone;
  EXPECT_TRUE(std::filesystem::exists(folder_.Path("KYV_TEX.ini")));
}

TEST_F(MakeLatexDialogTest, APdfThatNoProgramCanShowIsNamedInAMessage) {
  FakeCompiler(true);
  // No program takes the PDF: the desktop has no handler for it.
  QDesktopServices::unsetUrlHandler("file");
  // A path long enough that a message of 255 characters cannot hold it whole:
  // the words come first, and only the path's end may be lost.
  const std::filesystem::path deep = folder_.Dir() / std::string(180, 'd');
  std::filesystem::create_directories(deep);
  TMakeLatexDlg dialog;
  dialog.FormActivate();
  dialog.LatexFNE->setText(ToQString((deep / "shown.tex").string()));
  dialog.CreateB->click();
  ASSERT_EQ(ui_.boxes.size(), 1u);
  const std::string pdf = (deep / "shown.pdf").string();
  EXPECT_EQ(
      ui_.boxes[0].text,
      ("No program was found to display the PDF document written to " + pdf + ".").substr(0, 255));
  EXPECT_EQ(ui_.boxes[0].kind, 1);
  EXPECT_TRUE(std::filesystem::exists(pdf));
  // The PDF was written, so the dialog still closes as a success although nothing could show it.
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The PDF takes the report's name: a file of that name that the user made
// (a printed copy of the model) is replaced only when the user says so.
TEST_F(MakeLatexDialogTest, APdfOfTheReportsNameIsReplacedOnlyWhenTheUserSaysSo) {
  FakeCompiler(true);
  std::ofstream(folder_.Path("model.pdf")) << "printed";
  const std::string question =
      folder_.Path("model.pdf") + " already exists.  Replace it with the PDF of the report?";
  TMakeLatexDlg dialog;
  dialog.FormActivate();
  dialog.LatexFNE->setText(ToQString(folder_.Path("model.tex")));
  dialog.CreateB->click();
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text, question);
  // No (the default) writes nothing and leaves the dialog open for another name.
  EXPECT_EQ(ReadFile(folder_.Path("model.pdf")), "printed");
  EXPECT_FALSE(std::filesystem::exists(folder_.Path("model.tex")));
  EXPECT_FALSE(std::filesystem::exists(folder_.Path("ran.txt")));
  EXPECT_NE(dialog.result(), QDialog::Accepted);

  // The same dialog is used again: the refusal left it open, and this time a Yes is waiting for
  // the question.
  ui_.answers.push_back(platform::mrYes);
  dialog.CreateB->click();
  ASSERT_EQ(ui_.boxes.size(), 2u);
  EXPECT_EQ(ui_.boxes[1].text, question);
  EXPECT_EQ(ReadFile(folder_.Path("model.pdf")), "pdf\n");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(MakeLatexDialogTest, ARunWithoutAPdfKeepsEverythingAndSaysSo) {
  FakeCompiler(false);
  std::ofstream(folder_.Path("r.pdf")) << "old";
  // An hour-old time keeps the file from passing for one that this run has just written.
  std::filesystem::last_write_time(folder_.Path("r.pdf"),
                                   std::filesystem::file_time_type::clock::now() -
                                       std::chrono::hours(1));
  TMakeLatexDlg dialog;
  dialog.FormActivate();
  dialog.LatexFNE->setText(ToQString(folder_.Path("r.tex")));
  // The old PDF may be replaced.
  ui_.answers.push_back(platform::mrYes);
  dialog.CreateB->click();
  ASSERT_EQ(ui_.boxes.size(), 2u);
  // Drops the question about replacing the PDF, so that index 0 is the message about the failed
  // run.
  ui_.boxes.erase(ui_.boxes.begin());
  // GetMessageText fills its text from Err, so the arguments have to be set before the expected
  // message is built.
  Err.MessageArgs = {folder_.Path("r.pdf"), "", "", ""};
  EXPECT_EQ(ui_.boxes[0].text, GetMessageText(374));
  EXPECT_TRUE(catcher_.opened.empty());
  EXPECT_EQ(ReadFile(folder_.Path("r.pdf")), "old");
  for (const char* kept : {"r.tex", "r.log"})
    EXPECT_TRUE(std::filesystem::exists(folder_.Path(kept))) << kept;

  // Without any compiler the dialog asks for one and stays open.
  setenv("PATH", "/nonexistent", 1);
  // No m.pdf exists, so no question about replacing comes first and the second box is the one
  // about the compiler.
  TMakeLatexDlg missing;
  missing.FormActivate();
  missing.LatexFNE->setText(ToQString(folder_.Path("m.tex")));
  missing.CreateB->click();
  ASSERT_EQ(ui_.boxes.size(), 2u);
  EXPECT_EQ(ui_.boxes[1].text, GetMessageText(659));
  EXPECT_EQ(ui_.boxes[1].kind, 4);
  EXPECT_NE(missing.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace kyv

#include "make_latex_dialog_test.moc"
