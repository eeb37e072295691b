// The run's session state: the busy state of every command, the command line,
// the model's file name and the program folder's own files.

#include "app/session.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/stop_criteria.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "macros/macro_language.h"
#include "model/compile_state.h"
#include "model/program_units.h"

namespace kyv {

TSessionState Session;
TSessionHooks SessionHooks;

namespace {

std::string InProgramFolder(const std::string& name) {
  return (std::filesystem::path(AppState.ProgramDir) / name).string();
}

// A line of the program's lists of files and folders: a path as the file
// system has it, or, in a list written while the program kept names as
// Windows-1252 text, that text.
std::string PathFromListLine(const std::string& line) {
  return IsUtf8(line) ? line : PathFromText(line);
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

}  // namespace

TBusyScope::TBusyScope() {
  if (Session.Calculating) return;
  Session.Calculating = true;
  acquired_ = true;
}

TBusyScope::~TBusyScope() {
  if (acquired_) Session.Calculating = false;
}

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  TCommandLine line;
  for (const auto& argument : arguments)
    if (UpperCase(argument).find("/MULT") != std::string::npos) line.Multiple = true;
  if (arguments.empty()) return line;
  // Whole: a name cut short is another file.
  line.FirstArgument = arguments.front();
  std::string extension;
  std::size_t dot = line.FirstArgument.rfind('.');
  if (dot != std::string::npos) extension = UpperCase(line.FirstArgument.substr(dot));
  if (extension.substr(0, 4) == ".EMF")
    line.IsMacro = true;
  else if (UpperCase(line.FirstArgument) == "/HIDE")
    line.Hide = true;
  return line;
}

bool NamesModelFile(const TCommandLine& line) {
  return !line.FirstArgument.empty() && UpperCase(line.FirstArgument) != "/MULT";
}

void ReadFolderSettings() {
  AppState.FolderSettings = {"", "", ""};
  std::vector<std::string> lines;
  if (!ReadTextLines(FindFileNoCase(InProgramFolder(kFolderSettingsFile)), lines)) return;
  if (lines.size() < 2) return;
  // Readers index lines 1 to 3; a file of two lines leaves the macro folder empty.
  if (lines.size() < 3) lines.resize(3);
  for (std::string& line : lines) line = PathFromListLine(line);
  AppState.FolderSettings = std::move(lines);
}

void ReadRecentFiles() {
  Session.RecentFiles.clear();
  if (!AppState.FolderWritable || Options.RecentFileCount <= 0) return;
  std::vector<std::string> lines;
  if (!ReadTextLines(FindFileNoCase(InProgramFolder(kRecentFilesFile)), lines)) return;
  for (auto& line : lines)
    if (!line.empty()) Session.RecentFiles.push_back(PathFromListLine(line));
}

void ReadWindowPlace() {
  Session.MainWindowPlace.clear();
  std::vector<std::string> lines;
  if (!ReadTextLines(FindFileNoCase(InProgramFolder(kWindowPlaceFile)), lines) || lines.empty())
    return;
  Session.MainWindowPlace = lines.front();
}

void WriteExitFiles() {
  if (!AppState.FolderWritable || Automation.MacroRunning) return;
  std::error_code ec;
  std::filesystem::current_path(AppState.ProgramDir, ec);
  if (Options.RecentFileCount > 0)
    WriteFileAtomically(InProgramFolder(kRecentFilesFile), JoinLines(Session.RecentFiles));
  WriteFileAtomically(InProgramFolder(kFolderSettingsFile), JoinLines(AppState.FolderSettings));
  if (!Session.MainWindowPlace.empty())
    WriteFileAtomically(InProgramFolder(kWindowPlaceFile), Session.MainWindowPlace + "\n");
}

bool NoCopyWarningFileExists() {
  return !FindFileNoCase(InProgramFolder(kNoCopyWarningFile)).empty();
}

void WriteNoCopyWarningFile() {
  if (!AppState.FolderWritable) return;
  WriteFileAtomically(InProgramFolder(kNoCopyWarningFile), "N\n");
}

std::string ChooseHelpFile() {
  const bool french = UpperCase(AppState.LanguageName.substr(0, 4)).rfind("FR", 0) == 0;
  if (french) {
    std::string french_file = FindFileNoCase(InProgramFolder("KYV_FRA.HLP"));
    if (!french_file.empty()) return french_file;
  }
  return InProgramFolder("KYV.HLP");
}

std::string MainCaption() {
  // An untitled model is named as the printed page header names it, so the caption never ends
  // on a bare colon.
  std::string caption = "KYV Professional Version:  " + (Session.ModelFileName.empty()
                                                             ? std::string("(Untitled)")
                                                             : TextFromPath(Session.ModelFileName));
  if (Options.ComplexMode) caption += " - " + CatalogueText(kMsgComplexModeCaption);
  return caption;
}

std::string ModelExtension(const std::string& name) {
  const std::string file = std::filesystem::path(name).filename().string();
  const std::size_t dot = file.rfind('.');
  if (dot == std::string::npos) return "";
  return UpperCase(file.substr(dot)).substr(0, 4);
}

namespace {

// Where the file part's extension starts; npos when it has none.
std::size_t ExtensionStart(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
  return dot;
}

}  // namespace

std::string KyvFileName(const std::string& name) {
  return name.substr(0, ExtensionStart(name)) + ".KYV";
}

std::string SuffixInNameCase(const std::string& path, const std::string& ext) {
  const std::string bare = ext.empty() || ext[0] != '.' ? ext : ext.substr(1);
  const std::string upper = UpperCase(bare), lower = LowerCase(bare);
  std::error_code ec;
  for (const std::string* spelling : {&upper, &lower})
    if (!path.empty() && std::filesystem::is_regular_file(path + "." + *spelling, ec)) return *spelling;
  const std::size_t slash = path.find_last_of('/');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  bool letters = false, capitals = true;
  for (const char c : file) {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      letters = true;
      capitals = capitals && std::isupper(static_cast<unsigned char>(c));
    }
  }
  return letters && capitals ? upper : lower;
}

bool ModelFileHoldsResults(const std::string& name) {
  if (name.empty()) return true;
  const std::string ext = ModelExtension(name);
  return ext == ".KYV" || ext == ".XPT";
}

std::string ProposedSaveName(const std::string& name) {
  return name.substr(0, ExtensionStart(name));
}

int SaveFilterIndex(const std::string& name) {
  const std::string ext = ModelExtension(name);
  if (ext == ".LIB") return 2;
  if (ext == ".XPT") return 3;
  if (ext == ".TXT") return 4;
  return 1;
}

std::string AutoSaveCopyPath(const std::string& modelFileName, int32_t n) {
  // In the program's own form whatever the model was read from: a text
  // form would leave out its tables, plots and Diagram.
  const std::string model =
      ModelExtension(modelFileName) == ".KYV" ? modelFileName : KyvFileName(modelFileName);
  const std::filesystem::path path(model);
  std::string file = path.filename().string();
  if (n > 1) {
    const std::size_t dot = ExtensionStart(file);
    file.insert(dot == std::string::npos ? file.size() : dot, "(" + std::to_string(n) + ")");
  }
  return (path.parent_path() / ("~" + file)).string();
}

namespace {

bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

std::string FreeCopyPath(const std::string& modelFileName) {
  // A copy already there, not this run's own, holds work the user has not yet
  // opened or discarded: the next one takes the next number.
  for (int32_t n = 1; n <= kMaxKeptCopies; ++n) {
    const std::string path = AutoSaveCopyPath(modelFileName, n);
    if (path == Session.AutoSaveCopyName || !IsFile(path)) return path;
  }
  return AutoSaveCopyPath(modelFileName, kMaxKeptCopies);
}

std::string NewestKeptCopy(const std::string& modelFileName) {
  std::error_code ec;
  const auto model = std::filesystem::last_write_time(modelFileName, ec);
  if (ec) return {};
  std::string newest;
  std::filesystem::file_time_type newestTime{};
  for (int32_t n = 1; n <= kMaxKeptCopies; ++n) {
    const std::string path = AutoSaveCopyPath(modelFileName, n);
    if (path == Session.AutoSaveCopyName) continue;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec || !(time > model)) continue;
    if (newest.empty() || time > newestTime) newest = path, newestTime = time;
  }
  return newest;
}

void DeleteAutoSaveCopy() {
  if (!Session.AutoSaveCopyName.empty()) {
    std::error_code ec;
    std::filesystem::remove(Session.AutoSaveCopyName, ec);
  }
  Session.AutoSaveCopyName.clear();
}

const std::string& NameAutoSaveCopy(const std::string& modelFileName) {
  const std::string copy = FreeCopyPath(modelFileName);
  if (copy != Session.AutoSaveCopyName) DeleteAutoSaveCopy();
  Session.AutoSaveCopyName = copy;
  return Session.AutoSaveCopyName;
}

void NoteOpenedFile(const std::string& name) {
  auto& list = Session.RecentFiles;
  list.erase(std::remove(list.begin(), list.end(), name), list.end());
  if (name.size() > 3) list.push_back(name);
  const std::size_t keep = static_cast<std::size_t>(std::max<int16_t>(Options.RecentFileCount, 0));
  if (list.size() > keep) list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(keep));
}

void NoteSavedAsFile(const std::string& name) {
  auto& list = Session.RecentFiles;
  if (name.size() <= 3 || std::find(list.begin(), list.end(), name) != list.end()) return;
  list.push_back(name);
  if (list.size() > 6) list.erase(list.begin());
}

TClearQuestion ClearQuestion() {
  TClearQuestion q;
  if (Compile.LibraryLoading) return q;
  const std::string& name = Session.ModelFileName;
  const std::string ext = name.empty() ? ".KYV" : ModelExtension(name);
  if (AppState.ModelSaved && ext == ".KYV") return q;
  if (name.empty()) {
    q.Message = kAskSaveUntitled;
  } else if (AppState.ModelSaved) {
    q.Message = kAskSaveAsOther;
    q.ProposedName = KyvFileName(name);
    Err.MessageArgs[0] = TextFromPath(name);
    Err.MessageArgs[1] = TextFromPath(q.ProposedName);
  } else {
    q.Message = kAskSaveChanged;
    Err.MessageArgs[0] = TextFromPath(name);
  }
  return q;
}

namespace {

// Scientific notation with seven significant digits and a four-digit exponent.
std::string ScientificText(Extended x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6LE", x);
  std::string text = buffer;
  const std::size_t e = text.find('E');
  if (e == std::string::npos || e + 2 > text.size()) return text;
  std::string digits = text.substr(e + 2);
  while (digits.size() < 4) digits.insert(0, "0");
  return text.substr(0, e + 2) + digits;
}

}  // namespace

std::string StopCritMacroLine() {
  return "StopCrit  It=" + std::to_string(StopCriteria.MaxIterations) +
         "  Time=" + std::to_string(StopCriteria.MaxTimeSeconds) +
         "  Res=" + ScientificText(StopCriteria.RelativeResidual) +
         "  Var=" + ScientificText(StopCriteria.ChangeInVariables);
}

namespace {

// Where a model without a folder of its own is written when it must be kept:
// the current folder, the home folder, the temporary folder.
std::vector<std::filesystem::path> KeepFolders() {
  std::vector<std::filesystem::path> folders;
  std::error_code ec;
  std::filesystem::path current = std::filesystem::current_path(ec);
  if (!ec) folders.push_back(current);
  if (const char* home = std::getenv("HOME"); home && *home) folders.emplace_back(home);
  folders.push_back(std::filesystem::temp_directory_path(ec));
  return folders;
}

// Writes the model as `name` into the first writable of the folders; false
// when none took it, with `path` the last one tried. A kept copy takes the
// first name free beside the others (`copy`).
bool SaveInFirstWritable(const std::vector<std::filesystem::path>& folders, const std::string& name,
                         bool copy, std::string& path) {
  if (!SessionHooks.SaveModelFile) return false;
  for (const auto& folder : folders) {
    if (folder.empty() || access(folder.c_str(), W_OK) != 0) continue;
    path = copy ? FreeCopyPath((folder / name).string()) : (folder / name).string();
    if (SessionHooks.SaveModelFile(path, false, false, copy)) return true;
  }
  return false;
}

}  // namespace

std::string KeepUnsavedModel() {
  if (AppState.ModelSaved || !SessionHooks.SaveModelFile) return {};
  // The copy is not the model's file: its saved state stays as it was.
  const bool saved = AppState.ModelSaved;
  std::string path;
  bool written = false;
  if (!Session.ModelFileName.empty()) {
    path = FreeCopyPath(Session.ModelFileName);
    written = SessionHooks.SaveModelFile(path, false, false, true);
  }
  if (!written) {
    const std::string name = Session.ModelFileName.empty()
                                 ? std::string(kUntitledModelName)
                                 : std::filesystem::path(Session.ModelFileName).filename().string();
    written = SaveInFirstWritable(KeepFolders(), name, true, path);
  }
  AppState.ModelSaved = saved;
  // A write that failed left its message pending; the model is replaced
  // all the same, and the message below says so.
  if (!written) ClearError();
  // The copy outlives the model: the next one deletes only its own.
  if (Session.AutoSaveCopyName == path) Session.AutoSaveCopyName.clear();
  // The whole path, longer than a message argument may be.
  const std::string text = CatalogueTextWith(
      written ? kMsgUnsavedModelKept : kMsgUnsavedModelNotKept, TextFromPath(path));
  MacroLogWrite(text);
  if (Automation.ClientCommand)
    Session.KeptModelNotes.push_back(text);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
  return text;
}

TRescueResult RescueModel(int exitCode) {
  TRescueResult result;
  result.Caption = "Unexpected fatal error #" + std::to_string(exitCode);
  result.Saved = SaveInFirstWritable(KeepFolders(), kRescueFileName, false, result.Path);

  const TProgramUnit* unit = Model.CurrentProgramUnit;
  if (unit && unit->LastEquation)
    result.Text =
        CatalogueTextWith(kMsgRescueEquation, std::string(unit->LastEquation->WrittenText()));
  else
    result.Text = "\n";
  if (result.Saved)
    result.Text += CatalogueTextWith(kMsgRescueSaved, result.Path);
  else if (!result.Path.empty())
    result.Text += CatalogueTextWith(kMsgRescueNotSavedIn, result.Path);
  else
    result.Text += CatalogueText(kMsgRescueNotSaved);
  return result;
}

}  // namespace kyv
