// The Diagram window: painting, the mouse in edit mode, typing into inputs in
// use mode, and its tool bar.

#include "diagram/ui/diagram_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRubberBand>
#include <QScrollArea>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>

#include "core/app_state.h"
#include "core/display_geometry.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/text_codec.h"
#include "core/text_letters.h"
#include "diagram/diagram_hit.h"
#include "diagram/ui/diagram_extras.h"
#include "diagram/ui/drawing_object_paint.h"
#include "diagram/ui/drop_down.h"
#include "diagram/ui/hot_area_form.h"
#include "diagram/ui/modify_hot_area_dialog.h"
#include "diagram/ui/object_dialogs.h"
#include "diagram/ui/rich_text_edit.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "platform/qt/display_helpers.h"
#include "platform/qt/drawn_icon.h"
#include "platform/user_interface.h"

namespace kyv {

namespace {

// Paints a Diagram window and turns mouse, keyboard and tool-bar input into changes of the shared
// Diagram lists. The canvas forwards its events to TDiagramForm: ClickAt decides what a press
// begins, MoveTo carries it on and ReleaseAt ends it, with member flags and indexes holding the
// gesture in between. The mode is whether the tool bar is shown: edit mode selects and places, use
// mode types into inputs through one edit box whose state is in Input. Relayout drops the cached
// text layouts and queues a repaint, in which PaintDiagram measures, places buttons and sizes the
// canvas.
TDiagramForm* MainForm = nullptr;
// Pixels by which LoadShow lets the edit box stand out around the value it covers.
constexpr int kEditMargin = 3;

// The picture of a tool-bar button on a 16 x 16 grid, drawn rather than loaded.
void DrawToolPicture(QPainter& p, const QString& name) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(Qt::NoBrush);
  if (name == QLatin1String("AddTextTool")) {
    QFont f(QStringLiteral("Serif"));
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("T"));
  } else if (name == QLatin1String("lineButton")) {
    p.drawLine(2, 14, 14, 2);
  } else if (name == QLatin1String("BoxButton")) {
    p.drawRect(QRectF(2, 3, 12, 10));
  } else if (name == QLatin1String("CircleButton")) {
    p.drawEllipse(QRectF(1.5, 3, 13, 10));
  } else if (name == QLatin1String("AlignButton")) {
    p.drawLine(2, 1, 2, 15);
    p.setBrush(Qt::gray);
    p.drawRect(QRectF(3, 3, 10, 4));
    p.drawRect(QRectF(3, 9, 6, 4));
  } else if (name == QLatin1String("MakeCalcButton")) {
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    p.drawRoundedRect(QRectF(1, 4, 14, 8), 2, 2);
    QFont f(QStringLiteral("Sans"));
    f.setPixelSize(7);
    p.setFont(f);
    p.drawText(QRect(1, 4, 14, 8), Qt::AlignCenter, QStringLiteral("="));
  } else if (name == QLatin1String("GroupBtn") || name == QLatin1String("UnGroupBtn")) {
    p.drawRect(QRectF(2, 2, 7, 7));
    p.drawEllipse(QRectF(7, 7, 7, 7));
    // Group and Ungroup share one picture and differ in this outer frame: solid for Group, dotted
    // for Ungroup.
    QPen dotted(Qt::darkGray, 1, name == QLatin1String("GroupBtn") ? Qt::SolidLine : Qt::DotLine);
    p.setPen(dotted);
    p.drawRect(QRectF(0.5, 0.5, 15, 15));
  } else {  // Clear: a sheet wiped, not a cross that could pass for closing
    p.drawRect(QRectF(2.5, 1.5, 10, 13));
    p.setPen(QPen(Qt::red, 2));
    p.drawLine(QPointF(4, 12), QPointF(14, 5));
  }
}

// The picture is chosen by the action's object name. A name without a branch of its own in
// DrawToolPicture gets the Clear picture.
QIcon ToolIcon(const QString& name) {
  return DrawnIcon([name](QPainter& p) { DrawToolPicture(p, name); });
}

// A QRect made from two points includes the second one, while Right and Bottom lie just outside
// the item, hence the -1: {10, 10, 30, 20} becomes 20 wide and 10 high.
QRect ToQRect(const TSmallRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); }

}  // namespace

// Red is in the lowest byte, then green, then blue: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor WindowsColor(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Read afresh by each caller, so a paint follows the current options and whether the solution
// still holds. The last two values stand for not printing and scale 1; Print passes true and its
// own scale there.
TLayoutContext ScreenLayoutContext() {
  return {Options.ShowSubscripts != 0, Compile.SolutionAvailable, false, 1};
}

// ---- Fonts ----------------------------------------------------------------------------------

const TQtFontMetrics::Entry& TQtFontMetrics::Get(const TRunFont& f) {
  // Colour is left out of the key because an entry holds only font and metrics; PaintItem takes
  // the colour from the run itself.
  const QString key = QStringLiteral("%1/%2/%3/%4").arg(f.FontIndex).arg(f.Size).arg(f.Style).arg(f.Angle);
  if (auto it = cache_.find(key); it != cache_.end()) return **it;
  const TFontDescription d = DescribeItemFont(f.FontIndex, f.Size, 1, 0, 0, 0, f.Style);
  QFont font = ItemFont(d);
  if (f.FontIndex == kSymbolFontIndex) font.setFamilies({QStringLiteral("DejaVu Serif"), QStringLiteral("serif")});
  // Each entry is allocated on its own, so references already handed out stay valid when owned_
  // grows.
  owned_.push_back(std::make_unique<Entry>(Entry{font, QFontMetrics(font)}));
  cache_.insert(key, owned_.back().get());
  return *owned_.back();
}

const QFont& TQtFontMetrics::Font(const TRunFont& f) { return Get(f).font; }
const QFontMetrics& TQtFontMetrics::Metrics(const TRunFont& f) { return Get(f).metrics; }

int32_t TQtFontMetrics::TextWidth(const TRunFont& f, const std::string& utf8) {
  return Get(f).metrics.horizontalAdvance(QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())));
}

int32_t TQtFontMetrics::TextHeight(const TRunFont& f) { return Get(f).metrics.height(); }

// ---- Painting -------------------------------------------------------------------------------

QRect TDiagramPainter::Paint(QPainter& painter, int32_t window, const QRect& exposed,
                             const TLayoutContext& context) {
  const std::size_t n = Diagram.TextItems.size();
  // Layouts are kept by item index. When the number of items changes the indexes no longer match,
  // so all of them are dropped; a change that keeps the number relies on Relayout to invalidate
  // them.
  if (layouts_.size() != n) {
    layouts_.assign(n, {});
    laid_.assign(n, 0);
  }
  QRect extent;
  for (std::size_t i = 0; i < n; ++i) {
    TDiagramTextItem& item = Diagram.TextItems[i];
    if (item.Window != window || item.Pending) continue;
    // The kUnmeasured test catches an item whose rectangle was reset since its layout was made,
    // which the laid_ flag alone would miss.
    if (!laid_[i] || item.Rect.Right >= kUnmeasured || item.Rect.Bottom >= kUnmeasured) {
      LayoutTextItem(item, context, metrics_, layouts_[i]);
      laid_[i] = 1;
    }
    // Wider than the item: for font size 12 the box reaches 4 + 6 = 10 pixels above the rectangle
    // and 4 pixels on the other sides.
    const QRect box = ToQRect(item.Rect).adjusted(-4, -4 - item.FontSize / 2, 4, 4);
    // Counted before the exposure test, so the extent, and with it the canvas size, does not
    // depend on which part is being repainted.
    extent |= box;
    if (box.intersects(exposed)) PaintItem(painter, item, layouts_[i]);
    if (item.Selected) {
      QPen pen(QColor(Qt::red), 1, Qt::DotLine);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(ToQRect(item.Rect).adjusted(-3, -3, 3, 3));
    }
  }
  return extent;
}

// Draws in layers: background, text runs, accents, then frames, so a frame lies over the text.
// Runs and accents are drawn at the coordinates in the layout; the item's rectangle is not added
// to them here.
void TDiagramPainter::PaintItem(QPainter& p, const TDiagramTextItem& item, const TItemLayout& l) {
  if (l.Fill)
    p.fillRect(ToQRect(item.Rect).adjusted(-2, -2, 2, 2), WindowsColor(item.BackColor));
  for (const TLayoutRun& run : l.Runs) {
    p.setFont(metrics_.Font(run.Font));
    p.setPen(WindowsColor(run.Font.Color));
    // The layout gives the top of the text and Qt draws from the baseline, so the ascent is added.
    // For turned text the origin is moved and rotated first, and the ascent then counts along the
    // turned axis.
    const int ascent = metrics_.Metrics(run.Font).ascent();
    const QString text = QString::fromUtf8(run.Text.data(), static_cast<int>(run.Text.size()));
    if (run.Font.Orientation == 1) {
      p.save();
      p.translate(run.X, run.Y);
      p.rotate(-90);
      p.drawText(QPoint(0, ascent), text);
      p.restore();
    } else {
      p.drawText(QPoint(run.X, run.Y + ascent), text);
    }
  }
  for (const TLayoutAccent& a : l.Accents) {
    const QColor colour = WindowsColor(a.Color);
    p.setPen(colour);
    const int ascent = metrics_.Metrics(a.Font).ascent();
    switch (a.Kind) {
      case TAccentKind::Bar:
        DrawBarAccent(p, QStringLiteral("x"), a.X, 1, a.Width, a.Y + ascent);
        break;
      case TAccentKind::Hat:
        DrawHatAccent(p, QStringLiteral("x"), a.X, 1, a.Width, a.Y + ascent);
        break;
      case TAccentKind::Dot: {
        // Above the letter's ink: over a capital's height, which clears the small letters too.
        const int cap = metrics_.Metrics(a.Font).capHeight();
        p.setBrush(colour);
        // With ascent 12, capital height 9 and radius 1 the centre lies at Y + 12 - 9 - 1 - 3, one
        // pixel above the top of the line.
        p.drawEllipse(QPoint(a.X, a.Y + ascent - cap - a.Radius - 3), a.Radius, a.Radius);
        p.setBrush(Qt::NoBrush);
        break;
      }
      case TAccentKind::Line:
        p.drawLine(a.X, a.Y, a.X2, a.Y2);
        break;
    }
  }
  p.setBrush(Qt::NoBrush);
  if (l.FrameWidth > 1) {
    // A wide pen stands inside the frame's place, as a one-pixel one does.
    QPen pen(Qt::black, l.FrameWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
  } else {
    p.setPen(Qt::black);
  }
  const auto frame = [&](const TRect& r) {
    // Splits the pen width between the sides: a width of 3 insets by 1 all round, a width of 4 by
    // 2 at left and top and by 1 at right and bottom.
    const int inset = l.FrameWidth / 2;
    p.drawRect(QRect(QPoint(r.Left + inset, r.Top + inset),
                     QPoint(r.Right - 1 - (l.FrameWidth - 1 - inset), r.Bottom - 1 - (l.FrameWidth - 1 - inset))));
  };
  if (l.ValueFrame) frame(l.ValueRect);
  if (l.EntryFrame) frame(l.EntryRect);
  if (l.Box) p.drawRect(ToQRect(item.Rect).adjusted(-2, -2, 2, 2));
}

// Takes the item by value, so the white background set below and whatever the layout changes stay
// off the Diagram list. The layout is local too: layouts_ holds screen measures that a print must
// not replace.
void TDiagramPainter::PrintItem(QPainter& painter, TDiagramTextItem item, const TLayoutContext& context,
                                bool colour) {
  TItemLayout layout;
  LayoutTextItem(item, context, metrics_, layout);
  if (!colour) {
    for (TLayoutRun& run : layout.Runs) run.Font.Color = 0;
    for (TLayoutAccent& accent : layout.Accents) accent.Color = 0;
    item.BackColor = 0xFFFFFF;
  }
  PaintItem(painter, item, layout);
}

// ---- The canvas -----------------------------------------------------------------------------

TDiagramCanvas::TDiagramCanvas(TDiagramForm* form) : QWidget(nullptr), form_(form) {
  setObjectName(QStringLiteral("DiagramCanvas"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  // A click gives the canvas the keyboard, which EditKey and the repaint on Ctrl and Shift depend
  // on.
  setFocusPolicy(Qt::ClickFocus);
}

void TDiagramCanvas::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  form_->PaintDiagram(painter, event->rect());
}

void TDiagramCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    form_->RightClickAt(event->position().toPoint(), event->modifiers());
    return;
  }
  form_->ClickAt(event->position().toPoint(), event->modifiers());
}

void TDiagramCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  form_->DoubleClickAt(event->position().toPoint(), event->modifiers());
}

void TDiagramCanvas::mouseMoveEvent(QMouseEvent* event) {
  // Left held is a drag, no button at all is hovering, and any other button does neither. Moves
  // without a button arrive only because mouse tracking is on for the canvas.
  if (event->buttons() & Qt::LeftButton)
    form_->MoveTo(event->position().toPoint(), event->modifiers());
  else if (event->buttons() == Qt::NoButton)
    form_->HoverAt(event->position().toPoint());
}

void TDiagramCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) form_->ReleaseAt(event->position().toPoint(), event->modifiers());
}

void TDiagramCanvas::keyPressEvent(QKeyEvent* event) {
  if (form_->EditKey(event->key(), event->modifiers())) return;
  // PaintDiagram reads the modifiers at paint time to decide on the dotted hot-area outlines, so
  // pressing or releasing one of these keys has to cause a paint.
  if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Shift) update();
  QWidget::keyPressEvent(event);
}

void TDiagramCanvas::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Shift) update();
  QWidget::keyReleaseEvent(event);
}

// ---- The window -----------------------------------------------------------------------------

TDiagramForm::TDiagramForm(QWidget* parent) : TGForm(wsDiagram, parent) {
  setObjectName(QStringLiteral("DiagramForm"));
  setWindowTitle(QStringLiteral("Diagram Window"));
  // A replaceable function, as Clock and AskAlignment are. It returns false on Cancel and then
  // leaves `name` alone, and FinishHotArea gives up.
  AskName = [this](const QString& caption, QString& name) {
    QInputDialog box(this);
    box.setWindowTitle(caption);
    box.setLabelText(QStringLiteral("Name: "));
    // Wide enough that the caption is read whole.
    box.resize(std::max(box.sizeHint().width(), box.fontMetrics().horizontalAdvance(caption) + 120),
               box.sizeHint().height());
    if (box.exec() != QDialog::Accepted) return false;
    name = box.textValue();
    return true;
  };
  // A steady clock, so that setting the system time during a drag cannot upset the delay measured
  // in MoveTo.
  Clock = [] {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  };
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The tool bar floats over the drawing, two columns of small buttons
  // under a grip that moves it.
  ToolBar = new QFrame;
  ToolBar->setObjectName(QStringLiteral("DiagramToolBar"));
  ToolBar->setFrameShape(QFrame::Panel);
  ToolBar->setFrameShadow(QFrame::Raised);
  ToolBar->setAutoFillBackground(true);
  // The order of this list is the order in the grid: entry k goes to row 1 + k / 2, column k % 2,
  // so the fifth tool stands in row 3, column 0.
  std::vector<QAction*> tools;
  QAction* text = new QAction(QStringLiteral("Add Text"), this);
  tools.push_back(text);
  text->setObjectName(QStringLiteral("AddTextTool"));
  text->setToolTip(QStringLiteral("Add text"));
  connect(text, &QAction::triggered, this, [this] {
    if (AddTextCommand) AddTextCommand();
  });
  const auto tool = [this, &tools](const char* name, const char* caption, const char* hint, bool checkable) {
    QAction* action = new QAction(QString::fromLatin1(caption), this);
    tools.push_back(action);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(QString::fromLatin1(hint));
    action->setCheckable(checkable);
    return action;
  };
  LineAction = tool("lineButton", "Line", "Add line", true);
  // `down` is the new checked state. A second click on the same tool unchecks it and cancels
  // through the same path as the Escape key.
  connect(LineAction, &QAction::triggered, this, [this](bool down) {
    if (down) AddLine(); else EditKey(Qt::Key_Escape, {});
  });
  BoxAction = tool("BoxButton", "Rectangle", "Add rectangle ", true);
  connect(BoxAction, &QAction::triggered, this, [this](bool down) {
    if (down) AddBox(okRectangle); else EditKey(Qt::Key_Escape, {});
  });
  CircleAction = tool("CircleButton", "Ellipse", "Add ellipse", true);
  connect(CircleAction, &QAction::triggered, this, [this](bool down) {
    if (down) AddBox(okEllipse); else EditKey(Qt::Key_Escape, {});
  });
  AlignAction = tool("AlignButton", "Align", "Align", false);
  connect(AlignAction, &QAction::triggered, this, &TDiagramForm::AlignButtonClick);
  GroupAction = tool("GroupBtn", "Group", "Group", false);
  connect(GroupAction, &QAction::triggered, this, &TDiagramForm::GroupBtnClick);
  UngroupAction = tool("UnGroupBtn", "Ungroup", "Ungroup", false);
  connect(UngroupAction, &QAction::triggered, this, &TDiagramForm::UnGroupBtnClick);
  for (QAction* a : {AlignAction, GroupAction, UngroupAction}) a->setEnabled(false);
  MakeCalcAction = tool("MakeCalcButton", "Calculate", "Show/Hide Calculate Button", false);
  connect(MakeCalcAction, &QAction::triggered, this, &TDiagramForm::MakeCalcButtonClick);
  AskAlignment = [this](int32_t selected, int32_t& horizontal, int32_t& vertical) {
    TAllignDlg dialog(selected, this);
    if (dialog.exec() != QDialog::Accepted) return false;
    horizontal = dialog.AlignHorizontal;
    vertical = dialog.AlignVertical;
    return true;
  };
  QAction* clear = new QAction(QStringLiteral("Clear"), this);
  tools.push_back(clear);
  clear->setObjectName(QStringLiteral("ClearTool"));
  clear->setToolTip(QStringLiteral("Delete the entire contents of this window"));
  connect(clear, &QAction::triggered, this, &TDiagramForm::Clear);
  // Small pictures on the buttons; each button's hint names it.
  auto* grid = new QGridLayout(ToolBar);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(1);
  ToolGrip = new QLabel;
  ToolGrip->setFixedHeight(10);
  ToolGrip->setCursor(Qt::SizeAllCursor);
  ToolGrip->setToolTip(QStringLiteral("Drag to move the tool bar"));
  ToolGrip->setStyleSheet(QStringLiteral("background-color: palette(mid)"));
  // The form itself watches the grip, and its eventFilter moves the tool bar.
  ToolGrip->installEventFilter(this);
  // The close picture beside the grip ends edit mode; it is not the Clear
  // command, whose picture is no cross.
  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(1);
  top->addWidget(ToolGrip, 1);
  auto* close = new QToolButton;
  close->setObjectName(QStringLiteral("CloseToolBar"));
  close->setFixedSize(14, 14);
  close->setAutoRaise(true);
  close->setIconSize(QSize(10, 10));
  close->setIcon(DrawnIcon([](QPainter& p) {
    p.setPen(QPen(Qt::black, 1.6));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
  }));
  close->setToolTip(QStringLiteral("Hide the tool bar"));
  connect(close, &QToolButton::clicked, this, &TDiagramForm::HideorShowToolBar);
  top->addWidget(close);
  // Grip and close button fill row 0 across both columns, which is why the tools start at row 1.
  grid->addLayout(top, 0, 0, 1, 2);
  for (std::size_t k = 0; k < tools.size(); ++k) {
    tools[k]->setIcon(ToolIcon(tools[k]->objectName()));
    auto* button = new QToolButton;
    button->setDefaultAction(tools[k]);
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(23, 22);
    button->setAutoRaise(true);
    grid->addWidget(button, 1 + static_cast<int>(k) / 2, static_cast<int>(k) % 2);
  }
  ToolBar->hide();
  Scroll = new QScrollArea;
  // The canvas keeps the size PaintDiagram gives it; a resizable scroll widget would be fitted to
  // the viewport instead.
  Scroll->setWidgetResizable(false);
  Canvas = new TDiagramCanvas(this);
  Canvas->resize(400, 200);
  Canvas->setMouseTracking(true);
  Scroll->setWidget(Canvas);
  // Parented to the viewport and not to the canvas, so the bar stays put while the drawing scrolls
  // beneath it. Its position is therefore in viewport coordinates.
  ToolBar->setParent(Scroll->viewport());
  ToolBar->adjustSize();
  ToolBar->hide();
  Scroll->setBackgroundRole(QPalette::Base);
  layout->addWidget(Scroll);
  setWidget(body);
  resize(420, 260);

  RichTexts = new TRichTextEditors(this);
  // One box serves all the typed inputs of the window: LoadShow moves it over the chosen one. As a
  // child of the canvas it scrolls along with the items.
  theEdit = new QLineEdit(Canvas);
  theEdit->setObjectName(QStringLiteral("theEdit"));
  theEdit->setFrame(false);
  theEdit->hide();
  // The filter sees Tab before the line edit does, so RespondtoTabKey can choose the next stop.
  theEdit->installEventFilter(this);
  connect(theEdit, &QLineEdit::returnPressed, this, [this] {
    if (UnloadHide() && CalculateCommand && Diagram.CalcButton.Visible) return;
  });
  connect(theEdit, &QLineEdit::textEdited, this, [this](const QString& typed) {
    // The box grows with the text and never shrinks.
    const int w = theEdit->fontMetrics().horizontalAdvance(typed);
    const int g = theEdit->fontMetrics().horizontalAdvance(QLatin1Char('G'));
    // The box needs the text, one G and 5 pixels, and gets 5 pixels more than that when it grows.
    // For a text of 80 and a G of 9, a box narrower than 94 becomes 99 wide.
    if (w + g + 5 > theEdit->width()) theEdit->resize(w + g + 10, theEdit->height());
    // What the outputs show is no longer the solution of what is typed.
    if (Compile.SolutionAvailable) {
      Compile.SolutionAvailable = false;
      Relayout();
    }
  });

  CalcButton = new QPushButton(QStringLiteral("Calculate"), Canvas);
  CalcButton->setObjectName(QStringLiteral("CalcButton"));
  // Enter presses the focused button, as Space does.
  CalcButton->setAutoDefault(true);
  CalcButton->hide();
  connect(CalcButton, &QPushButton::clicked, this, [this] {
    if (EditMode()) ExplainEditModeClick(CalcButton, true);
    else if (CalculateCommand) CalculateCommand();
  });
  WatchFixedButtonDrag(*this, CalcButton, [this](QPoint place) {
    // A child window keeps the place in its own record, clamped to what 16 bits hold; the main
    // window's record takes the pixels as they are.
    if (TChildWindowState* child = ChildWindowState(WindowNumber)) {
      child->Calc.Left = static_cast<int16_t>(std::clamp(place.x(), 0, 32767));
      child->Calc.Top = static_cast<int16_t>(std::clamp(place.y(), 0, 32767));
      return;
    }
    Diagram.CalcButton.Left = place.x();
    Diagram.CalcButton.Top = place.y();
  });
  connect(this, &QMdiSubWindow::windowStateChanged, this,
          [this](Qt::WindowStates before, Qt::WindowStates now) {
            // Only the step from inactive to active counts, not other state changes of an active
            // window such as being maximized.
            if ((now & Qt::WindowActive) && !(before & Qt::WindowActive)) RemoveLostItems();
          });
}

// Windows are counted from 1; the main window, 0, and numbers beyond the hot areas give null. The
// list grows on demand, so a valid number has a record at once. Growing can move the records, so a
// pointer from here should be fetched again rather than kept.
TChildWindowState* ChildWindowState(int32_t window) {
  if (window < 1 || window > static_cast<int32_t>(Diagram.HotAreas.size())) return nullptr;
  if (Diagram.ChildWindows.size() < static_cast<std::size_t>(window))
    Diagram.ChildWindows.resize(static_cast<std::size_t>(window));
  return &Diagram.ChildWindows[static_cast<std::size_t>(window - 1)];
}

// The main window also asks that the Diagram is not empty; a child goes by its own record alone.
bool TDiagramForm::CalcButtonShown() const {
  if (WindowNumber == 0) return Diagram.CalcButton.Visible && !Diagram.DiagramEmpty;
  const TChildWindowState* child = ChildWindowState(WindowNumber);
  return child && child->Calc.Visible;
}

QPoint TDiagramForm::CalcButtonPlace() const {
  if (const TChildWindowState* child = ChildWindowState(WindowNumber)) return {child->Calc.Left, child->Calc.Top};
  return {Diagram.CalcButton.Left, Diagram.CalcButton.Top};
}

namespace {

// Lets the author drag a button in edit mode without pressing it. The left press is swallowed and
// the mouse grabbed by hand; each move shifts the button and reports its place, and the release
// ends the drag. In use mode the press goes through and the button works as usual.
class TFixedButtonDrag : public QObject {
 public:
  TFixedButtonDrag(TDiagramForm* form, QPushButton* button, std::function<void(QPoint)> moved)
      : QObject(button), form_(form), button_(button), moved_(std::move(moved)) {}

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !form_->EditMode()) return false;
        // Pressed down, the button would click on release: the author is
        // placing it, not using it.
        form_->UnselectAll();
        button_->setFocus(Qt::MouseFocusReason);
        dragging_ = true;
        last_ = start_ = mouse->globalPosition().toPoint();
        // The press is kept from the button, so the moves are asked for.
        button_->grabMouse();
        return true;
      }
      case QEvent::MouseMove: {
        if (!dragging_) return false;
        // Edit mode can end while the mouse is held. The grab has to be given back here, or the
        // button would go on receiving all mouse input.
        if (!form_->EditMode()) {
          dragging_ = false;
          button_->releaseMouse();
          return false;
        }
        const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // Steps are taken in global coordinates, since local ones would shift with the button as
        // it moves.
        button_->move(button_->pos() + now - last_);
        last_ = now;
        // Every paint puts the button where its record says: the record
        // follows the drag.
        if (moved_) moved_(button_->pos());
        return true;
      }
      case QEvent::MouseButtonRelease: {
        // A release without a press taken here, or of another button, is left to the push button.
        if (!dragging_ || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        dragging_ = false;
        button_->releaseMouse();
        if (moved_) moved_(button_->pos());
        form_->Relayout();
        // A click that moved nothing was meant to press the button.
        const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // start_ stays at the press while last_ follows the moves, so this is the distance between
        // press and release: a drag that returns to its start counts as a click.
        if ((now - start_).manhattanLength() < QApplication::startDragDistance())
          form_->ExplainEditModeClick(button_, button_ == form_->CalcButton);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  TDiagramForm* form_;
  QPushButton* button_;
  std::function<void(QPoint)> moved_;
  bool dragging_ = false;
  QPoint last_, start_;
};

}  // namespace

// `moved` gets the button's place at each step and once more at the release. The filter is
// parented to the button and is deleted with it.
void WatchFixedButtonDrag(TDiagramForm& form, QPushButton* button, std::function<void(QPoint place)> moved) {
  button->installEventFilter(new TFixedButtonDrag(&form, button, std::move(moved)));
}

// Drops this window's inputs and outputs whose variable is no longer valid; plain texts stay.
// Input holds indexes into the item list, so a removal also closes the edit box and resets Input.
void TDiagramForm::RemoveLostItems() {
  auto& items = Diagram.TextItems;
  const auto gone = std::remove_if(items.begin(), items.end(), [this](const auto& item) {
    return item.Kind != dkText && item.Window == WindowNumber && !ItemVariableValid(item);
  });
  if (gone != items.end()) {
    theEdit->hide();
    Input = TInputEditState{};
    items.erase(gone, items.end());
  }
  // What is being typed stays; every other input shows its variable's value.
  if (!theEdit->isVisible()) RefreshInputTexts(Diagram, static_cast<int16_t>(WindowNumber));
  Relayout();
}

// There is no separate flag: a shown tool bar is edit mode. isHidden is asked and not isVisible,
// so the answer also holds while the window itself is not on screen.
bool TDiagramForm::EditMode() const { return !ToolBar->isHidden(); }

// Takes over what is being typed before edit mode begins, finds a place for the tool bar, then
// shows or hides it, which is the actual switch of mode. UpdateToolbarButtons and Relayout come
// afterwards so that they meet the new mode.
void TDiagramForm::SetEditMode(bool edit) {
  if (edit) UnloadHide();
  if (edit) {
    // The tool bar starts at the right and comes back inside a narrower window.
    const QSize client = Scroll->viewport()->size();
    QPoint at = toolBarPlaced_ ? ToolBar->pos() : QPoint(client.width() - ToolBar->width() - 2, 2);
    // A hidden window has no client size yet: a stored place is kept as it is.
    if (isVisible() || !toolBarPlaced_) {
      // In a viewport 400 wide, a 50-wide bar left at x 380 comes back to 350.
      if (at.x() + ToolBar->width() >= client.width()) at.setX(client.width() - ToolBar->width());
      if (at.y() + ToolBar->height() >= client.height()) at.setY(client.height() - ToolBar->height());
    }
    // Zero wins over the limits above, so in a viewport smaller than the bar the left end of the
    // grip stays within reach.
    ToolBar->move(std::max(0, at.x()), std::max(0, at.y()));
    toolBarPlaced_ = true;
    // A bar the user has dragged stays where it was put, even over items.
    if (isVisible() && !toolBarDragged_) KeepToolBarOffItems();
    ToolBar->raise();
  }
  // Selection is edit mode's: its frames do not stay on a Diagram in use.
  if (!edit) UnselectWindow(Diagram, static_cast<int16_t>(WindowNumber));
  ToolBar->setVisible(edit);
  UpdateToolbarButtons();
  if (edit) {
    theEdit->hide();
    Input.EditVisible = false;
    Input.ActiveInput = -1;
  }
  Relayout();
}

// Leaves the bar alone unless it covers an item, a drawing object or a visible widget of this
// window; then it goes to the right of them all, at the same height.
void TDiagramForm::KeepToolBarOffItems() {
  // The items are measured as they are painted: an item not yet painted has
  // no width.
  (void)Canvas->grab();
  std::vector<QRect> taken;
  for (const TDiagramTextItem& item : Diagram.TextItems)
    if (item.Window == WindowNumber && !item.Pending && item.Rect.Right != kUnmeasured)
      taken.push_back(ToQRect(item.Rect));
  for (const TDrawingObject& o : Diagram.Objects)
    if (o.Window == WindowNumber)
      taken.push_back(
          QRect(QPoint(o.Rect.Left, o.Rect.Top), QPoint(o.Rect.Right, o.Rect.Bottom)).normalized());
  for (const QWidget* w : Canvas->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisibleTo(Canvas)) taken.push_back(w->geometry());
  // The tool bar floats over the viewport; the items lie on the scrolled canvas.
  const QPoint scrolled = -Canvas->pos();
  // Brings the bar into canvas coordinates: at viewport x 300 with the drawing scrolled by 100, it
  // lies over canvas x 400.
  const QRect bar(ToolBar->pos() + scrolled, ToolBar->size());
  QRect all;
  bool covers = false;
  for (const QRect& r : taken) {
    covers = covers || r.intersects(bar);
    all |= r;
  }
  if (!covers) return;
  // Beside them all, the window widened for it as far as the area allows.
  const int left = all.right() + 8 - scrolled.x();
  int client = Scroll->viewport()->width();
  // How much wider the viewport would have to be: for a 50-wide bar at 380 in a viewport of 400
  // this is 32, with 2 pixels left at the edge.
  const int need = left + ToolBar->width() + 2 - client;
  if (need > 0 && !isMaximized() && !isMinimized() && mdiArea()) {
    // The window grows only into the free space to its right in the area. With none left, `room`
    // is not positive and the size stays.
    const int room = mdiArea()->viewport()->width() - geometry().right() - 1;
    const int grow = std::min(need, std::max(0, room));
    if (grow > 0) {
      resize(width() + grow, height());
      client += grow;
    }
  }
  // Where the window could not grow enough, the bar is held at the right edge of the viewport and
  // may still lie over items.
  ToolBar->move(std::max(0, std::min(left, client - ToolBar->width())), ToolBar->y());
}

// Switching the mode by hand marks the model as unsaved. ModeSwitched is called last, when
// EditMode already gives the new answer.
void TDiagramForm::HideorShowToolBar() {
  SetEditMode(!EditMode());
  AppState.ModelSaved = false;
  if (ModeSwitched) ModeSwitched();
}

// Brings the main window and the hot-area windows that exist into one mode, skipping those already
// in it. ModeSwitched runs once at the end and not once for each window, and ModelSaved is not
// touched here, unlike in HideorShowToolBar.
void doToolBars(bool show) {
  auto set = [show](TDiagramForm* form) {
    if (!form || form->EditMode() == show) return;
    form->SetEditMode(show);
  };
  set(MainDiagramForm());
  for (int32_t n = 1; n <= static_cast<int32_t>(Diagram.HotAreas.size()); ++n)
    set(HotAreaWindow(n));
  if (TDiagramForm::ModeSwitched) TDiagramForm::ModeSwitched();
}

void TDiagramForm::showEvent(QShowEvent* event) {
  TGForm::showEvent(event);
  if (WindowNumber == 0) Diagram.Shown = true;
  // A model opened in edit mode placed the tool bar while the window was
  // hidden, without the window's size.
  if (EditMode() && !toolBarDragged_)
    QTimer::singleShot(0, this, [this] {
      // Asked again because the timer fires later: by then the window may be hidden, out of edit
      // mode or have its bar dragged.
      if (isVisible() && EditMode() && !toolBarDragged_) KeepToolBarOffItems();
    });
  // Shown again is activated again, even where the area still counts it active.
  RemoveLostItems();
}

void TDiagramForm::hideEvent(QHideEvent* event) {
  TGForm::hideEvent(event);
  // A hide event can also come from the window system, as on minimizing, while Qt still counts the
  // window as visible; it then goes on counting as shown.
  if (WindowNumber == 0 && !isVisible()) Diagram.Shown = false;
}

// The usual last step of a change: the next paint lays the texts out again and places the buttons
// from their records. update() only queues that paint, so several calls in a row cost one.
void TDiagramForm::Relayout() {
  painter_.Invalidate();
  if (RichTexts) RichTexts->Sync();
  Canvas->update();
}

// In a child window only its own items and objects go; in the main window the whole Diagram does,
// hot areas and their windows included. The edit box and Input are reset before the lists shrink,
// because Input holds indexes into them.
void TDiagramForm::Clear() {
  if (ShowMessageBox(GetMessageText(kMsgConfirmClear), 6, true) != platform::mrYes) return;
  theEdit->hide();
  Input = TInputEditState{};
  auto& items = Diagram.TextItems;
  auto& objects = Diagram.Objects;
  if (WindowNumber != 0) {
    std::erase_if(items, [this](const auto& item) { return item.Window == WindowNumber; });
    std::erase_if(objects, [this](const auto& object) { return object.Window == WindowNumber; });
  } else {
    items.clear();
    objects.clear();
    // The windows go before the HotAreas list whose positions give them their numbers.
    DisposeHotAreaWindows();
    Diagram.HotAreas.clear();
    Diagram.HasPicture = false;
    Diagram.DiagramEmpty = true;
    AppState.ModelSaved = false;
  }
  Relayout();
}

void TDiagramForm::ResetWindow() {
  theEdit->hide();
  Input = TInputEditState{};
  Relayout();
}

// Besides drawing, each paint settles whether the Diagram is empty, puts the buttons in place and
// gathers the extent of the contents, from which the canvas is sized. Objects are drawn before
// text items, so texts lie on top.
void TDiagramForm::PaintDiagram(QPainter& painter, const QRect& exposed) {
  Diagram.DrawScale = 1;
  // An item or object in any window, not just this one, ends the empty state.
  if (WindowNumber == 0 && Diagram.DiagramEmpty && (!Diagram.TextItems.empty() || !Diagram.Objects.empty()))
    Diagram.DiagramEmpty = false;
  CalcButton->setVisible(CalcButtonShown());
  if (WindowNumber == 0 && Diagram.DiagramEmpty) {
    painter.setFont(font());
    painter.setPen(Qt::black);
    const auto lines = EmptyDiagramLines();
    for (std::size_t i = 0; i < lines.size(); ++i)
      painter.drawText(QPoint(5, 20 * static_cast<int>(i) + painter.fontMetrics().ascent()),
                       QString::fromStdString(lines[i]));
    // The boxes and buttons a previous model left go with it.
    QRect ignored;
    // The gathered extent is not used: an empty Diagram leaves the canvas at its present size.
    if (DiagramFormExtras.Place) DiagramFormExtras.Place(*this, ignored);
    return;
  }
  QRect extent;
  // An object drawn leftwards or upwards has its corners swapped, and uniting such a rectangle
  // without normalizing it would give a wrong extent.
  for (const TDrawingObject& o : Diagram.Objects)
    if (o.Window == WindowNumber)
      extent |= QRect(QPoint(o.Rect.Left, o.Rect.Top), QPoint(o.Rect.Right, o.Rect.Bottom)).normalized().adjusted(-4, -4, 4, 4);
  DrawObjects(painter);
  extent |= painter_.Paint(painter, WindowNumber, exposed, ScreenLayoutContext());
  if (CalcButton->isVisible()) {
    CalcButton->move(CalcButtonPlace());
    extent |= CalcButton->geometry();
  }
  if (DiagramFormExtras.Place) DiagramFormExtras.Place(*this, extent);
  // Ctrl and Shift held: every hot area of the window, enabled or not.
  if ((QGuiApplication::queryKeyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) ==
      (Qt::ControlModifier | Qt::ShiftModifier)) {
    painter.setPen(QPen(QColor(Qt::red), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    for (const THotArea& area : Diagram.HotAreas)
      if (area.AccessedFrom == WindowNumber)
        painter.drawRect(QRect(QPoint(area.Area.Left, area.Area.Top), QPoint(area.Area.Right, area.Area.Bottom)).normalized());
  }
  // The canvas starts at (0, 0) wherever the contents begin, so its size has to reach from there
  // to their far corner.
  extent.setTopLeft(QPoint(0, 0));
  Extent = extent;
  // In each direction the largest of contents, viewport and the minimum of 400 x 200 wins, so
  // clicks beside the contents still reach the canvas.
  const QSize wanted = extent.size().expandedTo(Scroll->viewport()->size()).expandedTo(QSize(400, 200));
  // Resizing causes another paint, which comes here again; doing it only on a difference lets that
  // end.
  if (Canvas->size() != wanted) Canvas->resize(wanted);
}

// Measures the window at screen size, finds the scale and offset that fit it on the page, then
// draws objects, texts and buttons through that mapping. The page places go into copies of the
// items and objects.
void TDiagramForm::Print(QPainter& canvas, const TDiagramPrintPage& page) {
  if (WindowNumber == 0 && Diagram.DiagramEmpty && (!Diagram.TextItems.empty() || !Diagram.Objects.empty()))
    Diagram.DiagramEmpty = false;
  // Measured as on screen, so the page shows the window's proportions.
  const TLayoutContext screen = ScreenLayoutContext();
  QRect extent(0, 0, 0, 0);
  for (TDiagramTextItem& item : Diagram.TextItems) {
    if (item.Window != WindowNumber || item.Pending) continue;
    // An item not painted so far has no size yet and would spoil the extent. Only its rectangle is
    // wanted here, so the layout is thrown away.
    if (item.Rect.Right >= kUnmeasured || item.Rect.Bottom >= kUnmeasured) {
      TItemLayout ignored;
      LayoutTextItem(item, screen, painter_.Metrics(), ignored);
    }
    extent |= QRect(QPoint(item.Rect.Left, item.Rect.Top), QPoint(item.Rect.Right, item.Rect.Bottom));
  }
  for (const TDrawingObject& o : Diagram.Objects)
    if (o.Window == WindowNumber)
      extent |= QRect(QPoint(o.Rect.Left, o.Rect.Top), QPoint(o.Rect.Right, o.Rect.Bottom)).normalized();
  const std::vector<std::pair<QRect, QString>> buttons = PictureButtons();
  for (const auto& button : buttons) extent |= button.first;

  // The screen layout counts as 96 dots per inch: on a 600 DPI page the scale starts at 6.25.
  double scale = page.DpiX / 96.0;
  const int32_t top = page.NextLineTop();
  // sx and sy tell how many times too large the drawing is for the page at true size. With sx 2
  // and sy 1.5 the scale is halved, 6.25 to 3.125, and the larger value serves both directions so
  // proportions hold. The lower bounds prevent a division by zero when margins leave no room.
  const double sx = extent.width() * scale / std::max(1, page.PageWidth - page.LeftMargin - page.RightMargin);
  const double sy = extent.height() * scale / std::max(1.0, page.PageHeight - 1.2 * page.DpiY);
  if (sx > 1 || sy > 1) scale /= std::max(sx, sy);  // never enlarged beyond its true size
  const auto near = [](double v) { return static_cast<int32_t>(std::nearbyint(v)); };
  // Centres the drawing and takes off the empty strip at its left: on a page 5000 wide, a drawing
  // 3000 wide starting at 0 gets an offset of 1000.
  const int32_t x0 = (page.PageWidth - near(extent.width() * scale)) / 2 - near(extent.left() * scale);
  const auto map = [&](int32_t x, int32_t y) {
    return QPoint(near(x * scale) + x0, near((y - extent.top()) * scale) + top);
  };

  canvas.save();
  // Objects first, each at its page place; the list keeps its screen places.
  TObjectPaintContext objects;
  objects.DrawScale = scale;
  objects.Printing = true;
  objects.Colour = page.Colour;
  objects.RichTextSource = EditMode();
  // Objects are cut to whole dots where texts and buttons are rounded to the nearest: a scaled
  // 10.7 becomes 10 here and 11 in `map`.
  const auto trunc = [&](int32_t x, int32_t y) {
    return QPoint(static_cast<int32_t>(x * scale) + x0, static_cast<int32_t>((y - extent.top()) * scale) + top);
  };
  for (const TDrawingObject& o : Diagram.Objects) {
    if (o.Window != WindowNumber) continue;
    TDrawingObject placed = o;
    const QPoint a = trunc(o.Rect.Left, o.Rect.Top), b = trunc(o.Rect.Right, o.Rect.Bottom);
    placed.Rect = {static_cast<int16_t>(a.x()), static_cast<int16_t>(a.y()), static_cast<int16_t>(b.x()),
                   static_cast<int16_t>(b.y())};
    DrawDrawingObject(canvas, placed, objects);
  }
  const TLayoutContext print{screen.GreekNames, screen.SolutionCurrent, true, scale};
  for (const TDiagramTextItem& item : Diagram.TextItems) {
    if (item.Window != WindowNumber || item.Pending) continue;
    TDiagramTextItem placed = item;
    const QPoint at = map(item.Rect.Left, item.Rect.Top);
    // Only the corner is mapped. The size is marked unmeasured, because PrintItem lays the item
    // out with the print scale.
    placed.Rect = {static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()), kUnmeasured, kUnmeasured};
    painter_.PrintItem(canvas, placed, print, page.Colour);
  }
  for (const auto& [place, caption] : buttons) {
    const QPoint at = map(place.left(), place.top());
    DrawPictureButton(canvas, QRect(at, QSize(near(place.width() * scale), near(place.height() * scale))),
                      scale, caption);
  }
  canvas.restore();
  // Reports the height used in text lines: 1000 dots at a line height of 90 count as 11.
  page.Finish(near(extent.height() * scale) / std::max(1, page.LineHeight));
}

// Gives place and caption of the buttons that belong on paper. Place runs first, so they stand as
// at a paint even in a window not painted yet. Calculate is entered from its record and therefore
// skipped in the loop, or it would appear twice.
std::vector<std::pair<QRect, QString>> TDiagramForm::PictureButtons() {
  std::vector<std::pair<QRect, QString>> buttons;
  if (CalcButtonShown()) {
    const TChildWindowState* child = ChildWindowState(WindowNumber);
    buttons.emplace_back(QRect(CalcButtonPlace(), CalcButton->sizeHint()),
                         QString::fromStdString(child ? child->Calc.Caption : Diagram.CalcButton.Caption));
  }
  // The other buttons stand where and as the window shows them; Home and Up a
  // Level only move between windows.
  if (DiagramFormExtras.Place) {
    QRect placed;
    DiagramFormExtras.Place(*this, placed);
  }
  for (const QPushButton* b : Canvas->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
    if (b == CalcButton || b->isHidden() || b->objectName() == QLatin1String("HomeButton") ||
        b->objectName() == QLatin1String("UpaLevelBtn"))
      continue;
    buttons.emplace_back(b->geometry(), b->text());
  }
  return buttons;
}

void TDiagramForm::DrawPictureButton(QPainter& canvas, const QRect& button, double scale,
                                     const QString& caption) {
  const auto near = [](double v) { return static_cast<int32_t>(std::nearbyint(v)); };
  canvas.save();
  canvas.setPen(Qt::black);
  canvas.setBrush(QColor(0xC0, 0xC0, 0xC0));
  canvas.drawRoundedRect(button, near(5 * scale), near(5 * scale));
  QFont font(QStringLiteral("Arial"));
  // QFont needs a pixel size above zero, which a very small scale would otherwise round away.
  font.setPixelSize(std::max(1, near(12 * scale)));
  canvas.setFont(font);
  canvas.drawText(button, Qt::AlignCenter, caption);
  canvas.restore();
}

// Searches backwards because later items are painted over earlier ones, so the topmost item under
// the point wins. The margin of 3 pixels takes in the dotted selection frame; -1 means no item.
int32_t TDiagramForm::ItemAt(QPoint content) const {
  for (int32_t i = static_cast<int32_t>(Diagram.TextItems.size()) - 1; i >= 0; --i) {
    const TDiagramTextItem& item = Diagram.TextItems[i];
    if (item.Window != WindowNumber || item.Pending) continue;
    if (ToQRect(item.Rect).adjusted(-3, -3, 3, 3).contains(content)) return i;
  }
  return -1;
}

// Tries the meanings of a press in a fixed order and stops at the first that fits: a drawing tool,
// a text item being edited, a new hot area, opening a hot area, an input in use mode, an object,
// and last a selection band. Another order would change what a press on overlapping things does.
void TDiagramForm::ClickAt(QPoint content, Qt::KeyboardModifiers modifiers) {
  const bool ctrl = modifiers & Qt::ControlModifier;
  const bool shift = modifiers & Qt::ShiftModifier;
  const bool both = ctrl && shift;
  // A refused value keeps the user at the input: the press does nothing more, and with the drag
  // flags off a following move shifts nothing.
  if (!UnloadHide()) {
    draggingText_ = draggingObject_ = false;
    return;
  }
  draggingText_ = draggingObject_ = banding_ = drawingHotArea_ = false;
  downPoint_ = content;
  lastPoint_ = content;
  // MoveTo holds back a drag until kDragDelayMs have passed from here, so a slight movement during
  // a click does not displace anything.
  mouseDownTick_ = Clock();
  const TPixelPoint p{content.x(), content.y()};
  const int32_t hit = ItemAt(content);
  // tool_ is the kind of object to draw, negative when no tool is chosen. The new object begins
  // with both corners at the press; MoveTo pulls the second one and ReleaseAt ends the drawing.
  if (EditMode() && tool_ >= 0) {
    TDrawingObject o = tool_ == okLine ? NewLineObject(Diagram.Objects, static_cast<int16_t>(WindowNumber))
                                       : NewBoxObject(Diagram.Objects, static_cast<uint8_t>(tool_),
                                                      static_cast<int16_t>(WindowNumber));
    o.Rect = {static_cast<int16_t>(p.X), static_cast<int16_t>(p.Y), static_cast<int16_t>(p.X),
              static_cast<int16_t>(p.Y)};
    Diagram.Objects.push_back(std::move(o));
    newObject_ = static_cast<int32_t>(Diagram.Objects.size()) - 1;
    Canvas->setCursor(Qt::CrossCursor);
    return;
  }
  if (EditMode() && hit >= 0) {
    TDiagramTextItem& item = Diagram.TextItems[hit];
    // Anchor pairs a kind, 1 for a text item and 2 for an object, with an index into that list; a
    // negative index means there is none.
    if (Anchor.Index < 0) Anchor = {1, hit};
    if (ctrl) {
      item.Selected = !item.Selected;
    } else {
      // A press on a selected item keeps the selection so that all of it can be dragged.
      if (!item.Selected && !shift) UnselectAll();
      item.Selected = 1;
    }
    draggingText_ = true;
    UpdateToolbarButtons();
    Relayout();
    return;
  }
  if (EditMode() && both) {
    drawingHotArea_ = true;
    if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, Canvas);
    band_->setGeometry(QRect(content, QSize()));
    band_->show();
    return;
  }
  const int32_t area = HotAreaAt(Diagram.HotAreas, WindowNumber, p, both, false);
  // Areas are numbered from 1, so area 2 is HotAreas[1]; anything not above 0 is a miss.
  if (area > 0) {
    // A hot area read from a model file has no window until it is first opened.
    THotAreaForm* child = HotAreaWindow(area);
    if (!child) child = CreateHotAreaWindow(area);
    if (child) {
      // The way back is noted twice: UpaLevelBtnClick follows AccessedFrom, and PlaceDiagramExtras
      // shows Up a Level only where ParentWindow is not 0.
      Diagram.HotAreas[static_cast<std::size_t>(area - 1)].AccessedFrom = WindowNumber;
      child->ParentWindow = WindowNumber;
      // The child works in the mode of the window it is opened from, not the
      // one it was last saved in.
      if (child->EditMode() != EditMode()) child->SetEditMode(EditMode());
      child->show();
      if (child->mdiArea()) child->mdiArea()->setActiveSubWindow(child);
      child->raise();
    }
    return;
  }
  if (!EditMode()) {
    if (hit >= 0 && Diagram.TextItems[hit].Kind == dkInput && ItemVariableValid(Diagram.TextItems[hit])) {
      // LoadShow takes its item from CurrentInput, so the index has to be set first.
      Input.CurrentInput = hit;
      LoadShow();
    }
    Relayout();
    return;
  }
  const TObjectHit objectHit = ObjectAt(Diagram.Objects, WindowNumber, p, shift);
  if (objectHit.Index >= 0) {
    if (objectHit.ClearSelection) UnselectAll();
    TDrawingObject& o = Diagram.Objects[static_cast<std::size_t>(objectHit.Index)];
    if (Anchor.Index < 0) Anchor = {2, objectHit.Index};
    o.Selected = ctrl ? !o.Selected : 1;
    // Ctrl may just have taken off the last selected object; then there is nothing to drag and the
    // anchor goes too.
    if (SelectedObjectCount(Diagram, static_cast<int16_t>(WindowNumber)) == 0) {
      Anchor = {};
    } else {
      hit_ = objectHit;
      draggingObject_ = true;
      mouseDownTick_ = Clock();
      // The cursor says what the drag will do: move, or pull an end or a grip.
      Qt::CursorShape shape = Qt::ClosedHandCursor;
      switch (objectHit.Kind) {
        case hkLineStart: case hkLineEnd: shape = Qt::SizeAllCursor; break;
        case hkGripTopLeft: case hkGripBottomRight: shape = Qt::SizeFDiagCursor; break;
        case hkGripTop: case hkGripBottom: shape = Qt::SizeVerCursor; break;
        case hkGripTopRight: case hkGripBottomLeft: shape = Qt::SizeBDiagCursor; break;
        case hkGripRight: case hkGripLeft: shape = Qt::SizeHorCursor; break;
        default: break;
      }
      Canvas->setCursor(shape);
    }
    UpdateToolbarButtons();
    Relayout();
    return;
  }
  if (objectHit.Beep) QApplication::beep();
  // Nothing there: a band selects what it encloses.
  UnselectAll();
  banding_ = true;
  if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, Canvas);
  band_->setGeometry(QRect(content, QSize()));
  band_->show();
  Relayout();
}

void TDiagramForm::HoverAt(QPoint content) {
  const int32_t area = HotAreaAt(Diagram.HotAreas, WindowNumber, {content.x(), content.y()}, false, false);
  QString hint;
  if (area > 0) {
    Canvas->setCursor(Qt::PointingHandCursor);
    hint = QString::fromStdString(Diagram.HotAreas[static_cast<std::size_t>(area - 1)].Name);
  } else {
    // While a tool is chosen its cursor stays.
    if (tool_ < 0) Canvas->unsetCursor();
    if (EditMode()) {
      for (const TDiagramTextItem& item : Diagram.TextItems) {
        if (item.Window != WindowNumber || !ToQRect(item.Rect).contains(content)) continue;
        if (item.Kind != dkText)
          hint = ItemVariableValid(item)
                     ? QString::fromStdString(Model.MainProgramUnit->Variable(item.VarIndex).Name)
                     : QStringLiteral("????");
        break;
      }
    }
  }
  if (hint.isEmpty()) QToolTip::hideText();
  else QToolTip::showText(Canvas->mapToGlobal(content - QPoint(0, 5)), hint, Canvas);
}

void TDiagramForm::RightClickAt(QPoint content, Qt::KeyboardModifiers modifiers) {
  downPoint_ = content;
  draggingText_ = draggingObject_ = false;
  if (!EditMode()) return;
  const int32_t item = ItemAt(content);
  TObjectHit objectHit;
  // Objects are looked up only where no text item was hit, so texts win here as they do in
  // ClickAt.
  if (item < 0) objectHit = ObjectAt(Diagram.Objects, WindowNumber, {content.x(), content.y()},
                                      modifiers & Qt::ShiftModifier);
  ShowPopup(content, item, objectHit);
}

// With at most one thing selected and something under the pointer, that thing becomes the
// selection and gets the stacking commands. Otherwise Group is offered, enabled only when
// something is selected and no input or output is part of it.
void TDiagramForm::ShowPopup(QPoint content, int32_t item, const TObjectHit& objectHit) {
  const auto window = static_cast<int16_t>(WindowNumber);
  const int32_t selected = SelectedItemCount(Diagram, window) + SelectedObjectCount(Diagram, window);
  QMenu menu(this);
  menu.addAction(QStringLiteral("Properties"), this, [this, content] { DoubleClickAt(content); });
  if (selected <= 1 && (item >= 0 || objectHit.Index >= 0)) {
    bool group = false;
    if (item < 0) {
      UnselectAll();
      TDrawingObject& o = Diagram.Objects[static_cast<std::size_t>(objectHit.Index)];
      o.Selected = 1;
      group = o.IsGroup();
    } else if (!Diagram.TextItems[item].Selected) {
      UnselectAll();
      Diagram.TextItems[item].Selected = 1;
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("Move Forward"), this, [this] { MoveInStack(TZOrder::Forward); });
    menu.addAction(QStringLiteral("Move to Front"), this, [this] { MoveInStack(TZOrder::ToFront); });
    menu.addAction(QStringLiteral("Move Backward"), this, [this] { MoveInStack(TZOrder::Backward); });
    menu.addAction(QStringLiteral("Move to Back"), this, [this] { MoveInStack(TZOrder::ToBack); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Ungroup"), this, &TDiagramForm::UnGroupBtnClick)->setEnabled(group);
  } else {
    menu.addSeparator();
    bool io = false;
    for (const auto& i : Diagram.TextItems)
      if (i.Window == WindowNumber && i.Selected && i.Kind != dkText) io = true;
    menu.addAction(QStringLiteral("Group"), this, &TDiagramForm::GroupBtnClick)->setEnabled(!io && selected > 0);
  }
  UpdateToolbarButtons();
  // Comes before exec, which does not return until the menu closes; the new selection is painted
  // while the menu is open.
  Relayout();
  menu.exec(Canvas->mapToGlobal(content));
}

// Carries on what ClickAt began: stretches the band, pulls the second corner of a new object, or
// moves the selection. Moving the selection waits for the drag delay, and each step covers the
// distance since lastPoint_, not since the press.
void TDiagramForm::MoveTo(QPoint content, Qt::KeyboardModifiers modifiers) {
  if (drawingHotArea_ || banding_) {
    const TRect r = BandRect(downPoint_.x(), downPoint_.y(), content.x(), content.y());
    band_->setGeometry(QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)));
    return;
  }
  if (newObject_ >= 0) {
    TDrawingObject& o = Diagram.Objects[static_cast<std::size_t>(newObject_)];
    TPixelPoint end{content.x(), content.y()};
    if (modifiers & Qt::ShiftModifier)
      end = o.Kind == okLine ? ConstrainLineEnd({o.Rect.Left, o.Rect.Top}, end)
                             : ConstrainBoxEnd({o.Rect.Left, o.Rect.Top}, end);
    // The first corner stays at the press, so a box drawn from x 100 to x 60 keeps Left 100 and
    // Right 60. This is why the code that measures objects normalizes their rectangles.
    o.Rect.Right = static_cast<int16_t>(end.X);
    o.Rect.Bottom = static_cast<int16_t>(end.Y);
    Canvas->update();
    return;
  }
  if (!EditMode() || !(draggingText_ || draggingObject_) || Clock() - mouseDownTick_ <= kDragDelayMs) return;
  const QPoint d = content - lastPoint_;
  const auto window = static_cast<int16_t>(WindowNumber);
  // True when the object under the press is the only one selected. Then the part that was hit, an
  // end, a grip or the body, follows the pointer; otherwise the selected objects are shifted
  // together.
  const bool one = draggingObject_ && SelectedObjectCount(Diagram, window) == 1 && Anchor.Kind == 2 &&
                   Anchor.Index == hit_.Index && hit_.Index >= 0 &&
                   hit_.Index < static_cast<int32_t>(Diagram.Objects.size());
  // A grip follows the pointer itself, so Shift pressed at a standstill still counts.
  if (d.isNull() && !one) return;
  if (one) {
    const bool shift = modifiers & Qt::ShiftModifier;
    DragHitObject(Diagram.Objects[static_cast<std::size_t>(hit_.Index)], hit_.Kind,
                  {content.x(), content.y()}, d.x(), d.y(), shift);
  } else {
    MoveSelectedObjects(Diagram.Objects, WindowNumber, d.x(), d.y());
  }
  // Selected texts move along in both cases, so a mixed selection stays together.
  MoveSelectedTextItems(Diagram.TextItems, WindowNumber, d.x(), d.y());
  // The next step is measured from here; without this the same distance would be added again at
  // each move.
  lastPoint_ = content;
  AppState.ModelSaved = false;
  Relayout();
}

// ClickAt emptied the selection when the band began, so what it encloses becomes the selection.
// Texts are looked at before objects and so have the first claim on a free anchor.
void TDiagramForm::FinishBand(QPoint content) {
  banding_ = false;
  if (band_) band_->hide();
  const TRect r = BandRect(downPoint_.x(), downPoint_.y(), content.x(), content.y());
  for (std::size_t k = 0; k < Diagram.TextItems.size(); ++k) {
    TDiagramTextItem& item = Diagram.TextItems[k];
    if (item.Window != WindowNumber || !RectWithin(item.Rect, r)) continue;
    item.Selected = 1;
    if (Anchor.Index < 0) Anchor = {1, static_cast<int32_t>(k)};
  }
  for (std::size_t k = 0; k < Diagram.Objects.size(); ++k) {
    TDrawingObject& o = Diagram.Objects[k];
    if (o.Window != WindowNumber || !RectWithin(o.Rect, r)) continue;
    o.Selected = 1;
    if (Anchor.Index < 0) Anchor = {2, static_cast<int32_t>(k)};
  }
  UpdateToolbarButtons();
  Relayout();
}

void TDiagramForm::FinishHotArea(QPoint content) {
  drawingHotArea_ = false;
  if (band_) band_->hide();
  const TRect r = BandRect(downPoint_.x(), downPoint_.y(), content.x(), content.y());
  // Anything under 50 square pixels is ignored: 7 x 7 makes no hot area, 10 x 5 does.
  if ((r.Right - r.Left) * (r.Bottom - r.Top) < 50) return;
  for (const THotArea& a : Diagram.HotAreas) {
    if (a.AccessedFrom != WindowNumber) continue;
    // Two areas overlap when each begins before the other ends, in both directions. Edges that
    // only touch do not count: 10 to 50 beside 50 to 90 raises no question.
    if (r.Left < a.Area.Right && a.Area.Left < r.Right && r.Top < a.Area.Bottom && a.Area.Top < r.Bottom) {
      Err.MessageArgs = {a.Name, {}, {}, {}};
      // Each overlapped area is asked about on its own, and any answer but yes gives up the new
      // one.
      if (ShowMessageBox(GetMessageText(kMsgHotAreaOverlaps), 6, true) != platform::mrYes) return;
    }
  }
  QString name;
  if (!AskName(QString::fromStdString(GetMessageText(kMsgHotAreaName)), name)) return;
  std::string text = UnheldAsQuestionMarks(name.toStdString());
  // Leading spaces are cut off. A name of nothing but spaces has no first other character, so all
  // of it is erased and the empty result ends the command.
  text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
  if (text.empty()) return;
  THotArea area;
  area.Name = CutToCharacters(text, 255);
  area.Area = r;
  area.AccessedFrom = WindowNumber;
  Diagram.HotAreas.push_back(area);
  // The window number is the position in the list counted from 1, so the new length is the number
  // of the area just added.
  CreateHotAreaWindow(static_cast<int32_t>(Diagram.HotAreas.size()));
  AppState.ModelSaved = false;
  Relayout();
}

void TDiagramForm::ReleaseAt(QPoint content, Qt::KeyboardModifiers modifiers) {
  if (drawingHotArea_) {
    FinishHotArea(content);
    return;
  }
  if (banding_) {
    FinishBand(content);
    return;
  }
  if (newObject_ >= 0) {
    // A last move takes the release point, with Shift still counting. The tool is then switched
    // off, so one choice of a tool draws one object.
    MoveTo(content, modifiers);
    newObject_ = -1;
    tool_ = -1;
    for (QAction* tool : {LineAction, BoxAction, CircleAction}) tool->setChecked(false);
    Canvas->unsetCursor();
    AppState.ModelSaved = false;
    Relayout();
    return;
  }
  // Applies the movement since the last event; a press shorter than the drag delay still moves
  // nothing.
  if (draggingText_ || draggingObject_) MoveTo(content, modifiers);
  if (draggingObject_) Canvas->unsetCursor();
  draggingText_ = draggingObject_ = false;
}

// In edit mode opens the properties of what lies under the pointer: with Ctrl and Shift a hot
// area, else a text item or an object. Where none of them is found and no text item of the window
// is selected, it offers to fit the contents to the window. Use mode does nothing here.
void TDiagramForm::DoubleClickAt(QPoint content, Qt::KeyboardModifiers modifiers) {
  const bool both = (modifiers & Qt::ControlModifier) && (modifiers & Qt::ShiftModifier);
  if (EditMode() && both) {
    const int32_t area = HotAreaAt(Diagram.HotAreas, WindowNumber, {content.x(), content.y()}, true, false);
    if (area > 0) {
      TModifyHotAreaDlg dialog(area, this);
      dialog.exec();
      Relayout();
      return;
    }
  }
  const int32_t hit = ItemAt(content);
  // UnloadHide stands last so that it runs only when there is a dialog to open; a refused value
  // keeps that dialog shut.
  if (EditMode() && hit >= 0 && ModifyItemCommand && UnloadHide()) {
    ModifyItemCommand(hit);
    return;
  }
  if (!EditMode() || hit >= 0) return;
  if (!both) {
    const TObjectHit found = ObjectAt(Diagram.Objects, WindowNumber, {content.x(), content.y()}, false);
    for (std::size_t k = 0; k < Diagram.Objects.size(); ++k) {
      TDrawingObject& o = Diagram.Objects[k];
      if (o.Window != WindowNumber) continue;
      QRect box = QRect(QPoint(o.Rect.Left, o.Rect.Top), QPoint(o.Rect.Right, o.Rect.Bottom)).normalized();
      // A level line has a box one pixel high, which is hard to hit, so one more pixel above and
      // below counts as well.
      if (o.Kind == okLine && o.Rect.Top == o.Rect.Bottom) box.adjust(0, -1, 0, 1);
      // An object qualifies when it is already selected or is the one ObjectAt found. The first
      // match in list order is used.
      if (!box.contains(content) || !(o.Selected || static_cast<int32_t>(k) == found.Index)) continue;
      if (o.Kind == okGroupMarker || o.Kind > okFormattedText) return;
      o.Selected = 1;
      Relayout();
      OpenObjectDialog(static_cast<int32_t>(k));
      UnselectAll();
      Relayout();
      return;
    }
  }
  for (const TDiagramTextItem& item : Diagram.TextItems)
    if (item.Window == WindowNumber && item.Selected) return;
  if (ShowMessageBox(GetMessageText(kMsgFitToScreen), 2, false) == platform::mrOk) FitToScreen(modifiers);
}

void TDiagramForm::FitToScreen(Qt::KeyboardModifiers modifiers) {
  // The extent comes from the last paint. Left plus width gives the edge just outside it, where
  // QRect::right() would be one less.
  const TRect extent{Extent.left(), Extent.top(), Extent.left() + Extent.width(), Extent.top() + Extent.height()};
  const double s = FitScale(extent, Scroll->viewport()->width(), Scroll->viewport()->height());
  if (s <= 0) return;
  ScaleWindowContents(Diagram, WindowNumber, s, extent, modifiers & Qt::ControlModifier);
  AppState.ModelSaved = false;
  Relayout();
}

// Opens the input that CurrentInput names: a drop-down gets the focus in its own box, any other
// input gets theEdit laid over its value in the item's font. An index outside the list leaves no
// input active.
void TDiagramForm::LoadShow() {
  Input.ActiveInput = Input.CurrentInput;
  if (Input.ActiveInput < 0 || Input.ActiveInput >= static_cast<int32_t>(Diagram.TextItems.size())) {
    Input.ActiveInput = -1;
    return;
  }
  TDiagramTextItem& item = Diagram.TextItems[Input.ActiveInput];
  if (item.DropDown) {
    // A list is worked in its own box: an edit box over it would take the
    // keys (Down, Alt+Down, letters, Space) that choose an entry.
    theEdit->hide();
    Input.EditVisible = false;
    if (EditMode()) return;
    Input.CurrentInput = Input.ActiveInput;
    if (TDropDownBox* box = DropDownOf(Input.ActiveInput)) box->setFocus(Qt::TabFocusReason);
    return;
  }
  TRunFont f;
  f.FontIndex = item.FontIndex;
  f.Size = item.FontSize;
  f.Style = item.FontStyle;
  const QFont font = painter_.Metrics().Font(f);
  const QFontMetrics& m = painter_.Metrics().Metrics(f);
  const QString text = QString::fromStdString(item.Text);
  // At least as wide as kInputFieldRoom in this font, so a short value still leaves room to type.
  const int w = std::max(m.horizontalAdvance(text), m.horizontalAdvance(QLatin1String(kInputFieldRoom))),
            h = m.height(), s = m.horizontalAdvance(QLatin1Char(' '));
  theEdit->setFont(font);
  theEdit->setText(text);
  // ValueOffset shifts the box from the left edge of the item to where its value stands.
  QRect r(item.Rect.Left + item.ValueOffset, item.Rect.Top, w + 5, h);
  // For a text 60 wide and a space 4 wide, the width of 65 becomes 73: 3 more at the left, 3 + 2
  // at the right.
  r.adjust(-kEditMargin, -kEditMargin, kEditMargin + s / 2, kEditMargin);
  r.setWidth(std::max(r.width(), w + 10));
  theEdit->setGeometry(r);
  // In edit mode the box is filled and placed but left disabled, and this call does not show it.
  if (EditMode()) {
    theEdit->setEnabled(false);
    return;
  }
  theEdit->setEnabled(true);
  theEdit->show();
  theEdit->selectAll();
  theEdit->setFocus();
  Input.EditVisible = true;
  Input.CurrentInput = Input.ActiveInput;
}

void TDiagramForm::ExplainEditModeClick(QWidget* button, bool calculate) {
  // A hint, not a box: the author clicks buttons to select them as well.
  const QString why = QStringLiteral(
                          "The Diagram is being edited: while its tool bar is shown, buttons are placed, not "
                          "pressed.\nHide the tool bar (Options menu) to ") +
                      (calculate ? QStringLiteral("calculate.") : QStringLiteral("use the button."));
  QToolTip::showText(button->mapToGlobal(QPoint(0, button->height())), why, button);
}

TDropDownBox* TDiagramForm::DropDownOf(int32_t item) const {
  for (TDropDownBox* box : Canvas->findChildren<TDropDownBox*>(Qt::FindDirectChildrenOnly))
    if (box->ItemIndex == item && !box->isHidden()) return box;
  return nullptr;
}

void TDiagramForm::ShowInputError() {
  if (MainForm) MainForm->Show();
  Show();
  raise();
  // With no active input the last one is taken, so the text shown again still belongs to an item.
  if (Input.ActiveInput < 0) Input.ActiveInput = Input.LastInput;
  theEdit->show();
  theEdit->selectAll();
  theEdit->setFocus();
}

// Tries to take over the typed value. A refusal brings the input back and returns false, on which
// callers such as ClickAt drop what they were about to do. When there was nothing to commit, the
// repaint is skipped.
bool TDiagramForm::UnloadHide() {
  const std::string typed = theEdit->text().toStdString();
  // isVisible is false while the window itself is hidden, so an EditVisible set earlier is kept
  // and the value is still committed.
  Input.EditVisible = theEdit->isVisible() || Input.EditVisible;
  const TCommitOutcome outcome = CommitTypedInput(Input, typed);
  if (outcome == TCommitOutcome::Refused) {
    ShowInputError();
    return false;
  }
  if (outcome != TCommitOutcome::Nothing) {
    theEdit->hide();
    Relayout();
  }
  return true;
}

// Closes the edit box without committing: what was typed is given up. LastInput remembers which
// input it was.
void TDiagramForm::DropInput() {
  if (Input.ActiveInput < 0 && !theEdit->isVisible()) return;
  theEdit->hide();
  if (Input.ActiveInput >= 0) Input.LastInput = Input.ActiveInput;
  Input.ActiveInput = -1;
  Input.EditVisible = false;
  Input.ErrorPending = false;
  Relayout();
}

// In use mode NextTabStop chooses the next input or button from the one that has the focus and the
// typed text. A value it cannot take shows as ErrorPending and keeps the user at the input.
// Returning true swallows the key, so Qt does not move the focus as well.
bool TDiagramForm::RespondtoTabKey() {
  // A formatted text being typed takes its own tabs.
  if (EditMode()) return !qobject_cast<TmyRichEdit*>(QApplication::focusWidget());
  // Every button the mouse can press in use mode (Calculate, plot, link,
  // print, Save, Load, Help, the child's navigation), in creation order.
  std::vector<QAbstractButton*> buttons;
  int focused = -1;
  for (QObject* child : Canvas->children())
    if (auto* b = qobject_cast<QAbstractButton*>(child); b && b->isVisible() && b->isEnabled()) {
      // NextTabStop counts buttons by their position in this list, both for the focused one and
      // for its answer, so hidden and disabled buttons must be left out before counting.
      if (b->hasFocus()) focused = static_cast<int>(buttons.size());
      buttons.push_back(b);
    }
  Input.EditVisible = theEdit->isVisible();
  const std::string typed = theEdit->text().toStdString();
  const TTabStop stop = NextTabStop(Input, WindowNumber, focused, static_cast<int32_t>(buttons.size()), typed);
  if (Input.ErrorPending) {
    ShowInputError();
    return true;
  }
  theEdit->hide();
  if (stop.Input >= 0) {
    Input.CurrentInput = stop.Input;
    LoadShow();
  } else if (stop.Button >= 0 && stop.Button < static_cast<int32_t>(buttons.size())) {
    buttons[static_cast<std::size_t>(stop.Button)]->setFocus(Qt::TabFocusReason);
  }
  Relayout();
  return true;
}

bool TDiagramForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ToolGrip) {
    if (event->type() == QEvent::MouseButtonPress) {
      toolGripPoint_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      return true;
    }
    if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
      const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      const QPoint to = ToolBar->pos() + now - toolGripPoint_;
      const QSize client = Scroll->viewport()->size();
      // The outer max wins, so in a viewport smaller than the bar the top-left corner stays in
      // view.
      ToolBar->move(std::max(0, std::min(to.x(), client.width() - ToolBar->width())),
                    std::max(0, std::min(to.y(), client.height() - ToolBar->height())));
      toolGripPoint_ = now;
      // From here on SetEditMode and showEvent no longer move the bar away from items.
      toolBarDragged_ = true;
      return true;
    }
  }
  if (watched == theEdit && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab) return RespondtoTabKey();
  }
  return TGForm::eventFilter(watched, event);
}

TDiagramForm* MainDiagramForm() { return MainForm; }

// Makes the main window and leaves it hidden until someone shows it. An area is optional; with
// one, the window becomes its child and drops lost items whenever the area activates it.
TDiagramForm* InstallDiagramWindow(QMdiArea* area) {
  auto* form = new TDiagramForm;
  if (area) {
    area->addSubWindow(form);
    QObject::connect(area, &QMdiArea::subWindowActivated, form, [form](QMdiSubWindow* active) {
      if (active == form) form->RemoveLostItems();
    });
  }
  form->hide();
  WindowSlots[wsDiagram] = form;
  MainForm = form;
  // After the window is destroyed MainDiagramForm gives null instead of a pointer to a deleted
  // object.
  QObject::connect(form, &QObject::destroyed, [] { MainForm = nullptr; });
  return form;
}

}  // namespace kyv
