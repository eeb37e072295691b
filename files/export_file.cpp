// The export file ".XPT" of a model: written from and read back into its
// variables, settings and tables, for the model file's export form.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/equation_document.h"
#include "compiler/syntax_check.h"
#include "core/byte_io.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/stop_criteria.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "core/unit_system.h"
#include "core/windows1252_file.h"
#include "files/model_file.h"
#include "files/text_model.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "model/variable_lookup.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"
#include "tables/table_text.h"

namespace kyv {

namespace {

// The first line of every file written here. ReadExportFile keeps it for the heads of the Lookup
// columns: a number outside -302 to 302, as -303 is, means three lines per column, and any other
// means one.
constexpr int32_t kExportFormat = -303;
constexpr int32_t kIOBadNumber = 106;  // invalid numeric format
constexpr int32_t kIOReadPastEnd = 100;
// Counted in letters, not bytes. ExportFitsReader refuses a longer equation line at the save, and
// the reader cuts at the same length, so the two must change together.
constexpr int64_t kMaxLine = 255;
constexpr int32_t kMaxTableCount = 32767;

void Line(std::string& out, const std::string& text) {
  out += text;
  out += "\r\n";
}
void Int(std::string& out, int32_t v) { Line(out, std::to_string(v)); }
void Real(std::string& out, Extended v) { Line(out, ExportReal(v)); }

// The variables of the main program that the export holds, in their order.
std::vector<int32_t> ExportedVariables() {
  const TProgramUnit& main = *Model.MainProgramUnit;
  // Variables are numbered from 1, so there is one element more than variables and element 0 goes
  // unread. Without a compiled model the flags start out true and every variable is exported.
  std::vector<bool> used(main.VariableCount() + 1, !Compile.EquationsCompiled);
  if (Compile.EquationsCompiled) {
    for (int32_t i = 1; i <= main.VariableCount(); ++i) used[i] = main.Variable(i).Order != 0;
    // A Parametric column must find its variable in the export even when the equations do not use
    // it: its place would be 0 otherwise, which ReadExportFile refuses.
    for (int16_t v : Tables.ParametricVariables)
      if (v >= 1 && v <= main.VariableCount()) used[v] = true;
  }
  std::vector<int32_t> list;
  for (int32_t i = 1; i <= main.VariableCount(); ++i)
    if (used[i]) list.push_back(i);
  return list;
}

// Reads the export file line by line; the first failure shows its I/O
// error once and every later read fails.
class TImport {
 public:
  explicit TImport(std::string_view text) : lines_(text) {}

  bool Ok() const { return ok_; }
  // After a failure this returns an empty string and Int and Real return 0 without a second
  // message. A caller can thus read a run of values and test Ok once, as long as it does so before
  // using them.
  std::string Text() {
    std::string line;
    if (ok_ && !lines_.Next(line)) Fail(kIOReadPastEnd);
    return ok_ ? line : std::string();
  }
  int32_t Int() {
    int32_t v = 0;
    const std::string text = Text();
    if (ok_ && !ParseExportInt(text, v)) Fail(kIOBadNumber);
    return v;
  }
  Extended Real() {
    long double v = 0;
    const std::string text = Text();
    if (ok_ && !ParseExportReal(text, v)) Fail(kIOBadNumber);
    return v;
  }
  // Two integers on one line.
  void Pair(int32_t& a, int32_t& b) {
    // For "10 3" the blank is found at 2: "10" goes to a and " 3" to b. Blanks before the first
    // number are skipped in the search, and a line with one number or none fails as a bad number.
    const std::string text = Text();
    const std::size_t blank = text.find_first_of(" \t", text.find_first_not_of(" \t"));
    if (ok_ && (blank == std::string::npos || !ParseExportInt(text.substr(0, blank), a) ||
                !ParseExportInt(text.substr(blank), b)))
      Fail(kIOBadNumber);
  }
  void Fail(int32_t code) {
    if (!ok_) return;
    ok_ = false;
    ShowIOErrorMessage(code);
    ModelFile.LastMessage = kErrUnexpectedIO;
    ModelFile.LastMessageText = GetMessageText(kErrUnexpectedIO);
  }
  // Hands the same line position to ReadTable, which goes on where the last read stopped. A
  // failure in there comes back as its own result and does not change Ok.
  TTextLines& Lines() { return lines_; }

 private:
  TTextLines lines_;
  bool ok_ = true;
};

// A value the program could not have written: message 368 naming what and
// the file, and nothing of the file taken.
bool RefuseValue(const std::string& what, const std::string& fileName) {
  SetError(kErrReadFailed, what, TextFromPath(fileName));
  ModelFile.LastMessage = kErrReadFailed;
  ModelFile.LastMessageText = GetMessageText(kErrReadFailed);
  ShowMessageBox(ModelFile.LastMessageText, 0, true);
  return false;
}

void ReportTableError() {
  ModelFile.LastMessage = kErrLookupRead;
  ModelFile.LastMessageText = GetMessageText(kErrLookupRead);
  ShowMessageBox(ModelFile.LastMessageText, 0, true);
}

// A header holds the name, then a carriage return and the units: "T\r[C]" gives "T". Without a
// carriage return the whole header is the name.
std::string ColumnName(const TTableColumn& c) { return c.Header.substr(0, c.Header.find('\r')); }

// Rows beyond the values the column really has are not looked at, so the caller may pass the
// table's row count as it is.
bool HoldsValues(const TTableColumn& c, int32_t rows) {
  rows = std::min(rows, c.ValueCount());
  for (int32_t row = 0; row < rows; ++row)
    if (c.Values[row] != EmptyValue) return true;
  return false;
}

// The cells of a column that held strings came as their string numbers:
// said once, for the first such column, in a box and to a caller without one.
void NoteStringsAsNumbers(const std::string& column, const char* table, const std::string& fileName) {
  // The error is set only to fill in the message's arguments. It is cleared once the text is
  // taken, so that the note does not stay pending as a failure of the open.
  SetError(kMsgStringsAsNumbers, column, table,
           TextFromPath(std::filesystem::path(fileName).filename().string()));
  ModelFile.Notes.push_back(GetMessageText(kMsgStringsAsNumbers));
  ClearError();
  ShowMessageBox(ModelFile.Notes.back(), 4, false);
}

}  // namespace

// The export has no tags: a value is known by its line alone. The order here is the order
// ReadExportFile reads in, so a line added, dropped or moved must be changed in both.
std::string EncodeExportFile() {
  std::string out;
  Int(out, kExportFormat);
  const TUnitSystem& u = UnitSystem;
  for (uint8_t flag : {u.English, u.Molar, u.AbsTemperature, u.PressureCode, u.Radians}) Int(out, flag);
  Real(out, u.AngleFactor);
  Real(out, StopCriteria.RelativeResidual);
  Real(out, StopCriteria.ChangeInVariables);
  Int(out, StopCriteria.MaxIterations);
  Int(out, StopCriteria.MaxTimeSeconds);

  const std::vector<int32_t> exported = ExportedVariables();
  // A variable's place in the export, counted from 1, or 0 when it is left out. With variables 2,
  // 5 and 7 exported, 5 gives 2 and 3 gives 0.
  auto position = [&](int32_t v) -> int32_t {
    auto it = std::find(exported.begin(), exported.end(), v);
    return it == exported.end() ? 0 : static_cast<int32_t>(it - exported.begin()) + 1;
  };
  const TMinMaxSetup& m = MinMaxSetup;
  Int(out, m.Maximize ? 1 : 0);
  Int(out, position(m.Variable));
  Int(out, m.MaxIterations);
  Real(out, m.Tolerance);
  // Empty entries and variables left out of the export are dropped and the rest move up. Ten lines
  // follow the count whatever it is: with two variables, their places and eight zeros.
  std::vector<int32_t> independent;
  for (int16_t v : m.Independent)
    if (v != 0 && position(v) != 0) independent.push_back(position(v));
  Int(out, static_cast<int32_t>(independent.size()));
  for (int k = 0; k < 10; ++k) Int(out, k < static_cast<int32_t>(independent.size()) ? independent[k] : 0);
  Int(out, m.Algorithm);

  const std::string text = EquationDocument().Text();
  // Counts lines, not line ends: "a\r\nb" gives 2, and an empty text gives 1, the line that holds
  // just the zero byte.
  Int(out, static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  out += text;
  out += '\0';
  out += "\r\n";

  const TProgramUnit& main = *Model.MainProgramUnit;
  Int(out, static_cast<int32_t>(exported.size()));
  for (int32_t i : exported) {
    const TVariableRecord& v = main.Variable(i);
    Line(out, v.Name);
    // A string variable read from a file and not solved since has only a placeholder as its value;
    // SavedValue gives back the number that was read for it.
    Real(out, SavedValue(main, v));
    Real(out, v.Guess);
    Real(out, v.Lower);
    Real(out, v.Upper);
    Line(out, v.Units);
    Int(out, v.Format);
    Int(out, v.Digits);
  }

  // The Parametric columns name their variables by their place in the export.
  const std::vector<int16_t> saved = Tables.ParametricVariables;
  // The numbers are swapped in the shared list just for the Parametric WriteTable and put back
  // right after it, since the model goes on using its own numbering.
  for (auto& v : Tables.ParametricVariables) v = static_cast<int16_t>(position(v));
  out += WriteTable(tkParametric);
  Tables.ParametricVariables = saved;
  out += WriteTable(tkLookup);
  return Windows1252FileBytes(out);
}

// SaveModelFile calls this before it encodes. The first limit exceeded fills overflow, and the
// save is then refused before the old file or its backup is touched.
bool ExportFitsReader(TFieldOverflow& overflow) {
  // The reader takes each equation line into a short string.
  const std::string text = EquationDocument().Text();
  int32_t line = 1;
  // The bound includes the text's size so that a last line without a line end is measured too. For
  // "a\r\nbc" the lines start at 0 and 3 with lengths 1 and 2; start then becomes 6, past the size
  // of 5, and the loop ends.
  for (std::size_t start = 0; start <= text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t length = end - start;
    if (end > start && end < text.size() && text[end - 1] == '\r') --length;
    // Counted in letters, as the reader takes them.
    length = TextCharacterCount(std::string_view(text).substr(start, length));
    if (static_cast<int64_t>(length) > kMaxLine) {
      overflow = {"the length of equation line " + std::to_string(line), static_cast<int64_t>(length), kMaxLine};
      return false;
    }
    start = end + 1;
  }
  for (int32_t kind : {tkParametric, tkLookup}) {
    const TTableDisplay& d = Tables.Display(kind);
    if (!d.Exists || !d.Shown) continue;
    const std::string name = std::string(kind == tkParametric ? "Parametric" : "Lookup") + " table " + d.Shown->Name;
    if (Tables.TableRows[kind] > kMaxTableCount) {
      overflow = {"the number of rows of the " + name, Tables.TableRows[kind], kMaxTableCount};
      return false;
    }
    if (Tables.TableCols[kind] > kMaxTableCount) {
      overflow = {"the number of columns of the " + name, Tables.TableCols[kind], kMaxTableCount};
      return false;
    }
  }
  return true;
}

namespace {

// A column of the shown table that holds strings, as the export writes it:
// the Parametric columns by their variables, the Lookup ones by their style.
bool StringColumnWritten(int32_t kind, const TTableColumn& c) {
  // A Parametric column may have no variable to look up, hence the null test on v. Style 4 is the
  // mark by which the reader, too, recognises a Lookup column written with strings.
  const TVariableRecord* v = kind == tkParametric ? MainVariable(c.Variable) : nullptr;
  return c.IsString || (kind == tkLookup && c.FormatStyle == 4) || (v && v->IsString);
}

}  // namespace

// Finds the first string column with a value in it, Parametric before Lookup, for the note
// SaveModelFile gives. Both arguments keep their contents when the result is false.
bool ExportStringColumn(std::string& column, std::string& table) {
  for (int32_t kind : {tkParametric, tkLookup}) {
    const TTableDisplay& d = Tables.Display(kind);
    if (!d.Exists || !d.Shown || Tables.TableRows[kind] <= 0) continue;
    const auto& columns = d.Shown->Columns;
    // A negative column count is raised to 0 before the cast, which would otherwise turn it into a
    // huge unsigned number.
    const std::size_t shown = std::min(columns.size(), static_cast<std::size_t>(std::max(Tables.TableCols[kind], 0)));
    for (std::size_t i = 0; i < shown; ++i) {
      const TTableColumn& c = *columns[i];
      if (!StringColumnWritten(kind, c) || !HoldsValues(c, Tables.TableRows[kind])) continue;
      column = ColumnName(c);
      table = kind == tkParametric ? "Parametric" : "Lookup";
      return true;
    }
  }
  return false;
}

// Reads the parts in file order: settings, equations, variables, Parametric table, Lookup table.
// Each part goes into the model once it has been read, so a false result can come after earlier
// parts were replaced. A merge ends after the equations.
bool ReadExportFile(const std::string& fileName, bool merge) {
  std::string path = FindFileNoCase(fileName);
  if (path.empty()) path = fileName;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    ModelFile.LastMessage = kErrReadFailed;
    ModelFile.LastMessageText = CatalogueTextWith(kErrReadingFile, TextFromPath(fileName));
    ShowMessageBox(ModelFile.LastMessageText, 0, true);
    return false;
  }
  // Written in Windows-1252, or in UTF-8 behind its byte-order mark where a
  // letter needs it; either is read as engine text.
  int32_t unheld = 0;
  bytes = TextFileToUtf8(bytes, unheld);
  // The line ends are mended in memory: the user's file stays as it is.
  const std::string normalized = NormalizeLineEnds(bytes);
  TImport in(normalized);
  const int32_t format = in.Int();

  TUnitSystem u;
  u.English = in.Int() != 0;
  u.Molar = in.Int() != 0;
  u.AbsTemperature = in.Int() != 0;
  const int32_t pressure = in.Int();
  // A pressure code outside the known range becomes 1 instead of stopping the read.
  u.PressureCode = static_cast<uint8_t>(pressure >= 0 && pressure <= kPressureMPa ? pressure : 1);
  u.Radians = in.Int() != 0;
  u.AngleFactor = in.Real();
  TStopCriteria s;
  s.RelativeResidual = in.Real();
  s.ChangeInVariables = in.Real();
  s.MaxIterations = in.Int();
  s.MaxTimeSeconds = in.Int();
  TMinMaxSetup m;
  m.Maximize = in.Int() != 0;
  m.Variable = static_cast<int16_t>(in.Int());
  m.MaxIterations = static_cast<int16_t>(in.Int());
  m.Tolerance = in.Real();
  const int32_t independent = in.Int();
  // All ten lines are read even when fewer are in use, or every later value would come from the
  // wrong line. Entries from the count on are set to 0.
  for (int k = 0; k < 10; ++k) {
    const int32_t v = in.Int();
    m.Independent[k] = static_cast<int16_t>(k < independent ? v : 0);
  }
  m.Algorithm = static_cast<int16_t>(in.Int());
  if (!in.Ok()) return false;
  // A merge takes the equations alone: the model's settings stay its own.
  if (!merge) {
    // Both records are checked before either is assigned, so refused stop criteria do not leave
    // the file's units in UnitSystem.
    if (!TakeUnitSystemFromFile(u)) return RefuseValue("(unit system)", fileName);
    if (!StopCriteriaUsable(s)) return RefuseValue("(stop criteria)", fileName);
    UnitSystem = u;
    StopCriteria = s;
  }

  const int32_t lineCount = in.Int();
  // Fail does nothing once a read has failed, so this one statement serves both the failed read
  // and the negative count without a second message.
  if (!in.Ok() || lineCount < 0) return in.Fail(kIOBadNumber), false;
  std::string text;
  for (int32_t i = 0; i < lineCount && in.Ok(); ++i) {
    if (i > 0) text += "\r\n";
    text += CutToCharacters(in.Text(), static_cast<std::size_t>(kMaxLine));
  }
  if (!in.Ok()) return false;
  // The writer puts one zero byte after the last equation, nowhere else.
  if (auto nul = text.find('\0'); nul != std::string::npos) {
    if (nul + 1 != text.size()) return RefuseValue("(equations)", fileName);
    text.resize(nul);
  }
  if (merge) text.insert(0, EquationDocument().Text());
  // Tested after the joining, so that a merge counts both texts, and before SetText, so that a
  // text over the limit leaves the document as it was.
  if (static_cast<int64_t>(TextCharacterCount(text)) > EquationDocument().TextLimit()) {
    Err.MessageArgs[0] = std::to_string(EquationDocument().TextLimit());
    ModelFile.LastMessage = kMsgEditorLimit;
    ModelFile.LastMessageText = GetMessageText(kMsgEditorLimit);
    ShowMessageBox(ModelFile.LastMessageText, 0, true);
    return false;
  }
  EquationDocument().SetText(text);
  if (merge) return true;

  TProgramUnit& main = *Model.MainProgramUnit;
  const int32_t count = in.Int();
  if (!in.Ok()) return false;
  // The count is checked before the old variables are cleared; a damaged one leaves them in place.
  if (count < 0 || count > VariableLimit) return in.Fail(kIOBadNumber), false;
  ClearUnitVariables(main);
  for (int32_t i = 1; i <= count && in.Ok() && Err.CalcErrorCode == 0; ++i) {
    auto v = std::make_unique<TVariableRecord>();
    v->Name = CutToCharacters(in.Text(), kNameLength);
    v->Value = in.Real();
    v->Guess = in.Real();
    v->Lower = in.Real();
    v->Upper = in.Real();
    v->Units = CutToCharacters(in.Text(), kNameLength);
    const int32_t style = in.Int();
    // Any other style leaves the format a new record starts with.
    if (style >= 0 && style <= 3) v->Format = static_cast<uint8_t>(style);
    v->Digits = static_cast<int16_t>(in.Int());
    // Bounds from 1E98 outwards mean no bound: an upper bound of 1E99 becomes InfiniteValue, one
    // of 1E97 stays.
    if (v->Upper >= 1E98L) v->Upper = InfiniteValue;
    if (v->Lower <= -1E98L) v->Lower = -InfiniteValue;
    v->UpperName = UpperCase(v->Name);
    // Written with the string style the reader does not take, and a value
    // that indexes the writing run's strings: as a plain number it would
    // show that index after the next solve.
    if (IsStringName(v->UpperName)) TakeStringVariableRead(main, *v, v->Value);
    main.Variables.push_back(std::move(v));
    // The record now belongs to the list and v is empty, so the name is taken from the list.
    const std::string& upper = main.Variables.back()->UpperName;
    const int32_t slot = FindVariableSlot(main, upper);
    // Only a free slot is filled: if the same name came as variables 3 and 7, a lookup finds 3.
    if (slot > 0 && main.VariableHash[slot] == 0) main.VariableHash.Enter(slot, i, upper);
  }
  if (!in.Ok()) return false;
  // The list was cleared and filled in file order, so a place in the file is also the variable's
  // number. A number outside 1 to count becomes 0, meaning none.
  auto variable = [&](int32_t v) { return v >= 1 && v <= count ? static_cast<int16_t>(v) : int16_t{0}; };
  m.Variable = variable(m.Variable);
  for (auto& v : m.Independent) v = variable(v);
  // Stored only now because its variables could not be checked until the count was known.
  MinMaxSetup = m;

  int32_t rows = 0, columns = 0;
  in.Pair(rows, columns);
  if (!in.Ok()) return false;
  // Every cell of a table has a line of its own: a table larger than the
  // file is a damaged count.
  const auto beyondFile = [&](int32_t r, int32_t c) {
    // A line takes at least one byte: 1000 rows of 50 columns need 50000, so a file of 20000 bytes
    // is refused before a table of that size is created.
    return static_cast<int64_t>(r) * c > static_cast<int64_t>(normalized.size());
  };
  if (rows > 0) {
    if (columns < 0 || columns > count || rows > kMaxTableCount || beyondFile(rows, columns))
      return in.Fail(kIOBadNumber), false;
    std::vector<int16_t> vars(columns);
    for (auto& v : vars) {
      v = variable(in.Int());
      // A Parametric column cannot do without its variable, whereas the min/max setup above
      // accepts 0.
      if (in.Ok() && v == 0) in.Fail(kIOBadNumber);
    }
    if (!in.Ok()) return false;
    Tables.ParametricVariables = vars;
    Tables.ParametricRunRange = {1, rows};
    if (!NewTable(tkParametric, rows, columns, "Table 1", vars)) return false;
    MultipleTableRefresh(tkParametric);
    if (!ReadTable(tkParametric, in.Lines())) return ReportTableError(), false;
    // This has to follow ReadTable, since a column counts only if it holds a value.
    const auto& read = Tables.Display(tkParametric).Shown->Columns;
    for (int32_t i = 0; i < columns && i < static_cast<int32_t>(read.size()); ++i)
      if (IsStringName(main.Variable(vars[i]).UpperName) && HoldsValues(*read[i], rows)) {
        NoteStringsAsNumbers(main.Variable(vars[i]).Name, "Parametric", fileName);
        break;
      }
    if (Options.TableSumRow)
      for (int32_t i = 1; i <= columns; ++i) FillSumAvg(i);
  }

  in.Pair(rows, columns);
  if (!in.Ok()) return false;
  if (rows > 0) {
    // Lookup columns belong to no variable, so the table limit bounds them and not the variable
    // count.
    if (columns < 0 || columns > kMaxTableCount || rows > kMaxTableCount || beyondFile(rows, columns))
      return in.Fail(kIOBadNumber), false;
    // The heads come before the cells in the file, while the columns they belong to exist only
    // after NewTable; they are kept here in between.
    struct TColumnLines {
      std::string Name;
      uint8_t Style = 0;
      int16_t Digits = 0;
      bool Strings = false;  // written as a string column
    };
    std::vector<TColumnLines> heads(columns);
    for (auto& h : heads) {
      if (format < -302 || format > 302) {
        h.Name = in.Text();
        // Puts back the carriage return that separates name and units: "P[kPa]" becomes
        // "P\r[kPa]". ColumnName relies on it, and it counts towards the length cut next.
        if (auto bracket = h.Name.find('['); bracket != std::string::npos) h.Name.insert(bracket, "\r");
        h.Name = CutToCharacters(std::move(h.Name), kNameLength);
        const int32_t style = in.Int();
        // The column keeps only style 0 or 1. Style 4 becomes 1, because its cells arrive as
        // numbers, and is remembered in Strings for the note below.
        h.Style = style >= 1 ? 1 : 0;
        h.Strings = style == 4;
        h.Digits = static_cast<int16_t>(in.Int());
      } else {
        // The older form has one number per column. It is read only to reach the next line; the
        // name stays empty, so the column keeps the head NewTable gave it.
        in.Int();
      }
    }
    if (!in.Ok()) return false;
    if (!NewTable(tkLookup, rows, columns, "Lookup 1")) return false;
    TTableEntry& table = *Tables.Display(tkLookup).Shown;
    for (int32_t i = 0; i < columns && i < static_cast<int32_t>(table.Columns.size()); ++i) {
      if (heads[i].Name.empty()) continue;
      TTableColumn& c = *table.Columns[i];
      c.Header = heads[i].Name;
      c.FormatStyle = heads[i].Style;
      // One number carries two fields: 515, which is 0x0203, gives 3 digits and flags of 2.
      c.FormatDigits = static_cast<uint8_t>(heads[i].Digits & 0xFF);
      c.FormatFlags = static_cast<uint8_t>((heads[i].Digits >> 8) & 0xFF);
    }
    if (!ReadTable(tkLookup, in.Lines())) return ReportTableError(), false;
    for (int32_t i = 0; i < columns && i < static_cast<int32_t>(table.Columns.size()); ++i)
      if (heads[i].Strings && HoldsValues(*table.Columns[i], rows)) {
        NoteStringsAsNumbers(ColumnName(*table.Columns[i]), "Lookup", fileName);
        break;
      }
  }
  return true;
}

}  // namespace kyv
