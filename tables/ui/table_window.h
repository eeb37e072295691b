// The table window: one per table kind (Parametric, Lookup, Arrays,
// Integral). A grid that paints its visible cells from the table store, with
// a fixed header row (column number, name and units) and a fixed label
// column, a tab per table, the run-range marker of the Parametric table, an
// in-place editor for typed values and three pop-up menus. The cells, tabs
// and counts are the store's (tables/table_cells.h); the window holds only
// what it shows: scroll position, selection and the edit in progress.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/qt/gform.h"

class QAction;
class QLineEdit;
class QMdiArea;
class QMenu;
class QTabBar;
class QTimer;

namespace kyv {

class TTableForm;

// The grid: paints and takes the mouse and keys in grid cells. Grid row 0 is
// the header row and grid column 0 the label column; both stay in place.
class TTableGrid : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TTableGrid(TTableForm* form);
  // The viewport's size without scroll bars.
  QSize FullViewportSize() const { return maximumViewportSize(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;

 private:
  TTableForm* form_;
  bool forwarding_ = false;  // a key is on its way to the cell editor
};

// The commands whose dialogs other work provides; each menu item stays
// disabled while its entry is unset.
struct TTableCommands {
  std::function<void(TTableForm& form, int32_t column)> AlterValues;
  std::function<void(TTableForm& form, int32_t column)> FormatColumn;
  std::function<void(TTableForm& form, int32_t column)> Sort;
  std::function<void(TTableForm& form, int32_t column, bool right)> InsertColumn;
  std::function<void(TTableForm& form, int32_t column)> DeleteColumn;
  std::function<void(TTableForm& form, int32_t row, bool below)> InsertRow;
  std::function<void(TTableForm& form)> DeleteRows;
  std::function<void(TTableForm& form)> PrintSelection;
  std::function<void(TTableForm& form)> Cut;
  std::function<void(TTableForm& form)> Copy;
  std::function<void(TTableForm& form)> Paste;
  std::function<void(TTableForm& form)> Delete;
  // The tab dialog for the tab at a 0-based index (right button on a tab).
  std::function<void(TTableForm& form, int32_t index)> TabInfo;
};

extern TTableCommands TableCommands;

class TTableForm : public TGForm {
  Q_OBJECT
 public:
  explicit TTableForm(int32_t kind, QWidget* parent = nullptr);
  ~TTableForm() override;

  const int32_t Kind;

  // Controls.
  QTabBar* TabControl1;
  TTableGrid* Grid;
  QLineEdit* Unfocus;   // takes the focus away from the grid
  QLineEdit* CellEditor;
  QMenu* PopupMenu1;
  QMenu* PopupMenu2;
  QMenu* PopupMenu3;
  QAction* Cut1;
  QAction* Copy1;
  QAction* Paste1;
  QAction* AlterValues1;
  QAction* PrintSelection1;
  QAction* SetBorder1;
  QAction* InsertRowAbove1;
  QAction* InsertRow2;
  QAction* DeleteRows1;
  QAction* AlterValues2;
  QAction* Properties2;
  QAction* Sort1;
  QAction* InsertColumntotheLeft1;
  QAction* InsertColumn1;
  QAction* Deletecolumn1;

  // Metrics (pixels).
  QFont TableFont;
  int32_t DefaultRowHeight = 19;
  int32_t DefaultColWidth = 90;
  int32_t HeaderRowHeight = 46;
  int32_t LabelColWidth = 88;

  // What the grid shows: the first scrolled-in row and column, the current
  // cell and the selection (grid cells, inclusive).
  int32_t TopRow = 1;
  int32_t LeftCol = 1;
  int32_t CurCol = 1;
  int32_t CurRow = 1;
  QRect Selection{1, 1, 1, 1};  // left, top as x, y; right, bottom as the corner
  bool EditingAllowed = true;
  bool RangeSelect = false;
  bool LeftButtonDown = false;
  uint32_t ActivationTick = 0;
  // The run range shown by the marker, and where the marker lies.
  std::array<int32_t, 2> ShownRunRange{0, 0};
  QRect RunRangeMarker;
  // The column whose header or menu was used last, and the row of the last
  // row menu.
  int32_t MenuColumn = 0;
  int32_t MenuRow = 0;
  // A column being widened by its header's right edge.
  int32_t SizingColumn = 0;
  int SizingStartX = 0;
  int32_t SizingStartWidth = 0;

  // Grid sizes follow the store's counts.
  int32_t GridRowCount() const;
  int32_t GridColCount() const;
  int32_t ColWidth(int32_t col) const;
  int32_t RowHeight(int32_t row) const;
  // The rectangle of a cell in the viewport; empty when it is scrolled out.
  QRect CellRect(int32_t col, int32_t row) const;
  // The cell under a viewport point; false outside every cell.
  bool CellAt(QPoint point, int32_t& col, int32_t& row) const;
  // The data column whose header's right edge lies under a point; 0 for none.
  int32_t ColumnEdgeAt(QPoint point) const;
  // How many data rows and columns fit into the viewport from TopRow/LeftCol.
  int32_t VisibleRows() const;

  void SetFont();
  void FormActivate();
  // Commits the edit; a refused one brings the window forward with the cell.
  bool FormDeactivate();
  void TableLoaded();
  void RebuildTabs();
  void UpdateScrollBars();
  void StoreGridState();
  // Selects one cell (grid coordinates), or a range, and scrolls to it.
  void SelectCell(int32_t col, int32_t row);
  void SelectRange(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void ScrollIntoView(int32_t col, int32_t row);
  // The in-place editor: opened with a text, committed through the store.
  void StartEdit(const QString& text, bool selectAll);
  // `leaving`: the window is losing the activation (RegisterEdit).
  bool CommitEdit(bool leaving = false);
  void CancelEdit();
  // Brings a refused entry's cell forward in its editor.
  void ShowRefusedEntry();
  bool Editing() const;

  // The label of a data row: "Run 3", "Sum", "Row 3" or an array index "[2]".
  QString RowLabel(int32_t row) const;
  void DrawCell(QPainter& painter, int32_t col, int32_t row, const QRect& rect);
  void GridMouseDown(QMouseEvent* event);
  void GridContextPopup(QPoint at);
  void TabControl1Change(int index);
  void SetBorder1Click();
  void BackgroundColorClick(int32_t colour);
  void SetShownRunRange(int32_t first, int32_t last);
  // The marker takes the run range that the last command set (Solve Table,
  // Min/Max Table, a fill...), unless Shift is choosing one.
  void FollowRunRange();
  // Sizes the window to show its whole table, as far as the main window's
  // area allows; done once, when it is first shown.
  void FitToTable();
  // After the user resized the window: its edges snap to whole columns and
  // rows of the grid (not while maximised or minimised).
  void FormCanResize();
  // Places the window where an arrangement of the windows (Tile) puts it:
  // it keeps that place and size, neither fitted to its table nor snapped
  // to the grid, so that it neither leaves a gap nor covers a neighbour.
  void PlaceArranged(const QRect& place);
  // After an uncertainty table run: columns too narrow for value ± uncertainty grow.
  void SetUncertColWidths();
  bool Fitted = false;

  // The background colours 0-7 of rows and columns.
  static QColor TableColour(int32_t index);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void DrawHeader(QPainter& painter, int32_t col, const QRect& rect);
  void DrawRunRangeMarker(QPainter& painter, const QRect& rect);

  QTimer* snapTimer_ = nullptr;
  bool snapping_ = false;
};

// The window of a kind, null when the kind has none.
TTableForm* TableWindow(int32_t kind);

// Starts a table run over first..last from the run-range marker.
void SolveTableForRange(int32_t first, int32_t last);

// Brings the window of a kind forward; nothing when there is none.
void ShowTableWindow(int32_t kind);

// The calculation commands' work on the tables. The cell being typed in the
// Parametric or Lookup table is taken (false: refused, with its message).
bool CommitTableEdits();
// Every table's undo store is dropped: a run rewrites the tables.
void DisposeTableUndo();
void RepaintParametricGrid();
// The Parametric table's column headings after a check renamed variables.
void SetParametricHeadings(const std::vector<std::string>& headings);
// A fresh column of uncertainty values for the table runs, and its width.
void PrepareUncertaintyTable();
void ShowUncertaintyColumns();

// The Sum-row preference changed: the Parametric table shows or drops its
// sum and average rows.
void SumRowPreferenceChanged(bool on);

// New display preferences: every table window takes the program's font.
void TableFontsChanged();

// Puts the table windows under the main window's MDI area: the store's view
// hooks, the main window's table hooks and the Arrays table's save question.
void InstallTableWindows(QMdiArea* area);

}  // namespace kyv
