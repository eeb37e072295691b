// The table window of each table kind: the grid painted from the table store,
// its tabs, selection, editing and run marker.

#include "tables/ui/table_window.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/session.h"
#include "core/app_state.h"
#include "core/display_geometry.h"
#include "core/display_names.h"
#include "core/errors.h"
#include "core/options.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "model/variable_lookup.h"
#include "platform/qt/display_helpers.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "solver/solver_services.h"
#include "tables/table_cells.h"
#include "tables/table_edit.h"
#include "tables/table_model.h"
#include "tables/ui/table_edit_commands.h"

namespace kyv {

// Shows each table kind in a window of its own and turns mouse and keys into selections, cell
// entries and commands. The grid holds no table data: it asks the form for cell rectangles, the
// form draws from the table store, and input goes back to the form. Columns and rows count from 1,
// with 0 for the labels and the header. Typed text goes to the store with each keystroke, and
// CommitEdit registers it or keeps it open when refused. InstallTableWindows connects the engine
// through TableViewHooks, after which windows are found by kind in WindowSlots and a missing one
// is passed over.
TTableCommands TableCommands;

namespace {

// Ticks after an activation during which a click moves the current cell and does nothing else.
constexpr uint32_t kActivationGrace = 100;
// The Alter Values icon's size, shared by its drawing, its hint and its click test, which have to
// agree.
constexpr int kIconWidth = 15;
constexpr int kIconHeight = 12;
const QColor kNumberGreen(0x00, 0x80, 0x00);
const QColor kMarkerGreen(0x00, 0xFF, 0x00);
const QColor kFixedFace(0xF0, 0xF0, 0xF0);
const QColor kGridLine(0xC0, 0xC0, 0xC0);

// A QPointer turns null when the area is destroyed, so the later tests of gArea stay valid.
QPointer<QMdiArea> gArea;
// Where the Arrays window stood before a rebuild replaced it.
QRect gLastArraysGeometry;
// The Integral table is made anew by every compile that asks for it; it
// keeps the place the user gave it.
QRect gLastIntegralGeometry;

const char* Caption(int32_t kind) {
  switch (kind) {
    case tkParametric: return "Parametric Table";
    case tkLookup: return "Lookup Table";
    case tkArrays: return "Arrays Table";
    default: return "Integral Table";
  }
}

// Widths of the label column in average characters, by kind.
int32_t LabelChars(int32_t kind) {
  switch (kind) {
    case tkArrays: return 8;
    case tkIntegral: return 12;
    default: return 11;
  }
}

// Null when the kind has no table; the callers test for it.
TTableEntry* ShownTable(int32_t kind) {
  const TTableDisplay& d = Tables.Display(kind);
  return d.Exists ? d.Shown : nullptr;
}

// Takes a column number from 1 and turns it into an index. The label column 0 and numbers past the
// last column give null.
TTableColumn* ShownColumn(int32_t kind, int32_t col) {
  TTableEntry* e = ShownTable(kind);
  if (!e || col < 1 || col > static_cast<int32_t>(e->Columns.size())) return nullptr;
  return e->Columns[col - 1].get();
}

QFont SizedFont(const QFont& base, int points) {
  QFont f = base;
  f.setPointSize(points);
  return f;
}

// The name and units a column header shows.
void HeaderInfo(int32_t kind, const TTableColumn& c, std::string& name, std::string& units) {
  ColumnHeaderInfo(kind, c, name, units);
  // Only the Lookup and Arrays kinds go on. There "[U$]" has its brackets stripped, U$ is looked
  // up and its value is put between brackets again.
  if (kind == tkParametric || kind == tkIntegral) return;
  // A units text that names a string variable shows that variable's value.
  if (units.size() > 3 && units.front() == '[' && units.back() == ']' &&
      units[units.size() - 2] == '$')
    units = "[" + ResolveStringVariable(units.substr(1, units.size() - 2)) + "]";
}

// The header name in the formatted form: an array element shows its index
// as a subscript.
std::vector<TDisplayRun> FormattedHeaderRuns(std::string name) {
  // "X[3]" becomes "X_3", whose "_" makes the 3 a subscript.
  if (!name.empty() && name.back() == ']') {
    name.pop_back();
    const std::size_t open = name.find('[');
    if (open != std::string::npos) name[open] = '_';
  }
  return NameDisplayRuns(name);
}

}  // namespace

// ---- The grid ----------------------------------------------------------------------

TTableGrid::TTableGrid(TTableForm* form) : QAbstractScrollArea(form), form_(form) {
  setObjectName("Grid");
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  // Moves must arrive without a button held, for the cursor shapes and the hints.
  viewport()->setMouseTracking(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TTableGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(event->rect(), palette().color(QPalette::Base));
  TTableForm& f = *form_;
  const int32_t rows = f.GridRowCount();
  const int32_t cols = f.GridColCount();
  const int height = viewport()->height();
  const int width = viewport()->width();
  // Only the rows and columns in view are drawn, however long the table.
  std::vector<int32_t> shownCols{0};
  // Starts at the first scrolled column and stops at the first one out of view; CellRect gives an
  // empty rectangle there. Entry 0, the label column, is always in the list because it does not
  // scroll.
  for (int32_t c = f.LeftCol; c < cols; ++c) {
    const QRect r = f.CellRect(c, 0);
    if (r.isEmpty() || r.left() >= width) break;
    shownCols.push_back(c);
  }
  std::vector<int32_t> shownRows{0};
  for (int32_t r = f.TopRow; r < rows; ++r) {
    const QRect rect = f.CellRect(0, r);
    if (rect.isEmpty() || rect.top() >= height) break;
    shownRows.push_back(r);
  }
  for (int32_t r : shownRows)
    for (int32_t c : shownCols) {
      const QRect rect = f.CellRect(c, r);
      if (rect.isEmpty() || !rect.intersects(event->rect())) continue;
      painter.save();
      // One pixel more to the right and below, since DrawCell puts the grid lines just outside the
      // cell's rectangle.
      painter.setClipRect(rect.adjusted(0, 0, 1, 1));
      f.DrawCell(painter, c, r, rect);
      painter.restore();
    }
}

void TTableGrid::mousePressEvent(QMouseEvent* event) { form_->GridMouseDown(event); }

void TTableGrid::mouseMoveEvent(QMouseEvent* event) {
  TTableForm& f = *form_;
  // A column being sized takes all moves until the button is released. The width is counted from
  // the start of the drag, not from the last move: 80 wide, pressed at x 200 and now at 230 gives
  // 110, and never less than 8.
  if (f.SizingColumn > 0) {
    if (TTableColumn* c = ShownColumn(f.Kind, f.SizingColumn)) {
      c->Width = std::max(8, f.SizingStartWidth + event->position().toPoint().x() - f.SizingStartX);
      f.UpdateScrollBars();
      viewport()->update();
    }
    return;
  }
  // Tested before the cells, because the zone around a column's edge overlaps the header cells on
  // both sides.
  if (f.ColumnEdgeAt(event->position().toPoint()) > 0) {
    viewport()->setCursor(Qt::SplitHCursor);
    return;
  }
  int32_t col = 0, row = 0;
  if (!f.CellAt(event->position().toPoint(), col, row)) {
    viewport()->setCursor(Qt::ArrowCursor);
    return;
  }
  viewport()->setCursor(col >= 1 && row >= 1 ? Qt::IBeamCursor : Qt::ArrowCursor);
  const QPoint at = event->position().toPoint();
  QString hint;
  if (row == 0 && col == 0 && f.Kind == tkParametric && f.RunRangeMarker.contains(at)) {
    hint = "Solve Table";
  } else if (row == 0 && col >= 1 && (f.Kind == tkParametric || f.Kind == tkLookup)) {
    const QRect r = f.CellRect(col, 0);
    const TTableColumn* c = ShownColumn(f.Kind, col);
    // The same rectangle that GridMouseDown tests, so the hint shows where a click opens the
    // dialog.
    if (c && !c->IsString && QRect(r.right() - kIconWidth, r.top(), kIconWidth, kIconHeight).contains(at))
      hint = "Alter Values";
  }
  if (hint.isEmpty()) QToolTip::hideText();
  else QToolTip::showText(event->globalPosition().toPoint(), hint, viewport());
  // LeftButtonDown is set by GridMouseDown only for a click that may start a drag, so the click
  // that activated the window selects nothing as the mouse moves.
  if (!f.LeftButtonDown || !(event->buttons() & Qt::LeftButton)) return;
  // Dragging over headers or labels extends a whole-column or whole-row selection.
  const QRect& s = f.Selection;
  // The first two branches only grow a selection that already covers whole columns or rows, by
  // taking the outer edges of the old range and the cell under the mouse. The third spans from the
  // current cell and needs Shift, through RangeSelect, so a plain drag over cells selects nothing.
  if (row == 0 && col >= 1 && s.top() == 1 && s.bottom() == f.GridRowCount() - 1)
    f.SelectRange(std::min(s.left(), col), s.top(), std::max(s.right(), col), s.bottom());
  else if (col == 0 && row >= 1 && s.left() == 1 && s.right() == f.GridColCount() - 1)
    f.SelectRange(s.left(), std::min(s.top(), row), s.right(), std::max(s.bottom(), row));
  else if (col >= 1 && row >= 1 && f.RangeSelect)
    f.SelectRange(std::min(f.CurCol, col), std::min(f.CurRow, row), std::max(f.CurCol, col),
                  std::max(f.CurRow, row));
}

// Ends both kinds of drag, the selecting and the sizing.
void TTableGrid::mouseReleaseEvent(QMouseEvent*) {
  form_->LeftButtonDown = false;
  form_->SizingColumn = 0;
}

// The press before it has made the cell current, so the editor opens there with the stored text.
// Rows past the data rows, such as the sum row, cannot be edited.
void TTableGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  TTableForm& f = *form_;
  int32_t col = 0, row = 0;
  if (f.CellAt(event->position().toPoint(), col, row) && col >= 1 && row >= 1 &&
      f.EditingAllowed && (f.Kind == tkParametric || f.Kind == tkLookup) &&
      row <= Tables.TableRows[f.Kind])
    f.StartEdit(ToQString(GridGetEditText(f.Kind, row, col)), false);
}

void TTableGrid::keyPressEvent(QKeyEvent* event) {
  TTableForm& f = *form_;
  // Keys typed while the editor is open belong to it, wherever the focus is.
  // The editor sits inside the grid: a key it leaves unused (a lone Shift,
  // Ctrl or Alt, say) comes back up here, and is not sent to it again.
  if (f.Editing()) {
    if (!forwarding_) {
      forwarding_ = true;
      QCoreApplication::sendEvent(f.CellEditor, event);
      forwarding_ = false;
    }
    event->accept();
    return;
  }
  const int32_t lastRow = f.GridRowCount() - 1;
  const int32_t lastCol = f.GridColCount() - 1;
  // Shift alone makes the run marker in the corner show the selected rows, so that a click on it
  // solves just those. Typing is off meanwhile, and the release of the key undoes all three
  // settings.
  if (event->key() == Qt::Key_Shift) {
    if (f.Kind == tkParametric) {
      f.EditingAllowed = false;
      f.RangeSelect = true;
      f.SetShownRunRange(f.Selection.top(), f.Selection.bottom());
    }
    return;
  }
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  // Shift grows the selection from its moving corner, the one across from
  // the current cell, which stays where the selection began.
  int32_t fromCol = f.CurCol;
  // With the current cell at column 2, row 3 and a selection of columns 2 to 4, rows 3 to 6, the
  // moving corner is column 4, row 6. Shift+Down then goes to row 7 and the range becomes rows 3
  // to 7.
  int32_t fromRow = f.CurRow;
  if (shift && f.Selection.contains(f.CurCol, f.CurRow)) {
    fromCol = f.Selection.left() == f.CurCol ? f.Selection.right() : f.Selection.left();
    fromRow = f.Selection.top() == f.CurRow ? f.Selection.bottom() : f.Selection.top();
  }
  // Brings the target into the table, then extends the range with Shift or else moves the current
  // cell. The inner max keeps the upper bound at 1 or more in an empty table, as clamp needs
  // bounds in order.
  auto move = [&](int32_t col, int32_t row) {
    col = std::clamp(col, 1, std::max(lastCol, 1));
    row = std::clamp(row, 1, std::max(lastRow, 1));
    if (shift) {
      f.SelectRange(std::min(f.CurCol, col), std::min(f.CurRow, row), std::max(f.CurCol, col),
                    std::max(f.CurRow, row));
      f.ScrollIntoView(col, row);
      return;
    }
    // A refused entry keeps the current cell where it is.
    if (!f.CommitEdit()) return;
    f.SelectCell(col, row);
  };
  switch (event->key()) {
    case Qt::Key_Up:
      move(fromCol, fromRow - 1);
      return;
    case Qt::Key_Down:
      move(fromCol, fromRow + 1);
      return;
    case Qt::Key_Left:
      move(fromCol - 1, fromRow);
      return;
    case Qt::Key_Right:
    case Qt::Key_Tab:
      move(fromCol + 1, fromRow);
      return;
    case Qt::Key_PageUp:
      move(fromCol, fromRow - std::max(f.VisibleRows(), 1));
      return;
    case Qt::Key_PageDown:
      move(fromCol, fromRow + std::max(f.VisibleRows(), 1));
      return;
    case Qt::Key_Home: move(1, 1); return;
    case Qt::Key_End: move(lastCol, lastRow); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter goes down through the data rows. On the last one it only commits, and does not step
      // onto the sum row.
      if (f.CurRow < Tables.TableRows[f.Kind]) move(f.CurCol, f.CurRow + 1);
      else
        f.CommitEdit();
      return;
    case Qt::Key_F2:
      if (f.EditingAllowed && (f.Kind == tkParametric || f.Kind == tkLookup))
        f.StartEdit(ToQString(GridGetEditText(f.Kind, f.CurRow, f.CurCol)), false);
      return;
    case Qt::Key_C:
      // Ctrl+Shift+C: the copy with a line of names and a line of units first.
      if ((event->modifiers() & Qt::ControlModifier) && (event->modifiers() & Qt::ShiftModifier)) {
        if (TableCommands.Copy) TableCommands.Copy(f);
        return;
      }
      break;
    case Qt::Key_Delete:
      // On a single cell the key is used up without effect; clearing asks for a larger selection.
      if (f.Selection.width() > 1 || f.Selection.height() > 1) {
        if (TableCommands.Delete) TableCommands.Delete(f);
      }
      return;
    default: break;
  }
  const QString text = event->text();
  // Shift held for a capital has turned editing off to show the run range;
  // on one cell the capital is the first character of an entry all the same.
  const bool capital = f.Kind == tkParametric && f.RangeSelect && !f.LeftButtonDown &&
                       f.Selection.width() == 1 && f.Selection.height() == 1;
  // A printing character opens the editor with that character in place of the old text. Ctrl is
  // left out because those keys are commands.
  if (!text.isEmpty() && text[0].isPrint() && !(event->modifiers() & Qt::ControlModifier) &&
      (f.EditingAllowed || capital) && (f.Kind == tkParametric || f.Kind == tkLookup) &&
      f.CurRow <= Tables.TableRows[f.Kind]) {
    // Undoes what the Shift key set before the editor opens, and the marker goes back to the real
    // run range.
    if (capital) {
      f.RangeSelect = false;
      f.EditingAllowed = true;
      f.SetShownRunRange(Tables.ParametricRunRange[0], Tables.ParametricRunRange[1]);
    }
    f.StartEdit(text, false);
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void TTableGrid::keyReleaseEvent(QKeyEvent* event) {
  TTableForm& f = *form_;
  if (event->key() == Qt::Key_Shift) {
    // Set by kind, not from a remembered value: the kinds that can be typed into get typing back,
    // the others stay closed.
    f.EditingAllowed = f.Kind == tkParametric || f.Kind == tkLookup;
    f.RangeSelect = false;
    if (f.Kind == tkParametric)
      f.SetShownRunRange(Tables.ParametricRunRange[0], Tables.ParametricRunRange[1]);
    return;
  }
  QAbstractScrollArea::keyReleaseEvent(event);
}

void TTableGrid::contextMenuEvent(QContextMenuEvent* event) {
  form_->GridContextPopup(event->pos());
}

void TTableGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  form_->UpdateScrollBars();
}

void TTableGrid::wheelEvent(QWheelEvent* event) {
  // One notch of a usual wheel is 120 units, which makes three rows.
  const int steps = event->angleDelta().y() / 40;
  if (steps != 0) verticalScrollBar()->setValue(verticalScrollBar()->value() - steps);
  event->accept();
}

// The scroll bars decide the first row and column; this takes their values over. An open editor is
// moved along with its cell and hidden once the cell is out of view, while its text stays in the
// store.
void TTableGrid::scrollContentsBy(int, int) {
  TTableForm& f = *form_;
  f.TopRow = verticalScrollBar()->value();
  f.LeftCol = horizontalScrollBar()->value();
  if (f.Editing()) {
    const QRect r = f.CellRect(f.CurCol, f.CurRow);
    if (r.isEmpty()) f.CellEditor->hide();
    else f.CellEditor->setGeometry(r);
  }
  viewport()->update();
}

bool TTableGrid::viewportEvent(QEvent* event) {
  // Qt's own tooltip event is swallowed so that it does not disturb the hints shown by
  // mouseMoveEvent.
  if (event->type() == QEvent::ToolTip) return true;
  return QAbstractScrollArea::viewportEvent(event);
}

// ---- The window --------------------------------------------------------------------

TTableForm::TTableForm(int32_t kind, QWidget* parent)
    : TGForm(TableKindToWindowSlot(kind), parent), Kind(kind) {
  setObjectName(QString("TableForm%1").arg(kind));
  setWindowTitle(Caption(kind));
  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  TabControl1 = new QTabBar(client);
  TabControl1->setObjectName("TabControl1");
  TabControl1->setExpanding(false);
  TabControl1->setDrawBase(true);
  layout->addWidget(TabControl1);
  // Built with the form because the grid keeps a pointer to it, then put under the client widget,
  // whose layout places it.
  Grid = new TTableGrid(this);
  Grid->setParent(client);
  layout->addWidget(Grid, 1);
  // Placed above the visible part of the window, this field only serves to take the focus off the
  // grid and the editor when the tab changes.
  Unfocus = new QLineEdit(client);
  Unfocus->setObjectName("Unfocus");
  Unfocus->setGeometry(0, -100, 10, 10);
  // A child of the viewport, so that the rectangles CellRect returns can be used as its geometry
  // unchanged.
  CellEditor = new QLineEdit(Grid->viewport());
  CellEditor->setObjectName("CellEditor");
  CellEditor->setFrame(false);
  CellEditor->setAlignment(Qt::AlignRight);
  CellEditor->hide();
  CellEditor->installEventFilter(this);
  // textEdited comes from the user's typing and not from setText, so StartEdit has to store its
  // opening text itself.
  connect(CellEditor, &QLineEdit::textEdited, this, [this](const QString& text) {
    GridSetEditText(Kind, CurRow, CurCol, FromQString(text));
  });
  setWidget(client);
  // A signal from code counts as well as a click, which is why RebuildTabs blocks signals while it
  // changes the tabs.
  connect(TabControl1, &QTabBar::currentChanged, this, &TTableForm::TabControl1Change);
  TabControl1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TabControl1, &QTabBar::customContextMenuRequested, this, [this](const QPoint& at) {
    const int index = TabControl1->tabAt(at);
    if (index >= 0 && TableCommands.TabInfo && (Kind == tkParametric || Kind == tkLookup))
      TableCommands.TabInfo(*this, index);
  });
  connect(this, &QMdiSubWindow::aboutToActivate, this, [this] { FormActivate(); });
  connect(this, &QMdiSubWindow::windowStateChanged, this,
          [this](Qt::WindowStates before, Qt::WindowStates now) {
            // Leaving the window is recognised by the active flag going from set to clear; other
            // changes of state, such as maximising, do not count.
            if ((before & Qt::WindowActive) && !(now & Qt::WindowActive)) FormDeactivate();
          });
  EditingAllowed = kind == tkParametric || kind == tkLookup;
  // Each resize starts the wait again, so FormCanResize runs once, 150 ms after the last one.
  snapTimer_ = new QTimer(this);
  snapTimer_->setSingleShot(true);
  snapTimer_->setInterval(150);
  connect(snapTimer_, &QTimer::timeout, this, [this] {
    // Not while the user still drags the frame.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) snapTimer_->start();
    else FormCanResize();
  });
  // The order matters at the end: SetFont sets the default column width, which TableLoaded then
  // gives to columns that have none.
  BuildMenus();
  SetFont();
  TableLoaded();
}

TTableForm::~TTableForm() = default;

// The hooks are tested when an action fires and not when the menus are built, so they may be
// filled after the window exists.
void TTableForm::BuildMenus() {
  auto add = [this](QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
  };
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  Cut1 = add(PopupMenu1, "Cut1", "Cut");
  Cut1->setShortcut(QKeySequence("Ctrl+X"));
  Copy1 = add(PopupMenu1, "Copy1", "Copy");
  Copy1->setShortcut(QKeySequence("Ctrl+C"));
  Paste1 = add(PopupMenu1, "Paste1", "Paste");
  Paste1->setShortcut(QKeySequence("Ctrl+V"));
  PopupMenu1->addSeparator();
  AlterValues1 = add(PopupMenu1, "AlterValues1", "Alter Values");
  PopupMenu1->addSeparator();
  PrintSelection1 = add(PopupMenu1, "PrintSelection1", "Print Selection");
  connect(Cut1, &QAction::triggered, this, [this] { if (TableCommands.Cut) TableCommands.Cut(*this); });
  connect(Copy1, &QAction::triggered, this, [this] { if (TableCommands.Copy) TableCommands.Copy(*this); });
  connect(Paste1, &QAction::triggered, this, [this] { if (TableCommands.Paste) TableCommands.Paste(*this); });
  connect(AlterValues1, &QAction::triggered, this, [this] {
    // The cell menu has no clicked header and takes the selection's first column; the header menu
    // uses MenuColumn.
    if (TableCommands.AlterValues) TableCommands.AlterValues(*this, Selection.left());
  });
  connect(PrintSelection1, &QAction::triggered, this, [this] {
    if (TableCommands.PrintSelection) TableCommands.PrintSelection(*this);
  });

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName("PopupMenu2");
  SetBorder1 = add(PopupMenu2, "SetBorder1", "Add Border      ");
  connect(SetBorder1, &QAction::triggered, this, &TTableForm::SetBorder1Click);
  QMenu* colours = PopupMenu2->addMenu("Background Color");
  colours->setObjectName("BackgroundColor1");
  QAction* none = add(colours, "None1", "None");
  // -1 lies outside the colour table, so DrawCell falls back to the column's colour.
  connect(none, &QAction::triggered, this, [this] { BackgroundColorClick(-1); });
  static const char* const kColourNames[kTableColourCount] = {
      "White", "Aqua", "Gray", "Yellow", "Teal", "Fuchsia", "Lime", "Buff"};
  for (int32_t i = 0; i < kTableColourCount; ++i) {
    QPixmap swatch(16, 16);
    swatch.fill(TableColour(i));
    {
      // The block ends this painter before the pixmap is copied into the icon.
      QPainter p(&swatch);
      p.setPen(Qt::black);
      p.drawRect(0, 0, 15, 15);
    }
    QAction* a = colours->addAction(QIcon(swatch), kColourNames[i]);
    a->setObjectName(QString("Colour%1").arg(i));
    connect(a, &QAction::triggered, this, [this, i] { BackgroundColorClick(i); });
  }
  PopupMenu2->addSeparator();
  InsertRowAbove1 = add(PopupMenu2, "InsertRowAbove1", "Insert Row Above");
  InsertRow2 = add(PopupMenu2, "InsertRow2", "Insert Row Below");
  DeleteRows1 = add(PopupMenu2, "DeleteRows1", "Delete Row(s)");
  connect(InsertRowAbove1, &QAction::triggered, this, [this] {
    if (TableCommands.InsertRow) TableCommands.InsertRow(*this, MenuRow, false);
  });
  connect(InsertRow2, &QAction::triggered, this, [this] {
    if (TableCommands.InsertRow) TableCommands.InsertRow(*this, MenuRow, true);
  });
  connect(DeleteRows1, &QAction::triggered, this, [this] {
    if (TableCommands.DeleteRows) TableCommands.DeleteRows(*this);
  });

  PopupMenu3 = new QMenu(this);
  PopupMenu3->setObjectName("PopupMenu3");
  AlterValues2 = add(PopupMenu3, "AlterValues2", "Alter Values");
  Properties2 = add(PopupMenu3, "Properties2", "Properties");
  Sort1 = add(PopupMenu3, "Sort1", "Sort");
  PopupMenu3->addSeparator();
  InsertColumntotheLeft1 = add(PopupMenu3, "InsertColumntotheLeft1", "Insert Column to the Left");
  InsertColumn1 = add(PopupMenu3, "InsertColumn1", "Insert Column to the Right");
  Deletecolumn1 = add(PopupMenu3, "Deletecolumn1", "Delete column");
  connect(AlterValues2, &QAction::triggered, this, [this] {
    if (TableCommands.AlterValues) TableCommands.AlterValues(*this, MenuColumn);
  });
  connect(Properties2, &QAction::triggered, this, [this] {
    if (TableCommands.FormatColumn) TableCommands.FormatColumn(*this, MenuColumn);
  });
  connect(Sort1, &QAction::triggered, this, [this] {
    if (TableCommands.Sort) TableCommands.Sort(*this, MenuColumn);
  });
  connect(InsertColumntotheLeft1, &QAction::triggered, this, [this] {
    if (TableCommands.InsertColumn) TableCommands.InsertColumn(*this, MenuColumn, false);
  });
  connect(InsertColumn1, &QAction::triggered, this, [this] {
    if (TableCommands.InsertColumn) TableCommands.InsertColumn(*this, MenuColumn, true);
  });
  connect(Deletecolumn1, &QAction::triggered, this, [this] {
    if (TableCommands.DeleteColumn) TableCommands.DeleteColumn(*this, MenuColumn);
  });
}

// An index out of range gives white, the first colour.
QColor TTableForm::TableColour(int32_t index) {
  static const QColor kColours[kTableColourCount] = {
      QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0xFF, 0xFF), QColor(0xC0, 0xC0, 0xC0),
      QColor(0xFF, 0xFF, 0x00), QColor(0x00, 0x80, 0x80), QColor(0xFF, 0x00, 0xFF),
      QColor(0x00, 0xFF, 0x00), QColor(0xFF, 0xFF, 0xCE)};
  return index >= 0 && index < kTableColourCount ? kColours[index] : kColours[0];
}

// ---- Metrics -----------------------------------------------------------------------

int32_t TTableForm::GridRowCount() const {
  // Header, data rows and sum rows together: 10 runs with a sum row make 12, so the last row has
  // the number 11. Elsewhere GridRowCount() - 1 stands for that last row.
  return std::max(Tables.TableRows[Kind], 0) + 1 + Tables.Display(Kind).SumRows;
}

int32_t TTableForm::GridColCount() const { return std::max(Tables.TableCols[Kind], 0) + 1; }

int32_t TTableForm::ColWidth(int32_t col) const {
  if (col == 0) return LabelColWidth;
  const TTableColumn* c = ShownColumn(Kind, col);
  // A width that is not set yet, or not positive, counts as the default.
  return c && c->Width > 0 ? c->Width : DefaultColWidth;
}

int32_t TTableForm::RowHeight(int32_t row) const {
  return row == 0 ? HeaderRowHeight : DefaultRowHeight;
}

// Gives a cell's place in the viewport, or an empty rectangle when it is scrolled off before the
// first shown cell, starts beyond the view or does not exist. Cells lie one pixel apart for the
// grid line. With a header of 46, rows of 19 and TopRow 5, row 7 starts at 47 + 2 * 20 = 87.
QRect TTableForm::CellRect(int32_t col, int32_t row) const {
  if (col < 0 || row < 0 || col >= GridColCount() || row >= GridRowCount()) return {};
  int x = 0;
  if (col > 0) {
    if (col < LeftCol) return {};
    x = LabelColWidth + 1;
    const int limit = Grid->viewport()->width();
    // Widths differ, so the columns before this one are added up. Leaving as soon as the sum
    // passes the view keeps tables with many columns quick.
    for (int32_t c = LeftCol; c < col; ++c) {
      x += ColWidth(c) + 1;
      if (x > limit) return {};
    }
  }
  int y = 0;
  if (row > 0) {
    if (row < TopRow) return {};
    // Computed in 64 bits, since the row distance times the row height could pass the range of an
    // int in a very long table.
    const int64_t offset =
        HeaderRowHeight + 1 + static_cast<int64_t>(row - TopRow) * (DefaultRowHeight + 1);
    if (offset > Grid->viewport()->height()) return {};
    y = static_cast<int>(offset);
  }
  return QRect(x, y, ColWidth(col), RowHeight(row));
}

// The reverse of CellRect. At y 87 with a header of 46, rows of 19 and TopRow 5, (87 - 47) / 20
// gives 2 and so row 7. The one pixel grid line belongs to the cell above or to the left of it.
// False means the point lies past the last row or column.
bool TTableForm::CellAt(QPoint p, int32_t& col, int32_t& row) const {
  if (p.x() < 0 || p.y() < 0) return false;
  if (p.y() <= HeaderRowHeight) {
    row = 0;
  } else {
    row = TopRow + (p.y() - HeaderRowHeight - 1) / (DefaultRowHeight + 1);
    if (row >= GridRowCount()) return false;
  }
  if (p.x() <= LabelColWidth) {
    col = 0;
    return true;
  }
  int x = LabelColWidth + 1;
  for (int32_t c = LeftCol; c < GridColCount(); ++c) {
    const int w = ColWidth(c) + 1;
    if (p.x() < x + w) {
      col = c;
      return true;
    }
    x += w;
  }
  return false;
}

// Finds the column whose right-hand line is within 2 pixels of the point: with its last pixel at
// 168 the line is at 169, and 167 to 171 count. 0 means none, which is free because the label
// column cannot be sized.
int32_t TTableForm::ColumnEdgeAt(QPoint p) const {
  if (p.y() < 0 || p.y() > HeaderRowHeight) return 0;
  for (int32_t c = LeftCol; c < GridColCount(); ++c) {
    const QRect r = CellRect(c, 0);
    if (r.isEmpty()) break;
    if (std::abs(p.x() - (r.right() + 1)) <= 2) return c;
  }
  return 0;
}

// Counts only rows that are shown whole.
int32_t TTableForm::VisibleRows() const {
  const int available = Grid->viewport()->height() - HeaderRowHeight - 1;
  return std::max(available / (DefaultRowHeight + 1), 0);
}

void TTableForm::SetFont() {
  TableFont = ProgramDisplayFont();
  // At least 19 pixels, and the header takes two rows and 8 more: a line height of 16 gives rows
  // of 19 and a header of 46.
  DefaultRowHeight = std::max(DisplayState.LineHeight + 2, 19);
  DefaultColWidth = 13 * DisplayState.AverageCharWidth;
  LabelColWidth = LabelChars(Kind) * DisplayState.AverageCharWidth;
  HeaderRowHeight = 2 * DefaultRowHeight + 8;
  CellEditor->setFont(TableFont);
  UpdateScrollBars();
  Grid->viewport()->update();
}

// Works out the scroll ranges from the table's size and the room in the window. It has to run
// after anything that changes rows, columns, widths or the size of the window.
void TTableForm::UpdateScrollBars() {
  const int32_t dataRows = GridRowCount() - 1;
  const int32_t dataCols = GridColCount() - 1;
  // The room the grid has once its scroll bars are settled: a bar that one
  // direction needs takes room from the other.
  const QSize full = Grid->FullViewportSize();
  const int bar = Grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid);
  int needWidth = LabelColWidth + 1;
  for (int32_t c = 1; c <= dataCols; ++c) needWidth += ColWidth(c) + 1;
  const int needHeight = HeaderRowHeight + 1 + dataRows * (DefaultRowHeight + 1);
  int roomWidth = full.width();
  int roomHeight = full.height();
  // Each bar can make the other necessary. The vertical one is decided first and narrows the room.
  // If the columns then need a horizontal bar, the lost height may in turn call for the vertical
  // one after all.
  bool vertical = needHeight > roomHeight;
  if (vertical) roomWidth -= bar;
  const bool horizontal = needWidth > roomWidth;
  if (horizontal) {
    roomHeight -= bar;
    if (!vertical && needHeight > roomHeight) roomWidth -= bar;
  }
  const int32_t rowsInView = std::max((roomHeight - HeaderRowHeight - 1) / (DefaultRowHeight + 1), 1);
  // The last page shows whole rows down to the last one.
  const int32_t topMax = std::max(1, dataRows - rowsInView + 1);
  // Walks back from the last column to find how far left the final view may begin. With 200 pixels
  // beside the labels and five columns of 79 plus a line, columns 5 and 4 leave 40 and column 3
  // does not fit, so the last start is column 4.
  int width = roomWidth - LabelColWidth - 1;
  int32_t leftMax = dataCols;
  for (int32_t c = dataCols; c >= 1; --c) {
    width -= ColWidth(c) + 1;
    if (width < 0) break;
    leftMax = c;
  }
  // A table without columns would give 0, but the first scrolled column is never below 1.
  leftMax = std::max(leftMax, 1);
  QScrollBar* v = Grid->verticalScrollBar();
  QScrollBar* h = Grid->horizontalScrollBar();
  // Ranges are set with signals on: the scroll area shows or hides its bars from them.
  v->setRange(1, topMax);
  v->setPageStep(rowsInView);
  h->setRange(1, leftMax);
  h->setPageStep(1);
  TopRow = std::clamp(TopRow, 1, topMax);
  LeftCol = std::clamp(LeftCol, 1, leftMax);
  v->setValue(TopRow);
  h->setValue(LeftCol);
}

// ---- Tables, tabs and activation -------------------------------------------------------

void TTableForm::TableLoaded() {
  // Takes over the scroll position and selection that StoreGridState left in the table. All are
  // brought into range, because the table may have lost rows or columns since.
  TTableEntry* e = ShownTable(Kind);
  if (e) {
    for (auto& c : e->Columns)
      if (c->Width <= 0) c->Width = DefaultColWidth;
    // Makes the row list match the grid before the rows are drawn or decorated.
    ManageRowInfo(*e, GridRowCount());
    TopRow = std::max(e->TopRow, 1);
    LeftCol = std::max(e->LeftCol, 1);
    const auto& s = e->Selection;
    const int32_t lastRow = std::max(GridRowCount() - 1, 1);
    const int32_t lastCol = std::max(GridColCount() - 1, 1);
    // Stored in the order left, top, right, bottom, as StoreGridState writes it.
    Selection = QRect(QPoint(std::clamp(s[0], 1, lastCol), std::clamp(s[1], 1, lastRow)),
                      QPoint(std::clamp(s[2], 1, lastCol), std::clamp(s[3], 1, lastRow)));
    CurCol = Selection.left();
    CurRow = Selection.top();
  }
  // An editor still open belongs to the cell shown before; it is hidden without a commit so that
  // its text does not land in the new table.
  if (Editing()) CellEditor->hide();
  RebuildTabs();
  if (Kind == tkParametric)
    SetShownRunRange(Tables.ParametricRunRange[0], Tables.ParametricRunRange[1]);
  UpdateScrollBars();
  Grid->viewport()->update();
}

void TTableForm::RebuildTabs() {
  // Removing and adding tabs changes the current one, and the signal for that would ask the engine
  // to switch tables in the middle of the rebuild.
  const QSignalBlocker block(TabControl1);
  while (TabControl1->count() > 0) TabControl1->removeTab(0);
  const TTableDisplay& d = Tables.Display(Kind);
  if (Kind == tkParametric || Kind == tkLookup) {
    for (const auto& e : Tables.List(static_cast<TTableKind>(Kind)))
      TabControl1->addTab(ToQString(e->Name));
    TabControl1->setCurrentIndex(d.CurrentTab - 1);
    TabControl1->show();
    return;
  }
  // The Integral table has one tab per value page.
  const TTableEntry* e = ShownTable(Kind);
  std::size_t pages = 0;
  // Columns may hold different numbers of pages, so the longest decides.
  if (Kind == tkIntegral && e)
    for (const auto& c : e->Columns) pages = std::max(pages, c->PageValues.size());
  // The labels count from the stored offset, or from 1 without one: an offset of 5 with three
  // pages gives Run 5, Run 6 and Run 7.
  for (std::size_t i = 0; i < pages; ++i)
    TabControl1->addTab(QString("Run %1").arg(static_cast<int>(i) +
                                              (d.IntegralTabOffset > 0 ? d.IntegralTabOffset : 1)));
  if (pages > 0) TabControl1->setCurrentIndex(std::max(d.CurrentTab - 1, 0));
  // With no pages the bar is hidden, and PlaceNewWindow then leaves out its height.
  TabControl1->setVisible(pages > 0);
}

void TTableForm::TabControl1Change(int index) {
  const int32_t tab = index + 1;
  // The call names the namespace because this method hides the engine's function of the same name.
  // The engine may refuse the change.
  if (kyv::TabControl1Change(Kind, tab)) {
    if (Editing()) CellEditor->hide();
    // Takes the focus away from the table that has just gone.
    Unfocus->setFocus();
    return;
  }
  // A refused entry keeps the table and its cell.
  const QSignalBlocker block(TabControl1);
  // The bar has already moved to the clicked tab and is set back. Without the blocker this would
  // call the handler again.
  TabControl1->setCurrentIndex(Tables.Display(Kind).CurrentTab - 1);
}

// Keeps the view in the table itself, so that it comes back with TableLoaded after another tab or
// a rebuild.
void TTableForm::StoreGridState() {
  TTableEntry* e = ShownTable(Kind);
  if (!e) return;
  e->LeftCol = LeftCol;
  e->TopRow = TopRow;
  e->Selection = {Selection.left(), Selection.top(), Selection.right(), Selection.bottom()};
  e->WindowHeight = height();
  e->WindowWidth = width();
}

void TTableForm::FormActivate() {
  // GridMouseDown compares with this to tell the click that activated the window from one meant
  // for the grid.
  ActivationTick = platform::UI().TickCount();
  if (Kind == tkParametric)
    SetShownRunRange(Tables.ParametricRunRange[0], Tables.ParametricRunRange[1]);
  // Restarts the measuring of text widths. DrawCell raises the value from this floor and
  // SetUncertColWidths reads it.
  if (TTableEntry* e = ShownTable(Kind))
    for (auto& c : e->Columns) c->WidestText = 25;
  if (Kind == tkArrays || Kind == tkIntegral) EditingAllowed = false;
  ActiveChildForm = this;
}

// The commit is told that the window is being left. When the entry is refused the table is not
// refreshed, and the commit itself arranges for the window to come forward again.
bool TTableForm::FormDeactivate() {
  if (!CommitEdit(true)) return false;
  MultipleTableRefresh(Kind);
  return true;
}

void TTableForm::ShowRefusedEntry() {
  // The refused value stays in its cell, in front, until the user mends it
  // or takes it back; a command that stopped on it from another window (or
  // with this one closed) would otherwise leave its cause out of sight.
  // Activation waits for the event loop: this may run while another window
  // is being activated.
  QTimer::singleShot(0, this, [this] {
    // The entry may have been mended or taken back before the event loop got here. Tying the timer
    // to this form also drops the call if the form is destroyed first.
    if (!Tables.Display(Kind).EditRejected) return;
    if (isHidden()) Show();
    if (QMdiArea* area = mdiArea()) area->setActiveSubWindow(this);
    raise();
    Grid->setFocus();
    if (Editing()) CellEditor->setFocus();
  });
}

void TTableForm::showEvent(QShowEvent* event) {
  TGForm::showEvent(event);
  // The fitting is done once, on the first show, so a size the user chose later is kept when the
  // window is hidden and shown again.
  if (Fitted) return;
  Fitted = true;
  // Put off until the event loop runs, when the layout has given the grid its real size, which
  // FitToTable measures against.
  QTimer::singleShot(0, this, [this] { FitToTable(); });
}

void TTableForm::FitToTable() {
  // A window that came up maximised (over a maximised sibling) fills the
  // area; a size of its own would leave it maximised without its frame.
  if (isMaximized() || isMinimized()) return;
  int needWidth = LabelColWidth + 1;
  for (int32_t c = 1; c < GridColCount(); ++c) needWidth += ColWidth(c) + 1;
  const int needHeight = HeaderRowHeight + 1 + (GridRowCount() - 1) * (DefaultRowHeight + 1);
  // The window changes by what the grid lacks or has to spare, so the frame, caption and tabs need
  // no measuring: a grid of 300 that needs 420 makes the window 120 wider.
  QSize size = this->size() + QSize(needWidth - Grid->width(), needHeight - Grid->height());
  const QMdiArea* area = mdiArea();
  if (!area) return;
  const QSize room = area->viewport()->size() - QSize(x(), y());
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const bool cutWidth = size.width() > room.width();
  const bool cutHeight = size.height() > room.height();
  // A direction that is cut off gets a scroll bar, and the bar takes its room from the other
  // direction. Both cuts are judged before either size is changed.
  if (cutHeight) size.rwidth() += scrollBar;
  if (cutWidth) size.rheight() += scrollBar;
  // The inner max keeps the upper bound from falling below the lower one when little room is left,
  // as clamp needs.
  resize(std::clamp(size.width(), 160, std::max(room.width(), 160)),
         std::clamp(size.height(), 100, std::max(room.height(), 100)));
  UpdateScrollBars();
}

void TTableForm::resizeEvent(QResizeEvent* event) {
  TGForm::resizeEvent(event);
  // Only a size from outside starts the snap: not the form's own resizing, nor anything before the
  // first fit or while hidden.
  if (!snapping_ && Fitted && isVisible()) snapTimer_->start();
}

// The place given is kept to the pixel. Marking the window as fitted stops the first-show fit, and
// the flag and the stopped timer keep the snap from trimming it.
void TTableForm::PlaceArranged(const QRect& place) {
  Fitted = true;
  snapping_ = true;
  setGeometry(place);
  snapping_ = false;
  snapTimer_->stop();
  UpdateScrollBars();
}

// Trims the window to whole columns and rows after the user resized it, so that none is cut at the
// edge. A window with more room than its table shrinks to the table.
void TTableForm::FormCanResize() {
  if (isMaximized() || isMinimized() || !isVisible()) return;
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int32_t cols = GridColCount();
  const int32_t dataRows = GridRowCount() - 1;
  int allWidth = LabelColWidth + 1;
  for (int32_t c = 1; c < cols; ++c) allWidth += ColWidth(c) + 1;
  const int allHeight = HeaderRowHeight + 1 + dataRows * (DefaultRowHeight + 1);
  const QSize room = Grid->size();
  const bool allRows = allHeight <= room.height();
  // Whole columns from the label column on, at least the label column.
  int width = LabelColWidth + 1;
  const int roomWidth = room.width() - (allRows ? 0 : bar);
  const bool allColumns = allWidth <= roomWidth;
  if (allColumns) {
    width = allWidth;
  } else {
    // Counts from the first scrolled column, since those are the ones in view, and stops at the
    // one that would be cut.
    for (int32_t c = LeftCol; c < cols; ++c) {
      if (width + ColWidth(c) + 1 > roomWidth) break;
      width += ColWidth(c) + 1;
    }
  }
  int height = allHeight;
  if (!allRows) {
    const int roomHeight = room.height() - (allColumns ? 0 : bar);
    // A last row showing at least 4 pixels is completed, one showing less is dropped. With a
    // header of 46 and rows of 19, seven rows end at 187: a room of 191 gives 160 / 20 = 8 rows, a
    // room of 190 gives 7.
    const int32_t shown = std::clamp(
        (roomHeight + DefaultRowHeight - HeaderRowHeight - 4) / (DefaultRowHeight + 1), 1,
        std::max(dataRows, 1));
    height = HeaderRowHeight + 1 + shown * (DefaultRowHeight + 1);
  }
  // The room for the bars was taken off above and is added again, so that the table part comes out
  // whole beside them.
  if (!allRows) width += bar;
  if (!allColumns) height += bar;
  // The difference found for the grid is applied to the window, as everything around the grid
  // keeps its size.
  const QSize target = size() + QSize(width - room.width(), height - room.height());
  if (target == size()) return;
  snapping_ = true;
  resize(target);
  snapping_ = false;
  UpdateScrollBars();
}

void TTableForm::closeEvent(QCloseEvent* event) {
  // Closing must not hide a refused entry that every command stops on.
  if ((Kind == tkParametric || Kind == tkLookup) && !CommitEdit()) {
    event->ignore();
    return;
  }
  // Read before the base class handles the close, which may change the active form.
  const bool wasActive = ActiveChildForm == this;
  TGForm::closeEvent(event);
  if (wasActive)
    if (QMdiArea* area = mdiArea()) area->activateNextSubWindow();
}

// ---- Selection and editing -----------------------------------------------------------------

void TTableForm::SelectCell(int32_t col, int32_t row) {
  // The editor's keystrokes are stored under CurCol and CurRow, so moving them with an entry open
  // would send its text to another cell. The key and mouse paths therefore commit first.
  CurCol = col;
  CurRow = row;
  Selection = QRect(QPoint(col, row), QPoint(col, row));
  ScrollIntoView(col, row);
  // With Shift held the run marker follows the selection, here a single run.
  if (Kind == tkParametric && RangeSelect) SetShownRunRange(row, row);
  Grid->viewport()->update();
}

// Expects ordered, inclusive corners, so callers sort them with min and max. The current cell is
// left alone, as it anchors the next extension by Shift.
void TTableForm::SelectRange(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Selection = QRect(QPoint(left, top), QPoint(right, bottom));
  if (Kind == tkParametric && RangeSelect) SetShownRunRange(top, bottom);
  // Typing stays possible on a range within one row and is turned off over several: rows 3 to 3
  // allow it, rows 3 to 5 do not.
  EditingAllowed = (Kind == tkParametric || Kind == tkLookup) && top == bottom && !RangeSelect;
  Grid->viewport()->update();
}

// Scrolls no further than needed. With 10 rows in view from row 1, going to row 15 makes row 6 the
// first, so row 15 is the last one shown.
void TTableForm::ScrollIntoView(int32_t col, int32_t row) {
  const int32_t rows = std::max(VisibleRows(), 1);
  if (row >= 1 && row < TopRow) TopRow = row;
  else if (row >= TopRow + rows) TopRow = row - rows + 1;
  if (col >= 1 && col < LeftCol) LeftCol = col;
  else if (col >= 1) {
    while (LeftCol < col && CellRect(col, 0).isEmpty()) ++LeftCol;
    // Columns are stepped one by one because their widths differ. A column wider than the view
    // ends the loop when it is itself the first one.
    QRect r = CellRect(col, 0);
    while (LeftCol < col && !r.isEmpty() && r.right() > Grid->viewport()->width()) {
      ++LeftCol;
      r = CellRect(col, 0);
    }
  }
  UpdateScrollBars();
}

// Qt calls a widget visible only if its window is too, so this is also false for an entry in a
// hidden window. CommitEdit works from the stored text and does not depend on it.
bool TTableForm::Editing() const { return CellEditor->isVisible(); }

// Opens the editor on the current cell, provided it is a data cell: the header, the labels and the
// sum row are turned away.
void TTableForm::StartEdit(const QString& text, bool selectAll) {
  if (CurRow < 1 || CurRow > Tables.TableRows[Kind] || CurCol < 1 ||
      CurCol > Tables.TableCols[Kind])
    return;
  // Scrolling first gives the cell a rectangle to place the editor in.
  ScrollIntoView(CurCol, CurRow);
  const QRect r = CellRect(CurCol, CurRow);
  if (r.isEmpty()) return;
  CellEditor->setGeometry(r);
  CellEditor->setText(text);
  CellEditor->show();
  CellEditor->setFocus();
  if (selectAll) CellEditor->selectAll();
  else CellEditor->deselect();
  // setText does not raise textEdited, so the opening text is stored here. Without this a single
  // typed character, or a value left unchanged, would not reach the store.
  GridSetEditText(Kind, CurRow, CurCol, FromQString(text));
}

// Asks the engine to take the stored entry; callers go on only when the result is true. It may be
// called with no editor open, which many commands do. On refusal the editor is opened again with
// the refused text, all selected so that typing replaces it.
bool TTableForm::CommitEdit(bool leaving) {
  if (!RegisterEdit(Kind, leaving)) {
    if (!Editing()) StartEdit(ToQString(Tables.Display(Kind).EditText), true);
    else CellEditor->selectAll();
    ShowRefusedEntry();
    return false;
  }
  if (Editing()) {
    CellEditor->hide();
    // The focus goes back to the grid, so that the arrow keys move the cell again.
    Grid->setFocus();
  }
  Grid->viewport()->update();
  return true;
}

void TTableForm::CancelEdit() {
  TTableDisplay& d = Tables.Display(Kind);
  // Every keystroke is already in the store, so hiding the editor is not enough: the stored cell,
  // text and refusal are cleared, or the next CommitEdit would register the entry after all.
  d.EditRow = d.EditCol = -1;
  d.EditText.clear();
  d.EditRejected = false;
  CellEditor->hide();
  Grid->setFocus();
  Grid->viewport()->update();
}

bool TTableForm::eventFilter(QObject* watched, QEvent* event) {
  // Takes the keys that end an entry before the line editor sees them; the rest are left to it.
  // The codes are 1 for down, -1 for up and 2 for right.
  if (watched == CellEditor && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    int32_t next = 0;
    switch (key->key()) {
      case Qt::Key_Escape: CancelEdit(); return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Down: next = 1; break;
      case Qt::Key_Up: next = -1; break;
      case Qt::Key_Tab: next = 2; break;
      default: return false;
    }
    // The key is used up even if the entry is refused, and the cell does not change.
    if (!CommitEdit()) return true;
    const int32_t lastRow = Tables.TableRows[Kind];
    // At the edge of the table the entry is committed and the cell stays. Down stops at the last
    // data row, short of the sum row.
    if (next == 2 && CurCol + 1 < GridColCount()) SelectCell(CurCol + 1, CurRow);
    else if (next == 1 && CurRow < lastRow) SelectCell(CurCol, CurRow + 1);
    else if (next == -1 && CurRow > 1) SelectCell(CurCol, CurRow - 1);
    return true;
  }
  return TGForm::eventFilter(watched, event);
}

// ---- Drawing -----------------------------------------------------------------------

void TTableForm::SetShownRunRange(int32_t first, int32_t last) {
  // Called on many moves and repaints, so an unchanged range costs nothing; a changed one repaints
  // the corner cell alone.
  if (ShownRunRange[0] == first && ShownRunRange[1] == last) return;
  ShownRunRange = {first, last};
  Grid->viewport()->update(CellRect(0, 0));
}

void TTableForm::FollowRunRange() {
  // Left alone while Shift is held, when the marker shows the selected rows and not the stored
  // range.
  if (Kind == tkParametric && !RangeSelect)
    SetShownRunRange(Tables.ParametricRunRange[0], Tables.ParametricRunRange[1]);
}

void TTableForm::DrawRunRangeMarker(QPainter& painter, const QRect& rect) {
  const int x = rect.left() + (rect.width() - 8) / 2;
  const int y = rect.top() + 10;
  // Kept as drawn, because the click and hint tests in the corner use this rectangle.
  RunRangeMarker = QRect(QPoint(x, y), QPoint(x + 8, y + 15));
  painter.setPen(Qt::black);
  painter.setBrush(kMarkerGreen);
  const QPoint triangle[3] = {QPoint(x, y), QPoint(x, y + 14), QPoint(x + 7, y + 7)};
  painter.drawPolygon(triangle, 3);
  painter.setBrush(Qt::NoBrush);
  painter.setFont(SizedFont(TableFont, 8));
  painter.setPen(kNumberGreen);
  const QString text = QString("%1..%2").arg(ShownRunRange[0]).arg(ShownRunRange[1]);
  const QFontMetrics m(painter.font());
  painter.drawText(QRect(rect.left(), rect.top() + 25, rect.width(), m.height()),
                   Qt::AlignHCenter | Qt::AlignTop, text);
}

void TTableForm::DrawHeader(QPainter& painter, int32_t col, const QRect& rect) {
  TTableColumn* c = ShownColumn(Kind, col);
  if (!c) return;
  std::string name, units;
  HeaderInfo(Kind, *c, name, units);
  // Painting also brings the list of column variables up to date for the column drawn. The test is
  // needed because the list can be shorter than the table.
  if (Kind == tkParametric && col <= static_cast<int32_t>(Tables.ParametricVariables.size()))
    Tables.ParametricVariables[col - 1] = static_cast<int16_t>(c->Variable);
  if ((Kind == tkParametric || Kind == tkLookup) && !c->IsString) {
    // The Alter Values icon: a rising row of bars.
    const QRect icon(rect.right() - 14, rect.top() - 1, kIconWidth, kIconHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 160));
    // The bars are 2, 4, 6 and 8 high and each starts higher by the same amount, so all stand on
    // one line.
    for (int i = 0; i < 4; ++i)
      painter.drawRect(icon.left() + 2 + 3 * i, icon.bottom() - 2 - 2 * i, 2, 2 + 2 * i);
    painter.setBrush(Qt::NoBrush);
  }
  painter.setFont(SizedFont(TableFont, 7));
  painter.setPen(kNumberGreen);
  const QFontMetrics small(painter.font());
  painter.drawText(rect.left() + 2, rect.top() + 2 + small.ascent(), QString::number(col));

  painter.setFont(TableFont);
  painter.setPen(Qt::black);
  const QFontMetrics m(TableFont);
  if (Options.ShowSubscripts) {
    const auto runs = FormattedHeaderRuns(name);
    const qreal w = DisplayNameWidth(TableFont, runs, painter.device());
    // Centred, but never starting left of the cell: a name that is too wide shows its beginning
    // and is cut at the right.
    const qreal x = std::max<qreal>(rect.left() + 1, rect.left() + (rect.width() - w) / 2);
    DrawDisplayName(painter, QPointF(x, rect.top() + 10 + m.ascent()), runs);
  } else {
    const QString text = ToQString(name);
    const int w = m.horizontalAdvance(text);
    const int x = std::max(rect.left() + 1, rect.left() + (rect.width() - w) / 2);
    painter.drawText(x, rect.top() + HeaderRowHeight / 4 + m.ascent(), text);
  }
  if (units.empty()) return;
  // The units line sits one and a quarter text heights above the bottom of the header.
  const int unitsTop = rect.bottom() + 1 - (5 * m.height()) / 4;
  if (!Options.ShowSubscripts) {
    const QString text = ToQString(units);
    const int x = std::max(rect.left() + 1, rect.left() + (rect.width() - m.horizontalAdvance(text)) / 2);
    painter.drawText(x, unitsTop + m.ascent(), text);
    return;
  }
  // "^" raises and "_" lowers what follows, smaller, up to a blank or ) * - / ].
  struct Piece {
    QString text;
    int shift;
  };
  std::vector<Piece> pieces;
  int shift = 0;
  // The marks are ASCII, which no byte of a UTF-8 letter is: a piece is cut
  // between letters and crosses to Qt whole.
  std::string current;
  const auto endPiece = [&] {
    if (!current.empty()) pieces.push_back({ToQString(current), shift});
    current.clear();
  };
  // Splits the units into pieces of one level each. "W/m^2-K" gives "W/m" on the line, "2" raised
  // and "-K" on the line again: the "-" ends the power and belongs to the next piece. The marks
  // "^" and "_" are not kept.
  for (char ch : units) {
    if (ch == '^' || ch == '_') {
      endPiece();
      shift = ch == '^' ? 1 : -1;
      continue;
    }
    if (shift != 0 && (ch == ' ' || ch == ')' || ch == '*' || ch == '-' || ch == '/' || ch == ']')) {
      endPiece();
      shift = 0;
    }
    current += ch;
  }
  endPiece();
  const QFont smallFont = SizedFont(TableFont, std::max(TableFont.pointSize() - 2, 4));
  const QFontMetrics sm(smallFont);
  int total = 0;
  // Each piece is measured in the font it is drawn in, or the whole would not be centred.
  for (const Piece& p : pieces)
    total += (p.shift ? sm : m).horizontalAdvance(p.text);
  int x = std::max(rect.left() + 1, rect.left() + (rect.width() - total) / 2);
  const int baseline = unitsTop + m.ascent();
  for (const Piece& p : pieces) {
    painter.setFont(p.shift ? smallFont : TableFont);
    // A power stands raised, as "m^3" reads; left on the line it would pass for an index.
    const int y = p.shift < 0 ? baseline + 4 : p.shift > 0 ? baseline - m.ascent() / 3 : baseline;
    painter.drawText(x, y, p.text);
    x += (p.shift ? sm : m).horizontalAdvance(p.text);
  }
}

QString TTableForm::RowLabel(int32_t row) const {
  switch (Kind) {
    case tkParametric:
      return row > Tables.TableRows[Kind] ? QString("Sum") : QString("Run %1").arg(row);
    // Array rows show the array index: with a lowest index of 0, row 1 reads [0].
    case tkArrays: return QString("[%1]").arg(row + Tables.LowestArrayIndex - 1);
    default: return QString("Row %1").arg(row);
  }
}

void TTableForm::DrawCell(QPainter& painter, int32_t col, int32_t row, const QRect& rect) {
  const bool fixed = col == 0 || row == 0;
  // Grid lines to the right and below every cell.
  painter.setPen(fixed ? QColor(0x80, 0x80, 0x80) : kGridLine);
  painter.drawLine(rect.right() + 1, rect.top(), rect.right() + 1, rect.bottom() + 1);
  painter.drawLine(rect.left(), rect.bottom() + 1, rect.right() + 1, rect.bottom() + 1);
  if (fixed) {
    painter.fillRect(rect, kFixedFace);
    if (row == 0 && col == 0) {
      if (Kind == tkParametric) DrawRunRangeMarker(painter, rect);
      // The corner has nothing but the marker, and that only in the Parametric table.
      return;
    }
    if (row == 0) {
      DrawHeader(painter, col, rect);
      return;
    }
    painter.setFont(TableFont);
    painter.setPen(Qt::black);
    painter.drawText(rect.left() + 10, rect.top() + 2 + QFontMetrics(TableFont).ascent(),
                     RowLabel(row));
    return;
  }

  TTableEntry* e = ShownTable(Kind);
  TTableColumn* c = ShownColumn(Kind, col);
  if (!e || !c) return;
  const bool selected = Selection.contains(col, row);
  const bool current = col == CurCol && row == CurRow;
  // The current cell keeps its own colour inside a larger selection, so that the anchor can be
  // seen; a selection of one cell has no highlight.
  const bool highlighted = selected && !current && (Selection.width() > 1 || Selection.height() > 1);
  // A colour number outside the table is put right in the store as well, not just for this
  // drawing.
  if (c->Colour < 0 || c->Colour >= kTableColourCount) c->Colour = 0;
  int32_t colour = c->Colour;
  const TRowInfo* info = row - 1 < e->RowInfoCount() ? &e->RowInfo[row - 1] : nullptr;
  // A row's colour goes before the column's. The row value -1, set by "None", fails the test and
  // leaves the column's colour.
  if (info && info->Colour >= 0 && info->Colour < kTableColourCount) colour = info->Colour;
  painter.fillRect(rect, highlighted ? palette().color(QPalette::Highlight) : TableColour(colour));

  std::string text;
  uint8_t entered = 0;
  GetMyCell(Kind, 0, row, kWantEither, entered, 255, text, col);
  const auto& syntax = Options.SyntaxColorTable;
  // The style numbers are 1 for italic and 2 for bold; anything else is plain.
  const int16_t style = entered ? syntax[10] : syntax[11];
  QFont font = TableFont;
  font.setItalic(style == 1);
  font.setBold(style == 2);
  painter.setFont(font);
  const bool sumRow = Kind == tkParametric && row > Tables.TableRows[Kind];
  QColor pen = ColorIndexToColor(entered ? syntax[8] : syntax[9]);
  // The order of these two lines matters: black for the sum row, but the highlight's text colour
  // goes over it.
  if (sumRow) pen = Qt::black;
  if (highlighted) pen = palette().color(QPalette::HighlightedText);
  painter.setPen(pen);
  const QString shown = ToQString(text);
  const QFontMetrics m(font);
  const int w = m.horizontalAdvance(shown);
  // Only drawn cells are measured, so this covers the rows and columns that have been in view
  // since the last activation.
  c->WidestText = std::max(c->WidestText, w);
  // Right-aligned with 8 pixels free. In a cell of 80 a text of 100 would begin 28 pixels before
  // the cell, so it starts at the left edge and is cut at the right.
  const int x = std::max(rect.left(), rect.right() + 1 - 8 - w);
  painter.drawText(x, rect.top() + 2 + m.ascent(), shown);
  if (info && info->Border) painter.fillRect(rect.left(), rect.bottom() - 1, rect.width() + 1, 2, Qt::black);
  if (current && Grid->hasFocus()) {
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(1, 1, -1, -1));
  }
}

// ---- Mouse -------------------------------------------------------------------------

void TTableForm::GridMouseDown(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  int32_t col = 0, row = 0;
  if (!CellAt(at, col, row)) return;
  const bool listKind = Kind == tkParametric || Kind == tkLookup;
  // The click that activated the window starts nothing (no drag, no command),
  // but the cell it lands on becomes the current one: what the user types
  // next goes where the user clicked, never into the cell current before.
  if (platform::UI().TickCount() - ActivationTick < kActivationGrace) {
    // A right click, a header click or one with Shift or Ctrl has no cell to make current and is
    // dropped.
    if (event->button() != Qt::LeftButton || col < 1 || row < 1 ||
        (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
      return;
    Grid->setFocus();
    if (listKind && !CommitEdit()) return;
    SelectCell(col, row);
    EditingAllowed = listKind && !RangeSelect;
    return;
  }
  Grid->setFocus();
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const int32_t lastRow = GridRowCount() - 1;
  const int32_t lastCol = GridColCount() - 1;
  if (row == 0 && col == 0) {
    // Solves the range the marker shows, which is the selected rows while Shift is held and the
    // stored run range otherwise.
    if (Kind == tkParametric && RunRangeMarker.contains(at))
      SolveTableForRange(ShownRunRange[0], ShownRunRange[1]);
    return;
  }
  if (event->button() == Qt::RightButton) {
    // The Arrays and Integral windows have no header menu, so a right click opens the column
    // format at once. Parametric and Lookup get theirs from GridContextPopup.
    if (row == 0 && !listKind) {
      MenuColumn = col;
      // A whole-column selection that holds the clicked column is kept, so that several columns
      // can be formatted together.
      if (!(Selection.contains(col, Selection.top()) && Selection.top() == 1 &&
            Selection.bottom() == lastRow))
        SelectRange(col, 1, col, lastRow);
      if (TableCommands.FormatColumn) TableCommands.FormatColumn(*this, col);
    }
    return;  // the context menu follows
  }
  if (event->button() != Qt::LeftButton) return;
  LeftButtonDown = true;
  // Tested before the header, or gripping a column's edge would select the column.
  if (const int32_t edge = ColumnEdgeAt(at); edge > 0) {
    SizingColumn = edge;
    SizingStartX = at.x();
    SizingStartWidth = ColWidth(edge);
    return;
  }
  if (row == 0) {
    const TTableColumn* c = ShownColumn(Kind, col);
    const QRect r = CellRect(col, 0);
    if (listKind && c && !c->IsString &&
        QRect(r.right() - kIconWidth, r.top(), kIconWidth, kIconHeight).contains(at)) {
      MenuColumn = col;
      // The entry is committed before the dialog opens, and a refused one keeps it shut. Typing is
      // off while the command runs.
      if (TableCommands.AlterValues && CommitEdit()) {
        EditingAllowed = false;
        TableCommands.AlterValues(*this, col);
        EditingAllowed = true;
      }
      return;
    }
    if (!CommitEdit()) return;
    const bool wholeColumns = Selection.top() == 1 && Selection.bottom() == lastRow;
    // Shift adds a column only when it lies next to the selection: with columns 2 and 3 selected,
    // column 4 extends them to 2 to 4, while column 6 starts a new selection.
    if (shift && wholeColumns && (col == Selection.left() - 1 || col == Selection.right() + 1))
      SelectRange(std::min(col, Selection.left()), 1, std::max(col, Selection.right()), lastRow);
    else {
      CurCol = col;
      CurRow = 1;
      SelectRange(col, 1, col, lastRow);
    }
    return;
  }
  if (col == 0) {
    if (!CommitEdit()) return;
    const bool wholeRows = Selection.left() == 1 && Selection.right() == lastCol;
    // Whole rows follow the same rule as columns: Shift adds a neighbouring row, any other click
    // starts again from that row.
    if (shift && wholeRows && (row == Selection.top() - 1 || row == Selection.bottom() + 1))
      SelectRange(1, std::min(row, Selection.top()), lastCol, std::max(row, Selection.bottom()));
    else {
      CurCol = 1;
      CurRow = row;
      SelectRange(1, row, lastCol, row);
    }
    return;
  }
  // GridSelectCell: Ctrl selects nothing; an edit is committed first.
  if (event->modifiers() & Qt::ControlModifier) return;
  if (listKind && !CommitEdit()) return;
  if (shift) {
    // The range runs from the current cell, which stays, to the clicked one.
    SelectRange(std::min(CurCol, col), std::min(CurRow, row), std::max(CurCol, col),
                std::max(CurRow, row));
    return;
  }
  SelectCell(col, row);
  // Set here because SelectCell leaves the flag alone, and a range selected before may have turned
  // it off.
  EditingAllowed = listKind && !RangeSelect;
}

void TTableForm::GridContextPopup(QPoint at) {
  int32_t col = 0, row = 0;
  if (!CellAt(at, col, row) || (col == 0 && row == 0)) return;
  const bool listKind = Kind == tkParametric || Kind == tkLookup;
  const int32_t lastRow = GridRowCount() - 1;
  const int32_t lastCol = GridColCount() - 1;
  const QPoint global = Grid->viewport()->mapToGlobal(at);
  if (row == 0) {
    if (!listKind) return;
    MenuColumn = col;
    const bool inSelection = col >= Selection.left() && col <= Selection.right();
    // Inside the selection its columns are kept and stretched to all rows; outside it the clicked
    // column replaces the selection. Either way the menu acts on whole columns.
    if (!inSelection) {
      CurCol = col;
      SelectRange(col, 1, col, lastRow);
    } else {
      SelectRange(Selection.left(), 1, Selection.right(), lastRow);
    }
    const TTableColumn* c = ShownColumn(Kind, col);
    // Alter Values works on one column of numbers, so several columns or a string column disable
    // it.
    AlterValues2->setEnabled(TableCommands.AlterValues && Selection.width() == 1 && c &&
                             !c->IsString);
    Properties2->setEnabled(static_cast<bool>(TableCommands.FormatColumn));
    Sort1->setEnabled(static_cast<bool>(TableCommands.Sort));
    InsertColumntotheLeft1->setEnabled(static_cast<bool>(TableCommands.InsertColumn));
    InsertColumn1->setEnabled(static_cast<bool>(TableCommands.InsertColumn));
    Deletecolumn1->setEnabled(static_cast<bool>(TableCommands.DeleteColumn));
    PopupMenu3->popup(global);
    return;
  }
  if (col == 0) {
    MenuRow = row;
    // A row inside the selection leaves it alone, so that a row command can act on several rows.
    if (row < Selection.top() || row > Selection.bottom()) {
      CurRow = row;
      SelectRange(1, row, lastCol, row);
    }
    const TTableEntry* e = ShownTable(Kind);
    // The wording follows the clicked row alone, though the command toggles the edge rows of the
    // selection.
    const bool border = e && row - 1 < e->RowInfoCount() && e->RowInfo[row - 1].Border;
    SetBorder1->setText(border ? "Remove Border" : "Add Border");
    InsertRowAbove1->setEnabled(listKind && TableCommands.InsertRow);
    InsertRow2->setEnabled(listKind && TableCommands.InsertRow);
    DeleteRows1->setEnabled(listKind && TableCommands.DeleteRows);
    PopupMenu2->popup(global);
    return;
  }
  // While a single cell is being edited the grid's menu stays away.
  if (Editing() && Selection.width() == 1 && Selection.height() == 1) return;
  // Cut and copy here ask for more than one cell, unlike the Edit menu's items, which one cell
  // satisfies.
  const bool multi = Selection.width() > 1 || Selection.height() > 1;
  Paste1->setEnabled(TableCommands.Paste && listKind && !platform::UI().ClipboardText().empty());
  Cut1->setEnabled(TableCommands.Cut && multi && listKind);
  Copy1->setEnabled(TableCommands.Copy && multi);
  const TTableColumn* c = ShownColumn(Kind, Selection.left());
  AlterValues1->setEnabled(TableCommands.AlterValues && listKind && Selection.width() == 1 &&
                           Selection.top() >= 1 && c && !c->IsString);
  PrintSelection1->setEnabled(static_cast<bool>(TableCommands.PrintSelection));
  PopupMenu1->popup(global);
}

// ---- Row decorations ---------------------------------------------------------------------

void TTableForm::SetBorder1Click() {
  TTableEntry* e = ShownTable(Kind);
  if (!e) return;
  ManageRowInfo(*e, GridRowCount());
  // A border is the line under a row, so the line above a block belongs to the row before it. For
  // rows 4 to 6 this toggles rows 6 and 3; a block starting at row 1 has no row before it.
  auto toggle = [e](int32_t row) {
    if (row >= 1 && row - 1 < e->RowInfoCount()) e->RowInfo[row - 1].Border ^= 1;
  };
  toggle(Selection.bottom());
  if (Selection.height() > 1 && Selection.top() > 1) toggle(Selection.top() - 1);
  // Shrinks the selection to its first cell, which takes the highlight off and shows the result.
  SelectCell(Selection.left(), Selection.top());
  AppState.ModelSaved = false;
}

void TTableForm::BackgroundColorClick(int32_t colour) {
  TTableEntry* e = ShownTable(Kind);
  if (!e) return;
  ManageRowInfo(*e, GridRowCount());
  // The row list is brought to the grid's size first, and the test skips a row outside it, such as
  // those of a cleared selection.
  for (int32_t row = Selection.top(); row <= Selection.bottom(); ++row)
    if (row >= 1 && row - 1 < e->RowInfoCount()) e->RowInfo[row - 1].Colour = static_cast<int16_t>(colour);
  SelectCell(Selection.left(), Selection.top());
  AppState.ModelSaved = false;
}

void TTableForm::SetUncertColWidths() {
  TTableEntry* e = ShownTable(Kind);
  if (!e || !Solver.UncertaintyShown) return;
  // The widest texts are measured as the cells are drawn.
  Grid->viewport()->repaint();
  // repaint draws at once where update would only queue the drawing, so the widths read here are
  // those of the cells in view. A column is only ever widened: 80 with a text of 90 becomes 110.
  for (auto& c : e->Columns)
    if (c->Width < c->WidestText) c->Width = c->WidestText + 20;
  UpdateScrollBars();
  Grid->viewport()->update();
}

// ---- Commands from outside ----------------------------------------------------------------

TTableForm* TableWindow(int32_t kind) {
  const int32_t slot = TableKindToWindowSlot(kind);
  // Null for a kind without a slot, for an empty slot and for one holding another sort of window.
  return slot ? qobject_cast<TTableForm*>(WindowSlots[slot].data()) : nullptr;
}

void ShowTableWindow(int32_t kind) {
  TTableForm* form = TableWindow(kind);
  if (!form) return;
  if (BringForward(form)) form->Grid->setFocus();
}

void SolveTableForRange(int32_t first, int32_t last) {
  // One command at a time, as from the menus.
  TBusyScope busy;
  // A second solve asked for while one is running ends here, before it touches any state.
  if (!busy.Acquired()) return;
  ClearError();
  Err.CancelRequested = false;
  const std::array<int32_t, 2> remembered = Tables.ParametricRunRange;
  TTableForm* form = TableWindow(tkParametric);
  // Without a window there may still be a stored entry, so it is registered directly. A refused
  // entry skips the solve.
  if (form ? form->CommitEdit() : RegisterEdit(tkParametric)) {
    if (TGForm* formatted = WindowSlots[wsFormatted]) formatted->close();
    Solver.MinMaxMode = false;
    Tables.ParametricRunRange = {first, last};
    SolveTable();
    if (form) form->Grid->viewport()->update();
  }
  // The given range holds for this solve only; the remembered one returns here whether the solve
  // ran or not.
  Tables.ParametricRunRange = remembered;
}

namespace {

// A new window takes what its table needs of the area, no more. A first
// Arrays window goes where the Solution window, which comes forward after a
// solve, does not cover it.
void PlaceNewWindow(TTableForm* form) {
  QMdiArea* area = gArea;
  // Without an area a nominal size is used.
  const QSize room = area ? area->viewport()->size() : QSize(800, 600);
  QStyle* style = form->style();
  const int frame = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, form);
  QStyleOptionTitleBar title;
  title.initFrom(form);
  title.titleBarFlags = Qt::Window | Qt::WindowTitleHint;
  const int caption = style->pixelMetric(QStyle::PM_TitleBarHeight, &title, form);
  const int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, form);
  // The same sum as in FitToTable, but the window is not laid out yet, so frame, caption and tabs
  // are added by hand.
  int width = form->LabelColWidth + 1;
  for (int32_t c = 1; c < form->GridColCount(); ++c) width += form->ColWidth(c) + 1;
  int height = form->HeaderRowHeight + 1 + (form->GridRowCount() - 1) * (form->DefaultRowHeight + 1);
  width += 2 * frame + 2;
  height += caption + 2 * frame + 2;
  // isHidden tells whether the bar itself was hidden. isVisible would be false here in any case,
  // as the window is not shown yet.
  if (!form->TabControl1->isHidden()) height += form->TabControl1->sizeHint().height();
  QPoint origin(0, 0);
  if (form->Kind == tkArrays || form->Kind == tkIntegral) {
    const QRect& last = form->Kind == tkArrays ? gLastArraysGeometry : gLastIntegralGeometry;
    origin = QPoint(40, 20);
    if (last.isValid()) {
      origin = last.topLeft();
      width = last.width();
      height = last.height();
      // The remembered place is final, so the first show must not fit the window again.
      form->Fitted = true;
    } else if (TGForm* solution = WindowSlots[wsSolution]) {
      const QRect s = solution->geometry();
      // Moves beside the Solution window only when more than 200 pixels are left there: in an area
      // 800 wide with its right edge at 400, the new window starts at 408.
      if (s.contains(origin) && room.width() - s.right() > 200) origin = QPoint(s.right() + 8, s.top());
    }
  }
  const int maxWidth = std::max(room.width() - origin.x(), 200);
  const int maxHeight = std::max(room.height() - origin.y(), 120);
  const bool cutWidth = width > maxWidth;
  const bool cutHeight = height > maxHeight;
  // As in FitToTable, a cut in one direction adds the width of a bar to the other.
  if (cutHeight) width += scrollBar;
  if (cutWidth) height += scrollBar;
  form->setGeometry(origin.x(), origin.y(), std::clamp(width, 200, maxWidth),
                    std::clamp(height, 120, maxHeight));
}

void WindowCreated(int32_t kind) {
  auto* form = new TTableForm(kind);
  if (gArea) gArea->addSubWindow(form);
  // Adding the form to the area may show it; it stays hidden until PlaceWindow or a command asks
  // for it.
  form->hide();
  WindowSlots[TableKindToWindowSlot(kind)] = form;
  PlaceNewWindow(form);
}

void WindowDisposed(int32_t kind) {
  // Looked up before the slot is emptied on the next line, since the lookup reads that slot.
  TTableForm* form = TableWindow(kind);
  WindowSlots[TableKindToWindowSlot(kind)] = nullptr;
  if (!form) return;
  if (kind == tkArrays && !form->isMaximized())
    gLastArraysGeometry = form->geometry();
  // An Integral window that was never fitted still has its provisional size, which is not worth
  // keeping.
  if (kind == tkIntegral && form->Fitted && !form->isMaximized())
    gLastIntegralGeometry = form->geometry();
  if (ActiveChildForm == form) ActiveChildForm = nullptr;
  form->hide();
  if (QMdiArea* area = form->mdiArea()) {
    // With no other window shown the area would keep the removed window as
    // its active one, and the next window hidden would then look for a
    // successor in a list that no longer holds it, without end.
    if (area->activeSubWindow() == form) area->setActiveSubWindow(nullptr);
    area->removeSubWindow(form);
  }
  // Deletion waits for the event loop, as a handler of this very form may still be running.
  form->deleteLater();
}

void RepaintWindow(int32_t kind) {
  if (TTableForm* form = TableWindow(kind)) {
    // The marker may show an old run range, so it is brought up to date with the repaint.
    form->FollowRunRange();
    form->Grid->viewport()->update();
  }
}

}  // namespace

// The hooks look the window up on each call and do nothing when the kind has none, so the engine
// can call them at any time.
void InstallTableWindows(QMdiArea* area) {
  gArea = area;
  InstallTableEditCommands();
  TTableViewHooks& h = TableViewHooks;
  h.WindowCreated = &WindowCreated;
  h.WindowDisposed = &WindowDisposed;
  h.StoreGridState = [](int32_t kind) {
    if (TTableForm* form = TableWindow(kind)) form->StoreGridState();
  };
  h.TableLoaded = [](int32_t kind) {
    if (TTableForm* form = TableWindow(kind)) form->TableLoaded();
  };
  h.Repaint = &RepaintWindow;
  // The engine gives row then column, the form takes column then row.
  h.SelectCell = [](int32_t kind, int32_t row, int32_t col) {
    if (TTableForm* form = TableWindow(kind)) form->SelectCell(col, row);
  };
  h.PlaceWindow = [](int32_t kind, bool show) {
    TTableForm* form = TableWindow(kind);
    if (!form) return;
    if (show) ShowTableWindow(kind);
    else form->Hide();
  };
}

bool CommitTableEdits() {
  // The Lookup table's cell too: the lookup functions read it, and a save
  // writes it.
  for (int32_t kind : {tkParametric, tkLookup}) {
    // With no window the stored entry is registered directly. The first refusal ends the loop, so
    // the caller can stop with that cell still to be mended.
    TTableForm* form = TableWindow(kind);
    if (!(form ? form->CommitEdit() : RegisterEdit(kind))) return false;
  }
  return true;
}

void DisposeTableUndo() {
  // Relies on the kinds being numbered in a row from tkParametric to tkIntegral, as does
  // TableFontsChanged.
  for (int32_t kind = tkParametric; kind <= tkIntegral; ++kind) DisposeUndo(kind);
}

void RepaintParametricGrid() { RepaintWindow(tkParametric); }

void SetParametricHeadings(const std::vector<std::string>& headings) {
  TTableEntry* e = ShownTable(tkParametric);
  if (!e) return;
  // Stops at the shorter list, so missing headings leave the later columns as they are.
  for (std::size_t i = 0; i < headings.size() && i < e->Columns.size(); ++i)
    e->Columns[i]->Header = headings[i];
  RepaintWindow(tkParametric);
}

void PrepareUncertaintyTable() {
  TTableDisplay& d = Tables.Display(tkParametric);
  if (!d.Exists || !d.Shown || d.Shown->Columns.empty()) return;
  // One empty value for each run, the number taken from the first column's values.
  d.RunUncertainties.assign(d.Shown->Columns.front()->Values.size(), EmptyValue);
}

void ShowUncertaintyColumns() {
  if (TTableForm* form = TableWindow(tkParametric)) form->SetUncertColWidths();
}

void SumRowPreferenceChanged(bool on) {
  TTableDisplay& d = Tables.Display(tkParametric);
  if (!d.Exists || !d.Shown) return;
  // GridRowCount reads the display's count, while the table keeps a copy of its own; both have to
  // change together.
  d.SumRows = on ? 1 : 0;
  d.Shown->SumRows = d.SumRows;
  // The sums are filled in before the window is loaded again and draws them.
  if (on)
    for (const auto& col : d.Shown->Columns) FillSumAvg(col->Number);
  // Loading again brings the selection back into range, which it may have left if it stood on the
  // sum row just removed.
  if (TTableForm* form = TableWindow(tkParametric)) form->TableLoaded();
}

void TableFontsChanged() {
  for (int32_t kind = tkParametric; kind <= tkIntegral; ++kind)
    if (TTableForm* form = TableWindow(kind)) form->SetFont();
}

}  // namespace kyv
