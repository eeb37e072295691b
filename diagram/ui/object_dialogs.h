// The property dialogs of drawing objects, shared by the Diagram and the
// plot window: TPlotLineDlg for lines, TPlotBoxDlg for rectangles, ellipses,
// pictures and formatted text, and TAllignDlg, the alignment choice. The
// line and shape dialogs edit the first selected object of their kind and
// pass their settings on to the other selected objects.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "diagram/drawing_object.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace kyv {

// The objects a dialog works on: a Diagram window's (Window >= 0) or all
// of a plot's (Window -1).
struct TObjectScope {
  std::vector<TDrawingObject>* Objects = nullptr;
  int32_t Window = -1;
  bool Holds(const TDrawingObject& o) const { return Window < 0 || o.Window == Window; }
};

class TPlotLineDlg : public QDialog {
  Q_OBJECT
 public:
  TPlotLineDlg(TObjectScope scope, bool diagramMode, QWidget* parent = nullptr);
  ~TPlotLineDlg() override;

  QRadioButton* PlainB = nullptr;
  QRadioButton* FilledB = nullptr;
  QRadioButton* OpenB = nullptr;
  QRadioButton* SimpleB = nullptr;
  QRadioButton* StickB = nullptr;
  QLabel* SolidArrowImage = nullptr;
  QPushButton* LineColorBox = nullptr;
  QComboBox* LineBox = nullptr;
  QSlider* SizeBar = nullptr;
  QCheckBox* MoveableB = nullptr;
  QCheckBox* DoubleArrowB = nullptr;
  QLineEdit* StartXE = nullptr;
  QLineEdit* StartYE = nullptr;
  QLineEdit* EndXE = nullptr;
  QLineEdit* EndYE = nullptr;
  QPushButton* DeleteButton = nullptr;

  TDrawingObject* Line = nullptr;  // null when no line is selected
  int32_t SelectedCount = 0;
  bool DiagramMode = false;
  // The colour choice; tests answer it.
  std::function<bool(int32_t& colour)> PickColor;

  // The arrow type of the picture row at y (22 pixels a row).
  void ChooseArrowRow(int y);
  void accept() override;
  void Delete();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DrawArrows();
  TObjectScope scope_;
  int32_t colour_ = 0;
};

class TPlotBoxDlg : public QDialog {
  Q_OBJECT
 public:
  TPlotBoxDlg(TObjectScope scope, bool diagramMode, QWidget* parent = nullptr);
  ~TPlotBoxDlg() override;

  QGroupBox* TypeGroup = nullptr;
  QLabel* Image2 = nullptr;
  QSlider* CurveBar = nullptr;
  QGroupBox* LineGroup = nullptr;
  QPushButton* LineColorBox = nullptr;
  QComboBox* LineBox = nullptr;
  QGroupBox* FillGroup = nullptr;
  QPushButton* FillColorBox = nullptr;
  QComboBox* FillStyleBox = nullptr;
  QCheckBox* TransparentCB = nullptr;
  QCheckBox* LockedB = nullptr;
  QGroupBox* LocationGroup = nullptr;
  QGroupBox* SizeGroup = nullptr;
  QLineEdit* LeftE = nullptr;
  QLineEdit* TopE = nullptr;
  QLineEdit* WidthE = nullptr;
  QLineEdit* HeightE = nullptr;
  QPushButton* DeleteButton = nullptr;
  QCheckBox* FillWindowCB = nullptr;  // shown for a formatted text only

  TDrawingObject* Shape = nullptr;
  int32_t ClientWidth = 0;  // of the Diagram window the dialog belongs to
  int32_t SelectedCount = 0;
  bool DiagramMode = false;
  std::function<bool(int32_t& colour)> PickColor;

  // A fill colour chosen (as from the panel): not white with no fill turns
  // the fill solid.
  void TakeFillColor(int32_t colour);
  void accept() override;
  void Delete();
  void FillWindowCBClick();

 private:
  void DrawFacsimile();
  TObjectScope scope_;
  int32_t lineColour_ = 0;
  int32_t fillColour_ = 0xFFFFFF;
};

class TAllignDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAllignDlg(int32_t selectedCount, QWidget* parent = nullptr);
  std::vector<QRadioButton*> Horizontal;  // tags 0 to 4
  std::vector<QRadioButton*> Vertical;
  int32_t SelectedCount = 0;
  int32_t AlignHorizontal = 0;
  int32_t AlignVertical = 0;
  void accept() override;
};

// The sample of a line type (1 normal, 2 thick, 3 dotted) across a rectangle.
void DrawLineTypeSample(QPainter& painter, int32_t lineType, const QRect& rect);

}  // namespace kyv
