// Part of printing: the Print dialog, which prints the chosen windows into
// one job of the print engine.

#include "printing/ui/print_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <filesystem>

#include "core/automation_state.h"
#include "core/errors.h"
#include "core/options.h"
#include "platform/qt/qt_text.h"
#include "printing/print_engine.h"
#include "printing/ui/print_preview.h"
#include "printing/ui/print_select_dialog.h"
#include "printing/ui/print_surface.h"

namespace kyv {

// Shows the Print dialog and runs the checked windows into one job of the print engine.
// PrintWindows holds each window's hooks by slot; FormActivate uses them to enable and check the
// boxes, SelectionBoxClick changes the flags behind the three-state boxes, and OKBtnClick prints
// in the order of kBoxes. Preview takes the same path with PrintToPreview set and runs the whole
// job again after Back. The choices are kept in shared state outside the dialog, such as
// PrintState and SavedPrintChoice.
std::array<TPrintWindowHooks, 11> PrintWindows;
std::function<std::string()> PrintModelFileName;

std::string AskPdfFileNameDialog(QWidget* owner) {
  // A first PDF goes beside the model, named after it, not into the folder
  // the program happened to start from.
  std::string start = PrintTarget.PdfFileName;
  if (start.empty() && PrintModelFileName) {
    // A model without a file name gives an empty path, and the file dialog then starts without a
    // suggestion.
    const std::filesystem::path model(PrintModelFileName());
    if (!model.empty()) start = std::filesystem::path(model).replace_extension(".pdf").string();
  }
  QFileDialog dialog(owner, "Print to PDF file", PathToQString(start), "PDF files (*.pdf)");
  // The program's own dialog, as for Save As, so that a name typed without
  // an extension gets ".pdf" on every desktop and the overwrite question
  // names the file that will be written.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix("pdf");
  dialog.setObjectName("PdfFileDialog");
  // An empty result means cancelled, and OKBtnClick then returns before starting a job.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
  return PathFromQString(dialog.selectedFiles().front());
}

// A variable, so that another way of asking can be installed. If it is left empty, OKBtnClick
// treats it like a cancelled question.
std::function<std::string(QWidget*)> AskPdfFileName = AskPdfFileNameDialog;

namespace {

// Slot is the index into PrintWindows, Boxes and SavedPrintChoice. Macro is the word added to the
// recorded line, its leading space separating it from the word before.
struct TBoxSpec {
  const char* Caption;
  int Slot;
  const char* Macro;
};

// In the order a run prints them.
constexpr TBoxSpec kBoxes[] = {
    {"Diagram", 7, " Diag"},          {"Equations", 1, " Equ"},
    {"Formatted Equations", 5, " For"}, {"Solution", 2, " Sol"},
    {"Arrays", 8, " Arr"},            {"Residuals", 3, " Res"},
    {"Parametric Tables", 4, " PAR"}, {"Lookup Tables", 6, " LOOK"},
    {"Integral Tables", 10, " Int"},  {"Plots", 9, " PLOT"},
};

// A hook that is not installed counts as false.
bool Call(const std::function<bool()>& f) { return f && f(); }

}  // namespace

TPrintDlg::TPrintDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Print");
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Printer"));
  PrinterListBox = new QComboBox;
  top->addWidget(PrinterListBox, 1);
  top->addWidget(new QLabel("Copies:"));
  SpinCopy = new QSpinBox;
  SpinCopy->setRange(1, 999);
  SpinCopy->setValue(1);
  top->addWidget(SpinCopy);
  layout->addLayout(top);

  auto* grid = new QGridLayout;
  int i = 0;
  for (const TBoxSpec& entry : kBoxes) {
    auto* box = new QCheckBox(entry.Caption);
    Boxes[static_cast<std::size_t>(entry.Slot)] = box;
    // These boxes stand for lists of items and need the third state for "some". They listen to
    // clicked, which Qt does not emit for changes made in code, so ShowItemsState can set a box
    // without opening its list.
    if (entry.Slot == 2 || entry.Slot == 4 || entry.Slot == 6 || entry.Slot == 7 || entry.Slot == 9) {
      box->setTristate(true);
      const int slot = entry.Slot;
      connect(box, &QCheckBox::clicked, this, [this, slot] { SelectionBoxClick(slot); });
    }
    // Fills the grid column by column, five boxes to each: the seventh box, i = 6, goes to row 1,
    // column 1.
    grid->addWidget(box, i % 5, i / 5);
    ++i;
  }
  layout->addLayout(grid);

  auto* options = new QHBoxLayout;
  PageB = new QCheckBox("Page breaks");
  PrintColorCB = new QCheckBox("Print in color");
  PrintColorCB->setChecked(Options.PrintInColor != 0);
  options->addWidget(PageB);
  options->addWidget(PrintColorCB);
  layout->addLayout(options);

  auto* range = new QGroupBox("Page Range");
  auto* rangeLayout = new QHBoxLayout(range);
  AllRB = new QRadioButton("All");
  AllRB->setChecked(true);
  PagesRB = new QRadioButton("Pages");
  PageRangeEdit = new QLineEdit("1-99");
  PageRangeEdit->setMaxLength(255);
  rangeLayout->addWidget(AllRB);
  rangeLayout->addWidget(PagesRB);
  rangeLayout->addWidget(PageRangeEdit);
  layout->addWidget(range);
  // textEdited reports the user's typing but not setText, so filling the field in FormActivate
  // does not switch the choice to Pages.
  connect(PageRangeEdit, &QLineEdit::textEdited, this, [this] { PageRangeEditEnter(); });

  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton("Print");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel");
  PreviewButton = new QPushButton("Preview");
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(PreviewButton);
  layout->addLayout(buttons);
  // The dialog closes only after a completed run; a refused range or a cancelled file name leaves
  // it open for another try.
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewButtonClick(); });
  Progress = new TPrintProgressDlg(this);
  Progress->hide();

  PrintState.PrintPageNumber = 0;
  PrintState.PrintThisPage = true;
  PrintState.PreviewStartZoomed = false;
}

// Marks the print fonts as not made, so that a routine which checks the flag, as
// PrintResidualsReport does, makes them again.
TPrintDlg::~TPrintDlg() { PrintState.PrintFontsMade = false; }

void TPrintDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TPrintDlg::FormActivate() {
  PrintState.PreviewTargetPage = 0;
  if (!PrintState.PageRangeText.empty()) PageRangeEdit->setText(ToQString(PrintState.PageRangeText));
  (PrintState.PrintAllPages ? AllRB : PagesRB)->setChecked(true);
  PrinterListBox->clear();
  for (const std::string& name : PrinterNames()) PrinterListBox->addItem(QString::fromStdString(name));
  if (PrintTarget.PrinterName.empty()) PrintTarget.PrinterName = DefaultPrinterName();
  PrinterListBox->setCurrentText(QString::fromStdString(PrintTarget.PrinterName));
  // While this is set, SelectionBoxClick only redraws a box from its flags.
  Activating = true;
  PrintState.PrintToPreview = false;
  // False after a completed preview, so that showing the dialog again keeps the boxes as the user
  // left them.
  if (RefreshChoices) {
    for (int slot = 1; slot <= 10; ++slot) {
      QCheckBox* box = Boxes[static_cast<std::size_t>(slot)];
      const TPrintWindowHooks& w = PrintWindows[static_cast<std::size_t>(slot)];
      // OKBtnClick skips disabled boxes, so a window that does not exist or has no print routine
      // is never called.
      if (!w.Print || !Call(w.Exists)) {
        box->setChecked(false);
        box->setEnabled(false);
        continue;
      }
      box->setEnabled(true);
      if (w.Caption) box->setText(ToQString(w.Caption()));
      if (w.Items) {
        // The first choice is made only while nothing has been recorded for this slot; later the
        // item flags themselves carry the selection.
        if (SavedPrintChoice[static_cast<std::size_t>(slot)] == -1 && w.FirstChoice) w.FirstChoice();
        ShowItemsState(slot);
        continue;
      }
      // The window's visibility is only the default: a saved 0 or 1 overrides it, and -1 leaves
      // it.
      bool checked = Call(w.Shown);
      const int16_t saved = SavedPrintChoice[static_cast<std::size_t>(slot)];
      if (saved == 0) checked = false;
      if (saved == 1) checked = true;
      box->setChecked(checked);
    }
  }
  Activating = false;
}

void TPrintDlg::ShowItemsState(int slot) {
  const std::vector<TSelectItem> items = PrintWindows[static_cast<std::size_t>(slot)].Items();
  std::size_t on = 0;
  for (const TSelectItem& item : items)
    if (item.Flag && *item.Flag) ++on;
  // Two flags set out of three give state 2, shown as partly checked. An item without a flag
  // counts in the total but not as set, so its list cannot show as all checked.
  const uint8_t state = SelectionStateOf(on, items.size());
  Boxes[static_cast<std::size_t>(slot)]->setCheckState(
      state == 0 ? Qt::Unchecked : state == 1 ? Qt::Checked : Qt::PartiallyChecked);
}

void TPrintDlg::SelectionBoxClick(int slot) {
  const TPrintWindowHooks& w = PrintWindows[static_cast<std::size_t>(slot)];
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // Qt has already changed the box when this runs, so an ignored click must have its state put
  // back from the flags. Clicks within 100 ms of the last handled one are ignored.
  if (Activating || !w.Items || now - lastClickTime_ < 100) {
    if (w.Items) ShowItemsState(slot);
    return;
  }
  std::vector<TSelectItem> items = w.Items();
  if (items.size() > 1) {
    TPrintSelectDlg select(this);
    // The items are copies, but their Flag pointers still lead to the windows' own flags, which
    // ShowItemsState reads again below.
    select.Items = items;
    select.ListKind = slot;
    select.TableKind = slot == 4 ? 1 : slot == 6 ? 2 : 0;
    select.exec();
  } else if (items.size() == 1 && items[0].Flag) {
    *items[0].Flag = *items[0].Flag ? 0 : 1;
  }
  ShowItemsState(slot);
  // Taken again here, since the list dialog may have been open for a long time and the 100 ms
  // count from its closing.
  lastClickTime_ = QDateTime::currentMSecsSinceEpoch();
}

void TPrintDlg::PageRangeEditEnter() { PagesRB->setChecked(true); }

void TPrintDlg::CancelBtnClick() {
  RefreshChoices = true;
  reject();
}

void TPrintDlg::PreviewButtonClick() {
  PrintState.PrintToPreview = true;
  // OKBtnClick sets RefreshChoices to true when it succeeds, so it can be cleared only afterwards.
  if (OKBtnClick()) RefreshChoices = false;
}

void TPrintDlg::AbortPrinting() {
  Progress->hide();
  SetRunProgress(nullptr);
  AbortPrintJob();
  PrintState.PrintJobActive = false;
  PrintState.PageBreaks = false;
  Automation.PrintingInProgress = false;
}

bool TPrintDlg::OKBtnClick() {
  PrintTarget.PrinterName = PrinterListBox->currentText().toStdString();
  // Refuses a second start while a run is still going.
  if (Automation.PrintingInProgress) return false;
  PrintState.PrintAllPages = AllRB->isChecked();
  PrintState.PageRangeText.clear();
  if (PagesRB->isChecked()) {
    PrintState.PageRangeText = PageRangeEdit->text().left(255).toStdString();
    ClearError();
    // Called for the error it may leave, not for its answer. PrintAllPages must already be false,
    // or the call would return before reading the text.
    PageInRange(1);
    if (Err.CalcErrorCode != 0) {
      // Without this, pressing Print after a refused preview would open the preview again, as only
      // the Preview button sets the flag.
      PrintState.PrintToPreview = false;
      ShowMessageBox(Err.CalcErrorText, 0, true);
      ClearError();
      return false;
    }
  }
  if (PrintTarget.PrinterName == kPdfPrinterName && !PrintState.PrintToPreview) {
    const std::string file = AskPdfFileName ? AskPdfFileName(this) : std::string();
    if (file.empty()) return false;
    PrintTarget.PdfFileName = file;
  }
  PrintState.PrintCopies = SpinCopy->value();
  Options.PrintInColor = PrintColorCB->isChecked() ? 1 : 0;

  Progress->move(parentWidget() ? parentWidget()->geometry().center() - QPoint(108, 45)
                                 : QPoint(100, 100));
  // A preview takes a while to render its first page too: the box says so
  // until the page is shown.
  Progress->show();
  SetRunProgress(Progress);
  const bool preview = PrintState.PrintToPreview;
  const std::string title = PrintTitleFor(PrintModelFileName ? PrintModelFileName() : std::string());
  std::string macro;
  while (true) {
    // EndPrintJob clears this flag, so a run repeated after Back takes it from the copy made
    // before the loop.
    PrintState.PrintToPreview = preview;
    PrintState.PreviewAction = 0;
    Automation.PrintingInProgress = true;
    ClearError();
    if (!BeginPrintJob(title, PrintState.PrintCopies)) {
      ShowMessageBox(GetMessageText(Err.CalcErrorCode), 0, true);
      ClearError();
      AbortPrinting();
      return false;
    }
    const bool breaks = PageB->isChecked();
    PrintState.PageBreaks = breaks;
    // Started afresh in each pass, so that a repeated run does not add its words twice.
    macro = "PRINT ";
    bool printed = false;
    for (const TBoxSpec& entry : kBoxes) {
      const bool abort = AbortRequested ? AbortRequested() : Progress->Aborted();
      if (abort) break;
      const auto slot = static_cast<std::size_t>(entry.Slot);
      // Each box reached is first recorded as not printed. After an abort the boxes not reached
      // keep their earlier record.
      SavedPrintChoice[slot] = 0;
      QCheckBox* box = Boxes[slot];
      if (!box->isEnabled() || box->checkState() == Qt::Unchecked) continue;
      SavedPrintChoice[slot] = 1;
      // The first window needs no break, as BeginPrintJob has already opened a page with its
      // header.
      if (printed && breaks) NewPrintPage();
      // The page break may just have shown a page that the user left. Going on with the loop
      // instead of leaving it still records the choice for the remaining boxes.
      if (PrintState.PreviewAction > 1) continue;
      PrintWindows[slot].Print();
      AdvancePrintLine(1);
      if ((entry.Slot == 4 || entry.Slot == 6 || entry.Slot == 9) && PrintWindows[slot].Items) {
        // A macro's PAR, LOOK and PLOT name one table or plot each, by its
        // number.
        const std::vector<TSelectItem> items = PrintWindows[slot].Items();
        // With the first and third plots selected this adds " PLOT1 PLOT3".
        for (std::size_t k = 0; k < items.size(); ++k)
          if (items[k].Flag && *items[k].Flag) macro += entry.Macro + std::to_string(k + 1);
      } else if (entry.Slot == 2 && PrintWindows[slot].Items) {
        // One " Sol" for each tab printed, though a macro's SOL prints the
        // main tab.
        for (const TSelectItem& tab : PrintWindows[slot].Items())
          if (tab.Flag && *tab.Flag) macro += entry.Macro;
      } else {
        macro += entry.Macro;
      }
      printed = true;
    }
    const bool back = PrintState.PreviewAction == kPreviewBack;
    if (TPreviewDlg* shown = ActivePreview()) {
      // EndPrintJob shows the last page, and after it there is no page for Next to go to.
      shown->NextBtn->setEnabled(false);
      // Carries the zoom over to the run that follows Back.
      if (back) PrintState.PreviewStartZoomed = shown->Zoomed;
    }
    EndPrintJob();
    PrintState.PageBreaks = false;
    if (!back) break;
    // After showing a page the engine has already counted the next one: Back on page 3 leaves the
    // number at 4, and 4 - 2 targets page 2. Back on page 1 gives 0, raised to 1 because a target
    // of 0 means every page.
    PrintState.PreviewTargetPage = std::max(1, PrintState.PrintPageNumber - 2);
  }
  Progress->hide();
  SetRunProgress(nullptr);
  // Recorded after the loop, so going back in the preview still leaves one line.
  if (Automation.MacroRecording) RecordMacroLine(macro);
  Automation.PrintingInProgress = false;
  PrintState.PrintJobActive = false;
  RefreshChoices = true;
  return true;
}

}  // namespace kyv
