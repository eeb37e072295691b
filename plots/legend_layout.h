// Where the legend of an x-y plot goes: the column of legend entries is moved
// off the curves, markers and other text. The plot setup uses it after it
// adds curves with legend entries.
#pragma once

#include "plots/plot_model.h"

namespace kyv {

// Moves the column of legend entries (the text items with a legend curve
// that stand at the left of the first one) to the place inside the frame
// nearest to where it stands that covers no curve, marker or other text
// item; where no place is free, to the one that covers least. A column that
// covers nothing stays.
void PlaceLegend(TMPR& plot);

}  // namespace kyv
