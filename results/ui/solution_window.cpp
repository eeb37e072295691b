// The Solution window: draws the engine's layout of values in columns and
// tabs, with selection, formatting and the Check Units button.

#include "results/ui/solution_window.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSvgGenerator>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/display_geometry.h"
#include "core/display_names.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_record.h"
#include "platform/qt/display_helpers.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "results/solution_text.h"
#include "results/ui/format_dialog.h"
#include "solver/solver_services.h"

namespace kyv {

// Lays out the solved values as a page of texts and rectangles, paints it, and turns clicks and
// keys into selection and format dialogs. A paint runs from PaintView through DisplaySolution to
// LayoutPage, which asks the engine for the page using Qt text widths, and then to DrawPage.
// Pictures for the clipboard take the same path with Copying set, while Print builds its own
// request at the printer's resolution. Selection lives in the model: a global variable is selected
// while its Attributes is negative, a local one while its Selected is set. Positions are kept in
// content coordinates, so mouse points need the scroll offsets added before they are compared.
std::function<void(TFormatSolnDlg&)> TSolutionForm::ShowFormatDialog;

namespace {

constexpr int kPanelHeight = 27;
// Milliseconds after an activation or a format dialog during which FormMouseDown ignores presses.
constexpr uint32_t kActivationGrace = 100;
constexpr const char* kCopyMacroLine = "COPY SolutionWindow";

QColor ToQColor(TRGBColor c) { return QColor(c.Red, c.Green, c.Blue); }

}  // namespace

// The faces of the window's texts, made from the display font preference.
struct TSolutionFonts {
  QFont Normal;
  QFont Bold;
  QFont Small;

  // Bold and Small are copies of Normal, which must stay declared before them, since members are
  // initialized in the order of their declaration.
  TSolutionFonts() : Normal(ProgramDisplayFont()), Bold(Normal), Small(Normal) {
    Bold.setBold(true);
    // QFontInfo gives the real size in pixels even when the font was set in points, where
    // QFont::pixelSize returns -1.
    const int pixels = QFontInfo(Normal).pixelSize();
    // Two pixels smaller, but not below 6: 13 becomes 11, and 7 becomes 6.
    Small.setPixelSize(std::max(6, pixels - 2));
  }
  // Returns a reference to a member and not a copy; TQtMeasurer::Width compares its address to
  // tell the faces apart.
  const QFont& Of(const TSolutionText& t) const {
    return t.Bold || t.Style == 6 ? Bold : Normal;
  }
};

namespace {

// Meant for the two sign kinds: a kind other than AngleSign gives the partial sign.
QString SignText(TSolutionTextKind kind) {
  return kind == TSolutionTextKind::AngleSign ? QStringLiteral("\u2220")
                                              : QStringLiteral("\u2202");
}

// Widths on the device the page is drawn on.
class TQtMeasurer : public TSolutionMeasurer {
 public:
  // `kept`, when given, keeps the widths of texts met before under the same
  // fonts and device: names and units stay the same from one solve to the next.
  TQtMeasurer(const TSolutionFonts& fonts, QPaintDevice* device,
              std::unordered_map<std::string, int32_t>* kept = nullptr)
      : fonts_(fonts), device_(device), kept_(kept) {}

  int32_t Width(const TSolutionText& t) override {
    if (!kept_) return Measure(t);
    // The key is one byte for the kind, one letter for the face, then the text, so the same
    // characters as a name and as a unit keep separate widths. Font and device are not part of it:
    // whoever owns the map must clear it when they change, as LayoutPage does. key_ is a member so
    // that its buffer is reused.
    key_.assign(1, static_cast<char>(t.Kind));
    key_ += &fonts_.Of(t) == &fonts_.Bold ? 'B' : 'N';
    key_ += t.Text;
    if (auto found = kept_->find(key_); found != kept_->end()) return found->second;
    // A bound on what a long session keeps.
    if (kept_->size() > 200000) kept_->clear();
    const int32_t width = Measure(t);
    kept_->emplace(key_, width);
    return width;
  }

 private:
  // Must use the same pieces and faces as DrawPage, or the columns would no longer fit the drawn
  // text.
  int32_t Measure(const TSolutionText& t) {
    switch (t.Kind) {
      case TSolutionTextKind::Name:
        return Round(DisplayNameWidth(fonts_.Of(t), NameDisplayRuns(t.Text), device_));
      case TSolutionTextKind::Units: {
        qreal width = 0;
        // Adds the pieces up unrounded and rounds the sum once, so that small errors do not build
        // up over a long unit.
        for (const auto& piece : NiceUnitsPieces(t.Text))
          width += Metrics(piece.Level == 0 ? fonts_.Normal : fonts_.Small)
                       .horizontalAdvance(ToQString(piece.Text));
        return Round(width);
      }
      case TSolutionTextKind::AngleSign:
      case TSolutionTextKind::PartialSign:
        return Round(Metrics(fonts_.Normal).horizontalAdvance(SignText(t.Kind)));
      case TSolutionTextKind::Text:
        break;
    }
    return Round(Metrics(fonts_.Of(t)).horizontalAdvance(ToQString(t.Text)));
  }

  static int32_t Round(qreal x) { return static_cast<int32_t>(std::lround(x)); }
  // With a device the widths follow its resolution, which printing needs; without one Qt's default
  // applies.
  QFontMetricsF Metrics(const QFont& f) const {
    return device_ ? QFontMetricsF(f, device_) : QFontMetricsF(f);
  }
  // Held by reference, so the fonts must outlive the measurer.
  const TSolutionFonts& fonts_;
  QPaintDevice* device_;
  std::unordered_map<std::string, int32_t>* kept_;
  std::string key_;
};

QColor StyleColor(int32_t style, bool colourAllowed) {
  // Black and white output drops the style colours; style 6 differs from plain text by its bold
  // face, chosen in TSolutionFonts::Of.
  if (!colourAllowed) return Qt::black;
  switch (style) {
    case 2: return QColor(255, 0, 0);
    case 3: return QColor(0, 0, 255);
    case 4: return QColor(0, 128, 0);
    default: return Qt::black;
  }
}

// Draws a laid-out page; the painter is in content coordinates.
void DrawPage(QPainter& p, const TSolutionPage& page, const TSolutionMetrics& m,
              const TSolutionFonts& fonts, bool invertSelection) {
  const bool colour = page.ColourAllowed;
  // Highlights go first, so that the texts are drawn over them. Right and Bottom lie just outside
  // the entry while this QRect constructor includes both corners, hence the - 1: Left 10 and Right
  // 50 fill pixels 10 to 49.
  for (const auto& e : page.Entries)
    if (e.HiliteColor > 0 && colour)
      p.fillRect(QRect(QPoint(e.Rect.Left, e.Rect.Top), QPoint(e.Rect.Right - 1, e.Rect.Bottom - 1)),
                 ToQColor(HiliteColorOfIndex(e.HiliteColor)));

  for (const auto& t : page.Texts) {
    const QFont& font = fonts.Of(t);
    QColor color = StyleColor(t.Style, colour);
    // A colour chosen for the entry replaces the style's colour; index 0 leaves the style in
    // force.
    if (t.TextColor > 0 && colour) color = ToQColor(TextColorOfIndex(t.TextColor));
    p.setPen(color);
    p.setFont(font);
    const qreal top = t.Line * m.LinePitch + m.TopOffset;
    // drawText places text by its base line, so the ascent is added to the line's top. It is taken
    // from the painter's device, as the widths are.
    const qreal base = top + QFontMetricsF(font, p.device()).ascent();
    switch (t.Kind) {
      case TSolutionTextKind::Name:
        DrawDisplayName(p, QPointF(t.X, base), NameDisplayRuns(t.Text));
        break;
      case TSolutionTextKind::Units: {
        // Units take the colour of style 3 even when the entry has a text colour of its own.
        p.setPen(StyleColor(3, colour));
        qreal x = t.X;
        const qreal scale = static_cast<qreal>(m.DrawScale);
        for (const auto& piece : NiceUnitsPieces(t.Text)) {
          const QFont& f = piece.Level == 0 ? fonts.Normal : fonts.Small;
          // Distances grow with the device. At scale 1 a raised piece moves up 2 and a lowered one
          // down 4; at 6.25 these become 13 and 38 - 13 = 25.
          const qreal shift = piece.Level > 0 ? -std::round(2 * scale)
                              : piece.Level < 0 ? std::round(6 * scale) - std::round(2 * scale)
                                                : 0;
          // A raised or lowered piece sits on its own base line.
          const qreal y = piece.Level == 0 ? base
                          : piece.Level > 0 ? top + QFontMetricsF(f, p.device()).ascent() + shift
                                            : base + shift;
          p.setFont(f);
          const QString text = ToQString(piece.Text);
          p.drawText(QPointF(x, y), text);
          // Continues where the piece ended, with the width of the face it was drawn in.
          x += QFontMetricsF(f, p.device()).horizontalAdvance(text);
        }
        break;
      }
      case TSolutionTextKind::AngleSign:
      case TSolutionTextKind::PartialSign:
        p.drawText(QPointF(t.X, base), SignText(t.Kind));
        break;
      case TSolutionTextKind::Text:
        p.drawText(QPointF(t.X, base), ToQString(t.Text));
        break;
    }
  }

  // The last text may have left a coloured pen; underlines and boxes are drawn in black.
  p.setPen(Qt::black);
  for (const auto& e : page.Entries) {
    const TRect& r = e.Rect;
    if (e.DisplayStyle == kDisplayUnderlined)
      p.drawLine(r.Left, r.Bottom - 2, r.Right, r.Bottom - 2);
    else if (e.DisplayStyle == kDisplayBoxed)
      p.drawRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)));
  }
  // Copies and prints stop here, so they do not show what is selected.
  if (!invertSelection) return;
  p.save();
  // This mode inverts the pixels already there, so the fill's own colour does not matter. It must
  // come after all other drawing, and restore() puts the normal mode back for the caller.
  p.setCompositionMode(QPainter::RasterOp_NotDestination);
  for (const auto& e : page.Entries)
    if (e.Selected)
      p.fillRect(QRect(QPoint(e.Rect.Left, e.Rect.Top), QPoint(e.Rect.Right - 1, e.Rect.Bottom - 1)),
                 Qt::black);
  p.restore();
}

uint32_t Now() { return platform::UI().TickCount(); }

}  // namespace

// ---- The client area ------------------------------------------------------------

TSolutionView::TSolutionView(TSolutionForm* form) : QAbstractScrollArea(form), form_(form) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(true);
  // The viewport is white whatever the desktop's theme, to match the black default text.
  QPalette palette = viewport()->palette();
  palette.setColor(QPalette::Window, Qt::white);
  viewport()->setPalette(palette);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Values that no solve reached (a failed Solve or table run, guesses, a model
// saved so) are said to be none, whatever caption they had before; a model
// opened solved is one though its file lost a computed string.
namespace {
bool ValuesAreNoSolution() { return !Compile.SolutionAvailable && Compile.StringsNotKept.empty(); }
std::string SolutionCaption() {
  return Options.ComplexMode ? "Solution (Complex Mode)" : "Solution";
}
}  // namespace

void TSolutionView::paintEvent(QPaintEvent*) {
  // A table run behind the window, failed or solved, changes what its values
  // are: the caption says so at once, not at the next activation. Another
  // command's caption (uncertainty results) is left as it is.
  const std::string none = CatalogueText(kMsgLastIterationValues);
  if (ValuesAreNoSolution())
    form_->SetCaption(none);
  else if (form_->windowTitle() == ToQString(none))
    form_->SetCaption(SolutionCaption());
  QPainter painter(viewport());
  form_->PaintView(painter);
}

void TSolutionView::mousePressEvent(QMouseEvent* event) {
  // Passes viewport coordinates; FormMouseDown adds the scroll offsets itself.
  form_->FormMouseDown(event->button(), event->pos().x(), event->pos().y());
}

void TSolutionView::mouseDoubleClickEvent(QMouseEvent* event) {
  // FormDblClick takes no point and reads ClickPoint, so the scroll offsets are added here.
  form_->ClickPoint = event->pos() + QPoint(horizontalScrollBar()->value(),
                                            verticalScrollBar()->value());
  form_->FormDblClick();
}

// The base class is not called, so its own key scrolling does not add to that of FormKeyDown.
void TSolutionView::keyPressEvent(QKeyEvent* event) { form_->FormKeyDown(event->key()); }

void TSolutionView::wheelEvent(QWheelEvent* event) {
  form_->FormMouseWheel(event->angleDelta().y());
  // Accepted even when nothing scrolls, so that the event does not travel on to the parent
  // widgets.
  event->accept();
}

void TSolutionView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Resizing repaints at most every 20 ms.
  if (Now() - form_->LastPaintTick > 20) viewport()->update();
}

// ---- The window -----------------------------------------------------------------

TSolutionForm::TSolutionForm(QWidget* parent) : TGForm(wsSolution, parent) {
  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Panel1 = new QWidget(client);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(kPanelHeight);
  Panel1->setAutoFillBackground(true);
  QPalette panelPalette = Panel1->palette();
  panelPalette.setColor(QPalette::Window, QColor(200, 200, 200));
  Panel1->setPalette(panelPalette);
  auto* panelLayout = new QHBoxLayout(Panel1);
  panelLayout->setContentsMargins(2, 2, 2, 0);
  TabControl = new QTabBar(Panel1);
  TabControl->setObjectName("TabControl");
  // Keeps the keyboard with the view when a tab is clicked; the button below does the same.
  TabControl->setFocusPolicy(Qt::NoFocus);
  TabControl->setDrawBase(false);
  TabControl->setExpanding(false);
  panelLayout->addWidget(TabControl);
  panelLayout->addStretch();
  layout->addWidget(Panel1);

  View = new TSolutionView(this);
  View->setObjectName("View");
  // The layout makes client the view's parent widget; the view still reaches the form through its
  // own form_ pointer.
  layout->addWidget(View);

  // A child of the viewport and in no layout, because PaintView moves it along with the scrolled
  // page.
  ChkUnitsButton = new QPushButton(QStringLiteral("Check Units"), View->viewport());
  ChkUnitsButton->setObjectName("ChkUnitsButton");
  ChkUnitsButton->setFixedSize(87, 25);
  QFont bold = ChkUnitsButton->font();
  bold.setBold(true);
  ChkUnitsButton->setFont(bold);
  ChkUnitsButton->setFocusPolicy(Qt::NoFocus);

  setWidget(client);
  resize(560, 320);

  connect(TabControl, &QTabBar::currentChanged, this, [this](int) { TabControlChange(); });
  connect(ChkUnitsButton, &QPushButton::clicked, this, [this] { ChkUnitsButtonClick(); });
  connect(this, &QMdiSubWindow::windowStateChanged, this,
          [this](Qt::WindowStates before, Qt::WindowStates now) {
            // Reacts to the change to active, so that other state changes do not rebuild the tabs.
            if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
              FormActivate();
          });
  // Comes last, since it uses the panel, the view and the button made above.
  FormCreate();
}

void TSolutionForm::FormCreate() {
  ChkUnitsButton->hide();
  FormatUndoList.clear();
  LastSelected = 0;
  SelectAllPass = false;
  Copying = false;
  TabsToPrint.assign(1, 1);
  // The font is measured first, because LinePitch and CharWidth below read their values from
  // DisplayState.
  MeasureSystemFont(ProgramDisplayFont());
  View->verticalScrollBar()->setSingleStep(LinePitch());
  View->horizontalScrollBar()->setSingleStep(CharWidth());
  Panel1->hide();
  setWindowTitle(QStringLiteral("Solution"));
}

int32_t TSolutionForm::LinePitch() const { return DisplayState.LineHeight + 2; }
// At least 1, because viewport widths are divided by it.
int32_t TSolutionForm::CharWidth() const { return std::max(1, DisplayState.AverageCharWidth); }

// Asks whether the panel itself was hidden. isVisible() would also be false while the whole window
// is hidden, and the tabs would seem to be gone.
bool TSolutionForm::TabsShown() const { return !Panel1->isHidden(); }

int32_t TSolutionForm::SelectedTabTag() const {
  const int index = TabControl->currentIndex();
  // Tabs runs parallel to the tab bar, so one index serves both. 0 stands for no tab; a negative
  // tag names a routine, so -3 is routine 3 in FormDblClick.
  if (!TabsShown() || index < 0 || index >= static_cast<int>(Tabs.size())) return 0;
  return Tabs[static_cast<std::size_t>(index)].Tag;
}

std::string TSolutionForm::CurrentTabText() const {
  const int index = TabControl->currentIndex();
  if (!TabsShown() || index < 0 || index >= static_cast<int>(Tabs.size())) return "Main";
  return Tabs[static_cast<std::size_t>(index)].Text;
}

void TSolutionForm::SetCaption(const std::string& caption) { setWindowTitle(ToQString(caption)); }

void TSolutionForm::FormActivate() {
  ClearUnitsCheck();
  ColumnCount = 0;
  ActiveChildForm = this;
  // Starts the grace period, so that the click that activates the window does not also select a
  // value.
  ActivationTick = Now();
  Copying = false;
  SetCaption(ValuesAreNoSolution() ? CatalogueText(kMsgLastIterationValues) : SolutionCaption());
  ForgetSolutionRectangles();

  // Read before the tabs are removed, which changes the current index.
  const int rememberedIndex = TabControl->currentIndex();
  // Removing, adding and choosing tabs would otherwise call TabControlChange along the way. The
  // block lasts to the end of the method.
  QSignalBlocker block(TabControl);
  while (TabControl->count() > 0) TabControl->removeTab(0);
  Tabs = BuildSolutionTabs();
  for (const auto& tab : Tabs) TabControl->addTab(ToQString(tab.Text));
  if (UncertaintyMode()) {
    Panel1->show();
    // No tab is chosen for uncertainty results, so CurrentTabText answers "Main"; PaintView leaves
    // this choice alone.
    TabControl->setCurrentIndex(-1);
  } else if (Options.ShowLocalValues) {
    Panel1->show();
    // Returns to the tab shown before if it still exists: index 4 with three tabs left falls back
    // to 0.
    TabControl->setCurrentIndex(rememberedIndex >= 0 && rememberedIndex < TabControl->count()
                                    ? rememberedIndex
                                    : 0);
  } else {
    Panel1->hide();
  }
  // One flag for each tab, and at least one so that the next line has an element to set; the first
  // alone starts chosen.
  TabsToPrint.assign(std::max<std::size_t>(1, Tabs.size()), 0);
  TabsToPrint[0] = 1;
  // An empty range also moves the view back to the origin; the next paint sets the real range.
  View->horizontalScrollBar()->setRange(0, 0);
  View->verticalScrollBar()->setRange(0, 0);
  View->viewport()->update();
}

void TSolutionForm::PaintView(QPainter& painter) {
  const int dx = View->horizontalScrollBar()->value();
  const int dy = View->verticalScrollBar()->value();
  painter.fillRect(View->viewport()->rect(), Qt::white);
  // With tabs but none chosen, the first one is shown.
  if (TabsShown() && TabControl->currentIndex() < 0 && TabControl->count() > 0 &&
      !UncertaintyMode()) {
    // Blocked because TabControlChange would hide the button and ask for another paint during this
    // one.
    QSignalBlocker block(TabControl);
    TabControl->setCurrentIndex(0);
  }
  // From here drawing is in content coordinates. The transform is reset afterwards, while the
  // button below is placed by subtracting dx and dy.
  painter.translate(-dx, -dy);
  // The width is passed in characters and the height in pixels. Holding Shift asks for black and
  // white.
  const TSolutionPage page =
      DisplaySolution(painter, View->viewport()->width() / CharWidth(), dy,
                      View->viewport()->height(), ShiftKeyDown());
  painter.resetTransform();

  UnitsMessageLine = page.UnitsMessageLine;
  if (page.ButtonShown) {
    // Centres the button on its text line: at a pitch of 18 its 25 pixels start (25 - 18) / 2 = 3
    // pixels above the line.
    const int top = page.ButtonLine * LinePitch() + TopOffset -
                    (ChkUnitsButton->height() - LinePitch()) / 2 - dy;
    ChkUnitsButton->move(page.ButtonX - dx, top);
    // Available only when the main window has a Check Units command to run.
    ChkUnitsButton->setEnabled(static_cast<bool>(CheckUnitsCommand));
    ChkUnitsButton->show();
  } else {
    ChkUnitsButton->hide();
  }
  int contentWidth = page.ContentWidth;
  int inkWidth = page.InkWidth;
  if (page.ButtonShown) {
    // The button is no text of the page, so its right edge is added here, with 5 pixels of margin.
    contentWidth = std::max(contentWidth, page.ButtonX + ChkUnitsButton->width() + 5);
    inkWidth = std::max(inkWidth, page.ButtonX + ChkUnitsButton->width());
  }
  // The range keeps its margin beyond the texts, but when every text fits
  // there is nothing to scroll to and no scroll bar.
  const int viewWidth = View->viewport()->width();
  // With ink 500 and content 560 wide, a view of 520 gets no scrolling, while a view of 480 gets a
  // range of 560 - 480 = 80.
  View->horizontalScrollBar()->setRange(
      0, inkWidth <= viewWidth ? 0 : std::max(contentWidth, inkWidth) - viewWidth);
  View->horizontalScrollBar()->setPageStep(View->viewport()->width());
  View->verticalScrollBar()->setRange(
      0, std::max(0, page.ContentHeight - View->viewport()->height()));
  View->verticalScrollBar()->setPageStep(View->viewport()->height());
  // Read by the view's resizeEvent to limit how often a resize repaints.
  LastPaintTick = Now();
  // A changed number of columns changes what fits: draw once more.
  if (page.ColumnsChanged) View->viewport()->update();
}

TSolutionPage TSolutionForm::DisplaySolution(QPainter& painter, int32_t width, int32_t viewTop,
                                             int32_t viewHeight, bool blackAndWhite) {
  // Layout and drawing share this one set of fonts, so the measured widths match what is drawn.
  const TSolutionFonts fonts;
  const TSolutionPage page =
      LayoutPage(painter.device(), fonts, width, viewTop, viewHeight, blackAndWhite);
  TSolutionMetrics metrics;
  metrics.CharWidth = CharWidth();
  metrics.LinePitch = LinePitch();
  metrics.TopOffset = TopOffset;
  // The selection is inverted on the screen but not in a copied picture.
  DrawPage(painter, page, metrics, fonts, !Copying);
  return page;
}

// Lays the page out without drawing it, which lets SelectAll use it alone. It also refreshes
// ColourAllowed, ColumnCount, PrintLine and, in a select-all pass, the last selected variable, so
// calling it is not free of effects.
TSolutionPage TSolutionForm::LayoutPage(QPaintDevice* device, const TSolutionFonts& fonts,
                                        int32_t width, int32_t viewTop, int32_t viewHeight,
                                        bool blackAndWhite) {
  // Widths are kept for the screen alone. A copy is measured on another device, and sharing the
  // map would throw the screen's widths away.
  const bool keep = !Copying;
  if (keep) {
    // The resolution belongs to the key, since the same font has other widths on a screen with
    // another DPI.
    const std::string fontKey = fonts.Normal.key().toStdString() + '/' +
                                std::to_string(device ? device->logicalDpiX() : 0);
    if (fontKey != TextWidthsFont) {
      TextWidths.clear();
      TextWidthsFont = fontKey;
    }
    EntryWidths.UseFonts(fontKey);
  }
  TQtMeasurer measure(fonts, device, keep ? &TextWidths : nullptr);
  TSolutionRequest request;
  // A copied picture is laid out as if there were no tabs.
  request.TabsShown = TabsShown() && !Copying;
  request.SelectedTab = TabControl->currentIndex();
  request.TabText = CurrentTabText();
  request.Copying = Copying;
  request.SelectAllPass = SelectAllPass;
  request.BlackAndWhite = blackAndWhite;
  request.WidthColumns = width;
  request.ViewTop = viewTop;
  request.ViewHeight = viewHeight;
  request.ElapsedMilliseconds = Solver.CompletionTick - Solver.SolveStartTick;
  // The count of the previous layout; FormActivate sets it to 0 to start afresh.
  request.PreviousColumnCount = ColumnCount;
  if (keep) request.Widths = &EntryWidths;
  TSolutionMetrics metrics;
  metrics.CharWidth = CharWidth();
  metrics.LinePitch = LinePitch();
  metrics.TopOffset = TopOffset;

  const TSolutionPage page = LayoutSolution(request, metrics, measure);
  ColourAllowed = page.ColourAllowed;
  ColumnCount = page.ColumnCount;
  // Picture takes its height from this line.
  PrintLine = page.LastLine;
  // A pass that selected nothing leaves the earlier values alone.
  if (SelectAllPass && page.LastSelected > 0) {
    LastSelected = page.LastSelected;
    LastSelectedUnit = page.LastSelectedUnit;
  }
  return page;
}

void TSolutionForm::Print(int32_t tab, QPainter& canvas, const TPrintPage& out) {
  const int32_t before = TabControl->currentIndex();
  const bool switchTab = TabsShown() && tab >= 0 && tab < TabControl->count() && tab != before;
  // Signals are not blocked here, so the switch and the return below each run TabControlChange,
  // which hides the button until the next paint.
  if (switchTab) TabControl->setCurrentIndex(tab);

  // The window's faces at the printer's resolution.
  TSolutionFonts fonts;
  // The window's sizes count as 96 per inch: at 600 the scale is 6.25, and a 13 pixel font becomes
  // 81.
  const double scale = out.PixelsPerInch / 96.0;
  for (QFont* f : {&fonts.Normal, &fonts.Bold, &fonts.Small}) {
    // Read before the font is bound to the printer, since the scale applies to its size on the
    // screen.
    const int pixels = QFontInfo(*f).pixelSize();
    *f = QFont(*f, canvas.device());
    f->setPixelSize(std::max(1, static_cast<int>(std::lround(pixels * scale))));
  }
  // No kept widths are passed, because the map holds those of the screen.
  TQtMeasurer measure(fonts, canvas.device());
  TSolutionRequest request;
  request.TabsShown = TabsShown();
  request.SelectedTab = TabControl->currentIndex();
  request.TabText = CurrentTabText();
  request.Printing = true;
  request.BlackAndWhite = !Options.PrintInColor;
  // The inner max guards the division against a width of 0; the outer one leaves room for at least
  // one column.
  request.WidthColumns = std::max(1, out.Width / std::max(1, out.CharWidth));
  request.ElapsedMilliseconds = Solver.CompletionTick - Solver.SolveStartTick;
  TSolutionMetrics metrics;
  metrics.CharWidth = std::max(1, out.CharWidth);
  metrics.LinePitch = std::max(1, out.LineHeight);
  // With no offset, line l starts at exactly l * LinePitch, which the grouping and the shift below
  // rely on.
  metrics.TopOffset = 0;
  metrics.LeftMargin = out.LeftMargin;
  metrics.DrawScale = scale;
  const TSolutionPage page = LayoutSolution(request, metrics, measure);
  // The page already holds all that is to be drawn, so the user's tab can return before printing
  // starts.
  if (switchTab) TabControl->setCurrentIndex(before);

  // Each laid-out line goes onto the job's next line, so that the job breaks
  // pages between lines; texts and entries are grouped by line first.
  const int32_t lines = page.LastLine + 1;
  // The max keeps a negative line count from turning into a huge unsigned size.
  std::vector<std::vector<std::size_t>> texts(static_cast<std::size_t>(std::max(0, lines)));
  std::vector<std::vector<std::size_t>> entries(texts.size());
  for (std::size_t i = 0; i < page.Texts.size(); ++i) {
    const int32_t l = page.Texts[i].Line;
    if (l >= 0 && l < lines) texts[static_cast<std::size_t>(l)].push_back(i);
  }
  for (std::size_t i = 0; i < page.Entries.size(); ++i) {
    const int32_t l = (page.Entries[i].Rect.Top + metrics.LinePitch / 2) / metrics.LinePitch;
    if (l >= 0 && l < lines) entries[static_cast<std::size_t>(l)].push_back(i);
  }
  TSolutionPage line;
  line.ColourAllowed = page.ColourAllowed;
  for (int32_t l = 0; l < lines; ++l) {
    // Asked before each line, so a cancelled job ends between lines and not within one.
    if (out.Stop && out.Stop()) break;
    // The job decides where the line goes and may begin a page; without a callback the line stays
    // where the layout put it.
    const int32_t top = out.NextLineTop ? out.NextLineTop() : l * metrics.LinePitch;
    line.Texts.clear();
    line.Entries.clear();
    for (std::size_t i : texts[static_cast<std::size_t>(l)]) line.Texts.push_back(page.Texts[i]);
    for (std::size_t i : entries[static_cast<std::size_t>(l)]) line.Entries.push_back(page.Entries[i]);
    canvas.save();
    canvas.translate(0, top - l * metrics.LinePitch);
    DrawPage(canvas, line, metrics, fonts, false);
    canvas.restore();
  }
}

bool TSolutionForm::VarinSolution() const { return kyv::VarinSolution(); }

void TSolutionForm::ResetDisplay() {
  MeasureSystemFont(ProgramDisplayFont());
  View->verticalScrollBar()->setSingleStep(LinePitch());
  View->horizontalScrollBar()->setSingleStep(CharWidth());
  // The old offsets were counted in the old font's lines and characters, so the view returns to
  // the origin.
  View->horizontalScrollBar()->setValue(0);
  View->verticalScrollBar()->setValue(0);
  View->viewport()->update();
}

void TSolutionForm::ClearUnitsCheck() { kyv::ClearUnitsCheck(); }

void TSolutionForm::TabControlChange() {
  // Hidden until the next paint, which shows it again if the new tab's page has a place for it.
  ChkUnitsButton->hide();
  View->viewport()->update();
}

void TSolutionForm::ChkUnitsButtonClick() {
  if (CheckUnitsCommand) CheckUnitsCommand();
  ClearUnitsCheck();
}

void TSolutionForm::ResButtonClick() {
  if (ResidualsCommand) ResidualsCommand();
}

// ---- Selection ------------------------------------------------------------------

void TSolutionForm::FormMouseDown(Qt::MouseButton button, int x, int y) {
  // A press while another child window is the active one selects nothing.
  if (ActiveChildForm != this) return;
  if (Now() - ActivationTick < kActivationGrace) return;
  ClickPoint = QPoint(x + View->horizontalScrollBar()->value(),
                      y + View->verticalScrollBar()->value());
  // A right click opens the format dialog without a second click.
  if (button == Qt::RightButton) {
    FormDblClick();
    return;
  }
  const TSolutionHit hit =
      FindSolutionEntry(ClickPoint.x(), ClickPoint.y(), TabsShown(), SelectedTabTag());
  if (hit.Local) {
    LastSelectedLocal = hit.Local;
    hit.Local->Selected = hit.Local->Selected ? 0 : 1;
  } else if (hit.Index > 0) {
    TVariableRecord& v = Model.ProgramUnitList[hit.UnitPosition]->Variable(hit.Index);
    // The sign is the selection and the size keeps its meaning: 3 becomes -3 when selected and 3
    // again when clicked once more. A value of 0 cannot be selected.
    v.Attributes = static_cast<int16_t>(-v.Attributes);
    if (v.Attributes < 0) {
      LastSelected = hit.Index;
      LastSelectedUnit = hit.UnitPosition;
    } else if (LastSelected == hit.Index && LastSelectedUnit == hit.UnitPosition) {
      // The variable that Enter would have opened is no longer selected, so it is forgotten.
      LastSelected = 0;
      LastSelectedUnit = 0;
    }
  } else {
    // A click beside all entries clears the whole selection.
    Unselect();
    return;
  }
  View->viewport()->update();
}

bool TSolutionForm::OpenAtPoint(int32_t unitPosition) {
  TProgramUnit& unit = *Model.ProgramUnitList[unitPosition];
  for (int16_t index : unit.ListedOrder) {
    TVariableRecord& v = unit.Variable(index);
    const TRect& r = v.Rect;
    // Skips variables with Attributes 0 or an empty rectangle. The left and top edges belong to
    // the entry, the right and bottom ones do not, so a point on a shared edge hits one entry.
    if (v.Attributes == 0 || r.Right <= r.Left || ClickPoint.x() < r.Left ||
        ClickPoint.x() >= r.Right || ClickPoint.y() < r.Top || ClickPoint.y() >= r.Bottom)
      continue;
    if (v.Attributes > 0) {
      v.Attributes = static_cast<int16_t>(-v.Attributes);
      // repaint() draws at once, where update() would wait, so the entry shows as selected before
      // the dialog opens.
      View->viewport()->repaint();
    }
    OpenFormatDialog(unitPosition, index, 0, nullptr);
    return true;
  }
  return false;
}

void TSolutionForm::FormDblClick() {
  bool opened = false;
  if (Options.ShowLocalValues) {
    const int32_t tag = SelectedTabTag();
    // On a routine's tab the click is matched with local variables. On the others the units from 1
    // on are tried first, and the main program at 0 last.
    if (TabsShown() && tag < 0) {
      const TSolutionHit hit = FindSolutionEntry(ClickPoint.x(), ClickPoint.y(), true, tag);
      if (hit.Local) {
        hit.Local->Selected = 1;
        LastSelectedLocal = hit.Local;
        View->viewport()->repaint();
        OpenFormatDialog(0, 0, -tag, hit.Local);
        opened = true;
      }
    } else {
      for (int32_t p = 1; p < static_cast<int32_t>(Model.ProgramUnitList.size()) && !opened; ++p)
        if (Model.ProgramUnitList[p]) opened = OpenAtPoint(p);
    }
  }
  if (!opened && Model.MainProgramUnit) opened = OpenAtPoint(0);
  // When the point hits nothing, the dialog opens on the last selected variable, provided its unit
  // is still in the list.
  if (!opened && LastSelected > 0 &&
      LastSelectedUnit < static_cast<int32_t>(Model.ProgramUnitList.size()))
    OpenFormatDialog(LastSelectedUnit, LastSelected, 0, nullptr);
  Unselect();
  // Starts the grace period again, so that a click left over from closing the dialog does not
  // select a value.
  ActivationTick = Now();
}

void TSolutionForm::OpenFormatDialog(int32_t unitPosition, int32_t variable, int32_t routine,
                                     TLocalVariableRecord* local) {
  TFormatSolnDlg dialog(this);
  // The dialog gets the form's own list, which doUndo later hands to UndoFormatChanges.
  dialog.UndoList = &FormatUndoList;
  if (routine > 0) {
    dialog.VariableIndex = 0;
    dialog.RoutineIndex = routine;
    dialog.LocalVariable = local;
  } else {
    // The dialog runs with the variable's unit as the current one. Afterwards the main program is
    // made current, not the unit that was current before.
    Model.CurrentProgramUnit = Model.ProgramUnitList[unitPosition].get();
    dialog.VariableIndex = variable;
    dialog.RoutineIndex = 0;
  }
  // When set, this function receives the prepared dialog in place of the modal exec().
  if (ShowFormatDialog)
    ShowFormatDialog(dialog);
  else
    dialog.exec();
  Model.CurrentProgramUnit = Model.MainProgramUnit;
}

void TSolutionForm::FormKeyDown(int key) {
  QScrollBar* v = View->verticalScrollBar();
  QScrollBar* h = View->horizontalScrollBar();
  const int height = View->viewport()->height();
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      int32_t unitPosition = LastSelectedUnit;
      int32_t index = 0;
      const auto& units = Model.ProgramUnitList;
      // The remembered variable is used only if its unit and index still exist and it is still
      // selected, as the model may have changed since. Otherwise the first selected variable in
      // the main program's listed order is taken.
      if (LastSelected > 0 && unitPosition < static_cast<int32_t>(units.size()) &&
          units[unitPosition] && LastSelected <= units[unitPosition]->VariableCount() &&
          units[unitPosition]->Variable(LastSelected).Attributes < 0) {
        index = LastSelected;
      } else if (TProgramUnit* main = Model.MainProgramUnit) {
        unitPosition = 0;
        for (int16_t i : main->ListedOrder)
          if (main->Variable(i).Attributes < 0) {
            index = i;
            break;
          }
      }
      if (index == 0) return;
      OpenFormatDialog(unitPosition, index, 0, nullptr);
      Unselect();
      return;
    }
    // A page is one line less than the view, so a line stays in sight: 300 pixels at a pitch of 18
    // move by 282. The scroll bar keeps the value within its range.
    case Qt::Key_PageUp: v->setValue(v->value() + LinePitch() - height); break;
    case Qt::Key_PageDown: v->setValue(v->value() + height - LinePitch()); break;
    case Qt::Key_End: v->setValue(v->maximum()); break;
    case Qt::Key_Home:
      v->setValue(0);
      h->setValue(0);
      break;
    case Qt::Key_Left: h->setValue(h->value() - CharWidth()); break;
    case Qt::Key_Right: h->setValue(h->value() + CharWidth()); break;
    case Qt::Key_Up: v->setValue(v->value() - LinePitch()); break;
    case Qt::Key_Down: v->setValue(v->value() + LinePitch()); break;
    default: break;
  }
}

void TSolutionForm::FormMouseWheel(int delta) {
  QScrollBar* v = View->verticalScrollBar();
  // A usual wheel notch is 120 units and so moves 120 pixels; a positive delta scrolls up.
  v->setValue(v->value() - delta);
}

void TSolutionForm::Unselect() {
  UnselectAllVariables();
  LastSelected = 0;
  LastSelectedUnit = 0;
  View->viewport()->update();
}

void TSolutionForm::SelectAll() {
  // Starts from nothing selected, so that what the pass marks is the whole selection.
  Unselect();
  // The pass marks what a drawing of the view would draw, at once.
  SelectAllPass = true;
  const TSolutionFonts fonts;
  LayoutPage(View->viewport(), fonts, View->viewport()->width() / CharWidth(),
             View->verticalScrollBar()->value(), View->viewport()->height(), false);
  // Must be reset before the next paint, which would otherwise run as another select-all pass.
  SelectAllPass = false;
  View->viewport()->update();
}

void TSolutionForm::doUndo() {
  UndoFormatChanges(FormatUndoList);
  View->viewport()->update();
}

// ---- Copy, save, close ---------------------------------------------------------------

QImage TSolutionForm::Picture(bool blackAndWhite) {
  const int width = std::max(1, View->viewport()->width());
  // As high as the text but no higher than the view: with PrintLine 9 and a pitch of 18 that is 10
  // * 18 + 4 = 184 pixels. At least 1, because a QImage of size 0 cannot be painted on.
  const int height = std::max(
      1, std::min((PrintLine + 1) * LinePitch() + 4, View->viewport()->height()));
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  // The layout reads both TopOffset and Copying, so they are set before drawing and put back after
  // it. Left set, Copying would take the tabs and the marked selection off the screen.
  const int32_t savedTop = TopOffset;
  Copying = true;
  TopOffset = 5;
  {
    QPainter painter(&image);
    DisplaySolution(painter, width / CharWidth(), 0, height, blackAndWhite);
  }
  Copying = false;
  TopOffset = savedTop;
  return image;
}

// Ctrl copies the text alone; Shift makes the picture black and white.
void TSolutionForm::CopytoClip() { CopyToClipboard(CtrlKeyDown(), ShiftKeyDown()); }

void TSolutionForm::CopyToClipboard(bool textOnly, bool blackAndWhite) {
  // Collected before Unselect at the end, while the selection still stands.
  const std::string text = SolutionCopyText(CurrentTabText(), TabsShown(), TabControl->currentIndex());
  auto* data = new QMimeData;
  data->setText(ToQString(text));
  if (!textOnly) {
    const QImage image = Picture(blackAndWhite);
    data->setImageData(image);
    // The vector form of the same picture, for programs that scale it.
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    generator.setSize(image.size());
    // A view box of the same size as the picture makes one drawing unit equal one of its pixels.
    generator.setViewBox(QRect(QPoint(0, 0), image.size()));
    generator.setTitle(QStringLiteral("Solution window"));
    {
      // The inner block ends this painter before svg.data() is read, since the generator finishes
      // its output when painting ends.
      QPainter painter(&generator);
      Copying = true;
      const int32_t savedTop = TopOffset;
      TopOffset = 5;
      DisplaySolution(painter, image.width() / CharWidth(), 0, image.height(), blackAndWhite);
      TopOffset = savedTop;
      Copying = false;
    }
    data->setData(QStringLiteral("image/svg+xml"), svg.data());
  }
  // The clipboard takes ownership of data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
  Unselect();
  RecordMacroLine(kCopyMacroLine);
}

bool TSolutionForm::SaveSolution(const std::string& fileName, bool append) {
  return kyv::SaveSolution(fileName, append);
}

void TSolutionForm::closeEvent(QCloseEvent* event) {
  Unselect();
  // Read before TGForm::closeEvent runs, so that the test below uses the state from before the
  // close.
  const bool wasActive = ActiveChildForm == this;
  TGForm::closeEvent(event);
  if (wasActive && parentWidget())
    if (QWidget* top = window()) top->update();
}

void SetSolutionCaption(const std::string& caption) {
  // The cast gives null for an empty slot or another kind of window, and the caption is then
  // dropped.
  if (auto* form = qobject_cast<TSolutionForm*>(WindowSlots[wsSolution].data()))
    form->SetCaption(caption);
}

TSolutionForm* InstallSolutionWindow(QMdiArea* area) {
  auto* form = new TSolutionForm;
  if (area) area->addSubWindow(form);
  form->hide();
  WindowSlots[wsSolution] = form;
  return form;
}

}  // namespace kyv
