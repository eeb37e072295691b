#pragma once
// Plays a macro file through the whole program with nobody at the screen: a
// program folder of its own (a copy of kyv with the stock program-folder
// files), the macro and its fixtures written there, and the exit code and
// macro log (time stamps masked) given back.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace kyv::testing {

// The "name=value" lines of a solution file a macro saved.
inline std::map<std::string, long double> SolutionValues(const std::string& text) {
  std::map<std::string, long double> values;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    if (eq != std::string::npos && eq > 0) values[line.substr(0, eq)] = std::strtold(line.c_str() + eq + 1, nullptr);
  }
  return values;
}

struct TMacroProgramResult {
  int ExitCode = -1;
  std::string Log;     // "KYVMacro.log" with "at: <time>" and "Stopping at: <time>"
  std::string Errors;  // standard error
};

class MacroProgramFolder {
 public:
  MacroProgramFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kyv-macro-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    const std::filesystem::path program(KYV_PROGRAM_DIR);
    for (const char* name : {"kyv", "KYV.DFT", "UNITS.TXT", "Constants.txt"})
      std::filesystem::copy_file(program / name, dir_ / name);
  }
  ~MacroProgramFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  MacroProgramFolder(const MacroProgramFolder&) = delete;
  MacroProgramFolder& operator=(const MacroProgramFolder&) = delete;

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs "kyv MACRO" in the folder (its working folder too), or with
  // `workFolder` (a folder inside it) as the working folder; `shell` runs
  // before it in the same shell (a "ulimit", say).
  TMacroProgramResult Play(const std::string& macroName, const std::string& workFolder = "",
                           const std::string& shell = {}) const {
    TMacroProgramResult r;
    const std::string errors = Path("stderr.txt");
    const std::string command = "cd '" + (dir_ / workFolder).string() + "' && " + shell +
                                "QT_QPA_PLATFORM=offscreen timeout 60 '" + Path("kyv") + "' '" + macroName +
                                "' >/dev/null 2>'" + errors + "'";
    const int status = std::system(command.c_str());
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.Errors = Read("stderr.txt");
    static const std::regex stamp("(at: ).*");
    r.Log = std::regex_replace(Read("KYVMacro.log"), stamp, "$1<time>");
    return r;
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace kyv::testing
