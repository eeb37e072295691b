// The lookup functions at run time that read Lookup tabs and lookup files.

#include <cmath>
#include <string>
#include <string_view>

#include "compiler/lookup_sources.h"
#include "core/errors.h"
#include "core/text_helpers.h"
#include "model/program_units.h"
#include "solver/evaluation.h"
#include "tables/table_model.h"

namespace kyv {

namespace {
constexpr int32_t kErrRowCountArgument = 581;
constexpr int64_t kStringVariableOffset = 10000;
constexpr int64_t kStringConstantLimit = 20000;

std::string_view TrimmedName(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}
}  // namespace

Extended LookupRowCount(TEvaluation& ev, Extended x) {
  // A string variable's number plus 10000 stands for the text it holds.
  const int64_t code = std::llround(x);
  if (code > kStringVariableOffset && code < kStringConstantLimit) {
    const int32_t index = static_cast<int32_t>(code - kStringVariableOffset);
    if (!ev.Unit || index > ev.Unit->VariableCount()) {
      ev.StopWith(kErrRowCountArgument);
      return kStoppedAtOnce;
    }
    x = ev.Unit->Variable(index).Value;
  }
  bool found = false;
  const std::string& text = StringOnStack(x, found);
  if (!found) {
    ev.StopWith(kErrRowCountArgument);
    return kStoppedAtOnce;
  }
  const std::string name = UpperCase(std::string(TrimmedName(text)));
  if (const int32_t tab = FindLookupTableTab(name); tab != 0) {
    const auto& tabs = Tables.List(tkLookup);
    const std::size_t at = static_cast<std::size_t>(~tab);
    return at < tabs.size() && tabs[at] ? tabs[at]->RowCount : 0;
  }
  TLookupFile* file = nullptr;
  // A name that is neither a tab nor a readable file counts no rows.
  const TErrorState before = Err;
  OpenLookupSource(std::string(TrimmedName(text)), &file);
  Err = before;
  return file ? file->RowCount : 0;
}

}  // namespace kyv
