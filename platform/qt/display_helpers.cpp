// Qt drawing shared by equations, plots and the Diagram: item fonts, display
// names with subscripts, arrow heads, and small window utilities.

#include "platform/qt/display_helpers.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeDatabase>
#include <QPainter>
#include <QPolygon>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cmath>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/kyv_types.h"
#include "core/options.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "platform/qt/gform.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"

namespace kyv {

namespace {

// Helps windows, outside programs and painting code with what Qt does not give in one call. An
// application-wide filter remembers whether Escape is held, and the window functions bring a form
// forward without taking the user's place from him during an automation command. Programs are run
// to their end while events are still served, whereas a document is handed to the desktop and
// reported on through callbacks. For drawing, font descriptions become QFonts, and display names
// are laid out run by run through PlaceRun, which both measuring and painting use so that their
// widths agree.
class EscapeKeyWatcher : public QObject {
 public:
  using QObject::QObject;
  bool Down = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) Down = true;
        break;
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A held key may send releases marked as auto-repeat between its presses; only the real
        // release counts, or Down would flicker while the key is held.
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) Down = false;
        break;
      }
      case QEvent::ApplicationDeactivate:
        // The release would go to another program.
        Down = false;
        break;
      default:
        break;
    }
    // The filter only watches: false lets the event go on to its receiver.
    return false;
  }
};

// Creates and installs the filter at the first call made while an application object exists.
// Before that it returns null and the next call tries again. The application owns the watcher.
EscapeKeyWatcher* Watcher() {
  static EscapeKeyWatcher* watcher = nullptr;
  if (!watcher && QCoreApplication::instance()) {
    watcher = new EscapeKeyWatcher(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watcher);
  }
  return watcher;
}

// Sets all four message arguments, so that none is left over from an earlier error, and does so
// before the message text is fetched.
void ShowRunError(int32_t id, const std::string& arg1, const std::string& arg2 = {}) {
  Err.MessageArgs = {CutToCharacters(arg1, kArgumentLength), CutToCharacters(arg2, kArgumentLength),
                     "", ""};
  ShowMessageBox(GetMessageText(id), 0, true);
}

// A QFont is sized either in pixels or in points, and pixelSize() is -1 for one sized in points,
// so the factor goes to whichever is in use. Pixel sizes are whole and must be above zero: 20
// pixels at 0.49 gives 9.8, set as 10.
QFont ScaledFont(const QFont& base, qreal factor) {
  QFont f = base;
  if (base.pixelSize() > 0)
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(base.pixelSize() * factor))));
  else
    f.setPointSizeF(base.pointSizeF() * factor);
  return f;
}

// Where a run is drawn: its font and how far its base line lies below the
// name's (negative: above).
struct RunPlacement {
  QFont Font;
  qreal Shift = 0;
};

// Each level shifts by a share of the size reached so far and then shrinks the font to 0.7 of it.
// With an ascent of 10, level -2 lies 3 + 2.1 = 5.1 below the base line at 0.49 of the size, and
// level 1 lies 4 above it at 0.7. Levels beyond 3 either way are placed like 3.
RunPlacement PlaceRun(const QFont& base, qreal baseAscent, const TDisplayRun& run) {
  constexpr qreal kShrink = 0.7;
  const int steps = std::min(std::abs(run.Level), 3);
  qreal factor = 1;
  qreal shift = 0;
  for (int k = 0; k < steps; ++k) {
    shift += (run.Level < 0 ? 0.3 : -0.4) * baseAscent * factor;
    factor *= kShrink;
  }
  RunPlacement p{ScaledFont(base, factor), shift};
  // Greek runs are drawn upright and plain even where the name's font is bold, italic or
  // underlined.
  if (run.Greek) {
    p.Font.setBold(false);
    p.Font.setItalic(false);
    p.Font.setUnderline(false);
  }
  return p;
}

// The gap between a letter's ink and an accent over it.
int AccentGap(const QFontMetrics& fm) { return std::max(1, fm.height() / 10); }

// Centres a filled dot over the run, its lower edge one gap above the ink. The bounding rectangle
// is relative to the base line, so its top is negative for ink above it. With a font height of 28
// the radius is 2 and the gap 2.8, so the centre lies 4.8 above the ink. The brush takes the pen's
// colour because the dot has no outline.
void DrawDotAccent(QPainter& painter, const QString& text, qreal x, qreal width, qreal y) {
  const QFontMetricsF fm = painter.fontMetrics();
  const qreal radius = std::max<qreal>(1.0, fm.height() / 14.0);
  const qreal top = y + fm.tightBoundingRect(text).top();
  const qreal gap = std::max<qreal>(1.0, fm.height() / 10.0);
  painter.save();
  painter.setBrush(painter.pen().color());
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPointF(x + width / 2, top - gap - radius), radius, radius);
  painter.restore();
}

}  // namespace

// ---- Keys and windows -------------------------------------------------------

bool CtrlKeyDown() {
  // Asks the window system for the keys held now; keyboardModifiers() would give the state as of
  // the last event Qt handled.
  return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool ShiftKeyDown() {
  return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

// The first call installs the watcher, so a key pressed before it goes unseen; WatchEscapeKey
// starts the watch early for that reason.
bool EscapeKeyDown() {
  const EscapeKeyWatcher* w = Watcher();
  return w && w->Down;
}

void WatchEscapeKey() { Watcher(); }

// Returns true when the window was made the front one. False means either no window or, during an
// automation command, that another active subwindow kept its place; the caller must then not move
// the focus.
bool BringForward(QMdiSubWindow* window) {
  if (!window) return false;
  QMdiArea* area = window->mdiArea();
  QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
  auto show = [window] {
    if (auto* form = qobject_cast<TGForm*>(window))
      form->Show();
    else
      window->show();
  };
  if (!Automation.ClientCommand || !active || active == window) {
    show();
    if (area) area->setActiveSubWindow(window);
    window->raise();
    return true;
  }
  // Qt activates a subwindow it shows: the user's is made active again at
  // once, and stays in front.
  show();
  if (area && area->activeSubWindow() != active) area->setActiveSubWindow(active);
  active->raise();
  return false;
}

void ShowAndFocusForm(QWidget* form) {
  if (!form) return;
  auto* sub = qobject_cast<QMdiSubWindow*>(form);
  // The form may be the subwindow itself or the widget inside one.
  if (!sub) sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
  // When the user's window stayed active, the form is only shown and repainted: raising or
  // focusing it would undo what BringForward kept.
  if (sub && !BringForward(sub)) {
    form->show();
    form->update();
    return;
  }
  form->show();
  form->raise();
  form->activateWindow();
  form->setFocus();
  form->update();
}

bool RunExternalProgram(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& folder) {
  QStringList args;
  for (const std::string& a : arguments) args << PathToQString(a);
  QProcess process;
  process.setProgram(PathToQString(program));
  process.setArguments(args);
  if (!folder.empty()) process.setWorkingDirectory(PathToQString(folder));
  // The program writes to this program's own output and error streams, and reads an empty input,
  // so it cannot wait for typing that never comes.
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start();
  // Waits without a time limit for the start, then for the end in slices of 10 ms, serving events
  // in between so that the windows stay alive. Other actions can therefore run before this
  // returns. True says that the program started and ended, not that it succeeded: its exit code is
  // not looked at.
  if (process.waitForStarted(-1)) {
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(10))
      platform::UI().ProcessPendingEvents();
    return true;
  }
  const QFileInfo target(PathToQString(program));
  const bool found =
      target.exists() || !QStandardPaths::findExecutable(PathToQString(program)).isEmpty();
  if (!found) {
    ShowRunError(kErrFileNotFound, TextFromPath(program));
  } else {
    // EACCES stands for a file that exists but may not be executed; any other failed start of a
    // program that was found is given as ENOEXEC.
    const int code = target.exists() && !target.isExecutable() ? EACCES : ENOEXEC;
    ShowRunError(kErrProgramCall, std::to_string(code), TextFromPath(program));
  }
  return false;
}

QString DesktopDocumentOpener() {
  // Only X11 and Wayland sessions get an opener. Elsewhere, or without xdg-open, the result is
  // empty, which makes OpenDocument use QDesktopServices.
  const QString platform = QGuiApplication::platformName();
  const bool desktop = platform == "xcb" || platform.startsWith("wayland");
  return desktop ? QStandardPaths::findExecutable("xdg-open") : QString();
}

TDesktopViewerPlaces DesktopViewerPlaces() {
  TDesktopViewerPlaces places;
  places.ApplicationFolders =
      QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
  places.ConfigFolders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
  const QString mailcaps = qEnvironmentVariable("MAILCAPS");
  // A MAILCAPS variable that is set replaces the usual places rather than adding to them.
  if (!mailcaps.isEmpty())
    places.Mailcaps = mailcaps.split(':', Qt::SkipEmptyParts);
  else
    places.Mailcaps = {QDir::homePath() + "/.mailcap", "/etc/mailcap", "/usr/share/etc/mailcap",
                       "/usr/local/etc/mailcap"};
  places.SearchPath = qEnvironmentVariable("PATH").split(':', Qt::SkipEmptyParts);
  places.Browser = qEnvironmentVariable("BROWSER");
  return places;
}

namespace {

// Whether an association list (mimeapps.list, defaults.list, mimeinfo.cache)
// gives a program for one of the types, outside its removed associations.
bool AssociationListNames(const QString& file, const QStringList& types) {
  QFile list(file);
  if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  // Set by each section heading, so any other heading ends the removed part. Under it
  // "application/pdf=viewer.desktop" is passed over; elsewhere that line counts, while
  // "application/pdf=" with nothing after it does not.
  bool removed = false;
  while (!list.atEnd()) {
    const QString line = QString::fromUtf8(list.readLine()).trimmed();
    if (line.startsWith('[')) {
      removed = line == QLatin1String("[Removed Associations]");
      continue;
    }
    const qsizetype equals = line.indexOf('=');
    if (removed || equals <= 0) continue;
    if (types.contains(line.left(equals).trimmed()) && !line.mid(equals + 1).trimmed().isEmpty())
      return true;
  }
  return false;
}

// Whether a .desktop file declares one of the types among those it opens.
bool DesktopFileDeclares(const QString& file, const QStringList& types) {
  QFile entry(file);
  if (!entry.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  while (!entry.atEnd()) {
    const QString line = QString::fromUtf8(entry.readLine()).trimmed();
    if (!line.startsWith(QLatin1String("MimeType="))) continue;
    // 9 is the length of "MimeType="; the rest is a list parted by semicolons.
    for (const QString& type : line.mid(9).split(';', Qt::SkipEmptyParts))
      if (types.contains(type.trimmed())) return true;
  }
  return false;
}

// Whether a mailcap file has an entry for one of the types, or for all of
// its kind ("application/*").
bool MailcapNames(const QString& file, const QStringList& types) {
  QFile mailcap(file);
  if (!mailcap.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  while (!mailcap.atEnd()) {
    const QString line = QString::fromUtf8(mailcap.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    // The type is the field before the first semicolon. It is put in lower case here, so the types
    // asked for must be in lower case too.
    const QString type = line.section(';', 0, 0).trimmed().toLower();
    for (const QString& t : types)
      if (type == t || type == t.section('/', 0, 0) + "/*") return true;
  }
  return false;
}

}  // namespace

bool DesktopMayShow(const QString& mimeType, const TDesktopViewerPlaces& places) {
  // A program for a more general type will do as well, so the ancestors are searched too: a C
  // source file can be shown by what opens text/plain.
  QStringList types{mimeType};
  types += QMimeDatabase().mimeTypeForName(mimeType).allAncestors();
  const QStringList lists{"mimeapps.list", "*-mimeapps.list", "defaults.list", "mimeinfo.cache"};
  for (const QString& folder : places.ConfigFolders + places.ApplicationFolders)
    for (const QFileInfo& file : QDir(folder).entryInfoList(lists, QDir::Files))
      if (AssociationListNames(file.filePath(), types)) return true;
  for (const QString& folder : places.ApplicationFolders) {
    QDirIterator entries(folder, {"*.desktop"}, QDir::Files, QDirIterator::Subdirectories);
    while (entries.hasNext())
      if (DesktopFileDeclares(entries.next(), types)) return true;
  }
  // Mailcap files count only where run-mailcap is there to read them.
  if (!QStandardPaths::findExecutable("run-mailcap", places.SearchPath).isEmpty())
    for (const QString& file : places.Mailcaps)
      if (MailcapNames(file, types)) return true;
  // Last the opener hands the document to a web browser, which shows a PDF.
  if (!places.Browser.isEmpty()) return true;
  for (const char* browser :
       {"x-www-browser", "firefox", "iceweasel", "seamonkey", "mozilla", "epiphany", "konqueror",
        "chromium", "chromium-browser", "google-chrome", "www-browser", "links2", "elinks", "links",
        "lynx", "w3m"})
    if (!QStandardPaths::findExecutable(browser, places.SearchPath).isEmpty()) return true;
  // No list, entry or browser was found. A true above is only a likelihood: the programs named are
  // not tried.
  return false;
}

// Returns true once the opener has been set going; `ended` then tells when it finished or could
// not be started, and `notShown` may come with it. With false there is nothing to wait for and
// `ended` is not called, though `notShown` may already have been.
bool OpenDocument(const std::string& path, std::function<void()> notShown,
                  std::function<void()> ended, const QString& opener) {
  const QFileInfo document(PathToQString(path));
  const QUrl url = QUrl::fromLocalFile(document.absoluteFilePath());
  if (opener.isEmpty()) {
    if (!QDesktopServices::openUrl(url) && notShown) notShown();
    return false;
  }
  // The opener's own search for a program may take many seconds; where it
  // can find none, the user hears so at once.
  if (!DesktopMayShow(QMimeDatabase().mimeTypeForFile(document).name(), DesktopViewerPlaces())) {
    if (notShown) notShown();
    return false;
  }
  // The desktop service starts xdg-open and forgets it, so a missing viewer
  // would go unnoticed; xdg-open says so by its exit code (3 no method, 4
  // the opening failed). It may run as long as the viewer does.
  auto* process = new QProcess(QCoreApplication::instance());
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  // The process deletes itself by deleteLater, since it is still sending the signal at this point.
  // The exit code has a meaning only after a normal exit, so the status is checked with it.
  QObject::connect(process, &QProcess::finished, process,
                   [process, notShown, ended](int code, QProcess::ExitStatus status) {
                     process->deleteLater();
                     if (ended) ended();
                     if (status == QProcess::NormalExit && (code == 3 || code == 4) && notShown)
                       notShown();
                   });
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [process, notShown, ended](QProcess::ProcessError error) {
                     // A crash is reported here and also through finished; leaving it to that
                     // handler keeps `ended` from being called twice. A failed start sends no
                     // finished signal, so it is dealt with here.
                     if (error != QProcess::FailedToStart) return;
                     process->deleteLater();
                     if (ended) ended();
                     if (notShown) notShown();
                   });
  process->start(opener, {url.toLocalFile()});
  return true;
}

bool RunExternalProgram(const std::string& commandLine) {
  const std::string line = CutToCharacters(commandLine, 255);
  const QString text = ToQString(line).trimmed();
  const QFileInfo whole(text);
  // A name ending in .exe, in any case, is not handed to the desktop but started as a program,
  // even if it lacks the right to be executed.
  const bool exeName = whole.suffix().compare("EXE", Qt::CaseInsensitive) == 0;

  // Anything but a program is handed to the desktop, which picks the
  // program for its type; such a document is not waited for.
  if (!exeName && whole.isFile() && !whole.isExecutable() &&
      QDesktopServices::openUrl(QUrl::fromLocalFile(whole.absoluteFilePath())))
    return true;

  // A whole text naming a file may hold blanks; anything else is a program
  // with arguments, split as a command line but never given to a shell.
  QString program;
  QStringList arguments;
  // An existing file "/opt/my tool/run" is started whole, without arguments. If there is no such
  // file, a text like plot -x "a b" gives the program plot with the arguments -x and a b.
  if (whole.isFile()) {
    program = whole.absoluteFilePath();
  } else {
    arguments = QProcess::splitCommand(text);
    if (!arguments.isEmpty()) program = arguments.takeFirst();
  }

  if (!program.isEmpty()) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (process.waitForStarted(-1)) {
      // Same wait as in the overload above: events are served every 10 ms until the program ends.
      while (process.state() != QProcess::NotRunning && !process.waitForFinished(10))
        platform::UI().ProcessPendingEvents();
      return true;
    }
  }

  // A blank text leaves the program empty and is reported as a file not found.
  const QFileInfo target(program);
  const bool found = !program.isEmpty() &&
                     (target.exists() || !QStandardPaths::findExecutable(program).isEmpty());
  if (!found) {
    ShowRunError(kErrFileNotFound, line);
  } else {
    const int code = target.exists() && !target.isExecutable() ? EACCES : ENOEXEC;
    ShowRunError(kErrProgramCall, std::to_string(code), line);
  }
  return false;
}

// ---- Colours and fonts ------------------------------------------------------

QColor ColorIndexToColor(int32_t index) {
  const TRGBColor c = ColorIndexToRGB(index);
  return QColor(c.Red, c.Green, c.Blue);
}

// Goes through the TRGBColor overload, so screen colours and stored ones turn grey by the same
// rule. Transparency is dropped.
QColor ColorToGray(const QColor& color) {
  const TRGBColor g = ColorToGray(TRGBColor{static_cast<uint8_t>(color.red()),
                                            static_cast<uint8_t>(color.green()),
                                            static_cast<uint8_t>(color.blue())});
  return QColor(g.Red, g.Green, g.Blue);
}

QFont ItemFont(const TFontDescription& d) {
  QFont f;
  const std::string& face = d.FaceName;
  if (d.IsSymbol() || face == "Symbol") {
    // The old symbol face maps letters to Greek; ours are Unicode already.
    f.setFamily(QStringLiteral("serif"));
    f.setStyleHint(QFont::Serif);
  } else if (!face.empty()) {
    f.setFamily(QString::fromStdString(face));
    if (face == "Courier New") {
      f.setStyleHint(QFont::TypeWriter);
      f.setFixedPitch(true);
    } else if (face == "Arial" || face == "MS Sans Serif") {
      f.setStyleHint(QFont::SansSerif);
    } else {
      f.setStyleHint(QFont::Serif);
    }
  }
  // A negative height is the character height itself. For a positive one the font is first set to
  // it and its cell measured: height 20 with a cell of 24 gives 20 * 20 / 24 = 16.7, set as 17.
  // Zero leaves Qt's default size.
  if (d.Height < 0) {
    f.setPixelSize(-d.Height);
  } else if (d.Height > 0) {
    // A positive height is the whole cell: scale the character height to fit.
    f.setPixelSize(d.Height);
    const qreal cell = QFontMetricsF(f).height();
    if (cell > 0) f.setPixelSize(std::max(1, static_cast<int>(std::lround(d.Height * d.Height / cell))));
  }
  // A symbol font ignores weight, italic and underline; for others a weight of 700 or more is
  // bold.
  const bool plain = d.IsSymbol();
  f.setWeight(!plain && d.Weight >= 700 ? QFont::Bold : QFont::Normal);
  f.setItalic(!plain && d.Italic);
  f.setUnderline(!plain && d.Underline);
  return f;
}

// Leaves the painter with the font and a pen in the item's colour, or black when printing without
// colour. The angle goes only into the returned description: the painter is not turned here, so a
// caller that wants turned text has to do that.
TFontDescription CreateItemFont(QPainter& painter, int32_t fontIndex, int32_t size, Extended scale,
                                int32_t angle, uint8_t rotation, int32_t colorIndex, int32_t style) {
  const TFontDescription d =
      DescribeItemFont(fontIndex, size, scale, angle, rotation, colorIndex, style);
  painter.setFont(ItemFont(d));
  painter.setBackgroundMode(Qt::TransparentMode);
  QPen pen = painter.pen();
  pen.setColor(DisplayState.Printing && !Options.PrintInColor ? QColor(Qt::black)
                                                              : ColorIndexToColor(colorIndex));
  painter.setPen(pen);
  return d;
}

// The minus sign makes the size a character height rather than a cell height for ItemFont.
QFont ProgramDisplayFont() {
  return ItemFont(DescribeItemFont(Options.DisplayFontIndex,
                                   -FontSizeToPixels(Options.DisplayFontSizeIndex), 1, 0, 0, 0, 0));
}

void MeasureSystemFont(const QFont& displayFont) {
  const QFontMetrics fm(displayFont);
  const int em = QFontInfo(displayFont).pixelSize();
  const int internalLeading = std::max(0, fm.height() - em);
  const int ppi = AppState.ScreenPixelsPerInch;
  DisplayState.AverageCharWidth = fm.averageCharWidth() * ppi / 96;
  DisplayState.LineHeight = (fm.height() + fm.leading() + internalLeading) * ppi / 96;
}

// ---- Display names ----------------------------------------------------------

qreal DrawDisplayName(QPainter& painter, QPointF baseline, const std::vector<TDisplayRun>& runs) {
  const QFont base = painter.font();
  // Measured against the painter's device, as a printer's resolution differs from the screen's.
  // The ascent is the base font's for each run, so that shifts do not depend on the runs before.
  const qreal ascent = QFontMetricsF(base, painter.device()).ascent();
  qreal x = baseline.x();
  for (const auto& run : runs) {
    const RunPlacement place = PlaceRun(base, ascent, run);
    const QString text = QString::fromStdString(run.Utf8Text);
    const qreal y = baseline.y() + place.Shift;
    painter.setFont(place.Font);
    painter.drawText(QPointF(x, y), text);
    const qreal width = QFontMetricsF(place.Font, painter.device()).horizontalAdvance(text);
    const QFontMetricsF fm(place.Font, painter.device());
    const Extended size = std::max<qreal>(1.0, fm.height() / 10.0);
    switch (run.Accent) {
      case TAccent::Dot:
        DrawDotAccent(painter, text, x, width, y);
        break;
      // The accent functions take whole pixels; rounding only in these calls keeps x exact, so
      // rounding errors do not add up along the name.
      case TAccent::Bar:
        DrawBarAccent(painter, text, static_cast<int32_t>(std::lround(x)), size,
                      static_cast<int32_t>(std::lround(width)), static_cast<int32_t>(std::lround(y)));
        break;
      case TAccent::Hat:
        DrawHatAccent(painter, text, static_cast<int32_t>(std::lround(x)), size,
                      static_cast<int32_t>(std::lround(width)), static_cast<int32_t>(std::lround(y)));
        break;
      case TAccent::None:
        break;
    }
    x += width;
  }
  // PlaceRun has to start from the base font, and the caller gets the painter back with it. The
  // result is the advance, without any accent that reaches past it.
  painter.setFont(base);
  return x - baseline.x();
}

// Adds the same advances as DrawDisplayName, so for the same font and device it gives the width
// that one returns. Accents add nothing.
qreal DisplayNameWidth(const QFont& font, const std::vector<TDisplayRun>& runs,
                       QPaintDevice* device) {
  const auto metrics = [device](const QFont& f) {
    return device ? QFontMetricsF(f, device) : QFontMetricsF(f);
  };
  const qreal ascent = metrics(font).ascent();
  qreal width = 0;
  for (const auto& run : runs)
    width += metrics(PlaceRun(font, ascent, run).Font)
                 .horizontalAdvance(QString::fromStdString(run.Utf8Text));
  return width;
}

// ---- Shapes -----------------------------------------------------------------

void DrawArrowHead(QPainter& painter, TPixelPoint tail, TPixelPoint tip, int16_t width,
                   const QColor& color, uint8_t style, Extended scale) {
  const TArrowHead h = ComputeArrowHead(tail, tip, width, scale);
  const auto pt = [](TPixelPoint p) { return QPoint(p.X, p.Y); };
  painter.save();
  painter.setPen(QPen(color, 1));
  // The one-pixel pen outlines each shape in the arrow's colour. The open head is filled with
  // white, which covers the line running under it; the dot is centred on the tip, with a radius of
  // width * scale. Another style draws no head.
  switch (style) {
    case kArrowFilled:
      painter.setBrush(color);
      painter.drawPolygon(QPolygon({pt(h.Tip), pt(h.Left), pt(h.Right)}));
      break;
    case kArrowOpen:
      painter.setBrush(Qt::white);
      painter.drawPolygon(QPolygon({pt(h.Tip), pt(h.Left), pt(h.Right)}));
      break;
    case kArrowDot: {
      const int radius = static_cast<int>(std::lround(width * scale));
      painter.setBrush(color);
      painter.drawEllipse(pt(h.Tip), radius, radius);
      break;
    }
    case kArrowNotched:
      painter.setBrush(color);
      painter.drawPolygon(QPolygon({pt(h.Tip), pt(h.Left), pt(h.Notch), pt(h.Right)}));
      break;
    default:
      break;
  }
  painter.restore();
}

namespace {

// The pen of an accent and the height just above the letter's ink.
int AccentBaseY(QPainter& painter, const QString& letter, int32_t y, Extended size) {
  // The painter keeps the pen set here, so the callers save the old one and put it back. Half the
  // pen's width is taken off so that the lower edge of the stroke clears the gap: y 100, ink top
  // -12, gap 2 and a pen of 2 give 85.
  QPen pen = painter.pen();
  pen.setWidth(static_cast<int>(std::lround(size / 2)));
  painter.setPen(pen);
  const QFontMetrics fm = painter.fontMetrics();
  return y + fm.tightBoundingRect(letter).top() - AccentGap(fm) - pen.width() / 2;
}

}  // namespace

void DrawBarAccent(QPainter& painter, const QString& letter, int32_t x, Extended size,
                   int32_t width, int32_t y) {
  const QPen old = painter.pen();
  const int ay = AccentBaseY(painter, letter, y, size);
  painter.drawLine(x, ay, x + width, ay);
  painter.setPen(old);
}

// A peak over the middle of the letter, rising a fifth of the font height. Its width follows the
// accent size, not the letter: x 10, width 12 and size 2 give a centre of 16 and feet at 10 and
// 22.
void DrawHatAccent(QPainter& painter, const QString& letter, int32_t x, Extended size,
                   int32_t width, int32_t y) {
  const QPen old = painter.pen();
  const int ay = AccentBaseY(painter, letter, y, size);
  const int height = painter.fontMetrics().height() / 5;
  const int half = static_cast<int>(std::lround(3 * size));
  const int centre = x + width / 2;
  const QPoint points[3] = {{centre - half, ay}, {centre, ay - height}, {centre + half, ay}};
  painter.drawPolyline(points, 3);
  painter.setPen(old);
}

void DrawLineStyleSample(QPainter& painter, int32_t style, const QRect& rect, bool showNone,
                         int16_t flags) {
  painter.save();
  // Only a style above 0 gets a white ground, and with flags 17 a frame. The frame is drawn one
  // pixel smaller because drawRect reaches one pixel beyond the rectangle's width and height.
  if (style > 0) {
    painter.fillRect(rect, Qt::white);
    if (flags == 17) {
      painter.setPen(QPen(Qt::black, 1));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
  } else if (style == 0 && showNone) {
    painter.drawText(QPoint(rect.left() + 10, rect.top() + painter.fontMetrics().ascent()),
                     QStringLiteral("None"));
  }
  // The right and bottom edges are worked out from the size because QRect::right() is one less:
  // left 10 and width 50 give 60 here, but 59 there.
  const TLineStyleSample sample = LineStyleSampleSegments(
      style, TRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()});
  // Flat caps end each dash at its end point; Qt's default square caps would lengthen it by half
  // the pen's width at both ends and narrow the gaps.
  QPen pen(QColor(Qt::black), sample.PenWidth, Qt::SolidLine, Qt::FlatCap);
  painter.setPen(pen);
  for (const auto& s : sample.Segments)
    painter.drawLine(QPoint(s.From.X, s.From.Y), QPoint(s.To.X, s.To.Y));
  painter.restore();
}

}  // namespace kyv
