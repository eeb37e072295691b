// The Find and Replace dialogs: made once for the run, so that their texts
// and options last from one use to the next. They search through the
// Equations window (and, for Find, a searcher of the Residuals window).
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kyv {

class TEquationForm;
class TReplaceDialog;

// Searches the Residuals window: text, start at the cursor, the first-search
// flag (the searcher may change it), whole word, match case.
using TResidualSearch =
    std::function<void(const std::string&, bool, uint8_t&, bool, bool)>;

class TFindDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TFindDialog(QWidget* parent = nullptr);

  QLineEdit* FindWhat;
  QCheckBox* WholeWord;
  QCheckBox* MatchCase;
  QGroupBox* GroupBox1;
  QRadioButton* CursorPosRB;
  QRadioButton* TopRB;
  QPushButton* FindNext;
  QPushButton* Cancel;

  uint8_t FirstSearch = 1;
  uint8_t Options = 0;  // bit 1 whole word, bit 2 match case
  uint8_t StartAtCursor = 1;
  std::string FindText;
  // The window searched: 1 the Equations window, 3 the Residuals window.
  uint8_t TargetTag = 1;

  TReplaceDialog* ReplaceDialog = nullptr;
  TEquationForm* Equations = nullptr;
  TResidualSearch ResidualFind;

  void FormActivate();
  void FindNextClick();

 protected:
  void showEvent(QShowEvent* event) override;
};

class TReplaceDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TReplaceDialog(QWidget* parent = nullptr);

  QLineEdit* FindWhat;
  QLineEdit* ReplaceWith;
  QCheckBox* WholeWord;
  QCheckBox* MatchCase;
  QGroupBox* GroupBox1;
  QRadioButton* CursorPosRB;
  QRadioButton* TopRB;
  QPushButton* FindNext;
  QPushButton* Replace;
  QPushButton* ReplaceAll;
  QPushButton* Cancel;

  uint8_t FirstSearch = 1;
  uint8_t Options = 0;
  uint8_t StartAtCursor = 1;
  std::string FindText;
  std::string ReplaceText;

  TFindDialog* FindDialog = nullptr;
  TEquationForm* Equations = nullptr;

  void FormActivate();
  void GetInfo();
  void FindNextClick();
  void ReplaceClick();
  void ReplaceAllClick();
  // Replaces the selection when it is the find text and selects the next
  // occurrence, searching from right after the text put in.
  void ReplaceAndFindNext();

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace kyv
