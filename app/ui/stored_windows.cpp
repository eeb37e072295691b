// The document windows as a model file keeps them: their records taken from
// the windows when a model is saved, and the windows shown, placed and
// stacked again from the records after a model is read. Used by the
// Diagram commands' model-file hook.
#include "app/ui/stored_windows.h"

#include <QLayout>
#include <QMdiArea>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <map>

#include "app/ui/main_window.h"
#include "diagram/ui/diagram_form.h"
#include "files/model_sections.h"
#include "model/compile_state.h"
#include "platform/qt/gform.h"
#include "results/solution_layout.h"
#include "tables/ui/table_window.h"

namespace kyv {

namespace {

// The file keeps a window's frame moved by the main window's border and
// title, menu and tool bar rows; a window is placed back by the same amounts.
constexpr int kFrameLeft = 4;
constexpr int kFrameTop = 42;

// A frame no wider or higher than this is a window never placed.
constexpr int kUnplacedSize = 50;

QRect RestoredGeometry(const TGForm& form) {
  return form.isMaximized() || form.isMinimized() ? form.NormalGeometry() : form.geometry();
}

void BringToFront(TKYV_D& main, TGForm& form) {
  form.Show();
  main.MdiArea->setActiveSubWindow(&form);
  form.raise();
  ActiveChildForm = &form;
}

// Shows the windows of the stored stacking order from the farthest back to
// the front, so that the front one ends on top; then cascades them when one
// is larger than the screen, or maximises the front one when the file asks.
void StackStoredWindows(TKYV_D& main, std::array<int32_t, kWindowSlotCount + 1> order) {
  const TStoredWindowLayout& layout = StoredWindowLayout;
  const QScreen* screen = main.screen();
  const QSize room = screen ? screen->availableGeometry().size() : QSize();
  bool tooBig = false;
  TGForm* front = nullptr;
  for (int k = 0; k < 10; ++k) {
    const auto largest = std::max_element(order.begin() + 1, order.end());
    if (*largest <= 0) break;
    const int32_t slot = static_cast<int32_t>(largest - order.begin());
    *largest = 0;
    TGForm* form = WindowSlots[slot];
    if (!form) continue;
    BringToFront(main, *form);
    front = form;
    if (room.isValid() && (form->width() > room.width() || form->height() > room.height())) tooBig = true;
  }
  if (tooBig) {
    main.Cascade1Click();
  } else if (layout.Maximized && front && front->isVisible()) {
    front->showMaximized();
  }
  if (TDiagramForm* diagram = MainDiagramForm(); diagram && diagram->isVisible()) {
    // The scroll bars' ranges follow the new size before the origin is set.
    if (QLayout* l = diagram->widget() ? diagram->widget()->layout() : nullptr) l->activate();
    diagram->Relayout();
    diagram->Scroll->horizontalScrollBar()->setValue(layout.DiagramOriginX);
    diagram->Scroll->verticalScrollBar()->setValue(layout.DiagramOriginY);
  }
}

}  // namespace

bool FillWindowLayout(TStoredWindowLayout& layout) {
  TKYV_D* main = KYV_D;
  if (!main) return false;
  // Stacking positions among the shown document windows, front first.
  std::map<const QMdiSubWindow*, int32_t> position;
  const QList<QMdiSubWindow*> stack = main->MdiArea->subWindowList(QMdiArea::StackingOrder);
  int32_t next = 0;
  for (auto it = stack.crbegin(); it != stack.crend(); ++it)
    if (!(*it)->isHidden()) position[*it] = ++next;
  const bool solution = Compile.SolutionAvailable;
  for (int32_t slot = wsEquations; slot <= kWindowSlotCount; ++slot) {
    const TGForm* form = WindowSlots[slot];
    if (!form) continue;
    TStoredWindow& window = layout.Windows[slot];
    const QRect g = RestoredGeometry(*form);
    window.Frame = {static_cast<int16_t>(g.left() + kFrameLeft), static_cast<int16_t>(g.top() + kFrameTop),
                    static_cast<int16_t>(g.left() + kFrameLeft + g.width()),
                    static_cast<int16_t>(g.top() + kFrameTop + g.height())};
    const bool shown = !form->isHidden();
    // The Solution and Formatted Equations windows are made again by a
    // calculation; the Residuals window only holds while a solution does.
    window.Shown = shown && slot != wsSolution && slot != wsFormatted && (slot != wsResiduals || solution);
    window.Order = shown && slot != wsResiduals && (slot != wsSolution || solution) ? position[form] : 0;
  }
  // A solution of array elements only shows in the Arrays window: the
  // Solution window, with nothing of its own to show, stays hidden. A place
  // behind the others still says that the values are a solution (the window
  // is never shown from its place).
  if (solution && layout.Windows[wsSolution].Order == 0 && !VarinSolution())
    layout.Windows[wsSolution].Order = next + 1;
  if (TDiagramForm* diagram = MainDiagramForm()) {
    layout.DiagramOriginX = static_cast<int16_t>(diagram->Scroll->horizontalScrollBar()->value());
    layout.DiagramOriginY = static_cast<int16_t>(diagram->Scroll->verticalScrollBar()->value());
  }
  const QMdiSubWindow* active = main->MdiArea->activeSubWindow();
  layout.Active = 1;
  for (int32_t slot = wsEquations; slot <= kWindowSlotCount; ++slot)
    if (active && WindowSlots[slot] == active) {
      layout.Active = slot;
      layout.Maximized = active->isMaximized();
    }
  return true;
}

void ShowStoredWindowLayout(TKYV_D& main) {
  if (Compile.LibraryLoading) return;
  const TStoredWindowLayout& layout = StoredWindowLayout;
  // A model kept as text has no layout: its equations are what there is to see.
  if (!layout.Read) {
    if (TGForm* equations = WindowSlots[wsEquations]) BringToFront(main, *equations);
    return;
  }
  for (int32_t slot = wsEquations; slot <= kWindowSlotCount; ++slot) {
    TGForm* form = WindowSlots[slot];
    if (!form) continue;
    form->close();
    // A window left maximised would maximise every window shown after it.
    form->setWindowState(form->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    if (!layout.RecordRead[slot] || slot == wsDebug) continue;
    const auto& f = layout.Windows[slot].Frame;
    if (f[2] - f[0] > kUnplacedSize && f[3] - f[1] > kUnplacedSize) {
      // A layout stored on a larger screen is brought inside this work area:
      // no window reaches past its right or bottom edge.
      const QSize area = main.MdiArea->viewport()->size();
      const int width = std::min(f[2] - f[0], std::max(area.width(), kUnplacedSize + 1));
      const int height = std::min(f[3] - f[1], std::max(area.height(), kUnplacedSize + 1));
      const int left = std::clamp(f[0] - kFrameLeft, 0, std::max(area.width() - width, 0));
      const int top = std::clamp(f[1] - kFrameTop, 0, std::max(area.height() - height, 0));
      form->setGeometry(left, top, width, height);
      // A table window keeps the stored size, not one fitted to its table.
      if (auto* table = qobject_cast<TTableForm*>(form)) table->Fitted = true;
    }
  }
  std::array<int32_t, kWindowSlotCount + 1> order{};
  for (int32_t slot = wsEquations; slot <= kWindowSlotCount; ++slot) order[slot] = layout.Windows[slot].Order;
  StackStoredWindows(main, order);
}

void ShowStoredSolutionWindow(TKYV_D& main) {
  const TStoredWindowLayout& layout = StoredWindowLayout;
  TGForm* solution = WindowSlots[wsSolution];
  if (!solution || layout.SolutionOrder <= 0) return;
  // The windows are stacked again with the Solution window in its place. A
  // window left maximised would maximise every window brought up after it.
  std::array<int32_t, kWindowSlotCount + 1> order{};
  for (int32_t slot = wsEquations; slot <= kWindowSlotCount; ++slot) {
    TGForm* form = WindowSlots[slot];
    if (!form || !form->isVisible()) continue;
    order[slot] = layout.Windows[slot].Order;
    form->setWindowState(form->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
  }
  order[wsSolution] = layout.SolutionOrder;
  StackStoredWindows(main, order);
}

}  // namespace kyv
