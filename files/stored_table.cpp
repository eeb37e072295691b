// The stored Parametric table ".PAR": Store Parametric Table writes it,
// Retrieve reads it back as a new tab.

#include "files/stored_table.h"

#include <cstdlib>
#include <filesystem>

#include "core/app_state.h"
#include "core/byte_io.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/startup_state.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "files/read_failure.h"
#include "files/table_body.h"
#include "platform/user_interface.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Writes the displayed Parametric table to a file of its own and reads such a file back into a new
// tab. Both directions keep one field order: version text, model name, four integers for the
// window's place, then the body that WriteTableBody and ReadTableBody handle. The writer builds
// the file in memory first; the reader accepts the header before it marks the model changed, asks
// the user or touches the tables.
constexpr int32_t kParametricSlot = 4;
// Slot 4 again, negated: the sign tells ReadTableBody to match columns to variables by heading
// instead of by the stored numbers.
constexpr int32_t kStoredTableMode = -4;

std::string FilePart(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// The version as a number; 0 with the 1-based position of the first
// character that does not belong to one.
std::size_t VersionError(const std::string& text, Extended& version) {
  bool point = false, digit = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') digit = true;
    else if (c == '.' && !point) point = true;
    else return i + 1;
  }
  // Without a digit the error lies past the end: "." gives 2 and an empty text gives 1.
  if (!digit) return text.size() + 1;
  version = std::strtold(text.c_str(), nullptr);
  return 0;
}

}  // namespace

std::string StoredTableName(const std::string& fileName) {
  const std::string name = FilePart(fileName);
  // The search runs on an upper-cased copy, the cut is made in the original, so the tab's name
  // keeps its case.
  const std::size_t at = UpperCase(name).find(".PAR");
  return at == std::string::npos ? name : name.substr(0, at);
}

bool StoreTable(const std::string& fileName, const std::string& modelFileName,
                const TStoredTablePlace& place) {
  TByteWriter w;
  w.ShortString(Startup.VersionText, 15);
  w.ShortString(StoredFieldBytes(UpperCase(TextFromPath(FilePart(modelFileName))), 255), 255);
  w.I32(place.Top);
  w.I32(place.Left);
  w.I32(place.Width);
  w.I32(place.Height);
  WriteTableBody(w, kParametricSlot);
  // RetrieveTable stops after the table body and does not read these zeros.
  for (int i = 0; i < 10; ++i) w.I32(0);
  // The writer notes what does not fit and goes on, so one check here, before the disk is touched,
  // covers the header and the body.
  if (const TFieldOverflow* overflow = w.Overflow()) {
    ShowMessageBox(FieldOverflowText(TextFromPath(fileName), *overflow), 0, true);
    return false;
  }
  if (WriteFileAtomically(fileName, w.Bytes())) return true;
  ShowMessageBox(CatalogueTextWith(kErrWritingFile, TextFromPath(fileName)), 0, true);
  return false;
}

bool RetrieveTable(const std::string& fileName, const std::string& modelFileName,
                   TStoredTablePlace& place) {
  std::string bytes;
  if (!ReadWholeFile(fileName, bytes)) {
    SetError(kErrFileNotFound, TextFromPath(fileName));
    ShowMessageBox(GetMessageText(kErrFileNotFound), 0, true);
    return false;
  }
  // The refusals of the readers name this file, not the model.
  const std::string modelBeingRead = ModelFileBeingRead;
  ModelFileBeingRead = fileName;
  // Puts the old name back on each return below. It needs modelBeingRead to be a copy, as the
  // global is overwritten.
  struct TRestore {
    const std::string& name;
    ~TRestore() { ModelFileBeingRead = name; }
  } restore{modelBeingRead};
  TByteReader r(bytes);
  const std::string versionText = r.ShortString(15);
  if (!r.Ok()) return FailRead();
  Extended version = 0;
  if (const std::size_t bad = VersionError(versionText, version); bad != 0) {
    SetError(kErrIllegalCharacter, std::to_string(bad), versionText, TextFromPath(fileName));
    ShowMessageBox(GetMessageText(kErrIllegalCharacter), 0, true);
    return false;
  }
  const std::string storedModel = Cp1252ToUtf8(r.ShortString(255));
  TStoredTablePlace stored;
  stored.Top = r.I32();
  stored.Left = r.I32();
  stored.Width = r.I32();
  stored.Height = r.I32();
  // A header cut short is refused before the question on the model's name.
  if (!r.Ok()) return FailRead();
  AppState.ModelSaved = false;
  if (UpperCase(storedModel) != UpperCase(TextFromPath(FilePart(modelFileName))) &&
      ShowMessageBox(GetMessageText(kMsgOtherModel), 6, false) != platform::mrYes)
    return false;
  // Set before the body is read, so the caller's place has changed even when the body then fails.
  place = stored;
  if (!ReadTableBody(r, kStoredTableMode, nullptr, version)) return false;
  TTableDisplay& d = Tables.Display(tkParametric);
  if (d.Shown) d.Shown->Name = StoredTableName(TextFromPath(fileName));
  MultipleTableRefresh(tkParametric);
  // The tab was made before the table had its name.
  if (TableViewHooks.TableLoaded) TableViewHooks.TableLoaded(tkParametric);
  return true;
}

}  // namespace kyv
