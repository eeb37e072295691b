// The plots of a model file: per plot its curves with their data and error
// bars, its text items, drawing objects and plot descriptor, as the images
// of plot_records.h. The reader takes every layout back to the first plot
// files and repairs the fields that older versions lacked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_io.h"
#include "core/kyv_types.h"
#include "core/message_ids.h"

namespace kyv {

struct TMPR;

// olderLayout writes the layout that version 5.182 reads: the records cut
// to their older sizes and no size prefixes. renumber: the new variable
// numbers of a save that leaves variables out (empty: none); the columns
// of Parametric and Integral curves and the variables of text items follow it.
void WritePlots(TByteWriter& w, bool olderLayout = false, const std::vector<int16_t>& renumber = {});
void WritePlot(TByteWriter& w, const TMPR& plot, bool olderLayout = false,
               const std::vector<int16_t>& renumber = {});

// Empties the plot list and reads the section. False, with CalcErrorCode
// set, when the section does not fit the file.
bool ReadPlots(TByteReader& r, Extended version, bool letterHeader);

// The reader of model files: a plot that fails to read ends the section
// with message 368 ("plot k in " and the file name) shown at once and left
// pending; the plots before it are kept and the first is made current. A
// section cut or damaged before its first plot leaves 368 pending, unshown.
bool ReadPlotsChecked(TByteReader& r, Extended version, bool letterHeader,
                      const std::string& fileName);

}  // namespace kyv
