// Writes and reads the table body shared by model files, lookup files and
// stored tables, and the tables section of the model file.

#include "files/table_body.h"

#include <algorithm>
#include <string>

#include "core/byte_io.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/startup_state.h"
#include "core/string_values.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "files/model_file.h"
#include "files/read_failure.h"
#include "model/lookup_files.h"
#include "model/program_units.h"
#include "model/variables.h"
#include "tables/table_body_reader.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Turns tables into bytes and back, field by field, so writer and reader must keep the same order:
// column count, row count, row formats, variable numbers or array index, then per column the name
// field, values, entry marks, format bytes and cell texts. The signs of the two counts say whether
// texts and row formats are present. WriteTables and ReadTables put a list around these bodies,
// with an image of each tab's entry for Parametric and Lookup tables. The reader takes the head
// first, has NewTable make the table, and fills the shown table column by column.
constexpr int32_t kDefaultColumnWidth = 90;
constexpr int32_t kMinColumnWidth = 20;
constexpr int32_t kMaxColumnWidth = 250;
constexpr std::size_t kNameRoom = 30;
constexpr std::size_t kStringHeaderRoom = 15;
constexpr Extended kEmptyCellsFrom = 4.72L;
constexpr int32_t kMaxCount = 32767;

// A Parametric column takes its type from the main program's variable, and counts as numeric when
// its variable number is out of range. The other kinds carry the type in their format style, where
// 4 means text; ReadTableBody applies the same test.
bool ColumnHoldsStrings(int32_t kind, const TTableColumn& c) {
  if (kind == tkParametric) {
    const TProgramUnit* main = Model.MainProgramUnit;
    return main && c.Variable >= 1 && c.Variable <= main->VariableCount() &&
           main->Variable(c.Variable).IsString;
  }
  return c.FormatStyle == 4;
}

// Packs heading, width and colour into one field, which ParseNameField takes apart again. Heading
// "T", width 90 and colour 3 become four bytes: T, line feed, 90, 3. A width outside 20 to 250 is
// stored as 90.
std::string NameField(const TTableColumn& c) {
  std::string name = StoredTextWithin(c.Header, kNameRoom);
  // Line feed, width and colour take 3 of the 30 bytes. A heading of 28 bytes or more therefore
  // goes without its width and comes back 90 wide; at 30 bytes there is no room for the colour
  // either.
  if (name.size() <= 27) {
    int32_t width = c.Width >= kMinColumnWidth && c.Width <= kMaxColumnWidth ? c.Width
                                                                            : kDefaultColumnWidth;
    name += '\n';
    name += static_cast<char>(width);
  }
  if (c.Colour >= 1 && c.Colour <= 7) name += static_cast<char>(c.Colour);
  return CutText(name, kNameRoom);
}

// The name field as read: the width after a line feed, a colour index as
// the last character, the rest the name.
void ParseNameField(std::string field, int32_t& width, int32_t& colour, std::string& name,
                    bool ctrlHeld) {
  width = kDefaultColumnWidth;
  colour = 0;
  // The width byte leaves the field together with the line feed even when its value is not used.
  // This has to precede the colour test, or a last byte of 1 to 7 meant as a width would be taken
  // for a colour.
  if (auto lf = field.find('\n'); lf != std::string::npos) {
    if (lf + 1 < field.size()) {
      // Without the unsigned cast a width of 200 would read as -56 where char is signed, and fall
      // back to the default.
      const int32_t w = static_cast<uint8_t>(field[lf + 1]);
      if (w >= kMinColumnWidth && w <= kMaxColumnWidth && !ctrlHeld) width = w;
      field.erase(lf, 2);
    } else {
      field.erase(lf, 1);
    }
  }
  while (!field.empty() && field.back() == '\0') field.pop_back();
  if (!field.empty() && field.back() >= 1 && field.back() <= 7) {
    colour = field.back();
    field.pop_back();
  }
  name = field;
}

// A hook that is not set counts as the key being up. With the key down the reader ignores stored
// widths and clears the row formats of Parametric tables.
bool CtrlHeld() { return StartupHooks.CtrlKeyDown && StartupHooks.CtrlKeyDown(); }

const char* KindName(int32_t kind) {
  switch (kind) {
    case tkParametric: return "Parametric";
    case tkLookup: return "Lookup";
    default: return "Arrays";
  }
}

// A longer text than the cell's length byte counts is not cut quietly: the
// save is refused, naming the cell.
void WriteCellString(TByteWriter& w, Extended value, int32_t row, int32_t column, const std::string& table) {
  constexpr std::size_t kTextRoom = 255;
  std::string whole;
  // The cell's value is the number of a string, counted from 1. A value outside that range is
  // written as an empty text.
  if (value >= 1 && value <= StringValueCount())
    whole = WholeStringValue(static_cast<int32_t>(value));
  std::string text = StoredText(whole);
  if (text.size() > kTextRoom) {
    // Said in letters, as the user counts them: how many this text has and
    // how many of them the cell's room holds.
    w.NoteOverflow("the length of the text in row " + std::to_string(row) + ", column " +
                       std::to_string(column) + " of the " + table,
                   static_cast<int64_t>(TextCharacterCount(whole)),
                   static_cast<int64_t>(StoredCharactersFitting(whole, kTextRoom)));
    // Keeps the length within its one byte; the overflow noted above is what makes StoreTable give
    // up the save.
    text.resize(kTextRoom);
  }
  // The integer counts the length byte as well: "abc" goes out as 4, then 3, then the three
  // letters.
  w.I32(static_cast<int32_t>(text.size()) + 1);
  w.U8(static_cast<uint8_t>(text.size()));
  w.Raw(text);
}

}  // namespace

void WriteTableBodyOf(TByteWriter& w, int32_t slot, const TTableEntry& table, int32_t rows,
                      int32_t columns, const std::vector<int16_t>& renumber) {
  const int32_t kind = WindowSlotToTableKind(slot);
  const int32_t n = std::max<int32_t>(std::min<int32_t>(columns, static_cast<int32_t>(table.Columns.size())), 0);
  const int32_t r = std::max<int32_t>(rows, 0);
  // Both counts are int16 with the sign as a flag: a larger table cannot be stored.
  const std::string name = std::string(KindName(kind)) + " table " + table.Name;
  if (n > kMaxCount) w.NoteOverflow("the number of columns of the " + name, n, kMaxCount);
  if (r > kMaxCount) w.NoteOverflow("the number of rows of the " + name, r, kMaxCount);
  // An overflow noted earlier in the same writer ends the body here too, with none of its bytes
  // written.
  if (w.Overflow()) return;
  bool strings = false;
  for (int32_t i = 0; i < n; ++i) strings = strings || ColumnHoldsStrings(kind, *table.Columns[i]);
  // A Lookup heading is the name LOOKUP finds a column by: one its field
  // cannot hold whole is refused, not stored as another name.
  if (kind == tkLookup)
    for (int32_t i = 0; i < n; ++i) {
      const std::string& header = table.Columns[i]->Header;
      if (StoredText(header).size() > kNameRoom)
        w.NoteOverflow(
            "the length of the heading of column " + std::to_string(i + 1) + " of the " + name,
            static_cast<int64_t>(TextCharacterCount(header)),
            static_cast<int64_t>(StoredCharactersFitting(header, kNameRoom)));
    }
  if (w.Overflow()) return;
  // Four columns, one of them with strings, go out as -4. With no columns `strings` stays false,
  // so 0 needs no flag, and both writer and reader end the body there.
  w.I16(static_cast<int16_t>(strings ? -n : n));
  if (strings) w.ShortString("T" + Startup.VersionText, kStringHeaderRoom);
  if (n == 0) return;

  auto rowInfo = [&](int32_t i) {
    return i < table.RowInfoCount() ? table.RowInfo[i] : TRowInfo{};
  };
  bool formats = false;
  // One row with a border or a colour other than -1 is enough to store the formats of the whole
  // table: ten rows then go out as -10, followed by ten records.
  for (int32_t i = 0; i < r; ++i) formats = formats || rowInfo(i).Border || rowInfo(i).Colour != -1;
  w.I16(static_cast<int16_t>(formats ? -r : r));
  if (formats)
    for (int32_t i = 0; i < r; ++i) {
      w.U8(rowInfo(i).Border);
      w.U8(rowInfo(i).Spare);
      w.I16(rowInfo(i).Colour);
    }
  if (kind == tkParametric) {
    for (int32_t i = 0; i < n; ++i) {
      int32_t v = table.Columns[i]->Variable;
      // The list is indexed by the old number less one: with {1, 0, 2}, variable 3 is written as
      // 2. Numbers beyond the list stay as they are.
      if (!renumber.empty() && v >= 1 && v <= static_cast<int32_t>(renumber.size()))
        v = renumber[v - 1];
      w.I16(static_cast<int16_t>(v));
    }
  } else if (kind == tkArrays) {
    w.I16(static_cast<int16_t>(Tables.LowestArrayIndex));
  }
  for (int32_t i = 0; i < n; ++i) {
    const TTableColumn& c = *table.Columns[i];
    w.ShortString(NameField(c), kNameRoom);
    // Short columns are filled up with EmptyValue, and their entry marks with 0, because the
    // reader takes exactly as many of each as the row count says.
    auto value = [&](int32_t row) { return row < c.ValueCount() ? c.Values[row] : EmptyValue; };
    for (int32_t row = 0; row < r; ++row) w.Ext(value(row));
    for (int32_t row = 0; row < r; ++row)
      w.U8(row < static_cast<int32_t>(c.Entered.size()) ? c.Entered[row] : 0);
    if (kind != tkParametric) {
      w.U8(c.FormatStyle);
      w.U8(c.FormatDigits);
      w.U8(c.FormatFlags);
    }
    // The texts follow the format bytes because the reader learns from the style, outside
    // Parametric tables, whether texts come next.
    if (strings && ColumnHoldsStrings(kind, c))
      for (int32_t row = 0; row < r; ++row)
        WriteCellString(w, value(row), row + 1, i + 1, name);
  }
}

void WriteTableBody(TByteWriter& w, int32_t slot, const std::vector<int16_t>& renumber) {
  const int32_t kind = WindowSlotToTableKind(slot);
  const TTableDisplay& d = Tables.Display(kind);
  // Writes a column count of 0, which ReadTableBody accepts as a body that makes no table.
  if (!d.Exists || !d.Shown) {
    w.I16(0);
    return;
  }
  WriteTableBodyOf(w, slot, *d.Shown, Tables.TableRows[kind], Tables.TableCols[kind], renumber);
}

// The mode selects the use of the body. kBodyToLookupRecord fills `target` and makes no tab; a
// positive window slot makes a tab and keeps the stored variable numbers; a negative one finds the
// variables by heading, for a table that may come from another model. An empty body returns true
// with nothing made, so callers that need the new table must check for it.
bool ReadTableBody(TByteReader& r, int32_t mode, TLookupFile* target, Extended version) {
  TTableBodyHead head;
  if (!ReadTableBodyHead(r, head)) return FailRead();
  if (head.Columns == 0) return true;
  const int32_t n = head.Columns;
  const int32_t rows = head.Rows;
  const bool strings = head.Strings;
  const bool formats = !head.RowInfo.empty();
  std::vector<TRowInfo>& rowInfo = head.RowInfo;

  if (mode == kBodyToLookupRecord) {
    if (!target || !ReadLookupColumns(r, head, *target)) return FailRead();
    return true;
  }

  const int32_t slot = mode < 0 ? -mode : mode;
  const int32_t kind = WindowSlotToTableKind(slot);
  if (kind < tkParametric || kind > tkArrays) return FailRead();
  if (kind == tkArrays) Tables.LowestArrayIndex = r.I16();
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return FailRead();
  std::vector<int16_t> variables;
  if (kind == tkParametric) {
    // Columns start out on variables 1 to n, so the model needs at least n of them. With 3
    // variables and 5 columns, "!3" and "!4" are added; the heading test below then moves columns
    // to the variables they name.
    if (mode < 0)
      while (main->VariableCount() < n)
        if (AddVariable("!" + std::to_string(main->VariableCount())) == 0) return false;
    variables.resize(n);
    // Read in both modes to keep the stream in step, though a negative mode replaces the numbers
    // at once.
    for (auto& v : variables) v = r.I16();
    if (mode < 0)
      for (int32_t i = 0; i < n; ++i) variables[i] = static_cast<int16_t>(i + 1);
    // These numbers index the variable list below, so a bad one is refused before a table is made.
    for (int16_t v : variables)
      if (v < 1 || v > main->VariableCount()) return FailRead();
    Tables.ParametricVariables = variables;
    // The full table for now; ReadTables puts the stored range in its place when the file has
    // entry images.
    Tables.ParametricRunRange = {1, rows};
  }
  if (!r.Ok()) return FailRead();
  Tables.NewTableKind = kind;
  if (!NewTable(kind, rows, n, "", variables)) {
    // A reason NewTable left pending is passed on; 368 is set only when there is none.
    if (Err.CalcErrorCode == 0) return FailRead();
    return false;
  }
  TTableDisplay& d = Tables.Display(kind);
  TTableEntry& table = *d.Shown;
  const bool ctrl = CtrlHeld();
  if (formats) {
    table.RowInfo.resize(std::max<std::size_t>(table.RowInfo.size(), rows));
    for (int32_t i = 0; i < rows; ++i) {
      TRowInfo info = rowInfo[i];
      // Parametric rows with a colour above 32 or a border above 1 lose their format instead of
      // failing the file.
      if (kind == tkParametric && (info.Colour > 32 || info.Border > 1 || ctrl)) info = {0, 0, 0};
      table.RowInfo[i] = info;
    }
  }
  for (int32_t i = 0; i < n && i < static_cast<int32_t>(table.Columns.size()); ++i) {
    TTableColumn& c = *table.Columns[i];
    if (kind == tkParametric) c.Variable = variables[i];
    int32_t width = 0, colour = 0;
    std::string name;
    ParseNameField(r.ShortString(kNameRoom), width, colour, name, ctrl);
    name = TextOfStored(name);
    // An Arrays column keeps the width it was made with.
    if (kind != tkArrays) c.Width = width;
    c.Colour = colour;
    c.Header = name;
    // The column sits on variable i + 1 so far. If its heading names another, that variable is
    // found or added and the column takes over its number and format. The number is looked up in
    // the main program, which is why that is made the current unit first.
    if (mode < 0 && UpperCase(name) != main->Variable(c.Variable).UpperName) {
      Model.CurrentProgramUnit = main;
      const int32_t v = FindOrAddVariable(name, 0);
      if (v <= 0) return false;
      c.Variable = v;
      Tables.ParametricVariables[i] = static_cast<int16_t>(v);
      const TVariableRecord& var = main->Variable(v);
      c.FormatStyle = var.Format;
      c.FormatDigits = static_cast<uint8_t>(var.Digits);
    }
    if (c.ValueCount() < rows) c.Values.resize(rows, EmptyValue);
    if (static_cast<int32_t>(c.Entered.size()) < rows) c.Entered.resize(rows, 0);
    for (int32_t row = 0; row < rows; ++row) c.Values[row] = r.Ext();
    for (int32_t row = 0; row < rows; ++row) c.Entered[row] = r.U8();
    if (kind != tkParametric) {
      c.FormatStyle = r.U8();
      c.FormatDigits = r.U8();
      c.FormatFlags = r.U8();
      c.IsString = c.FormatStyle == 4 ? 1 : 0;
    } else {
      // Parametric columns have no format bytes in the file. The type comes from the variable, so
      // c.Variable must be settled before this point.
      c.IsString = main->Variable(c.Variable).IsString;
    }
    // Both conditions mirror the writer. Reading texts that are not there would consume the next
    // column's name field.
    if (c.IsString && strings)
      for (int32_t row = 0; row < rows; ++row) {
        std::string text;
        if (!ReadCellString(r, text)) return FailRead();
        // An empty cell is written as an empty string; its value says which.
        if (text.empty() && c.Values[row] == EmptyValue) continue;
        // The value in the file was a string number at the time of writing; it is replaced by the
        // one this text has now.
        c.Values[row] = StoreExactStringValue(text);
      }
    if (version < kEmptyCellsFrom)
      for (int32_t row = 0; row < rows; ++row)
        if (c.Values[row] == kOldEmptyCell) c.Values[row] = EmptyValue;
    // One check covers the column's numbers, marks and format bytes.
    if (!r.Ok()) return FailRead();
  }
  if (kind == tkParametric && Options.TableSumRow)
    for (int32_t i = 1; i <= n; ++i) FillSumAvg(i);
  return true;
}

int32_t ReadLookupTableFile(const std::string& bytes, const std::string& fileName) {
  // The name is put back by hand at the single exit. A return added in between would leave later
  // refusals naming the lookup file.
  const std::string reading = ModelFileBeingRead;
  ModelFileBeingRead = fileName;
  TByteReader r(bytes);
  r.Raw(16);
  const auto& list = Tables.List(tkLookup);
  const std::size_t before = list.size();
  // A damaged file is refused whole, before any table is made of it.
  const std::string damage = LookupFileDamage(bytes);
  // Version 1.0 lies below 4.72, so old empty marks are converted whatever version wrote the file.
  bool read = damage.empty() ? ReadTableBody(r, 6, nullptr, 1.0L) : FailRead(damage);
  // An empty body succeeds without adding a table, and list.back() would then be an older one.
  if (read && list.size() > before) {
    const int16_t left = r.I16(), top = r.I16(), right = r.I16(), bottom = r.I16();
    if (!r.Ok()) {
      read = FailRead();
    } else {
      TTableEntry& table = *list.back();
      table.WindowWidth = right - left;
      table.WindowHeight = bottom - top;
    }
  }
  ModelFileBeingRead = reading;
  return read ? 1 : 0;
}

// Parametric and Lookup tables go out as a list: count, flag 1, current tab, then an entry image
// and a body per tab. Arrays are written as a single body with flag 0 and no image. A kind that is
// not shown, and Integral in any case, is just a count of 0.
void WriteTables(TByteWriter& w, int32_t kind, const std::vector<int16_t>& renumber) {
  TTableDisplay& d = Tables.Display(kind);
  const int32_t slot = TableKindToWindowSlot(kind);
  if (!d.Exists || !d.Shown || kind == tkIntegral) {
    w.I32(0);
    return;
  }
  if (kind == tkParametric || kind == tkLookup) {
    MultipleTableRefresh(kind);
    const auto& list = Tables.List(static_cast<TTableKind>(kind));
    w.I32(static_cast<int32_t>(list.size()));
    if (list.empty()) return;
    w.U8(1);
    w.I32(d.CurrentTab);
    for (const auto& entry : list) {
      auto image = WriteTableEntryImage(*entry);
      w.Raw(std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
      // Uses the entry's own counts, since those in Tables, which WriteTableBody passes, go with
      // the displayed table.
      WriteTableBodyOf(w, slot, *entry, entry->RowCount, entry->ColCount, renumber);
    }
    return;
  }
  w.I32(1);
  w.U8(0);
  w.I32(1);
  WriteTableBody(w, slot, renumber);
}

bool ReadTables(TByteReader& r, int32_t kind, Extended version) {
  const int32_t count = r.I32();
  if (!r.Ok() || count < 0) return FailRead();
  if (count == 0) return true;
  const bool entries = r.U8() != 0;
  const int32_t current = r.I32();
  const int32_t slot = TableKindToWindowSlot(kind);
  for (int32_t t = 0; t < count; ++t) {
    TTableEntry stored;
    if (entries) {
      // ReadTableEntryImage gets a bare pointer, so the full image must be there first.
      if (r.Remaining() < TTableEntry::kImageSize) return FailRead();
      ReadTableEntryImage(reinterpret_cast<const uint8_t*>(r.Raw(TTableEntry::kImageSize).data()),
                          stored);
    }
    TTableDisplay& d = Tables.Display(kind);
    // Remembered to recognise a body that made no table; otherwise the stored entry would rename
    // the table shown before it.
    const TTableEntry* before = d.Exists ? d.Shown : nullptr;
    if (!ReadTableBody(r, slot, nullptr, version)) return false;
    if (!d.Exists || !d.Shown || d.Shown == before) continue;  // an empty body
    TTableEntry& e = *d.Shown;
    if (entries) {
      e.Name = stored.Name;
      e.LeftCol = stored.LeftCol;
      e.TopRow = stored.TopRow;
      e.SourceFile = stored.SourceFile;
      e.SourceFileDate = stored.SourceFileDate;
      MultipleTableRefresh(kind);
      if (kind == tkParametric) {
        e.FirstRun = stored.FirstRun;
        e.LastRun = stored.LastRun;
        Tables.ParametricRunRange = {stored.FirstRun, stored.LastRun};
      }
    } else {
      // Without entry images the file carries no tab names, so a fixed one is given.
      if (kind == tkParametric) e.Name = "Table 1";
      if (kind == tkLookup) e.Name = "Lookup 1";
      MultipleTableRefresh(kind);
    }
  }
  if (entries) {
    const auto& list = Tables.List(static_cast<TTableKind>(kind));
    // Chosen last, when the list is complete. A number outside the list is ignored.
    if (current >= 1 && current <= static_cast<int32_t>(list.size()))
      TabControl1Change(kind, current);
  }
  return true;
}

}  // namespace kyv
