// The default variable information per initial letter that new variables take.

#include "core/default_var_info.h"

namespace kyv {

TDefaultVarInfoTable DefaultVarInfoTable;
TDefaultVarInfoTable StoredDefaultVarInfo;

const TDefaultVarInfo& DefaultVarInfoFor(char initial) {
  char c = initial;
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (c < 'A' || c > 'Z') c = 'A';
  return DefaultVarInfoTable[c - 'A'];
}

}  // namespace kyv
