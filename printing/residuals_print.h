// The Residuals window's rows on the pages of the active print job: each
// piece at its column, the bold marks switching to the bold print font.
#pragma once

namespace kyv {

struct TResidualsReport;

// Prints the report from the job's current line on; stops when the
// preview is left.
void PrintResidualsReport(const TResidualsReport& report);

}  // namespace kyv
