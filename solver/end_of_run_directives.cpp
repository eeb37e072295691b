// Carries out $INTEGRALTABLE, $SAVELOOKUP and $EXPORT after the compile and
// after each solution or table run.

#include "solver/end_of_run_directives.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "compiler/compile_driver.h"
#include "compiler/directives.h"
#include "compiler/equation_document.h"
#include "compiler/index_ranges.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/file_question.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/string_values.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "core/windows1252_file.h"
#include "core/write_failure.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "platform/user_interface.h"
#include "solver/integral_table.h"
#include "tables/lookup_table_files.h"
#include "tables/lookup_text_reader.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Limit in bytes on what Write puts in the clipboard buffer; text already on the clipboard counts
// towards it when appending.
constexpr std::size_t kClipboardCapacity = 32765;
// Exported in place of the value of a variable whose Order is 0.
constexpr Extended kNotInModel = -999;

// Strips blanks and tabs only, and returns its own copy, so a caller may assign the result back to
// the string it passed in.
std::string TrimLeft(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return std::string(text.substr(i));
}

std::string Trim(std::string_view text) {
  std::string s = TrimLeft(text);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// Splits at the top-level separator: the item, and the rest after it.
std::string TakeItem(std::string& text) {
  // The separator's position counts from 1, hence the -1. With "a, b" and a comma as separator the
  // position is 2, end is 1, the item is "a" and text becomes "b". Where no separator lies within
  // the text, the whole of it is the item and text becomes empty, which is what ends the callers'
  // loops.
  const std::size_t end = static_cast<std::size_t>(FindTopLevelSeparator(text) - 1);
  std::string item = text.substr(0, end);
  text = end < text.size() ? TrimLeft(text.substr(end + 1)) : std::string();
  return item;
}

// A variable of the main program, by a name looked up in the current unit.
// ---- $INTEGRALTABLE --------------------------------------------------------

bool ReportBadIncrement() {
  // The caller has put the increment, or "?", in Err.MessageArgs[0] before this. The request is
  // cleared whichever button is pressed, so a later run does not ask about the same directive
  // again; only a button other than OK stops the run.
  if (ShowMessageBox(GetMessageText(kMsgBadIncrement), 1, true) != platform::mrOk)
    Err.CalcErrorCode = kErrCancelled;
  CompileRequests.IntegralTableRequest.clear();
  return false;
}

// A directive the run cannot carry out. At the screen the box's Cancel
// stops the run quietly; with nobody there the default Cancel would stop it
// with no word of why, so the message itself stops it (the first one met).
void StopWithDirectiveMessage(int32_t code, const std::string& argument, int32_t kind) {
  if (NobodyToAnswer()) {
    if (Err.CalcErrorCode <= 0) SetError(code, argument);
    return;
  }
  Err.MessageArgs[0] = argument;
  // Only kind 2 lets the run go on, and only after OK. Kinds 0 and 1 end in kErrCancelled on
  // either button.
  if (ShowMessageBox(GetMessageText(code), kind, true) != platform::mrOk || kind != 2)
    Err.CalcErrorCode = kErrCancelled;
}

// Adds one listed variable as a column of the slot. The caller has already put the integration
// variable itself first in Columns, so Columns holds one entry more than ColumnCount says.
void AddIntegralTableVariable(TIntegrationVariable& slot, const std::string& item) {
  const std::string name = Trim(CutToCharacters(item, kNameLength));
  // A column must be a plain variable: a name holding an arithmetic sign is refused as a syntax
  // error before any look-up.
  if (name.find_first_of("+-*/") != std::string::npos) {
    StopWithDirectiveMessage(kMsgDirectiveSyntax, "$IntegralTable", 0);
    return;
  }
  const int32_t index = FindVariableIndex(name);
  if (index <= 0) {
    StopWithDirectiveMessage(kMsgIntegralVariableMissing, name, 2);
    return;
  }
  ++slot.ColumnCount;
  slot.Columns.push_back(static_cast<int16_t>(index));
  slot.ResetWord = 0;
}

}  // namespace

// Works on a copy of the request, which it eats from the left: the integration variable, an
// optional increment after a colon, then the columns. The request itself stays for the next run
// unless the increment or the integration variable is reported as bad.
void SetUpIntegralTable() {
  std::string text = CompileRequests.IntegralTableRequest;
  if (text.empty()) return;
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return;
  Extended step = 0;
  std::string name;
  // "t:0.5, x, y" with a comma as separator gives the name "t", the increment "0.5" and the
  // columns "x, y". Without a colon the first item is the name and the step stays 0.
  const std::size_t colon = text.find(':');
  if (colon != std::string::npos) {
    name = Trim(text.substr(0, colon));
    std::string rest = text.substr(colon + 1);
    const std::size_t end = static_cast<std::size_t>(FindTopLevelSeparator(rest) - 1);
    const std::string increment = Trim(rest.substr(0, end));
    // Set before the checks below, since each of them may end in ReportBadIncrement, which takes
    // no argument of its own.
    Err.MessageArgs[0] = increment.empty() ? std::string("?") : increment;
    text = end < rest.size() ? TrimLeft(rest.substr(end)) : std::string();
    if (!text.empty() && text[0] == Chars.ListSeparator) text = TrimLeft(text.substr(1));
    if (increment.empty()) {
      ReportBadIncrement();
      return;
    }
    // The first character decides how the increment is read: a letter means a variable of the main
    // program, anything else must convert as a number.
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(increment[0])));
    if (first < 'A' || first > 'Z') {
      bool ok = false;
      step = StrToValue(increment, ok);
      if (!ok) {
        ReportBadIncrement();
        return;
      }
    } else {
      TVariableRecord* v = MainVariableNamed(increment);
      // Only a variable whose Order is kOrderFixed may give the increment. Its value is copied
      // here, so a later change of the variable does not reach this table's step.
      if (!v || v->Order != kOrderFixed) {
        ReportBadIncrement();
        return;
      }
      step = v->Value;
    }
  } else {
    name = TakeItem(text);
  }

  int32_t slots = 0;
  if (CompileSteps.CountIntegrationSlots) CompileSteps.CountIntegrationSlots(slots);
  const int32_t index = FindVariableIndex(name);
  int32_t found = 0;
  // A name that was not found has an index of 0 or less and is compared with no slot. The slot
  // number kept in found counts from 1, so that 0 can mean none; BuildIntegralTable is given it in
  // that form.
  for (int32_t k = 1; k <= kIntegrationSlots && index > 0; ++k)
    if (main->IntegrationVariables[k - 1].VariableIndex == index) {
      found = k;
      break;
    }
  if (found == 0) {
    // The answer to the box is not looked at: the directive is dropped and the run goes on without
    // the table.
    Err.MessageArgs[0] = name;
    ShowMessageBox(GetMessageText(kMsgNotIntegrationVariable), 1, true);
    CompileRequests.IntegralTableRequest.clear();
    return;
  }
  TIntegrationVariable& slot = main->IntegrationVariables[found - 1];
  // The slot is emptied of the columns of an earlier run before the list is read, or they would
  // pile up from run to run. The integration variable takes the first column and is not counted in
  // ColumnCount.
  slot.ColumnCount = 0;
  slot.Columns.assign(1, static_cast<int16_t>(index));
  slot.OutputIncrement = step;
  // Compared with the code after each item, so that an error already pending before the list is
  // not by itself taken for one of the list's own.
  const int32_t errorBefore = Err.CalcErrorCode;
  bool anyError = false;
  while (true) {
    text = TrimLeft(text);
    std::string item = Trim(TakeItem(text));
    // The loop body runs at least once, so a directive with no columns, such as "t:0.5", arrives
    // here with an empty item and is reported. Once a column has been added, empty items are
    // passed over.
    if (item.empty() && slot.ColumnCount == 0) {
      StopWithDirectiveMessage(kMsgDirectiveSyntax, "$IntegralTable", 1);
      return;
    }
    if (!item.empty()) {
      if (item.find("..") != std::string::npos) {
        std::vector<std::string> names;
        if (ExpandIndexRangeItem(item, names))
          for (const std::string& n : names) {
            AddIntegralTableVariable(slot, n);
            // Stops at the first name of the range that fails, rather than reporting each of the
            // rest.
            if (Err.CalcErrorCode > 0) break;
          }
      } else {
        AddIntegralTableVariable(slot, item);
      }
      if (Err.CalcErrorCode > errorBefore) anyError = true;
    }
    if (text.empty()) break;
  }
  if (slot.ColumnCount < 1 || anyError) return;
  Tables.NewTableKind = tkIntegral;
  // One more than the listed variables, for the integration variable's own column: two listed
  // variables make three columns.
  Tables.TableCols[tkIntegral] = slot.ColumnCount + 1;
  Tables.TableRows[tkIntegral] = 21;
  BuildIntegralTable(found);
}

// ---- $EXPORT ---------------------------------------------------------------

namespace {

// The clipboard's text, or the file's whole new content: what it held when
// appending and what this run adds, written beside it and renamed over it
// at the end so that a failed write leaves the old file.
struct ExportTarget {
  // Decides both whether Write keeps to the limit and where ExportOne sends the buffer at the end.
  bool clipboard = false;
  // The file's bytes when appending; the text this run adds is `buffer`.
  std::string existing;
  // For the clipboard this also holds the old text when appending; for a file it holds only the
  // new text, and the old bytes stay apart in `existing`.
  std::string buffer;

  // Text for a file is taken whole. For the clipboard, what goes past the capacity is dropped
  // without an error.
  void Write(const std::string& text) {
    if (!clipboard) {
      buffer += text;
      return;
    }
    for (char c : text) {
      if (buffer.size() >= kClipboardCapacity) break;
      buffer += c;
    }
  }
};

// Gives two characters: style 1 with 4 digits is "F4". Styles other than 0 and 1 come out as "A",
// and only the first character of the number of digits is kept.
std::string FormatCodeText(int32_t style, int32_t digits) {
  const char letter = style == 0 ? 'E' : style == 1 ? 'F' : 'A';
  return std::string(1, letter) + std::to_string(digits).substr(0, 1);
}

// An unknown variable sets the error and adds no line, just as ExportVariable writes no value for
// it, so the count of columns in the header agrees with the values that follow.
void AddExportHeaderColumn(const std::string& name, std::vector<std::string>& lines) {
  TVariableRecord* v = MainVariableNamed(name);
  if (!v) {
    SetError(kErrExportVariable, name);
    return;
  }
  std::string line = FormatCodeText(v->Format, v->Digits) + " " + name + " ";
  if (!v->Units.empty()) line += "[" + v->Units + "]";
  // Written whole: a reader that keeps less says so, a cut here would not.
  lines.push_back(line);
}

void ExportVariable(const std::string& raw, ExportTarget& out, bool& first) {
  const std::string name = Trim(CutToCharacters(raw, kNameLength));
  if (name.empty()) return;
  TVariableRecord* v = MainVariableNamed(name);
  // Skipped without its separator: the line keeps as many values as a .TXT
  // file's header names columns.
  if (!v) {
    SetError(kErrExportVariable, name);
    return;
  }
  // `first` is cleared only once a value is really about to be written, so a skipped variable at
  // the head of the list leaves no leading separator.
  if (!first) out.Write(std::string(1, Chars.ListSeparator));
  first = false;
  const Extended value = v->Order == 0 ? kNotInModel : v->Value;
  if (v->IsString)
    out.Write(QuotedLookupText(WholeStringValue(static_cast<int32_t>(std::lround(static_cast<double>(value))))));
  else
    out.Write(FormatNumber(PackDisplayFormat(0, 8), value));
}

// Returns the dot and at most three characters after it, in capitals: "out.csv" gives ".CSV". A
// dot in a folder name does not count, so "a.b/c" gives an empty string.
std::string UpperExtension(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  const std::size_t slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return UpperCase(name.substr(dot, 4));
}

// Carries out one request: an optional "/A" item, the file name, then the variables. The text is
// taken by value because each part is cut off it as it is read.
void ExportOne(std::string text, int32_t run) {
  bool append = false;
  if (UpperCase(std::string_view(text).substr(0, 2)) == "/A") {
    append = true;
    TakeItem(text);
  }
  const bool quoted = !text.empty() && text[0] == '\'';
  std::string fileName;
  if (quoted) {
    // A quoted name keeps its blanks and apostrophes.
    std::size_t used = 0;
    fileName = DirectiveFileName(text, false, used);
    text = used < text.size() ? TrimLeft(text.substr(used + 1)) : std::string();
  } else {
    fileName = Trim(TakeItem(text));
  }
  const std::string variables = TrimLeft(text);
  // An unquoted name ending in "$" is a string variable that holds the file name; a quoted one is
  // taken as it is written.
  if (!quoted && !fileName.empty() && fileName.back() == '$') {
    TVariableRecord* v = MainVariableNamed(fileName);
    if (!v) {
      SetError(kErrBadFileName, fileName, "$Export");
      return;
    }
    fileName = GetStringValue(static_cast<int32_t>(std::lround(static_cast<double>(v->Value))));
  }
  ExportTarget out;
  std::string target;
  out.clipboard = UpperCase(fileName) == "CLIPBOARD";
  const std::string ext = UpperExtension(fileName);
  if (!out.clipboard && ext != ".CSV" && ext != ".TXT") {
    SetError(kErrExportExtension);
    return;
  }
  const std::string path = NormalizeSeparators(PathFromText(fileName));
  const std::string found =
      out.clipboard ? std::string() : FindFileInLibraryPath(PathFromText(fileName));
  const bool exists = out.clipboard || !found.empty();
  // The first run of the range starts the file or clipboard afresh and later runs add to it: with
  // a range from 3, run 3 replaces and run 4 appends. "/A" makes the first run append too. A file
  // that is not found is started as new in either case.
  const bool appending = (append || Tables.ParametricRunRange[0] < run) && exists;
  if (out.clipboard) {
    if (appending) {
      out.buffer = platform::UI().ClipboardText().substr(0, kClipboardCapacity);
      out.buffer += "\r\n";
    }
  } else {
    const std::string existing = appending ? found : std::string();
    // Appending goes on in the file where the library path found it, while a new file goes to the
    // path as written.
    target = existing.empty() ? path : existing;
    // The whole file is replaced at the end, so its old bytes must be in hand first. Going on
    // after a failed read would write a file without them.
    if (appending && !ReadWholeFile(target, out.existing)) {
      SetError(kErrBadFileName, fileName, "$Export");
      return;
    }
    // Only a .TXT file that is being started gets the header, so appended runs add just their line
    // of values. With two variables found it begins "-1 -2", followed by one line for each.
    if (!appending && ext == ".TXT") {
      std::vector<std::string> lines;
      std::string list = variables;
      while (!list.empty()) {
        const std::string item = Trim(TakeItem(list));
        if (item.empty()) continue;
        if (item.find("..") != std::string::npos) {
          std::vector<std::string> names;
          if (ExpandIndexRangeItem(item, names))
            for (const std::string& n : names) AddExportHeaderColumn(n, lines);
        } else {
          AddExportHeaderColumn(item, lines);
        }
      }
      if (!lines.empty()) {
        out.Write("-1 -" + std::to_string(lines.size()) + "\r\n");
        for (const std::string& line : lines) out.Write(line + "\r\n");
      }
    }
  }
  // Walks the list a second time, in the same way as the header did, so that values and header
  // lines stand in the same order.
  std::string list = variables;
  bool first = true;
  while (!list.empty()) {
    const std::string item = Trim(TakeItem(list));
    if (item.empty()) continue;
    if (item.find("..") != std::string::npos) {
      std::vector<std::string> names;
      if (ExpandIndexRangeItem(item, names))
        for (const std::string& n : names) ExportVariable(n, out, first);
    } else {
      ExportVariable(item, out, first);
    }
  }
  // No line break is put after the values here; an appending run puts it before its own. A file
  // gets its break at the end of each line instead.
  if (out.clipboard) {
    platform::UI().SetClipboardText(out.buffer);
    return;
  }
  out.Write("\r\n");
  // The file is written even when a variable was missing, but that earlier error is kept rather
  // than covered by one about the write. errno is read before any other call can change it.
  if (!WriteFileAtomically(target, Windows1252FileBytesAppended(out.existing, out.buffer)) &&
      Err.CalcErrorCode <= 0) {
    // The file, its folder or the disk says why it was not written; a name
    // that the file system cannot make at all is no valid one.
    const int error = errno;
    if (error == 0 || error == EINVAL || error == EILSEQ) {
      SetError(kErrBadFileName, fileName, "$Export");
    } else {
      int32_t message = 0;
      const std::string text = IOErrorText(WriteFailureCode(error, target), &message);
      // The composed code goes with the finished text, and ComposedFrom keeps the number of the
      // message that the text was made from.
      Err.CalcErrorCode = kErrComposed;
      Err.CalcErrorText = CatalogueTextWith(kMsgFailureWithFile, text, TextFromPath(target));
      Err.ComposedFrom = message;
    }
  }
}

// The line of the directive gets the chosen name in place of its "?", so
// that the next run saves without asking.
void WriteChosenSaveFile(const std::string& request, const std::string& chosen) {
  // The request is "?" followed by the line number of its directive, so "?12" is read as 1 and
  // then 12. Without digits the number stays 0 and no line is changed.
  int32_t lineNumber = 0;
  for (std::size_t i = 1; i < request.size() && std::isdigit(static_cast<unsigned char>(request[i])); ++i)
    lineNumber = lineNumber * 10 + (request[i] - '0');
  Compile.CurrentLineNumber = lineNumber;
  TEquationDocument& doc = EquationDocument();
  // The directive's line number counts from 1.
  if (lineNumber < 1 || lineNumber > doc.LineCount()) return;
  // LineText and ReplaceLine count lines from 0, the directive from 1.
  const std::string before = doc.LineText(lineNumber - 1);
  const std::string after = AnswerFileQuestion(before, "'" + chosen + "'");
  if (after == before) return;
  // The program's own edit: the solution it follows stays shown, and the
  // next solve compiles the line again.
  doc.BeginCompile();
  doc.ReplaceLine(lineNumber - 1, after);
  doc.EndCompile(true);
  Compile.EquationsCompiled = false;
  // The text of the document now differs from what was last saved.
  AppState.ModelSaved = false;
}

}  // namespace

void RunExportDirective(int32_t run) {
  for (const std::string& request : CompileRequests.ExportRequests) {
    ExportOne(request, run);
    // An error about the file ends the directive; a missing variable (kErrExportVariable) does
    // not, and the other requests are still carried out.
    if (Err.CalcErrorCode == kErrExportExtension || Err.CalcErrorCode == kErrBadFileName ||
        Err.CalcErrorCode == kErrComposed)
      return;
  }
}

void RunSaveLookupDirective() {
  // Nothing is saved while an error is pending.
  if (!CompileRequests.SaveLookupRequested || Err.CalcErrorCode >= 1) return;
  TTableDisplay& display = Tables.Display(tkLookup);
  auto& tabs = Tables.List(tkLookup);
  if (tabs.empty()) return;
  TProgramUnit* main = Model.MainProgramUnit;
  for (const auto& [request, reference] : CompileRequests.SaveLookupRequests) {
    std::string file = request;
    if (!file.empty() && file[0] == '?') {
      // Cancel, or nobody to ask, ends the whole save.
      file = AskFileName({"Save Lookup File", "LKT", kLookupFileFilter, true});
      if (file.empty()) return;
      AddLibraryFolder(std::filesystem::path(file).parent_path().string());
      // `request` still holds the "?" and its line number, while `file` now holds the path that
      // was chosen.
      WriteChosenSaveFile(request, TextFromPath(file));
    } else if (!file.empty() && (file.back() == '$' || file.find("$[") != std::string::npos)) {
      TVariableRecord* v = MainVariableNamed(file);
      // A name that is no variable of the main program skips this request only; the others are
      // still saved.
      if (!v) continue;
      file = PathFromText(
          GetStringValue(static_cast<int32_t>(std::lround(static_cast<double>(v->Value)))));
    } else {
      file = PathFromText(file);
    }
    // From 0 up the reference is the index of a table. Below 0 it stands for a variable of the
    // main program whose string is the table's name: -5 means variable 5.
    int32_t tab = reference;
    if (tab < 0) {
      if (!main || -tab > main->VariableCount()) continue;
      const std::string name = GetStringValue(
          static_cast<int32_t>(std::lround(static_cast<double>(main->Variable(-tab).Value))));
      tab = -1;
      // Names are compared with SameText, and the loop runs on to the end, so of several tables
      // with a matching name the last is taken.
      for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i] && SameText(tabs[i]->Name, name)) tab = static_cast<int32_t>(i);
      if (tab < 0) continue;
    }
    if (tab >= static_cast<int32_t>(tabs.size()) || !tabs[tab]) continue;
    // SaveLookupTableFile is given only a file name, so the table is chosen through the display
    // first. The last table saved is left as the current one.
    display.CurrentTab = tab;
    display.Shown = tabs[tab].get();
    // The table's own file keeps its name unless the directive names another
    // file or another form of it.
    auto stem = [](const std::string& f) {
      // Splits the bare name at its first dot, in capitals: "d/Air.v2.lkt" gives "AIR" and
      // ".V2.LKT".
      const std::string bare = f.substr(f.find_last_of("/\\") == std::string::npos ? 0 : f.find_last_of("/\\") + 1);
      const std::size_t dot = bare.find('.');
      return std::make_pair(UpperCase(bare.substr(0, dot)),
                            dot == std::string::npos ? std::string() : UpperCase(bare.substr(dot)));
    };
    const std::string own = tabs[tab]->SourceFile;
    const auto [ownStem, ownExt] = stem(own);
    const auto [specStem, specExt] = stem(file);
    // A directive naming "air.lkt" for a table read from "d/Air.LKT" matches in both parts, so the
    // save goes to "d/Air.LKT". A table without a file of its own takes the name from the
    // directive.
    const std::string target = own.empty() || ownStem != specStem || ownExt != specExt ? file : own;
    // The first save that fails ends the directive, and the requests after it are not tried.
    if (!SaveLookupTableFile(target)) return;
  }
}

}  // namespace kyv
