// The Qt implementation of the engine's user interface: message boxes, the
// Escape poll with its event filter, the clipboard and the busy cursor.

#include "platform/qt/qt_user_interface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/qt_text.h"

namespace kyv {

using platform::PolledKey;

// Carries the engine's requests for boxes, key polls, time and clipboard to Qt. PollKey makes this
// object an application event filter for one pass over the queue; the filter holds input back and
// notes the first key pressed. While KeepHeldKeys is set, held keys collect in keptKeys_ until
// EndKeptKeys posts or drops them. Clipboard content goes out as one QMimeData with an entry for
// each filled field, and is read back entry by entry.
QtUserInterface::QtUserInterface() { clock_.start(); }

// The installed pointer is not owned: left in place, it would have UI() return a destroyed object.
// Another interface installed since then stays.
QtUserInterface::~QtUserInterface() {
  if (&platform::UI() == this) platform::SetUserInterface(nullptr);
}

namespace {

struct BoxStyle {
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
};

// These buttons also decide the answer of a box closed without one, so keep them in step with
// DefaultAnswer: kind 8 offers Cancel, and both give mrCancel. Kind 0 and unknown kinds take the
// default.
BoxStyle StyleOf(int32_t kind) {
  using B = QMessageBox;
  switch (kind) {
    case 1: return {B::Information, B::Ok};
    case 2: return {B::Warning, B::Ok | B::Cancel};
    case 3: return {B::Critical, B::Yes | B::No};
    case 4: return {B::Warning, B::Ok};
    case 5: return {B::Information, B::Yes | B::No};
    case 6: return {B::Warning, B::Yes | B::No};
    case 7: return {B::Information, B::Yes | B::No | B::YesToAll};
    case 8: return {B::Information, B::Yes | B::No | B::Cancel};
    default: return {B::Critical, B::Ok};
  }
}

int32_t ModalResultOf(QMessageBox::StandardButton b) {
  switch (b) {
    case QMessageBox::Ok: return platform::mrOk;
    case QMessageBox::Cancel: return platform::mrCancel;
    case QMessageBox::Yes: return platform::mrYes;
    case QMessageBox::No: return platform::mrNo;
    case QMessageBox::YesToAll: return platform::mrAll;
    default: return platform::mrCancel;
  }
}

}  // namespace

int32_t QtUserInterface::ShowMessageBox(const std::string& text, int32_t kind,
                                        int32_t helpContext) {
  BoxStyle style = StyleOf(kind);
  QMessageBox box(style.icon, QApplication::applicationDisplayName(), ToQString(text),
                  style.buttons, QApplication::activeWindow());
  if (auto* all = box.button(QMessageBox::YesToAll)) all->setText(tr("All"));
  // Without a help system there is no Help button: it would do nothing.
  if (helpContext > 0 && OpenHelpTopic) {
    auto* help = box.addButton(QMessageBox::Help);
    // The Help button opens the topic and leaves the box up.
    QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);
    // The disconnect has to come first: it removes QMessageBox's own handler, which would close
    // the box, and after this connect it would remove ours too.
    QObject::connect(help, &QAbstractButton::clicked, [this, helpContext] {
      if (OpenHelpTopic) OpenHelpTopic(helpContext);
    });
  }
  // A progress window (the compile's, the solver's) stays on top: a box
  // raised while one shows stands over it, or the user never sees the box.
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (w != &box && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
      box.setWindowFlag(Qt::WindowStaysOnTopHint);
      break;
    }
  if (BeforeBoxShown) BeforeBoxShown(box);
  box.exec();
  auto* clicked = box.clickedButton();
  QMessageBox::StandardButton sb = clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
  // The mildest button offered counts, Cancel before No before Ok: kind 7 has no Cancel and gives
  // mrNo, kind 1 gives mrOk.
  if (sb == QMessageBox::NoButton)  // closed with Escape or the frame
    return style.buttons.testFlag(QMessageBox::Cancel) ? platform::mrCancel
           : style.buttons.testFlag(QMessageBox::No)   ? platform::mrNo
                                                       : platform::mrOk;
  return ModalResultOf(sb);
}

// Installs no filter, unlike PollKey, so clicks and keys reach their widgets and their handlers
// may run before this returns.
void QtUserInterface::ProcessPendingEvents() { QApplication::processEvents(); }

// Paints and timers still run during the pass; the result is None when no key was pressed in it.
PolledKey QtUserInterface::PollKey() {
  // Queued events go through, but input other than Escape and the Abort
  // buttons is held back so that a calculation cannot be re-entered.
  polled_ = PolledKey::None;
  polling_ = true;
  qApp->installEventFilter(this);
  QApplication::processEvents();
  qApp->removeEventFilter(this);
  polling_ = false;
  return polled_;
}

bool QtUserInterface::eventFilter(QObject* watched, QEvent* event) {
  if (!polling_) return false;
  const QKeyEvent* pressed = nullptr;
  const bool hold = HoldsBackInput(watched, event, pressed);
  // Later presses in the same pass are held back too but leave the result alone: A then B reports
  // Other once.
  if (pressed && polled_ == PolledKey::None)
    polled_ = pressed->key() == Qt::Key_Escape ? PolledKey::Escape : PolledKey::Other;
  const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
  // Releases are kept with the presses, in order, so that the receiver later sees whole
  // keystrokes. Escape is left out because it answers the poll. The event belongs to its sender,
  // hence the clone.
  if (hold && key && KeepHeldKeys && static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
    keptKeys_.emplace_back(watched,
                           std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(event)->clone()));
  return hold;
}

void QtUserInterface::EndKeptKeys(bool deliver) {
  KeepHeldKeys = false;
  auto kept = std::move(keptKeys_);
  keptKeys_.clear();
  if (!deliver) return;
  // postEvent takes ownership, hence the release. A receiver destroyed meanwhile reads as null,
  // and its event is freed with the list.
  for (auto& [receiver, event] : kept)
    if (receiver) QCoreApplication::postEvent(receiver, event.release());
}

// Only judges the event; storing keys is left to eventFilter. Mouse moves, paints and timers fall
// to the default and pass. An Abort button gets both press and release, since a click needs the
// pair.
bool QtUserInterface::HoldsBackInput(QObject* watched, QEvent* event, const QKeyEvent*& pressed) {
  pressed = nullptr;
  switch (event->type()) {
    case QEvent::KeyPress:
      pressed = static_cast<const QKeyEvent*>(event);
      return true;
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      return !IsForAbortButton(watched, event);
    default:
      return false;
  }
}

// When `watched` is a window, the event must be a mouse event, or the cast is invalid. No widget
// under the pointer, or one without the property, gives false.
bool QtUserInterface::IsForAbortButton(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget && watched && watched->isWindowType())
    widget = QApplication::widgetAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
  return widget && widget->property(kAbortButtonProperty).toBool();
}

// The cast keeps the low 32 bits, so the count wraps after about 49.7 days. Unsigned differences
// stay right across the wrap: from 4294967290 to 4 is 10.
uint32_t QtUserInterface::TickCount() { return static_cast<uint32_t>(clock_.elapsed()); }

void QtUserInterface::Beep() { QApplication::beep(); }

void QtUserInterface::SetBusyCursor(platform::BusyCursor cursor) {
  // Swaps the override cursor already in force and never pushes one, so the number of restore
  // calls needed stays the same.
  if (!QApplication::overrideCursor()) return;
  QApplication::changeOverrideCursor(
      QCursor(cursor == platform::BusyCursor::Own ? Qt::BusyCursor : Qt::WaitCursor));
}

bool QtUserInterface::SetClipboardText(const std::string& text) {
  auto* cb = QGuiApplication::clipboard();
  if (!cb) return false;
  cb->setText(ToQString(text));
  return true;
}

std::string QtUserInterface::ClipboardText() {
  auto* cb = QGuiApplication::clipboard();
  return cb ? FromQString(cb->text()) : std::string();
}

bool QtUserInterface::SetClipboardContent(const platform::ClipboardContent& content) {
  auto* cb = QGuiApplication::clipboard();
  if (!cb) return false;
  auto* data = new QMimeData;
  for (const auto& [format, bytes] : content.Blocks)
    data->setData(QString::fromStdString(platform::ClipboardMimeType(format)), QByteArray::fromStdString(bytes));
  if (!content.Svg.empty()) data->setData(QStringLiteral("image/svg+xml"), QByteArray::fromStdString(content.Svg));
  if (!content.Rtf.empty()) data->setData(QStringLiteral("text/rtf"), QByteArray::fromStdString(content.Rtf));
  if (!content.Text.empty()) data->setText(ToQString(content.Text));
  if (!content.Png.empty()) {
    data->setData(QStringLiteral("image/png"), QByteArray::fromStdString(content.Png));
    // The bitmap goes out twice: as the exact PNG bytes, and decoded for programs that ask for an
    // image.
    data->setImageData(QImage::fromData(QByteArray::fromStdString(content.Png), "PNG"));
  }
  // The clipboard takes ownership of `data`, so it is not deleted here.
  cb->setMimeData(data);
  return true;
}

platform::ClipboardContent QtUserInterface::GetClipboardContent() {
  platform::ClipboardContent content;
  auto* cb = QGuiApplication::clipboard();
  const QMimeData* data = cb ? cb->mimeData() : nullptr;
  if (!data) return content;
  // Only the numbers listed here are read back, so a new private format must be added to this list
  // as well.
  for (int32_t format : {platform::kClipDrawingObjects, platform::kClipPlotTextItems, platform::kClipDiagramItems,
                         platform::kClipEnhancedMetafile}) {
    const QString type = QString::fromStdString(platform::ClipboardMimeType(format));
    if (data->hasFormat(type)) content.Blocks[format] = data->data(type).toStdString();
  }
  if (data->hasFormat(QStringLiteral("image/svg+xml"))) content.Svg = data->data(QStringLiteral("image/svg+xml")).toStdString();
  if (data->hasFormat(QStringLiteral("text/rtf"))) content.Rtf = data->data(QStringLiteral("text/rtf")).toStdString();
  if (data->hasText()) content.Text = FromQString(data->text());
  if (data->hasImage()) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded afresh, so Png need not match byte for byte what SetClipboardContent
    // was given.
    qvariant_cast<QImage>(data->imageData()).save(&buffer, "PNG");
    content.Png = png.toStdString();
  }
  return content;
}

}  // namespace kyv
