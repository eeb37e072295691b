// The drop-down lists of Diagram string inputs: their entries, the file they
// may come from, and the statements a chosen entry brings to the compile.

#include "diagram/diagram_dropdown.h"

#include <algorithm>
#include <cmath>

#include "core/app_state.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/number_format.h"
#include "core/string_values.h"
#include "core/text_codec.h"
#include "core/text_letters.h"
#include "diagram/diagram_input.h"
#include "model/compile_state.h"
#include "model/program_units.h"

namespace kyv {

// Keeps the drop-down lists of string inputs in step with the string table, the strings file and
// the variables. A list is filled by LoadItems or ReloadFromFile, and a choice takes effect
// through EntryChosen, which sets the item's text and value. An entry may carry statements after
// "//"; those of the form name=? turn that variable's output into an input, and leaving the entry
// turns it back. UpdateInputs goes the other way, from variables to fields, and reuses EntryChosen
// where a choice has changed. The work is done on the global Diagram, Model and Compile state,
// with repaints going through the hooks.
TDropDownHooks DropDownHooks;
bool UpdatingInputs = false;

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// letters above 127 can have as plain char.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string TrimLeading(const std::string& s) {
  const std::size_t at = s.find_first_not_of(' ');
  return at == std::string::npos ? std::string() : s.substr(at);
}

// The item must have a drop-down. A choice of -1 or past the end gives an empty string, so callers
// need no range check.
std::string ChosenEntry(const TDiagramTextItem& item) {
  const TDropDown& d = *item.DropDown;
  return d.Selected >= 0 && d.Selected < static_cast<int32_t>(d.Lines.size())
             ? d.Lines[static_cast<std::size_t>(d.Selected)]
             : std::string();
}

void RepaintAll() {
  if (DropDownHooks.RepaintAll) DropDownHooks.RepaintAll();
}

}  // namespace

// "Water//P1=?" shows as "Water". Without slashes find gives npos and substr returns the whole
// entry.
std::string DropDownLabel(const std::string& entry) {
  return entry.substr(0, entry.find("//"));
}

bool HasDropDownStrings() {
  return std::any_of(Diagram.TextItems.begin(), Diagram.TextItems.end(),
                     [](const TDiagramTextItem& item) { return item.DropDown.has_value(); });
}

int32_t CountDropDownStrings() {
  int32_t count = 0;
  for (const TDiagramTextItem& item : Diagram.TextItems)
    if (item.DropDown) count += static_cast<int32_t>(item.DropDown->Lines.size());
  return count;
}

void LoadItems(TDiagramTextItem& item) {
  if (!item.DropDown) item.DropDown = TDropDown{};
  TDropDown& d = *item.DropDown;
  d.Lines.clear();
  std::string rest = item.Text;
  for (std::size_t blank; (blank = rest.find(' ')) != std::string::npos; rest.erase(0, blank + 1)) {
    const std::string number = rest.substr(0, blank);
    char* end = nullptr;
    const long index = std::strtol(number.c_str(), &end, 10);
    d.Lines.push_back(number.empty() || *end ? std::string("??")
                                             : GetStringValue(static_cast<int32_t>(index)));
  }
  d.Selected = item.DropDownIndex >= 0 && item.DropDownIndex < static_cast<int32_t>(d.Lines.size())
                   ? item.DropDownIndex
                   : -1;
  // A string's value is its number in the string table, so the entry is stored there and the
  // number kept.
  if (d.Selected >= 0) item.Value = StoreStringValue(d.Lines[static_cast<std::size_t>(d.Selected)]);
}

std::string StringsFileName(const TDiagramTextItem& item) {
  return item.StringsFile > 0 && item.StringsFile <= StringValueCount() ? GetStringValue(item.StringsFile)
                                                                         : std::string();
}

bool ReadStringsFile(const std::string& name, std::vector<std::string>& lines, std::string& unheld) {
  unheld.clear();
  // The name is the model's text, as the item's dialog and the file keep it.
  const std::string path = FindFileNoCase(PathFromText(name));
  std::string bytes;
  if (path.empty() || !ReadWholeFile(path, bytes)) return false;
  // Another program may have written UTF-8: the entries are Windows-1252 text.
  const std::string text = DecodeTextFile(bytes, name, unheld, true);
  // Cleared only once the file has been read, so a failure leaves the caller's lines alone.
  lines.clear();
  AppendTextLines(text, 0, lines);
  // An entry is a short string in the model file and on the clipboard.
  for (std::string& line : lines) line = CutToCharacters(std::move(line), 253);
  return true;
}

void SetStringsFile(TDiagramTextItem& item, const std::string& name) {
  item.StringsFile = name.empty() ? 0 : StoreStringValue(name);
  // Zero stands for never read, so the next ReloadFromFile reads the new file whatever its date.
  if (item.DropDown) item.DropDown->FileDate = 0;
}

// True only when the list was read anew. A file that cannot be found ends the link, but the
// entries already loaded stay.
bool ReloadFromFile(TDiagramTextItem& item) {
  if (!item.DropDown || item.StringsFile <= 0) return false;
  const std::string name = StringsFileName(item);
  std::vector<std::string> lines;
  if (name.empty() || FindFileNoCase(name).empty()) {
    item.StringsFile = 0;
    return false;
  }
  TDropDown& d = *item.DropDown;
  const double date = GetFileDate(PathFromText(name));
  // A file whose date cannot be had (read-only) is read at every opening.
  if (d.FileDate != 0 && date == d.FileDate) return false;
  std::string unheld;
  if (!ReadStringsFile(name, lines, unheld)) return false;
  // Taken before the lines are replaced, since the old position may name another entry in the new
  // list. The choice follows the text, or falls back to the first entry when the text is gone.
  const std::string chosen = ChosenEntry(item);
  d.Lines = std::move(lines);
  d.FileDate = date;
  const auto at = std::find(d.Lines.begin(), d.Lines.end(), chosen);
  d.Selected = at != d.Lines.end() ? static_cast<int32_t>(at - d.Lines.begin()) : (d.Lines.empty() ? -1 : 0);
  item.DropDownIndex = static_cast<int16_t>(d.Selected);
  item.StringCount = static_cast<int16_t>(d.Lines.size());
  // What the box shows is what the next calculation takes.
  if (d.Selected >= 0 && d.Lines[static_cast<std::size_t>(d.Selected)] != chosen) {
    item.Text = d.Lines[static_cast<std::size_t>(d.Selected)];
    item.Value = StoreStringValue(item.Text);
  }
  // Said once the list holds the new lines: a box waits for its answer while
  // the window may ask for the list again.
  if (!unheld.empty()) ShowMessageBox(unheld, 4, true);
  return true;
}

// Takes the pieces after the slashes one by one, parted by the equation separator. " P 1 = ?"
// loses its blanks, is cut at "=?" and gives the name P1; pieces without "=?" are passed over.
// Names are compared without regard to case.
void SwitchMarkedItems(const std::string& text, bool toInput, std::size_t slashes) {
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main || slashes == std::string::npos) return;
  std::string rest = text.substr(std::min(text.size(), slashes + 2));
  const char sep = Chars.EquationSeparator;
  while (!rest.empty()) {
    const std::size_t at = rest.find(sep);
    std::string piece = rest.substr(0, at);
    rest = at == std::string::npos ? std::string() : TrimLeading(rest.substr(at + 1));
    std::erase(piece, ' ');
    const std::size_t marker = piece.find("=?");
    if (marker == std::string::npos) continue;
    const std::string name = Upper(piece.substr(0, marker));
    for (TDiagramTextItem& item : Diagram.TextItems) {
      if (item.VarIndex < 1 || item.VarIndex > main->VariableCount()) continue;
      const TVariableRecord& v = main->Variable(item.VarIndex);
      if (Upper(v.Name) != name) continue;
      if (toInput && item.Kind == dkOutput) {
        item.Kind = dkInput;
        item.Text = CutToCharacters(FormatVariableText(item.VarIndex, v.Value), 255);
        // The compile fixes an input at its Value: the one the field now shows.
        item.Value = v.Value;
      } else if (!toInput && item.Kind == dkInput) {
        item.Kind = dkOutput;
      }
      break;
    }
  }
}

void EntryChosen(TDiagramTextItem& item) {
  if (!item.DropDown) return;
  // Read before the flag is cleared, as it decides below whether a repaint is needed.
  const bool wasCurrent = Compile.SolutionAvailable;
  Compile.SolutionAvailable = false;
  Compile.StringsNotKept.clear();
  const std::string entry = ChosenEntry(item);
  const std::size_t p1 = item.Text.find("//");
  const std::size_t p2 = entry.find("//");
  // Text still holds the former entry here. Its inputs are released before the new entry's are
  // set, so a variable marked in both ends up as an input.
  if (p1 != std::string::npos) SwitchMarkedItems(item.Text, false, p1);
  if (p2 != std::string::npos) SwitchMarkedItems(entry, true, p2);
  item.Text = CutToCharacters(entry, 255);
  item.Value = StoreStringValue(entry);
  AppState.ModelSaved = false;
  if (p1 != std::string::npos || p2 != std::string::npos) {
    if (DropDownHooks.DiagramUpdate) DropDownHooks.DiagramUpdate();
    RepaintAll();
  } else if (wasCurrent) {
    RepaintAll();
  }
}

// Works in two passes: the first brings every field up to date and notes changed choices, the
// second applies them. EntryChosen can switch other items between input and output, which would
// disturb the first pass.
void UpdateInputs() {
  UpdatingInputs = false;
  TProgramUnit* main = Model.MainProgramUnit;
  struct TPending {
    std::size_t item;
    int32_t entry;
  };
  std::vector<TPending> pending;
  for (std::size_t k = 0; main && k < Diagram.TextItems.size(); ++k) {
    TDiagramTextItem& item = Diagram.TextItems[k];
    if (item.Kind == dkText || item.VarIndex < 1 || item.VarIndex > main->VariableCount()) continue;
    TVariableRecord& v = main->Variable(item.VarIndex);
    if (v.IsString) {
      item.Value = v.Value;
    } else {
      item.Value = v.Guess;
      // The guess becomes the value as well, so an output that the second pass turns into an input
      // shows and takes it.
      v.Value = v.Guess;
    }
    if (item.Kind != dkInput) continue;
    if (!item.DropDown) {
      item.Text = CutToCharacters(FormatVariableText(item.VarIndex, item.Value), 255);
      continue;
    }
    // The value is a string table number held as a floating-point number, so it is rounded and
    // checked against the table before use.
    const long long index = std::llround(v.Value);
    std::string text = index >= 1 && index <= StringValueCount()
                           ? GetStringValue(static_cast<int32_t>(index))
                           : std::string();
    if (const std::size_t slashes = text.find("//"); slashes != std::string::npos) {
      std::string statements = text.substr(slashes + 2);
      // Only the statements are converted; the label before the slashes must stay as it is for the
      // text to match an entry.
      ConvertListSeparators(statements);
      text = text.substr(0, slashes + 2) + statements;
    }
    const auto& lines = item.DropDown->Lines;
    const auto found = std::find(lines.begin(), lines.end(), text);
    // A value that is none of the entries leaves the list's choice, which the
    // next compile gives the variable again.
    if (found == lines.end()) continue;
    const auto position = static_cast<int32_t>(found - lines.begin());
    if (position != item.DropDown->Selected) pending.push_back({k, position});
  }
  for (const TPending& p : pending) {
    TDiagramTextItem& item = Diagram.TextItems[p.item];
    // Puts the former entry into Text before the choice moves, because EntryChosen reads there
    // which inputs to release.
    item.Text = ChosenEntry(item);
    item.DropDown->Selected = p.entry;
    EntryChosen(Diagram.TextItems[p.item]);
    UpdatingInputs = true;
  }
  UpdatingInputs = false;
  // Needed even when no choice changed, since EntryChosen did not run then.
  Compile.SolutionAvailable = false;
  RepaintAll();
}

}  // namespace kyv
