// The layout of the whole model in the Formatted Equations window: the
// Functions and Procedures, each MODULE, then the main program, with the
// comments of the Equations text where they stand. One pass draws into a
// display list and records where each line went, for hit-testing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/equation_record.h"
#include "results/format_draw.h"
#include "results/format_equation.h"
#include "results/format_items.h"

namespace kyv {

// One drawn line: an equation, or a header or end line (Equation null).
// RoutineIndex: the routine of an equation's chain; for a routine's header
// its number, negated for its end line. UnitIndex: the unit of an equation;
// for a MODULE header the unit's number, negated for its END line.
struct TFormatRec {
  TFormatRect Rect;
  TEquationRecord* Equation = nullptr;
  int32_t RoutineIndex = 0;
  int32_t UnitIndex = 0;
};

// Selection and dragged offset of a header or end line, which the routine
// and unit records do not keep.
struct TFormatLineMark {
  bool Selected = false;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
};

struct TFormatViewState {
  // By (RoutineIndex, UnitIndex) of the line's record.
  std::map<std::pair<int32_t, int32_t>, TFormatLineMark> LineMarks;
  // The comments' rectangles of the last pass, by comment index (without
  // their user offsets).
  std::vector<TFormatRect> CommentRects;
};

extern TFormatViewState FormatView;

struct TFormatPassOptions {
  bool FormatAll = true;      // lay out every equation, not only the band's
  bool Copying = false;       // only selected lines, no highlight
  bool ClearSelection = false;
  bool Colour = true;
  int32_t BandTop = 0;
  int32_t BandBottom = 1 << 30;
  int32_t LeftMargin = 10;
  int32_t RightMargin = 40;
  int32_t PageWidth = 999999;
  // Device units per level of a routine body's statements; 0: 24 units on
  // screen, 30 on paper.
  int32_t IndentStep = 0;
  // Scale of the user offsets: printer dots per screen pixel, horizontally
  // and vertically.
  double OffsetScaleX = 1.0;
  double OffsetScaleY = 1.0;
  // The Equations text (CR LF lines) whose comments are shown.
  std::string Text;
};

struct TFormatPassResult {
  std::vector<TFormatRec> Recs;
  int32_t Height = 0;   // the line cursor at the end
  int32_t Extent = 0;   // the widest x drawn
  int32_t Typeset = 0;  // equations typeset in this pass
};

// Lays out and draws everything; the canvas receives the display list.
void DrawFormatEqns(TFormatLayout& layout, TFormatCanvas& canvas,
                    const TFormatPassOptions& options, TFormatPassResult& result);

// The offset of a record's thing (equation, header or end line).
std::pair<int32_t, int32_t> FormatRecOffset(const TFormatRec& rec);
bool FormatRecSelected(const TFormatRec& rec);
void SetFormatRecSelected(const TFormatRec& rec, bool selected);
void MoveFormatRec(const TFormatRec& rec, int32_t dx, int32_t dy);
// Clears the selection of every equation, header line and comment.
void UnselectAllFormatted();
bool AnythingFormattedSelected();

}  // namespace kyv
