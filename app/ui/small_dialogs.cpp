// Small forms of the main program: compile progress, the results-file and
// autosave questions, and the textbook choices.

#include "app/ui/small_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <filesystem>

#include "app/session.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/text_helpers.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_user_interface.h"
#include "platform/user_interface.h"
#include "solver/solver_services.h"

namespace kyv {

namespace {

// Queued events are let through at most this often, so that a compile of
// many short lines is not slowed by the window system.
constexpr uint32_t kEventInterval = 50;

// The widget's own rectangle starts at 0,0, so its centre taken from the screen's centre gives the
// new top left corner. A work area of 1000 x 700 at 0,0 has its centre at 499,349; a widget of 200
// x 100 has its own at 99,49 and moves to 400,300. Without a primary screen the widget stays where
// it is.
void CentreOnScreen(QWidget* w) {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    w->move(screen->availableGeometry().center() - w->rect().center());
}

// QDialog gives Enter to an auto-default button that has the focus. With that turned off, Enter
// still goes to the dialog's default button while this one has the focus.
QPushButton* DialogButton(const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// ---- Compile progress ---------------------------------------------------------------

TCompiling::TCompiling(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setWindowTitle("Compiling");
  // The user keeps typing into the window that had the focus; keys that
  // arrive while the compile runs are taken by Update.
  setAttribute(Qt::WA_ShowWithoutActivating);
  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
  auto* bevel = new QFrame(panel);
  bevel->setFrameShape(QFrame::Box);
  bevel->setFrameShadow(QFrame::Sunken);
  label1 = new QLabel("Compiling line ", bevel);
  label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LineL = new QLabel("0", bevel);
  QFont bold = label1->font();
  bold.setBold(true);
  label1->setFont(bold);
  LineL->setFont(bold);
  // Room for seven digits keeps the layout steady as the number grows. The bold font has to be set
  // first, since the width is measured with the label's current font.
  LineL->setMinimumWidth(LineL->fontMetrics().horizontalAdvance("0000000"));
  OKBtn = new QPushButton("Abort", panel);
  OKBtn->setProperty(QtUserInterface::kAbortButtonProperty, true);
  auto* row = new QHBoxLayout(bevel);
  row->addWidget(label1);
  row->addWidget(LineL);
  auto* column = new QVBoxLayout(panel);
  column->addWidget(bevel);
  column->addWidget(OKBtn, 0, Qt::AlignHCenter);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(panel);
  connect(OKBtn, &QPushButton::clicked, this, &TCompiling::RequestAbort);
  // ShowForCompile centres the window before showing it, so it needs its real size by then.
  adjustSize();
}

// Both the Abort button and a key caught by eventFilter end here. An error that is already set
// takes precedence, and the request is then dropped.
void TCompiling::RequestAbort() {
  if (Err.CalcErrorCode != 0) return;
  Err.CancelRequested = true;
  AbortIfCancelled();
}

// In hidden mode a request to show takes the hiding branch, so Running stays false and
// ShowCompileProgress does not call Update.
void TCompiling::ShowForCompile(bool show) {
  if (show && !Session.HiddenMode) {
    // A repeated show keeps the window remembered at the first one; by then the active window
    // could be this one.
    if (!isVisible()) previousActive_ = QApplication::activeWindow();
    CentreOnScreen(this);
    this->show();
    raise();
    Running = true;
  } else {
    // Visibility has to be read before hide(), because the focus is handed back only if this call
    // really took the window away.
    const bool wasVisible = isVisible();
    hide();
    Running = false;
    // Where the window system activated this window, the user's goes back to the front.
    if (wasVisible && previousActive_ && !QApplication::activeWindow())
      previousActive_->activateWindow();
  }
}

// Called for every statement while Running is set. The line number is stored at each call, but
// queued events run only when 50 ticks have passed since the last time: after a pass at tick 1000,
// a call at 1030 returns early and one at 1060 lets events through.
void TCompiling::Update(int32_t line) {
  if (Session.HiddenMode) return;
  auto& ui = platform::UI();
  const uint32_t now = ui.TickCount();
  Solver.LastProgressTime = now;
  LineL->setText(QString::number(line));
  if (now - lastEvents_ < kEventInterval) return;
  lastEvents_ = now;
  polling_ = true;
  // On the application object the filter sees the events of all the program's windows, not just
  // this one's. It is there just for this pass, and polling_ tells eventFilter that the pass is
  // on.
  qApp->installEventFilter(this);
  QApplication::processEvents();
  qApp->removeEventFilter(this);
  polling_ = false;
}

bool TCompiling::eventFilter(QObject* watched, QEvent* event) {
  if (!polling_) return QWidget::eventFilter(watched, event);
  // Any key but Shift cancels the compile; only Abort takes clicks.
  const QKeyEvent* pressed = nullptr;
  // The answer is kept until after RequestAbort, so a key that cancels is held back or let through
  // by the same rule as other input. Returning true keeps the event from its receiver.
  const bool hold = QtUserInterface::HoldsBackInput(watched, event, pressed);
  if (pressed && pressed->key() != Qt::Key_Shift) RequestAbort();
  return hold;
}

// repaint() draws at once, where update() would wait for the event loop, which the compile does
// not run until Update lets events through.
void TCompiling::FormActivate() {
  if (Automation.MacroRunning || Session.DDECommandActive) return;
  label1->repaint();
  LineL->repaint();
}

void TCompiling::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormActivate();
}

void TCompiling::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // However the window gets hidden, Running falls with it, and the progress calls stop reaching
  // Update.
  Running = false;
}

// ---- Save or append -----------------------------------------------------------------

TSaveAppendDlg::TSaveAppendDlg(const QString& caption, QWidget* parent) : QDialog(parent) {
  setWindowTitle(caption);
  auto* label = new QLabel("File name", this);
  FileNameEdit = new QLineEdit(this);
  Browse = DialogButton("Browse", this);
  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  CancelBtn = DialogButton("Cancel", this);
  doAppendCB = new QCheckBox("Append to existing file", this);
  BrowseDialog = new QFileDialog(this, "Select File", QString(),
                                 "Text Files (*.txt);;All Files (*.*)");
  // A name typed without a suffix gets this one, so "results" becomes "results.txt". AnyFile below
  // also accepts a file that does not exist yet.
  BrowseDialog->setDefaultSuffix("txt");
  BrowseDialog->setFileMode(QFileDialog::AnyFile);
  auto* g = new QGridLayout(this);
  g->addWidget(label, 0, 0);
  g->addWidget(FileNameEdit, 0, 1);
  g->addWidget(Browse, 0, 2);
  g->addWidget(doAppendCB, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  g->addLayout(buttons, 2, 0, 1, 3);
  // The caption names what is saved; the title bar (bold on most desktops) must show all of it.
  QFont titleFont = font();
  titleFont.setBold(true);
  // The bold font is a copy used for measuring, so the dialog's contents keep theirs. A caption
  // 300 pixels wide gives a minimum width of 420.
  setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(caption) + 120);
  connect(Browse, &QPushButton::clicked, this, &TSaveAppendDlg::BrowseClick);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Choosing a file fills in the name field and leaves the dialog open; its folder is also passed to
// AddLibraryFolder. Cancelling the file dialog changes neither.
void TSaveAppendDlg::BrowseClick() {
  if (BrowseDialog->exec() != QDialog::Accepted || BrowseDialog->selectedFiles().isEmpty()) return;
  const std::string path = PathFromQString(BrowseDialog->selectedFiles().first());
  FileNameEdit->setText(PathToQString(path));
  AddLibraryFolder(std::filesystem::path(path).parent_path().string());
}

// Builds the macro command from the fields as they stand, so it can be called after the dialog has
// closed. The append switch follows the file name, set off by two blanks.
std::string TSaveAppendDlg::MacroLine(const std::string& keyword) const {
  // In quote marks when it holds a blank: SAVESOL and the others read one item.
  std::string line =
      keyword + " " + RecordedFileItem(PathFromQString(FileNameEdit->text().trimmed()));
  if (doAppendCB->isChecked()) line += "  /APPEND";
  return line;
}

// ---- Autosave question ----------------------------------------------------------------

TAutoSaveDlg::TAutoSaveDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Message from  AutoSave");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* label = new QLabel("Autosave requires that you provide a name for this new file.", this);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  SaveAsBtn = new QPushButton("Save File As...", this);
  DisableBtn = new QPushButton("Disable Autosave", this);
  SaveAsBtn->setFont(bold);
  DisableBtn->setFont(bold);
  SaveAsBtn->setDefault(true);
  auto* v = new QVBoxLayout(this);
  v->addWidget(label);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SaveAsBtn);
  buttons->addWidget(DisableBtn);
  v->addLayout(buttons);
  // The result of exec() carries the answer: Accepted means save under a name, Rejected means
  // disable autosave. Escape gives Rejected too, as in any QDialog.
  connect(SaveAsBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(DisableBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- Textbook file choice ---------------------------------------------------------------

TSelTXB::TSelTXB(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Select .TXB file");
  auto* label1 = new QLabel("The following .TXB files were found in the USERLIB folder.", this);
  auto* label2 = new QLabel("Select the file you wish to automatically load.", this);
  // The constructor leaves the list empty, and OK closes the dialog without reading it, so the
  // choice has to be taken from here after exec().
  ListBox1 = new QListWidget(this);
  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  CancelBtn = DialogButton("Cancel", this);
  auto* v = new QVBoxLayout(this);
  v->addWidget(label1);
  v->addWidget(label2);
  v->addWidget(ListBox1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  v->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- Problem index ------------------------------------------------------------------------

namespace {

// Each row shows the problem's name and carries its model file and help file under these two
// roles.
constexpr int kModelRole = Qt::UserRole;
constexpr int kHelpRole = Qt::UserRole + 1;

// Strips spaces but not tabs; a line of nothing but spaces comes back empty, which the index
// reader then skips.
std::string TrimLeadingBlanks(const std::string& line) {
  std::size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : line.substr(first);
}

bool HasFolder(const std::string& name) {
  return name.find('\\') != std::string::npos || name.find('/') != std::string::npos;
}

}  // namespace

// Title works in both directions: before the first show it holds the text for the caption, and
// after a choice it holds the model file. Title, IndexFileName and Section must therefore be set
// before the dialog is shown.
TIndexDlg::TIndexDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Select Problem");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  Label1 = new QLabel(this);
  Label2 = new QLabel(this);
  Label3 = new QLabel(this);
  for (QLabel* l : {Label1, Label2, Label3}) l->setAlignment(Qt::AlignCenter);
  theList = new QListWidget(this);
  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  CancelBtn = DialogButton("Cancel", this);
  HelpBtn = DialogButton("&Help", this);
  auto* v = new QVBoxLayout(this);
  v->addWidget(Label1);
  v->addWidget(Label2);
  v->addWidget(Label3);
  v->addWidget(theList);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(HelpBtn);
  v->addLayout(buttons);
  connect(theList, &QListWidget::itemClicked, this, [this] { theListClick(); });
  // Moving through the list with the keys arrives here rather than as a click. A mouse click can
  // raise both signals, which does no harm, as theListClick just derives its state from the
  // current row again. Row -1 means that no row is current.
  connect(theList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) theListClick();
  });
  connect(theList, &QListWidget::itemDoubleClicked, this, [this] { theListDblClick(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    // The choice is stored before accept(), so that it is there when exec() returns.
    OKBtnClick();
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, &TIndexDlg::HelpBtnClick);
}

void TIndexDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The index is read at the first show only; showing the dialog again keeps the list and the
  // choice, and does not use Title as a caption.
  if (!activated_) {
    activated_ = true;
    FormActivate();
  }
}

void TIndexDlg::FormActivate() {
  HelpBtn->setEnabled(false);
  setWindowTitle(ToQString("Select problem from " + Title));
  // From here on an empty Title means that no problem has been chosen.
  Title.clear();
  const std::string path = NormalizeSeparators(IndexFileName);
  TextbookFolder = std::filesystem::path(path).parent_path().string();
  // The closing slash lets theListClick put a bare file name straight after the folder.
  if (TextbookFolder.empty() || TextbookFolder.back() != '/') TextbookFolder += '/';
  ProblemNames.clear();
  theList->clear();
  OKBtn->setEnabled(false);

  std::vector<std::string> lines;
  // An unreadable index leaves an empty list with OK disabled. The error is cleared once it has
  // been shown, so it does not outlast the message.
  if (!ReadTextLines(path, lines)) {
    SetError(kMsgErrorInFile, IndexFileName);
    ShowMessageBox(GetMessageText(kMsgErrorInFile), 0, true);
    ClearError();
    return;
  }
  std::size_t next = 0;
  // The next line of the file; false at its end.
  auto ReadLine = [&lines, &next](std::string& line) {
    if (next >= lines.size()) return false;
    line = lines[next++];
    return true;
  };
  std::string line;
  // The first two lines of the index are passed over; the next three are the headings, left blank
  // where the file ends early.
  ReadLine(line);
  ReadLine(line);
  for (QLabel* label : {Label1, Label2, Label3}) {
    if (!ReadLine(line)) line.clear();
    label->setText(ToQString(line));
  }
  int32_t passed = 0;
  // Stops just behind the marker line numbered Section: with 2, reading goes on after the second
  // line that starts with ">". The count is tested before ReadLine, so the section's first line is
  // not used up; with 0, reading goes on right after the headings.
  while (passed < Section && ReadLine(line))
    if (TrimLeadingBlanks(line).rfind(">", 0) == 0) ++passed;

  while (ReadLine(line)) {
    line = TrimLeadingBlanks(line);
    if (line.rfind(">", 0) == 0) break;
    if (line.empty() || line[0] == ';') continue;
    const std::size_t bar1 = line.find('|');
    // Without a first bar the search must not run, since npos + 1 wraps to 0 and would start again
    // at the front of the line.
    const std::size_t bar2 = bar1 == std::string::npos ? bar1 : line.find('|', bar1 + 1);
    // A problem line needs two bars. One without them ends the reading, but the rows already
    // listed stay usable.
    if (bar2 == std::string::npos) {
      SetError(kMsgErrorInFile, IndexFileName);
      ShowMessageBox(GetMessageText(kMsgErrorInFile), 0, true);
      ClearError();
      break;
    }
    const std::string name = line.substr(0, bar1);
    const std::string model = line.substr(bar1 + 1, bar2 - bar1 - 1);
    std::string help;
    // The help file counts only when a third bar closes it. "Flow|flow.x|flow.h|" has bars at 4,
    // 11 and 18 and gives all three parts; without the last bar the help name stays empty.
    const std::size_t bar3 = line.find('|', bar2 + 1);
    if (bar3 != std::string::npos) help = line.substr(bar2 + 1, bar3 - bar2 - 1);
    ProblemNames.push_back(name);
    auto* item = new QListWidgetItem(ToQString(name), theList);
    item->setData(kModelRole, ToQString(model));
    item->setData(kHelpRole, ToQString(help));
  }
  OKBtn->setEnabled(false);
  if (theList->count() == 1) {
    theList->setCurrentRow(0);
    // setCurrentRow reports a change only if the row was not current already; the direct call sets
    // the buttons in either case.
    theListClick();
  }
}

void TIndexDlg::theListClick() {
  QListWidgetItem* item = theList->currentItem();
  if (!item) return;
  OKBtn->setEnabled(true);
  // Help starts disabled for every row, so that the file of the row chosen before cannot linger;
  // it comes back only when this row's file is found.
  HelpBtn->setEnabled(false);
  std::string help = FromQString(item->data(kHelpRole).toString());
  ProblemHelpFile.clear();
  if (help.empty()) return;
  // A bare name is taken from the folder of the index file; one with a folder of its own is kept.
  if (!HasFolder(help)) help = TextbookFolder + help;
  help = NormalizeSeparators(help);
  if (const std::string found = FindFileInLibraryPath(help); !found.empty()) {
    HelpBtn->setEnabled(true);
    ProblemHelpFile = found;
  }
}

void TIndexDlg::OKBtnClick() {
  QListWidgetItem* item = theList->currentItem();
  if (!item) return;
  ProblemName = FromQString(item->text());
  // Title changes its meaning here, from the caption's text to the model file. With no current row
  // both results stay as they were.
  Title = FromQString(item->data(kModelRole).toString());
}

void TIndexDlg::theListDblClick() {
  OKBtnClick();
  accept();
}

void TIndexDlg::HelpBtnClick() {
  QListWidgetItem* item = theList->currentItem();
  // The file is looked for again, as it may have gone since the row was chosen.
  if (!item || !FileExistsInLibraryPath(ProblemHelpFile)) return;
  if (ShowProblemHelp) ShowProblemHelp(ProblemHelpFile, "Help for " + FromQString(item->text()));
}

}  // namespace kyv
