// Drawing the lines, shapes and pictures that the Diagram and the plots
// share, on whatever a QPainter paints: the window, a page or a picture.
#pragma once

#include <QPoint>
#include <string>

#include "diagram/drawing_object.h"

class QPainter;

namespace kyv {

struct TObjectPaintContext {
  double DrawScale = 1;   // object pixels to output pixels (pen widths, arrow heads)
  bool Printing = false;  // a page: no handles, and without Colour a solid fill is white
  bool Colour = true;
  bool Picture = false;   // a picture being recorded: no handles, Transparent drawn plainly
  bool Handles = true;    // the selection handles of a selected object
  QPoint Offset;          // added to every coordinate
  bool RichTextSource = false;    // edit mode: formatted text shows its placeholders
  bool RichTextByEditor = false;  // the window's editor controls show formatted text
};

// Draws one object at its Rect (moved by the offset); a picture is played
// into its rectangle, and one that cannot be played shows as a grey box.
void DrawDrawingObject(QPainter& painter, const TDrawingObject& object,
                       const TObjectPaintContext& context);

// The eight grips of a box or the two ends of a line, 6 pixels square.
void DrawObjectHandles(QPainter& painter, const TDrawingObject& object, QPoint offset = {});

}  // namespace kyv
