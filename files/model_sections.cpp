// Writes and reads the model file's sections of settings, variables, window
// layout, modules, uncertainty data and display settings.

#include "files/model_sections.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/stop_criteria.h"
#include "core/text_helpers.h"
#include "diagram/diagram_model.h"
#include "files/model_file.h"
#include "files/read_failure.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/solve_state.h"
#include "model/variable_lookup.h"
#include "plots/plot_model.h"
#include "solver/solve_table.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Characters that a name or units field holds after its length byte, so such a field takes 31
// bytes. In a variable record the units start at byte 77 and the source numbers therefore at byte
// 108.
constexpr std::size_t kNameRoom = 30;
// In files before version 4.72 a bound of this size or beyond stands for no bound; ReadVariables
// turns it into the infinite value.
constexpr Extended kOldLimit = 9E98L;

// Writes the low byte first whatever the machine's own byte order: 258 becomes 02 01 00 00. The
// shift works on the unsigned form, so negative numbers keep their bit pattern and GetI32At gets
// them back.
void PutI32At(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}
int32_t GetI32At(const uint8_t* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(u);
}
// Bytes after the text are left as they were, so a caller clears the field first if it is to go
// into a file. The length is one byte, hence `room` may not exceed 255.
void PutString(uint8_t* p, std::string_view text, std::size_t room) {
  const std::size_t n = std::min(text.size(), room);
  p[0] = static_cast<uint8_t>(n);
  std::memcpy(p + 1, text.data(), n);
}
// The stored length is clipped to the field's room, so a damaged length byte cannot make the read
// run on past the field.
std::string GetString(const uint8_t* p, std::size_t room) {
  return std::string(reinterpret_cast<const char*>(p + 1), std::min<std::size_t>(p[0], room));
}

// A name in its 30-byte field, in the stored form. A name too long for the
// field even so is left empty and told at the save: cut, it could be the
// name of another variable and hand that one these settings.
bool PutName(uint8_t* p, std::string_view name, std::string_view told) {
  const std::string stored = StoredText(name);
  const bool fits = stored.size() <= kNameRoom;
  PutString(p, fits ? std::string_view(stored) : std::string_view(), kNameRoom);
  if (!fits) ModelFile.NamesLeftOut.emplace_back(told);
  return fits;
}
// Units keep what fits of them, cut between letters, and are told too.
void PutUnits(uint8_t* p, std::string_view units, std::string_view name) {
  const std::string stored = StoredTextWithin(units, kNameRoom);
  PutString(p, stored, kNameRoom);
  if (stored.size() < StoredText(units).size())
    ModelFile.NamesLeftOut.push_back(std::string(name) + " [" + std::string(units) + "]");
}
std::string GetStored(const uint8_t* p) { return TextOfStored(GetString(p, kNameRoom)); }
std::string_view Bytes(const uint8_t* p, std::size_t n) {
  return std::string_view(reinterpret_cast<const char*>(p), n);
}

// An empty list means that nothing is renumbered. Otherwise a number outside the list becomes 0,
// as does a variable left out: with {1, 0, 2}, 3 gives 2, while 2 and 5 give 0.
int16_t Renumbered(int16_t v, const std::vector<int16_t>& renumber) {
  if (renumber.empty()) return v;
  return v >= 1 && v <= static_cast<int32_t>(renumber.size()) ? renumber[v - 1] : 0;
}

// Expects the name in upper case. "A$" and the array element "A$[1]" count as strings in either
// mode, a name such as "A$_R" only in complex mode.
bool IsStringName(std::string_view upper, bool complexMode) {
  return (!upper.empty() && upper.back() == '$') || upper.find("$[") != std::string_view::npos ||
         (complexMode && upper.find("$_R") != std::string_view::npos);
}

// The separators inside array subscripts follow the reading computer.
std::string ConvertNameSeparators(std::string name) {
  // With a decimal comma the subscripts are separated by semicolons, otherwise by commas. "X[1,2]"
  // from a file written with a decimal point becomes "X[1;2]" on a computer with a decimal comma;
  // equal separators need no change.
  if (ModelFile.FileDecimalSeparator == Chars.DecimalSeparator) return name;
  const char from = Chars.DecimalSeparator == ',' ? ',' : ';';
  const char to = Chars.DecimalSeparator == ',' ? ';' : ',';
  std::replace(name.begin(), name.end(), from, to);
  return name;
}

}  // namespace

// ---- Variables ----------------------------------------------------------------

std::vector<int16_t> PurgeNumbers() {
  // Gives the variables that stay consecutive new numbers in their old order and the others 0: if
  // the first and third of three stay, the result is {1, 0, 2}. Each section writer that stores
  // variable numbers must get this same list, or its numbers would point to other variables.
  // Without a main program the list is empty, which the writers take as no renumbering.
  const TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return {};
  const int32_t n = main->VariableCount();
  std::vector<bool> keep = ModelVariableMarks(*main);
  // A diagram item other than plain text refers to its variable by number, so that variable stays
  // even when the marks from the model do not include it.
  for (const auto& item : Diagram.TextItems)
    if (item.Kind != dkText && item.VarIndex >= 1 && item.VarIndex <= n)
      keep[item.VarIndex - 1] = true;
  std::vector<int16_t> numbers(n, 0);
  int16_t next = 0;
  for (int32_t i = 0; i < n; ++i)
    if (keep[i]) numbers[i] = ++next;
  return numbers;
}

// The count stands before the records, so a first pass counts with the same test that the second
// uses to skip. The fields have no tags: their order and widths, 122 bytes in sum, must match the
// offsets that ReadVariables uses.
void WriteVariables(TByteWriter& w, const TProgramUnit& unit,
                    const std::vector<int16_t>& renumber) {
  int32_t kept = 0;
  for (int32_t i = 1; i <= unit.VariableCount(); ++i)
    if (Renumbered(static_cast<int16_t>(i), renumber) != 0) ++kept;
  // The reader takes no more (message 397).
  w.Count16(kept, "the number of variables of " + unit.Name, VariableLimit);
  for (int32_t i = 1; i <= unit.VariableCount(); ++i) {
    if (Renumbered(static_cast<int16_t>(i), renumber) == 0) continue;
    const TVariableRecord& v = unit.Variable(i);
    uint8_t field[kNameRoom + 1] = {};
    // The result is not needed here: a name that does not fit leaves an empty field, but the
    // record is still written, so the count above stays right.
    PutName(field, v.Name, v.Name);
    w.Raw(Bytes(field, sizeof field));
    w.Ext(SavedValue(unit, v));
    w.Ext(v.Guess);
    w.Ext(v.Lower);
    w.Ext(v.Upper);
    w.U8(v.Mark);
    w.I16(v.Order);
    w.U8(v.Format);
    w.U8(static_cast<uint8_t>(v.Digits & 0xFF));
    w.U8(static_cast<uint8_t>((v.Digits >> 8) & 0xFF));
    // The buffer still holds the name; without clearing, its tail would follow shorter units into
    // the file.
    std::memset(field, 0, sizeof field);
    PutUnits(field, v.UnitsTaken ? std::string() : v.Units, v.Name);
    w.Raw(Bytes(field, sizeof field));
    // The sources are variable numbers themselves and follow the renumbering. A source that the
    // file leaves out becomes 0.
    w.I16(Renumbered(v.GuessSource, renumber));
    w.I16(Renumbered(v.LowerSource, renumber));
    w.I16(Renumbered(v.UpperSource, renumber));
    // Fills bytes 114 and 115, which the reader skips; the fields behind them depend on this room.
    w.I16(0);
    w.I16(v.ArrayMarker);
    w.I16(v.ArrayNumber);
    w.I16(v.Attributes);
  }
}

// Reads the variables of one unit, the main program's or a module's, and rebuilds its name lookup.
// False means that the reading must stop; the records read up to then stay in the unit.
bool ReadVariables(TByteReader& r, TProgramUnit& unit, Extended version) {
  const int32_t count = r.I16();
  if (!r.Ok() || count < 0) return FailRead();
  if (count > VariableLimit) {
    ClearError();
    Err.MessageArgs[0] = std::to_string(count);
    return ShowReadFailure(kErrVariableLimit, GetMessageText(kErrVariableLimit), 0, true);
  }
  const int32_t size = version < 3.2L ? kOldVariableRecordSize : kVariableRecordSize;
  // Checked before a record is created, so a damaged count cannot allocate memory for variables
  // the file does not hold. It also assures that each Raw call in the loop finds its bytes. The
  // product is taken in 64 bits so that it cannot overflow.
  if (static_cast<uint64_t>(count) * size > r.Remaining()) return FailRead();
  // With an unchanged count the existing records are filled again and keep their place in the
  // display order (see `oldOrder`). The names may still differ, so the lookup is emptied and built
  // anew.
  const bool reuse = count == unit.VariableCount();
  if (!reuse) {
    ClearUnitVariables(unit);
    for (int32_t i = 0; i < count; ++i) unit.Variables.push_back(std::make_unique<TVariableRecord>());
  } else {
    unit.VariableHash.Clear();
  }
  for (int32_t i = 1; i <= count; ++i) {
    std::string_view raw = r.Raw(size);
    // Starts as zeros in the size of the newer record, so the fields that a shorter old record
    // lacks read as 0.
    uint8_t rec[kVariableRecordSize] = {};
    std::memcpy(rec, raw.data(), raw.size());
    // A length past its field's room is damage: what follows it in the
    // record would be read as the name's or the units' characters.
    if (rec[0] > kNameRoom || rec[77] > kNameRoom)
      return FailRead("(variable " + std::to_string(i) + ")");
    TVariableRecord& v = unit.Variable(i);
    const int16_t oldOrder = v.Order;
    // Built apart and then moved over the old record, so a field that this section does not carry
    // goes back to its default instead of keeping a value from the previous model.
    TVariableRecord fresh;
    fresh.Name = ConvertNameSeparators(GetStored(rec));
    fresh.Value = GetExt(rec + 31);
    fresh.Guess = GetExt(rec + 41);
    fresh.Lower = GetExt(rec + 51);
    fresh.Upper = GetExt(rec + 61);
    fresh.Mark = rec[71];
    fresh.Order = reuse ? oldOrder : GetI16(rec + 72);
    fresh.Format = rec[74];
    fresh.Digits = static_cast<int16_t>(rec[75] | (rec[76] << 8));
    fresh.Units = GetStored(rec + 77);
    // Accepts a number from 1 to the count of this section and makes others 0. It tests against
    // the count rather than the records already read, because a source may come later in the file.
    auto source = [&](int at) {
      const int16_t s = GetI16(rec + at);
      return s >= 1 && s <= count ? s : int16_t{0};
    };
    fresh.GuessSource = source(108);
    fresh.LowerSource = source(110);
    fresh.UpperSource = source(112);
    // The file's marker at byte 116 is not taken over; each variable read starts with this value.
    fresh.ArrayMarker = -32766;
    fresh.ArrayNumber = version < 3.2L ? 0 : GetI16(rec + 118);
    fresh.Attributes = version < 3.34L ? 1 : GetI16(rec + 120);
    fresh.UpperName = UpperCase(fresh.Name);
    if (IsStringName(fresh.UpperName, unit.ComplexMode)) {
      TakeStringVariableRead(unit, fresh, GetExt(rec + 31));
    } else if (fresh.Format == kFormatString) {
      // A number shown as the string its value indexes would be another
      // value: the record is not what a save of this number writes.
      fresh.Format = kFormatAutomatic;
      Err.MessageArgs[0] = fresh.Name;
      Err.MessageArgs[1] = TextFromPath(ModelFileBeingRead);
      ModelFile.Notes.push_back(GetMessageText(kMsgNumberWithStringFormat));
      // Each mended record gets its note, but the message box appears for the first one alone,
      // while RecordRepaired is still unset.
      if (!ModelFile.RecordRepaired) ShowMessageBox(ModelFile.Notes.back(), 4, false);
      ModelFile.RecordRepaired = true;
    }
    if (!std::isfinite(fresh.Guess)) fresh.Guess = 1.0L;
    // The comparisons are negated so that a value that is not a number also becomes infinite. An
    // upper bound of 1E99 is not below 9E98 and is read as no bound.
    if (version < 4.72L) {
      if (!(fresh.Upper < kOldLimit)) fresh.Upper = InfiniteValue;
      if (!(fresh.Lower > -kOldLimit)) fresh.Lower = -InfiniteValue;
    }
    v = std::move(fresh);
    // An occupied slot is left alone: when a name occurs twice, the lookup leads to the earlier
    // record, though both stay in the list.
    const int32_t slot = FindVariableSlot(unit, v.UpperName);
    if (slot > 0 && unit.VariableHash[slot] == 0) unit.VariableHash.Enter(slot, i, v.UpperName);
  }
  return r.Ok() || FailRead();
}

// ---- Min/Max setup ------------------------------------------------------------

void WriteMinMaxSetup(TByteWriter& w, const std::vector<int16_t>& renumber) {
  const TMinMaxSetup& m = MinMaxSetup;
  w.U8(m.Maximize ? 1 : 0);
  w.I16(Renumbered(m.Variable, renumber));
  w.I16(m.MaxIterations);
  w.Ext(m.Tolerance);
  // The chosen variables that stay move to the front, and ten numbers are written whatever the
  // count. If 4 and 7 are chosen, 4 is left out and 7 becomes 5, the file gets count 1 and then 5
  // and nine zeros.
  int16_t count = 0;
  std::array<int16_t, 10> independent{};
  for (int16_t v : m.Independent)
    if (v != 0 && Renumbered(v, renumber) != 0) independent[count++] = Renumbered(v, renumber);
  w.I16(count);
  for (int16_t v : independent) w.I16(v);
  w.I16(m.Algorithm);
  // The fields before this take 39 bytes, which puts the reserved bytes at 39 to 42.
  w.Raw(Bytes(ModelFile.MinMaxReserved.data(), 4));
}

// The variables must have been read before, since the numbers are checked against the main
// program's count. A number that matches no variable becomes 0.
void ReadMinMaxSetup(TByteReader& r) {
  const int32_t n = Model.MainProgramUnit ? Model.MainProgramUnit->VariableCount() : 0;
  auto variable = [&](int16_t v) { return v >= 1 && v <= n ? v : int16_t{0}; };
  // Filled apart and taken over at the end, so a section that breaks off leaves the current setup
  // and the reserved bytes untouched.
  TMinMaxSetup m;
  m.Maximize = r.U8() != 0;
  m.Variable = variable(r.I16());
  m.MaxIterations = r.I16();
  m.Tolerance = r.Ext();
  const int16_t count = r.I16();
  // The ten places are read even beyond the count, because the algorithm and the reserved bytes
  // come after them.
  for (int k = 0; k < 10; ++k) {
    const int16_t v = r.I16();
    m.Independent[k] = k < count ? variable(v) : 0;
  }
  m.Algorithm = r.I16();
  std::string_view reserved = r.Raw(4);
  if (!r.Ok()) return;
  std::memcpy(ModelFile.MinMaxReserved.data(), reserved.data(), 4);
  MinMaxSetup = m;
}

// ---- Window layout ------------------------------------------------------------

TStoredWindowLayout StoredWindowLayout;
// Asks the windows for their present layout. When it is unset or returns false, WriteWindowLayout
// falls back to the layout read from the file.
bool (*CurrentWindowLayout)(TStoredWindowLayout& layout) = nullptr;

namespace {

// In the older layout the records from the ninth on are one per plot and share this slot.
constexpr int32_t kPlotWindowSlot = 9;

void PutFrame(uint8_t* rec, const std::array<int16_t, 4>& frame) {
  for (int k = 0; k < 4; ++k) PutI16(rec + 2 * k, frame[k]);
}

}  // namespace

// Takes each record from the windows on the screen if there are any, otherwise from the bytes last
// read, and then puts the table and plot settings over it. The older layout has 8 records and one
// more per plot: with three plots it writes 11, and records 9 to 11 take their sizes from plots 0
// to 2.
void WriteWindowLayout(TByteWriter& w, bool olderLayout) {
  const int32_t plots = static_cast<int32_t>(Plots.PlotList.size());
  const int16_t records = olderLayout ? static_cast<int16_t>(8 + plots) : int16_t{9};
  TStoredWindowLayout now;
  const bool windows = CurrentWindowLayout && CurrentWindowLayout(now);
  const TStoredWindowLayout& read = StoredWindowLayout;
  w.I16(records);
  for (int16_t i = 1; i <= records; ++i) {
    const int32_t slot = std::min<int32_t>(i, kPlotWindowSlot);
    uint8_t rec[kWindowRecordSize] = {};
    // A record for which neither a window nor a stored record is known still gets the default
    // frame instead of a frame of zeros.
    PutFrame(rec, TStoredWindow{}.Frame);
    if (windows) {
      const TStoredWindow& window = now.Windows[slot];
      std::array<int16_t, 4> frame = window.Frame;
      // The older layout keeps one record per plot: the plot window's corner
      // with that plot's own size.
      if (olderLayout && slot == kPlotWindowSlot && window.Frame != TStoredWindow{}.Frame) {
        const TPlotDescriptor& d = Plots.PlotList[i - kPlotWindowSlot]->Descriptor;
        frame[2] = static_cast<int16_t>(frame[0] + d.WindowWidth);
        frame[3] = static_cast<int16_t>(frame[1] + d.WindowHeight);
      }
      PutFrame(rec, frame);
      rec[8] = window.Shown ? 1 : 0;
      // Of several plot records only the first carries the window's order; the later ones keep 0.
      if (i == slot) PutI32At(rec + 13, window.Order);
      if (slot == kDiagramWindowSlot) {
        PutI16(rec + 9, now.DiagramOriginX);
        PutI16(rec + 11, now.DiagramOriginY);
      }
    } else {
      // The record goes back byte for byte, including parts that the reader does not interpret;
      // the lines below change just what may have become untrue since.
      if (i == slot && read.RecordRead[slot]) std::memcpy(rec, read.ReadRecords[slot].data(), sizeof rec);
      // The Solution window's place says the values are a solution: kept
      // only while they still are one.
      if (slot == 2 && !Compile.SolutionAvailable) PutI32At(rec + 13, 0);
      // The Diagram may have been shown or closed since (a macro's SHOW):
      // its inputs count after reopening only when it is recorded shown.
      if (slot == kDiagramWindowSlot) {
        rec[8] = Diagram.Shown ? 1 : 0;
        if (!Diagram.Shown)
          PutI32At(rec + 13, 0);
        else if (GetI32At(rec + 13) <= 0)
          PutI32At(rec + 13, 1);
      }
    }
    // Applies to both branches, since the run range and options live in the program and not in a
    // window. The options are bits: updating guesses (1) with diagram input (4) is stored as 5.
    if (slot == 4) {
      PutI16(rec + 9, static_cast<int16_t>(Tables.ParametricRunRange[0]));
      PutI16(rec + 11, static_cast<int16_t>(Tables.ParametricRunRange[1]));
      PutI16(rec + 17, static_cast<int16_t>((TableRunSettings.UpdateGuesses ? 1 : 0) +
                                            (TableRunSettings.StopOnWarning ? 2 : 0) +
                                            (Solver.UseDiagramInput ? 4 : 0)));
    }
    if (slot == kPlotWindowSlot && !olderLayout)
      PutI16(rec + 17, static_cast<int16_t>(Plots.CurrentPlotNumber + 1));
    w.Raw(Bytes(rec, sizeof rec));
  }
  // A negative number means that the active window is maximized: window 3 is stored as -3. A
  // number without a record, or the plot window when there are no plots, is replaced by 1.
  int32_t active = windows ? (now.Maximized ? -now.Active : now.Active) : read.Read ? read.ReadActive : 1;
  const int32_t slot = std::abs(active);
  if (slot < 1 || slot > records || (slot == kPlotWindowSlot && Plots.PlotList.empty())) active = 1;
  w.I16(static_cast<int16_t>(active));
}

// The plots and tables must be in place before this runs: the run range is checked against the
// table's rows and the current plot against the plot list.
void ReadWindowLayout(TByteReader& r, Extended version) {
  // Holds for files before version 5.155, which have no option bits; a newer file with a
  // parametric table replaces it below.
  Solver.UseDiagramInput = true;
  StoredWindowLayout = TStoredWindowLayout{};
  TStoredWindowLayout& layout = StoredWindowLayout;
  int32_t records = 0;
  // Files before version 3.9 have no count in front of the records, so their number follows from
  // the version alone.
  if (version < 3.2L)
    records = 18;
  else if (version < 3.9L)
    records = 9;
  else
    records = r.I16();
  if (records < 0 || static_cast<uint64_t>(records) * kWindowRecordSize > r.Remaining()) {
    r.Raw(r.Remaining() + 1);  // a layout that cannot be: stop here
    return;
  }
  const int32_t plots = static_cast<int32_t>(Plots.PlotList.size());
  for (int32_t i = 1; i <= records; ++i) {
    std::string_view raw = r.Raw(kWindowRecordSize);
    const uint8_t* rec = reinterpret_cast<const uint8_t*>(raw.data());
    const int32_t slot = std::min(i, kWindowSlotCount);
    if (!r.Ok()) break;
    int32_t order = std::max(GetI32At(rec + 13), 0);
    // In files before version 6.086 the stored order does not count for a shown window: it gets 2,
    // and window 1 gets 1 after the loop.
    if (version < 6.086L && rec[8] != 0) order = 2;
    if (i == slot) {
      TStoredWindow& window = layout.Windows[slot];
      for (int k = 0; k < 4; ++k) window.Frame[k] = GetI16(rec + 2 * k);
      window.Shown = rec[8] != 0;
      window.Order = order;
      // Kept whole so that a save without windows can write it back, including the bytes not
      // interpreted here.
      std::memcpy(layout.ReadRecords[slot].data(), rec, kWindowRecordSize);
      layout.RecordRead[slot] = true;
    }
    if (i == kDiagramWindowSlot) {
      layout.DiagramOriginX = std::max<int16_t>(GetI16(rec + 9), 0);
      layout.DiagramOriginY = std::max<int16_t>(GetI16(rec + 11), 0);
    }
    if (slot == 4 && Tables.Display(tkParametric).Exists) {
      const int32_t rows = std::max(Tables.TableRows[tkParametric], 0);
      // The first row moved from byte 17 to byte 9 in version 5.155, when byte 17 came to hold the
      // options. For a table of 10 rows, a stored range 3 to 20 is read as 3 to 10, and a first
      // row of 12 as 1.
      int32_t first = GetI16(rec + (version < 5.155L ? 17 : 9));
      if (first < 1 || first > rows) first = 1;
      int32_t last = rows;
      if (version >= 5.155L) {
        last = GetI16(rec + 11);
        if (last < first || last > rows) last = rows;
        const int16_t options = GetI16(rec + 17);
        Solver.UseDiagramInput = options & 4;
        TableRunSettings.StopOnWarning = options & 2;
        TableRunSettings.UpdateGuesses = options & 1;
      }
      Tables.ParametricRunRange = {first, last};
    }
    if (slot == kPlotWindowSlot && i == kPlotWindowSlot && version >= 5.507L) {
      // The file counts plots from 1, memory from 0. A number outside the list selects the first
      // plot.
      int32_t current = GetI16(rec + 17);
      if (current < 1 || current > plots) current = 1;
      Plots.CurrentPlotNumber = current - 1;
    }
  }
  int32_t active = r.I16();
  // Kept as stored, with its sign, because a save without windows writes this number again.
  layout.ReadActive = static_cast<int16_t>(active);
  // Before version 5.507 the active window's number also told the current plot: 11 means the plot
  // with index 2. The plot must be taken before the next line reduces the number to the common
  // plot slot.
  if (version < 5.507L) Plots.CurrentPlotNumber = active >= 9 && active <= 19 ? active - 9 : 0;
  if (version < 5.507L && active >= 9 && active <= 19) active = kPlotWindowSlot;
  // The sign must be read before the absolute value removes it.
  layout.Maximized = active < 0;
  active = std::abs(active);
  layout.Active = active >= 1 && active <= 10 ? active : 1;
  if (version < 6.086L)
    layout.Windows[1].Order = 1;
  else
    layout.SolutionOrder = layout.Windows[2].Order;
  // The Solution window's order has been copied to SolutionOrder by now, for versions that store
  // it; clearing it earlier would lose it.
  layout.Windows[2].Order = layout.Windows[3].Order = 0;
  layout.Read = true;
  // Follows the order and not the shown flag. WriteWindowLayout matches this by storing an order
  // of at least 1 for a diagram that is shown.
  Diagram.Shown = layout.Windows[kDiagramWindowSlot].Order > 0;
  if (Plots.CurrentPlotNumber >= plots) Plots.CurrentPlotNumber = 0;
  // The pointer is set after the index has been brought within the list, and is null when there
  // are no plots.
  Plots.CurrentPlot = plots ? Plots.PlotList[Plots.CurrentPlotNumber].get() : nullptr;
}

// ---- Modules ------------------------------------------------------------------

void WriteModules(TByteWriter& w) {
  std::vector<const TProgramUnit*> units;
  uint8_t name[kNameRoom + 1];
  // A unit whose name does not fit is left out here, before the count is written, since a module
  // without its name could not be found again. PutName fills a scratch buffer for this test and
  // notes the name for the save's message.
  for (const auto& unit : Model.ProgramUnitList)
    if (unit && unit.get() != Model.MainProgramUnit && unit->InUse && !unit->FromLibrary &&
        PutName(name, unit->Name, unit->Name))
      units.push_back(unit.get());
  w.Count16(static_cast<int64_t>(units.size()), "the number of Modules and Subprograms");
  for (const TProgramUnit* unit : units) {
    uint8_t rec[kUnitHeaderSize] = {};
    PutName(rec, unit->Name, unit->Name);
    rec[31] = unit->FromLibrary;
    rec[32] = unit->IsSubprogram;
    rec[34] = unit->SolvedSeparately;
    PutI16(rec + 35, unit->UnitNumber);
    PutI16(rec + 37, unit->CallerUnit);
    PutI16(rec + 39, unit->ParameterCount);
    // ReadModules does not use these six numbers; they are written as empty values rather than as
    // zeros.
    for (int k = 0; k < 6; ++k) PutExt(rec + 73 + 10 * k, EmptyValue);
    w.Raw(Bytes(rec, sizeof rec));
    // Purging concerns the main program's numbers, so a module's variables are written in full
    // with their own numbers.
    WriteVariables(w, *unit, {});
  }
}

// Each module is a fixed header followed by its own variables section. Of the header only the name
// is used; a unit of that name is filled again if the model has one.
bool ReadModules(TByteReader& r, Extended version) {
  const int32_t count = r.I16();
  if (!r.Ok() || count < 0) return FailRead();
  for (int32_t i = 0; i < count; ++i) {
    if (r.Remaining() < kUnitHeaderSize) return FailRead();
    const uint8_t* rec = reinterpret_cast<const uint8_t*>(r.Raw(kUnitHeaderSize).data());
    const std::string name = GetStored(rec);
    // WriteModules stores no unit without a name, so an empty one shows damage.
    if (name.empty()) return FailRead();
    TProgramUnit* unit = FindOrCreateProgramUnit(name);
    if (!unit) return false;
    Model.CurrentProgramUnit = unit;
    unit->Name = name;
    // Only modules in use are written, so one read back is in use until a
    // compile says otherwise; a save before that compile keeps it.
    unit->InUse = 1;
    const bool ok = ReadVariables(r, *unit, version);
    unit->UpperName = UpperCase(name);
    // Set back before the result is tested, so that a failed read also leaves the main program as
    // the current unit.
    Model.CurrentProgramUnit = Model.MainProgramUnit;
    if (!ok) return false;
  }
  return true;
}

// ---- Uncertainties ------------------------------------------------------------

namespace {

// Byte offsets in the settings block, which holds parallel arrays of 31 entries: variable numbers
// from 5, uncertainties from 142 (31 times 10 bytes, ending at 452), second indices from 452 and
// flags from 576. Writer and reader share them.
constexpr int kUExtended = 142, kUInt32 = 556, kUBytes = 576;
constexpr int kUVariables = 5, kUSecond = 452;
// Entries 26 to 30 carry the integration settings in the file.
constexpr int kFirstIntegrationEntry = 26;

}  // namespace

// Unlike Renumbered, this passes numbers below 1 through even with a list, so that the -1 for no
// variable survives. With {1, 0, 2}, 3 gives 2, 2 gives 0 and -1 stays -1.
int32_t RenumberedVariable(int32_t v, const std::vector<int16_t>& renumber) {
  if (renumber.empty() || v < 1) return v;
  return v <= static_cast<int32_t>(renumber.size()) ? renumber[v - 1] : 0;
}

void WriteUncertainties(TByteWriter& w, bool purge, const std::vector<int16_t>& renumber) {
  // A variable the file leaves out is no longer chosen.
  auto number = [&renumber](int32_t v) { return RenumberedVariable(v, renumber); };
  w.I32(30);
  uint8_t block[kUncertaintySettingsSize] = {};
  const TUncertaintySettings& u = UncertaintySettings;
  block[0] = u.Flags[0];
  PutI32At(block + 1, number(u.Values[0]));
  for (int k = 0; k < 31; ++k) {
    PutI32At(block + kUVariables + 4 * k, number(u.Measured[k].Variable));
    PutI16(block + kUSecond + 2 * k, static_cast<int16_t>(number(u.Measured[k].SecondIndex)));
    if (k < kFirstIntegrationEntry) {
      PutExt(block + kUExtended + 10 * k, u.Measured[k].Uncertainty);
      block[kUBytes + k] = u.Measured[k].Relative ? 1 : 0;
    }
  }
  for (int k = 1; k < 4; ++k) PutI32At(block + 129 + 4 * (k - 1), u.Values[k]);
  block[141] = u.Flags[1];
  // The integration settings use the places that the loop above skipped: entry 26 of the ten-byte
  // numbers lies at 260 from their start, and entry 30 of the flags holds Extrapolate.
  const TIntegrationSettings& s = IntegrationSettings;
  PutExt(block + kUExtended + 260, s.FixedStep);
  PutExt(block + kUExtended + 270, s.MaxStepsReciprocal);
  PutExt(block + kUExtended + 280, s.MinStepsReciprocal);
  PutExt(block + kUExtended + 290, s.ReduceAbove);
  PutExt(block + kUExtended + 300, s.IncreaseBelow);
  PutI32At(block + kUInt32 + 16, s.StepCheckInterval);
  block[kUBytes + 30] = s.Extrapolate ? 1 : 0;
  w.Raw(Bytes(block, sizeof block));

  const TProgramUnit* main = Model.MainProgramUnit;
  // Lists the variables that have an uncertainty of their own; EmptyValue means none. A purged
  // file gets an empty list, but the count is still written because the reader expects it.
  std::vector<int32_t> measured;
  if (!purge && main)
    for (int32_t i = 1; i <= main->VariableCount(); ++i)
      if (main->Variable(i).Uncertainty != EmptyValue && number(i) >= 1) measured.push_back(i);
  w.I32(static_cast<int32_t>(measured.size()));
  // Each entry takes 20 bytes, the size by which ReadUncertainties checks its count.
  for (int32_t i : measured) {
    const TVariableRecord& v = main->Variable(i);
    w.I32(number(i));
    w.Ext(v.Uncertainty);
    w.I16(v.MeasuredOrder);
    w.I16(0);
    w.U8(v.Relative);
    w.U8(0);
  }
  w.I32(0);
}

// Needs the main program's variables to be read first: the settings refer to them by number, and
// the list at the end writes into their records.
bool ReadUncertainties(TByteReader& r, Extended version) {
  r.I32();
  if (r.Remaining() < kUncertaintySettingsSize) return FailRead();
  const uint8_t* block = reinterpret_cast<const uint8_t*>(r.Raw(kUncertaintySettingsSize).data());
  TProgramUnit* main = Model.MainProgramUnit;
  const int32_t n = main ? main->VariableCount() : 0;
  TUncertaintySettings u;
  u.Flags[0] = block[0];
  u.Flags[1] = block[141];
  u.Values[0] = GetI32At(block + 1);
  for (int k = 1; k < 4; ++k) u.Values[k] = GetI32At(block + 129 + 4 * (k - 1));
  for (int k = 0; k < 31; ++k) {
    int32_t v = GetI32At(block + kUVariables + 4 * k);
    // A number that matches no variable becomes -1, which RenumberedVariable leaves as it is at
    // the next save.
    u.Measured[k].Variable = v >= 1 && v <= n ? v : -1;
    u.Measured[k].SecondIndex = GetI16(block + kUSecond + 2 * k);
    if (k < kFirstIntegrationEntry) {
      u.Measured[k].Uncertainty = GetExt(block + kUExtended + 10 * k);
      u.Measured[k].Relative = block[kUBytes + k] != 0;
    }
  }
  if (version >= 5.146L) {
    // Changed in a copy and checked before it is taken over. When the check fails, neither the
    // integration nor the uncertainty settings have changed. An older file leaves the current
    // integration settings in force.
    TIntegrationSettings s = IntegrationSettings;
    s.FixedStep = GetExt(block + kUExtended + 260);
    s.MaxStepsReciprocal = GetExt(block + kUExtended + 270);
    s.MinStepsReciprocal = GetExt(block + kUExtended + 280);
    s.ReduceAbove = GetExt(block + kUExtended + 290);
    s.IncreaseBelow = GetExt(block + kUExtended + 300);
    s.StepCheckInterval = GetI32At(block + kUInt32 + 16);
    s.Extrapolate = block[kUBytes + 30] != 0;
    if (!IntegrationSettingsUsable(s)) return FailRead("(integration settings)");
    IntegrationSettings = s;
  }
  UncertaintySettings = u;
  const int32_t count = r.I32();
  if (!r.Ok() || count < 0 || static_cast<uint64_t>(count) * 20 > r.Remaining()) return FailRead();
  for (int32_t k = 0; k < count; ++k) {
    const int32_t index = r.I32();
    const Extended uncertainty = r.Ext();
    const int16_t order = r.I16();
    r.I16();
    const uint8_t relative = r.U8();
    r.U8();
    // The entries are applied one by one, so those before a bad number remain set when the reading
    // stops here.
    if (index < 1 || index > n) {
      SetError(kMsgBadUncertainty);
      Err.CalcErrorText = GetMessageText(kMsgBadUncertainty);
      return ShowReadFailure(kMsgBadUncertainty, Err.CalcErrorText, 0, true);
    }
    TVariableRecord& v = main->Variable(index);
    v.Uncertainty = uncertainty;
    v.MeasuredOrder = order;
    v.Relative = relative;
  }
  r.I32();
  return r.Ok() || FailRead();
}

// ---- Custom colours -----------------------------------------------------------

void WriteCustomColors(TByteWriter& w) {
  // Each line is stored as the size of what follows, a length byte and the text: "ColorA=000000"
  // with its 13 characters gives 14, then 13, then the text.
  w.I32(static_cast<int32_t>(ModelFile.CustomColors.size()));
  for (const auto& line : ModelFile.CustomColors) {
    // bytes: the line is stored after a length byte
    const std::string text = CutText(line, 255);
    w.I32(static_cast<int32_t>(text.size()) + 1);
    w.U8(static_cast<uint8_t>(text.size()));
    w.Raw(text);
  }
}

bool ReadCustomColors(TByteReader& r) {
  const int32_t count = r.I32();
  // A line takes at least 5 bytes, its four-byte size and its length byte, which limits the count
  // the rest of the file can hold.
  if (!r.Ok() || count < 0 || static_cast<uint64_t>(count) * 5 > r.Remaining()) return FailRead();
  // An empty list leaves the present colours as they are rather than clearing them.
  if (count == 0) return true;
  std::vector<std::string> lines;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t room = r.I32();
    if (!r.Ok() || room < 1 || room > 256 || static_cast<uint64_t>(room) > r.Remaining())
      return FailRead();
    std::string_view bytes = r.Raw(room);
    // The string lies within its room: a longer length byte was not written so.
    if (static_cast<uint8_t>(bytes[0]) > room - 1) return FailRead();
    lines.emplace_back(bytes.substr(1, static_cast<uint8_t>(bytes[0])));
  }
  // Replaced after the last line has been read, so a damaged section does not leave a mixture of
  // old and new colours.
  ModelFile.CustomColors = std::move(lines);
  return true;
}

// ---- Routine locals -----------------------------------------------------------

namespace {

// False when the local's or its routine's name does not fit: the record is
// then not written.
bool EncodeLocal(uint8_t* rec, const TLocalVariableRecord& v, const std::string& routine) {
  const std::string told = routine + ": " + v.Name;
  // The routine's name is tried first, and a failure there skips the local's own name, so one
  // record is told once.
  if (!PutName(rec + 31, routine, told) || !PutName(rec, v.Name, told)) return false;
  PutExt(rec + 62, v.Value);
  PutUnits(rec + 72, v.Units, told);
  rec[103] = v.FormatStyle;
  PutI16(rec + 104, v.Digits);
  PutI16(rec + 106, v.Attributes);
  PutI32At(rec + 108, v.LocalNumber);
  PutI32At(rec + 112, v.State);
  PutI32At(rec + 116, v.RoutineNumber);
  rec[120] = v.IsString;
  rec[121] = v.UserFormat;
  return true;
}

TLocalVariableRecord DecodeLocal(const uint8_t* rec) {
  TLocalVariableRecord v;
  v.Name = GetStored(rec);
  // In a record read from a file UpperName holds the routine's name, not the local's name in upper
  // case. WriteRoutineVariables relies on this when it writes the saved settings again.
  v.UpperName = GetStored(rec + 31);
  v.Value = GetExt(rec + 62);
  v.Units = GetStored(rec + 72);
  v.FormatStyle = rec[103];
  v.Digits = static_cast<uint8_t>(GetI16(rec + 104));
  v.Attributes = GetI16(rec + 106);
  v.LocalNumber = GetI32At(rec + 108);
  v.State = GetI32At(rec + 112);
  v.RoutineNumber = GetI32At(rec + 116);
  v.IsString = rec[120];
  v.UserFormat = rec[121];
  return v;
}

}  // namespace

void WriteRoutineVariables(TByteWriter& w) {
  // Collected before writing, because the count comes first and a record whose names do not fit is
  // not counted.
  std::vector<std::array<uint8_t, kLocalVariableRecordSize>> records;
  std::vector<std::string> written;  // routine + CR + name, upper case
  for (const auto& routine : Routines.RoutineTable) {
    if (!routine || routine->IsLibrary || !routine->InCurrentText) continue;
    for (const auto& local : routine->Locals) {
      if (!local || !local->UserFormat) continue;
      std::array<uint8_t, kLocalVariableRecordSize> rec{};
      if (EncodeLocal(rec.data(), *local, routine->Name)) records.push_back(rec);
      // Noted even when the names did not fit, so that a saved setting for the same local is not
      // tried and told again below. The carriage return keeps routine AB with local C apart from
      // routine A with local BC.
      written.push_back(UpperCase(routine->Name) + '\r' + UpperCase(local->Name));
    }
  }
  // Settings read from the file and not yet met by a compile stay with the model.
  for (const auto& saved : Routines.SavedLocalVariableFormats) {
    if (saved.OfRemovedRoutine) continue;
    const std::string key = UpperCase(saved.UpperName) + '\r' + UpperCase(saved.Name);
    if (std::find(written.begin(), written.end(), key) != written.end()) continue;
    std::array<uint8_t, kLocalVariableRecordSize> rec{};
    if (EncodeLocal(rec.data(), saved, saved.UpperName)) records.push_back(rec);
    // If the saved settings hold the same local twice, the first one is written and the later ones
    // are skipped.
    written.push_back(key);
  }
  w.I32(static_cast<int32_t>(records.size()));
  for (const auto& rec : records) w.Raw(Bytes(rec.data(), rec.size()));
}

bool ReadRoutineVariables(TByteReader& r) {
  // Cleared before the count is checked, so a damaged section leaves no settings of the previous
  // model behind.
  Routines.SavedLocalVariableFormats.clear();
  const int32_t count = r.I32();
  if (!r.Ok() || count < 0 ||
      static_cast<uint64_t>(count) * kLocalVariableRecordSize > r.Remaining())
    return FailRead();
  for (int32_t k = 0; k < count; ++k)
    Routines.SavedLocalVariableFormats.push_back(
        DecodeLocal(reinterpret_cast<const uint8_t*>(r.Raw(kLocalVariableRecordSize).data())));
  return true;
}

}  // namespace kyv
