// The Tables menu's dialogs, each bound to a model of the table commands and
// made for one use by its command.

#include "tables/ui/table_command_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app_state.h"
#include "platform/qt/qt_text.h"
#include "tables/table_cells.h"
#include "tables/table_edit.h"
#include "tables/ui/table_dialogs.h"

namespace kyv {

namespace {

// The object name repeats the member's name, so a control can be found with findChild. The owner
// is the Qt parent and deletes the button, so no caller frees it.
QPushButton* Button(QWidget* owner, const char* name, const QString& text) {
  auto* b = new QPushButton(text, owner);
  b->setObjectName(name);
  return b;
}

// Returning W* rather than QWidget* lets a control be created, named and assigned to its typed
// member in one expression. Ownership stays with the parent passed to the widget's constructor.
template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// Refills a box from the model without telling the dialog. Without the blocker, clear(), the first
// addItem() and setCurrentIndex() would each emit currentIndexChanged, and a handler would take
// the refill for a choice by the user. A current of -1 leaves the box with nothing chosen.
void FillCombo(QComboBox* box, const std::vector<std::string>& items, int32_t current) {
  const QSignalBlocker block(box);
  box->clear();
  for (const auto& s : items) box->addItem(ToQString(s));
  box->setCurrentIndex(current);
}

}  // namespace

// ---- The variable lists ---------------------------------------------------------------

TVarListWidget::TVarListWidget(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  // Copy matters here: after a drag that ends as a move, Qt's item view removes the dragged rows
  // from the source by itself. The rows must stay until the model has changed and the lists are
  // rebuilt from it.
  setDefaultDropAction(Qt::CopyAction);
}

// source() is null for a drag from another application, and the cast gives null for other widgets,
// so both are refused. Which of the two lists it came from is sorted out later, in the Dropped
// callbacks.
void TVarListWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (qobject_cast<TVarListWidget*>(event->source())) event->acceptProposedAction();
  else event->ignore();
}

// Qt asks again as the pointer moves, and the base class would judge by its own drop rules, so the
// same test is repeated here.
void TVarListWidget::dragMoveEvent(QDragMoveEvent* event) {
  if (qobject_cast<TVarListWidget*>(event->source())) event->acceptProposedAction();
  else event->ignore();
}

// The base class is not called, so Qt inserts no items. The drop is only reported through Dropped,
// and the dialog changes its model and redraws.
void TVarListWidget::dropEvent(QDropEvent* event) {
  auto* source = qobject_cast<TVarListWidget*>(event->source());
  if (!source) {
    event->ignore();
    return;
  }
  QListWidgetItem* under = itemAt(event->position().toPoint());
  // A drop on blank space counts as a drop on the last row: with 5 rows, below them gives 4. In an
  // empty list it gives -1, so a receiver must be ready for that.
  const int32_t row = under ? this->row(under) : count() - 1;
  // The lists are rebuilt after the drag has ended, never inside it.
  event->setDropAction(Qt::CopyAction);
  // accept() keeps the copy action set just above; acceptProposedAction() would put the proposed
  // action back, which could be a move.
  event->accept();
  if (Dropped) {
    // The callback is copied into the lambda, so the delayed call does not depend on the member
    // still holding it. Passing this as the timer's context cancels the call if the list is
    // destroyed first.
    auto dropped = Dropped;
    QTimer::singleShot(0, this, [dropped, source, row] { dropped(source, row); });
  }
}

// ---- New Parametric Table / Insert/Delete Vars ----------------------------------------

TNewTableDlg::TNewTableDlg(bool insertMode, bool tableChoiceEnabled, int32_t insertPosition,
                           QWidget* parent)
    : QDialog(parent) {
  // One window serves two commands. Both sets of controls are built in either mode, then the model
  // is opened and the set that does not apply is hidden. The signals are connected last, after the
  // first fill.
  setObjectName("NewTableDlg");
  Label1 = Named(new QLabel("Variables in equations", this), "Label1");
  VarList = Named(new TVarListWidget(this), "VarList");
  DstLabel = Named(new QLabel("Variables in table", this), "DstLabel");
  TableList = Named(new TVarListWidget(this), "TableList");
  IncludeBtn = Button(this, "IncludeBtn", "Add >");
  IncludeBtn->setText("Add");
  ExcludeBtn = Button(this, "ExcludeBtn", "Remove");
  ShowArrayVars = Named(new QCheckBox("Show Array Variables", this), "ShowArrayVars");
  TableNameNewL = Named(new QLabel("Table Name", this), "TableNameNewL");
  TableNameEdit = Named(new QLineEdit(this), "TableNameEdit");
  RunsLabel = Named(new QLabel("No. of Runs", this), "RunsLabel");
  SpinRuns = Named(new QSpinBox(this), "SpinRuns");
  SpinRuns->setRange(1, kMaxParametricRuns);
  SpinRuns->setValue(10);
  TableNameInsertL = Named(new QLabel("Table Name", this), "TableNameInsertL");
  TableNameBox = Named(new QComboBox(this), "TableNameBox");
  OKBtn = Button(this, "OKBtn", "OK");
  CancelBtn = Button(this, "CancelBtn", "Cancel");
  OKBtn->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(TableNameNewL, 0, 0);
  grid->addWidget(TableNameEdit, 0, 1);
  // These two share the grid cells of the new-table name controls. That works because insertMode
  // shows one pair and hides the other.
  grid->addWidget(TableNameInsertL, 0, 0);
  grid->addWidget(TableNameBox, 0, 1);
  grid->addWidget(RunsLabel, 0, 2);
  grid->addWidget(SpinRuns, 0, 3);
  grid->addWidget(Label1, 1, 0, 1, 2);
  grid->addWidget(DstLabel, 1, 2, 1, 2);
  grid->addWidget(VarList, 2, 0, 1, 2);
  grid->addWidget(TableList, 2, 2, 1, 2);
  auto* moves = new QHBoxLayout;
  moves->addWidget(IncludeBtn);
  moves->addWidget(ExcludeBtn);
  moves->addWidget(ShowArrayVars);
  grid->addLayout(moves, 3, 0, 1, 4);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  grid->addLayout(buttons, 4, 0, 1, 4);
  // Tab walks the dialog as it reads, row by row, not in the order the controls were made.
  QWidget* const order[] = {TableNameEdit, TableNameBox, SpinRuns, VarList, TableList,
                            IncludeBtn, ExcludeBtn, ShowArrayVars, OKBtn, CancelBtn};
  // Each call links one neighbouring pair, so the loop starts at 1 and ten controls make nine
  // links. The name edit and the name box can both be in the chain because Tab passes over hidden
  // widgets.
  for (std::size_t k = 1; k < std::size(order); ++k)
    QWidget::setTabOrder(order[k - 1], order[k]);

  // This has to come before the caption, the names and the lists are read below, as they are taken
  // from the model it fills.
  NewTableOpen(Model, insertMode, tableChoiceEnabled, insertPosition);
  setWindowTitle(ToQString(Model.Caption));
  TableNameNewL->setVisible(!insertMode);
  TableNameEdit->setVisible(!insertMode);
  RunsLabel->setVisible(!insertMode);
  SpinRuns->setVisible(!insertMode);
  TableNameInsertL->setVisible(insertMode);
  TableNameBox->setVisible(insertMode);
  if (insertMode) {
    FillCombo(TableNameBox, Model.TableNames, Model.TableChoice);
    // When the caller has fixed the table, the box still shows which one it is but cannot be
    // changed.
    TableNameBox->setEnabled(tableChoiceEnabled);
  } else {
    TableNameEdit->setText(ToQString(Model.TableName));
  }
  // Called before the connections are made, so the first fill reaches no handler; ShowLists sets
  // the buttons' state itself.
  ShowLists();

  connect(IncludeBtn, &QPushButton::clicked, this, &TNewTableDlg::IncludeBtnClick);
  connect(ExcludeBtn, &QPushButton::clicked, this, &TNewTableDlg::ExcludeBtnClick);
  connect(ShowArrayVars, &QCheckBox::clicked, this, &TNewTableDlg::ShowArrayVarsClick);
  connect(TableNameBox, &QComboBox::currentIndexChanged, this, &TNewTableDlg::TableNameBoxChange);
  connect(OKBtn, &QPushButton::clicked, this, &TNewTableDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TNewTableDlg::CancelBtnClick);
  // Escape and the close box cancel as the Cancel button does.
  connect(this, &QDialog::rejected, this, [this] { NewTableCancel(Model); });
  // The first press of a plain double-click has already selected the item, so the button's handler
  // finds it in the selection. The lambda drops the item argument, which the handler does not
  // take.
  connect(VarList, &QListWidget::itemDoubleClicked, this, [this] { IncludeBtnClick(); });
  connect(TableList, &QListWidget::itemDoubleClicked, this, [this] { ExcludeBtnClick(); });
  // Enter on the equations' variables takes the chosen ones into the table,
  // as a double-click does; with none chosen (those wanted are in) and
  // elsewhere it is the default button's.
  for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
    new QShortcut(
        QKeySequence(key), VarList,
        [this] {
          // The shortcut takes the key before the dialog can pass it to the default button, so the
          // OK case has to be carried out here by hand.
          if (!VarList->selectedItems().isEmpty())
            IncludeBtnClick();
          else if (OKBtn->isEnabled())
            OKBtn->click();
        },
        Qt::WidgetShortcut);
  // A click in one list clears the other's selection.
  connect(VarList, &QListWidget::itemPressed, this, [this] { TableList->clearSelection(); });
  // itemPressed comes from the mouse and not from setSelected(), so ShowLists can restore
  // selections in both lists without one clearing the other.
  connect(TableList, &QListWidget::itemPressed, this, [this] { VarList->clearSelection(); });
  // While ShowLists runs, one list may be new and the other still old. Reading the selection back
  // at that point would write stale flags over the model's, hence the test of filling_.
  for (QListWidget* list : {static_cast<QListWidget*>(VarList), static_cast<QListWidget*>(TableList)})
    connect(list, &QListWidget::itemSelectionChanged, this, [this] {
      if (!filling_) EnableButtons();
    });
  // A drop from the table's list means Remove. The row is ignored, and a drop of this list on
  // itself does nothing.
  VarList->Dropped = [this](QListWidget* source, int32_t) {
    if (source == TableList) ExcludeBtnClick();
  };
  // A drop from the other list is the same as Add, and the row it landed on is not used. A drop
  // from this list itself moves a variable to that row.
  TableList->Dropped = [this](QListWidget* source, int32_t row) {
    if (source == VarList) {
      IncludeBtnClick();
    } else if (source == TableList) {
      ReadSelection();
      // A single selected row is the one that moves; otherwise the current row does. With row 2
      // alone selected and a drop on row 5, the model is asked to move 2 to 5. With no current
      // row, from is -1.
      int32_t from = TableList->currentRow();
      const auto selected = TableList->selectedItems();
      if (selected.size() == 1) from = TableList->row(selected.front());
      NewTableMoveWithin(Model, from, row);
      ShowLists();
    }
  };
}

// Rebuilds both lists from the model, which is the master copy. Handlers change the model and then
// call this; they do not edit list items directly. Row i of a list stands for element i of the
// model's vector, and ReadSelection depends on that.
void TNewTableDlg::ShowLists() {
  filling_ = true;
  auto fill = [](QListWidget* list, const std::vector<TVarItem>& items) {
    list->clear();
    for (const auto& v : items) {
      auto* item = new QListWidgetItem(ToQString(v.Name), list);
      item->setData(Qt::UserRole, v.Index);
      // The item must already belong to a list for this to take effect, which is why it is
      // constructed with the list as its parent. The list then owns it.
      item->setSelected(v.Selected);
    }
  };
  fill(VarList, Model.VarList);
  fill(TableList, Model.TableList);
  // The flag is dropped before EnableButtons, whose one call replaces the selection signals
  // ignored during the fill. By now both lists match the model, so reading them back changes
  // nothing.
  filling_ = false;
  EnableButtons();
}

// Copies the highlighted rows into the model by position. Both limits are tested so that a list
// and its vector of different lengths cannot lead to an index past either end.
void TNewTableDlg::ReadSelection() {
  for (int i = 0; i < VarList->count() && i < static_cast<int>(Model.VarList.size()); ++i)
    Model.VarList[i].Selected = VarList->item(i)->isSelected();
  for (int i = 0; i < TableList->count() && i < static_cast<int>(Model.TableList.size()); ++i)
    Model.TableList[i].Selected = TableList->item(i)->isSelected();
}

// The selection is read first because the three questions are put to the model, not to the
// widgets.
void TNewTableDlg::EnableButtons() {
  ReadSelection();
  OKBtn->setEnabled(Model.OKEnabled());
  IncludeBtn->setEnabled(Model.AddEnabled());
  ExcludeBtn->setEnabled(Model.RemoveEnabled());
}

// Serves the button, a double-click, Enter and a drop on the table's list. The order is fixed:
// take the selection from the screen, change the model, redraw. Redrawing first would lose a
// selection not yet read.
void TNewTableDlg::IncludeBtnClick() {
  ReadSelection();
  NewTableAdd(Model);
  ShowLists();
}

void TNewTableDlg::ExcludeBtnClick() {
  ReadSelection();
  NewTableRemove(Model);
  ShowLists();
}

// clicked is sent after the box has changed, so isChecked() is already the new state.
void TNewTableDlg::ShowArrayVarsClick() {
  ReadSelection();
  NewTableShowArrayVars(Model, ShowArrayVars->isChecked());
  ShowLists();
}

// The selection is not read here, as EnableButtons has been copying it to the model at each
// change. FillCombo blocks the box's signals, so this runs for a real choice and not for the first
// fill.
void TNewTableDlg::TableNameBoxChange(int index) {
  NewTableChooseTable(Model, index);
  ShowLists();
}

// The name and the number of runs are held only by their controls until now, so they are copied
// just before the model acts. In insert mode those controls are hidden but are still read.
void TNewTableDlg::OKBtnClick() {
  ReadSelection();
  Model.TableName = FromQString(TableNameEdit->text());
  Model.Runs = SpinRuns->value();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TNewTableResult r = NewTableOK(Model);
  // Override cursors form a stack, so each set needs its restore. It is undone before the result
  // is looked at, so that no return below leaves the wait cursor on.
  QApplication::restoreOverrideCursor();
  if (r == TNewTableResult::EmptyName) {
    TableNameEdit->setFocus();
    return;
  }
  // A result other than Done keeps the window open with the user's choices intact.
  if (r == TNewTableResult::Done) accept();
}

// Only rejects: the rejected signal runs NewTableCancel, as it does for Escape. Calling the
// model's cancel here as well would run it twice.
void TNewTableDlg::CancelBtnClick() { reject(); }

// ---- Insert/Delete Runs and Lookup rows ------------------------------------------------

TInsertRunsDlg::TInsertRunsDlg(int32_t kind, QWidget* parent) : QDialog(parent) {
  setObjectName("InsertRunsDlg");
  // Wide enough for the whole caption.
  setMinimumWidth(420);
  // Opened before the controls are made, because the caption and several control texts come from
  // the model.
  InsertRunsOpen(Model, kind);
  setWindowTitle(ToQString(Model.Caption));
  TableIDBox = Named(new QComboBox(this), "TableIDBox");
  InsertButton = Named(new QRadioButton(ToQString(Model.InsertText), this), "InsertButton");
  DeleteButton = Named(new QRadioButton(ToQString(Model.DeleteText), this), "DeleteButton");
  // This button and the next start without text; ShowTexts supplies it, since the wording is asked
  // from the model anew after each choice.
  Attop = Named(new QRadioButton(this), "Attop");
  Atbottom = Named(new QRadioButton(this), "Atbottom");
  AfterRow = Named(new QRadioButton(ToQString(Model.AfterText), this), "AfterRow");
  AfterRowEdit = Named(new QSpinBox(this), "AfterRowEdit");
  AfterRowEdit->setRange(0, 8999);
  Number = Named(new QLabel(ToQString(Model.CountText), this), "Number");
  RowsEdit = Named(new QSpinBox(this), "RowsEdit");
  RowsEdit->setRange(1, 8999);
  OKBtn = Button(this, "OKBtn", "OK");
  CancelBtn = Button(this, "CancelBtn", "Cancel");
  OKBtn->setDefault(true);

  // Radio buttons exclude others under the same parent. The layouts of the two group boxes
  // reparent them, which splits action from place; left together on the dialog, choosing a place
  // would uncheck Insert or Delete.
  auto* action = new QGroupBox(this);
  auto* actionLayout = new QVBoxLayout(action);
  actionLayout->addWidget(InsertButton);
  actionLayout->addWidget(DeleteButton);
  auto* place = new QGroupBox(this);
  auto* placeLayout = new QGridLayout(place);
  placeLayout->addWidget(Attop, 0, 0);
  placeLayout->addWidget(Atbottom, 1, 0);
  placeLayout->addWidget(AfterRow, 2, 0);
  placeLayout->addWidget(AfterRowEdit, 2, 1);
  auto* grid = new QGridLayout(this);
  grid->addWidget(TableIDBox, 0, 0, 1, 2);
  grid->addWidget(action, 1, 0);
  grid->addWidget(place, 1, 1);
  grid->addWidget(Number, 2, 0);
  grid->addWidget(RowsEdit, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  grid->addLayout(buttons, 3, 0, 1, 2);

  FillCombo(TableIDBox, Model.TableNames, Model.TableChoice);
  (Model.Insert ? InsertButton : DeleteButton)->setChecked(true);
  (Model.Mode == pmStart ? Attop : Model.Mode == pmEnd ? Atbottom : AfterRow)->setChecked(true);
  // The ranges must be set before the values. A spin box starts with 0 to 99, so an After of 150
  // would otherwise be cut to 99 without notice.
  AfterRowEdit->setValue(Model.After);
  RowsEdit->setValue(Model.Count);
  ShowTexts();

  // clicked rather than toggled: setChecked() above does not send it, and the button that loses
  // its mark stays silent, so one choice gives one update of the model.
  connect(InsertButton, &QRadioButton::clicked, this, [this] {
    Model.Insert = true;
    ShowTexts();
  });
  connect(DeleteButton, &QRadioButton::clicked, this, [this] {
    Model.Insert = false;
    ShowTexts();
  });
  connect(Attop, &QRadioButton::clicked, this, [this] { Model.Mode = pmStart; ShowTexts(); });
  connect(Atbottom, &QRadioButton::clicked, this, [this] { Model.Mode = pmEnd; ShowTexts(); });
  connect(AfterRow, &QRadioButton::clicked, this, [this] { Model.Mode = pmAfter; ShowTexts(); });
  connect(TableIDBox, &QComboBox::currentIndexChanged, this,
          [this](int index) { InsertRunsChooseTable(Model, index); });
  connect(OKBtn, &QPushButton::clicked, this, &TInsertRunsDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TInsertRunsDlg::CancelBtnClick);
  connect(this, &QDialog::rejected, this, [this] { InsertRunsCancel(Model); });
}

// Run after each change of Insert or Mode to bring the controls in line with the model. The row
// number can be edited only when the place is "after a row".
void TInsertRunsDlg::ShowTexts() {
  Attop->setText(ToQString(Model.StartText()));
  Atbottom->setText(ToQString(Model.EndText()));
  AfterRowEdit->setEnabled(Model.Mode == pmAfter);
}

// The action, the place and the table went into the model as they were chosen, so just the two
// numbers remain to be read.
void TInsertRunsDlg::OKBtnClick() {
  Model.After = AfterRowEdit->value();
  Model.Count = RowsEdit->value();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Kept in a member so that it can still be read from the dialog after it has closed.
  Result = InsertRunsOK(Model);
  QApplication::restoreOverrideCursor();
  // A bad row number keeps the window open with the number selected, so that typing replaces it.
  // Refused also keeps it open; other results close it.
  if (Result == TReshapeResult::BadAfter) {
    AfterRowEdit->setFocus();
    AfterRowEdit->selectAll();
    return;
  }
  if (Result == TReshapeResult::Refused) return;
  accept();
}

void TInsertRunsDlg::CancelBtnClick() { reject(); }

// ---- Insert/Delete Lookup columns -------------------------------------------------------

TInsertColsDlg::TInsertColsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("InsertColsDlg");
  setMinimumWidth(420);
  setWindowTitle("Insert or Delete Lookup Table Columns");
  // Fills the table names and the starting numbers that the controls below are set from.
  InsertColsOpen(Model);
  TableIDBox = Named(new QComboBox(this), "TableIDBox");
  InsertButton = Named(new QRadioButton("Insert Columns", this), "InsertButton");
  DeleteButton = Named(new QRadioButton("Delete Columns", this), "DeleteButton");
  Attop = Named(new QRadioButton(this), "Attop");
  Atbottom = Named(new QRadioButton(this), "Atbottom");
  AfterRow = Named(new QRadioButton("After column", this), "AfterRow");
  AfterColEdit = Named(new QSpinBox(this), "AfterColEdit");
  AfterColEdit->setRange(0, 999);
  ColsEdit = Named(new QSpinBox(this), "ColsEdit");
  ColsEdit->setRange(1, 999);
  OKBtn = Button(this, "OKBtn", "OK");
  CancelBtn = Button(this, "CancelBtn", "Cancel");
  OKBtn->setDefault(true);

  auto* action = new QGroupBox(this);
  auto* actionLayout = new QVBoxLayout(action);
  actionLayout->addWidget(InsertButton);
  actionLayout->addWidget(DeleteButton);
  // A second group box for the same reason as in the runs dialog: the place buttons must not
  // exclude the action buttons.
  auto* place = new QGroupBox(this);
  auto* placeLayout = new QGridLayout(place);
  placeLayout->addWidget(Attop, 0, 0);
  placeLayout->addWidget(Atbottom, 1, 0);
  placeLayout->addWidget(AfterRow, 2, 0);
  placeLayout->addWidget(AfterColEdit, 2, 1);
  auto* grid = new QGridLayout(this);
  grid->addWidget(TableIDBox, 0, 0, 1, 2);
  grid->addWidget(action, 1, 0);
  grid->addWidget(place, 1, 1);
  grid->addWidget(new QLabel("No. of columns", this), 2, 0);
  grid->addWidget(ColsEdit, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  grid->addLayout(buttons, 3, 0, 1, 2);

  FillCombo(TableIDBox, Model.TableNames, Model.TableChoice);
  // These two are checked without asking the model, so they agree with it only as long as
  // InsertColsOpen leaves Insert true and Mode at pmStart.
  InsertButton->setChecked(true);
  Attop->setChecked(true);
  AfterColEdit->setValue(Model.After);
  ColsEdit->setValue(Model.Count);
  ShowTexts();

  connect(InsertButton, &QRadioButton::clicked, this, [this] {
    Model.Insert = true;
    ShowTexts();
  });
  connect(DeleteButton, &QRadioButton::clicked, this, [this] {
    Model.Insert = false;
    // Switching to Delete while "at the end" is chosen moves the place to the start. setChecked()
    // does not send clicked, so Model.Mode has to be set by hand along with the button.
    if (Model.Mode == pmEnd) {
      Model.Mode = pmStart;
      Attop->setChecked(true);
    }
    ShowTexts();
  });
  connect(Attop, &QRadioButton::clicked, this, [this] { Model.Mode = pmStart; ShowTexts(); });
  connect(Atbottom, &QRadioButton::clicked, this, [this] { Model.Mode = pmEnd; ShowTexts(); });
  connect(AfterRow, &QRadioButton::clicked, this, [this] { Model.Mode = pmAfter; ShowTexts(); });
  connect(TableIDBox, &QComboBox::currentIndexChanged, this,
          [this](int index) { InsertColsChooseTable(Model, index); });
  connect(OKBtn, &QPushButton::clicked, this, &TInsertColsDlg::OKBtnClick);
  // Cancel, like Escape, simply closes the window; this dialog has no cancel step in its model.
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TInsertColsDlg::ShowTexts() {
  Attop->setText(ToQString(Model.StartText()));
  Atbottom->setText(ToQString(Model.EndText()));
  AfterColEdit->setEnabled(Model.Mode == pmAfter);
}

// Works as in the runs dialog: BadAfter returns to the column number, Refused leaves the window
// open, and other results close it.
void TInsertColsDlg::OKBtnClick() {
  Model.After = AfterColEdit->value();
  Model.Count = ColsEdit->value();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Result = InsertColsOK(Model);
  QApplication::restoreOverrideCursor();
  if (Result == TReshapeResult::BadAfter) {
    AfterColEdit->setFocus();
    AfterColEdit->selectAll();
    return;
  }
  if (Result == TReshapeResult::Refused) return;
  accept();
}

// ---- Alter Parametric Table Values -----------------------------------------------------

TAlterValuesDlg::TAlterValuesDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("AlterValuesDlg");
  setMinimumWidth(480);
  setWindowTitle("Alter Parametric Table Values");
  TableNameBox = Named(new QComboBox(this), "TableNameBox");
  ListBox = Named(new QListWidget(this), "ListBox");
  SpinFirst = Named(new QSpinBox(this), "SpinFirst");
  SpinFirst->setRange(1, 99999);
  SpinLast = Named(new QSpinBox(this), "SpinLast");
  SpinLast->setRange(1, 999999);
  SetValues = Named(new QRadioButton("Set Values", this), "SetValues");
  ClearValues = Named(new QRadioButton("Clear Values", this), "ClearValues");
  FirstValueL = Named(new QLabel("First Value", this), "FirstValueL");
  FirstValue = Named(new QLineEdit(this), "FirstValue");
  LastIncBox = Named(new QComboBox(this), "LastIncBox");
  // The order is part of the meaning: the index is stored as Model.Mode, so 0 is the last value, 1
  // the increment and 2 the multiplier. The texts also serve ApplyClick's message.
  LastIncBox->addItems({"Last value", "Increment", "Multiplier"});
  IncorLast = Named(new QLineEdit(this), "IncorLast");
  OKBtn = Button(this, "OKBtn", "OK");
  Apply = Button(this, "Apply", "Apply");
  CancelBtn = Button(this, "CancelBtn", "Cancel");
  OKBtn->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(TableNameBox, 0, 0, 1, 4);
  grid->addWidget(ListBox, 1, 0, 5, 1);
  grid->addWidget(new QLabel("First Run", this), 1, 1);
  grid->addWidget(SpinFirst, 1, 2);
  grid->addWidget(new QLabel("Last Run", this), 2, 1);
  grid->addWidget(SpinLast, 2, 2);
  grid->addWidget(SetValues, 3, 1);
  grid->addWidget(ClearValues, 3, 2);
  grid->addWidget(FirstValueL, 4, 1);
  grid->addWidget(FirstValue, 4, 2);
  grid->addWidget(LastIncBox, 5, 1);
  grid->addWidget(IncorLast, 5, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(Apply);
  buttons->addWidget(CancelBtn);
  grid->addLayout(buttons, 6, 0, 1, 4);

  AlterParametricOpen(Model);
  ShowModel();

  connect(TableNameBox, &QComboBox::currentIndexChanged, this, [this](int index) {
    // A choice of table redraws from the model without reading the controls first, unlike a choice
    // of column below.
    if (filling_) return;
    AlterParametricChooseTable(Model, index);
    ShowModel();
  });
  connect(ListBox, &QListWidget::currentRowChanged, this, [this](int row) {
    // ShowModel clears and refills this very list, which changes its current row. Without the
    // flag, the handler would call itself in the middle of the refill.
    if (filling_) return;
    // Keeps the typed values and run numbers, which the redraw below would otherwise replace with
    // older ones. currentRow() is already the new row here, so Model.Column holds it before the
    // model is told of the choice.
    ReadControls();
    AlterParametricChooseColumn(Model, row);
    ShowModel();
  });
  connect(SetValues, &QRadioButton::clicked, this, [this] { EnableValues(); });
  connect(ClearValues, &QRadioButton::clicked, this, [this] { EnableValues(); });
  // The returned bool is dropped on purpose of this button: the window stays open whether the
  // values passed or not.
  connect(Apply, &QPushButton::clicked, this, [this] { ApplyClick(); });
  connect(OKBtn, &QPushButton::clicked, this, &TAlterValuesDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TAlterValuesDlg::CancelBtnClick);
  connect(this, &QDialog::rejected, this, [this] { AlterParametricCancel(Model); });
  // The column to fill is the first choice to make.
  ListBox->setFocus();
}

// Writes the whole model to the controls, the reverse of ReadControls. filling_ covers the table
// box and the column list, whose handlers would otherwise act on half-written controls.
void TAlterValuesDlg::ShowModel() {
  filling_ = true;
  FillCombo(TableNameBox, Model.TableNames, Model.TableChoice);
  ListBox->clear();
  for (const auto& c : Model.Columns) ListBox->addItem(ToQString(c));
  ListBox->setCurrentRow(Model.Column);
  SpinFirst->setValue(Model.FirstRun);
  SpinLast->setValue(Model.LastRun);
  FirstValue->setText(ToQString(Model.FirstValue));
  IncorLast->setText(ToQString(Model.IncOrLast));
  LastIncBox->setCurrentIndex(Model.Mode);
  SetValues->setEnabled(Model.SetValuesEnabled);
  (Model.SetValues ? SetValues : ClearValues)->setChecked(true);
  filling_ = false;
  // Comes last because it goes by the radio button set just above, and setChecked() does not send
  // the clicked signal that would call it.
  EnableValues();
}

// The value fields follow the Set Values button. The run numbers stay usable either way, because
// clearing also needs a range.
void TAlterValuesDlg::EnableValues() {
  const bool set = SetValues->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(FirstValueL), static_cast<QWidget*>(FirstValue),
                     static_cast<QWidget*>(IncorLast), static_cast<QWidget*>(LastIncBox)})
    w->setEnabled(set);
}

// Values are passed on as plain text and are not checked here; faults come back from
// AlterParametricApply. With no column chosen, Model.Column becomes -1.
void TAlterValuesDlg::ReadControls() {
  Model.Column = ListBox->currentRow();
  Model.FirstRun = SpinFirst->value();
  Model.LastRun = SpinLast->value();
  Model.SetValues = SetValues->isChecked();
  Model.FirstValue = FromQString(FirstValue->text());
  Model.IncOrLast = FromQString(IncorLast->text());
  Model.Mode = LastIncBox->currentIndex();
}

// Applies the controls to the table and returns true only when there was no fault, which
// OKBtnClick uses to decide whether to close.
bool TAlterValuesDlg::ApplyClick() {
  ReadControls();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TFillFault fault = AlterParametricApply(Model);
  QApplication::restoreOverrideCursor();
  // Just two faults belong to a field. Others leave bad null, so they return false below with no
  // message from here.
  QLineEdit* bad = fault == TFillFault::FirstValue ? FirstValue
                   : fault == TFillFault::IncOrLast ? IncorLast : nullptr;
  if (bad) {
    bad->setFocus();
    bad->selectAll();
    // The message names the field as the user sees it: with "Increment" chosen in the box, a fault
    // in the second field is reported as "increment".
    SayValueMissing(bad, bad == FirstValue ? std::string("first value")
                                           : FromQString(LastIncBox->currentText().toLower()));
  }
  if (fault != TFillFault::None) return false;
  // The run numbers are shown again from the model, so the screen has whatever range it holds
  // after the fill.
  SpinFirst->setValue(Model.FirstRun);
  SpinLast->setValue(Model.LastRun);
  return true;
}

void TAlterValuesDlg::OKBtnClick() {
  const bool done = ApplyClick();
  AppState.ModelSaved = false;
  if (done) accept();
}

void TAlterValuesDlg::CancelBtnClick() { reject(); }

// ---- Delete Tables -------------------------------------------------------------------------

TDeleteTableDlg::TDeleteTableDlg(int32_t kind, QWidget* parent) : QDialog(parent) {
  setObjectName("DeleteTableDlg");
  setMinimumWidth(320);
  TableListBox = Named(new QListWidget(this), "TableListBox");
  // In this mode a plain click turns one row on or off and leaves the others as they are.
  TableListBox->setSelectionMode(QAbstractItemView::MultiSelection);
  Delete = Button(this, "Delete", "Delete");
  CancelBtn = Button(this, "CancelBtn", "Cancel");
  Delete->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TableListBox);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Delete);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);

  // The answer is kept in HasTables for whoever made the dialog; the rest of the constructor runs
  // either way, and with no items the list is simply empty.
  HasTables = DeleteTablesOpen(Model, kind);
  // Items and Selected run in parallel, one flag for each name. If several rows start out
  // selected, each scrolls in turn, so the last one decides the final position.
  for (std::size_t i = 0; i < Model.Items.size(); ++i) {
    auto* item = new QListWidgetItem(ToQString(Model.Items[i]), TableListBox);
    item->setSelected(Model.Selected[i]);
    if (Model.Selected[i]) TableListBox->scrollToItem(item, QAbstractItemView::PositionAtTop);
  }
  setWindowTitle(ToQString(Model.Caption()));
  Delete->setEnabled(Model.DeleteEnabled());
  connect(TableListBox, &QListWidget::itemSelectionChanged, this, &TDeleteTableDlg::TableListBoxClick);
  connect(Delete, &QPushButton::clicked, this, &TDeleteTableDlg::DeleteClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Copies all the flags afresh instead of following the row clicked, then asks the model again for
// the caption and the button's state, as both can change with the selection.
void TDeleteTableDlg::TableListBoxClick() {
  for (int i = 0; i < TableListBox->count() && i < static_cast<int>(Model.Selected.size()); ++i)
    Model.Selected[i] = TableListBox->item(i)->isSelected();
  setWindowTitle(ToQString(Model.Caption()));
  Delete->setEnabled(Model.DeleteEnabled());
}

// The selection is read once more and tested, so the model is not told to delete when it does not
// allow it.
void TDeleteTableDlg::DeleteClick() {
  TableListBoxClick();
  if (!Model.DeleteEnabled()) return;
  DeleteTablesApply(Model);
  accept();
}

// ---- New Lookup Table ----------------------------------------------------------------------

TNewLookupDlg::TNewLookupDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("NewLookupDlg");
  setMinimumWidth(300);
  setWindowTitle("New Lookup Table");
  TitleEdit = Named(new QLineEdit(this), "TitleEdit");
  ColumnsEdit = Named(new QSpinBox(this), "ColumnsEdit");
  // The spin boxes keep both sizes from 1 up to the table limits, so out-of-range numbers cannot
  // be entered and the model receives values within them.
  ColumnsEdit->setRange(1, kMaxLookupColumns);
  RowsEdit = Named(new QSpinBox(this), "RowsEdit");
  RowsEdit->setRange(1, kMaxLookupRows);
  OKBtn = Button(this, "OKBtn", "OK");
  CancelBtn = Button(this, "CancelBtn", "Cancel");
  OKBtn->setDefault(true);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Title", this), 0, 0);
  grid->addWidget(TitleEdit, 0, 1);
  grid->addWidget(new QLabel("Columns", this), 1, 0);
  grid->addWidget(ColumnsEdit, 1, 1);
  grid->addWidget(new QLabel("Rows", this), 2, 0);
  grid->addWidget(RowsEdit, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  grid->addLayout(buttons, 3, 0, 1, 2);

  NewLookupOpen(Model);
  TitleEdit->setText(ToQString(Model.Title));
  ColumnsEdit->setValue(Model.Columns);
  RowsEdit->setValue(Model.Rows);
  connect(OKBtn, &QPushButton::clicked, this, &TNewLookupDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TNewLookupDlg::CancelBtnClick);
  connect(this, &QDialog::rejected, this, [this] { NewLookupCancel(Model); });
}

void TNewLookupDlg::OKBtnClick() {
  Model.Title = FromQString(TitleEdit->text());
  Model.Columns = ColumnsEdit->value();
  Model.Rows = RowsEdit->value();
  // On failure the window stays open with the title selected for retyping, and the columns and
  // rows keep what was entered.
  if (!NewLookupOK(Model)) {
    TitleEdit->setFocus();
    TitleEdit->selectAll();
    return;
  }
  accept();
}

// As in the other dialogs, the model's cancel is run by the rejected signal, so the button and
// Escape take the same path once.
void TNewLookupDlg::CancelBtnClick() { reject(); }

}  // namespace kyv
