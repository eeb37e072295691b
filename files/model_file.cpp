// Opens and saves a whole model in its binary, library, text or export form,
// replacing the old file through a temporary one.

#include "files/model_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "compiler/equation_document.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/byte_io.h"
#include "core/char_conventions.h"
#include "core/default_var_info.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/startup_state.h"
#include "core/stop_criteria.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/unit_system.h"
#include "core/write_failure.h"
#include "files/diagram_sections.h"
#include "files/model_sections.h"
#include "files/plot_section.h"
#include "files/read_failure.h"
#include "files/table_body.h"
#include "files/text_model.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

TModelFileState ModelFile;
TModelFileHooks ModelFileHooks;
std::string ModelFileBeingRead;

namespace fs = std::filesystem;

namespace {
// The main program has no name of its own: a MODULE may be called "Main".
std::string HeldKey(const TProgramUnit& unit, const std::string& upperName) {
  return (&unit == Model.MainProgramUnit ? std::string() : UpperCase(unit.Name)) + '\r' + upperName;
}
}  // namespace

void HoldStringValue(const TProgramUnit& unit, const std::string& upperName, Extended held) {
  ModelFile.HeldStringValues[HeldKey(unit, upperName)] = held;
}

Extended SavedValue(const TProgramUnit& unit, const TVariableRecord& v) {
  if (!StringNotYetSolved(v) || ModelFile.HeldStringValues.empty()) return v.Value;
  const auto it = ModelFile.HeldStringValues.find(HeldKey(unit, v.UpperName));
  return it == ModelFile.HeldStringValues.end() ? v.Value : it->second;
}

void TakeStringVariableRead(const TProgramUnit& unit, TVariableRecord& v, Extended held) {
  v.Value = v.Guess = 1.0L;
  if (!Compile.LibraryLoading) {
    HoldStringValue(unit, v.UpperName, held);
    v.TextNotKept = 1;
  }
  v.Format = kFormatString;
  v.IsString = 1;
}

namespace {

constexpr std::size_t kHeaderRoom = 15;
constexpr const char* kOlderVersionText = "5.182";
constexpr std::size_t kLibraryHeaderRoom = 30;
constexpr int32_t kShortTransfer = 999;
constexpr Extended kFormatsAlwaysWritten = 6.481L;

bool CtrlHeld() { return StartupHooks.CtrlKeyDown && StartupHooks.CtrlKeyDown(); }
bool ShiftHeld() { return ModelFileHooks.ShiftKeyDown && ModelFileHooks.ShiftKeyDown(); }

// The upper-case extension with its point, at most four characters.
std::string Extension(const std::string& fileName) {
  std::string name = fileName;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  const std::string ext = fs::path(name).extension().string();
  return UpperCase(ext.substr(0, 4));
}

std::string EquationText() { return EquationDocument().Text(); }

bool HasModules() {
  for (const auto& unit : Model.ProgramUnitList)
    if (unit && unit.get() != Model.MainProgramUnit && unit->InUse && !unit->FromLibrary) return true;
  return false;
}

std::string HeaderText(const std::string& version) {
  std::string text = Options.ComplexMode ? "C" : "X";
  text += version;
  if (Chars.DecimalSeparator != '.') text += Chars.DecimalSeparator;
  if (ModelFile.PrinterInstalled && ModelFile.Landscape) text += 'L';
  return CutText(text, kHeaderRoom);
}

void WriteEquationText(TByteWriter& w, const std::string& equations) {
  const std::string text = Utf8ToCp1252(equations);
  w.I32(static_cast<int32_t>(text.size()) + 1);
  w.Raw(text);
  w.U8(0);
}

std::string EncodeLibraryFile(TFieldOverflow& overflow) {
  ModelFile.NamesLeftOut.clear();
  TByteWriter w;
  std::string text = "$SB1-";
  if (Chars.DecimalSeparator != '.') text += Chars.DecimalSeparator;
  text += Options.ComplexMode ? "C" : "X";
  text += Startup.VersionText;
  text += '\r';
  w.ShortString(CutText(text, kLibraryHeaderRoom), kLibraryHeaderRoom);
  WriteEquationText(w, EquationText());
  WriteModules(w);
  WriteRoutineVariables(w);
  if (w.Overflow()) overflow = *w.Overflow();
  return w.Take();
}

// A save's failure, shown and kept for a caller without a screen.
void ShowSaveFailure(int32_t message, const std::string& text) {
  ModelFile.LastMessage = message;
  ModelFile.LastMessageText = text;
  ShowMessageBox(text, 0, true);
}

// Shows the I/O error of a failed write: 999 for a transfer cut short. The
// error's own text names no file, and the name typed in a save dialog is the
// one the user must find again to mend the path.
void ShowWriteError(int error, const std::string& fileName) {
  int32_t message = 0;
  const std::string text =
      IOErrorText(error == 0 ? kShortTransfer : WriteFailureCode(error, fileName), &message);
  ShowSaveFailure(message, CatalogueTextWith(kMsgFailureWithFile, text, TextFromPath(fileName)));
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Gives the backup name a copy of the model file when an older "~" file is
// there: the file itself stays in place, so a failed save leaves both.
// False, with the exception's text shown, when no copy could be made.
bool MakeBackup(const std::string& fileName, std::string& backup) {
  backup.clear();
  if (!FileExists(fileName)) return true;
  const fs::path path(fileName);
  const std::string candidate =
      (path.parent_path() / ("~" + path.filename().string())).string();
  if (!FileExists(candidate)) return true;
  if (!(GetFileDate(candidate) < GetFileDate(fileName))) return true;
  std::remove(candidate.c_str());
  std::error_code ec;
  bool ok = ::link(fileName.c_str(), candidate.c_str()) == 0;
  if (!ok) ok = fs::copy_file(fileName, candidate, fs::copy_options::overwrite_existing, ec);
  if (!ok) {
    ShowSaveFailure(
        0, CatalogueTextWith(kErrBackupFile, TextFromPath(candidate), TextFromPath(fileName)));
    return false;
  }
  backup = candidate;
  return true;
}

// A count or length its field cannot hold: a file that stored it would be
// refused or read as something else, so nothing is written.
bool RefuseOverflow(const std::string& fileName, const TFieldOverflow& overflow) {
  ShowSaveFailure(kMsgNotSaved, FieldOverflowText(TextFromPath(fileName), overflow));
  return false;
}

bool WriteBytes(const std::string& fileName, const std::string& bytes) {
  errno = 0;
  if (WriteFileAtomically(fileName, bytes)) return true;
  ShowWriteError(errno, fileName);
  ModelFile.IOFailed = true;
  return false;
}

void ShowOpenMessage(int32_t id, int32_t kind = 0) {
  ModelFile.LastMessage = id;
  ModelFile.LastMessageText = GetMessageText(id);
  ShowMessageBox(ModelFile.LastMessageText, kind, kind == 0);
}

// Shows the refusal a section reader left pending, unless the section
// showed its own; either way it is noted as why the reading stopped.
bool ShowPendingFailure() {
  const int32_t code = Err.CalcErrorCode;
  if (code > 0 && ModelFile.LastMessage == 0) ShowOpenMessage(code);
  return true;
}

void ShowWindows() {
  if (ModelFileHooks.ShowStoredWindows) ModelFileHooks.ShowStoredWindows();
}

// A warning box that does not stop the open or save, kept for a caller
// without a screen.
void ShowFileWarning(int32_t message, const std::string& arg1, const std::string& arg2) {
  Err.MessageArgs[0] = arg1;
  Err.MessageArgs[1] = arg2;
  ModelFile.LastWarningText = GetMessageText(message);
  ShowMessageBox(ModelFile.LastWarningText, 4, true);
}

// Says that characters of the text read were taken as "?", and keeps their
// count for the save; a library's text is not the model's, and saving the
// model loses nothing of it.
void NoteUnheldCharactersRead(const std::string& fileName, int32_t unheld, bool library) {
  if (unheld <= 0) return;
  if (!library) ModelFile.UnheldCharacters += unheld;
  ShowFileWarning(kMsgUnheldCharactersRead, TextFromPath(fileName), std::to_string(unheld));
}

// The file the model was read from may be the one just replaced: the
// characters read as "?" are lost from it now, which is said once.
void TellUnheldCharactersSaved(const std::string& fileName) {
  if (ModelFile.UnheldCharacters <= 0) return;
  ShowFileWarning(kMsgUnheldCharactersSaved, std::to_string(ModelFile.UnheldCharacters),
                  TextFromPath(fileName));
  ModelFile.UnheldCharacters = 0;
}

// A name or units too long for its field even in the stored form was left
// out of the file just written (with a variable's settings): said, not lost
// without a word.
void TellNamesLeftOut(const std::string& fileName) {
  if (ModelFile.NamesLeftOut.empty()) return;
  std::string names;
  for (const std::string& name : ModelFile.NamesLeftOut)
    names += (names.empty() ? "" : ", ") + name;
  ShowFileWarning(kMsgNamesLeftOut, TextFromPath(fileName), names);
  ModelFile.Notes.push_back(ModelFile.LastWarningText);
}

// Sections 3 on of a binary file. Stops at the first section that fails.
// A file of a version this program knows ends where its last section ends:
// bytes left over mean that a section was read from the wrong place.
void ReadSections(TByteReader& r, Extended version, bool letterHeader) {
  auto stop = [&]() {
    ShowPendingFailure();
    ShowWindows();
  };
  // The unit record grew from 15 to 32 bytes (pressure code, kJ flag); the
  // older one carries no choice beyond the radians flag that can be wrong.
  TUnitSystem units = version >= 6.418L ? ReadUnitBlock(r) : ReadUnitSystem(r);
  if (!r.Ok()) return FailRead(), stop();
  if (!TakeUnitSystemFromFile(units)) return FailRead("(unit system)"), stop();
  UnitSystem = units;
  const TStopCriteria criteria = ReadStopCriteria(r);
  if (!r.Ok()) return FailRead(), stop();
  if (!StopCriteriaUsable(criteria)) return FailRead("(stop criteria)"), stop();
  StopCriteria = criteria;
  TDefaultVarInfoTable info = ReadDefaultVarInfo(r);
  if (!r.Ok()) return FailRead(), stop();
  if (version < 4.3231L)
    for (auto& e : info) e.DisplayStyle = 3;
  if (version < 4.72L)
    for (auto& e : info) {
      if (!(e.Upper < 9E98L)) e.Upper = InfiniteValue;
      if (!(e.Lower > -9E98L)) e.Lower = -InfiniteValue;
    }
  DefaultVarInfoTable = info;
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  if (!ReadVariables(r, *Model.MainProgramUnit, version)) return stop();
  if (version >= 5.5L) {
    for (int32_t kind = tkParametric; kind <= tkIntegral; ++kind)
      if (!ReadTables(r, kind, version)) return stop();
    r.I32();
    if (!r.Ok()) return FailRead(), stop();
  } else {
    for (int32_t slot : {4, 6, 8}) {
      if (slot == 8 && version < 3.2L) break;
      const int32_t kind = WindowSlotToTableKind(slot);
      TTableDisplay& d = Tables.Display(kind);
      const TTableEntry* before = d.Exists ? d.Shown : nullptr;
      if (!ReadTableBody(r, slot, nullptr, version)) return stop();
      if (d.Exists && d.Shown && d.Shown != before) {
        if (kind == tkParametric) d.Shown->Name = "Table 1";
        if (kind == tkLookup) d.Shown->Name = "Lookup 1";
        MultipleTableRefresh(kind);
      }
    }
  }
  if (CtrlHeld() && ShiftHeld()) return ShowWindows();
  if (!ReadPlotsChecked(r, version, letterHeader, ModelFileBeingRead)) return stop();
  ReadMinMaxSetup(r);
  ReadWindowLayout(r, version);
  if (!r.Ok()) return FailRead(), stop();
  if (version >= 3.51L && !ReadDiagram(r, version)) return stop();
  if (version >= 4.42L && !ReadSection12(r)) return stop();
  if (version >= 4.43L && !ReadDiagramObjects(r, version)) return stop();
  if (version < 4.815L) ReloadDropDowns();
  ConvertPictures();
  const bool ctrl = CtrlHeld();
  if (!ctrl) {
    if (version >= 4.6L && !ReadModules(r, version)) return stop();
    if (version >= 4.617L && !ReadUncertainties(r, version)) return stop();
    if (version >= 5.042L && !ReadCustomColors(r)) return stop();
    if (version < 6.151L && Options.CopyAs == 1) Options.CopyAs = 2;
    // Files from 6.38 on may end before the routine-variable formats; every
    // file of the current version has them, so one ending there was cut.
    if (version >= 6.38L && (r.Remaining() > 0 || version >= kFormatsAlwaysWritten) &&
        !ReadRoutineVariables(r))
      return stop();
    // A newer program may have added sections this one does not know.
    if (r.Remaining() > 0 && !(version > ProgramVersion())) return FailRead(), stop();
  }
  AppState.ModelSaved = true;
  ModelFile.ReadSolved =
      StoredWindowLayout.SolutionOrder > 0 && !Compile.LibraryLoading && !ModelFile.RecordRepaired;
  ShowWindows();
}

}  // namespace

bool VersionNumber(std::string_view text, Extended& version) {
  // Digits with one point; the version texts of every program are so.
  Extended value = 0;
  Extended scale = 0;
  bool digits = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits = true;
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        value += (c - '0') * scale;
        scale /= 10;
      }
    } else if (c == '.' && scale == 0) {
      scale = 0.1L;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  uint8_t real48[6];
  if (!PutReal48(real48, value + 0.0001L)) return false;
  version = GetReal48(real48);
  return true;
}

Extended ProgramVersion() {
  Extended v = 0;
  VersionNumber(Startup.VersionText, v);
  return v;
}

namespace {

// The numbers the main program's variables take in the file. A compiled
// model's file holds the variables of the model, as a purging save keeps
// them, not those only deleted equations used; the variables of a text not
// compiled, or whose compile failed part way, all stay.
std::vector<int16_t> SavedVariableNumbers(bool purge) {
  if (!purge && !Compile.EquationsCompiled) return {};
  std::vector<int16_t> numbers = PurgeNumbers();
  // Nothing left out: the variables keep their numbers, as an unpurged file writes them.
  if (!purge && std::find(numbers.begin(), numbers.end(), 0) == numbers.end()) return {};
  return numbers;
}

}  // namespace

namespace {

// The bytes of the sections that grow with a model (equations, variables,
// table cells), so that the writer's block grows once for most models.
std::size_t EstimatedFileSize(std::size_t textSize) {
  constexpr std::size_t kFixedPart = 1 << 16;
  constexpr std::size_t kVariableRecord = 2 * 31 + 4 * 10 + 20;
  constexpr std::size_t kCell = 12;
  std::size_t size = kFixedPart + textSize;
  if (Model.MainProgramUnit)
    size += static_cast<std::size_t>(Model.MainProgramUnit->VariableCount()) * kVariableRecord;
  for (int32_t kind = tkParametric; kind <= tkArrays; ++kind)
    for (const auto& table : Tables.List(static_cast<TTableKind>(kind)))
      if (table)
        size += static_cast<std::size_t>(std::max(0, table->RowCount + 2)) *
                static_cast<std::size_t>(std::max(0, table->ColCount)) * kCell;
  return size;
}

}  // namespace

std::string EncodeModelFile(bool purge, TFieldOverflow* overflow) {
  ModelFile.NamesLeftOut.clear();
  const std::vector<int16_t> renumber = SavedVariableNumbers(purge);
  const std::string text = EquationText();
  TByteWriter w;
  w.Reserve(EstimatedFileSize(text.size()));
  w.ShortString(HeaderText(Startup.VersionText), kHeaderRoom);
  WriteEquationText(w, text);
  WriteUnitBlock(w, UnitSystem);
  WriteStopCriteria(w, StopCriteria);
  WriteDefaultVarInfo(w, DefaultVarInfoTable);
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  WriteVariables(w, *Model.MainProgramUnit, renumber);
  for (int32_t kind = tkParametric; kind <= tkArrays; ++kind) WriteTables(w, kind, renumber);
  w.I32(0);
  w.I32(0);
  WritePlots(w, false, renumber);
  WriteMinMaxSetup(w, renumber);
  WriteWindowLayout(w);
  WriteDiagramSections(w, renumber);
  WriteModules(w);
  WriteUncertainties(w, purge, renumber);
  WriteCustomColors(w);
  WriteRoutineVariables(w);
  if (overflow && w.Overflow()) *overflow = *w.Overflow();
  return w.Take();
}

std::string EncodeModelFileV5(bool purge, TFieldOverflow* overflow) {
  ModelFile.NamesLeftOut.clear();
  const std::vector<int16_t> renumber = SavedVariableNumbers(purge);
  const std::string text = EquationText();
  TByteWriter w;
  w.Reserve(EstimatedFileSize(text.size()));
  w.ShortString(HeaderText(kOlderVersionText), kHeaderRoom);
  WriteEquationText(w, text);
  WriteUnitSystem(w, UnitSystem);
  WriteStopCriteria(w, StopCriteria);
  WriteDefaultVarInfo(w, DefaultVarInfoTable);
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  WriteVariables(w, *Model.MainProgramUnit, renumber);
  // One bare body per kind: the older layout has no tabs, so the Lookup
  // window shows its first table, which is the one written.
  WriteTableBody(w, 4, renumber);
  if (!Tables.List(tkLookup).empty()) TabControl1Change(tkLookup, 1);
  WriteTableBody(w, 6, renumber);
  WriteTableBody(w, 8, renumber);
  WritePlots(w, true, renumber);
  WriteMinMaxSetup(w, renumber);
  WriteWindowLayout(w, true);
  WriteDiagramSections(w, renumber, true);
  WriteModules(w);
  WriteUncertainties(w, purge, renumber);
  WriteCustomColors(w);
  if (overflow && w.Overflow()) *overflow = *w.Overflow();
  return w.Take();
}

bool SaveModelFile(const std::string& fileName, bool oldFormat, bool purge, bool autosave) {
  ModelFile.IOFailed = false;
  ModelFile.LastMessage = 0;
  ModelFile.LastMessageText.clear();
  ModelFile.LastWarningText.clear();
  ModelFile.Notes.clear();
  for (int32_t kind = tkParametric; kind <= tkIntegral; ++kind)
    if (!Tables.List(static_cast<TTableKind>(kind)).empty()) MultipleTableRefresh(kind);
  if (!Model.MainProgramUnit) CreateMainProgramUnit();

  // The bytes come first: a model that does not fit its file leaves the
  // file and its backup as they were.
  const std::string ext = Extension(fileName);
  const bool library = ext == ".LIB" && HasModules();
  const bool textForm = ext != ".XPT" && ext != ".KYV" && !library;
  std::string bytes;
  TFieldOverflow overflow;
  if (ext == ".XPT") {
    if (ExportFitsReader(overflow)) bytes = EncodeExportFile();
  } else if (library) {
    bytes = EncodeLibraryFile(overflow);
  } else if (textForm) {
    bytes = EncodeTextModelFile(EquationText());
  } else {
    DiagramFileBeingWritten = fileName;
    bytes = oldFormat ? EncodeModelFileV5(purge, &overflow) : EncodeModelFile(purge, &overflow);
  }
  if (!overflow.What.empty()) return RefuseOverflow(fileName, overflow);

  std::string backup;
  if (!autosave && !MakeBackup(fileName, backup)) return false;
  // A no-backup write is the hidden "~" copy (autosave, the LaTeX report), not
  // a save the user asked for: replayed, it would save the model under that name.
  if (!autosave) RecordMacroLine("SAVE " + TextFromPath(fileName));
  if (!WriteBytes(fileName, bytes)) return false;
  if (!autosave) TellUnheldCharactersSaved(fileName);
  if (!autosave && !textForm && ext != ".XPT") TellNamesLeftOut(fileName);
  if (textForm) {
    AppState.ModelSaved = true;
    if (!backup.empty()) std::remove(backup.c_str());
    return true;
  }
  if (ext == ".XPT") {
    // The form is kept; the user is told that its string cells do not survive
    // it, but not by the periodic autosave in the background.
    std::string column, table;
    if (ExportStringColumn(column, table)) {
      SetError(kMsgExportStrings, column, table,
               TextFromPath(fs::path(fileName).filename().string()));
      ModelFile.Notes.push_back(GetMessageText(kMsgExportStrings));
      ClearError();
      if (!autosave) ShowMessageBox(ModelFile.Notes.back(), 4, false);
    }
    return true;
  }
  if (!autosave) {
    AppState.ModelSaved = true;
    if (!backup.empty()) std::remove(backup.c_str());
  }
  return true;
}

uint8_t OpenModelFile(bool merge, const std::string& fileName) {
  ClearError();
  ModelFile.LastMessage = 0;
  ModelFile.LastMessageText.clear();
  ModelFile.LastWarningText.clear();
  ModelFile.Notes.clear();
  ModelFile.FileDecimalSeparator = '.';
  ModelFile.ReadSolved = false;
  ModelFile.RecordRepaired = false;
  ModelFileBeingRead = fileName;
  const bool library = Compile.LibraryLoading;
  if (!merge && !library) {
    ModelFile.UnheldCharacters = 0;
    ModelFile.HeldStringValues.clear();
    if (ModelFileHooks.NewProblem) ModelFileHooks.NewProblem();
    EquationDocument().SetText("");
    StoredWindowLayout = TStoredWindowLayout{};
  }
  if (!Model.MainProgramUnit) CreateMainProgramUnit();

  const std::string ext = Extension(fileName);
  if (ext == ".DLF" || ext == ".DLP" || ext == ".FDL") return 0;
  if (ext == ".XPT") {
    // Opened, the export reader has no answer of its own (the opener judges
    // by the file); merged, its equations were added as any form's are.
    const bool read = ReadExportFile(fileName, merge);
    return merge && read ? 1 : 0;
  }
  std::string path = FindFileNoCase(fileName);
  if (path.empty()) path = fileName;
  std::error_code ec;
  AddLibraryFolder(fs::absolute(path, ec).parent_path().string());
  TFileBytes file;
  errno = 0;
  if (!ReadWholeFile(path, file)) {
    const int error = errno;
    ModelFile.LastMessage = kErrFileNotFound;
    Err.MessageArgs[0] = TextFromPath(fileName);
    ModelFile.LastMessageText = GetMessageText(kErrFileNotFound);
    ShowMessageBox(TextFromPath(fileName) + " was not found ", 0, true);
    ShowIOErrorMessage(IOResultFromErrno(error == 0 ? ENOENT : error));
    return 0;
  }

  const std::string_view bytes = file.View();
  TByteReader r(bytes);
  Extended version = 0;
  bool letterHeader = false;
  bool textOnly = false;
  if (ext == ".KYV") {
    std::string header = r.ShortString(kHeaderRoom);
    if (!r.Ok()) return FailRead(), ShowPendingFailure(), 0;
    if (!header.empty() && (header[0] == 'W' || header[0] == 'X' || header[0] == 'C')) {
      letterHeader = true;
      Options.ComplexMode = header[0] == 'C' ? 1 : 0;
      Model.MainProgramUnit->ComplexMode = Options.ComplexMode;
      header.erase(0, 1);
      const bool landscape = !header.empty() && header.back() == 'L';
      if (landscape) header.pop_back();
      if (ModelFile.PrinterInstalled) ModelFile.Landscape = landscape;
      if (!header.empty() && header.back() == ',') {
        ModelFile.FileDecimalSeparator = ',';
        header.pop_back();
      }
    }
    if (!VersionNumber(header, version)) return FailRead("(version " + header + ")"), ShowPendingFailure(), 0;
    if (version > ProgramVersion() && !library) {
      Err.MessageArgs[0] = header;
      Err.MessageArgs[1] = Startup.VersionText;
      ModelFile.LastMessage = kMsgNewerVersion;
      ModelFile.LastMessageText = GetMessageText(kMsgNewerVersion);
      if (ShowMessageBox(ModelFile.LastMessageText, 2, false) != 1) return 0;
      // Read on: only a refusal that follows is why the reading stopped.
      ModelFile.LastMessage = 0;
      ModelFile.LastMessageText.clear();
    }
  } else {
    std::string_view start = bytes.substr(0, 31);
    if (start.size() > 1 && start.substr(1).substr(0, 4) == "$SB1") {
      std::string header = r.ShortString(kLibraryHeaderRoom);
      std::string rest = header.substr(std::min(header.find('-') + 1, header.size()));
      if (!rest.empty() && rest[0] == ',') {
        ModelFile.FileDecimalSeparator = ',';
        rest.erase(0, 1);
      }
      if (!rest.empty() && rest.back() == '\r') rest.pop_back();
      if (!rest.empty() && (rest[0] == 'X' || rest[0] == 'C')) rest.erase(0, 1);
      if (!VersionNumber(rest, version)) return FailRead(), ShowPendingFailure(), 0;
      letterHeader = true;
    } else {
      textOnly = true;
    }
  }

  // The text stays where the file was read until a step changes it.
  std::string_view text;
  std::string changed;
  auto change = [&text, &changed](std::string&& result) {
    changed = std::move(result);
    text = changed;
  };
  int32_t unheld = 0;
  if (textOnly) {
    // A text model is read as every text file is.
    if (TextFileIsCp1252AsIs(bytes)) {
      text = bytes;
    } else {
      change(TextFileToUtf8(bytes, unheld));
      if (std::string stray = StrayBytesWarning(bytes, TextFromPath(fileName)); !stray.empty()) {
        ModelFile.LastWarningText = std::move(stray);
        ShowMessageBox(ModelFile.LastWarningText, 4, true);
      }
    }
    while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  } else {
    // The limit counts letters, and the stored text holds a letter that
    // Windows-1252 lacks in the mark and its digits: only a length that
    // even such letters alone could not fill is refused before the text
    // is read; the letters are counted once it is. Divided, not multiplied:
    // kyv-solve's limit is the largest number the type holds.
    constexpr int64_t kMostStoredBytesPerLetter = 1 + kUnheldDigits;
    const int32_t length = r.I32();
    if (r.Ok() && length > 0 &&
        (length - 2) / kMostStoredBytesPerLetter >= EquationDocument().TextLimit()) {
      Err.MessageArgs[0] = std::to_string(EquationDocument().TextLimit());
      ShowOpenMessage(kMsgEditorLimit);
      return 0;
    }
    if (!r.Ok() || length < 1 || static_cast<uint64_t>(length) > r.Remaining()) {
      Err.MessageArgs[0] = std::to_string(kShortTransfer);
      Err.MessageArgs[1] = TextFromPath(fileName);
      ShowOpenMessage(kErrReadFailed);
      return 0;
    }
    text = r.Raw(length);
    // The writer ends the text with its one zero byte; a zero before that
    // would cut off every equation after it.
    if (auto nul = text.find('\0'); nul != std::string::npos) {
      if (nul + 1 != text.size()) {
        Err.MessageArgs[0] = "(equations)";
        Err.MessageArgs[1] = TextFromPath(fileName);
        ShowOpenMessage(kErrReadFailed);
        return 0;
      }
      text = text.substr(0, nul);
    }
    // The binary form holds the equations in Windows-1252, a letter it
    // lacks as the mark and its code point.
    if (std::any_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      change(Cp1252ToUtf8(text));
  }
  // The editor's limit counts letters, as the editor does.
  if (static_cast<int64_t>(TextCharacterCount(text)) > EquationDocument().TextLimit()) {
    Err.MessageArgs[0] = std::to_string(EquationDocument().TextLimit());
    ShowOpenMessage(kMsgEditorLimit);
    return 0;
  }
  if (text.starts_with("{$DS") && text.size() >= 6) {
    if (text[4] == ',') ModelFile.FileDecimalSeparator = ',';
    text.remove_prefix(6);
  }
  if (ModelFile.FileDecimalSeparator != Chars.DecimalSeparator)
    change(ConvertDecimalSeparator(text, ModelFile.FileDecimalSeparator));
  if (ext == ".KYV" && !letterHeader) change(ExpandCarriageReturns(text));

  TEquationDocument& doc = EquationDocument();
  if (merge) {
    const std::string current = doc.Text();
    if (static_cast<int64_t>(TextCharacterCount(current) + TextCharacterCount(text)) >
        EquationDocument().TextLimit()) {
      Err.MessageArgs[0] = std::to_string(EquationDocument().TextLimit());
      ShowOpenMessage(kMsgEditorLimit);
      return 0;
    }
    doc.SetText(current + std::string(text));
    NoteUnheldCharactersRead(fileName, unheld, library);
    return 1;
  }
  doc.SetTextBytes(text);
  NoteUnheldCharactersRead(fileName, unheld, library);

  if (ext == ".KYV") {
    ClearError();
    ReadSections(r, version, letterHeader);
  } else {
    if (letterHeader && version >= 4.6L && !ReadModules(r, version)) ShowPendingFailure();
    AppState.ModelSaved = true;
    ShowWindows();
  }
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  return 1;
}

bool FailRead(const std::string& what) {
  if (Err.CalcErrorCode > 0) return false;
  SetError(kErrReadFailed, what, TextFromPath(ModelFileBeingRead));
  return false;
}

bool ShowReadFailure(int32_t code, const std::string& text, int32_t kind, bool beep) {
  ModelFile.LastMessage = code;
  ModelFile.LastMessageText = text;
  ShowMessageBox(text, kind, beep);
  Err.CalcErrorCode = code;
  return false;
}

}  // namespace kyv
