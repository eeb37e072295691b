// Builds the Arrays table from the arrays of the current program unit after a
// solution, keeping the format and place the user gave each column.

#include "tables/arrays_table.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/char_conventions.h"
#include "core/number_format.h"
#include "core/options.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/program_units.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Groups the array elements of the current program unit into columns and writes their values.
// BuildArraysTable notes the old table's columns, collects one descriptor per array pattern,
// replaces the table and calls FillArraysTable. The two passes share state in the variable
// records: ArrayMarker holds the parsed first index and ArrayNumber the column, with 0 for a
// variable that is no array element. Tables.LowestArrayIndex ties indices to rows, so a build has
// to come before a fill.
constexpr int16_t kIndexNotParsed = -32766;
// Lies above the 9900 limit in the sort below, which puts arrays the old table did not have behind
// the kept columns.
constexpr int32_t kNewArrayRank = 9999;

// One planned column. Units and format come from the first element met, and a matching old column
// then overrides the format, colour and rank.
struct TArrayDescriptor {
  std::string Pattern;    // X[i], Y[i,5]
  std::string Units;
  int32_t FirstVariable = 0;
  int32_t SortRank = 0;
  uint8_t FormatStyle = 3;
  uint8_t FormatDigits = 4;
  uint8_t FormatFlags = 0;
  int32_t Colour = 0;
};

// The end of an element's first index: the first list separator or "]".
std::size_t FirstIndexEnd(const std::string& name, std::size_t open) {
  const std::size_t end = name.find_first_of(std::string("]") + Chars.ListSeparator, open + 1);
  return end == std::string::npos ? name.size() : end;
}

// The first index of an element, parsed once and kept in the variable.
bool FirstIndex(TVariableRecord& v, std::size_t open, int32_t& index) {
  if (v.ArrayMarker == kIndexNotParsed) {
    const std::size_t end = FirstIndexEnd(v.Name, open);
    int32_t value = 0;
    bool ok = false;
    StrToIntChecked(v.Name.substr(open + 1, end - open - 1), value, ok);
    // The lower bound stays above kIndexNotParsed, so a stored index cannot be mistaken for the
    // mark, and both bounds fit int16_t. A rejected text leaves the mark in place and is parsed
    // again next time.
    if (!ok || value < -32765 || value > 32767) return false;
    v.ArrayMarker = static_cast<int16_t>(value);
  }
  index = v.ArrayMarker;
  return true;
}

// The key by which an element finds its column: the element name without
// its first index (X[3] gives X[], Y[2,5] gives Y[,5]), upper-cased.
std::string ElementKey(const std::string& name) {
  const std::string cut = CutToCharacters(name, 30);
  const std::size_t open = cut.find('[');
  if (open == std::string::npos) return UpperCase(cut);
  return UpperCase(cut.substr(0, open + 1) + cut.substr(FirstIndexEnd(cut, open)));
}

// The same key of a column: its name without the character after "[".
std::string ColumnKey(const std::string& header) {
  // The units follow a carriage return in the header and are no part of the key.
  std::string name = header.substr(0, header.find('\r'));
  const std::size_t open = name.find('[');
  // The pattern has the single character "i" here, so Y[i,5] becomes Y[,5], the key that
  // ElementKey makes from Y[2,5].
  if (open != std::string::npos && open + 1 < name.size()) name.erase(open + 1, 1);
  return UpperCase(name);
}

}  // namespace

void BuildArraysTable(bool show) {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  TTableDisplay& old = Tables.Display(tkArrays);
  const bool hadWindow = old.Exists && old.Shown;
  if (hadWindow) AppState.ModelSaved = false;

  // Columns of the old table by their pattern (the header up to its "]").
  std::unordered_map<std::string, const TTableColumn*> oldColumns;
  // Both maps must be used up before DisposeAll, since oldColumns points into the old table.
  std::unordered_map<std::string, int32_t> oldPositions;
  if (hadWindow) {
    int32_t position = 0;
    for (const auto& c : old.Shown->Columns) {
      ++position;
      const std::size_t close = c->Header.find(']');
      const std::string key =
          UpperCase(close == std::string::npos ? c->Header : c->Header.substr(0, close + 1));
      // When two old columns share a pattern, the first one keeps its place and format.
      if (!oldColumns.count(key)) {
        oldColumns[key] = c.get();
        oldPositions[key] = position;
      }
    }
  }

  std::vector<TArrayDescriptor> descriptors;
  std::unordered_map<std::string, std::size_t> byPattern;
  bool any = false;
  int32_t lowest = 0;
  int32_t highest = 0;
  if (unit) {
    for (int16_t number : unit->ListedOrder) {
      if (number < 1 || number > unit->VariableCount()) continue;
      TVariableRecord& v = unit->Variable(number);
      if (!v.Name.empty() && v.Name[0] == '@') continue;
      const std::size_t open = v.Name.find('[');
      int32_t index = 0;
      // FirstIndex runs last because it needs a valid bracket position. The 0 set here makes
      // FillArraysTable pass the variable by.
      if (open == std::string::npos || v.Attributes < 1 || !FirstIndex(v, open, index)) {
        v.ArrayNumber = 0;
        continue;
      }
      // The first element sets both bounds through any; otherwise the starting 0 would count as an
      // index and X[5] to X[7] would begin at row 0.
      if (!any || index < lowest) lowest = index;
      if (!any || index > highest) highest = index;
      any = true;
      const std::string pattern =
          v.Name.substr(0, open + 1) + "i" + v.Name.substr(FirstIndexEnd(v.Name, open));
      // Upper case joins x[1] and X[2] in one column, which shows the spelling met first.
      const std::string key = UpperCase(pattern);
      auto found = byPattern.find(key);
      if (found == byPattern.end()) {
        TArrayDescriptor d;
        d.Pattern = pattern;
        d.Units = v.Units;
        d.FirstVariable = number;
        // Without an old table the columns stand in the order in which their arrays are first
        // listed.
        d.SortRank = static_cast<int32_t>(descriptors.size()) + 1;
        d.FormatStyle = v.Format;
        d.FormatDigits = static_cast<uint8_t>(v.Digits);
        if (v.IsString) d.FormatStyle = kFormatString;
        if (hadWindow) {
          auto o = oldColumns.find(key);
          if (o != oldColumns.end()) {
            d.FormatStyle = o->second->FormatStyle;
            d.FormatDigits = o->second->FormatDigits;
            d.FormatFlags = o->second->FormatFlags;
            d.Colour = o->second->Colour;
            d.SortRank = oldPositions[key];
          } else {
            d.SortRank = kNewArrayRank;
          }
        }
        found = byPattern.emplace(key, descriptors.size()).first;
        descriptors.push_back(d);
      }
      // This number is provisional: a positive value marks the variable as an element, and
      // FillArraysTable replaces it with the final column.
      v.ArrayNumber = static_cast<int16_t>(std::min(descriptors[found->second].SortRank, 32767));
    }
  }
  Tables.LowestArrayIndex = lowest;

  // The old columns go here, after their formats and places were copied into the descriptors.
  // Without arrays the function ends with no table.
  DisposeAll(tkArrays);
  if (descriptors.empty()) return;
  // Indices missing in between still get a row: lowest 2 and highest 5 make 4 rows.
  Tables.TableRows[tkArrays] = highest - lowest + 1;
  Tables.TableCols[tkArrays] = static_cast<int32_t>(descriptors.size());

  std::stable_sort(descriptors.begin(), descriptors.end(),
                   [](const TArrayDescriptor& a, const TArrayDescriptor& b) {
                     // New arrays are ordered among themselves by pattern, the kept ones by old
                     // position.
                     if (a.SortRank > 9900 && b.SortRank > 9900) return a.Pattern < b.Pattern;
                     return a.SortRank < b.SortRank;
                   });
  if (!CreateTableWindow(tkArrays, "Arrays")) return;
  TTableEntry& table = *Tables.Display(tkArrays).Shown;
  for (std::size_t i = 0; i < descriptors.size() && i < table.Columns.size(); ++i) {
    const TArrayDescriptor& d = descriptors[i];
    TTableColumn& c = *table.Columns[i];
    // Numbers are given afresh after the sort, so old places 1 and 3 become columns 1 and 2 when
    // the array between them is gone.
    const int32_t number = static_cast<int32_t>(i) + 1;
    c.Header = d.Units.empty() ? d.Pattern : CutToCharacters(d.Pattern + "\r[" + d.Units + "]", 30);
    c.Variable = number;
    c.Number = number;
    c.FormatStyle = d.FormatStyle;
    c.FormatDigits = d.FormatDigits;
    c.FormatFlags = d.FormatFlags;
    c.Colour = d.Colour;
    c.IsString = d.FormatStyle == kFormatString ? 1 : 0;
  }
  FillArraysTable();
  AppState.ModelSaved = false;

  const bool bringForward = show && Options.UseArraysWindow;
  if (TableViewHooks.PlaceWindow) TableViewHooks.PlaceWindow(tkArrays, bringForward);
  if (bringForward && Automation.MacroRecording && TableViewHooks.AskSaveAppend) {
    std::string fileName;
    bool append = false;
    if (TableViewHooks.AskSaveAppend("Save Arrays Table Results in File", fileName, append) &&
        !fileName.empty())
      RecordMacroLine("SaveArrays " + RecordedFileItem(fileName) + (append ? "  /APPEND" : ""));
  }
}

void FillArraysTable() {
  TTableDisplay& d = Tables.Display(tkArrays);
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!d.Exists || !d.Shown || !unit) return;
  std::unordered_map<std::string, int32_t> columnOf;
  for (const auto& c : d.Shown->Columns) columnOf.emplace(ColumnKey(c->Header), c->Number);
  for (int16_t number : unit->ListedOrder) {
    if (number < 1 || number > unit->VariableCount()) continue;
    TVariableRecord& v = unit->Variable(number);
    // Variables that the build did not accept as array elements stop here.
    if (v.ArrayNumber <= 0) continue;
    auto found = columnOf.find(ElementKey(v.Name));
    if (found == columnOf.end()) continue;
    v.ArrayNumber = static_cast<int16_t>(found->second);
    // With a lowest index of 0, X[3] lands in row 4.
    const int32_t row = v.ArrayMarker - Tables.LowestArrayIndex + 1;
    SetmyCell(tkArrays, 0, tkArrays, 0, found->second, row, v.Value);
  }
  if (TableViewHooks.Repaint) TableViewHooks.Repaint(tkArrays);
}

}  // namespace kyv
