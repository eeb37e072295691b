// Start-up of the engine's global state before the first model, and the
// reading of a model file as the current model.

#include "app/startup.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>

#include "app/engine_hooks.h"
#include "app/session.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/builtin_functions.h"
#include "core/byte_io.h"
#include "core/char_conventions.h"
#include "core/constants.h"
#include "core/default_var_info.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/property_tables.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "files/model_file.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/var_info_lines.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "results/var_info_file.h"
#include "solver/evaluator.h"

namespace kyv {

void ApplyLocaleDecimalSeparator(char localeSeparator) {
  char separator = localeSeparator;
  if (separator != '.' && separator != ',') {
    ShowMessageBox(GetMessageText(kMsgDecimalCommaSet), 4, true);
    separator = ',';
  }
  SetDecimalSeparator(separator);
  Chars.SourceDecimalSeparator = localeSeparator;
}

bool ReadModelFile(const std::string& path, const std::string& keptCopy) {
  DeleteAutoSaveCopy();
  ClearVarInfoNotes();
  RecordMacroLine(CatalogueText(kMsgOpenMacroLine) + TextFromPath(path));
  const std::string& source = keptCopy.empty() ? path : keptCopy;
  std::error_code ec;
  const bool exists = std::filesystem::exists(FindFileNoCase(source), ec);
  // The export reader has no answer of its own; a file that exists was read,
  // unless it was refused whole (unreadable, or too long for the Equations window).
  const bool opened = OpenModelFile(false, source) == 1;
  const bool refused =
      ModelFile.LastMessage == kErrReadFailed || ModelFile.LastMessage == kMsgEditorLimit;
  const bool read = opened || (ModelExtension(source) == ".XPT" && exists && !refused);
  // The name is the model's only once its file was read: a failed read has
  // reset the model, and Save must not write that over the file.
  if (!read) return false;
  Session.ModelFileName = std::filesystem::absolute(path, ec).string();
  if (!keptCopy.empty()) {
    // What the copy holds is the user's work since the last save: the file
    // beside the model that a save would read is no part of it.
    Session.AutoSaveCopyName = keptCopy;
    AppState.ModelSaved = false;
    if (!Automation.MacroRunning) NoteOpenedFile(Session.ModelFileName);
    return true;
  }
  // Guesses, limits and formats kept beside the model come with it; only
  // beside it: a file of that name in a library folder belongs to another model.
  // A text model's variables are made by its first compile, which takes them.
  const std::string varFile =
      std::filesystem::path(Session.ModelFileName).replace_extension(".VAR").string();
  if (FileExistsInLibraryPath(varFile) && Model.MainProgramUnit) {
    Model.CurrentProgramUnit = Model.MainProgramUnit;
    LoadVariableInfoFile(varFile, true, false, Session.ModelFileName, false,
                         TVarInfoKeep::UntilCompiled);
    ClearError();
    // Its string values, units and limits are not those the file was saved
    // solved with.
    ModelFile.ReadSolved = false;
  }
  AppState.ModelSaved = true;
  // The recent files are the user's: a script's or a macro file's opening is
  // not one of them.
  if (!Automation.MacroRunning) NoteOpenedFile(Session.ModelFileName);
  return true;
}

namespace {

// Every value the equations show holds what a solve gave it. A variable that
// has no record of its own in the file (a record renamed by damage, an
// equation added after the solve) holds the empty value or a string never
// set, which would be shown and saved as a result.
// A string the equations compute is kept in the file only as an index into
// the writing run's strings: its text is lost, and it is named in `notKept`.
bool StoredValuesSolved(std::string& notKept) {
  const TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return false;
  for (int16_t index : main->ListedOrder) {
    if (index < 1 || index > main->VariableCount()) return false;
    const TVariableRecord& v = main->Variable(index);
    if (v.IsString) {
      const Extended r = std::nearbyint(v.Value);
      if (!(r >= 1 && r <= StringValueCount())) return false;
      if (StringNotYetSolved(v))
        notKept += (notKept.empty() ? "" : ", ") + ExpandUnitPrefixedName(v.Name);
      else if (v.Value == 1)
        return false;
    } else if (v.Value == EmptyValue || !std::isfinite(v.Value) ||
               std::fabs(v.Value) >= InfiniteValue) {
      // No solve gives an infinite value: the record that holds one is damaged.
      return false;
    }
  }
  return true;
}

}  // namespace

void TakeStoredSolution() {
  std::string notKept;
  Compile.SolutionAvailable = ModelFile.ReadSolved && Err.CalcErrorCode <= 0 &&
                              Compile.EquationsCompiled && StoredValuesSolved(notKept);
  Compile.StringsNotKept.clear();
  if (!Compile.SolutionAvailable || notKept.empty()) return;
  // Shown beside the numbers, the string would be empty beside its solved
  // length: the model opens unsolved, and says so.
  Compile.SolutionAvailable = false;
  Compile.StringsNotKept = notKept;
  const auto pending = Err.MessageArgs;
  Err.MessageArgs[0] = CutToCharacters(TextFromPath(Session.ModelFileName), kArgumentLength);
  Err.MessageArgs[1] = CutToCharacters(notKept, kArgumentLength);
  ModelFile.Notes.push_back(GetMessageText(kMsgStringsNotKept));
  Err.MessageArgs = pending;
  ShowMessageBox(ModelFile.Notes.back(), 4, false);
}

void SetUnreadModelFileError(const std::string& path) {
  if (ModelFile.LastMessage == 0 || ModelFile.LastMessageText.empty()) {
    // A routine library is refused without a message of its own.
    SetError(kErrFileNotFound, TextFromPath(path));
    return;
  }
  Err.CalcErrorCode = kErrComposed;
  Err.CalcErrorText = ModelFile.LastMessageText;
  Err.ComposedFrom = ModelFile.LastMessage;
}

bool StartupInit() {
  // A file that would pass the process's size limit fails its write (and is
  // reported) instead of ending the program with the model unsaved.
  std::signal(SIGXFSZ, SIG_IGN);
  InstallEngineHooks();
  const char localeSeparator = Chars.DecimalSeparator;
  Chars.SourceDecimalSeparator = localeSeparator;

  Chars.NameStartLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  DefaultsFile.ApplyStoredDefaults = true;
  DefaultVarInfoTable = TDefaultVarInfoTable{};
  StoredDefaultVarInfo = TDefaultVarInfoTable{};

  Startup.VersionText = kVersionText;
  // RANDOM draws other numbers at every start of the program.
  Evaluator.RandomState =
      static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
      (static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) << 17);

  PropertyTables.MartinHouDataSlots.fill(nullptr);
  PropertyTables.IdealGasDataSlots.fill(0);

  ApplyLocaleDecimalSeparator(localeSeparator);

  Startup.DisplayFonts = {};
  Startup.DisplayFontsCreated = false;

  BuildFunctionTable();
  BuildPropertyTables();

  Err.CancelRequested = false;
  Err.CalcErrorCode = 0;
  StartBusyCursorCycle();

  if (!ReadDefaultsFile()) return false;
  if (Model.MainProgramUnit) Model.MainProgramUnit->ComplexMode = Options.ComplexMode;
  ReadDefaultVarInfoFile();
  if (StartupHooks.LoadUnitsFile) StartupHooks.LoadUnitsFile();

  LoadConstantsFile();

  Err.CalcErrorContext = 0;
  return true;
}

}  // namespace kyv
