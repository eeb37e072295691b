#pragma once
// The plots of a model file: per plot its curves with their data and error
// bars, its text items, drawing objects and plot descriptor, as the images
// of plot_records.h. The reader takes every layout back to the first plot
// files and repairs the fields that older versions lacked.

#include "core/byte_io.h"
#include "core/kyv_types.h"

namespace kyv {

struct TMPR;

// olderLayout writes the layout that version 5.182 reads: the records cut
// to their older sizes and no size prefixes.
void WritePlots(TByteWriter& w, bool olderLayout = false);
void WritePlot(TByteWriter& w, const TMPR& plot, bool olderLayout = false);

// Empties the plot list and reads the section. False, with CalcErrorCode
// set, when the section does not fit the file.
bool ReadPlots(TByteReader& r, Extended version, bool letterHeader);

}  // namespace kyv
