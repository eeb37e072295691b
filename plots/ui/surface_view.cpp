// The 3-D view of a surface plot: the viewer over the engine's rendered scene,
// and the panel of controls that turn, stretch and colour it.

#include "plots/ui/surface_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyleHints>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "core/app_state.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "diagram/ui/button_dialogs.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_user_interface.h"
#include "plots/plot_editing.h"
#include "plots/ui/plot_editor.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/plot_renderer.h"

namespace kyv {

namespace {

// Shows a surface plot as a 3-D picture the user can turn and adjust, and renders the same kind of
// scene to a bitmap. Controls holds the panel's settings and Scene what the renderer draws; a
// handler updates the first, carries it into the second, usually through ApplyControls, and asks
// for a repaint. Changes that affect the mesh only mark it stale, and RenderFrame rebuilds it at
// the next paint. LoadFrom fills both records from a plot and StoreInto writes them back. Mouse
// and key events in the viewer go to the camera or to the form's 2-D editor, depending on what is
// hit or selected.
constexpr int32_t kAutomatic4 = 3 + 256 * 4;
constexpr int32_t kHelp3D = 385;

// The scene state that belongs to the window rather than to a plot: the
// grid planes' limits and the colour-mode list.
TSurfaceView* LiveView = nullptr;

// Gives the state code kept in Controls: 0 off, 1 on, 2 partial. Qt numbers its states
// differently, with partial as 1 and checked as 2, so a plain cast would swap the two.
uint8_t BoxState(const QCheckBox* box) {
  switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
  }
}

// The inverse of BoxState; a code other than 1 or 2 shows as unchecked.
Qt::CheckState QtState(uint8_t state) {
  return state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

// The range must be set before the value, because a slider clamps to its current range: with Qt's
// default of 0 to 99, the colour bar's 500 would be cut to 99.
QSlider* Bar(Qt::Orientation o, int lo, int hi, int value, const char* name) {
  auto* s = new QSlider(o);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

QCheckBox* Box(const QString& text, const char* name) {
  auto* b = new QCheckBox(text);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QLabel* AxisLabel(const QString& text, const char* colour) {
  auto* l = new QLabel(text);
  l->setStyleSheet(QStringLiteral("color: %1; font-weight: bold").arg(QLatin1String(colour)));
  return l;
}

// The letters beside the axes: bold 8-point Arial in black, each in a 12 by
// 13 pixel cell whose lower left corner stands at the letter's point.
void DrawAxisLetters(QPainter& painter, const TSurfaceScene& scene, QSize size) {
  // The letters need both switches: hiding the axes hides their letters as well.
  if (!scene.ShowAxes || !scene.AxisLetters) return;
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(8);
  font.setBold(true);
  font.setStyleStrategy(QFont::NoAntialias);  // one-bit letters
  // Saved and restored so that the caller's font and pen survive.
  painter.save();
  painter.setFont(font);
  painter.setPen(Qt::black);
  // The positions are worked out for the given size, so it has to be the size of the image being
  // painted. A letter at height 100 gets the cell from 87 to 100.
  for (const TAxisLetter& l : AxisLetterPositions(scene, size.width(), size.height()))
    if (l.Visible)
      painter.drawText(QRectF(l.X, l.Y - 13, 12, 13), Qt::AlignCenter, QString(QChar::fromLatin1(l.Letter)));
  painter.restore();
}

// Returns the first curve of a surface plot, or null for another kind of plot, which callers must
// test. The pointer leads into the plot itself and is good only while the plot and its curve list
// stay unchanged.
const TPlotCurve* SurfaceOf(const TMPR& plot) {
  return plot.IsSurfacePlot() ? &plot.Curves.front() : nullptr;
}

}  // namespace

TSurfaceViewer::TSurfaceViewer(TSurfaceView* view) : QWidget(view), view_(view) {
  setObjectName(QStringLiteral("GLSceneViewer1"));
  // The rendered frame covers the whole widget, so Qt need not erase the background before each
  // paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  // Move events arrive only while a button is held, so a bare hover never reaches ViewerMove.
  setMouseTracking(false);
  setMinimumSize(50, 50);
}

// Paints from back to front: the rendered frame, the plot's items, then the editor's overlay.
// RenderFrame is told to leave the items out because they are drawn here with the form's own
// renderer.
void TSurfaceViewer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage frame = view_->RenderFrame(size(), false);
  painter.drawImage(0, 0, frame);
  // The objects and text items of the plot, over every frame.
  TPlotPaintFlags flags;
  // The frame already is the background, so the item pass is told not to fill one.
  flags.FillBackground = false;
  view_->form_->Renderer.PaintItems(painter, view_->form_->Working.Plot, flags);
  if (view_->form_->Editor) view_->form_->Editor->PaintOverlay(painter);
}

void TSurfaceViewer::mousePressEvent(QMouseEvent* e) { view_->ViewerPress(e); }
// Qt sends the second press of a double click as this event instead of a press. Both go to
// ViewerPress, which tells them apart with its own timer.
void TSurfaceViewer::mouseDoubleClickEvent(QMouseEvent* e) { view_->ViewerPress(e); }
void TSurfaceViewer::mouseMoveEvent(QMouseEvent* e) { view_->ViewerMove(e); }
void TSurfaceViewer::mouseReleaseEvent(QMouseEvent* e) { view_->ViewerRelease(e); }
void TSurfaceViewer::wheelEvent(QWheelEvent* e) { view_->ViewerWheel(e); }
void TSurfaceViewer::keyPressEvent(QKeyEvent* e) {
  // With text items or objects selected, the arrows and Delete edit them as
  // in a 2-D plot; otherwise Up and Down change the focal length.
  TPlotEditor* editor = view_->form_->Editor;
  const int k = e->key();
  const bool itemKey = k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down ||
                       k == Qt::Key_Delete;
  // The canvas gets the key and this handler returns, so the same arrow does not also change the
  // focal length.
  if (editor && itemKey && editor->HasSelection()) {
    QCoreApplication::sendEvent(view_->form_->Canvas, e);
    update();
    return;
  }
  // A key that ViewerKey declines goes to the base class, which ignores it and so lets it travel
  // on to the parent widget.
  if (!view_->ViewerKey(e, true)) QWidget::keyPressEvent(e);
}
void TSurfaceViewer::keyReleaseEvent(QKeyEvent* e) {
  if (!view_->ViewerKey(e, false)) QWidget::keyReleaseEvent(e);
}

TSurfaceView::TSurfaceView(TPlotForm* form) : QWidget(nullptr), form_(form) {
  setObjectName(QStringLiteral("SurfaceView"));
  // The newest view becomes the one Render3DPlotBitmap takes its window settings from.
  LiveView = this;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  GLSceneViewer1 = new TSurfaceViewer(this);
  layout->addWidget(GLSceneViewer1, 1);
  Panel3D = new QWidget;
  Panel3D->setObjectName(QStringLiteral("Panel3D"));
  Panel3D->installEventFilter(this);
  layout->addWidget(Panel3D);
  auto* row = new QHBoxLayout(Panel3D);
  row->setContentsMargins(4, 2, 4, 2);

  auto* left = new QVBoxLayout;
  ShowAxesCB = Box(QStringLiteral("Axes"), "ShowAxesCB");
  ShowAxesCB->setTristate(true);
  PerspectiveCB = Box(QStringLiteral("Perspective"), "PerspectiveCB");
  ColorCB = Box(QStringLiteral("Color"), "ColorCB");
  ColorCB->setTristate(true);
  ColorBar1 = Bar(Qt::Horizontal, 0, kColourBarMaximum, 500, "ColorBar1");
  ResolutionTB = Bar(Qt::Horizontal, 0, 100, 60, "ResolutionTB");
  LightingCB = Box(QStringLiteral("Lighting"), "LightingCB");
  // The lighting controls are built and connected but stay hidden. Their values still take part in
  // SyncControls and ApplyControls.
  LightingCB->hide();
  LightingBox = new QComboBox;
  LightingBox->setObjectName(QStringLiteral("LightingBox"));
  LightingBox->setToolTip(QStringLiteral("Color Mode"));
  LightingBox->addItems({QStringLiteral("none"), QStringLiteral("emission"), QStringLiteral("diffuse"),
                         QStringLiteral("ambient"), QStringLiteral("ambient and diffuse")});
  LightingBox->setCurrentIndex(4);
  LightingBox->hide();
  auto* checks = new QHBoxLayout;
  checks->addWidget(ShowAxesCB);
  checks->addWidget(PerspectiveCB);
  left->addLayout(checks);
  auto* colour = new QHBoxLayout;
  colour->addWidget(ColorCB);
  colour->addWidget(ColorBar1, 1);
  left->addLayout(colour);
  auto* resolution = new QHBoxLayout;
  resolution->addWidget(new QLabel(QStringLiteral("Resolution")));
  resolution->addWidget(ResolutionTB, 1);
  left->addLayout(resolution);
  auto* buttons = new QHBoxLayout;
  TopBtn = new QPushButton(QStringLiteral("Top"));
  TopBtn->setObjectName(QStringLiteral("TopBtn"));
  FrontBtn = new QPushButton(QStringLiteral("Front"));
  FrontBtn->setObjectName(QStringLiteral("FrontBtn"));
  SideBtn = new QPushButton(QStringLiteral("Side"));
  SideBtn->setObjectName(QStringLiteral("SideBtn"));
  for (QPushButton* b : {TopBtn, FrontBtn, SideBtn}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  left->addLayout(buttons);
  left->addWidget(LightingCB);
  left->addWidget(LightingBox);
  row->addLayout(left);

  auto* scale = new QGroupBox(QStringLiteral("Scale"));
  auto* sg = new QGridLayout(scale);
  sg->setContentsMargins(4, 2, 4, 2);
  sg->setVerticalSpacing(0);
  // The scale bars count in tenths of a power of ten, as SyncControls computes them, with 0 for no
  // stretch.
  XScaleTB = Bar(Qt::Horizontal, -10, 10, 0, "XScaleTB");
  YScaleTB = Bar(Qt::Horizontal, -10, 10, 0, "YScaleTB");
  ZscaleTB = Bar(Qt::Horizontal, -10, 10, 0, "ZscaleTB");
  XGridLinesCB = Box(QStringLiteral("X lines"), "XGridLinesCB");
  YGridLinesCB = Box(QStringLiteral("Y lines"), "YGridLinesCB");
  for (QSlider* b : {XScaleTB, YScaleTB, ZscaleTB}) b->setMinimumWidth(70);
  FocalLengthTB = Bar(Qt::Vertical, 10, 500, 100, "FocalLengthTB");
  // A vertical slider normally has its maximum at the top; this puts the shortest focal length
  // there.
  FocalLengthTB->setInvertedAppearance(true);
  FocalLengthTB->setToolTip(QStringLiteral("Focal length"));
  sg->addWidget(AxisLabel(QStringLiteral("X"), "red"), 0, 0);
  sg->addWidget(XScaleTB, 0, 1);
  sg->addWidget(XGridLinesCB, 0, 2);
  sg->addWidget(AxisLabel(QStringLiteral("Y"), "green"), 1, 0);
  sg->addWidget(YScaleTB, 1, 1);
  sg->addWidget(YGridLinesCB, 1, 2);
  sg->addWidget(AxisLabel(QStringLiteral("Z"), "blue"), 2, 0);
  sg->addWidget(ZscaleTB, 2, 1);
  sg->addWidget(FocalLengthTB, 0, 3, 3, 1);
  row->addWidget(scale);

  auto* grid = new QGroupBox(QStringLiteral("Grid Position"));
  auto* gg = new QGridLayout(grid);
  gg->setContentsMargins(4, 2, 4, 2);
  gg->setVerticalSpacing(0);
  XGridCB = Box(QString(), "XGridCB");
  YGridCB = Box(QString(), "YGridCB");
  ZGridCB = Box(QString(), "ZGridCB");
  XGridPosition = Bar(Qt::Horizontal, kGridBarMinimum, kGridBarMaximum, 0, "XGridPosition");
  YGridPosition = Bar(Qt::Horizontal, kGridBarMinimum, kGridBarMaximum, 0, "YGridPosition");
  ZGridPosition = Bar(Qt::Horizontal, kGridBarMinimum, kGridBarMaximum, 0, "ZGridPosition");
  XValue = new QLineEdit;
  XValue->setObjectName(QStringLiteral("XValue"));
  YValue = new QLineEdit;
  YValue->setObjectName(QStringLiteral("YValue"));
  ZValue = new QLineEdit;
  ZValue->setObjectName(QStringLiteral("ZValue"));
  static const char* kColours[3] = {"red", "green", "blue"};
  static const char* kLetters[3] = {"X", "Y", "Z"};
  // GridBox, GridBar and ValueEdit only return members, so every control of the three axes has to
  // exist before this loop runs.
  for (int i = 0; i < 3; ++i) {
    GridBox(i)->setChecked(true);
    GridBar(i)->setPageStep(100);
    GridBar(i)->setMinimumWidth(100);
    ValueEdit(i)->setMinimumWidth(64);
    ValueEdit(i)->setMaximumWidth(90);
    gg->addWidget(AxisLabel(QString::fromLatin1(kLetters[i]), kColours[i]), i, 0);
    gg->addWidget(GridBox(i), i, 1);
    gg->addWidget(GridBar(i), i, 2);
    gg->addWidget(ValueEdit(i), i, 3);
  }
  row->addWidget(grid, 1);
  // Takes the focus for a moment so that a pending value edit is applied.
  DummyInput = new QLineEdit(this);
  DummyInput->setObjectName(QStringLiteral("DummyInput"));
  // Placed left of the visible area instead of being hidden, since a hidden widget cannot take the
  // focus.
  DummyInput->setGeometry(-110, 0, 10, 10);

  auto* tools = new QGroupBox(QStringLiteral("Tools"));
  tools->setObjectName(QStringLiteral("Tools"));
  auto* tg = new QGridLayout(tools);
  tg->setContentsMargins(4, 2, 4, 2);
  auto tool = [&](const QString& text, const char* name, int r, int c) {
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(text);
    tg->addWidget(b, r, c);
    return b;
  };
  SpeedButton2 = tool(QStringLiteral("Add text"), "SpeedButton2", 0, 0);
  Line3DBtn = tool(QStringLiteral("Add line"), "Line3DBtn", 0, 1);
  Box3DBtn = tool(QStringLiteral("Add rectangle "), "Box3DBtn", 1, 0);
  Circle3DBtn = tool(QStringLiteral("Add ellipse"), "Circle3DBtn", 1, 1);
  Align3DBtn = tool(QStringLiteral("Align"), "Align3DBtn", 2, 0);
  HelpButton = tool(QStringLiteral("Help"), "HelpButton", 2, 1);
  // Without a help handler the button would do nothing when clicked.
  {
    auto* ui = dynamic_cast<QtUserInterface*>(&platform::UI());
    HelpButton->setEnabled(ui && ui->OpenHelpTopic);
  }
  row->addWidget(tools);

  // The check boxes use clicked and the combo box activated, which only the user can cause. The
  // sliders use valueChanged, which setValue causes too; that is why SyncControls blocks signals
  // while it moves them.
  connect(ShowAxesCB, &QCheckBox::clicked, this, &TSurfaceView::ShowAxesCBClick);
  connect(PerspectiveCB, &QCheckBox::clicked, this, &TSurfaceView::PerspectiveCBClick);
  connect(ColorCB, &QCheckBox::clicked, this, &TSurfaceView::ColorCBClick);
  connect(ColorBar1, &QSlider::valueChanged, this, &TSurfaceView::ColorBar1Change);
  connect(ResolutionTB, &QSlider::valueChanged, this, &TSurfaceView::ResolutionTBChange);
  connect(FocalLengthTB, &QSlider::valueChanged, this, &TSurfaceView::FocalLengthTBChange);
  connect(XGridLinesCB, &QCheckBox::clicked, this, &TSurfaceView::GridLinesCBClick);
  connect(YGridLinesCB, &QCheckBox::clicked, this, &TSurfaceView::GridLinesCBClick);
  connect(LightingCB, &QCheckBox::clicked, this, &TSurfaceView::LightingCBClick);
  connect(LightingBox, &QComboBox::activated, this, &TSurfaceView::LightingBoxChange);
  connect(TopBtn, &QPushButton::clicked, this, &TSurfaceView::TopBtnClick);
  connect(FrontBtn, &QPushButton::clicked, this, &TSurfaceView::FrontBtnClick);
  connect(SideBtn, &QPushButton::clicked, this, &TSurfaceView::SideBtnClick);
  QSlider* scales[3] = {XScaleTB, YScaleTB, ZscaleTB};
  for (int i = 0; i < 3; ++i) {
    connect(scales[i], &QSlider::valueChanged, this, [this, i] { ScaleTBChange(i); });
    connect(GridBar(i), &QSlider::valueChanged, this, [this, i] { GridPositionChange(i, true); });
    connect(GridBox(i), &QCheckBox::clicked, this, [this, i] { GridCBClick(i); });
    // editingFinished comes on Enter and again when the focus leaves, so ValueExit has to cope
    // with being called when nothing was typed.
    connect(ValueEdit(i), &QLineEdit::editingFinished, this, [this, i] { ValueExit(i); });
    GridBar(i)->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridBar(i), &QWidget::customContextMenuRequested, this, [this, i] { GridPositionContextPopup(i); });
  }
  // Only X and Y get a limits menu on their scale bar, because the scene keeps sampling limits for
  // these two alone. All three grid bars have one.
  for (int i = 0; i < 2; ++i) {
    scales[i]->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(scales[i], &QWidget::customContextMenuRequested, this, [this, i] { ScaleTBContextPopup(i); });
  }
  connect(SpeedButton2, &QToolButton::clicked, this, [this] {
    if (form_->Editor) form_->Editor->TextButtonClick();
    GLSceneViewer1->update();
  });
  connect(Line3DBtn, &QToolButton::clicked, this, [this] { if (form_->Editor) form_->Editor->AddTool(okLine); });
  connect(Box3DBtn, &QToolButton::clicked, this, [this] { if (form_->Editor) form_->Editor->AddTool(okRectangle); });
  connect(Circle3DBtn, &QToolButton::clicked, this, [this] { if (form_->Editor) form_->Editor->AddTool(okEllipse); });
  connect(Align3DBtn, &QToolButton::clicked, this, [this] {
    if (form_->Editor) form_->Editor->AlignSelection();
    GLSceneViewer1->update();
  });
  connect(HelpButton, &QToolButton::clicked, this, [] {
    if (auto* ui = dynamic_cast<QtUserInterface*>(&platform::UI()); ui && ui->OpenHelpTopic) ui->OpenHelpTopic(kHelp3D);
  });
  // The caption a key release puts back is the window's own, kept current
  // while no readout replaces it.
  connect(form_, &QWidget::windowTitleChanged, this, [this](const QString& title) {
    if (!ReadoutShown) SavedCaption = title;
  });
  // Must come last, as it touches nearly every control made above.
  SyncControls();
}

bool TSurfaceView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel3D) {
    if (event->type() == QEvent::MouseButtonPress) {
      // A press anywhere on the panel applies a value still being typed.
      QWidget* had = QApplication::focusWidget();
      // Moving the focus away and back makes the box report that editing finished, which runs
      // ValueExit. The user can then go on typing in the same box.
      if (had == XValue || had == YValue || had == ZValue) {
        DummyInput->setFocus();
        had->setFocus();
      }
    } else if (event->type() == QEvent::MouseMove) {
      Panel3D->setCursor(Qt::ArrowCursor);
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Keys that a focused panel control does not use arrive here, so the zoom keys and the coordinate
// readout also work outside the viewer.
void TSurfaceView::keyPressEvent(QKeyEvent* e) {
  if (!ViewerKey(e, true)) QWidget::keyPressEvent(e);
}
void TSurfaceView::keyReleaseEvent(QKeyEvent* e) {
  if (!ViewerKey(e, false)) QWidget::keyReleaseEvent(e);
}

TSurfaceView::~TSurfaceView() {
  // A newer view may have taken the pointer over already; then it must stay.
  if (LiveView == this) LiveView = nullptr;
}

// Axes are numbered 0, 1, 2 for X, Y, Z here and in the two lookups below. Another number falls
// through to Z.
QSlider* TSurfaceView::GridBar(int axis) const {
  return axis == 0 ? XGridPosition : axis == 1 ? YGridPosition : ZGridPosition;
}
QLineEdit* TSurfaceView::ValueEdit(int axis) const { return axis == 0 ? XValue : axis == 1 ? YValue : ZValue; }
QCheckBox* TSurfaceView::GridBox(int axis) const { return axis == 0 ? XGridCB : axis == 1 ? YGridCB : ZGridCB; }

// Marks the model as needing a save, except while controls are being filled or a limits dialog
// applies its result.
void TSurfaceView::Changed() {
  if (!loading_) AppState.ModelSaved = false;
}

void TSurfaceView::Redraw() { GLSceneViewer1->update(); }

// For changes that alter the mesh. Nothing is built here: several calls before the next paint cost
// one build. Use Redraw alone when the mesh stays the same, as for camera or stretch changes.
void TSurfaceView::RebuildSurface() {
  meshStale_ = true;
  Redraw();
}

// Writes Controls and the scene's stretch to the panel. It puts loading_ back to its former value
// instead of clearing it, because LoadFrom calls it while still loading.
void TSurfaceView::SyncControls() {
  const bool was = loading_;
  loading_ = true;
  // Sets one widget with its signals blocked, so that its handler does not write the value back or
  // mark the model as changed. The former blocking state is restored afterwards.
  auto set = [](QWidget* w, auto apply) {
    const bool blocked = w->blockSignals(true);
    apply();
    w->blockSignals(blocked);
  };
  set(ShowAxesCB, [&] { ShowAxesCB->setCheckState(QtState(Controls.Axes)); });
  set(PerspectiveCB, [&] { PerspectiveCB->setChecked(Controls.Perspective); });
  set(ColorCB, [&] { ColorCB->setCheckState(QtState(Controls.Colour)); });
  set(LightingCB, [&] { LightingCB->setChecked(Controls.Lighting); });
  set(XGridLinesCB, [&] { XGridLinesCB->setChecked(Controls.XGridLines); });
  set(YGridLinesCB, [&] { YGridLinesCB->setChecked(Controls.YGridLines); });
  set(ColorBar1, [&] { ColorBar1->setValue(Controls.ColourBar); });
  set(ResolutionTB, [&] { ResolutionTB->setValue(Controls.Resolution); });
  set(FocalLengthTB, [&] { FocalLengthTB->setValue(Controls.FocalLength); });
  QSlider* scales[3] = {XScaleTB, YScaleTB, ZscaleTB};
  // The bar position is ten times the base-10 logarithm of the stretch, rounded: 1 gives 0, 2
  // gives 3, 10 gives 10. A stretch of zero or less has no logarithm and shows as 0.
  const double factors[3] = {Scene.Scale.X, Scene.Scale.Y, Scene.Scale.Z};
  for (int i = 0; i < 3; ++i) {
    // The bars show the stretch the plot keeps.
    const int p = factors[i] > 0 ? static_cast<int>(std::lround(10 * std::log10(factors[i]))) : 0;
    set(scales[i], [&] { scales[i]->setValue(p); });
    set(GridBox(i), [&] { GridBox(i)->setChecked(Controls.Grid[i]); });
    set(GridBar(i), [&] { GridBar(i)->setValue(Controls.GridPosition[i]); });
    GridBar(i)->setEnabled(Controls.Grid[i]);
    ValueEdit(i)->setEnabled(Controls.Grid[i]);
    // Refreshes only the value text. The bar must already stand at its new position, because the
    // text is worked out from it.
    GridPositionChange(i, false);
  }
  loading_ = was;
}

// Takes over the view kept in plot and forces a new mesh. The value boxes and the mesh come from
// form_->Working.Plot, so the form's working plot should already be the one passed in.
void TSurfaceView::LoadFrom(const TMPR& plot) {
  loading_ = true;
  // The plane limits and the lighting mode belong to the window, not to a plot. They are set aside
  // here and put back after LoadSurfaceView has filled both records.
  const auto planes = Scene.Planes;
  const int32_t lightingBox = Controls.LightingBox;
  LoadSurfaceView(plot, Controls, Scene);
  for (int i = 0; i < 3; ++i) {
    Scene.Planes[i].Min = planes[i].Min;
    Scene.Planes[i].Max = planes[i].Max;
  }
  Controls.LightingBox = lightingBox;
  // Comes after the lighting mode is back in Controls, so that the scene receives the window's
  // mode.
  ApplyControls(Controls, Scene);
  Scene.Camera.FocalLength = FocalLengthFor(Controls.FocalLength, Controls.Perspective);
  SyncControls();
  previousMouse_ = QPoint(plot.Mouse3D[0], plot.Mouse3D[1]);
  ReadoutShown = false;
  // The title at this moment is what a key release will restore after a readout.
  SavedCaption = form_->windowTitle();
  meshStale_ = true;
  loading_ = false;
  Redraw();
}

void TSurfaceView::StoreInto(TMPR& plot) const {
  StoreSurfaceView(Controls, Scene, plot);
  // The viewer's corner is expressed in the coordinates of the form's widget; without such a
  // widget the rectangle starts at the origin.
  const QPoint at = form_->widget() ? GLSceneViewer1->mapTo(form_->widget(), QPoint(0, 0)) : QPoint(0, 0);
  const QSize size = GLSceneViewer1->size();
  plot.Descriptor.PlotRect = {static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()),
                              static_cast<int16_t>(at.x() + size.width()), static_cast<int16_t>(at.y() + size.height())};
  // PlotRect must be complete before this, as Frame repeats it in another order: left, right,
  // bottom, top. A viewer at (0, 30) of 600 by 400 gives PlotRect 0, 30, 600, 430 and Frame 0,
  // 600, 430, 30.
  const TSmallRect& r = plot.Descriptor.PlotRect;
  plot.Frame = {r.Left, r.Right, r.Bottom, r.Top};
  // LoadFrom reads this back as the last mouse point.
  plot.Mouse3D = {previousMouse_.x(), previousMouse_.y()};
}

// Renders the scene at the given size and returns an image of its own. Camera moves reuse the
// mesh, which is rebuilt only when marked stale. With withItems the plot's items are painted in as
// well.
QImage TSurfaceView::RenderFrame(QSize size, bool withItems) {
  const TPlotCurve* surface = SurfaceOf(form_->Working.Plot);
  if (meshStale_) {
    // Without a surface the mesh is emptied, so no remains of an earlier plot are drawn.
    if (surface) BuildSurfaceMesh(*surface, Scene, Mesh);
    else Mesh = TSurfaceMesh{};
    ++MeshBuilds;
    meshStale_ = false;
  }
  // The pixel buffer is kept between frames and resized only when the size changes.
  if (Frame.Width != size.width() || Frame.Height != size.height()) Frame.Resize(size.width(), size.height());
  RenderSurfaceScene(Scene, Mesh, Frame);
  // This image only wraps the pixels of Frame, four bytes each, without copying them.
  QImage image(reinterpret_cast<const uchar*>(Frame.Pixels.data()), Frame.Width, Frame.Height, Frame.Width * 4,
               QImage::Format_RGB32);
  // The copy cuts the tie to Frame, which the next call overwrites. The returned picture stays
  // valid, and the letters are not painted into the shared buffer.
  image = image.copy();
  QPainter painter(&image);
  DrawAxisLetters(painter, Scene, size);
  if (withItems) {
    TPlotPaintFlags flags;
    flags.FillBackground = false;
    TPlotRenderer renderer;
    renderer.PaintItems(painter, form_->Working.Plot, flags);
  }
  return image;
}

void TSurfaceView::ShowAxesCBClick() {
  Changed();
  Controls.Axes = BoxState(ShowAxesCB);
  ApplyControls(Controls, Scene);
  Redraw();
}

void TSurfaceView::PerspectiveCBClick() {
  Changed();
  Controls.Perspective = PerspectiveCB->isChecked() ? 1 : 0;
  ApplyControls(Controls, Scene);
  // The focal length depends on the perspective switch as well as on the bar, so it is worked out
  // anew. Any change made with the wheel or the keys is replaced.
  Scene.Camera.FocalLength = FocalLengthFor(Controls.FocalLength, Controls.Perspective);
  Redraw();
}

void TSurfaceView::ColorCBClick() {
  Changed();
  Controls.Colour = BoxState(ColorCB);
  ApplyControls(Controls, Scene);
  // A colour change rebuilds the mesh, whereas axes and perspective need only a repaint. The same
  // holds for the colour bar, resolution and grid lines handlers below.
  RebuildSurface();
}

void TSurfaceView::ColorBar1Change() {
  Changed();
  Controls.ColourBar = ColorBar1->value();
  ApplyControls(Controls, Scene);
  RebuildSurface();
}

void TSurfaceView::ResolutionTBChange() {
  Changed();
  Controls.Resolution = ResolutionTB->value();
  ApplyControls(Controls, Scene);
  RebuildSurface();
}

// The stretch lives only in Scene.Scale, with no copy in Controls, which is why SyncControls
// derives the bar positions from the scene. The mesh is kept.
void TSurfaceView::ScaleTBChange(int axis) {
  Changed();
  const int p = (axis == 0 ? XScaleTB : axis == 1 ? YScaleTB : ZscaleTB)->value();
  (axis == 0 ? Scene.Scale.X : axis == 1 ? Scene.Scale.Y : Scene.Scale.Z) = static_cast<float>(ScaleBarFactor(p));
  Redraw();
}

void TSurfaceView::GridLinesCBClick() {
  Changed();
  Controls.XGridLines = XGridLinesCB->isChecked() ? 1 : 0;
  Controls.YGridLines = YGridLinesCB->isChecked() ? 1 : 0;
  ApplyControls(Controls, Scene);
  RebuildSurface();
}

void TSurfaceView::FocalLengthTBChange() {
  Changed();
  Controls.FocalLength = FocalLengthTB->value();
  Scene.Camera.FocalLength = FocalLengthFor(Controls.FocalLength, Controls.Perspective);
  Redraw();
}

// With fromBar the bar's position goes into Controls and the scene and marks the model as changed.
// Without it only the value text is refreshed, as SyncControls needs. Both ways read the position
// from the bar, not from Controls.
void TSurfaceView::GridPositionChange(int axis, bool fromBar) {
  const int32_t p = GridBar(axis)->value();
  if (fromBar) {
    Changed();
    Controls.GridPosition[axis] = p;
    // The plane's origin is a fraction of the bar's maximum: full right gives 1, the middle
    // position 0 gives 0.
    Scene.Planes[axis].Origin = static_cast<double>(p) / kGridBarMaximum;
  }
  const TPlotCurve* surface = SurfaceOf(form_->Working.Plot);
  if (!surface) {
    ValueEdit(axis)->clear();
  } else {
    // Only X and Y can be logarithmic here; Z is treated as linear.
    const bool log = (axis == 0 && surface->XLog) || (axis == 1 && surface->YLog);
    ValueEdit(axis)->setText(ToQString(GridPlaneText(p, SurfaceAxisRange(*surface, axis), log)));
  }
  // Marks the text as written by the program, so that ValueExit does not take it for user input.
  ValueEdit(axis)->setModified(false);
  if (fromBar) Redraw();
}

void TSurfaceView::GridCBClick(int axis) {
  Changed();
  const bool on = GridBox(axis)->isChecked();
  Controls.Grid[axis] = on ? 1 : 0;
  // The switch is written to the scene directly, without ApplyControls. Bar and value box are
  // disabled along with the plane.
  Scene.PlaneVisible[axis] = on;
  GridBar(axis)->setEnabled(on);
  ValueEdit(axis)->setEnabled(on);
  Redraw();
}

// Turns a typed value into a plane position. An unmodified box is left alone, so merely passing
// through it neither moves the plane nor marks the model as changed.
void TSurfaceView::ValueExit(int axis) {
  QLineEdit* edit = ValueEdit(axis);
  if (!edit->isModified()) return;
  const TPlotCurve* surface = SurfaceOf(form_->Working.Plot);
  if (!surface) return;
  bool ok = false;
  const Extended v = StrToValue(FromQString(edit->text()).c_str(), ok);
  if (!ok) {
    // The text stays as typed and still counts as modified, so it is tested again when the user
    // next leaves the box.
    BeepOnce();
    edit->setFocus();
    edit->selectAll();
    return;
  }
  Changed();
  edit->setModified(false);
  const int32_t p = GridPositionForValue(v, SurfaceAxisRange(*surface, axis));
  // setValue sends no signal when the bar already stands at p, as when the typed value rounds to
  // the current position. GridPositionChange is then called directly, so the box still shows the
  // plane's own value.
  if (p == GridBar(axis)->value()) GridPositionChange(axis, true);
  else GridBar(axis)->setValue(p);
}

// The three view buttons set only the camera's position. The focal length stays, and the model's
// saved state is not touched.
void TSurfaceView::TopBtnClick() {
  Scene.Camera.Position = SinglePrecision(kTopCamera);
  Redraw();
}
void TSurfaceView::FrontBtnClick() {
  Scene.Camera.Position = SinglePrecision(kFrontCamera);
  Redraw();
}
void TSurfaceView::SideBtnClick() {
  Scene.Camera.Position = SinglePrecision(kSideCamera);
  Redraw();
}

void TSurfaceView::LightingCBClick() {
  Changed();
  Controls.Lighting = LightingCB->isChecked() ? 1 : 0;
  ApplyControls(Controls, Scene);
  Redraw();
}

void TSurfaceView::LightingBoxChange() {
  Changed();
  if (LightingBox->currentIndex() < 0) return;
  Controls.LightingBox = LightingBox->currentIndex();
  ApplyControls(Controls, Scene);
  Redraw();
}

// Edits the limits of a grid plane, or of the X or Y sampling when grid is false. Axis 2 is meant
// only for planes: without grid it would pick the Y sampling.
void TSurfaceView::ShowLimits(int axis, bool grid) {
  const TPlotCurve* surface = SurfaceOf(form_->Working.Plot);
  if (!surface) return;
  // A reference into the scene, so storing the dialog's result below changes the scene at once.
  // The limits are kept in scene units and converted to axis values for the dialog and back.
  TSamplingScale& scale = grid ? Scene.Planes[axis] : (axis == 0 ? Scene.XSampling : Scene.YSampling);
  const TSurfaceRange range = SurfaceAxisRange(*surface, axis);
  const std::string& name = axis == 0 ? surface->XName : axis == 1 ? surface->YName : surface->ZName;
  static const char* kAxes[3] = {" (X-axis)", " (Y-axis)", " (Z-axis)"};
  TScaleMinMax dialog(this);
  dialog.setMinimumWidth(320);  // room for the caption with the variable's name
  dialog.setWindowTitle(ToQString((grid ? "Grid limits for " : "Scale limits for ") + name + kAxes[axis]));
  dialog.MinEdit->setText(ToQString(FormatValue(kAutomatic4, ScaleMinToValue(scale.Min, range))));
  dialog.MaxEdit->setText(ToQString(FormatValue(kAutomatic4, ScaleMaxToValue(scale.Max, range))));
  if (form_->RunDialog(dialog) == QDialog::Accepted) {
    scale.Min = ValueToScaleMin(dialog.MinValue, range);
    scale.Max = ValueToScaleMax(dialog.MaxValue, range);
    // The limits dialogs leave the model's saved state alone.
    const bool was = loading_;
    loading_ = true;
    // Called as if the bar had moved, to bring the plane's origin and text up to date. The raised
    // loading_ keeps Changed quiet meanwhile.
    if (grid) GridPositionChange(axis, true);
    loading_ = was;
  }
  // Runs after Cancel as well, which costs one extra build but changes nothing.
  RebuildSurface();
}

void TSurfaceView::GridPositionContextPopup(int axis) { ShowLimits(axis, true); }
void TSurfaceView::ScaleTBContextPopup(int axis) { ShowLimits(axis, false); }

// text comes in with a caption and is passed on to the readout. Without a surface it stays as it
// was and the result is false.
bool TSurfaceView::do3DCoordinates(std::string& text) const {
  const TPlotCurve* surface = SurfaceOf(form_->Working.Plot);
  return surface && Surface3DReadout(*surface, Controls.GridPosition[0], Controls.GridPosition[1], text);
}

// Keeps the picture in proportion to the window by scaling the focal length with the window's
// diagonal. From 300 by 400 to 600 by 800 the diagonal goes from 500 to 1000, so 100 becomes 200.
// An empty old size is skipped, as it could make the divisor zero.
void TSurfaceView::FormCanResize(QSize from, QSize to) {
  if (!GLSceneViewer1->isVisible() || from.isEmpty()) return;
  const double ratio = std::sqrt((static_cast<double>(to.width()) * to.width() + static_cast<double>(to.height()) * to.height()) /
                                 (static_cast<double>(from.width()) * from.width() + static_cast<double>(from.height()) * from.height()));
  Scene.Camera.FocalLength = std::nearbyint(Scene.Camera.FocalLength) * ratio;
  Redraw();
}

// Sends the event to the form's canvas, where the 2-D editing happens, then repaints the viewer to
// show the outcome. Without an editor nothing is sent.
bool TSurfaceView::PassToEditor(QMouseEvent* event) {
  if (!form_->Editor) return false;
  QCoreApplication::sendEvent(form_->Canvas, event);
  Redraw();
  return true;
}

// Sorts a press in this order: double-click action, 2-D editing, then the start of an orbit. It
// also handles Qt's double-click events, so e is not necessarily a plain press.
void TSurfaceView::ViewerPress(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  GLSceneViewer1->setFocus();
  // The timer is invalid until a first press has started it, so the first press never counts as
  // quick.
  const bool quick = lastPress_.isValid() && lastPress_.elapsed() < QApplication::styleHints()->mouseDoubleClickInterval();
  if (e->button() == Qt::RightButton || quick) {
    // A right press, or a second press soon after the first, is the
    // double-click action and never starts an orbit.
    lastPress_.invalidate();
    orbiting_ = false;
    if (form_->Editor) {
      form_->Editor->LastMouse = at;
      form_->Editor->DoubleClick(at);
    }
    Redraw();
    return;
  }
  lastPress_.start();
  // A press on a text item or object, or with a drawing tool waiting, goes
  // to the plot's ordinary editing; the test runs on a copy, since hit tests
  // select what they hit.
  TMPR probe = form_->Working.Plot;
  const TPixelPoint pt{at.x(), at.y()};
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  // Tested from left to right, so with a drawing tool waiting no hit test is made.
  if ((form_->Editor && form_->Editor->AddKind >= 0) || InTextRect(probe, pt, shift) >= 0 ||
      OnObject(probe, pt, shift).Index >= 0) {
    editing2D_ = true;
    // Rebuilt as a plain press, because e may be a double-click event that came too late to count
    // as quick. editing2D_ then routes moves to the canvas until the button is released.
    QMouseEvent press(QEvent::MouseButtonPress, e->position(), e->globalPosition(), e->button(), e->buttons(),
                      e->modifiers());
    PassToEditor(&press);
    return;
  }
  // A press on empty space drops the selection, which also gives Up and Down back to the focal
  // length.
  if (form_->Editor && form_->Editor->HasSelection()) form_->Editor->UnselectAll();
  previousMouse_ = at;
  // Makes the first move only set the reference point, so the scene does not jump when the drag
  // begins.
  orbitStart_ = true;
  orbiting_ = true;
}

void TSurfaceView::ViewerMove(QMouseEvent* e) {
  // Once a press went to the editor, the whole drag belongs to it, even when the pointer leaves
  // the item.
  if (editing2D_) {
    PassToEditor(e);
    return;
  }
  const Qt::MouseButtons b = e->buttons();
  if (b == Qt::NoButton || b == Qt::RightButton) return;
  if (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) return;
  const QPoint at = e->position().toPoint();
  // The vertical distance comes first, and both are old minus new: a move from (100, 100) to (110,
  // 95) passes 5 and -10.
  if (!orbitStart_) OrbitCamera(Scene.Camera, previousMouse_.y() - at.y(), previousMouse_.x() - at.x());
  previousMouse_ = at;
  orbitStart_ = false;
  Redraw();
}

void TSurfaceView::ViewerRelease(QMouseEvent* e) {
  if (editing2D_) {
    // The editor must get the release before the flag drops, so that it can finish its drag.
    PassToEditor(e);
    editing2D_ = false;
  }
  orbiting_ = false;
  GLSceneViewer1->setCursor(Qt::ArrowCursor);
  Redraw();
}

// The wheel moves the camera in and out as Up and Down do, a step a notch.
void TSurfaceView::ViewerWheel(QWheelEvent* e) {
  // Fine wheels and touch pads send parts of a notch, which are added up until they reach 120.
  // Three steps of 50 give one notch and leave 30. Division truncates toward zero, so -150 gives
  // one notch down and leaves -30.
  wheelAngle_ += e->angleDelta().y();
  const int notches = wheelAngle_ / 120;
  wheelAngle_ -= notches * 120;
  e->accept();
  if (notches == 0) return;
  // Applied one notch at a time so that rounding matches repeated key presses: from 100, two
  // notches up give 105 and then 110.
  for (int k = 0; k < std::abs(notches); ++k) {
    const double f = notches > 0 ? 105.0 / 100 : 100.0 / 105;
    Scene.Camera.FocalLength = std::nearbyint(Scene.Camera.FocalLength * f);
  }
  Redraw();
}

// Returns true when the key was used, so callers pass the rest to their base class. Up and Down
// change the focal length, while holding Shift and Ctrl shows the coordinates in the window title.
bool TSurfaceView::ViewerKey(QKeyEvent* e, bool press) {
  const int key = e->key();
  if (press) {
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      const double f = key == Qt::Key_Up ? 105.0 / 100 : 100.0 / 105;
      Scene.Camera.FocalLength = std::nearbyint(Scene.Camera.FocalLength * f);
      Redraw();
      return true;
    }
    const bool arrows = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Delete;
    // The key that completes Shift + Ctrl may leave its own modifier out.
    Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_Shift) mods |= Qt::ShiftModifier;
    if (key == Qt::Key_Control) mods |= Qt::ControlModifier;
    // The modifiers must be exactly Shift and Ctrl, so adding Alt prevents the readout, as does a
    // held mouse button.
    if (!arrows && mods == (Qt::ShiftModifier | Qt::ControlModifier) &&
        QApplication::mouseButtons() == Qt::NoButton) {
      // The readout needs both the X and the Y plane, whose positions give the point. Otherwise
      // the keys are still consumed but the title stays.
      if (XGridCB->isChecked() && YGridCB->isChecked()) {
        // Key repeat comes through here again and again; only the first pass may save the title,
        // or the readout itself would be saved.
        if (!ReadoutShown) SavedCaption = form_->windowTitle();
        std::string text = FromQString(form_->windowTitle());
        do3DCoordinates(text);
        // Must be set before the title changes, because the title handler stores any new title as
        // the caption while this flag is down.
        ReadoutShown = true;
        form_->setWindowTitle(ToQString(text));
      }
      return true;
    }
    return false;
  }
  // A held key sends repeated releases on some systems; acting on them would make the title
  // flicker.
  if (e->isAutoRepeat()) return false;
  // Letting go of either key ends the readout. Ctrl is used up even when none is shown, and the
  // title then receives its saved caption again.
  if (key == Qt::Key_Control || (key == Qt::Key_Shift && ReadoutShown)) {
    ReadoutShown = false;
    if (!SavedCaption.isEmpty()) form_->setWindowTitle(SavedCaption);
    return true;
  }
  return false;
}

// Renders a plot to a bitmap of its own, using a separate scene and mesh, so the plot need not be
// the one on screen and the live view is not disturbed. The result is a null image when the plot
// is no surface.
QImage Render3DPlotBitmap(const TMPR& plot) {
  const TPlotCurve* surface = SurfaceOf(plot);
  if (!surface) return {};
  TSurfaceControls controls;
  TSurfaceScene scene;
  LoadSurfaceView(plot, controls, scene);
  // The window's plane limits and lighting are taken over so that the bitmap matches the view.
  // With no view open, the values from LoadSurfaceView stand.
  if (LiveView) {
    for (int i = 0; i < 3; ++i) {
      scene.Planes[i].Min = LiveView->Scene.Planes[i].Min;
      scene.Planes[i].Max = LiveView->Scene.Planes[i].Max;
    }
    controls.LightingBox = LiveView->Controls.LightingBox;
    // Needed to carry the replaced lighting mode from the controls into the scene.
    ApplyControls(controls, scene);
  }
  const TSmallRect& r = plot.Descriptor.PlotRect;
  int w = r.Right - r.Left, h = r.Bottom - r.Top;
  // An empty or inverted rectangle falls back to a fixed size. The area below is computed in 64
  // bits because large sides could overflow an int; 4000 by 4000 is exactly the limit and still
  // passes.
  if (w <= 0 || h <= 0) w = 634, h = 384;
  // A rectangle no screen shows (a damaged file): no bitmap, which the copy
  // reports as one it could not make.
  if (int64_t(w) * h > 16'000'000) return {};
  TSurfaceMesh mesh;
  BuildSurfaceMesh(*surface, scene, mesh);
  TPixelBuffer frame;
  frame.Resize(w, h);
  RenderSurfaceScene(scene, mesh, frame);
  // The conversion to 24-bit pixels also makes the image own its data, so it no longer depends on
  // frame when it is returned.
  QImage image = QImage(reinterpret_cast<const uchar*>(frame.Pixels.data()), w, h, w * 4, QImage::Format_RGB32)
                     .convertToFormat(QImage::Format_RGB888);
  QPainter painter(&image);
  DrawAxisLetters(painter, scene, image.size());
  // The items are painted from a copy, which leaves the caller's plot as it was.
  TMPR copy = plot;
  TPlotRenderer renderer;
  TPlotPaintFlags flags;
  flags.FillBackground = false;
  flags.CopyingPlot = true;
  flags.DrawingBitmap = true;
  renderer.PaintItems(painter, copy, flags);
  return image;
}

}  // namespace kyv
