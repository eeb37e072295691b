// The program side of the macro language: the commands reach the main window
// and the model through this host, and a macro run is one command of the
// main window, so the commands it calls do not ask for the busy state again.

#include "app/ui/macro_host.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "app/automation.h"
#include "app/session.h"
#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "app/ui/word_document.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_equation.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/headless_text.h"
#include "core/message_ids.h"
#include "core/text_codec.h"
#include "files/model_file.h"
#include "macros/macro_language.h"
#include "model/compile_state.h"
#include "model/solve_state.h"
#include "model/variable_lookup.h"
#include "results/ui/unit_system_dialog.h"
#include "solver/min_max.h"

namespace kyv {

namespace {

// File names keep the case they are written in; on a case-sensitive file
// system a name whose folders or file differ only in case is still found.
// The existing file or folder the name stands for; empty when there is none.
std::string FindFileIgnoringCase(const std::string& name) {
  if (name.empty()) return {};
  std::error_code ec;
  if (std::filesystem::exists(name, ec)) return name;
  const std::string file = FindFileNoCase(name);
  return file.empty() ? FindFolderNoCase(name) : file;
}

// The path to read or write: the existing file, else the name in its
// existing folder.
std::string Resolved(const std::string& name) {
  const std::string found = FindFileIgnoringCase(name);
  if (!found.empty()) return found;
  const std::filesystem::path p(name);
  if (!p.has_parent_path()) return name;
  const std::string folder = FindFolderNoCase(p.parent_path().string());
  return folder.empty() ? name : (std::filesystem::path(folder) / p.filename()).string();
}

class TNestedCommand {
 public:
  TNestedCommand() : held_(Session.Calculating) { Session.Calculating = false; }
  ~TNestedCommand() { Session.Calculating = held_; }
  TNestedCommand(const TNestedCommand&) = delete;
  TNestedCommand& operator=(const TNestedCommand&) = delete;

 private:
  bool held_;
};

// A macro that runs with nobody to answer replaces or ends the model without
// the question whether to save it; the user's own play from the Macro
// window is asked.
void KeepUnsavedModelUnasked() {
  if (Automation.MacroRunning) KeepUnsavedModel();
}

class TProgramMacroHost : public TMacroHost {
 public:
  bool FileExists(const std::string& name) override { return !FindFileIgnoringCase(name).empty(); }
  bool OpenModel(const std::string& name) override {
    TNestedCommand nested;
    if (!KYV_D) return false;
    KeepUnsavedModelUnasked();
    return KYV_D->OpenModelCommand(Resolved(name));
  }
  void NewModel() override {
    TNestedCommand nested;
    if (!KYV_D) return;
    KeepUnsavedModelUnasked();
    KYV_D->New1Click();
  }
  bool SaveModel(const std::string& name) override {
    TNestedCommand nested;
    return SaveModelFile(Resolved(name), false, false, false);
  }
  int32_t EquationsLength() override {
    return Form() ? static_cast<int32_t>(Form()->Text().size()) : 0;
  }
  void AppendEquationsLineBreak() override {
    if (Form()) Form()->SetText(Form()->Text() + "\n");
  }
  bool MergeModel(const std::string& name, int32_t caret) override {
    TNestedCommand nested;
    TEquationForm* form = Form();
    const std::string before = form ? form->Text() : std::string();
    const bool read = OpenModelFile(true, Resolved(name)) == 1;
    if (read && form) {
      // The reader adds the file's equations at the end; they belong at the caret.
      const std::string after = form->Text();
      if (after.size() >= before.size() && after.compare(0, before.size(), before) == 0) {
        const std::string merged = after.substr(before.size());
        const auto at = std::min<std::size_t>(static_cast<std::size_t>(std::max(caret, 0)), before.size());
        form->SetText(before.substr(0, at) + merged + before.substr(at));
      }
      form->EquationsChangedByCommand();
    }
    return read;
  }
  void LoadLibrary(const std::string& name) override {
    TNestedCommand nested;
    if (KYV_D) KYV_D->LoadOneLibraryFile(Resolved(name));
  }
  void UnitSystemChanged() override {
    TUnitSysDlg::UnitSystemChanged();
    if (TEquationForm* form = Form()) form->EquationsChangedByCommand();
  }
  std::string ModelFileName() override { return Session.ModelFileName; }
  void Solve() override {
    TNestedCommand nested;
    if (KYV_D) KYV_D->Solve1Click();
  }
  void CheckEquations() override {
    TNestedCommand nested;
    Compile.CheckOnlyCompile = true;
    kyv::CheckEquations(true);
    Compile.CheckOnlyCompile = false;
  }
  void UpdateGuesses() override {
    TNestedCommand nested;
    if (KYV_D) KYV_D->UpdateGuesses1Click();
  }
  void ResetGuesses() override {
    TNestedCommand nested;
    if (KYV_D) KYV_D->ResetGuesses1Click();
  }
  void Quit() override {
    TNestedCommand nested;
    if (!KYV_D) return;
    KeepUnsavedModelUnasked();
    KYV_D->Exit1Click();
  }
  void CompileForNames() override { CheckEquations(); }
  bool VariableExists(const std::string& name) override { return FindVariableIndex(name) > 0; }
  // The Min/Max command itself, as F4 runs it, with the line for its dialog.
  void RunMinMax(bool maximise, const std::string& objective,
                 const std::vector<std::string>& independents) override {
    TNestedCommand nested;
    MinMaxLine = {true, maximise, objective, independents};
    if (KYV_D) KYV_D->MinMax1Click();
    MinMaxLine = {};
  }

 private:
  static TEquationForm* Form() { return KYV_D ? KYV_D->EquationForm : nullptr; }
};

TProgramMacroHost g_host;
int g_exitCode = 0;

void RunMacroFromSession(const std::string& path, bool endProgram) {
  // A run is one command: refused, like any other, while one is running.
  TBusyScope busy;
  const TMacroRunResult result = busy.Acquired() ? RunMacro(path) : TMacroRunResult::Refused;
  if (endProgram) {
    g_exitCode = static_cast<int>(result);
    if (result == TMacroRunResult::Unreadable) {
      // The run had no lines; the log says only when it began and ended.
      std::error_code ec;
      if (std::filesystem::exists(path, ec)) {
        int number = std::filesystem::is_directory(path, ec) ? EISDIR : 0;
        if (std::FILE* file = number == 0 ? std::fopen(path.c_str(), "rb") : nullptr)
          std::fclose(file);
        else if (number == 0)
          number = errno;
        SetError(kErrReadFailed, std::to_string(number), TextFromPath(path));
      } else {
        SetError(kErrFileNotFound, TextFromPath(path));
      }
      std::fprintf(stderr, "*** Error *** %s\n", GetMessageText(Err.CalcErrorCode).c_str());
    }
    if (result == TMacroRunResult::Stopped) {
      std::fprintf(stderr, "*** Error *** %s\n", WithoutClosingQuestion(Err.CalcErrorText).c_str());
      if (LastErrorReport.Code == Err.CalcErrorCode && !ReportedEquationLine().empty())
        std::fprintf(stderr, "%s\n", ReportedEquationLine().c_str());
    }
    // Later, from the main loop, so that a loop a command left running cannot swallow it.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(g_exitCode); });
  }
}

}  // namespace

void InstallMacroHost() {
  MacroHost = &g_host;
  InstallMacroWindowHooks();
  InstallWordDocument();
  MacroRunHooks.LogFolders = {AppState.ProgramDir,
                              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString()};
  QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  MacroRunHooks.Now = [] {
    return QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString();
  };
  MacroRunHooks.ProcessEvents = [] { QApplication::processEvents(); };
  MacroRunHooks.WarnNoLog = [](const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
  };
  SessionHooks.RunMacro = &RunMacroFromSession;
  AutomationHooks.ExecuteMacroCommand = [](const std::string& line) {
    ClearError();
    ExecuteMacroCommand(line);
    return Err.CalcErrorCode <= 0;
  };
}

}  // namespace kyv
