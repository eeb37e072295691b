// kyv-solve: opens a model file of any form (a plain text file is its
// equations) and compiles (and solves) it without any window, for tests and
// reviewers.
//
//   kyv-solve [--check] [--program-dir DIR] [--decimal-comma] [--language XX]
//             [--solution-file F] [--solve-table [FIRST-LAST]] [--minmax] FILE
//
// --check prints the count report; otherwise one line per variable of the
// main program, "name<TAB>value<TAB>units", in the Solution window's order,
// then (with local values shown) the variables of each MODULE call.
// --solution-file also writes the solution text file F, as the macro
// command SAVESOL does; with --check, only of a model saved solved. --solve-table [FIRST-LAST]
// solves the runs of the displayed Parametric table of FILE (its stored run range without one; a
// range that names none of its runs is refused with status 2, one that
// reaches past them is cut with a warning on standard error) and prints the
// table: a line "Run" and the column names, then one line per
// row with its number and its cells (empty cells empty), tab-separated.
// --minmax optimises as the Min/Max command does, with the objective,
// independent variables, bounds and method stored in FILE.
// What the reading of FILE says without refusing it (an export file's
// strings held as numbers, characters Windows-1252 cannot hold) goes to
// standard error as "warning: " lines.
// A failure prints "error N: TEXT" and exits with status 1, followed by
// "equation at line N: TEXT" where the window selects the equation the
// message speaks of; an error after the solution (an $EXPORT that could not
// write a variable, an equation that a variable's limit keeps from its
// tolerance) is printed so after the values, the latter followed by a line
// for each constrained variable and equation. After the iteration limit the
// last iteration's values are printed before the error, which names the
// equation furthest from zero, and the variables at a limit, or whose steps
// a limit cut short in the last iterations, after it. Every question takes
// its default answer (No or Cancel), and no message ends in the window's
// question: nobody is at the screen. With $CHECKUNITS ON in the text, the
// unit problems of a solution follow its values on standard error as
// "warning: " lines.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/session.h"
#include "app/startup.h"
#include "app/user_library.h"
#include "compiler/compile_driver.h"
#include "compiler/reference_compile.h"
#include "compiler/compile_equation.h"
#include "compiler/equation_document.h"
#include "core/app_state.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/headless_text.h"
#include "core/files.h"
#include "core/options.h"
#include "core/text_codec.h"
#include "files/model_file.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/var_info_lines.h"
#include "model/variable_lookup.h"
#include "model/warnings.h"
#include "platform/user_interface.h"
#include "results/debug_report.h"
#include "results/solution_text.h"
#include "solver/min_max.h"
#include "solver/newton.h"
#include "solver/solve_sequence.h"
#include "solver/solve_table.h"
#include "solver/solver_services.h"
#include "tables/table_model.h"
#include "tools/value_text.h"

namespace {

bool OpensAsRegularFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular;
}


int Usage() {
  std::fputs(
      "usage: kyv-solve [--check] [--program-dir DIR] [--decimal-comma] [--language XX]\n"
      "                 [--solution-file F] [--solve-table [FIRST-LAST]] [--minmax] FILE\n",
      stderr);
  return 2;
}

// Whether no byte of the text has its top bit set, tested eight bytes at a
// time: a value line of the chain of 10,000 took as long to test byte by
// byte as to write. The last word, and a short text's words, overlap the
// ones before: a variable's name is mostly shorter than eight bytes.
[[gnu::always_inline]] inline bool IsPlainAscii(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  const auto word32 = [](const char* at) {
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
  };
  if (n < 4) {
    if (n == 0) return true;
    const unsigned bits = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) |
                          static_cast<unsigned char>(p[n - 1]);
    return (bits & 0x80u) == 0;
  }
  if (n < 8) return ((word32(p) | word32(p + n - 4)) & 0x80808080u) == 0;
  uint64_t bits = 0;
  uint64_t word;
  for (std::size_t i = 0; i + 8 < n; i += 8) {
    std::memcpy(&word, p + i, sizeof word);
    bits |= word;
  }
  std::memcpy(&word, p + n - 8, sizeof word);
  bits |= word;
  return (bits & 0x8080808080808080ULL) == 0;
}

void PrintLine(const std::string& cp1252) {
  // Plain ASCII, as nearly every line is, needs no conversion.
  const bool ascii = IsPlainAscii(cp1252);
  // One thread writes: the stream is not locked for every line.
  if (ascii) {
    fwrite_unlocked(cp1252.data(), 1, cp1252.size(), stdout);
  } else {
    const std::string text = cp1252;
    fwrite_unlocked(text.data(), 1, text.size(), stdout);
  }
  fputc_unlocked('\n', stdout);
}

// The lines of the values, made in place and written as PrintLine writes
// them, in pieces of 64 KB: handing each line to the stream, and growing a
// string by its parts, cost more than making its value's text.
class TValueLines {
 public:
  ~TValueLines() { Flush(); }

  void Add(const std::string& name, const kyv::TVariableRecord& v) {
    if (v.IsString) {
      Add(name, kyv::StringNotYetSolved(v) ? std::string() : kyv::StringVariableText(v.Value), {});
      return;
    }
    const std::string_view units = v.Units;
    if (!IsPlainAscii(name) || !IsPlainAscii(units)) {
      char number[kValueRoom];
      Add(name, std::string_view(number, kyv::GeneralValueText(v.Value, number, sizeof number)),
          units);
      return;
    }
    // The number, always plain ASCII, is made where it goes.
    char* const first = Room(name.size() + kValueRoom + units.size() + 3);
    char* p = Put(first, name);
    *p++ = '\t';
    p += kyv::GeneralValueText(v.Value, p, kValueRoom);
    *p++ = '\t';
    p = Put(p, units);
    *p++ = '\n';
    used_ += static_cast<std::size_t>(p - first);
  }

  void Flush() {
    if (used_ > 0) fwrite_unlocked(buffer_.get(), 1, used_, stdout);
    used_ = 0;
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{64} << 10;
  // What GeneralValueText asks for; its text is shorter.
  static constexpr std::size_t kValueRoom = 40;

  void Add(std::string_view name, std::string_view value, std::string_view units) {
    char* const first = Room(name.size() + value.size() + units.size() + 3);
    char* p = Put(first, name);
    *p++ = '\t';
    p = Put(p, value);
    *p++ = '\t';
    p = Put(p, units);
    const std::string_view line(first, static_cast<std::size_t>(p - first));
    if (IsPlainAscii(line)) {
      *p++ = '\n';
      used_ += static_cast<std::size_t>(p - first);
      return;
    }
    // Made anew: the room may be found only after the piece before is written.
    const std::string text = std::string(line) + '\n';
    Put(Room(text.size()), text);
    used_ += text.size();
  }

  // Where `n` more bytes go, after what is held was written if they do not fit.
  char* Room(std::size_t n) {
    if (used_ + n > size_) {
      Flush();
      if (n > size_) {
        size_ = std::max(n, kPiece);
        buffer_ = std::make_unique_for_overwrite<char[]>(size_);
      }
    }
    return buffer_.get() + used_;
  }
  static char* Put(char* p, std::string_view text) {
    // An empty view may hold no pointer, which memcpy must not be given.
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    return p + text.size();
  }

  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  std::size_t used_ = 0;
};

// Takes every question's default answer, as a macro run does, and keeps
// the question after the iteration limit: its No turns the stop into a
// cancel, and the output should say why the solve stopped instead.
class BatchUserInterface : public kyv::platform::HeadlessUserInterface {
 public:
  int32_t ShowMessageBox(const std::string& text, int32_t kind, int32_t helpContext) override {
    const std::string question = kyv::GetMessageText(kyv::kErrIterationLimit);
    // A table run's question starts with "Run n" instead of "The problem".
    if (text.size() >= question.size() - kQuestionPrefix &&
        text.compare(text.size() - (question.size() - kQuestionPrefix), std::string::npos,
                     question, kQuestionPrefix) == 0)
      iterationLimitText = text;
    // What the program shows at start (a bad Constants.txt line, a user
    // property file given twice) is said on the console: the run goes on.
    if (startingUp) {
      const int32_t code = kyv::Err.CalcErrorCode;
      const std::string said = code > 0 && code != kyv::kErrComposed
                                   ? "warning " + std::to_string(code) + ": " + text
                                   : "warning: " + text;
      std::fprintf(stderr, "%s\n", said.c_str());
    }
    return HeadlessUserInterface::ShowMessageBox(text, kind, helpContext);
  }
  std::string iterationLimitText;
  bool startingUp = false;

 private:
  static constexpr std::size_t kQuestionPrefix = 11;
};

BatchUserInterface batch;

int Failure() {
  using namespace kyv;
  int32_t code = Err.CalcErrorCode;
  const bool reported = LastErrorReport.Code == code && !LastErrorReport.Text.empty();
  std::string text = reported ? LastErrorReport.Text
                              : (code == kErrComposed ? Err.CalcErrorText : GetMessageText(code));
  if (code == kErrCancelled && !batch.iterationLimitText.empty()) {
    code = kErrIterationLimit;
    text = batch.iterationLimitText;
  }
  if (code == kErrComposed && Err.ComposedFrom > 0) code = Err.ComposedFrom;
  PrintLine("error " + std::to_string(code) + ": " + WithoutClosingQuestion(text));
  // The window selects the equation the message speaks of; here it is named.
  if (reported && !ReportedEquationLine().empty()) PrintLine(ReportedEquationLine());
  return 1;
}

// The solve stopped at the iteration limit (or at the question after it,
// answered No): its last iterate stands, as in the window's Last Iteration
// Values.
bool StoppedAtIterationLimit() {
  using namespace kyv;
  return Err.CalcErrorCode == kErrIterationLimit ||
         (Err.CalcErrorCode == kErrCancelled && !batch.iterationLimitText.empty());
}

// The variables that stand at one of their limits, as the page of
// constrained variables lists them.
void PrintConstrainedVariables(const kyv::TConstrainedLines& constrained) {
  for (const std::string& text : constrained.Variables) PrintLine("constrained variable: " + text);
}

// "FIRST-LAST" as two whole numbers.
bool ParseRunRange(const std::string& text, int32_t& first, int32_t& last) {
  const std::size_t dash = text.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 >= text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != dash && (text[i] < '0' || text[i] > '9')) return false;
  if (dash > 6 || text.size() - dash - 1 > 6) return false;
  first = std::stoi(text.substr(0, dash));
  last = std::stoi(text.substr(dash + 1));
  return true;
}

// A string cell shows its text, as the table window does.
std::string CellText(kyv::Extended value, bool isString) {
  if (value == kyv::EmptyValue) return {};
  if (isString) return kyv::StringVariableText(value);
  char text[64];
  return std::string(text, kyv::GeneralValueText(value, text, sizeof text));
}

// Solves the runs of the displayed Parametric table and prints it.
int SolveTableAndPrint(bool ranged, int32_t first, int32_t last) {
  using namespace kyv;
  TTableDisplay& display = Tables.Display(tkParametric);
  if (!display.Exists || !display.Shown) {
    SetError(kErrTableMissing, "Parametric");
    PrintLine("error " + std::to_string(kErrTableMissing) + ": " +
              GetMessageText(kErrTableMissing));
    return 1;
  }
  const int32_t rows = Tables.TableRows[tkParametric];
  if (ranged) {
    // The range asked for is held to the table's runs: one that names none
    // is refused, one that reaches past them is cut and said so.
    int32_t from = first;
    int32_t to = last;
    if (!CutRunRange(from, to, rows)) {
      std::fprintf(stderr, "kyv-solve: runs %d-%d name no run of the table, whose runs are 1 to %d\n",
                   first, last, rows);
      return 2;
    }
    if (from != first || to != last)
      std::fprintf(stderr, "kyv-solve: warning: runs %d-%d reach past the table, whose runs are 1 to %d: "
                   "runs %d-%d are solved\n", first, last, rows, from, to);
    Tables.ParametricRunRange = {from, to};
  } else if (Tables.ParametricRunRange[0] < 1 || Tables.ParametricRunRange[1] < 1) {
    Tables.ParametricRunRange = {1, rows};
  }
  Solver.MinMaxMode = false;
  Solver.UncertaintyShown = false;
  ClearError();
  SolveTable();
  if (SolveTableState.CompileFailed) return Failure();

  const TTableEntry& table = *display.Shown;
  const int32_t columns =
      std::min(Tables.TableCols[tkParametric], static_cast<int32_t>(table.Columns.size()));
  std::string line = "Run";
  for (int32_t j = 0; j < columns; ++j) line += "\t" + table.Columns[j]->Header;
  PrintLine(line);
  for (int32_t r = 1; r <= rows; ++r) {
    line = std::to_string(r);
    for (int32_t j = 0; j < columns; ++j) {
      const auto& values = table.Columns[j]->Values;
      line += "\t" + (r <= static_cast<int32_t>(values.size())
                          ? CellText(values[r - 1], table.Columns[j]->IsString != 0)
                          : "");
    }
    PrintLine(line);
  }
  const auto& shown = SolveTableState.Shown;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    PrintLine("error " + std::to_string(shown[i].first) + ": " +
              WithoutClosingQuestion(shown[i].second));
    if (i < SolveTableState.ShownEquations.size() && !SolveTableState.ShownEquations[i].empty())
      PrintLine(SolveTableState.ShownEquations[i]);
  }
  if (Err.CalcErrorCode == kErrCancelled && !batch.iterationLimitText.empty()) {
    PrintLine("error " + std::to_string(kErrIterationLimit) + ": " +
              WithoutClosingQuestion(batch.iterationLimitText));
    return 1;
  }
  return SolveTableState.Shown.empty() && Err.CalcErrorCode <= 0 ? 0 : 1;
}

}  // namespace

namespace {

// The warnings a check or a solve collected, one a line.
void PrintWarnings() {
  for (const std::string& line : kyv::Warnings.Lines)
    if (line != " ") PrintLine("warning: " + line);
}

// The Solution window's count of unit problems and the Debug window's list
// of them, on standard error: the values stand and the status is kept.
void PrintUnitProblems() {
  using namespace kyv;
  const bool complex = Options.ComplexMode || Model.MainProgramUnit->ComplexMode;
  if (!Options.AutoCheckUnits || complex) return;
  const std::vector<std::string> lines = UnitProblemLines();
  if (lines.empty()) return;
  std::fflush(stdout);
  std::fprintf(stderr, "warning: %s\n",
               UnitProblemsText(static_cast<int32_t>(lines.size()), "").c_str());
  for (const std::string& line : lines) std::fprintf(stderr, "warning: %s\n", line.c_str());
}

int Run(int argc, char** argv) {
  using namespace kyv;
  bool check = false;
  bool minMax = false;
  bool decimalComma = false;
  std::string programDir;
  std::string language = "ENU";
  std::string file;
  std::string solutionFile;
  bool solveTable = false;
  bool ranged = false;
  int32_t firstRun = 0;
  int32_t lastRun = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--check") {
      check = true;
    } else if (arg == "--decimal-comma") {
      decimalComma = true;
    } else if ((arg == "--program-dir" || arg == "--language") && i + 1 < argc) {
      (arg == "--language" ? language : programDir) = argv[++i];
    } else if (arg == "--solution-file" && i + 1 < argc) {
      std::error_code ec;
      solutionFile = std::filesystem::absolute(argv[++i], ec).string();
    } else if (arg == "--minmax") {
      minMax = true;
    } else if (arg == "--solve-table") {
      solveTable = true;
      if (i + 1 < argc && ParseRunRange(argv[i + 1], firstRun, lastRun)) {
        ranged = true;
        ++i;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (file.empty()) {
      file = arg;
    } else {
      return Usage();
    }
  }
  if (file.empty()) return Usage();

  std::error_code ec;
  const std::string modelPath = std::filesystem::absolute(file, ec).string();
  if (programDir.empty())
    programDir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
  AppState.ProgramDir = std::filesystem::absolute(programDir, ec).string();
  AppState.LanguageName = language;
  Chars.DecimalSeparator = decimalComma ? ',' : '.';

  {
    // Only whether it can be read: the model file is opened below. A
    // regular file that opens is not read twice; anything else is tried
    // whole, its bytes let go at once.
    std::string text;
    // A folder "opens" and reads as nothing, which solved an empty model.
    if (std::filesystem::is_directory(file, ec) ||
        (!OpensAsRegularFile(file) && !ReadWholeFile(file, text))) {
      std::fprintf(stderr, "kyv-solve: cannot read %s\n", file.c_str());
      return 2;
    }
  }

  platform::SetUserInterface(&batch);
  batch.startingUp = true;
  if (!StartupInit()) return Failure();
  CreateMainProgramUnit();
  // The user library of the program folder, as the program loads it at start-up.
  ReadExternals();
  batch.startingUp = false;

  // Included files are looked for beside the model first, as when the
  // model was opened from its folder.
  std::filesystem::path folder = std::filesystem::absolute(file, ec).parent_path();
  std::filesystem::current_path(folder, ec);
  AddLibraryFolder(folder.string());

  // FILE is a model file of any form; a plain text file is its equations.
  TTextEquationDocument document;
  SetEquationDocument(&document);
  // The program's open: the file, then the ".VAR" beside it. An export file
  // counts as read when it exists; whatever stopped its reading left its
  // message. A model file whose reading stopped at a damaged section is
  // opened but not whole: solving what was read would hide the damage.
  const bool read = ReadModelFile(modelPath);
  // Said on the console, as what start-up shows is: the run goes on.
  if (!ModelFile.LastWarningText.empty())
    std::fprintf(stderr, "warning: %s\n", ModelFile.LastWarningText.c_str());
  for (const std::string& note : ModelFile.Notes)
    std::fprintf(stderr, "warning: %s\n", note.c_str());
  if (ModelFile.LastMessage != 0) {
    PrintLine("error " + std::to_string(ModelFile.LastMessage) + ": " + ModelFile.LastMessageText);
    return 1;
  }
  if ((!read || ModelExtension(modelPath) == ".XPT") && EquationDocument().Text().empty()) {
    std::fprintf(stderr, "kyv-solve: %s holds no model\n", file.c_str());
    return 2;
  }
  // Names of a ".VAR" file (beside the model or included) that no equation
  // uses, whichever way the run ends.
  struct VarInfoNotesAtExit {
    ~VarInfoNotesAtExit() {
      for (const std::string& note : TakeVarInfoNotes())
        std::fprintf(stderr, "warning: %s\n", note.c_str());
    }
  } varInfoNotesAtExit;

  if (solveTable) return SolveTableAndPrint(ranged, firstRun, lastRun);

  // The Arrays table is seen only in a window or a solution file; building
  // it for 10,000 elements cost nearly half as much as printing them.
  if (solutionFile.empty()) SolveSteps.BuildArraysTable = nullptr;
  Compile.CheckMode = check;
  Solver.MinMaxMode = minMax;
  // Unit problems are printed where the text asks with $CHECKUNITS ON: the
  // switch of the defaults, on in a fresh installation, would add them to
  // every run.
  Options.AutoCheckUnits = 0;
  CompileWithReferenceStates(check, !check);
  // A Min/Max that failed shows the best point it found beside the failure,
  // or the failure alone: never the values of the point that failed.
  const bool minMaxFailed = minMax && (MinMaxRun.FailedAtBest || MinMaxRun.FailedAlone);
  const bool lastIteration =
      !check && (minMaxFailed ? MinMaxRun.FailedAtBest : StoppedAtIterationLimit());
  if (Err.CalcErrorCode > 0 && !lastIteration) return Failure();

  if (check) {
    if (!CompileRequests.LastCheckReport.empty()) PrintLine(CompileRequests.LastCheckReport);
    PrintWarnings();
    if (solutionFile.empty()) return 0;
    // Nothing is solved here: the file's values are a solution only when the
    // model was saved solved, as after opening it in the program.
    TakeStoredSolution();
    if (!SolutionToSave()) {
      Err.CalcErrorCode = kErrComposed;
      Err.CalcErrorText = NoSolutionToSaveText();
      return Failure();
    }
    return SaveSolution(solutionFile, false) ? 0 : Failure();
  }
  const TProgramUnit& main = *Model.MainProgramUnit;
  TValueLines values;
  // The variables of each MODULE call follow the main program's, call by
  // call, under the names the Solution window gives them ("SQ\1: a").
  struct CallVariable {
    int32_t unit;
    int32_t call;
    int16_t index;
  };
  std::vector<CallVariable> callVariables;
  for (int16_t index : main.ListedOrder) {
    const TVariableRecord& v = main.Variable(index);
    int32_t unit = 0;
    int32_t call = 0;
    if (ParseModuleCallName(v.Name, unit, call)) {
      callVariables.push_back({unit, call, index});
      continue;
    }
    values.Add(v.Name, v);
  }
  if (Options.ShowLocalValues) {
    std::stable_sort(callVariables.begin(), callVariables.end(),
                     [](const CallVariable& a, const CallVariable& b) {
                       return a.unit != b.unit ? a.unit < b.unit : a.call < b.call;
                     });
    for (const CallVariable& c : callVariables) {
      const TVariableRecord& v = main.Variable(c.index);
      values.Add(ExpandUnitPrefixedName(v.Name), v);
    }
  }
  values.Flush();
  PrintWarnings();
  if (!lastIteration) PrintUnitProblems();
  // The values above are the last iterate, not a solution: the stop follows
  // them, with the variables a limit held, which may be what kept the
  // iteration from its root.
  if (lastIteration) {
    Failure();
    // The best point of a failed Min/Max was solved: no limit held it.
    if (minMaxFailed) return 1;
    PrintConstrainedVariables(ConstrainedLines());
    for (const std::string& text : HeldVariableLines()) PrintLine("constrained variable: " + text);
    return 1;
  }
  if (!solutionFile.empty() && !SaveSolution(solutionFile, false)) return Failure();
  int status = 0;
  // The window shows the solution with message 54 and offers the page of
  // constrained variables and equations: both are printed after it.
  if (Solver.Constrained) {
    PrintLine("error " + std::to_string(kErrConstrained) + ": " +
              WithoutClosingQuestion(GetMessageText(kErrConstrained)));
    const TConstrainedLines constrained = ConstrainedLines();
    PrintConstrainedVariables(constrained);
    for (const std::string& text : constrained.Equations) PrintLine("constrained equation: " + text);
    status = 1;
  }
  // The program shows it in a box over the solution.
  if (AfterSolveError.Code > 0) {
    PrintLine("error " + std::to_string(AfterSolveError.Code) + ": " + AfterSolveError.Text);
    return 1;
  }
  return status;
}

}  // namespace

// The model and every table are left to the end of the process: freeing
// them one by one cost as much as printing the results, and nothing written
// depends on it once the output is flushed.
//
// A large model touches tens of megabytes once; faulting them in 4 KB pages
// cost as much as a third of the run. The heap therefore grows in one large
// step that asks for huge pages, and freed blocks stay in it for reuse
// instead of going back to the system. The step starts just below a huge
// page's boundary, and before the program's own static objects are made:
// the part of the heap below the first boundary otherwise took 4 KB pages
// (1.4 MB on a large model, 350 page faults, each dear in a virtual
// machine).
static void* KeptBelowBoundary = nullptr;

__attribute__((constructor(101))) void PrepareHeap() {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  constexpr std::size_t kPad = std::size_t{64} << 20;
  constexpr std::size_t kPage = 4096;
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, static_cast<int>(kPad));
  // A huge page can only be had where nothing was written before the
  // advice; asking for one afterwards (a collapse) cost a millisecond of
  // every run, a tenth of a small model's. So malloc's next growth is made
  // to start just below the boundary, with a request small enough that
  // what it writes (the new block's header and the rest's) stays below it:
  // its top block is emptied first, so that the request has to grow the
  // heap, and the break is moved up to a page short of the boundary, which
  // malloc takes as memory not its own and starts its growth there. The
  // blocks are volatile so that no compiler drops a malloc and free pair.
  const std::size_t topSize = mallinfo2().keepcost;
  void* volatile drained = topSize > 256 ? std::malloc(topSize - 128) : nullptr;
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  std::uintptr_t boundary = (end + kHugePage - 1) & ~(kHugePage - 1);
  if (boundary - end < kPage) boundary += kHugePage;
  sbrk(static_cast<intptr_t>(boundary - kPage - end));
  void* volatile block = std::malloc(1024);
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  const bool untouched = at >= boundary - kPage && at + 2048 <= boundary;
  // A top block that could not be emptied served the request: a larger one
  // makes the growth, which then writes into the first huge page's range.
  if (reinterpret_cast<std::uintptr_t>(sbrk(0)) < boundary) {
    std::free(block);
    block = std::malloc(256 << 10);
  }
  const auto top = reinterpret_cast<std::uintptr_t>(sbrk(0));
  std::free(block);
  // The emptied block is kept: freed, it would serve the next small blocks
  // from 4 KB pages below the boundary (a dozen page faults) before the
  // huge pages. Its pages are only those the heap had already touched.
  KeptBelowBoundary = drained;
  if (top < boundary + kHugePage) return;
  madvise(reinterpret_cast<void*>(boundary), top - boundary, MADV_HUGEPAGE);
  if (untouched) return;
  // Written in 4 KB pages before the advice: the first huge page is made
  // now, where the kernel can, or the rest of its 2 MB would come in 4 KB
  // pages too.
#ifndef MADV_COLLAPSE
  constexpr int MADV_COLLAPSE = 25;  // Linux 6.1; older kernels refuse it
#endif
  madvise(reinterpret_cast<void*>(boundary), kHugePage, MADV_COLLAPSE);
}

int main(int argc, char** argv) {
  const int status = Run(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}
