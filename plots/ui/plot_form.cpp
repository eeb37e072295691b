// The plot window: a tab per plot, the canvas that draws the working copy,
// and the store back into the plot list.

#include "plots/ui/plot_form.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>
#include <QtMath>

#include "core/app_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/text_letters.h"
#include "platform/qt/qt_text.h"
#include "plots/hot_wire.h"
#include "plots/plot_scale.h"
#include "plots/ui/plot_editor.h"
#include "plots/ui/plot_text_dialog.h"
#include "plots/ui/surface_view.h"
#include "tables/ui/table_dialogs.h"

namespace kyv {

TPlotForm* ThePlotForm = nullptr;

namespace {

QString ScaleHintText(const TPlotForm& form) {
  const TMPR& plot = form.Working.Plot;
  if (form.Working.WorkingPlotNumber <= 0 || plot.IsSurfacePlot()) return {};
  return ToQString(PlotScaleHint(plot));
}

}  // namespace

TPlotCanvas::TPlotCanvas(TPlotForm* form) : QWidget(nullptr), form_(form) {
  setObjectName(QStringLiteral("PlotCanvas"));
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPlotCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  form_->FitViewScale();
  const qreal scale = form_->ViewScale();
  painter.scale(scale, scale);
  TPlotPaintFlags flags;
  form_->DrawPlot(painter, flags);
  // Every change of the data or the scales ends in a paint; the status line
  // changes the layout, so it follows once the paint is over.
  const QString hint = ScaleHintText(*form_);
  if (form_->ScaleHint->isHidden() != hint.isEmpty() ||
      (!hint.isEmpty() && form_->ScaleHint->text() != hint))
    QMetaObject::invokeMethod(form_, &TPlotForm::UpdateScaleHint, Qt::QueuedConnection);
  if (form_->Editor) form_->Editor->PaintOverlay(painter);
  // The scroll range covers everything drawn (the invisible label of old)
  // and the tool bar beside it.
  const QRect extent = form_->Renderer.DrawnExtent;
  const QSize view = form_->Scroll->viewport()->size();
  QSize wanted(std::max(view.width(), qCeil(extent.right() * scale) + 20),
               std::max(view.height(), qCeil(extent.bottom() * scale) + 20));
  if (form_->Editor && form_->Editor->ToolBar) {
    QWidget* bar = form_->Editor->ToolBar;
    const QPoint was = bar->pos();
    form_->Editor->KeepToolBarBeside();
    // Moved in the middle of this paint, the tool bar is not always painted
    // at its new place by it (under X11, in a maximised window whose canvas
    // keeps its size, the screen showed bare canvas there): it is painted
    // again once this paint is over.
    if (bar->pos() != was) QMetaObject::invokeMethod(bar, [bar] { bar->update(); }, Qt::QueuedConnection);
    if (bar->isVisible())
      wanted = wanted.expandedTo(QSize(bar->geometry().right() + 1, bar->geometry().bottom() + 1));
  }
  if (wanted != size()) resize(wanted);
}

TPlotForm::TPlotForm(QWidget* parent) : TGForm(wsPlot, parent) {
  setObjectName(QStringLiteral("PlotForm"));
  // Brought forward after its tables were solved again, the plot follows them.
  connect(this, &QMdiSubWindow::aboutToActivate, this, [this] {
    if (Plots.PlotList.empty() || Working.WorkingPlotNumber < 1 || Working.Plot.IsSurfacePlot()) return;
    if (!CheckHotWire(Working.Plot)) return;
    if (ClearPlotUndo) ClearPlotUndo();
    MPRFreshen(Working.WorkingPlotNumber);
    Canvas->update();
  });
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  PlotTabControl = new QTabBar;
  PlotTabControl->setObjectName(QStringLiteral("PlotTabControl"));
  PlotTabControl->setExpanding(false);
  PlotTabControl->setDrawBase(true);
  PlotTabControl->installEventFilter(this);
  layout->addWidget(PlotTabControl);
  Scroll = new QScrollArea;
  Scroll->setWidgetResizable(false);
  Canvas = new TPlotCanvas(this);
  Canvas->resize(500, 400);
  Scroll->setWidget(Canvas);
  layout->addWidget(Scroll, 1);
  Surface3D = new TSurfaceView(this);
  Surface3D->hide();
  layout->addWidget(Surface3D, 1);
  ScaleHint = new QLabel(ToQString(CatalogueText(kMsgDataOutsideScales)));
  ScaleHint->setObjectName(QStringLiteral("ScaleHint"));
  ScaleHint->setWordWrap(true);
  ScaleHint->setFrameShape(QFrame::StyledPanel);
  ScaleHint->setMargin(3);
  ScaleHint->hide();
  layout->addWidget(ScaleHint);
  ReturntoDiagramBtn = new QPushButton(QStringLiteral("Return to Diagram"), body);
  ReturntoDiagramBtn->setObjectName(QStringLiteral("ReturntoDiagramBtn"));
  ReturntoDiagramBtn->hide();
  setWidget(body);
  setWindowTitle(ToQString(CatalogueText(kMsgPlotWindow) + "0"));
  RunDialog = [](QDialog& dialog) { return dialog.exec(); };
  connect(ReturntoDiagramBtn, &QPushButton::clicked, this, &TPlotForm::ReturntoDiagramBtnClick);
  connect(PlotTabControl, &QTabBar::currentChanged, this, [this](int index) {
    if (rebuilding_ || index < 0) return;
    // The plot being left keeps what the window shows of it.
    MPRFreshen(Working.WorkingPlotNumber);
    PlotTabControlChange();
  });
  resize(600, 480);
  Editor = new TPlotEditor(this);
  InstallPlotTextDialog(*this);
}

TPlotWindowState TPlotForm::WindowState() const {
  TPlotWindowState s;
  const int index = Working.WorkingPlotNumber - 1;
  if (index >= 0 && index < PlotTabControl->count()) s.TabCaption = FromQString(PlotTabControl->tabText(index));
  // A maximised or minimised window's size is the main window's, not the
  // plot's: the plot keeps the size it is restored to.
  if (isMaximized() || isMinimized()) {
    s.Height = Working.Plot.Descriptor.WindowHeight;
    s.Width = Working.Plot.Descriptor.WindowWidth;
  } else {
    s.Height = static_cast<int16_t>(height() - PlotTabControl->sizeHint().height());
    s.Width = static_cast<int16_t>(width());
  }
  s.ToolBarVisible = Working.Plot.Descriptor.ToolBarVisible;
  s.ToolBarLeft = Working.Plot.Descriptor.ToolBarLeft;
  s.ToolBarTop = Working.Plot.Descriptor.ToolBarTop;
  return s;
}

void TPlotForm::MPRFreshen(int32_t n) {
  if (Surface3D && Working.Plot.IsSurfacePlot() && Surface3D->isVisible()) Surface3D->StoreInto(Working.Plot);
  kyv::MPRFreshen(Working, n, WindowState());
}

void TPlotForm::ApplyWindowSize() {
  if (isMaximized() || isMinimized()) return;
  const TPlotDescriptor& d = Working.Plot.Descriptor;
  sizing_ = true;
  // A plot's coordinates already keep the tab row's height free at the top,
  // but here the tab row stands above the canvas: the window is that much
  // taller than the plot's record says, or the plot's foot scrolls away.
  if (d.WindowWidth > 100 && d.WindowHeight > 100)
    resize(d.WindowWidth, d.WindowHeight + PlotTabControl->sizeHint().height());
  sizing_ = false;
}

void TPlotForm::ShowWholeDrawing() {
  if (isMaximized() || isMinimized() || !isVisible() || Working.Plot.IsSurfacePlot()) return;
  // The canvas takes the size of all it draws, tool bar included, as it paints.
  (void)Canvas->grab();
  const QSize view = Scroll->viewport()->size();
  const QSize more(std::max(0, Canvas->width() - view.width()), std::max(0, Canvas->height() - view.height()));
  if (more.isNull()) return;
  QSize target = size() + more;
  if (const QMdiArea* area = mdiArea())
    target = target.boundedTo(area->viewport()->size() - QSize(std::max(0, x()), std::max(0, y())));
  if (target.width() > width() || target.height() > height()) resize(target.expandedTo(size()));
}

void TPlotForm::FitViewScale() {
  qreal scale = 1;
  const QRect drawn = Renderer.DrawnExtent.united(Renderer.ScalesExtent);
  if (isMaximized() && !Working.Plot.IsSurfacePlot() && drawn.right() > 0 && drawn.bottom() > 0) {
    // A drag in progress keeps the scale it began with, or the item under
    // the mouse would run from it as the drawing grows.
    if (Editor && (Editor->DragMode != TPlotDragMode::None || Editor->Adding)) return;
    // The same room is kept at the right and at the foot as a plot in a
    // window of its own size has, and the tool bar beside it.
    const QSize view = Scroll->viewport()->size();
    int room = view.width() - 20;
    if (Editor && Editor->ToolBar && Editor->ToolBar->isVisibleTo(Canvas))
      room -= Editor->ToolBar->width() + 8;
    scale = std::min(qreal(room) / (drawn.right() + 1),
                     qreal(view.height() - 20) / (drawn.bottom() + 1));
    scale = std::max<qreal>(1, scale);
  }
  viewScale_ = scale;
}

void TPlotForm::ShowSurfaceView() {
  const bool surface = Working.Plot.IsSurfacePlot();
  Scroll->setVisible(!surface);
  Surface3D->setVisible(surface);
  // The 3-D panel carries the tools; the floating tool bar is the canvas's.
  Surface3D->Panel3D->setVisible(surface && Working.Plot.Descriptor.ToolBarVisible);
  if (!surface) return;
  // A surface plot shown for the first time gets a viewer of 634 x 384.
  if (Working.Plot.Descriptor.TrackBars[3] == 0 && !isMaximized() && !isMinimized() && widget()) {
    const QSize chrome = size() - widget()->size();
    const int panel = Surface3D->Panel3D->isVisibleTo(Surface3D) ? Surface3D->Panel3D->sizeHint().height() : 0;
    const int w = std::max(634, Surface3D->Panel3D->minimumSizeHint().width());
    sizing_ = true;
    resize(QSize(w, PlotTabControl->sizeHint().height() + 384 + panel) + chrome);
    sizing_ = false;
  }
  Surface3D->LoadFrom(Working.Plot);
}

void TPlotForm::PlotTabControlChange() {
  const int index = PlotTabControl->currentIndex();
  if (!LoadWorkingCopy(Working, index + 1)) return;
  shownTab_ = index;
  // Curves linked to tables follow them whenever the plot is shown.
  if (!Working.Plot.IsSurfacePlot() && CheckHotWire(Working.Plot)) {
    if (ClearPlotUndo) ClearPlotUndo();
    MPRFreshen(index + 1);
  }
  ApplyWindowSize();
  SetCaption(Working.Plot.Title);
  ShowSurfaceView();
  if (Editor) Editor->PlaceToolBar();
  Canvas->update();
}

void TPlotForm::UpdateScaleHint() {
  const QString hint = ScaleHintText(*this);
  if (!hint.isEmpty()) ScaleHint->setText(hint);
  ScaleHint->setVisible(!hint.isEmpty());
}

void TPlotForm::SetCaption(const std::string& title) {
  setWindowTitle(ToQString(PlotWindowCaption(title, Plots.CurrentPlotNumber + 1)));
}

void TPlotForm::RebuildTabs(int32_t current) {
  rebuilding_ = true;
  while (PlotTabControl->count() > 0) PlotTabControl->removeTab(0);
  for (const auto& plot : Plots.PlotList) PlotTabControl->addTab(ToQString(plot->Title));
  const int count = PlotTabControl->count();
  // Tabs added while the window is hidden leave the row at the height it
  // had without tabs: the layout is asked again.
  PlotTabControl->updateGeometry();
  if (widget() && widget()->layout()) widget()->layout()->invalidate();
  if (count > 0) PlotTabControl->setCurrentIndex(std::clamp(current, 0, count - 1));
  rebuilding_ = false;
  if (count == 0) {
    Working = TPlotWorkingCopy{};
    shownTab_ = -1;
    if (isVisible()) Hide();
    return;
  }
  PlotTabControlChange();
}

void TPlotForm::DisposePlot(int32_t n) {
  if (n < 1 || n > PlotTabControl->count()) return;
  kyv::DisposePlot(n);
  rebuilding_ = true;
  PlotTabControl->removeTab(n - 1);
  rebuilding_ = false;
  if (PlotTabControl->count() == 0) {
    Working = TPlotWorkingCopy{};
    Hide();
    return;
  }
  rebuilding_ = true;
  PlotTabControl->setCurrentIndex(0);
  rebuilding_ = false;
  PlotTabControlChange();
}

void TPlotForm::RenamePlot(const std::string& title, int32_t newPosition) {
  AppState.ModelSaved = false;
  const int32_t index = PlotTabControl->currentIndex();
  const std::string cut = CutToCharacters(title, kPlotTextLength);
  Working.Plot.Title = cut;
  SetCaption(cut);
  PlotTabControl->setTabText(index, ToQString(title));
  MPRFreshen(index + 1);
  if (newPosition - 1 != index && newPosition >= 1 && newPosition <= PlotTabControl->count()) {
    MovePlot(index + 1, newPosition);
    RenumberPlotButtons();
    RebuildTabs(newPosition - 1);
    return;
  }
  RenumberPlotButtons();
}

void TPlotForm::DuplicateCurrentPlot() {
  MPRFreshen(Working.WorkingPlotNumber);
  const int32_t n = DuplicatePlot(Working.WorkingPlotNumber);
  if (n == 0) return;
  AppState.ModelSaved = false;
  RebuildTabs(n - 1);
}

void TPlotForm::DeleteCurrentPlot() {
  const int32_t b = PlotTabControl->currentIndex() + 1;
  DisposePlot(b);
  RemovePlotButtons(b);
  AppState.ModelSaved = false;
}

void TPlotForm::ShowTabInfo(int32_t index) {
  if (index < 0 || index >= PlotTabControl->count()) return;
  MPRFreshen(Working.WorkingPlotNumber);
  rebuilding_ = true;
  PlotTabControl->setCurrentIndex(index);
  rebuilding_ = false;
  PlotTabControlChange();
  TTabInfoDlg dialog(this);
  dialog.setWindowTitle(QStringLiteral("Information for Plot %1").arg(index + 1));
  dialog.TitleEdit->setText(ToQString(Working.Plot.Title));
  dialog.SpinPos->setMaximum(PlotTabControl->count());
  dialog.SpinPos->setValue(index + 1);
  dialog.SpinPos->setEnabled(PlotTabControl->count() > 1);
  const int result = RunDialog(dialog);
  if (result == QDialog::Accepted)
    RenamePlot(FromQString(dialog.TitleEdit->text()), dialog.SpinPos->value());
  else if (result == TTabInfoDlg::kDuplicate)
    DuplicateCurrentPlot();
  else if (result == TTabInfoDlg::kDelete)
    DeleteCurrentPlot();
}

void TPlotForm::DrawPlot(QPainter& painter, const TPlotPaintFlags& flags) {
  Renderer.Paint(painter, Working.Plot, flags);
}

void TPlotForm::showEvent(QShowEvent* event) {
  TGForm::showEvent(event);
  PlotTabControl->updateGeometry();
  if (widget() && widget()->layout()) widget()->layout()->activate();
  const int32_t count = static_cast<int32_t>(Plots.PlotList.size());
  if (count == 0) return;
  const int32_t current = std::clamp(Plots.CurrentPlotNumber, 0, count - 1);
  if (PlotTabControl->count() != count) {
    RebuildTabs(current);
  } else {
    rebuilding_ = true;
    PlotTabControl->setCurrentIndex(current);
    rebuilding_ = false;
    PlotTabControlChange();
  }
  Working.Plot.Descriptor.HorzResolution = Working.Plot.Descriptor.VertResolution = 96;
}

void TPlotForm::closeEvent(QCloseEvent* event) {
  MPRFreshen(Working.WorkingPlotNumber);
  TGForm::closeEvent(event);
}

void TPlotForm::resizeEvent(QResizeEvent* event) {
  TGForm::resizeEvent(event);
  // A size the user gives the window is kept with the plot.
  if (!sizing_ && !rebuilding_ && isVisible() && event->oldSize().isValid() && event->oldSize() != event->size()) {
    AppState.ModelSaved = false;
    if (Surface3D) Surface3D->FormCanResize(event->oldSize(), event->size());
  }
  // Maximised or restored, the plot is drawn at the scale of its room.
  if (Canvas) Canvas->update();
  if (QWidget* body = widget()) {
    const QSize hint = ReturntoDiagramBtn->sizeHint();
    ReturntoDiagramBtn->setGeometry(body->width() - hint.width() - 20, body->height() - hint.height() - 20,
                                    hint.width(), hint.height());
  }
}

void TPlotForm::ReturntoDiagramBtnClick() {
  if (!ReturnWindow) return;
  ReturntoDiagramBtn->hide();
  // The Diagram comes back as the user left it when pressing the button:
  // closing a maximised plot would otherwise maximise the window activated
  // next, and a restored plot would leave a maximised Diagram in a pile.
  close();
  auto* back = qobject_cast<QMdiSubWindow*>(ReturnWindow.data());
  if (back && back->mdiArea()) {
    back->show();
    back->mdiArea()->setActiveSubWindow(back);
    if (ReturnMaximised) {
      if (!back->isMaximized()) back->showMaximized();
    } else {
      if (back->isMaximized()) back->showNormal();
      if (ReturnGeometry.isValid()) back->setGeometry(ReturnGeometry);
    }
  } else {
    ReturnWindow->show();
  }
  ReturnWindow->raise();
}

// The editor watches the canvas and reads this form: it goes while the form
// is whole, before the canvas is destroyed and sends its last events.
TPlotForm::~TPlotForm() {
  delete Editor;
  Editor = nullptr;
}

bool TPlotForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PlotTabControl && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      ShowTabInfo(PlotTabControl->tabAt(mouse->position().toPoint()));
      return true;
    }
  }
  return TGForm::eventFilter(watched, event);
}

TPlotForm* InstallPlotWindow(QMdiArea* area) {
  auto* form = new TPlotForm;
  if (area) area->addSubWindow(form);
  form->hide();
  WindowSlots[wsPlot] = form;
  ThePlotForm = form;
  InstallPlotReturn(*form);
  StorePlotWorkingCopy = [] {
    if (ThePlotForm) ThePlotForm->MPRFreshen(ThePlotForm->Working.WorkingPlotNumber);
  };
  QObject::connect(form, &QObject::destroyed, [] {
    ThePlotForm = nullptr;
    StorePlotWorkingCopy = nullptr;
  });
  return form;
}

}  // namespace kyv
