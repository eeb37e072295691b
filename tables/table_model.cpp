// The table store: the four kinds of tables, their tabs and displayed
// state, and the 643-byte image of an entry that model files keep.

#include "tables/table_model.h"

#include <cstring>

#include "core/byte_io.h"
#include "core/opcodes.h"
#include "core/text_helpers.h"
#include "model/lookup_files.h"
#include "model/model_views.h"
#include "model/program_units.h"
#include "tables/table_cells.h"

namespace kyv {

TTableState Tables;
TTableViewHooks TableViewHooks;

int32_t TableKindToWindowSlot(int32_t kind) {
  switch (kind) {
    case tkParametric: return 4;
    case tkLookup: return 6;
    case tkArrays: return 8;
    case tkIntegral: return 10;
    default: return 0;
  }
}

int32_t WindowSlotToTableKind(int32_t slot) {
  switch (slot) {
    case 4: return tkParametric;
    case 6: return tkLookup;
    case 8: return tkArrays;
    case 10: return tkIntegral;
    default: return 0;
  }
}

// ---- The entry's image ----------------------------------------------------------

namespace {

// Field offsets of the 643-byte image.
enum : int {
  kOffTabNumber = 0,
  kOffRowCount = 4,
  kOffColCount = 8,
  kOffGridRowCount = 12,
  kOffGridColCount = 16,
  kOffSumRows = 20,
  kOffLeftCol = 24,
  kOffTopRow = 28,
  kOffWindowHeight = 32,
  kOffWindowWidth = 36,
  kOffName = 48,
  kOffSourceFile = 304,
  kOffRowInfoCount = 560,
  kOffSelection = 568,
  kOffEditCol = 584,
  kOffEditRow = 588,
  kOffFirstRun = 603,
  kOffLastRun = 607,
  kOffSourceFileDate = 611,
};

void PutI32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t GetI32(const uint8_t* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(u);
}

// A String[255]: the length byte and the text as stored (StoredText); the
// bytes after the text keep what the image held. What does not fit is left
// off between letters.
void PutString255(uint8_t* p, const std::string& text) {
  const std::string stored = StoredTextWithin(text, 255);
  p[0] = static_cast<uint8_t>(stored.size());
  std::memcpy(p + 1, stored.data(), stored.size());
}

std::string GetString255(const uint8_t* p) {
  return TextOfStored(std::string_view(reinterpret_cast<const char*>(p + 1), p[0]));
}

}  // namespace

std::array<uint8_t, TTableEntry::kImageSize> WriteTableEntryImage(const TTableEntry& e) {
  std::array<uint8_t, TTableEntry::kImageSize> image = e.Image;
  uint8_t* p = image.data();
  PutI32(p + kOffTabNumber, e.TabNumber);
  PutI32(p + kOffRowCount, e.RowCount);
  PutI32(p + kOffColCount, e.ColCount);
  PutI32(p + kOffGridRowCount, e.GridRowCount);
  PutI32(p + kOffGridColCount, e.GridColCount);
  PutI32(p + kOffSumRows, e.SumRows);
  PutI32(p + kOffLeftCol, e.LeftCol);
  PutI32(p + kOffTopRow, e.TopRow);
  PutI32(p + kOffWindowHeight, e.WindowHeight);
  PutI32(p + kOffWindowWidth, e.WindowWidth);
  PutString255(p + kOffName, e.Name);
  PutString255(p + kOffSourceFile, e.SourceFile);
  // An entry read from a file gets its rows with the body; until then the
  // count it was read with stands.
  if (!e.RowInfo.empty()) PutI32(p + kOffRowInfoCount, e.RowInfoCount());
  for (int i = 0; i < 4; ++i) PutI32(p + kOffSelection + 4 * i, e.Selection[i]);
  PutI32(p + kOffEditCol, e.EditCol);
  PutI32(p + kOffEditRow, e.EditRow);
  PutI32(p + kOffFirstRun, e.FirstRun);
  PutI32(p + kOffLastRun, e.LastRun);
  static_assert(sizeof(double) == 8);
  std::memcpy(p + kOffSourceFileDate, &e.SourceFileDate, 8);
  return image;
}

void ReadTableEntryImage(const uint8_t* p, TTableEntry& e) {
  std::memcpy(e.Image.data(), p, TTableEntry::kImageSize);
  e.TabNumber = GetI32(p + kOffTabNumber);
  e.RowCount = GetI32(p + kOffRowCount);
  e.ColCount = GetI32(p + kOffColCount);
  e.GridRowCount = GetI32(p + kOffGridRowCount);
  e.GridColCount = GetI32(p + kOffGridColCount);
  e.SumRows = GetI32(p + kOffSumRows);
  e.LeftCol = GetI32(p + kOffLeftCol);
  e.TopRow = GetI32(p + kOffTopRow);
  e.WindowHeight = GetI32(p + kOffWindowHeight);
  e.WindowWidth = GetI32(p + kOffWindowWidth);
  e.Name = GetString255(p + kOffName);
  e.SourceFile = GetString255(p + kOffSourceFile);
  // The row information itself comes with the table's body; its count in
  // the image is only what the writer had.
  for (int i = 0; i < 4; ++i) e.Selection[i] = GetI32(p + kOffSelection + 4 * i);
  e.EditCol = GetI32(p + kOffEditCol);
  e.EditRow = GetI32(p + kOffEditRow);
  e.FirstRun = GetI32(p + kOffFirstRun);
  e.LastRun = GetI32(p + kOffLastRun);
  std::memcpy(&e.SourceFileDate, p + kOffSourceFileDate, 8);
}

// ---- Names and the reset ---------------------------------------------------------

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

std::vector<bool> ModelVariableMarks(const TProgramUnit& unit) {
  const int32_t n = unit.VariableCount();
  std::vector<bool> marks(n, false);
  for (int32_t i = 1; i <= n; ++i) marks[i - 1] = unit.Variable(i).Order != 0;
  for (const auto& table : Tables.List(tkParametric))
    if (table)
      for (const auto& column : table->Columns)
        if (column && column->Variable >= 1 && column->Variable <= n) marks[column->Variable - 1] = true;
  return marks;
}

void DisposeTableWindows() {
  for (int32_t kind = tkParametric; kind <= tkIntegral; ++kind) DisposeAll(kind);
  for (auto& list : Tables.TableLists) list.clear();
  ModelViews().DisposeTableWindows();
}

}  // namespace kyv
