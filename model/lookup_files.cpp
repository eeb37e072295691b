// The list of loaded lookup files that table functions and lookup calls share,
// each kept under a number that compiled equations use.

#include "model/lookup_files.h"

#include <algorithm>

#include "core/opcodes.h"
#include "core/text_helpers.h"
#include "model/equation_record.h"
#include "model/program_units.h"

namespace kyv {

// Owns every loaded file through a unique_ptr, so the reference AddLookupFile returns stays good
// while the list grows, until PurgeLookupFiles erases that file. Both searches scan from the front
// and return null when nothing matches. A purge leaves NextNumber alone, so a code compiled for a
// purged file finds null and not a later file.
TLookupFileState LookupFiles;

namespace {

std::string WithDefaultExtension(std::string_view name) {
  std::string upper = UpperCase(name);
  auto slash = upper.find_last_of("/\\");
  std::string_view base = slash == std::string::npos ? std::string_view(upper)
                                                     : std::string_view(upper).substr(slash + 1);
  // Only the base name is searched for a dot: "runs.v2/steam" has one in its folder and still
  // becomes "RUNS.V2/STEAM.LKT".
  if (base.find('.') == std::string_view::npos) upper += ".LKT";
  return upper;
}

std::string BaseName(std::string_view path) {
  auto slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

TLookupFile& AddLookupFile(std::string path) {
  auto file = std::make_unique<TLookupFile>();
  file->Path = std::move(path);
  file->Number = LookupFiles.NextNumber++;
  LookupFiles.LookupFileList.push_back(std::move(file));
  return *LookupFiles.LookupFileList.back();
}

TLookupFile* FindLookupFileByCode(int32_t code) {
  for (const auto& file : LookupFiles.LookupFileList)
    if (file->Number == code) return file.get();
  return nullptr;
}

TLookupFile* FindLoadedLookupFile(std::string_view name) {
  std::string wanted = WithDefaultExtension(name);
  for (const auto& file : LookupFiles.LookupFileList) {
    std::string path = UpperCase(file->Path);
    // A name with a folder can match only the whole path, since no base name holds a slash. Of two
    // files with the same base name, the one loaded first wins.
    if (path == wanted || UpperCase(BaseName(path)) == wanted) return file.get();
  }
  return nullptr;
}

void PurgeLookupFiles(bool alsoEquationTexts) {
  auto& list = LookupFiles.LookupFileList;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](const auto& file) { return !file->FromLibrary; }),
             list.end());
  if (!alsoEquationTexts || !Model.MainProgramUnit) return;
  for (TEquationRecord* e = Model.MainProgramUnit->FirstEquation.get(); e; e = e->Next.get()) {
    bool readsTables = false;
    ForEachCode(*e, [&](int32_t code, int32_t) {
      // The test relies on the lookup opcodes being numbered without a gap; a new one outside this
      // range would leave its equation's text in place.
      readsTables |= code >= op::kLookup && code <= op::kLookupRow;
    });
    if (readsTables) e->Text.clear();
  }
}

}  // namespace kyv
