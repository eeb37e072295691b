#include "tables/table_model.h"

namespace kyv {

TTableState Tables;

}  // namespace kyv
