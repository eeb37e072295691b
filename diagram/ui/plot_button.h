// The buttons the author places on a Diagram: plot buttons show a plot,
// link buttons start a program, open a model or a child window or play a
// macro, and a print button prints its window. In edit mode the left button
// drags them and the right button sets them up; in use mode a click acts.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <functional>
#include <string>

#include "diagram/diagram_buttons.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace kyv {

class TDiagramForm;

struct TPlotButtonHooks {
  // Shows plot n (1-based) with its button back to `from`; set by the plot window.
  std::function<void(int32_t plot, TDiagramForm* from)> ShowPlot;
  std::function<void(int32_t kind, const std::string& target)> FollowLink;
  std::function<void(TDiagramForm& form)> PrintWindow;
  // The caption of the print button (messages 634 and 631); false on Cancel.
  std::function<bool(std::string& caption)> AskPrintCaption;
};
extern TPlotButtonHooks PlotButtonHooks;

class TPlotButtonControl : public QPushButton {
  Q_OBJECT
 public:
  TPlotButtonControl(TDiagramForm* form, QWidget* parent);

  // Shows button `index` of DiagramButtons.
  void Setup(int32_t index);
  int32_t Index = -1;
  bool Dragging = false;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TPlotButtonRecord* Record() const;
  void Act();
  void RightButtonDown();
  TDiagramForm* form_;
  QPoint lastPoint_, pressPoint_;
};

// "Show Plot Window Button".
class TDiagPlotButtonDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDiagPlotButtonDlg(QWidget* parent = nullptr);
  static constexpr int kDelete = 6;
  int32_t PlotNumber = -1;
  std::string ButtonCaption;
  bool ShowBitmap = true;
  void FormActivate();
  QLineEdit* Edit1 = nullptr;
  QCheckBox* ShowBitmapB = nullptr;
  QComboBox* PlotNameList = nullptr;
  QPushButton* DeleteBtn = nullptr;

 private:
  void OKBtnClick();
};

// "Link Button Properties".
class TDiagLinkButtonDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDiagLinkButtonDlg(QWidget* parent = nullptr);
  static constexpr int kDelete = 6;
  int32_t LinkKind = -1;
  int32_t ImageNumber = 2;
  std::string Target;
  std::string Caption = "Link";
  void FormActivate();
  QLineEdit* Edit1 = nullptr;
  QComboBox* ImageBox = nullptr;
  QRadioButton* ExternalRB = nullptr;
  QRadioButton* OpenKYVRB = nullptr;
  QRadioButton* ChildWindowRB = nullptr;
  QRadioButton* PlayRB = nullptr;
  QLineEdit* ExternalEdit = nullptr;
  QLineEdit* OpenKYVEdit = nullptr;
  QComboBox* ChildNameList = nullptr;
  QLineEdit* MacroInfoEdit = nullptr;
  QPushButton* DeleteBtn = nullptr;

 private:
  void SetKind(int32_t kind);
  void Browse();
  void OKBtnClick();
};

// Places the window's plot, link and print buttons; widens `extent`.
void PlacePlotButtons(TDiagramForm& form, QRect& extent);

// The tool buttons: a new plot button, a new link button, the print button.
void AddPlotButtonClick(TDiagramForm& form);
void KYVLinkClick(TDiagramForm& form);
void MakePrintButtonClick(TDiagramForm& form);
// Adds those tool buttons to the window's tool bar (once).
void AddButtonTools(TDiagramForm& form);

}  // namespace kyv
