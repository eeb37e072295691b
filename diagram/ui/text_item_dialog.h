// The dialog that adds and changes the text, input and output items of a
// Diagram window. It works on the live records, repainting as settings
// change; Cancel puts back the whole list as it was when the dialog opened.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "diagram/diagram_model.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kyv {

class TDiagramForm;
class TmyRichEdit;
class TGetDiagramStrings;

// Appends a new pending item of that kind and text to TextItems, copied from
// the last item of its kind in the window (else the last item), placed below
// the last item; returns its position.
int32_t NewDiagramText(const std::string& text, TDiagramItemKind kind, int32_t window);

// The shared colour dialog with its sixteen custom colours; false when cancelled.
bool RunSharedColorDialog(QWidget* parent, int32_t& color);

// The grid of 24 symbols a symbol button shows while it is held: 4 rows of 6
// cells; releasing over a cell inserts it.
class TSymbolGrid : public QWidget {
 public:
  explicit TSymbolGrid(QWidget* parent);
  int32_t SymbolSet = 1;
  int32_t Highlight = 0;  // the framed cell, 0 none
  int32_t Cell() const;   // the cell size in pixels
  // The cell (1..24) at a point of the grid, 0 outside it.
  int32_t CellAt(QPoint at) const;
  // What cell n of a set shows.
  static QString CellText(int32_t set, int32_t cell);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class TDiagTextDlg : public QDialog {
  Q_OBJECT
 public:
  // item: the position of the item to change, -1 for a new one.
  TDiagTextDlg(TDiagramForm* window, int32_t item, QWidget* parent = nullptr);
  ~TDiagTextDlg() override;

  QRadioButton *TextRB, *FormattedTextRB, *InputRB, *OutputRB;
  QGroupBox* VariableList;
  QListWidget* ListBox1;
  QCheckBox* HideArrayVarsCB;
  QLabel* textL;
  QLineEdit* TextEdit;
  QLabel* TabLabel;
  QCheckBox *ShowVarNameB, *ShowUnitsB;
  QSpinBox* TabEdit;
  QComboBox* SFontBox;
  QLineEdit* SizeV;
  QPushButton *TextColorBox, *FillColorBox;
  QCheckBox *OpaqueBox, *FrameBox;
  QRadioButton *HorizontalB, *VerticalB;
  QCheckBox *BoldBox, *ItalicBox, *UnderlineBox;
  QSpinBox *LeftEdit, *TopEdit;
  QPushButton *SubscriptB, *SuperscriptB, *Symbol1B, *Symbol2B, *Symbol3B;
  TSymbolGrid* Grid1;
  QPushButton *OKBtn, *Apply, *DeleteBtn, *CancelBtn;
  TmyRichEdit* aRichEdit = nullptr;  // the text of a new formatted text
  // A string input's list: its entries and whether they show the mark language.
  QPushButton* EditButton;
  QCheckBox* FormatDisplayCB;
  // Shows the allowed-strings dialog modally; its result.
  std::function<int(TGetDiagramStrings&)> RunStringsDialog;

  // The allowed-strings dialog for the item's list, which may come from a file.
  void EditStrings();

  int32_t Item() const { return item_; }
  // Inserts a mark or a symbol at the caret of TextEdit (cell 1..24 of set 1..3).
  void InsertSymbol(int32_t set, int32_t cell);
  // The colour chosen for the text panel.
  void TakeTextColor(int32_t color);

 public slots:
  void OKBtnClick();
  void ApplyClick();
  void DeleteBtnClick();
  void CancelBtnClick();
  void reject() override;

 protected:
  // A held symbol button drives the grid.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool StoreItem();  // the OK step; false keeps the dialog open
  void LoadItemIntoControls();
  void ShowLookInControls(const TDiagramTextItem& item);
  void SetKind(TDiagramItemKind kind);
  // Formatted text: the item stays a plain text until OK makes the object.
  void SetFormattedKind();
  bool formatted_ = false;
  QWidget* fontGroup_ = nullptr;
  void SetStringList();
  void FillList();
  void TakeSize();
  void Repaint();
  void SetPanelColor(QPushButton* panel, int32_t color);
  int32_t TabPosition(int32_t& count) const;
  void SetTabPosition(int32_t wanted);
  std::vector<int32_t> SelectedItems() const;

  TDiagramForm* window_;
  int32_t item_ = -1;
  bool newItem_ = false;  // made by this dialog (or its Apply), not yet stored
  // A new item made an input or output takes the look of the window's last
  // item of that kind, or the standard look.
  void TakeLookOfKind(TDiagramTextItem& item, TDiagramItemKind kind);
  TDiagramTextItem itemAtOpen_;
  std::vector<TDiagramTextItem> backup_;
  bool multiSelect_ = false;
  bool applyAllowed_ = false;
  bool justApplied_ = false;
  int32_t startTab_ = -1;
  int32_t textColor_ = 0;
  int32_t fillColor_ = 0xFFFFFF;
};

}  // namespace kyv
