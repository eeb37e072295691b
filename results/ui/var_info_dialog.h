// The Variable Information dialog: the variables of one program unit in a
// grid (name, guess, limits, number format, digits, display style, units),
// edited in place and put back from backups on Cancel; renames take effect
// at OK. Also the .VAR files of the shown unit and the VARINFO macro lines.
#pragma once

#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "model/variable_record.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace kyv {

struct TProgramUnit;

// The caller narrowed the unit's display list to the variables of one
// equation (Debug and Residuals windows).
extern bool VarInfoSubsetMode;
// The size at the last OK; -1 before one.
extern int32_t VarInfoDlgHeight;
extern int32_t VarInfoDlgWidth;

class TVarInfoDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TVarInfoDlg(QWidget* parent = nullptr);
  ~TVarInfoDlg() override;

  QCheckBox* ShowArrayElmtsCB;
  QCheckBox* ShowStringVarsCB;
  QLabel* Module;
  QComboBox* BlocksBox;
  QToolButton* OpenVarInfoFile;
  QToolButton* SaveVarInfoFile;
  QTableWidget* Grid;
  QPushButton* OKBtn;
  QPushButton* PrintBtn;
  QPushButton* Update;
  QPushButton* CancelBtn;
  QMenu* StyleMenu;
  QMenu* DigitMenu;
  QMenu* ShowMenu;

  std::vector<int32_t> RowVariables;  // variable index of each row
  int32_t PendingRow = -1;
  int32_t PendingCol = 0;
  bool GuessesUpdated = false;
  bool SkipArraysRefresh = false;
  // The model file, for the comment line of a saved file.
  std::string ModelFileName;

  TProgramUnit* ShownUnit() const;
  void SetSize();
  void FillRow(int32_t row);
  // What typing `text` into a cell does (the grid's editor calls it).
  void SetCellText(int32_t row, int32_t col, const std::string& text,
                   Qt::KeyboardModifiers modifiers);
  // The menus' choices for the current row (style 0, 1, 3; digits; display style).
  void ChooseStyle(int32_t row, int32_t style, Qt::KeyboardModifiers modifiers);
  void ChooseDigits(int32_t row, int32_t digits, Qt::KeyboardModifiers modifiers);
  void ChooseDisplay(int32_t row, int32_t displayStyle);
  void BlocksBoxChange();
  void UpdateClick();
  // False when OK stays open (a pending cell, a refused rename).
  bool OKBtnClick();
  void CancelBtnClick();
  // The shown unit's table on the printer (after OK).
  void PrintTable();
  void SaveToFile(const std::string& path);
  void OpenFromFile(const std::string& path);
  void CellClicked(int32_t row, int32_t col);
  // Shows the unit's list with the variable's row current, in the column given.
  void ShowVariable(TProgramUnit& unit, int32_t variable, int32_t column);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::map<TProgramUnit*, std::vector<TVariableRecord>> backups_;
  std::vector<TProgramUnit*> units_;
  TProgramUnit* savedUnit_ = nullptr;
  bool filling_ = false;
  bool committing_ = false;
  int32_t menuRow_ = -1;

  bool ApplyRenames(TProgramUnit& unit, bool& renamed);
  void FixAllArrayElmts(TProgramUnit& unit, int32_t index, const TVariableRecord& before);
  void RecordMacroLines();
  void CarryMainGuesses();
  void RestoreBackups();
  void RefreshArraysTable();
  void MovedAway(int32_t row, int32_t col);
};

// Opens the dialog for the Variable Info command: compiles when needed and
// shows it when the model has variables; true when it ended with OK.
bool RunVariableInfoCommand(QWidget* parent, const std::string& modelFileName);

// Opens the dialog on one variable at a limit, as the Debug window's list of
// constrained variables names it: its unit's list, its row, and the Lower
// column (else the Upper one). A Module's variable copied into its caller
// ("@2\1.X") opens in the Module's own list.
bool RunVariableInfoOnVariable(QWidget* parent, TProgramUnit& unit, int32_t variable,
                               bool lowerColumn);

// Opens the dialog on one equation's variables (the main program's list is
// narrowed for the time of the dialog); true when it ended with OK.
bool RunVariableInfoForEquation(QWidget* parent, const std::vector<int32_t>& variables);

}  // namespace kyv
