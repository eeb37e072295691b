// The dialogs of the Tables menu. Each binds its controls to a model of
// tables/table_commands.h and calls the engine on its buttons; a dialog is
// made for one use by its command.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <functional>

#include "tables/table_commands.h"

// The control classes appear below only as pointers, so forward declarations are enough.
// QListWidget is the exception and needs its header, because TVarListWidget derives from it.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kyv {

// A list of the New Parametric Table dialog: drops from the other list or
// within itself are handed to `Dropped` (source list, row under the drop).
class TVarListWidget : public QListWidget {
  Q_OBJECT
 public:
  explicit TVarListWidget(QWidget* parent = nullptr);
  // Empty until the owner of the list assigns it. Calling an empty std::function throws
  // std::bad_function_call.
  std::function<void(QListWidget* source, int32_t row)> Dropped;

 protected:
  // Qt sends move and drop events only to a target that accepted the drag on entry, so the three
  // overrides have to agree on which drags they take.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

class TNewTableDlg : public QDialog {
  Q_OBJECT
 public:
  TNewTableDlg(bool insertMode, bool tableChoiceEnabled, int32_t insertPosition,
               QWidget* parent = nullptr);

  // The control pointers below have no initialiser, so none of them may be read before the
  // constructor has set it.
  TNewTableModel Model;
  QLabel* Label1;
  TVarListWidget* VarList;
  QLabel* DstLabel;
  TVarListWidget* TableList;
  QPushButton* IncludeBtn;
  QPushButton* ExcludeBtn;
  QCheckBox* ShowArrayVars;
  QLabel* TableNameNewL;
  QLineEdit* TableNameEdit;
  QLabel* RunsLabel;
  QSpinBox* SpinRuns;
  QLabel* TableNameInsertL;
  QComboBox* TableNameBox;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  void IncludeBtnClick();
  void ExcludeBtnClick();
  void ShowArrayVarsClick();
  // QComboBox reports index -1 when it is emptied or loses its current item, so an index coming
  // from its signal needs a check before it is used as a subscript.
  void TableNameBoxChange(int index);
  void OKBtnClick();
  void CancelBtnClick();
  // Puts the model's lists into the controls.
  void ShowLists();

 private:
  void ReadSelection();
  void EnableButtons();
  bool filling_ = false;
};

class TInsertRunsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TInsertRunsDlg(int32_t kind, QWidget* parent = nullptr);

  TInsertRunsModel Model;
  QComboBox* TableIDBox;
  QRadioButton* InsertButton;
  QRadioButton* DeleteButton;
  QRadioButton* Attop;
  QRadioButton* Atbottom;
  QRadioButton* AfterRow;
  QSpinBox* AfterRowEdit;
  QLabel* Number;
  QSpinBox* RowsEdit;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  // Starts as Kept, so whoever reads it after the dialog was closed without an operation finds
  // Kept and not a stray value.
  TReshapeResult Result = TReshapeResult::Kept;
  void OKBtnClick();
  void CancelBtnClick();

 private:
  void ShowTexts();
};

class TInsertColsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TInsertColsDlg(QWidget* parent = nullptr);

  TInsertColsModel Model;
  QComboBox* TableIDBox;
  QRadioButton* InsertButton;
  QRadioButton* DeleteButton;
  QRadioButton* Attop;
  QRadioButton* Atbottom;
  // Shares its name with the button of TInsertRunsDlg, although the spin box for a place in this
  // dialog is AfterColEdit and counts columns.
  QRadioButton* AfterRow;
  QSpinBox* AfterColEdit;
  QSpinBox* ColsEdit;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  TReshapeResult Result = TReshapeResult::Kept;
  void OKBtnClick();

 private:
  void ShowTexts();
};

class TAlterValuesDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAlterValuesDlg(QWidget* parent = nullptr);

  TAlterParametricModel Model;
  QComboBox* TableNameBox;
  QListWidget* ListBox;
  QSpinBox* SpinFirst;
  QSpinBox* SpinLast;
  QRadioButton* SetValues;
  QRadioButton* ClearValues;
  QLabel* FirstValueL;
  QLineEdit* FirstValue;
  QComboBox* LastIncBox;
  QLineEdit* IncorLast;
  QPushButton* OKBtn;
  QPushButton* Apply;
  QPushButton* CancelBtn;

  // Unlike the other handlers this one returns a value. A button's signal drops it, so it serves
  // only code that calls the method directly.
  bool ApplyClick();
  void OKBtnClick();
  void CancelBtnClick();

 private:
  void ShowModel();
  void ReadControls();
  void EnableValues();
  bool filling_ = false;
};

class TDeleteTableDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDeleteTableDlg(int32_t kind, QWidget* parent = nullptr);

  TDeleteTablesModel Model;
  // False until something sets it. Being public, it can be tested between making the dialog and
  // running it.
  bool HasTables = false;
  QListWidget* TableListBox;
  QPushButton* Delete;
  QPushButton* CancelBtn;

  void TableListBoxClick();
  void DeleteClick();
};

class TNewLookupDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TNewLookupDlg(QWidget* parent = nullptr);

  TNewLookupModel Model;
  QLineEdit* TitleEdit;
  QSpinBox* ColumnsEdit;
  QSpinBox* RowsEdit;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  void OKBtnClick();
  void CancelBtnClick();
};

}  // namespace kyv
