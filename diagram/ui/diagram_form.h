// The Diagram window: the drawing through which a finished model is used.
// In edit mode (tool bar shown) items are set up; in use mode the inputs are
// typed into, Tab walks them, and outputs show the solved values.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QRect>
#include <QWidget>
#include <functional>
#include <vector>

#include "diagram/diagram_edit.h"
#include "diagram/diagram_hit.h"
#include "diagram/diagram_input.h"
#include "diagram/diagram_layout.h"
#include "platform/qt/gform.h"

class QLineEdit;
class QRubberBand;
class QMdiArea;
class QPainter;
class QPushButton;
class QScrollArea;
class QToolBar;
class QFrame;
class QLabel;
class QAction;

namespace kyv {

QColor WindowsColor(int32_t color);

// Measures with the Qt fonts of the item faces, at a given pixels per inch.
class TQtFontMetrics : public TFontMetrics {
 public:
  int32_t TextWidth(const TRunFont& font, const std::string& utf8) override;
  int32_t TextHeight(const TRunFont& font) override;
  const QFont& Font(const TRunFont& font);
  const QFontMetrics& Metrics(const TRunFont& font);

 private:
  struct Entry {
    QFont font;
    QFontMetrics metrics;
  };
  const Entry& Get(const TRunFont& font);
  QHash<QString, Entry*> cache_;
  std::vector<std::unique_ptr<Entry>> owned_;
};

// Lays the items of one window out once and paints those that meet the
// exposed rectangle; a change of the lists or of the solution calls Invalidate.
class TDiagramPainter {
 public:
  void Invalidate() { layouts_.clear(); }
  // Paints the window's items; returns the box round everything drawn.
  QRect Paint(QPainter& painter, int32_t window, const QRect& exposed, const TLayoutContext& context);
  TQtFontMetrics& Metrics() { return metrics_; }
  // Lays out and paints a copy of an item whose Rect holds its printed place;
  // without colour the text is black on white.
  void PrintItem(QPainter& painter, TDiagramTextItem item, const TLayoutContext& context, bool colour);

 private:
  void PaintItem(QPainter& painter, const TDiagramTextItem& item, const TItemLayout& layout);
  std::vector<TItemLayout> layouts_;
  std::vector<char> laid_;
  TQtFontMetrics metrics_;
};

// The page a Diagram window prints on, in the job's device pixels.
struct TDiagramPrintPage {
  int32_t PageWidth = 0;
  int32_t PageHeight = 0;
  int32_t LeftMargin = 0;
  int32_t RightMargin = 0;
  int32_t DpiX = 96;
  int32_t DpiY = 96;
  int32_t LineHeight = 1;
  bool Colour = false;
  // Moves one line down and answers the top of the picture.
  std::function<int32_t()> NextLineTop;
  // Moves the print position past the picture's lines.
  std::function<void(int32_t lines)> Finish;
};

class TDiagramForm;
class TDropDownBox;
class TRichTextEditors;

class TDiagramCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit TDiagramCanvas(TDiagramForm* form);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Ctrl and Shift together show the hot areas; either key changes the picture.
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  TDiagramForm* form_;
};

class TDiagramForm : public TGForm {
  Q_OBJECT
 public:
  explicit TDiagramForm(QWidget* parent = nullptr);

  int32_t WindowNumber = 0;
  int32_t ParentWindow = 0;
  TInputEditState Input;
  // Closes the input being typed without taking its value.
  void DropInput();
  QRect Extent;

  QFrame* ToolBar = nullptr;   // shown: edit mode
  QLabel* ToolGrip = nullptr;
  QScrollArea* Scroll = nullptr;
  TDiagramCanvas* Canvas = nullptr;
  QLineEdit* theEdit = nullptr;
  QPushButton* CalcButton = nullptr;
  TRichTextEditors* RichTexts = nullptr;  // the editors of the formatted texts

  // Set by the main window: the Add Diagram Text command, the Solve command,
  // the text item dialog for an existing item.
  std::function<void()> AddTextCommand;
  std::function<void()> CalculateCommand;
  std::function<void(int32_t item)> ModifyItemCommand;

  bool EditMode() const;
  void SetEditMode(bool edit);
  // Switches between edit mode (tool bar shown) and use mode; the model
  // keeps the mode, so it counts as changed.
  void HideorShowToolBar();
  // Told when HideorShowToolBar switched the mode (the main window's Options
  // item names the mode to switch to).
  static inline std::function<void()> ModeSwitched;
  // Where the tool bar stands and whether it shows, as the model file keeps
  // them; Store leaves the values alone while the tool bar was never placed.
  void StoreToolBarPlace(bool& shown, int16_t& left, int16_t& top) const;
  void ApplyToolBarPlace(bool shown, int16_t left, int16_t top);

  // Commits the value being typed; false when it was refused.
  bool UnloadHide();
  // Opens Input.CurrentInput for typing.
  void LoadShow();
  // Says, beside the button, why pressing it in edit mode did nothing.
  void ExplainEditModeClick(QWidget* button, bool calculate);
  // The shown list box of drop-down input `item` of TextItems, if any.
  TDropDownBox* DropDownOf(int32_t item) const;
  // The Tab key in use mode; true when it was taken.
  bool RespondtoTabKey();
  // The lists or the solution changed: lay out again and repaint.
  void Relayout();
  // The tool bar's drawing tools: the next drag in the window draws a line,
  // a rectangle (kind 1) or an ellipse (kind 2).
  void AddLine();
  void AddBox(uint8_t kind);
  void GroupBtnClick();
  void UnGroupBtnClick();
  void MoveInStack(TZOrder how);
  // Aligns the selection after asking how (AskAlignment).
  void AlignButtonClick();
  void doSelectAll();
  void DeletefromMenu();
  // The clipboard: Copy puts the selection (or, with nothing selected, a
  // picture of the whole window) on it; Cut copies and removes the
  // selection; Paste takes the Diagram's own formats, else text or a picture.
  void CopytoClip();
  void CuttoClip();
  void Paste();
  // Whether Paste has something to take (in edit mode only); the quick form
  // asks only which kinds the desktop's clipboard offers, without converting
  // its content.
  bool CanPaste() const;
  bool CanPasteQuick() const;
  // Whether the window holds anything to copy.
  bool HasContent() const;
  // Whether a formatted text being typed in has characters chosen (Cut takes them).
  bool RichTextSelected() const;
  void UnselectAll();
  void UpdateToolbarButtons();
  bool HasSelection() const;
  // The arrow keys, Delete and Escape in edit mode; true when taken.
  bool EditKey(int key, Qt::KeyboardModifiers modifiers);
  // Draws the window's objects (only the selected ones when asked).
  void DrawObjects(QPainter& painter, bool selectedOnly = false);
  // Opens the line or shape dialog of the object; false when its kind has none.
  bool OpenObjectDialog(int32_t index);
  // Shows the alignment dialog for `selected` items; false on Cancel.
  std::function<bool(int32_t selected, int32_t& horizontal, int32_t& vertical)> AskAlignment;
  TAlignAnchor Anchor;
  QAction* LineAction = nullptr;
  QAction* BoxAction = nullptr;
  QAction* CircleAction = nullptr;
  QAction* AlignAction = nullptr;
  QAction* GroupAction = nullptr;
  QAction* UngroupAction = nullptr;
  QAction* MakeCalcAction = nullptr;
  // Shows or hides the Calculate button, pulled inside the visible area.
  void MakeCalcButtonClick();
  // Whether the window's Calculate button shows, and where (main window: the
  // Diagram's record; a child window: its own).
  bool CalcButtonShown() const;
  QPoint CalcButtonPlace() const;

  // The Clear command: after a Yes, the window's items go (the main window's
  // also every hot area and its contents); buttons stay.
  void Clear();
  // Items whose variable is gone (a purge, a file, the clipboard) leave when
  // their window is activated, and not before.
  void RemoveLostItems();
  // A new problem: nothing typed, nothing laid out.
  void ResetWindow();

  void PaintDiagram(QPainter& painter, const QRect& exposed);
  // The window's items at their true size, or smaller to fit the page,
  // centred across the page from the current print line.
  void Print(QPainter& canvas, const TDiagramPrintPage& page);
  // Writes the window's drawing, three times its size, as a JPEG file of the
  // given quality (1..100): in colour when "Copy in color" is on, else grey.
  // False with message 199 when the bitmap cannot be made, or when the file
  // cannot be written.
  bool MakeJPG(const std::string& name, int32_t quality);
  // The buttons a printed page or picture of the window shows, in window
  // coordinates with their captions: the Calculate button first, then the
  // others that stand on the window (Save, Load, Help, plot, link, print).
  std::vector<std::pair<QRect, QString>> PictureButtons();
  // One such button drawn at a scale: grey, rounded, its caption centred.
  static void DrawPictureButton(QPainter& canvas, const QRect& button, double scale,
                                const QString& caption);
  void ClickAt(QPoint content, Qt::KeyboardModifiers modifiers);
  // The pointer without a button: the hand over a hot area with its name as
  // the hint, or in edit mode an input's or output's variable name.
  void HoverAt(QPoint content);
  // A right press: the pop-up menu of what lies there (edit mode).
  void RightClickAt(QPoint content, Qt::KeyboardModifiers modifiers = {});
  // With Ctrl and Shift in edit mode, on a hot area: its properties.
  void DoubleClickAt(QPoint content, Qt::KeyboardModifiers modifiers = {});
  // A drag of the selection follows the pointer only once kDragDelayMs have
  // passed since the press, so a plain click never moves anything.
  void MoveTo(QPoint content, Qt::KeyboardModifiers modifiers = {});
  // Scales the window's contents to fill its client area (with Ctrl only the extent).
  void FitToScreen(Qt::KeyboardModifiers modifiers);
  void ReleaseAt(QPoint content, Qt::KeyboardModifiers modifiers = {});
  static constexpr int64_t kDragDelayMs = 250;
  // Milliseconds of a steady clock; tests set their own.
  std::function<int64_t()> Clock;
  // Asks for a name in an input box; false on Cancel. Tests answer it.
  std::function<bool(const QString& caption, QString& name)> AskName;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int32_t ItemAt(QPoint content) const;
  void ShowPopup(QPoint content, int32_t item, const TObjectHit& hit);
  void FinishBand(QPoint content);
  void ForgetInputPlaces();
  void MakeGroupPicture(TDrawingObject& group);
  void CopySelection(bool cut);
  bool draggingText_ = false;
  bool draggingObject_ = false;
  bool toolBarPlaced_ = false;
  // The user dragged the tool bar in this window: it stays where put.
  bool toolBarDragged_ = false;
  QPoint toolGripPoint_;
  // Moves the tool bar off the window's items and buttons that it covers.
  void KeepToolBarOffItems();
  bool banding_ = false;
  TObjectHit hit_;
  int32_t tool_ = -1;       // kind of the object the next drag draws; -1 none
  int32_t newObject_ = -1;  // the object being drawn
  bool drawingHotArea_ = false;
  QPoint downPoint_;
  QRubberBand* band_ = nullptr;
  void FinishHotArea(QPoint content);
  int64_t mouseDownTick_ = 0;
  QPoint lastPoint_;
  void ShowInputError();
  TDiagramPainter painter_;
};

// Copy with Ctrl held leaves the text items out of the whole window's
// picture, and Paste with Ctrl held keeps a picture's size; Ctrl+C and Ctrl+V
// from the keyboard hold Ctrl too, so the actions' shortcuts are watched and
// do not count as holding it.
void WatchEditShortcut(QAction* action);

// What the model keeps of child window `window` (1-based), made on first
// use; null for the main window or a number past the hot areas.
TChildWindowState* ChildWindowState(int32_t window);

// A button that is a control of the window itself (Calculate, Save, Load,
// Help, Home, Up a Level): in edit mode the left button selects and drags it,
// and `moved` gets each place it is dragged to; in use mode it clicks.
void WatchFixedButtonDrag(TDiagramForm& form, QPushButton* button, std::function<void(QPoint place)> moved);

// The main Diagram window; null before it is made.
TDiagramForm* MainDiagramForm();
// The tool bars of the main and the child Diagram windows into the model's
// window states (before a save), and back out of them (after an open).
void StoreToolBarPlaces();
void ApplyStoredToolBars();
// The tool bars of the main Diagram window and of every hot area's window
// shown or hidden together.
void doToolBars(bool show);
TDiagramForm* InstallDiagramWindow(QMdiArea* area);

// The context of a paint on screen from the preferences and the solution.
TLayoutContext ScreenLayoutContext();

}  // namespace kyv
