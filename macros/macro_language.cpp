// The macro language: the dispatch of a line to its command, the run of a
// macro with its log, and the commands on the model and files.

#include "macros/macro_language.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string_view>

#include "compiler/compile_equation.h"
#include "core/automation_state.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/headless_text.h"
#include "core/kyv_types.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/options.h"
#include "core/stop_criteria.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "core/unit_system.h"
#include "files/model_file.h"
#include "macros/macro_commands.h"
#include "macros/macro_propplot.h"
#include "macros/macro_word.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "model/var_info_lines.h"
#include "model/warnings.h"
#include "results/debug_report.h"
#include "solver/newton.h"

namespace kyv {

TMacroHost* MacroHost = nullptr;
TMacroRunState MacroRun;
TMacroRunHooks MacroRunHooks;

namespace {

constexpr std::size_t kMaxLine = 255;

std::ofstream g_log;
std::string g_logPath;
std::vector<std::string> g_outcome;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string TrimLeft(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string FirstItem(const std::string& line) {
  std::string rest = line;
  std::string item;
  SplitMacroItem(rest, item);
  return Upper(item);
}

bool ParseWhole(const std::string& text, const char* what, int32_t& value) {
  int v = 0;
  if (!MacroWholeNumber(text, what, v)) return false;
  value = v;
  return true;
}

// A file that was not read or written stops the macro with what its reader
// or writer reported; that report may have gone only to a message box,
// which nobody sees while a macro runs from the command line.
void ForgetFileReport() {
  ModelFile.LastMessage = 0;
  ModelFile.LastMessageText.clear();
  ModelFile.LastWarningText.clear();
  ModelFile.Notes.clear();
}

// What the reading or writing warned of while it went on: its box had
// nobody to read it.
void LogFileWarning() {
  if (!ModelFile.LastWarningText.empty()) MacroLogWrite("*** Warning *** " + ModelFile.LastWarningText);
}

void StopOnFileFailure(const std::string& name) {
  if (Err.CalcErrorCode > 0) return;
  if (ModelFile.LastMessage != 0 || !ModelFile.LastMessageText.empty()) {
    Err.CalcErrorCode = kErrComposed;
    Err.CalcErrorText = ModelFile.LastMessageText;
    Err.ComposedFrom = ModelFile.LastMessage;
    return;
  }
  Err.CalcErrorCode = kErrComposed;
  Err.CalcErrorText = CatalogueTextWith(kErrFileNotReadOrWritten, CutToCharacters(name, 120));
  Err.ComposedFrom = 0;
}

}  // namespace

void NameFileInFailure(const std::string& file) {
  if (Err.CalcErrorCode <= 0 || file.empty()) return;
  const bool composed = Err.CalcErrorCode == kErrComposed;
  const std::string failure = composed ? Err.CalcErrorText : GetMessageText(Err.CalcErrorCode);
  if (failure.find(file) != std::string::npos) return;
  const int32_t from = composed ? Err.ComposedFrom : Err.CalcErrorCode;
  // Whole, as far as a message's room allows: both may be longer than an
  // argument of a message may be.
  std::string text = CatalogueText(kMsgFailureWithFile);
  if (const std::size_t at = text.find("%%1"); at != std::string::npos)
    text.replace(at, 3, failure);
  if (const std::size_t at = text.find("%%2"); at != std::string::npos) text.replace(at, 3, file);
  Err.CalcErrorCode = kErrComposed;
  Err.CalcErrorText = CutToCharacters(text, kMessageLength);
  Err.ComposedFrom = from;
}

namespace {

// What the reader or writer said without refusing goes to the log, where a
// macro run from the command line shows what its boxes would have said.
void LogFileNotes() {
  for (const std::string& note : ModelFile.Notes) MacroLogWrite(note);
}

void NotAvailable(const std::string& keyword) {
  Err.CalcErrorCode = kErrComposed;
  Err.CalcErrorText = CatalogueTextWith(kErrMacroCommandNotAvailable, keyword);
}

// A file name that is the whole rest of its line (OPEN, SAVE, MERGE): its
// blanks belong to it, and it may stand in quote marks as the other
// commands' file names do.
std::string WholeFileName(const std::string& text) {
  if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return text;
  std::string name;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    name += text[i];
    if (text[i] == '\'' && text[i + 1] == '\'' && i + 2 < text.size()) ++i;
  }
  return name;
}

// ---- The commands --------------------------------------------------------

void CmdOpen(const std::string& trimmed) {
  const std::string name =
      WholeFileName(TrimLeft(trimmed.substr(std::min<std::size_t>(4, trimmed.size()))));
  const std::string path = PathFromText(name);
  if (!MacroHost->FileExists(path)) {
    SetError(kErrFileNotFound, name);
    return;
  }
  MacroLogWrite("Opening " + name);
  ForgetFileReport();
  if (MacroRun.Running) {
    Options.ComplexMode = MacroRun.ComplexModeFound;
    if (Model.MainProgramUnit) Model.MainProgramUnit->ComplexMode = MacroRun.UnitComplexModeFound;
  }
  const bool opened = MacroHost->OpenModel(path);
  LogFileWarning();
  // A file whose reading stopped at a damaged section was shown to the
  // user as it was read, and is open; what runs after the open must not go
  // on, or the next lines would work on (and save) a model missing its end.
  if (!opened || ModelFile.LastMessage != 0) StopOnFileFailure(name);
  LogFileNotes();
}

void CmdUnits(const std::string& trimmed) {
  std::string rest = trimmed.substr(std::min<std::size_t>(5, trimmed.size()));
  MacroLogWrite("Setting the Unit Sytem to " + rest);
  TUnitSystem& u = UnitSystem;
  const TUnitSystem before = u;
  for (;;) {
    std::string item;
    SplitMacroItem(rest, item);
    item = Upper(item);
    if (item.empty()) break;
    ApplyUnitWord(u, item, TUnitWordUse::Macro);
  }
  const bool changed = u.English != before.English || u.Molar != before.Molar ||
                       u.AbsTemperature != before.AbsTemperature || u.PressureCode != before.PressureCode ||
                       u.Radians != before.Radians || u.KJ != before.KJ || u.AngleFactor != before.AngleFactor;
  // A solution found under the old units is none under the new ones.
  if (changed && MacroHost) MacroHost->UnitSystemChanged();
}

void CmdSave(const std::string& line) {
  // The file is the whole rest of the line, as the recorder writes it: a
  // name cut at a blank or at its 255th character is another file.
  std::string item = line;
  std::string keyword;
  SplitMacroItem(item, keyword);
  while (!item.empty() && static_cast<unsigned char>(item.back()) <= ' ') item.pop_back();
  item = WholeFileName(item);
  if (item.empty()) {
    // Nothing can be written under no name; the model is left as it is.
    Err.CalcErrorCode = kErrComposed;
    Err.CalcErrorText = CatalogueText(kErrSaveNeedsFile);
    return;
  }
  MacroLogWrite("Saving " + item);
  ForgetFileReport();
  const bool saved = MacroHost->SaveModel(PathFromText(item));
  LogFileWarning();
  if (!saved) StopOnFileFailure(item);
  else LogFileNotes();
  NameFileInFailure(item);
}

void CmdMerge(const std::string& line) {
  std::string rest = TrimLeft(line);
  rest = TrimLeft(rest.substr(std::min<std::size_t>(5, rest.size())));
  const int32_t length = MacroHost->EquationsLength();
  std::string name = rest;
  int32_t position = length;
  const std::size_t slash = rest.find(" /");
  if (slash == std::string::npos) {
    MacroHost->AppendEquationsLineBreak();
    position = MacroHost->EquationsLength();
  } else {
    name = rest.substr(0, slash);
    std::string posText = rest.substr(slash + 2);
    StripBlanks(posText);
    if (!ParseWhole(posText, "The MERGE position", position)) return;
    if (position > length) MacroHost->AppendEquationsLineBreak();
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  name = WholeFileName(name);
  const int32_t now = MacroHost->EquationsLength();
  const int32_t caret = (position >= 0 && position <= now) ? position : 0;
  MacroLogWrite("Merging " + name + "  /" + std::to_string(caret));
  ForgetFileReport();
  const bool merged = MacroHost->MergeModel(PathFromText(name), caret);
  LogFileWarning();
  if (!merged) StopOnFileFailure(name);
}

void CmdLoadLib(const std::string& trimmed) {
  std::string rest = trimmed;
  std::string item;
  SplitMacroItem(rest, item);
  if (!TakeMacroFileItem(rest, item) || !NothingAfterFileItem(item, rest)) return;
  const std::string path = PathFromText(item);
  if (!MacroHost->FileExists(path)) {
    SetError(kErrLibraryNotLoaded, item);
    return;
  }
  MacroLogWrite("Loading library file " + item);
  MacroHost->LoadLibrary(path);
}

void CmdStopCrit(const std::string& upper) {
  std::string rest = upper;
  std::string item;
  SplitMacroItem(rest, item);
  TStopCriteria next = StopCriteria;
  while (!rest.empty()) {
    SplitMacroItem(rest, item);
    std::string value;
    if (item == "IT" || item == "TIME") {
      SplitMacroItem(rest, value);
      int32_t n = 0;
      if (!ParseWhole(value, item == "IT" ? "STOPCRIT IT" : "STOPCRIT TIME", n)) return;
      (item == "IT" ? next.MaxIterations : next.MaxTimeSeconds) = n;
    } else if (item == "RES" || item == "VAR") {
      SplitMacroItem(rest, value);
      Extended x = 0;
      if (TryStrToFloatLocale(value, x)) (item == "RES" ? next.RelativeResidual : next.ChangeInVariables) = x;
    }
  }
  StopCriteria = next;
}

// The window's message 54 and its page, as lines of the log; the solution
// stands and the run goes on, as after the box. After the iteration limit
// the variables a limit holds may be what kept the iteration from its root.
void LogConstrained() {
  const bool iterationLimit = Err.CalcErrorCode == kErrIterationLimit;
  if (!Solver.Constrained && !iterationLimit) return;
  const TConstrainedLines constrained = ConstrainedLines();
  for (const std::string& text : constrained.Variables)
    MacroOutcomeWrite("Constrained variable: " + text);
  if (iterationLimit)
    for (const std::string& text : HeldVariableLines())
      MacroOutcomeWrite("Constrained variable: " + text);
  if (!iterationLimit)
    for (const std::string& text : constrained.Equations)
      MacroOutcomeWrite("Constrained equation: " + text);
}

void CmdMinMax(const std::string& trimmed) {
  std::string rest = trimmed;
  std::string item;
  SplitMacroItem(rest, item);
  const bool maximise = Upper(item) == "MAXIMIZE";
  std::string objective;
  std::vector<std::string> independents;
  SplitMacroItem(rest, objective);
  MacroHost->CompileForNames();
  if (Err.CalcErrorCode > 0) return;
  if (!MacroHost->VariableExists(objective)) {
    SetError(kMsgNoSuchVariable, objective);
    return;
  }
  while (!rest.empty()) {
    SplitMacroItem(rest, item);
    if (item.empty()) continue;
    if (!MacroHost->VariableExists(item)) {
      SetError(kMsgNoSuchVariable, item);
      return;
    }
    independents.push_back(item);
  }
  if (independents.size() > kMaxMinMaxIndependents) {
    Err.CalcErrorCode = kErrComposed;
    Err.CalcErrorText =
        CatalogueTextWith(kErrMinMaxIndependents, std::to_string(kMaxMinMaxIndependents));
    return;
  }
  MacroLogWrite(trimmed);
  Solver.Constrained = false;
  // The warnings of the search (a bound left out) come before its error, as
  // kyv-solve --minmax prints them: a headless run has no Warnings window.
  std::vector<std::string> raised;
  {
    TWarningCapture capture(raised);
    MacroHost->RunMinMax(maximise, objective, independents);
  }
  for (const std::string& text : raised) MacroOutcomeWrite("*** Warning *** " + text);
  LogConstrained();
}

// How a dispatch entry recognises its line.
enum class TMatch { LineBegins, FirstItemBegins, FirstItemIs, FirstItemContains, TrimmedBegins, LineIs, LineContains };

struct TEntry {
  const char* Keyword;
  TMatch Match;
  // Null: the command belongs to a later piece of work and stops the macro.
  // False: the line is not the command's after all and the next ones try it.
  bool (*Run)(const std::string& upper, const std::string& trimmed);
  const char* Alternates[3];
};

bool RunOpen(const std::string&, const std::string& t) { CmdOpen(t); return true; }
bool RunUnits(const std::string&, const std::string& t) { CmdUnits(t); return true; }
bool RunQuit(const std::string&, const std::string&) {
  MacroLogWrite("Quitting");
  if (!MacroRun.FromWindow) MacroHost->Quit();
  return true;
}
bool RunSolve(const std::string&, const std::string&) {
  MacroLogWrite("Solving " + TextFromPath(MacroHost->ModelFileName()));
  Solver.Constrained = false;
  MacroHost->Solve();
  // The mode a $COMPLEX of this or an earlier model left: the window says so
  // in its caption.
  const bool complex =
      Options.ComplexMode || (Model.MainProgramUnit && Model.MainProgramUnit->ComplexMode);
  if (complex)
    MacroLogWrite(CatalogueText(Err.CalcErrorCode <= 0 ? kNoteSolvedComplex : kNoteComplexModeOn));
  LogConstrained();
  return true;
}
bool RunNew(const std::string&, const std::string&) {
  MacroLogWrite("NEW");
  MacroHost->NewModel();
  return true;
}
// File names keep the case they are written in; the host finds them
// whatever their case.
bool RunSave(const std::string&, const std::string& t) { CmdSave(t); return true; }
bool RunMerge(const std::string&, const std::string& t) { CmdMerge(t); return true; }
bool RunLoadLib(const std::string&, const std::string& t) { CmdLoadLib(t); return true; }
bool RunUpdate(const std::string&, const std::string&) {
  MacroLogWrite("Updating guess values");
  MacroHost->UpdateGuesses();
  return true;
}
bool RunReset(const std::string&, const std::string&) {
  MacroLogWrite("Reseting guess values");
  MacroHost->ResetGuesses();
  return true;
}
bool RunStopCrit(const std::string& u, const std::string&) { CmdStopCrit(u); return true; }
bool RunMinMaxCmd(const std::string&, const std::string& t) { CmdMinMax(t); return true; }
bool RunSolveTable(const std::string& u, const std::string&) { return MacroSolveTable(u); }
bool RunSaveSol(const std::string&, const std::string& t) { return MacroSaveCommand("SAVESOL", t); }
bool RunSaveTable(const std::string&, const std::string& t) { return MacroSaveCommand("SAVETABLE", t); }
bool RunSaveLook(const std::string&, const std::string& t) { return MacroSaveCommand("SAVELOOK", t); }
bool RunSaveArr(const std::string&, const std::string& t) { return MacroSaveCommand("SAVEARR", t); }
bool RunNewTable(const std::string&, const std::string& t) { return MacroNewTable(t); }
bool RunAlterVal(const std::string&, const std::string& t) { return MacroAlterValues(t); }
bool RunVar(const std::string&, const std::string& t) { return MacroVarInfo(t); }
bool RunDefVarInfo(const std::string&, const std::string& t) { return MacroDefVarInfo(t); }
bool RunPaste(const std::string& u, const std::string&) { return MacroPaste(u); }
bool RunNewLook(const std::string& u, const std::string&) { return MacroNewLookup(u); }
bool RunOpenLook(const std::string&, const std::string& t) { return MacroOpenLookup(t); }
bool RunCell(const std::string&, const std::string& t) { return MacroCellAssignment(t); }
bool RunPlotCurve(const std::string& u, const std::string&) { return MacroPlotCurve(u); }
bool RunModifyAxis(const std::string& u, const std::string&) { return MacroModifyAxis(u); }
bool RunModifyPlot(const std::string& u, const std::string&) { return MacroModifyPlot(u); }
bool RunDeletePlot(const std::string& u, const std::string&) { return MacroDeletePlot(u); }
bool RunShow(const std::string& u, const std::string&) { return MacroShow(u); }
bool RunCopy(const std::string& u, const std::string&) { return MacroCopy(u); }
bool RunWord(const std::string&, const std::string& t) { return MacroWord(t); }
bool RunPrint(const std::string& u, const std::string&) { return MacroPrint(u); }
bool RunPrintSetup(const std::string& u, const std::string&) { return MacroPrintSetup(u); }
bool RunCheck(const std::string&, const std::string&) {
  Err.CalcErrorCode = 0;
  MacroHost->CheckEquations();
  return true;
}

// The order is the order in which commands are tried; it never changes.
const TEntry kDispatch[] = {
    {"OPEN ", TMatch::LineBegins, RunOpen, {}},
    {"UNITS", TMatch::LineBegins, RunUnits, {}},
    {"QUIT", TMatch::LineBegins, RunQuit, {}},
    {"SOLVETABLE", TMatch::FirstItemBegins, RunSolveTable, {}},
    {"SOLVE", TMatch::LineBegins, RunSolve, {}},
    {"SAVESOL", TMatch::FirstItemBegins, RunSaveSol, {}},
    {"SAVETABLE", TMatch::FirstItemBegins, RunSaveTable, {}},
    {"SAVELOOK", TMatch::FirstItemBegins, RunSaveLook, {}},
    {"SAVEARR", TMatch::FirstItemBegins, RunSaveArr, {}},
    {"NEWTABLE", TMatch::TrimmedBegins, RunNewTable, {}},
    {"ALTERVAL", TMatch::FirstItemBegins, RunAlterVal, {}},
    {"VAR", TMatch::TrimmedBegins, RunVar, {}},
    {"DEFVARINFO", TMatch::TrimmedBegins, RunDefVarInfo, {}},
    {"LOADLIB", TMatch::FirstItemContains, RunLoadLib, {}},
    {"PRINT", TMatch::FirstItemIs, RunPrint, {}},
    {"SAVE", TMatch::FirstItemIs, RunSave, {}},
    {"MERGE", TMatch::FirstItemIs, RunMerge, {}},
    {"PASTE", TMatch::FirstItemIs, RunPaste, {}},
    {"NEW", TMatch::LineIs, RunNew, {}},
    {"UPDATEGUESS", TMatch::LineBegins, RunUpdate, {}},
    {"RESETGUESS", TMatch::LineBegins, RunReset, {}},
    {"PRINTSETUP", TMatch::FirstItemIs, RunPrintSetup, {}},
    {"STOPCRIT", TMatch::FirstItemIs, RunStopCrit, {}},
    {"NEWLOOK", TMatch::FirstItemBegins, RunNewLook, {}},
    {"OPENLOOK", TMatch::FirstItemBegins, RunOpenLook, {}},
    {"OVERLAYPLOT", TMatch::FirstItemIs, RunPlotCurve, {"NEWXYPLOT", "NEWPLOT"}},
    {"MODIFYAX", TMatch::FirstItemContains, RunModifyAxis, {}},
    {"MODIFYPLOT", TMatch::FirstItemIs, RunModifyPlot, {}},
    {"PROPPLOT", TMatch::LineBegins, RunPropPlot, {}},
    {"DELETEPLOT", TMatch::LineContains, RunDeletePlot, {}},
    {"PARAMETRIC[", TMatch::FirstItemBegins, RunCell, {"LOOKUP["}},
    {"COPY ", TMatch::LineBegins, RunCopy, {}},
    {"SHOW", TMatch::FirstItemIs, RunShow, {}},
    {"WORD", TMatch::TrimmedBegins, RunWord, {}},
    {"MINIMIZE", TMatch::FirstItemIs, RunMinMaxCmd, {"MAXIMIZE"}},
    {"CHECK", TMatch::FirstItemIs, RunCheck, {}},
};

// The text with what stands between quote marks blanked: a keyword found
// anywhere in a line must be the line's own, never part of a quoted value
// (a cell's text, a table's name).
std::string OutsideQuotes(std::string text) {
  bool quoted = false;
  for (char& c : text) {
    if (c == '\'')
      quoted = !quoted;
    else if (quoted)
      c = ' ';
  }
  return text;
}

bool MatchOne(const char* key, TMatch match, const std::string& upper, const std::string& trimmedUpper,
              const std::string& first) {
  switch (match) {
    case TMatch::LineBegins: return StartsWith(upper, key);
    case TMatch::FirstItemBegins: return StartsWith(first, key);
    case TMatch::FirstItemIs: return first == key;
    case TMatch::FirstItemContains:
      return OutsideQuotes(first).find(key) != std::string::npos;
    case TMatch::TrimmedBegins: return StartsWith(trimmedUpper, key);
    case TMatch::LineIs: return upper == key;
    case TMatch::LineContains:
      return OutsideQuotes(upper).find(key) != std::string::npos;
  }
  return false;
}

// The commands that replace the model or change its equations or tables.
bool ChangesModel(const TEntry& e) {
  static constexpr std::string_view kChanging[] = {"OPEN ",    "NEW",        "MERGE",    "PASTE",
                                                   "NEWTABLE", "SOLVETABLE", "ALTERVAL", "NEWLOOK",
                                                   "OPENLOOK", "PARAMETRIC["};
  return std::find(std::begin(kChanging), std::end(kChanging), std::string_view(e.Keyword)) !=
         std::end(kChanging);
}

bool Matches(const TEntry& e, const std::string& upper, const std::string& trimmedUpper,
             const std::string& first) {
  if (MatchOne(e.Keyword, e.Match, upper, trimmedUpper, first)) return true;
  for (const char* alt : e.Alternates)
    if (alt && MatchOne(alt, e.Match, upper, trimmedUpper, first)) return true;
  return false;
}

}  // namespace

void MacroMessage(const std::string& text) {
  const std::string cut = CutToCharacters(text, kMaxLine);
  if (MacroRun.FromWindow) {
    Err.CalcErrorCode = kErrComposed;
    Err.CalcErrorText = cut;
  } else {
    MacroLogWrite(cut);
  }
}

void ExecuteMacroCommand(const std::string& line) {
  g_outcome.clear();
  const std::string upper = Upper(line);
  const std::string trimmed = TrimLeft(line);
  const std::string trimmedUpper = Upper(trimmed);
  const std::string first = FirstItem(upper);
  for (const TEntry& e : kDispatch) {
    if (!Matches(e, upper, trimmedUpper, first)) continue;
    if (!e.Run || !MacroHost) {
      NotAvailable(first.empty() ? e.Keyword : first);
      return;
    }
    // A macro another program plays takes the model only from nobody.
    if (const int32_t refusal = ClientModelChangeRefusal(); refusal != 0 && ChangesModel(e)) {
      SetError(refusal);
      return;
    }
    if (e.Run(upper, trimmed)) return;
  }
  if (trimmed.find_first_not_of(' ') == std::string::npos) return;
  SetError(kErrUnrecognizedCommand, CutToCharacters(trimmed, 120));
  MacroMessage(GetMessageText(kErrUnrecognizedCommand));
}

// ---- Log ------------------------------------------------------------------

void MacroLogWrite(const std::string& line) {
  if (!g_log.is_open()) return;
  g_log << line << '\n';
}

void MacroOutcomeWrite(const std::string& line) {
  MacroLogWrite(line);
  g_outcome.push_back(line);
}

const std::vector<std::string>& LastMacroOutcome() { return g_outcome; }

void MacroLogPut(const std::string& text) {
  if (g_log.is_open()) g_log << text;
}

bool MacroWholeNumber(const std::string& text, const char* what, int& value) {
  std::string t = text;
  StripBlanks(t);
  const char* end = t.data() + t.size();
  int32_t n = 0;
  const auto [p, ec] = std::from_chars(t.data(), end, n);
  if (t.empty() || ec != std::errc() || p != end) {
    Err.CalcErrorCode = kErrComposed;
    Err.CalcErrorText = CatalogueTextWith(kErrNotWholeNumber, what, CutToCharacters(text, 120));
    return false;
  }
  value = n;
  return true;
}

bool PlainWhole(const std::string& text, int32_t& value) {
  try {
    std::size_t used = 0;
    const int v = std::stoi(text, &used);
    if (used != text.size()) return false;
    value = v;
    return true;
  } catch (...) {
    return false;
  }
}

const std::string& LastMacroLogPath() { return g_logPath; }

// ---- Lines ------------------------------------------------------------------

void SplitMacroItem(std::string& rest, std::string& item) { SplitFirstToken(rest, item, std::string::npos); }

namespace {
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

bool TakeMacroFileItem(std::string& rest, std::string& name) {
  name.clear();
  std::size_t i = 0;
  while (i < rest.size() && IsBlankOrControl(rest[i])) ++i;
  const std::size_t begin = i;
  if (i < rest.size() && rest[i] == '\'') {
    for (++i;; ++i) {
      if (i >= rest.size()) {
        // A quote mark that never closes: the whole rest is no name.
        Err.MessageArgs[0] = rest.substr(begin, 120);
        Err.CalcErrorCode = kErrUnmatchedQuotes;
        name = rest.substr(begin);
        return false;
      }
      if (rest[i] != '\'') {
        name += rest[i];
      } else if (i + 1 < rest.size() && rest[i + 1] == '\'') {
        name += '\'';
        ++i;
      } else {
        break;
      }
    }
    ++i;
    // The closing mark ends the item: a name such as 'a'b is no name.
    if (i < rest.size() && !IsBlankOrControl(rest[i])) {
      std::size_t end = i;
      while (end < rest.size() && !IsBlankOrControl(rest[end])) ++end;
      name = rest.substr(begin, end - begin);
      Err.MessageArgs[0] = CutToCharacters(name, 120);
      Err.CalcErrorCode = kErrUnmatchedQuotes;
      return false;
    }
  } else {
    // Brackets are characters of a file name here, not a group that a
    // blank may stand in: "data[old.txt APPEND" names "data[old.txt".
    while (i < rest.size() && !IsBlankOrControl(rest[i]) && rest[i] != '=' &&
           rest[i] != Chars.ListSeparator)
      ++i;
    name = rest.substr(begin, i - begin);
  }
  while (i < rest.size() && IsBlankOrControl(rest[i])) ++i;
  rest.erase(0, i);
  return true;
}

bool NothingAfterFileItem(const std::string& name, const std::string& rest) {
  std::string tail = rest;
  StripBlanks(tail);
  if (tail.empty()) return true;
  // The rest of a name that held a blank, "=" or the list separator: the
  // part before it is another file, perhaps one of the user's.
  SetError(kErrFileNameNotWhole, CutToCharacters(name, 120), CutToCharacters(tail, 120));
  return false;
}

namespace {

// "//" makes the line a comment, except inside a quoted text that closes
// (a quote mark in it doubled): a recorded cell value such as
// 'http://host' is a value, not a comment.
bool IsCommentLine(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '\'') {
      if (line.compare(i, 2, "//") == 0) return true;
      ++i;
      continue;
    }
    std::size_t close = i + 1;
    for (;;) {
      close = line.find('\'', close);
      if (close == std::string::npos || close + 1 >= line.size() || line[close + 1] != '\'') break;
      close += 2;
    }
    if (close == std::string::npos) return line.find("//", i) != std::string::npos;
    i = close + 1;
  }
  return false;
}

}  // namespace

// A line is taken whole, however long: a command that read a line cut short
// would work on another file name or another value than the one written.
std::string PrepareMacroLine(std::string line) {
  if (IsCommentLine(line)) return " ";
  if (!MacroRun.HasArguments) return line;
  // One pass from left to right: inserted text is never searched again, so
  // an argument that itself holds "%%1" cannot make the line grow for ever.
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t at = line.find("%%", pos);
    if (at == std::string::npos) break;
    std::size_t end = at + 2;
    while (end < line.size() && line[end] != ' ' && line[end] != Chars.ListSeparator) ++end;
    const std::string digits = line.substr(at + 2, end - at - 2);
    int32_t n = 0;
    const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size() || n < 1 ||
        n > static_cast<int32_t>(MacroRun.Arguments.size()))
      break;
    out += line.substr(pos, at - pos);
    out += MacroRun.Arguments[static_cast<std::size_t>(n - 1)];
    pos = end;
  }
  out += line.substr(pos);
  return out;
}

bool ReadMacroFileLines(const std::string& path, std::vector<std::string>& lines,
                        std::string& warning) {
  lines.clear();
  warning.clear();
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  // Read as a text model is: an editor of today writes UTF-8.
  const std::string text = DecodeTextFile(bytes, TextFromPath(path), warning);
  AppendTextLines(text, 0, lines);
  return true;
}

// ---- Runs -------------------------------------------------------------------

namespace {

bool OpenLog() {
  g_logPath.clear();
  for (const std::string& folder : MacroRunHooks.LogFolders) {
    const std::string path = folder.empty() ? std::string(kMacroLogName) : folder + "/" + kMacroLogName;
    g_log.open(path, std::ios::out | std::ios::trunc);
    if (g_log.is_open()) {
      g_logPath = path;
      return true;
    }
    g_log.clear();
  }
  return false;
}

std::string Now() { return MacroRunHooks.Now ? MacroRunHooks.Now() : std::string(); }

}  // namespace

TMacroRunResult RunMacro(const std::string& name, const TMacroWindowPlay& window) {
  if (MacroRun.Running) return TMacroRunResult::Refused;
  MacroRun.Running = true;
  Automation.MacroPlaying = true;
  const bool fromWindow = Upper(name) == kMacroWindowName;
  MacroRun.FromWindow = fromWindow;
  MacroRun.PlayingFile = fromWindow ? std::string{} : name;
  MacroRun.ComplexModeFound = Options.ComplexMode;
  MacroRun.UnitComplexModeFound = Model.MainProgramUnit ? Model.MainProgramUnit->ComplexMode : 0;
  ResetWordConnection();
  std::vector<std::string> lines;
  bool readable = true;
  std::string readWarning;
  if (fromWindow) {
    if (window.Lines) lines = window.Lines();
  } else {
    readable = ReadMacroFileLines(name, lines, readWarning);
  }
  bool& warned = MacroRun.NoLogWarned;
  if (!OpenLog() && !warned && MacroRunHooks.WarnNoLog) {
    warned = true;
    MacroRunHooks.WarnNoLog(CatalogueTextWith(kMsgMacroLogNotWritten, kMacroLogName));
  }
  MacroLogWrite("Starting execution of " + TextFromPath(name) + " at: " + Now());
  if (!readWarning.empty()) MacroLogWrite("*** Warning *** " + readWarning);
  ClearVarInfoNotes();
  bool stopped = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Err.CalcErrorCode = 0;
    LastErrorReport = {};
    const std::string line = PrepareMacroLine(lines[i]);
    if (!line.empty() && line[0] == ';') {
      MacroLogWrite(line);
    } else {
      try {
        ExecuteMacroCommand(line);
      } catch (const std::exception& e) {
        Err.CalcErrorCode = kErrComposed;
        Err.CalcErrorText = CatalogueTextWith(kErrMacroLineFailed, e.what());
      }
    }
    // What an OPEN or a compile found unused in a ".VAR" file.
    for (const std::string& note : TakeVarInfoNotes()) MacroLogWrite("Warning: " + note);
    if (g_log.is_open()) g_log.flush();
    if (Err.CalcErrorCode > 0) {
      if (Err.CalcErrorCode != kErrComposed) Err.CalcErrorText = GetMessageText(Err.CalcErrorCode);
      // A report made of parts (a Module's counts) has no catalogue text of
      // its own: the text the window showed is logged, without its offer.
      if (Err.CalcErrorText.empty() && LastErrorReport.Code == Err.CalcErrorCode)
        Err.CalcErrorText = WithoutClosingQuestion(LastErrorReport.Text);
      MacroLogWrite("*** Error *** " + WithoutClosingQuestion(Err.CalcErrorText));
      // The equation the window would select, named.
      if (LastErrorReport.Code == Err.CalcErrorCode && !ReportedEquationLine().empty())
        MacroLogWrite(ReportedEquationLine());
      if (fromWindow) {
        if (window.SelectLine) window.SelectLine(static_cast<int32_t>(i));
        if (window.ShowError) window.ShowError(Err.CalcErrorText);
      }
      stopped = true;
    }
    if (MacroRunHooks.ProcessEvents) MacroRunHooks.ProcessEvents();
    if (stopped) break;
  }
  MacroLogWrite("Stopping at: " + Now());
  g_log.close();
  MacroRun.Running = false;
  MacroRun.FromWindow = false;
  Automation.MacroPlaying = false;
  if (!readable) return TMacroRunResult::Unreadable;
  return stopped ? TMacroRunResult::Stopped : TMacroRunResult::Completed;
}

}  // namespace kyv
