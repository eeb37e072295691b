// Part of printing: the check-list dialog for items to print or library files
// to load at start-up.

#include "printing/ui/print_select_dialog.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/app_state.h"
#include "core/files.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/fixed_dialog.h"

namespace kyv {

// Shows a list of check boxes and stores the result either in the selection flags of the caller's
// items or, for the library kind, in the library list file. ListKind and Items must be set before
// the window becomes active, because each activation refills the list through FormActivate. That
// step also backs up the current flags. OK writes the boxes to the flags and Cancel puts the
// backup back; both then leave an all, some or none summary in SelectionState, except for the
// library kind.
TPrintSelectDlg::TPrintSelectDlg(QWidget* parent) : QDialog(parent) {
  KeepResizable(*this);
  QFont f = font();
  f.setBold(true);
  setFont(f);
  ListBox = new QListWidget(this);
  OKBtn = new QPushButton("OK", this);
  AllButton = new QPushButton("All", this);
  NoneButton = new QPushButton("None", this);
  CancelBtn = new QPushButton("Cancel", this);
  OKBtn->setDefault(true);
  OKBtn->setFocus();
  ListBox->setGeometry(6, 5, 319, 96);
  OKBtn->setGeometry(12, 109, 77, 27);
  AllButton->setGeometry(110, 112, 50, 23);
  NoneButton->setGeometry(179, 112, 50, 23);
  CancelBtn->setGeometry(242, 109, 77, 27);
  // A click on the text toggles the item as a click on its box does; a click
  // on the box (which has toggled it already) is not toggled twice.
  connect(ListBox, &QListWidget::itemChanged, this, [this] { lastCheckClick_.start(); });
  connect(ListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // The toggle below fires itemChanged too and restarts the timer, so a second click on the text
    // within 100 ms is ignored.
    if (lastCheckClick_.isValid() && lastCheckClick_.elapsed() < 100) return;
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  });
  connect(OKBtn, &QPushButton::clicked, this, &TPrintSelectDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TPrintSelectDlg::CancelBtnClick);
  connect(AllButton, &QPushButton::clicked, this, &TPrintSelectDlg::AllButtonClick);
  connect(NoneButton, &QPushButton::clicked, this, &TPrintSelectDlg::NoneButtonClick);
}

int TPrintSelectDlg::Ppi() const {
  const QScreen* s = screen();
  return s ? static_cast<int>(s->logicalDotsPerInch()) : 96;
}

bool TPrintSelectDlg::event(QEvent* e) {
  // Coming back to the dialog discards unconfirmed checks: the list is
  // filled again from the stored selection.
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(e);
}

void TPrintSelectDlg::FormActivate() {
  const int ppi = Ppi();
  // Sizes are given for 96 dots per inch and scaled: at 144 the minimum of 340 x 168 becomes 510 x
  // 252.
  setMinimumSize(ppi * 340 / 96, ppi * 168 / 96);
  // Only ever grows the window, so a larger size chosen by the user survives the next activation.
  resize(std::max(width(), ppi * 340 / 96), std::max(height(), ppi * 168 / 96));
  ListBox->clear();
  lastCheckClick_.invalidate();
  items_.clear();
  SelectedAtOpen = 0;
  const char* caption = "";
  if (ListKind == kLibraryListKind) {
    setWindowTitle("Indicate files in \\USERLIB that automatically load");
    // Without a list file the list simply stays empty.
    std::ifstream in(LibraryListFile(AppState.ProgramDir));
    if (in) {
      std::stringstream text;
      text << in.rdbuf();
      for (const TLibraryItem& item : ParseLibraryList(text.str(), AppState.ProgramDir)) {
        auto* row = new QListWidgetItem(ToQString(item.Name), ListBox);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(item.Load ? Qt::Checked : Qt::Unchecked);
      }
    }
    return;
  }
  switch (ListKind) {
    case 2: caption = "Select Solution Windows to print"; break;
    case 4: caption = "Select Parametric Tables to print"; break;
    case 6: caption = "Select Lookup Tables to print"; break;
    case 7: caption = "Select Diagram Windows to print"; break;
    case 9: caption = "Select Plots to print"; break;
    case 10: caption = "Select Integral Tables to print"; break;
    default: break;
  }
  setWindowTitle(caption);
  // A copy of the list, but its Flag and Saved pointers still lead to the caller's data, so OK and
  // Cancel write through them.
  if (ListKind >= 0 && ListKind <= 10) items_ = Items;
  if (ListKind == 10) savedIntegral_ = IntegralTableSelection;
  for (TSelectItem& item : items_) {
    // An item without a flag is shown unchecked, and its box is not stored by OK.
    const bool on = item.Flag && *item.Flag;
    if (on) ++SelectedAtOpen;
    // The backup Cancel restores. It is taken at every activation, which is harmless because the
    // flags change only on OK.
    if (item.Saved && item.Flag) *item.Saved = *item.Flag;
    auto* row = new QListWidgetItem(ToQString(item.Text), ListBox);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
}

std::size_t TPrintSelectDlg::CheckedCount() const {
  std::size_t n = 0;
  for (int i = 0; i < ListBox->count(); ++i)
    if (ListBox->item(i)->checkState() == Qt::Checked) ++n;
  return n;
}

void TPrintSelectDlg::CheckAll(bool checked) {
  for (int i = 0; i < ListBox->count(); ++i)
    ListBox->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TPrintSelectDlg::AllButtonClick() { CheckAll(true); }
void TPrintSelectDlg::NoneButtonClick() { CheckAll(false); }

void TPrintSelectDlg::OKBtnClick() {
  if (ListKind == kLibraryListKind) {
    std::vector<TLibraryItem> items;
    for (int i = 0; i < ListBox->count(); ++i)
      items.push_back({ListBox->item(i)->text().toStdString(),
                       ListBox->item(i)->checkState() == Qt::Checked});
    const std::string file = LibraryListFile(AppState.ProgramDir);
    std::error_code ec;
    // Must come before the write, which needs the folder. With ec a failure here does not throw.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    WriteFileAtomically(file, LibraryListText(items, AppState.ProgramDir));
    accept();
    return;
  }
  const std::size_t rows = static_cast<std::size_t>(ListBox->count());
  std::size_t limit = rows;
  // Only the first kMaxIntegralSelection integral tables are stored; rows beyond that keep their
  // old flags.
  if (ListKind == 10) limit = std::min(rows, kMaxIntegralSelection);
  std::size_t checked = 0;
  // Row i belongs to items_[i], so the list must keep the order in which FormActivate filled it.
  for (std::size_t i = 0; i < limit && i < items_.size(); ++i) {
    const bool on = ListBox->item(static_cast<int>(i))->checkState() == Qt::Checked;
    if (items_[i].Flag) *items_[i].Flag = on ? 1 : 0;
    if (on) ++checked;
  }
  if (ListKind == 10) SelectedAtOpen = static_cast<int32_t>(checked);
  SelectionState = SelectionStateOf(CheckedCount(), rows);
  accept();
}

void TPrintSelectDlg::CancelBtnClick() {
  for (TSelectItem& item : items_)
    if (item.Saved && item.Flag) *item.Flag = *item.Saved;
  if (ListKind == 10) {
    const std::size_t n = std::min(items_.size(), kMaxIntegralSelection);
    // The selection is counted from 1 and entry 0 is left alone: three items within the limit
    // restore entries 1 to 3.
    for (std::size_t k = 1; k <= n; ++k) IntegralTableSelection[k] = savedIntegral_[k];
  }
  // Uses the count from when the list was filled, not the boxes as they stand. Opened with 2 of 5
  // checked and cancelled with 4 checked, the state is that of 2 of 5.
  if (ListKind != kLibraryListKind)
    SelectionState = SelectionStateOf(static_cast<std::size_t>(SelectedAtOpen),
                                      static_cast<std::size_t>(ListBox->count()));
  reject();
}

// Gives the extra space to the list and moves the buttons below it; their horizontal positions
// stay. At 96 dots per inch a 340 x 168 window gets a 320 x 101 list, and OK stands at 5 + 101 + 5
// = 111.
void TPrintSelectDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int ppi = Ppi();
  const int w = std::max(width(), ppi * 340 / 96);
  const int h = std::max(height(), ppi * 168 / 96);
  ListBox->resize(w - ppi * 20 / 96, (h * 96 / ppi - 67) * ppi / 96);
  const int top = ListBox->y() + ListBox->height() + ppi * 5 / 96;
  OKBtn->move(OKBtn->x(), top);
  CancelBtn->move(CancelBtn->x(), top);
  // These two are 4 pixels lower in height than OK and Cancel (23 against 27), so 2 pixels down
  // centres them in the row.
  AllButton->move(AllButton->x(), top + 2);
  NoneButton->move(NoneButton->x(), top + 2);
}

}  // namespace kyv
