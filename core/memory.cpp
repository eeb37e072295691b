// The out-of-memory report (message 75) that callers give instead of ending.

#include "core/memory.h"

#include "core/errors.h"

namespace kyv {

void ReportOutOfMemory() {
  Err.CalcErrorCode = kErrOutOfMemory;
  ShowMessageBox(GetMessageText(kErrOutOfMemory), 0, true);
}

}  // namespace kyv
