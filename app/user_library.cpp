// The user library: the library folders scanned at start-up, single files
// loaded later, and the guard on native code.

#include "app/user_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/session.h"
#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "compiler/external_procedure_calls.h"
#include "compiler/statement_reader.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/native_library.h"
#include "core/startup_state.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "files/model_file.h"
#include "model/compile_state.h"
#include "model/external_routines.h"
#include "model/kyv_external.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "platform/user_interface.h"
#include "solver/property_library_call.h"

namespace kyv {

// Fills the tables of external functions, external procedures and library routines from files, and
// keeps the list that says which files may load. ReadExternals scans the USERLIB folder and one
// from the settings; ScanFiles sends native files to LoadNative and equation libraries to
// LoadLibraryFile, which compiles them as models. LoadLibraryFile also takes single files, and
// native ones must then pass MayLoadNativeCode. ApplyLibraryManager brings what is in memory into
// line with an edited list. One routine record owns each shared object, and only that record
// closes it.
TUserLibraryState UserLibrary;

namespace {

namespace fs = std::filesystem;

constexpr const char* kManagerFile = "LibraryManager.txt";
// What message 368 names as the error of a library file cut short.
constexpr const char* kIncompleteLibrary = "(incomplete library file)";

std::string UserLibFolder() { return (fs::path(AppState.ProgramDir) / "USERLIB").string(); }

std::string ManagerPath() { return (fs::path(UserLibFolder()) / kManagerFile).string(); }

// Paths are compared as text, so links and dots are resolved first: a link inside USERLIB that
// points elsewhere counts as the place it points to. If that fails, only the dots are worked out.
std::string Canonical(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path), ec);
  return ec ? fs::absolute(path).lexically_normal().string() : p.string();
}

void ShowError(int32_t code, const std::string& a1 = {}, const std::string& a2 = {}) {
  Err.MessageArgs = {a1, a2, {}, {}};
  ShowMessageBox(GetMessageText(code), 0, true);
  Err.MessageArgs = {};
}

// The result points into the vector itself, so a push_back on UserLibrary.Manager can leave it
// dangling; use it before adding an entry.
TManagerEntry* FindManagerEntry(const std::string& path) {
  for (TManagerEntry& e : UserLibrary.Manager)
    if (SameText(e.Path, path)) return &e;
  return nullptr;
}

void LoadManager() {
  UserLibrary.Manager.clear();
  // Not through a file stream, whose first use in a process makes its
  // locale: a cost of every start-up.
  std::vector<std::string> lines;
  if (!ReadTextLines(ManagerPath(), lines)) return;
  for (std::string& line : lines) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // Split at the last blank, because a path may hold blanks: "/My Lib/a.DLF n" gives "/My
    // Lib/a.DLF" and N. A line that does not end in Y or N is dropped, and the next SaveManager
    // writes the file without it.
    const std::size_t blank = line.rfind(' ');
    if (blank == std::string::npos) continue;
    const std::string flag = UpperCase(line.substr(blank + 1));
    if (flag != "Y" && flag != "N") continue;
    UserLibrary.Manager.push_back({line.substr(0, blank), flag == "Y", false});
  }
}

void SaveManager() {
  std::string bytes;
  for (const TManagerEntry& e : UserLibrary.Manager)
    bytes += e.Path + (e.Load ? " Y" : " N") + "\r\n";
  // Every start saves the list: a file that already holds it is left as it
  // is, without a new file, a flush to disk and a rename each time.
  std::string stored;
  if (ReadWholeFile(ManagerPath(), stored) && stored == bytes) return;
  WriteFileAtomically(ManagerPath(), bytes);
}

bool Inside(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  const std::string f = Canonical(folder);
  const std::string p = Canonical(path);
  // The '/' after the folder's text keeps a neighbour out: for "/p/USERLIB", "/p/USERLIB/a.DLF" is
  // inside and "/p/USERLIB2/a.DLF" is not.
  return p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/';
}

}  // namespace

// Native code runs with the user's rights: it is opened from the user-library
// folders, or from a file the user agreed to once (remembered as a Y line).
bool MayLoadNativeCode(const std::string& path) {
  if (Inside(path, UserLibFolder())) return true;
  if (AppState.FolderSettings.size() > 1 && Inside(path, AppState.FolderSettings[1])) return true;
  const std::string canonical = Canonical(path);
  // ReadExternals reads the list only when HasManager is set; without it, the answers given
  // earlier are read here.
  if (UserLibrary.Manager.empty() && !UserLibrary.HasManager) LoadManager();
  if (TManagerEntry* e = FindManagerEntry(canonical)) return e->Load;
  bool agreed = false;
  // A running or playing macro gets no question, so a file that is not yet listed is refused
  // there.
  if (!Automation.MacroRunning && !Automation.MacroPlaying) {
    Err.MessageArgs[0] = canonical;
    agreed = ShowMessageBox(GetMessageText(kMsgTrustNativeCode), 6, true) == platform::mrYes;
  }
  // A refusal is not stored, so the next try asks again; a listed N has already returned above
  // without a question.
  if (!agreed) {
    SetError(kErrNativeCodeRefused, canonical);
    return false;
  }
  UserLibrary.Manager.push_back({canonical, true, true});
  if (AppState.FolderWritable) SaveManager();
  return true;
}

namespace {

std::string HelpFileFor(const std::string& folder, const std::string& stem) {
  // Both names with one listing of the folder: a library usually has
  // neither, and each listing cost a tenth of a millisecond of start-up.
  const std::string help = (fs::path(folder) / (stem + ".HLP")).string();
  const std::string page = (fs::path(folder) / (stem + ".HTM")).string();
  return FindFirstFileNoCase({help, page});
}

std::string StemUpper(const std::string& fileName) {
  // Everything from the first '.' on is cut, so "flow.v2.dlf" gives "FLOW". The loaders look this
  // name up with dlsym, which tells upper from lower case, so the file has to export exactly that
  // name.
  const std::string upper = UpperCase(fs::path(fileName).filename().string());
  return upper.substr(0, upper.find('.'));
}

// A file cut short is refused before the loader maps what it does not hold.
bool RefusedAsIncomplete(const std::string& path) {
  if (CompleteNativeLibrary(path)) return false;
  ShowError(kErrReadFailed, kIncompleteLibrary, path);
  return true;
}

void* OpenShared(const std::string& path) {
  if (RefusedAsIncomplete(path)) return nullptr;
  // RTLD_NOW makes an unresolved function fail here and not in the middle of a calculation.
  // RTLD_LOCAL keeps this library's names from resolving those of libraries loaded later.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) ShowError(kErrReadFailed, "2", path);
  return module;
}

// With an empty listedName the file holds one function, named after the file, and is opened here.
// Otherwise LoadRoutineDll passes its open module and a name from the file's own list. The first
// function of a name stays, and a later one is dropped before anything is opened here.
void LoadExternalFunction(const std::string& folder, const std::string& path,
                          const std::string& listedName, void* module, bool owns) {
  const std::string name = listedName.empty() ? StemUpper(path) : listedName;
  for (const auto& f : ExternalRoutines.ExternalFunctionList)
    if (SameText(f.Name, name)) return;
  // Counted before the file is opened, so a failed load uses up a number: after 4, a file that
  // does not open takes 5 and the next function gets 6. Number is therefore not a position in the
  // list.
  ++ExternalRoutines.ExternalFunctionCount;
  if (!module && !(module = OpenShared(path))) return;
  void* entry = dlsym(module, name.c_str());
  if (!entry) {
    ShowError(kErrNoFunction, name);
    // Only a module opened here is closed here; one handed in may still serve other names of its
    // file, and LoadRoutineDll decides about it.
    if (listedName.empty()) dlclose(module);
    return;
  }
  TExternalFunctionRecord r;
  r.Name = CutToCharacters(name, kNameLength);
  r.Folder = folder;
  r.FileName = path;
  r.Module = module;
  r.OwnsModule = owns;
  r.Entry = entry;
  r.HelpFile = HelpFileFor(folder, listedName.empty() ? name : StemUpper(path));
  r.Number = ExternalRoutines.ExternalFunctionCount;
  ExternalRoutines.ExternalFunctionList.push_back(r);
}

// Takes the same steps as LoadExternalFunction, with the procedure list and its own count. The
// fortran flag decides which of the two entry fields gets the address.
void LoadExternalProcedure(const std::string& folder, const std::string& path,
                           const std::string& listedName, void* module, bool fortran, bool owns) {
  const std::string name = listedName.empty() ? StemUpper(path) : listedName;
  for (const auto& p : ExternalRoutines.ExternalProcedureList)
    if (SameText(p.Name, name)) return;
  ++ExternalRoutines.ExternalProcedureCount;
  if (!module && !(module = OpenShared(path))) return;
  void* entry = dlsym(module, name.c_str());
  // Every form needs its entry: a procedure listed without one would be
  // called through a null address.
  if (!entry) {
    ShowError(kErrNoProcedure, name);
    if (listedName.empty()) dlclose(module);
    return;
  }
  TExternalProcedureRecord r;
  r.Name = CutToCharacters(name, kNameLength);
  r.Folder = folder;
  r.FileName = path;
  r.Module = module;
  r.OwnsModule = owns;
  r.IsFortran = fortran;
  (fortran ? r.FortranEntry : r.Entry) = entry;
  r.HelpFile = HelpFileFor(folder, listedName.empty() ? name : StemUpper(path));
  r.Number = ExternalRoutines.ExternalProcedureCount;
  ExternalRoutines.ExternalProcedureList.push_back(r);
}

// A file may export up to three list functions: DLFNames for functions, DLPNames for procedures
// and FDLNames for Fortran procedures. Each writes comma-separated names into the buffer. The file
// stays open only if at least one name reaches a routine list.
void LoadRoutineDll(const std::string& folder, const std::string& path) {
  if (RefusedAsIncomplete(path)) return;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return;
  bool owns = true;
  bool used = false;
  for (const char* list : {"DLFNames", "DLPNames", "FDLNames"}) {
    auto names = reinterpret_cast<KyvNameList>(dlsym(module, list));
    if (!names) continue;
    std::string buffer(kNameListCapacity, '\0');
    const int32_t length = names(buffer.data(), kNameListCapacity);
    if (length < 0 || length >= kNameListCapacity) {
      ShowError(kErrNameListTooLong, path, std::to_string(kNameListCapacity - 1));
      continue;
    }
    // The names end at the returned length or at the first zero byte, whichever comes first:
    // length 12 with a zero byte at 9 leaves 9 characters. Without a zero byte, find gives npos
    // and the length decides.
    buffer.resize(std::min<std::size_t>(static_cast<std::size_t>(length), buffer.find('\0')));
    if (std::find(ExternalRoutines.ExternalDllList.begin(), ExternalRoutines.ExternalDllList.end(),
                  path) == ExternalRoutines.ExternalDllList.end())
      ExternalRoutines.ExternalDllList.push_back(path);
    std::size_t start = 0;
    // For "F1,,F2" start takes the values 0, 3 and 4, giving F1, an empty name that is skipped,
    // and F2; then it is 7, past the size of 6, and the loop ends.
    while (start <= buffer.size()) {
      std::size_t comma = buffer.find(',', start);
      if (comma == std::string::npos) comma = buffer.size();
      const std::string name = buffer.substr(start, comma - start);
      start = comma + 1;
      if (name.empty()) continue;
      const std::size_t before = ExternalRoutines.ExternalFunctionList.size() +
                                 ExternalRoutines.ExternalProcedureList.size();
      if (std::string(list) == "DLFNames")
        LoadExternalFunction(folder, path, name, module, owns);
      else
        LoadExternalProcedure(folder, path, name, module, std::string(list) == "FDLNames", owns);
      // The loaders return nothing, so a grown list is the sign that the name was taken. The first
      // one taken owns the module; a second owner would close it twice.
      if (ExternalRoutines.ExternalFunctionList.size() + ExternalRoutines.ExternalProcedureList.size() >
          before) {
        owns = false;
        used = true;
      }
    }
  }
  if (!used) dlclose(module);
}

bool IsNative(const std::string& upperExt) {
  return upperExt == ".DLL" || upperExt == ".DLP" || upperExt == ".FDL" || upperExt == ".DLF";
}

// Loads a native file; false when nothing was tried.
void LoadNative(const std::string& path, const std::string& ext) {
  const std::string folder = fs::path(path).parent_path().string();
  if (ext == ".DLL") LoadRoutineDll(folder, path);
  else if (ext == ".DLP") LoadExternalProcedure(folder, path, {}, nullptr, false, true);
  else if (ext == ".FDL") LoadExternalProcedure(folder, path, {}, nullptr, true, true);
  else LoadExternalFunction(folder, path, {}, nullptr, true);
}

// The help file beside a library file: its name up to the first '.', with
// ".HLP" or else ".HTM".
std::string LibraryHelpFileFor(const std::string& path) {
  const fs::path p(path);
  const std::string name = p.filename().string();
  return HelpFileFor(p.parent_path().string(), name.substr(0, name.find('.')));
}

// A folder's regular files with their upper-case extensions, and its
// subfolders whose names have no '.', read in one pass: a pass for each
// kind of library file opened the folders of a start-up 13 times.
struct TFolderListing {
  std::vector<std::pair<std::string, std::string>> Files;  // extension, path
  std::vector<std::string> Subfolders;
};

TFolderListing ListFolder(const std::string& folder) {
  TFolderListing listing;
  std::error_code ec;
  // A folder that cannot be opened sets ec and gives an empty listing instead of an exception.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file()) {
      listing.Files.emplace_back(UpperCase(entry.path().extension().string()),
                                 entry.path().string());
    } else if (entry.is_directory() &&
               entry.path().filename().string().find('.') == std::string::npos) {
      listing.Subfolders.push_back(entry.path().string());
    }
  }
  return listing;
}

void ScanFiles(const TFolderListing& listing, const std::string& ext) {
  std::vector<std::string> files;
  for (const auto& [fileExt, path] : listing.Files)
    if (fileExt == ext) files.push_back(path);
  // A directory listing has no defined order. Sorting settles which of two files with a routine of
  // the same name wins, since the first one registered stays.
  std::sort(files.begin(), files.end());
  // A folder offers one textbook: its first.
  if (ext == ".TXB" && files.size() > 1) files.resize(1);
  for (const std::string& file : files) {
    // With a manager list, an unknown file is added as Y and loaded at once, and one marked N is
    // only noted as seen. Without a list every file is taken.
    if (UserLibrary.HasManager) {
      if (TManagerEntry* e = FindManagerEntry(file)) {
        e->Seen = true;
        if (!e->Load) continue;
      } else {
        UserLibrary.Manager.push_back({file, true, true});
      }
    }
    if (ext == ".TXB") {
      // The last folder's textbook is the one in the menu until the user
      // chooses among them (without a manager list).
      UserLibrary.TextbookFile = file;
      if (!UserLibrary.HasManager) UserLibrary.FoundTextbookFiles.push_back(file);
      continue;
    }
    if (ext == ".LIB") {
      LoadLibraryFile(file, false);
      // An error of one library is dropped here, since LoadLibraryFile reads CalcErrorCode to
      // decide whether to compile and whether to remember a file.
      Err.CalcErrorCode = 0;
      EquationDocument().SetText("");
      continue;
    }
    LoadNative(file, ext);
  }
}

void ScanLibraryFolder(const std::string& folder) {
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return;
  TFolderListing listing = ListFolder(folder);
  // Within a folder the native files come before the .LIB files, so their routines are already
  // registered when an equation library is compiled. The scan goes one level deep: subfolders of
  // subfolders are not read.
  for (const char* ext : {".TXB", ".DLL", ".DLP", ".DLF", ".FDL", ".LIB"}) ScanFiles(listing, ext);
  std::vector<std::string> subfolders = std::move(listing.Subfolders);
  std::sort(subfolders.begin(), subfolders.end());
  for (const std::string& sub : subfolders) {
    const TFolderListing inner = ListFolder(sub);
    for (const char* ext : {".DLL", ".DLP", ".DLF", ".FDL", ".LIB", ".TXB"}) ScanFiles(inner, ext);
  }
}

}  // namespace

// fromInclude matters only for an equation library that is already loaded: true skips it silently,
// false asks before it is compiled again.
void LoadLibraryFile(const std::string& given, bool fromInclude) {
  const std::string path = FindFileNoCase(NormalizeSeparators(given)).empty()
                               ? NormalizeSeparators(given)
                               : FindFileNoCase(NormalizeSeparators(given));
  const std::string ext = UpperCase(fs::path(path).extension().string());
  if (IsNative(ext)) {
    if (!MayLoadNativeCode(path)) return;
    // The records keep the canonical path, the form MayLoadNativeCode puts in the list, so that
    // ApplyLibraryManager can match a routine's FileName with its entry.
    LoadNative(Canonical(path), ext);
    return;
  }
  // An equation library: its routines and units stay as library ones.
  // An equation library stays compiled: an $INCLUDE of it again is skipped,
  // the Load Library command asks first.
  const std::string full = Canonical(path);
  auto& loaded = UserLibrary.LoadedLibraryFiles;
  const bool before_ = std::any_of(loaded.begin(), loaded.end(),
                                   [&](const std::string& p) { return SameText(p, full); });
  if (before_) {
    if (fromInclude) return;
    const std::string text = "Library file " + fs::path(path).filename().string() +
                             " has been previously loaded.  Reload?";
    if (ShowMessageBox(text, 2, true) != platform::mrOk) return;
  }
  Compile.LibraryLoading = true;
  // Whatever lies past these two counts after the compile is taken as the new library's own: with
  // 40 routines before and 43 after, numbers 41 to 43 are marked below.
  const std::size_t unitsBefore = Model.ProgramUnitList.size();
  const int32_t before = RoutineCount();
  if (OpenModelFile(false, path) != 0 && Err.CalcErrorCode <= 0) {
    Compile.CheckMode = false;
    CompileEquations(true, false);
  }
  const std::string help = LibraryHelpFileFor(full);
  // Sizes are unsigned, so a list that shrank has to count as 0 and not wrap round. Going from 40
  // to 41 routines and from 3 to 4 units gives 2 and lists the file; one routine without a new
  // unit does not.
  const std::size_t added = static_cast<std::size_t>(std::max(RoutineCount() - before, 0)) +
                            (Model.ProgramUnitList.size() > unitsBefore
                                 ? Model.ProgramUnitList.size() - unitsBefore
                                 : 0);
  if (added >= 2) {
    // The byte 1 parts the path from the help file; ApplyLibraryManager cuts the entry there
    // again.
    const std::string entry = help.empty() ? full : full + '\x01' + help;
    auto& files = UserLibrary.LibraryFileList;
    if (std::find(files.begin(), files.end(), entry) == files.end()) files.push_back(entry);
  }
  for (int32_t n = before + 1; n <= RoutineCount(); ++n)
    if (TRoutineRecord* r = Routine(n); r && r->HelpFile.empty()) {
      r->IsLibrary = 1;
      r->LibraryFile = full;
      // "$" stands for no help file. It makes the field non-empty, and BuildLibraryHelpList leaves
      // it out because it takes only names longer than 3 characters.
      r->HelpFile = help.empty() ? "$" : help;
    }
  // Unit 0 is never marked, even when the list was empty before.
  for (std::size_t u = std::max<std::size_t>(unitsBefore, 1); u < Model.ProgramUnitList.size(); ++u)
    if (TProgramUnit* unit = Model.ProgramUnitList[u].get()) {
      unit->FromLibrary = true;
      unit->LibraryFile = full;
      unit->HelpFile = help;
    }
  // A library that failed is not remembered, so it can be loaded again without the question.
  if (Err.CalcErrorCode <= 0 && !before_) loaded.push_back(full);
}

void ReadExternals() {
  ExternalRoutines.ExternalFunctionCount = 0;
  ExternalRoutines.ExternalProcedureCount = 0;
  // Holding Ctrl at start-up leaves the libraries out; the counts are already back at 0. The hook
  // may be unset.
  if (StartupHooks.CtrlKeyDown && StartupHooks.CtrlKeyDown()) return;
  UserLibrary.HasManager = AppState.FolderWritable;
  UserLibrary.FoundTextbookFiles.clear();
  UserLibrary.TextbookFile.clear();
  if (UserLibrary.HasManager) {
    LoadManager();
    for (TManagerEntry& e : UserLibrary.Manager) e.Seen = false;
  }
  std::error_code ec;
  if (!fs::is_directory(UserLibFolder(), ec)) return;
  ScanLibraryFolder(UserLibFolder());
  if (AppState.FolderSettings.size() > 1) ScanLibraryFolder(AppState.FolderSettings[1]);
  // Sorted only after both scans, since LoadLibraryFile finds a file's routines by their numbers.
  SortRoutineTable();
  Compile.LibraryLoading = false;
  BuildLibraryHelpList();
  if (UserLibrary.HasManager) {
    // Drops entries whose file is gone. One that was not seen but still exists, such as a file
    // outside the folders that the user agreed to, keeps its answer.
    std::erase_if(UserLibrary.Manager, [](const TManagerEntry& e) {
      std::error_code missing;
      return !e.Seen && !fs::exists(e.Path, missing);
    });
    SaveManager();
  }
}

void BuildLibraryHelpList() {
  std::vector<std::string>& list = UserLibrary.LibraryHelpList;
  list.clear();
  auto add = [&list](const std::string& help) {
    if (help.size() > 3 && std::find(list.begin(), list.end(), help) == list.end()) list.push_back(help);
  };
  for (int32_t n = 1; n <= RoutineCount(); ++n)
    if (const TRoutineRecord* r = Routine(n); r && r->IsLibrary) add(r->HelpFile);
  for (const auto& f : ExternalRoutines.ExternalFunctionList) add(f.HelpFile);
  for (const auto& p : ExternalRoutines.ExternalProcedureList) add(p.HelpFile);
  std::sort(list.begin(), list.end());
}

std::string LibraryHelpCaption(const std::string& helpFile) {
  std::string name = fs::path(NormalizeSeparators(helpFile)).filename().string();
  const std::string upper = UpperCase(name);
  // "/lib/Steam.hlp" is matched as "STEAM.HLP" at 5 and gives "Steam", in the file's own letter
  // case. With neither extension the whole name is returned.
  for (const char* ext : {".HLP", ".HTM"})
    if (const std::size_t at = upper.find(ext); at != std::string::npos) return name.substr(0, at);
  return name;
}

namespace {

// Closes and forgets the native routines of one file. Every routine of the
// file goes: the one that owns the shared object closes it, and a routine
// left behind would call into closed code.
template <typename TList>
bool UnloadNative(TList& list, const std::string& path) {
  const auto ofFile = [&path](const auto& r) { return SameText(r.FileName, path); };
  bool any = false;
  for (auto& r : list)
    if (ofFile(r)) {
      any = true;
      if (r.OwnsModule && r.Module) dlclose(r.Module);
    }
  // Erased only after the loop, because the records hold the handles that it closes.
  std::erase_if(list, ofFile);
  return any;
}

}  // namespace

// Unloads at once what the list marks N, but only returns the files to load, in change.Load, for
// the caller to act on. The list is read afresh from disk, which replaces the entries in memory.
TAutoLoadChange ApplyLibraryManager(const std::string& menuTextbook) {
  TAutoLoadChange change;
  LoadManager();
  auto& routines = Routines.RoutineTable;
  auto& lists = ExternalRoutines;
  for (const TManagerEntry& e : UserLibrary.Manager) {
    const std::string ext = UpperCase(fs::path(e.Path).extension().string());
    bool unloaded = false;
    if (ext == ".LIB") {
      bool loaded = false;
      for (auto& r : routines)
        if (r && r->IsLibrary && SameText(r->LibraryFile, e.Path)) {
          loaded = true;
          if (!e.Load) r->IsLibrary = 0, unloaded = true;
        }
      if (e.Load && !loaded) change.Load.push_back(e.Path);
    } else if (ext == ".DLP" || ext == ".FDL" || ext == ".DLF" || ext == ".DLL") {
      const auto ofFile = [&e](const auto& r) { return SameText(r.FileName, e.Path); };
      // A .DLL can hold both kinds, so both lists are searched for it; .DLP and .FDL files hold
      // procedures only, .DLF files functions only.
      const bool procedures = ext != ".DLF";
      const bool functions = ext == ".DLF" || ext == ".DLL";
      const bool loaded = (procedures && std::any_of(lists.ExternalProcedureList.begin(),
                                                     lists.ExternalProcedureList.end(), ofFile)) ||
                          (functions && std::any_of(lists.ExternalFunctionList.begin(),
                                                    lists.ExternalFunctionList.end(), ofFile));
      if (!e.Load) {
        if (procedures) unloaded |= UnloadNative(lists.ExternalProcedureList, e.Path);
        // The owner of a .DLL may be in either list, so both must be cleared. |= always makes the
        // call, where || would skip this list after a hit in the first.
        if (functions) unloaded |= UnloadNative(lists.ExternalFunctionList, e.Path);
      } else if (!loaded) {
        change.Load.push_back(e.Path);
      }
    } else if (ext == ".TXB") {
      const bool inMenu = SameText(menuTextbook, e.Path);
      if (!e.Load && inMenu) change.TextbookOff = true;
      if (e.Load && !inMenu) change.Textbook = e.Path;
    }
    if (!unloaded) continue;
    change.Unloaded = true;
    // With the path forgotten, LoadLibraryFile can load the file later without asking about a
    // reload.
    std::erase_if(UserLibrary.LoadedLibraryFiles,
                  [&e](const std::string& p) { return SameText(p, e.Path); });
    // The path is the part before the byte 1, or the whole entry if there is none. The '~' marks
    // an unloaded file, and an entry that already holds one gets no second.
    for (std::string& entry : UserLibrary.LibraryFileList)
      if (SameText(entry.substr(0, entry.find('\x01')), e.Path) &&
          entry.find('~') == std::string::npos)
        entry += '~';
  }
  return change;
}

void FreeExternalRoutines() {
  for (auto& f : ExternalRoutines.ExternalFunctionList)
    if (f.OwnsModule && f.Module) dlclose(f.Module);
  for (auto& p : ExternalRoutines.ExternalProcedureList)
    if (p.OwnsModule && p.Module) dlclose(p.Module);
  // The state is replaced as a whole, because records left in it would point into closed code.
  ExternalRoutines = TExternalRoutineState{};
}

}  // namespace kyv
