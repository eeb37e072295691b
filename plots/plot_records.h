// The byte images of the plot records in a model file, field by field:
// 10-byte extended reals, 6-byte reals, String[n] (a length byte and n
// characters) and pointers, which are written as 1 (present) or 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plots/plot_model.h"

namespace kyv {

void EncodePlotCurve(const TPlotCurve& c, uint8_t* image);
// The point count, the value arrays and the source table are left to the
// caller: the image holds only whether the arrays were there.
TPlotCurve DecodePlotCurve(const uint8_t* image);

void EncodePlotTextItem(const TPlotTextItem& t, uint8_t* image);
TPlotTextItem DecodePlotTextItem(const uint8_t* image);

// hasCurves is the first-curve pointer.
void EncodePlotDescriptor(const TPlotDescriptor& d, bool hasCurves, uint8_t* image);
TPlotDescriptor DecodePlotDescriptor(const uint8_t* image);

// The title, curve names and texts of a plot that its records cannot hold
// whole (in a field, a letter that Windows-1252 lacks takes two to four
// bytes and the text three more): the records keep what fits, cut between
// letters. Each as "plot TITLE", or "plot TITLE: TEXT", once.
std::vector<std::string> PlotTextsCut(const TMPR& plot);

}  // namespace kyv
