// "Format Text Item": creates and formats the text items of the plot shown
// in the plot window. New-item mode appends "New Text" and edits it (Apply
// adds the next one); edit mode edits the item double-clicked, or formats
// every selected item. The mark buttons write the subscript, superscript,
// Symbol-font and accent marks that the plot drawing reads.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "plots/plot_model.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace kyv {

class TPlotForm;

class TPlotTextDlg : public QDialog {
  Q_OBJECT
 public:
  TPlotTextDlg(TPlotForm& form, bool newItemMode, int32_t itemIndex, QWidget* parent = nullptr);

  QLabel* PaintText = nullptr;
  QRadioButton* TextRB = nullptr;
  QRadioButton* KYVVarRB = nullptr;
  QLineEdit* TextEdit = nullptr;
  QWidget* VarInfoPanel = nullptr;
  QComboBox* VariableBox = nullptr;
  QCheckBox* AutoUpdateCB = nullptr;
  QCheckBox* ShowVarUnitsCB = nullptr;
  QCheckBox* ShowVarNameCB = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  QComboBox* SFontBox = nullptr;
  QLineEdit* SizeV = nullptr;
  QComboBox* ColorBox = nullptr;
  QCheckBox* OpaqueBox = nullptr;
  QCheckBox* FrameBox = nullptr;
  QComboBox* LegendBox = nullptr;
  QCheckBox* BoldBox = nullptr;
  QCheckBox* ItalicBox = nullptr;
  QCheckBox* UnderlineBox = nullptr;
  QRadioButton* HorizontalBox = nullptr;
  QRadioButton* VerticalBox = nullptr;
  QRadioButton* AngleRB = nullptr;
  QSpinBox* OrientationEdit = nullptr;
  QToolButton* SubscriptB = nullptr;
  QToolButton* SuperscriptB = nullptr;
  QToolButton* Symbol1B = nullptr;
  QToolButton* Symbol2B = nullptr;
  QToolButton* Symbol3B = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* DeleteBtn = nullptr;
  QPushButton* ApplyBtn = nullptr;

  // The edit's text in the program's character set.
  std::string Text() const;
  void SubscriptBClick();
  void SuperscriptBClick();
  // A cell (1 to 24) of picker set 1, 2 or 3 chosen.
  void PickSymbol(int32_t set, int32_t cell);
  void CheckInclined();
  // Variable mode: the item shows a variable of the main program.
  void KYVVarRBClick();
  void TextRBClick();
  void HandleTextVar();
  void OKBtnClick();
  void ApplyBtnClick();
  void CancelBtnClick();
  void DeleteBtnClick();
  // Cancel, the close box and Escape.
  void reject() override;

 private:
  bool ApplyToItem();
  void Preview();
  TPlotTextItem& Item();
  TPlotForm& form_;
  bool newItemMode_;
  int32_t itemIndex_;
  int32_t firstNewIndex_;
  int32_t selectedCount_ = 0;
  TPlotTextItem savedItem_;
  bool blankPending_ = false;
  bool variableMode_ = false;
  std::vector<int32_t> variables_;  // VariableBox's variables, in display order
};

// Opens the dialog for the plot window's "Add text" (index -1) or a double
// click on text item index; installed as the window's text-dialog hook.
void InstallPlotTextDialog(TPlotForm& form);

}  // namespace kyv
