// What the Diagram's buttons do in use mode: Calculate, saving the inputs,
// and the link buttons that start programs, models, windows or macros.

#include "app/diagram_buttons.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

#include "core/automation_state.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "diagram/diagram_input.h"
#include "macros/macro_language.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "results/var_info_file.h"

namespace kyv {

// Each hook is tested before its call, so a link whose hook is unset does nothing. Without
// CanClear a model is opened unasked.
TLinkCommands LinkCommands;

namespace {

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes above 127 can have as plain char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool CaseLess(const std::string& a, const std::string& b) { return Upper(a) < Upper(b); }

void ShowMessage(int32_t id, const std::string& arg = {}) {
  Err.MessageArgs = {arg, "", "", ""};
  ShowMessageBox(GetMessageText(id), 0, true);
}

bool IsKyvFile(const std::string& name) {
  // The length test keeps the subtraction from wrapping around, and a bare ".kyv" does not count
  // as a model name.
  return name.size() > 4 && Upper(name.substr(name.size() - 4)) == ".KYV";
}

}  // namespace

// ---- Calculate ------------------------------------------------------------------

void RunCalcButton(const TCalcButtonSettings& s, const TCalcCommands& c) {
  // An error left from earlier would end the table loop below before its first run.
  ClearError();
  // Calling an empty std::function throws, so a command that is not set is passed over instead.
  auto call = [](const std::function<void()>& f) {
    if (f) f();
  };
  switch (s.Action) {
    case caSolve:
      call(c.Solve);
      return;
    case caMinMax:
      call(c.MinMax);
      return;
    case caSolveTable:
    case caMinMaxTable: {
      const bool optimise = s.Action == caMinMaxTable;
      // -1 stands for an unknown count and leads to the menu. A count of 0 does not: with
      // confirmations skipped, the loop simply runs nothing.
      const int32_t tables = c.TableCount ? c.TableCount() : -1;
      if (!s.SkipConfirmations || tables < 0 || !c.RunTable) {
        call(optimise ? c.MinMaxTableMenu : c.SolveTableMenu);
        return;
      }
      for (int32_t tab = 1; tab <= tables && Err.CalcErrorCode <= 0; ++tab) {
        // TableNumber 0 selects every table in turn, up to the first that leaves an error. A
        // number above the count matches none.
        if (s.TableNumber != 0 && tab != s.TableNumber) continue;
        c.RunTable(tab, optimise);
      }
      return;
    }
    default:
      return;
  }
}

// ---- Save inputs ----------------------------------------------------------------

std::string ProposedInputsFileName(const std::string& modelFileName) {
  if (modelFileName.empty()) return "";
  // Whatever the model's kind: a text model's own name would have the
  // inputs replace its equations.
  std::filesystem::path proposed(modelFileName);
  proposed.replace_extension(".VAR");
  // "pump.kyv" gives "pump.VAR", but "pump.var" would give its own name in other letters, so it
  // becomes "pump.var.VAR".
  if (UpperCase(proposed.string()) == UpperCase(modelFileName)) return modelFileName + ".VAR";
  return proposed.string();
}

std::vector<std::string> DiagramInputLines(
    const std::string& modelFileName,
    const std::function<bool(const std::string&, const std::string&)>& less) {
  std::vector<std::string> lines;
  const TProgramUnit* main = Model.MainProgramUnit;
  // Without a main unit the loop gets an empty list, so `main` is not dereferenced in its body.
  for (int16_t index : main ? main->ListedOrder : std::vector<int16_t>{}) {
    if (index <= 0 || index > main->VariableCount()) continue;
    lines.push_back(CutToCharacters(VarInfoLine(*main, main->Variable(index)), 255));
  }
  // Whole lines are compared, not just names, and equal ones keep their display order. A `less`
  // passed in must be a strict ordering, as the sort requires.
  std::stable_sort(lines.begin(), lines.end(), less ? less : CaseLess);
  // Inserted after the sort, so that the model's name stays on the first line.
  if (IsKyvFile(modelFileName)) lines.insert(lines.begin(), "//" + TextFromPath(modelFileName));
  return lines;
}

bool SaveDiagramInputs(const std::string& path, const std::string& modelFileName,
                       const std::function<bool(const std::string&, const std::string&)>& less) {
  // Comes before the lines are built, so that they are made from the variables as this call leaves
  // them.
  UpdateGuessValues(-1);
  std::string bytes;
  for (const std::string& line : DiagramInputLines(modelFileName, less)) bytes += line + "\r\n";
  return WriteFileAtomically(path, TextFileBytes(std::move(bytes)));
}

// ---- Help ---------------------------------------------------------------------

std::string HelpFilePath(const std::string& name, const std::string& modelFileName) {
  namespace fs = std::filesystem;
  // A bare name is looked for beside the model first; one with a folder in it goes straight to the
  // library path search.
  if (name.find('/') == std::string::npos && !modelFileName.empty()) {
    const fs::path beside = fs::path(modelFileName).parent_path() / PathFromText(name);
    const std::string found = FindFileNoCase(beside.string());
    if (!found.empty()) return found;
  }
  if (const std::string found =
          name.empty() ? std::string() : FindFileInLibraryPath(PathFromText(name));
      !found.empty())
    return fs::absolute(found).string();
  ShowMessage(kErrFileNotFound, name);
  return {};
}

// ---- Links ----------------------------------------------------------------------

bool NextMacroParameter(std::string& rest, std::string& parameter) {
  const char separator = Chars.DecimalSeparator == ',' ? ';' : ',';
  std::size_t k = rest.find_first_not_of(' ');
  if (k == std::string::npos) k = rest.size();
  const std::size_t start = k;
  // Separators inside brackets belong to a subscript: "K[1,2],5" gives "K[1,2]" and leaves "5".
  int32_t brackets = 0;
  for (; k < rest.size(); ++k) {
    const char ch = rest[k];
    if (ch == ' ') break;
    if (ch == '[') ++brackets;
    if (ch == ']' && brackets > 0) --brackets;
    if (ch == separator && brackets == 0) break;
    if (ch == '(' || ch == ')') {
      // Emptying `rest` along with setting the error ends the loop of MacroLinkArguments; the
      // parameters already collected there are kept.
      parameter.clear();
      rest.clear();
      SetError(kErrIllegalName);
      return false;
    }
  }
  parameter = rest.substr(start, k - start);
  // What ends the parameter is used up with it: a blank before a separator too.
  std::size_t next = rest.find_first_not_of(' ', k);
  // At most one separator is used up, so "A,,B" yields an empty parameter between A and B, which
  // MacroLinkArguments skips.
  if (next != std::string::npos && rest[next] == separator) ++next;
  rest = next == std::string::npos ? std::string() : rest.substr(next);
  return true;
}

std::vector<std::string> MacroLinkArguments(const std::string& list) {
  std::vector<std::string> arguments;
  std::string rest = list;
  // FindVariableIndex is given a name but no unit, so the main unit is made current for the
  // lookups and the former one put back afterwards.
  TProgramUnit* saved = Model.CurrentProgramUnit;
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  while (!rest.empty() && Err.CalcErrorCode <= 0) {
    std::string parameter;
    if (!NextMacroParameter(rest, parameter) || parameter.empty()) continue;
    // Only a parameter that begins with a letter is looked up. One that names a variable is
    // replaced by its value as text; numbers and unknown names pass through as written.
    const int32_t index = std::isalpha(static_cast<unsigned char>(parameter[0]))
                              ? FindVariableIndex(parameter)
                              : 0;
    const TProgramUnit* main = Model.MainProgramUnit;
    if (index > 0 && main && index <= main->VariableCount())
      arguments.push_back(FormatVariableText(index, main->Variable(index).Value));
    else
      arguments.push_back(parameter);
  }
  Model.CurrentProgramUnit = saved;
  return arguments;
}

void PlayLinkedMacro(const std::string& target) {
  // Upper changes byte by byte and keeps the length, so a position found in `text` is valid in
  // `target` too.
  const std::string text = Upper(target);
  const std::size_t emf = text.find(".EMF");
  if (emf == std::string::npos) {
    ShowMessage(kMsgMacroExtension);
    return;
  }
  // The file keeps its case: names are told apart by it here.
  const std::string name = target.substr(0, emf + 4);
  const std::string found = FindFileInLibraryPath(PathFromText(name));
  if (found.empty()) {
    ShowMessage(kErrFileNotFound, name);
    return;
  }
  // Taken from the upper-cased text: "Plot.emf x, 5" plays "Plot.emf" with the list "X, 5".
  std::string list = text.substr(emf + 4);
  list.erase(0, list.find_first_not_of(' '));
  while (!list.empty() && list.back() == ' ') list.pop_back();
  // MacroLinkArguments stops at any pending error, so an old one would cost the macro its
  // arguments.
  ClearError();
  MacroRun.Arguments = MacroLinkArguments(list);
  // Set from the typed list, not from what was parsed: it is true even when no argument could be
  // read.
  MacroRun.HasArguments = !list.empty();
  // An illegal parameter is reported and cleared, and the macro still starts with the arguments
  // read before it.
  if (Err.CalcErrorCode == kErrIllegalName) {
    ShowMessageBox(GetMessageText(kErrIllegalName), 0, true);
    ClearError();
  }
  // The old value is restored rather than false, so that a link followed while a macro runs does
  // not switch the flag off for it.
  const bool wasRunning = Automation.MacroRunning;
  Automation.MacroRunning = true;
  if (LinkCommands.PlayMacro) LinkCommands.PlayMacro(found);
  Automation.MacroRunning = wasRunning;
  MacroRun.Arguments.clear();
  MacroRun.HasArguments = false;
}

void FollowLink(int32_t kind, const std::string& target) {
  switch (kind) {
    case lkProgram:
      if (LinkCommands.RunProgram) LinkCommands.RunProgram(target);
      return;
    case lkModel: {
      const std::string found = FindFileInLibraryPath(PathFromText(target));
      if (found.empty()) {
        Err.MessageArgs = {target, "", "", ""};
        ShowMessageBox(GetMessageText(kErrFileNotFound), 1, true);
        return;
      }
      // Asked only once the file is found, so a missing model does not put the current one in
      // question.
      if (LinkCommands.CanClear && !LinkCommands.CanClear()) return;
      if (LinkCommands.OpenModel) LinkCommands.OpenModel(found);
      return;
    }
    case lkChildWindow: {
      // A target that is no whole number is reported instead of failing.
      int32_t area = 0;
      const char* first = target.data();
      const char* last = first + target.size();
      while (first < last && *first == ' ') ++first;
      while (last > first && last[-1] == ' ') --last;
      const auto [end, error] = std::from_chars(first, last, area);
      // from_chars accepts no leading blanks and stops at the first foreign character, so the
      // blanks are trimmed above and `end` must reach `last`: " 3 " passes, "3a" does not.
      if (first == last || error != std::errc() || end != last) {
        ShowMessage(kMsgNotAChildWindow, target);
        return;
      }
      const int32_t areas = LinkCommands.HotAreaCount ? LinkCommands.HotAreaCount() : 0;
      // A whole number outside the existing areas is ignored without a message.
      if (area >= 1 && area <= areas && LinkCommands.ShowChildWindow) LinkCommands.ShowChildWindow(area);
      return;
    }
    case lkMacro:
      PlayLinkedMacro(target);
      return;
    default:
      return;
  }
}

}  // namespace kyv
