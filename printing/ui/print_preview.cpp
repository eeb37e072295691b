// Part of printing: the print preview and the print-progress box with Abort.

#include "printing/ui/print_preview.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "core/app_state.h"
#include "core/errors.h"
#include "core/options.h"
#include "printing/print_engine.h"
#include "printing/ui/print_surface.h"
#include "platform/qt/qt_text.h"

namespace kyv {

namespace {

// Renders the pages of a print job into an image at printer resolution and shows them one at a
// time, blocking the run until the user answers. The surface's Begin builds the image and the
// dialog and publishes the dialog through Preview, which End clears again, so drawing and ShowPage
// belong between those two calls. ShowPage waits in a nested event loop until a button or key
// stores its answer in PrintState.PreviewAction, and that answer goes back to the caller.
// RunProgress points to the progress box, which is hidden during the wait. The box itself stops
// nothing: it records a request that the run picks up through Aborted.
TPreviewDlg* Preview = nullptr;
QPointer<TPrintProgressDlg> RunProgress;

}  // namespace

// The wait cursor is pushed only when a box is first set and popped only when it is cleared, so
// swapping one box for another keeps Qt's cursor stack balanced. Clear it while the box still
// exists: RunProgress turns null by itself when the box is deleted, and the pop is then skipped.
void SetRunProgress(TPrintProgressDlg* progress) {
  if (progress && !RunProgress) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!progress && RunProgress) QApplication::restoreOverrideCursor();
  RunProgress = progress;
}

TPreviewDlg* ActivePreview() { return Preview; }

// Works in whole pixels and rounds down. The width pw must not be zero, because the landscape
// branch divides by it; a square page takes that branch too.
TPreviewGeometry PreviewGeometry(int pw, int ph, int W, int H, int ppi, bool zoomed) {
  TPreviewGeometry g;
  const int bw = kPreviewButtonWidth;
  const int bh = kPreviewButtonHeight;
  if (pw < ph) {
    g.ZoomShown = true;
    // The height is fitted first. A 4960 x 7016 page on a 1920 x 1040 area gets h = 1020, w = 721
    // and a left edge at 599.
    int h = H - 20;
    int w = h * pw / ph;
    // Too narrow for the page and a button width on both sides, so the width decides instead. With
    // W = 800 the same page gets w = 610 and h = 862.
    if (W < w + 2 * bw + 20) {
      w = W - 2 * bw - 10;
      h = w * ph / pw;
    }
    g.FrameLeft = (W - w) / 2;
    g.FrameTop = 5;
    g.FrameWidth = w;
    g.FrameHeight = h;
    g.ButtonColumn = true;
    g.ButtonLeft = W - 100;
    g.ButtonTop = bh + 20;
    g.ButtonStep = bh + 20;
    if (zoomed) {
      // The frame now ends at W - 110, 10 pixels short of the button column. Its height stays as
      // it was, so the enlarged page scrolls vertically.
      g.FrameWidth = W - 120;
      g.FrameLeft = 10;
    }
  } else {
    g.ZoomShown = false;
    // On a screen wider than 10 inches the page is held to 10 inches: 1920 pixels at 96 per inch
    // give w = 960. Otherwise it takes the screen's width less 20.
    int w = (ppi > 0 && W / static_cast<double>(ppi) > 10) ? static_cast<int>(std::nearbyint(ppi * 10.0))
                                                            : W - 20;
    int h = w * ph / pw;
    // The page must leave room for the button row above it. A 7016 x 4960 page at w = 960 has h =
    // 678 and needs 740 pixels; with H = 700 it shrinks to h = 638, w = 902.
    if (H < h + bh + 35) {
      h = H - bh - 35;
      w = h * pw / ph;
    }
    g.FrameLeft = (W - w) / 2;
    g.FrameTop = 40;
    g.FrameWidth = w;
    g.FrameHeight = h;
    g.ButtonColumn = false;
    g.ButtonTop = 5;
    g.NextLeft = 24;
    g.ZoomLeft = W / 2 - bw / 2;
    g.CancelLeft = W - bw - 24;
  }
  return g;
}

TPreviewDlg::TPreviewDlg(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setWindowTitle("Print Preview");
  // Above the modal Print dialog, and the only window that takes input meanwhile.
  setWindowModality(Qt::ApplicationModal);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(128, 128, 128));
  setPalette(palette);
  QFont f = font();
  f.setBold(true);
  setFont(f);
  ScrollBox = new QScrollArea(this);
  ScrollBox->setFocusPolicy(Qt::NoFocus);
  PageImage = new QLabel;
  PageImage->setScaledContents(false);
  // The scroll area owns the label from here on. It does not resize the label to its viewport by
  // default, so Draw has to set the label's size itself.
  ScrollBox->setWidget(PageImage);
  ScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  NextBtn = new QPushButton("Next", this);
  // One wording on every page: it ends the preview, whichever page is shown.
  CancelBtn = new QPushButton("Close", this);
  BackBtn = new QPushButton("Back", this);
  ZoomBtn = new QPushButton(" Zoom In", this);
  for (QPushButton* b : {NextBtn, CancelBtn, BackBtn, ZoomBtn}) {
    b->resize(kPreviewButtonWidth, kPreviewButtonHeight);
    b->setAutoDefault(false);
  }
  // SetSize moves this button only in the column layout. On a landscape page it stays at this
  // position.
  BackBtn->move(12, 172);
  NextBtn->setDefault(true);
  connect(NextBtn, &QPushButton::clicked, this, &TPreviewDlg::NextBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TPreviewDlg::CancelBtnClick);
  connect(BackBtn, &QPushButton::clicked, this, &TPreviewDlg::BackBtnClick);
  connect(ZoomBtn, &QPushButton::clicked, this, &TPreviewDlg::ZoomBtnClick);
}

// Reads PrintState's page size and Zoomed, so both must be up to date before the call. It only
// places things; Draw must follow to scale the page to the new frame.
void TPreviewDlg::SetSize() {
  // The screen the program shows on, less its panels: a page laid out for
  // the whole screen would run under a task bar.
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const int ppi = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 96;
  setGeometry(area);
  const TPreviewGeometry g = PreviewGeometry(PrintState.PageWidth, PrintState.PageHeight,
                                             area.width(), area.height(), ppi, Zoomed);
  ZoomBtn->setVisible(g.ZoomShown);
  ScrollBox->setGeometry(g.FrameLeft, g.FrameTop, g.FrameWidth, g.FrameHeight);
  if (g.ButtonColumn) {
    int top = g.ButtonTop;
    for (QPushButton* b : {NextBtn, BackBtn, CancelBtn, ZoomBtn}) {
      b->move(g.ButtonLeft, top);
      top += g.ButtonStep;
    }
  } else {
    NextBtn->move(g.NextLeft, g.ButtonTop);
    ZoomBtn->move(g.ZoomLeft, g.ButtonTop);
    CancelBtn->move(g.CancelLeft, g.ButtonTop);
  }
  // A zoomed page is scaled to the viewport's width, so there is nothing to scroll sideways.
  ScrollBox->setHorizontalScrollBarPolicy(Zoomed ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

// Scales the page to the viewport, so it must run after the frame has its final size. Zoomed, the
// width is kept and the height follows the page: a viewport 1780 wide shows a 4960 x 7016 page
// 2517 high.
void TPreviewDlg::Draw() {
  const QSize frame = ScrollBox->viewport()->size();
  QSize size = frame;
  if (Zoomed && PrintState.PageWidth > 0)
    size = QSize(frame.width(), frame.width() * PrintState.PageHeight / PrintState.PageWidth);
  if (!Page || Page->isNull()) {
    PageImage->resize(size);
    return;
  }
  PageImage->setPixmap(QPixmap::fromImage(
      Page->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  PageImage->resize(size);
}

// Blocks in loop_ while the application goes on handling events. The progress box may be deleted
// meanwhile, which is why RunProgress is tested again after the loop.
int TPreviewDlg::WaitEvent() {
  BackBtn->setEnabled(PrintState.PrintPageNumber > 1);
  // The page is ready: the sign of work gives way to it until the user answers.
  const bool busy = RunProgress != nullptr;
  if (busy) {
    RunProgress->hide();
    // Changes the cursor SetRunProgress pushed instead of pushing another, so its single restore
    // still suffices.
    QApplication::changeOverrideCursor(Qt::ArrowCursor);
  }
  show();
  raise();
  activateWindow();
  setFocus();
  Draw();
  PrintState.PreviewAction = 0;
  while (PrintState.PreviewAction == 0) loop_.exec();
  if (busy && RunProgress) {
    QApplication::changeOverrideCursor(Qt::WaitCursor);
    // After a cancel no further page is rendered for the user, so the box stays hidden.
    if (PrintState.PreviewAction != kPreviewCancel) {
      RunProgress->show();
      RunProgress->raise();
    }
  }
  return PrintState.PreviewAction;
}

void TPreviewDlg::NextBtnClick() {
  PrintState.PreviewAction = kPreviewNext;
  if (Zoomed) {
    // The next page starts at its top, not where the last one was left.
    ScrollBox->horizontalScrollBar()->setValue(0);
    ScrollBox->verticalScrollBar()->setValue(0);
  }
  loop_.quit();
}

void TPreviewDlg::BackBtnClick() {
  PrintState.PreviewAction = kPreviewBack;
  // A blank page stands in the frame while the job is rendered again.
  QPixmap blank(PageImage->size());
  blank.fill(Qt::white);
  PageImage->setPixmap(blank);
  loop_.quit();
}

void TPreviewDlg::CancelBtnClick() {
  PrintState.PreviewAction = kPreviewCancel;
  loop_.quit();
}

// Zoomed is flipped first because SetSize and Draw both read it, and SetSize comes before Draw
// because Draw measures the viewport.
void TPreviewDlg::ZoomBtnClick() {
  Zoomed = !Zoomed;
  if (!Zoomed) {
    ScrollBox->horizontalScrollBar()->setValue(0);
    ScrollBox->verticalScrollBar()->setValue(0);
  }
  SetSize();
  ZoomBtn->setText(Zoomed ? "Zoom Out" : "Zoom In");
  Draw();
}

void TPreviewDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    CancelBtnClick();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (NextBtn->isEnabled()) NextBtnClick(); else CancelBtnClick();
    return;
  }
  // Unzoomed, the whole page fits the frame, so the remaining keys are swallowed here.
  if (!Zoomed) return;
  QScrollBar* v = ScrollBox->verticalScrollBar();
  QScrollBar* h = ScrollBox->horizontalScrollBar();
  // Paging keeps 24 pixels of the previous view in sight.
  const int page = ScrollBox->viewport()->height() - 24;
  switch (event->key()) {
    case Qt::Key_PageUp: v->setValue(v->value() - page); break;
    case Qt::Key_PageDown: v->setValue(v->value() + page); break;
    // The scroll bar cuts the value down to its own maximum, so this reaches the end of the page.
    case Qt::Key_End: h->setValue(32767); v->setValue(32767); break;
    case Qt::Key_Home: h->setValue(0); v->setValue(0); break;
    case Qt::Key_Left: if (h->isVisible()) h->setValue(h->value() - 8); break;
    case Qt::Key_Right: if (h->isVisible()) h->setValue(h->value() + 8); break;
    case Qt::Key_Up: if (v->isVisible()) v->setValue(v->value() - 8); break;
    case Qt::Key_Down: if (v->isVisible()) v->setValue(v->value() + 8); break;
    default: QWidget::keyPressEvent(event);
  }
}

// ---- The progress box -------------------------------------------------------------

TPrintProgressDlg::TPrintProgressDlg(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setWindowTitle("Printing in progress...");
  QFont f = font();
  f.setBold(true);
  setFont(f);
  setFixedSize(216, 91);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel("Printing in progress...");
  label->setFrameShape(QFrame::Panel);
  label->setFrameShadow(QFrame::Sunken);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  OKBtn = new QPushButton("Abort");
  layout->addWidget(OKBtn, 0, Qt::AlignHCenter);
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    BeepOnce();
    // Only a note for the run; the box stays open until its owner closes it.
    aborted_ = true;
  });
}

bool TPrintProgressDlg::Aborted() {
  // The run asks between windows: let the box's pending clicks and keys in.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const bool answer = aborted_;
  // Reading clears the request, so one press is reported once and the caller must act on that
  // answer or keep it.
  aborted_ = false;
  return answer;
}

// Whatever key reaches the box counts as Abort, Enter and Escape included.
void TPrintProgressDlg::keyPressEvent(QKeyEvent*) { aborted_ = true; }

// ---- The preview surface -------------------------------------------------------------

namespace {

// The page of the current printer at its resolution, as printing would lay
// it out; the pseudo-printer's PDF at 600 dots per inch.
class TPreviewSurface : public TPrintSurface {
 public:
  // Returns 0, or kErrPreviewBitmap when the page image cannot be made or painted on.
  int32_t Begin(const std::string&, int32_t) override {
    // The system's default printer is asked for at the first job, not at start-up.
    if (PrintTarget.PrinterName.empty()) PrintTarget.PrinterName = DefaultPrinterName();
    const bool pdf = PrintTarget.PrinterName == kPdfPrinterName;
    QPrinterInfo info;
    // Stays null for the PDF printer and for a name the system does not know; both are then laid
    // out as a PDF page.
    if (!pdf) info = QPrinterInfo::printerInfo(ToQString(PrintTarget.PrinterName));
    QPrinter printer(QPrinter::HighResolution);
    if (!info.isNull()) printer.setPrinterName(info.printerName());
    else {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setResolution(600);
      printer.setFullPage(true);
    }
    // Must precede the size queries below, since turning the page swaps its width and height.
    printer.setPageOrientation(PrintTarget.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    width_ = printer.width();
    height_ = printer.height();
    const QRectF mm = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    mmW_ = mm.width();
    mmH_ = mm.height();
    landscape_ = printer.pageLayout().orientation() == QPageLayout::Landscape;
    dpi_ = printer.resolution();
    // QPainter cannot draw on 1-bit or indexed images: grey levels for a
    // plain preview, 16-bit colour when printing in colour.
    image_ = QImage(width_, height_,
                    Options.PrintInColor ? QImage::Format_RGB16 : QImage::Format_Grayscale8);
    if (image_.isNull()) return kErrPreviewBitmap;
    // Gives the image the printer's resolution, so fonts sized in points come out at printer
    // scale: 600 dots per inch become 23622 per metre.
    image_.setDotsPerMeterX(static_cast<int>(dpi_ / 0.0254));
    image_.setDotsPerMeterY(static_cast<int>(dpi_ / 0.0254));
    image_.fill(Qt::white);
    Preview = new TPreviewDlg(QApplication::activeModalWidget());
    // The dialog only borrows the image, which belongs to this surface.
    Preview->Page = &image_;
    if (!painter_.begin(&image_)) return kErrPreviewBitmap;
    painter_.setPen(Qt::black);
    SetPreviewCanvas(&painter_);
    return 0;
  }
  int32_t PageWidthPixels() const override { return width_; }
  int32_t PageHeightPixels() const override { return height_; }
  double PhysicalWidthMM() const override { return mmW_; }
  double PhysicalHeightMM() const override { return mmH_; }
  bool Landscape() const override { return landscape_; }
  void SelectFont(const TPrintFont& font) override {
    painter_.setFont(PrintFontOn(font, &image_));
    // Selecting a font also resets the colour to black, so SetTextColor has to come after it.
    painter_.setPen(Qt::black);
  }
  TPrintTextMetrics TextMetrics() const override {
    const QFontMetrics fm = painter_.fontMetrics();
    // A font may report negative leading, which is raised to 0.
    return {fm.ascent() + fm.descent(), std::max(0, fm.leading()), fm.averageCharWidth()};
  }
  int32_t TextWidth(const std::string& text) const override {
    return painter_.fontMetrics().horizontalAdvance(ToQString(text));
  }
  void DrawText(int32_t x, int32_t y, const std::string& text) override {
    // The caller gives the top of the text but QPainter wants the baseline: y = 100 with an ascent
    // of 40 draws at 140.
    painter_.drawText(QPoint(x, y + painter_.fontMetrics().ascent()), ToQString(text));
  }
  void SetTextColor(uint32_t rgb) override { painter_.setPen(QColor::fromRgb(rgb)); }
  // One image serves all pages, so the previous page is lost here. That is why going back means
  // rendering the job again.
  void NewPage() override { ErasePage(); }
  void ErasePage() override {
    painter_.save();
    painter_.fillRect(QRect(0, 0, width_, height_), Qt::white);
    painter_.restore();
  }
  int32_t ShowPage() override {
    // Done at the first page only, so layout and zoom carry over to later pages. Begin cannot do
    // it, as SetSize needs the page size in PrintState, which Begin does not fill.
    if (!sized_) {
      Preview->SetSize();
      if (PrintState.PreviewStartZoomed) {
        // The request holds for one preview. ZoomBtnClick toggles, which zooms in here because a
        // new dialog starts unzoomed.
        PrintState.PreviewStartZoomed = false;
        Preview->ZoomBtnClick();
      }
      sized_ = true;
    }
    return Preview->WaitEvent();
  }
  void Abort() override { End(); }
  // Can be called twice: the second time the painter is inactive and Preview is null.
  void End() override {
    SetPreviewCanvas(nullptr);
    if (painter_.isActive()) painter_.end();
    if (Preview) {
      // The dialog is deleted later, from the event loop, and may outlive this surface, so it must
      // let go of the image now.
      Preview->Page = nullptr;
      Preview->hide();
      Preview->deleteLater();
      Preview = nullptr;
    }
  }

 private:
  // Declared before painter_ so that it is destroyed after it: a painter must not outlive the
  // image it draws on.
  QImage image_;
  QPainter painter_;
  int width_ = 0, height_ = 0, dpi_ = 600;
  double mmW_ = 0, mmH_ = 0;
  bool landscape_ = false;
  bool sized_ = false;
};

}  // namespace

std::unique_ptr<TPrintSurface> CreatePreviewSurface() { return std::make_unique<TPreviewSurface>(); }

}  // namespace kyv
