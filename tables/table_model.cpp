#include "tables/table_model.h"

#include "core/text_helpers.h"
#include "model/lookup_files.h"
#include "model/model_views.h"
#include "model/opcodes.h"

namespace kyv {

TTableState Tables;

int32_t CurrentTableCode(std::string_view name) {
  std::string upper = UpperCase(name);
  const auto& tabs = Tables.List(tkLookup);
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i] && UpperCase(tabs[i]->Name) == upper)
      return op::LookupTabCode(static_cast<int32_t>(i));
  if (upper == "PARAMETRIC") return op::kParametricTable;
  const TLookupFile* file = FindLoadedLookupFile(upper);
  return file ? file->Number : 0;
}


void DisposeTableWindows() {
  for (auto& list : Tables.TableLists) list.clear();
  ModelViews().DisposeTableWindows();
}

}  // namespace kyv
