// The Diagram window's Cut, Copy and Paste: the program's own formats come
// from the engine; here the pictures that other programs take (PNG and SVG,
// and the enhanced-metafile bytes under a type of our own) are drawn, and a
// picture or text from another program becomes a new object.

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <algorithm>

#include "core/app_state.h"
#include "core/errors.h"
#include "diagram/diagram_clipboard.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/drawing_object_paint.h"
#include "diagram/ui/rich_text_edit.h"
#include "platform/qt/metafile_player.h"
#include "platform/user_interface.h"

namespace kyv {

namespace {

// Bitmaps are drawn at most this many pixels a side (64 MB), smaller in
// proportion when the drawing is larger: a Diagram may reach 32767 pixels
// and a picture offered by another program may claim any size.
constexpr int kLargestBitmapSide = 4096;

// The scale that brings a size within the bitmap limit.
double BitmapScale(QSize size) {
  const int side = std::max(size.width(), size.height());
  return side > kLargestBitmapSide ? double(kLargestBitmapSide) / side : 1.0;
}

QSize Scaled(QSize size, double scale) {
  return QSize(std::max(1, static_cast<int>(size.width() * scale)), std::max(1, static_cast<int>(size.height() * scale)));
}

// Set while an edit action runs from its shortcut.
bool fromKeys = false;

bool CtrlHeld() { return !fromKeys && (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier); }

class TShortcutWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Shortcut) return false;
    // The action triggers inside its own handling of the event.
    fromKeys = true;
    const bool handled = watched->event(event);
    fromKeys = false;
    return handled;
  }
};

QRect RectOf(const TSmallRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)).normalized(); }

// The clipboard's picture as metafile bytes of the picture object, with its size in pixels.
bool ClipboardPicture(const platform::ClipboardContent& content, std::string& bytes, QSize& size) {
  if (auto it = content.Blocks.find(platform::kClipEnhancedMetafile); it != content.Blocks.end()) {
    if (MetafileValid(it->second)) {
      bytes = it->second;
      size = MetafileSize(bytes);
      if (!size.isEmpty()) return true;
    }
  }
  QImage image;
  if (!content.Png.empty()) {
    image = QImage::fromData(QByteArray::fromStdString(content.Png), "PNG");
  } else if (!content.Svg.empty()) {
    QSvgRenderer svg(QByteArray::fromStdString(content.Svg));
    const QSize s = svg.defaultSize();
    if (svg.isValid() && !s.isEmpty()) {
      image = QImage(Scaled(s, BitmapScale(s)), QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter p(&image);
      svg.render(&p);
    }
    if (image.isNull()) return false;
    // The picture keeps the size the drawing gives, whatever its bitmap's.
    bytes = BitmapEmf(image, s.boundedTo(QSize(32767, 32767)));
    size = MetafileSize(bytes);
    return !size.isEmpty();
  }
  if (image.isNull()) return false;
  const QSize frame = image.size().boundedTo(QSize(32767, 32767));
  if (BitmapScale(image.size()) < 1)
    image = image.scaled(Scaled(image.size(), BitmapScale(image.size())), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  bytes = BitmapEmf(image, frame);
  size = frame;
  return true;
}

bool ClipboardHasPicture(const platform::ClipboardContent& content) {
  return content.Blocks.count(platform::kClipEnhancedMetafile) > 0 || !content.Png.empty() || !content.Svg.empty();
}

// The editor of one of the window's formatted texts that holds the keyboard
// with characters selected: the Edit menu's Cut and Copy take those.
TmyRichEdit* EditorWithSelection(const TDiagramForm& form) {
  auto* edit = qobject_cast<TmyRichEdit*>(QApplication::focusWidget());
  if (!edit || edit->parentWidget() != form.Canvas || !edit->isVisible() || edit->OwnerObject < 0) return nullptr;
  return edit->textCursor().hasSelection() ? edit : nullptr;
}

}  // namespace

void WatchEditShortcut(QAction* action) { action->installEventFilter(new TShortcutWatch(action)); }

bool TDiagramForm::HasContent() const {
  for (const TDiagramTextItem& item : Diagram.TextItems)
    if (item.Window == WindowNumber) return true;
  for (const TDrawingObject& o : Diagram.Objects)
    if (o.Window == WindowNumber) return true;
  return false;
}

bool TDiagramForm::RichTextSelected() const { return EditorWithSelection(*this) != nullptr; }

bool TDiagramForm::CanPaste() const {
  // The Diagram is pasted into while it is set up, not while it is used.
  if (!EditMode()) return false;
  const platform::ClipboardContent content = platform::UI().GetClipboardContent();
  if (content.Blocks.count(platform::kClipDrawingObjects) || content.Blocks.count(platform::kClipDiagramItems) ||
      ClipboardHasPicture(content))
    return true;
  return !content.Text.empty() || !content.Rtf.empty();
}

bool TDiagramForm::CanPasteQuick() const {
  if (!EditMode()) return false;
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data) return false;
  for (int32_t format : {platform::kClipDrawingObjects, platform::kClipDiagramItems, platform::kClipEnhancedMetafile})
    if (data->hasFormat(QString::fromStdString(platform::ClipboardMimeType(format)))) return true;
  if (data->hasImage() || data->hasFormat(QStringLiteral("image/svg+xml"))) return true;
  return data->hasText() || data->hasFormat(QStringLiteral("text/rtf"));
}

void TDiagramForm::CopytoClip() { CopySelection(false); }

void TDiagramForm::CuttoClip() {
  if (!HasSelection() && !EditorWithSelection(*this)) return;
  CopySelection(true);
}

void TDiagramForm::CopySelection(bool cut) {
  if (TmyRichEdit* edit = EditorWithSelection(*this)) {
    edit->CopyToClipboard(cut);
    return;
  }
  const auto window = static_cast<int16_t>(WindowNumber);
  const TLayoutContext screen = ScreenLayoutContext();
  // Items never painted have no size yet: measure them as the window would.
  for (TDiagramTextItem& item : Diagram.TextItems)
    if (item.Window == window && (item.Rect.Right >= kUnmeasured || item.Rect.Bottom >= kUnmeasured)) {
      TItemLayout ignored;
      LayoutTextItem(item, screen, painter_.Metrics(), ignored);
    }

  const bool whole = !HasSelection();
  const bool withText = !(whole && CtrlHeld());  // Ctrl+Copy leaves the text out
  TDiagramClipCopies copies;
  if (whole) {
    for (const TDrawingObject& o : Diagram.Objects)
      if (o.Window == window) copies.Objects.push_back(o);
    if (withText)
      for (const TDiagramTextItem& item : Diagram.TextItems)
        if (item.Window == window && !item.Pending) copies.Items.push_back(item);
  } else {
    copies = CopyDiagramSelection(Diagram, window);
  }

  platform::ClipboardContent content;
  TmyRichEdit* editor = copies.FormattedText >= 0 && RichTexts ? RichTexts->EditorOf(copies.FormattedText) : nullptr;
  if (editor && editor->textCursor().hasSelection()) {
    // Characters chosen in it: only they are copied, or cut from the text.
    editor->CopyToClipboard(cut);
  } else if (copies.FormattedText >= 0) {
    // A formatted text goes alone, as its own rich text.
    const auto k = static_cast<std::size_t>(copies.FormattedText);
    content.Rtf = Diagram.Objects[k].RichText;
    content.Text = ClipboardPlainText(content.Rtf);
    if (cut) {
      ForgetInputPlaces();
      Diagram.Objects.erase(Diagram.Objects.begin() + copies.FormattedText);
    }
  } else {
    // The picture: the whole window from its top left corner with a margin,
    // a selection cut to the box round it.
    QRect box;
    for (const TDrawingObject& o : copies.Objects) box |= RectOf(o.Rect);
    for (const TDiagramTextItem& item : copies.Items) box |= RectOf(item.Rect);
    if (whole) box = QRect(QPoint(0, 0), box.bottomRight() + QPoint(20, 20));
    const QSize size = box.size();
    const double bitmapScale = BitmapScale(size);
    auto draw = [&](QPainter& p) {
      p.setRenderHint(QPainter::TextAntialiasing);
      p.translate(-box.left(), -box.top());
      TObjectPaintContext context;
      context.Picture = true;
      context.Handles = false;
      for (const TDrawingObject& o : copies.Objects) DrawDrawingObject(p, o, context);
      for (const TDiagramTextItem& item : copies.Items) {
        TDiagramTextItem placed = item;
        placed.Rect.Right = placed.Rect.Bottom = kUnmeasured;
        TLayoutContext picture = screen;
        picture.Picture = true;
        painter_.PrintItem(p, placed, picture, true);
      }
    };
    if (!box.isEmpty()) {
      QImage image(Scaled(size, bitmapScale), QImage::Format_RGB32);
      image.fill(Qt::white);
      {
        QPainter p(&image);
        p.scale(bitmapScale, bitmapScale);
        draw(p);
      }
      content.Png = PngBytes(image);
      content.Blocks[platform::kClipEnhancedMetafile] = BitmapEmf(image, size);
      QByteArray svg;
      QBuffer buffer(&svg);
      QSvgGenerator generator;
      generator.setOutputDevice(&buffer);
      generator.setSize(size);
      generator.setViewBox(QRect(QPoint(0, 0), size));
      {
        QPainter p(&generator);
        draw(p);
      }
      content.Svg = svg.toStdString();
    }
    if (!whole) PutDiagramFormats(copies, content);
    if (cut) {
      ForgetInputPlaces();
      DeleteSelection(Diagram, window);
    }
  }
  if (!content.Empty()) platform::UI().SetClipboardContent(content);
  if (cut) AppState.ModelSaved = false;
  Anchor = {};
  UnselectWindow(Diagram, window);
  UpdateToolbarButtons();
  Relayout();
}

void TDiagramForm::Paste() {
  const auto window = static_cast<int16_t>(WindowNumber);
  const platform::ClipboardContent content = platform::UI().GetClipboardContent();
  const TDiagramPasteResult pasted = PasteDiagramFormats(Diagram, content, window);
  if (pasted.Handled) {
    if (pasted.Objects + pasted.Items > 0) {
      ForgetInputPlaces();
      AppState.ModelSaved = false;
    }
    UpdateToolbarButtons();
    Relayout();
    return;
  }
  const bool text = !content.Text.empty() || !content.Rtf.empty();
  if (text && RichTexts) {
    // Text goes into a selected formatted text where its editor's cursor is.
    for (std::size_t k = 0; k < Diagram.Objects.size(); ++k) {
      const TDrawingObject& o = Diagram.Objects[k];
      if (o.Kind != okFormattedText || o.Window != window || !o.Selected) continue;
      if (TmyRichEdit* editor = RichTexts->EditorOf(static_cast<int32_t>(k))) {
        editor->PasteFromClipboard();
        return;
      }
      break;
    }
  }
  const bool picture = ClipboardHasPicture(content);
  if (!text && !picture) return;
  bool asText = text;
  if (text && picture) {
    const int32_t answer = ShowMessageBox(CatalogueText(kAskPasteTextOrPicture), 8, false);
    if (answer == platform::mrCancel) return;
    asText = answer == platform::mrYes;
  }
  if (asText) {
    Diagram.Objects.push_back(PastedTextObject(content.Rtf, content.Text, window));
  } else {
    std::string bytes;
    QSize size;
    if (!ClipboardPicture(content, bytes, size)) return;
    const QSize client = Scroll->viewport()->size();
    Diagram.Objects.push_back(PastedPictureObject(std::move(bytes), size.width(), size.height(), client.width(),
                                                  client.height(), CtrlHeld(), window));
  }
  Diagram.DiagramEmpty = false;
  AppState.ModelSaved = false;
  UpdateToolbarButtons();
  Relayout();
}

}  // namespace kyv
