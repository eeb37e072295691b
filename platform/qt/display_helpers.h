// Drawing plumbing shared by the Formatted Equations window, plots and the
// Diagram: fonts from the program's font description, display names with
// subscripts and accents, arrow heads, line-style samples; and small window
// utilities (key states, showing a window, starting another program).
//
// Every drawing goes through a QPainter, so the same call serves the screen,
// the printer, a QImage and a vector picture.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/display_geometry.h"
#include "core/display_names.h"

class QMdiSubWindow;
class QPaintDevice;
class QPainter;
class QWidget;

namespace kyv {

// ---- Keys and windows -------------------------------------------------------

bool CtrlKeyDown();
bool ShiftKeyDown();
// Qt reports no key state but the modifiers, so Escape is followed through
// its key events from the first call on (or from WatchEscapeKey at start-up).
bool EscapeKeyDown();
void WatchEscapeKey();

// Shows the window (and its MDI frame), brings it to the front, gives it the
// focus and repaints it.
void ShowAndFocusForm(QWidget* form);

// Shows a document window and makes it the active one, in front. While a
// command of another program runs, the window the user works in stays
// active, in front and holding the keyboard, and this one comes up beneath
// it: false then, and the caller leaves the focus where it is.
bool BringForward(QMdiSubWindow* window);

// Opens a document in the program the desktop associates with it, or starts a
// program and waits until it ends while window events go on. The command
// line is split into a program and its arguments without any shell. False,
// after message 374 or 635, when nothing could be started.
bool RunExternalProgram(const std::string& commandLine);
// Starts `program` with its arguments as a list (no shell, standard input
// closed) in `folder` and waits until it ends; when it cannot be started,
// shows message 374 or 635 and gives false.
bool RunExternalProgram(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& folder);

// The program that opens documents on this desktop, which runs apart from
// this one and tells by its exit code whether it found a program for the
// document: xdg-open under X11 and Wayland; empty elsewhere (the offscreen
// platform), where Qt's own desktop service answers at once.
QString DesktopDocumentOpener();
// Where the desktop's opener looks for a program for a document: the
// folders of applications (their .desktop files and association lists), the
// association lists of the configuration folders, the mailcap files, the
// program search path and the user's chosen browser.
struct TDesktopViewerPlaces {
  QStringList ApplicationFolders;
  QStringList ConfigFolders;
  QStringList Mailcaps;
  QStringList SearchPath;
  QString Browser;
};
// The places of this session, from its environment.
TDesktopViewerPlaces DesktopViewerPlaces();
// Whether some program may be found there for a document of the MIME type
// (or of a type it derives from): an application that declares it or is
// associated with it, a mailcap entry, or a web browser, which the opener
// tries last. False only where the opener would search and find nothing.
bool DesktopMayShow(const QString& mimeType, const TDesktopViewerPlaces& places);

// Opens a document in the program the desktop associates with it. When
// none can show it, `notShown` runs: at once when no opener runs or the
// desktop has nothing that could show it, else when the opener reports that
// it found no program. True when the answer comes later, from an opener
// started for it: `ended` runs then once that opener has ended, however.
bool OpenDocument(const std::string& path, std::function<void()> notShown,
                  std::function<void()> ended = {},
                  const QString& opener = DesktopDocumentOpener());

// ---- Colours and fonts ------------------------------------------------------

QColor ColorIndexToColor(int32_t index);
QColor ColorToGray(const QColor& color);

// The Qt font for a description. The symbol face becomes a serif face that
// holds the Greek letters, since the names carry them as Unicode.
QFont ItemFont(const TFontDescription& description);

// Describes the font, makes it the painter's font and sets the text colour
// (black when printing without the colour preference). Returns the
// description, whose Escapement DrawItemText applies.
TFontDescription CreateItemFont(QPainter& painter, int32_t fontIndex, int32_t size, Extended scale,
                                int32_t angle, uint8_t rotation, int32_t colorIndex, int32_t style);

// The program's display font (Options.DisplayFontIndex and size code).
QFont ProgramDisplayFont();
// Sets DisplayState.AverageCharWidth and LineHeight from the font.
void MeasureSystemFont(const QFont& displayFont);

// ---- Display names ----------------------------------------------------------

// Draws the runs from a base-line point in the painter's font and pen: sub-
// and superscripts smaller and shifted, Greek letters plain, accents over
// their run. Returns the advance in pixels.
qreal DrawDisplayName(QPainter& painter, QPointF baseline, const std::vector<TDisplayRun>& runs);
qreal DisplayNameWidth(const QFont& font, const std::vector<TDisplayRun>& runs,
                       QPaintDevice* device = nullptr);

// ---- Shapes -----------------------------------------------------------------

// style as TArrowStyle; other styles draw nothing.
void DrawArrowHead(QPainter& painter, TPixelPoint tail, TPixelPoint tip, int16_t width,
                   const QColor& color, uint8_t style, Extended scale);

// A bar or a hat (an inverted V a fifth of the text height high and six
// times `size` wide) over the letter whose base line starts at (x, y) and
// which is `width` pixels wide, drawn with a pen of half the size; it sits
// just above the letter's ink, so higher over a capital.
void DrawBarAccent(QPainter& painter, const QString& letter, int32_t x, Extended size,
                   int32_t width, int32_t y);
void DrawHatAccent(QPainter& painter, const QString& letter, int32_t x, Extended size,
                   int32_t width, int32_t y);

// The sample of a line style in a list or a dialog: white behind styles above
// 0 (framed when flags is 17), "None" for style 0 when showNone is set.
void DrawLineStyleSample(QPainter& painter, int32_t style, const QRect& rect, bool showNone,
                         int16_t flags);

}  // namespace kyv
