/*
 * Leaves the out-of-memory error pending and shows its message box.
 */
#include "app/memory.h"

#include "app/errors.h"

namespace kyv {

void ReportOutOfMemory() {
  Err.CalcErrorCode = kErrOutOfMemory;
  ShowMessageBox(GetMessageText(kErrOutOfMemory), 0, true);
}

}  // namespace kyv
