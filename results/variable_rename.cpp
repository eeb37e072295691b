// Renames a variable or an array of a program unit, in its records, the
// Equations text and the Diagram's drop-down lines.

#include "results/variable_rename.h"

#include <algorithm>
#include <cctype>

#include "compiler/equation_document.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "diagram/diagram_model.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Works byte by byte and keeps the length, so an offset found in the upper-case copy is also valid
// in the original text; FindRenameOccurrences and UnitTextRange depend on this. The cast to
// unsigned char is needed because toupper is undefined for negative values.
std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Decides where a name ends. Bytes from 0x80 up count as part of a name, so a match next to an
// accented letter is not taken for a whole word.
bool IsNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || u >= 0x80 || c == '_' || c == '$' || c == '#' || c == '\\' ||
         c == '&' || c == '~' || c == '@';
}

// Spans of comments ("{...}", "\"...\"", "//" to the line's end) and of
// quoted text ('...'), which a rename leaves alone.
std::vector<std::pair<std::size_t, std::size_t>> ProtectedSpans(std::string_view text) {
  // The spans are half-open and ascending and do not overlap: the scan resumes behind each span,
  // so a quote mark inside a comment opens nothing, nor does a brace inside quoted text.
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    std::size_t end = std::string_view::npos;
    if (c == '{') end = text.find('}', i + 1);
    else if (c == '"' || c == '\'') end = text.find(c, i + 1);
    else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') end = text.find('\n', i);
    else {
      ++i;
      continue;
    }
    // The closing character belongs to the span: "{a}" at offset 0 gives 0 to 3. A span that is
    // never closed runs to the end of the text.
    end = end == std::string_view::npos ? text.size() : end + 1;
    spans.emplace_back(i, end);
    i = end;
  }
  return spans;
}

bool InSpans(const std::vector<std::pair<std::size_t, std::size_t>>& spans, std::size_t at) {
  return std::any_of(spans.begin(), spans.end(),
                     [at](const auto& s) { return at >= s.first && at < s.second; });
}

// The "letter=" input of a call such as "h(Water, T=T, P=P)": inside
// parentheses, after "(" or the argument separator and before "=".
bool IsCallInputLetter(std::string_view text, std::size_t at, std::size_t length) {
  // With a comma as list separator, the first T of "T=T" in "h(Water, T=T)" follows a comma and
  // precedes "=", so it is an input letter and stays. The second T follows "=", fails the opener
  // test and can be renamed.
  std::size_t before = at;
  while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t')) --before;
  if (before == 0) return false;
  const char opener = text[before - 1];
  if (opener != '(' && opener != Chars.ListSeparator) return false;
  std::size_t after = at + length;
  while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
  if (after >= text.size() || text[after] != '=') return false;
  // Only inside an open parenthesis: "x = ..." at the top of a statement is
  // no call input.
  int depth = 0;
  // Scans backwards for a parenthesis still open at the name. In "f(a), T=" the ")" takes depth to
  // -1 and its "(" only back to 0, so the closed pair does not count. Stopping at a line end or
  // equation separator keeps parentheses of earlier statements out.
  for (std::size_t k = at; k-- > 0;) {
    const char c = text[k];
    if (c == '\n' || c == Chars.EquationSeparator) break;
    if (c == ')') --depth;
    else if (c == '(' && ++depth > 0) return true;
  }
  return false;
}

}  // namespace

// A name starts with A to Z in either case. A subscript takes only digits, separators and "]", and
// must be closed at the end of the name: "X[1]" passes, "X[i]" and "X[1" do not.
bool IsLegalVariableName(std::string_view name) {
  if (name.empty()) return false;
  const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (first < 'A' || first > 'Z') return false;
  const char separator = Chars.ListSeparator;
  bool inSubscript = false;
  for (char c : name) {
    if (inSubscript) {
      if (!std::isdigit(static_cast<unsigned char>(c)) && c != ']' && c != separator) return false;
      continue;
    }
    if (c == '[') {
      inSubscript = true;
      continue;
    }
    // Tested before the operator characters, so the separator is accepted even if it is listed
    // among them.
    if (c == separator) continue;
    if (c == '{' || c == '}' || c == '"') return false;
    if (Chars.OperatorChars.find(c) != std::string::npos) return false;
  }
  return !inSubscript || name.back() == ']';
}

// Returns 0 when the rename may go ahead, else the message number, with the error already set.
// Names are compared in upper case, and a name in use is reported before its spelling is judged.
int32_t CheckRename(const TProgramUnit& unit, const std::string& oldName,
                    const std::string& newName) {
  const std::string upper = Upper(newName);
  const bool taken = std::any_of(unit.Variables.begin(), unit.Variables.end(),
                                 [&](const auto& v) { return v && v->UpperName == upper; });
  if (taken) {
    SetError(kMsgNameTaken, oldName, newName);
    return kMsgNameTaken;
  }
  if (!IsLegalVariableName(newName)) {
    SetError(kMsgIllegalName, newName);
    return kMsgIllegalName;
  }
  return 0;
}

// No space is put between oldName and where, so a non-empty where must bring its own leading
// space.
std::string RenameQuestion(bool isArray, const std::string& oldName, const std::string& where,
                           const std::string& newName) {
  return std::string("Change every occurrence of ") + (isArray ? "array " : "variable ") +
         oldName + where + " to " + newName + "?";
}

// The offsets come from the unit's equation records, so text must be the one those positions refer
// to, and the range must be taken before any replacement shifts it.
TUnitTextRange UnitTextRange(std::string_view text, const TProgramUnit& unit) {
  TUnitTextRange range;
  auto partOf = [&](const TProgramUnit& u) -> std::pair<std::size_t, std::size_t> {
    // Starting from an inverted range means a unit without usable equations ends with first >=
    // last and yields the empty range 0 to 0, in which no occurrence is found.
    std::size_t first = text.size(), last = 0;
    for (const TEquationRecord* e = u.FirstEquation.get(); e; e = e->Next.get()) {
      if (e->SourceLine <= 0) continue;
      // Negative positions are raised to 0 before the cast, as -1 would otherwise become a huge
      // unsigned offset.
      first = std::min(first, static_cast<std::size_t>(std::max(e->StartPos, 0)));
      last = std::max(last, static_cast<std::size_t>(std::max(e->EndPos, 0)));
    }
    if (first >= last) return {0, 0};
    // The header with its parameters belongs to the unit, and so does its END.
    const std::string upper = Upper(text.substr(0, first));
    // The nearest keyword before the first equation wins, whichever of the two it is, so the
    // header of an earlier unit is not picked up.
    std::size_t header = std::string::npos;
    for (const char* keyword : {"MODULE", "SUBPROGRAM"}) {
      const std::size_t at = upper.rfind(keyword);
      if (at != std::string::npos && (header == std::string::npos || at > header)) header = at;
    }
    if (header != std::string::npos) first = header;
    const std::string rest = Upper(text.substr(std::min(last, text.size())));
    std::size_t end = rest.find("END");
    // end counts from last, and 3 is the length of "END": with last at 120 and END found 2 further
    // on, the part ends at 125.
    if (end != std::string::npos) last += end + 3;
    return {first, std::min(last, text.size())};
  };
  if (&unit == Model.MainProgramUnit) {
    range.First = 0;
    range.Last = text.size();
    for (const auto& u : Model.ProgramUnitList) {
      // The main program's range is the whole text, so the other units' parts must be cut out, or
      // their own variables of the same name would be renamed too.
      if (!u || u.get() == Model.MainProgramUnit || u->FromLibrary) continue;
      auto part = partOf(*u);
      if (part.second > part.first) range.Excluded.push_back(part);
    }
  } else {
    auto part = partOf(unit);
    range.First = part.first;
    range.Last = part.second;
  }
  return range;
}

std::vector<std::size_t> FindRenameOccurrences(std::string_view text,
                                               const TUnitTextRange& range,
                                               std::string_view search, bool wholeWord) {
  // Positions come out ascending and without overlap, as ReplaceOccurrences needs. The search
  // ignores case, while the neighbouring characters are read from the original text.
  std::vector<std::size_t> found;
  if (search.empty()) return found;
  const std::string upperText = Upper(text);
  const std::string upperSearch = Upper(search);
  const auto spans = ProtectedSpans(text);
  std::size_t at = upperText.find(upperSearch, range.First);
  while (at != std::string::npos && at < range.Last) {
    const std::size_t end = at + search.size();
    const char before = at > 0 ? text[at - 1] : ' ';
    const char after = end < text.size() ? text[end] : ' ';
    bool take = !InSpans(spans, at) && !InSpans(range.Excluded, at);
    // "X_1" and "X\a" are other names than X.
    if (before == '_' || before == '\\' || after == '_' || after == '\\') take = false;
    // An array's base name ("X[") still starts a word: "MAX[" is another array.
    if (IsNameChar(before)) take = false;
    // X followed by "[" is an element of an array, not the variable X. An array rename passes
    // wholeWord as false, since its search text may end in "[" with a subscript behind it.
    if (wholeWord && (IsNameChar(after) || after == '[')) take = false;
    if (take && wholeWord && IsCallInputLetter(text, at, search.size())) take = false;
    if (take) found.push_back(at);
    // After a refused match the search moves on by one character only, so a match overlapping the
    // refused one is still tried.
    at = upperText.find(upperSearch, take ? end : at + 1);
  }
  return found;
}

void ReplaceOccurrences(std::string& text, const std::vector<std::size_t>& positions,
                        std::size_t searchLength, std::string_view replacement) {
  // Goes from the last position to the first so that those still to come stay valid. With T at 2
  // and 9 replaced by Temp, starting at 2 would move the second to 12.
  for (auto it = positions.rbegin(); it != positions.rend(); ++it)
    text.replace(*it, searchLength, replacement);
}

void RenameInDiagramDropDowns(std::string_view search, std::string_view replacement) {
  for (TDiagramTextItem& item : Diagram.TextItems) {
    if (!item.DropDown) continue;
    for (std::string& line : item.DropDown->Lines) {
      const std::size_t marker = line.find("//");
      if (marker == std::string::npos) continue;
      // Only the part behind "//" is searched, and only its first match is replaced. Unlike the
      // search in the equations, this one is case-sensitive.
      const std::size_t at = line.find(search, marker + 2);
      if (at != std::string::npos) line.replace(at, search.size(), replacement);
    }
  }
}

void MoveNameIndex(TProgramUnit& unit, int32_t index, const std::string& newName) {
  TVariableRecord& v = unit.Variable(index);
  // The old slot must be looked up while UpperName still holds the old name. It is given up only
  // if it really holds this index, so another variable's entry is not disturbed.
  const int32_t oldSlot = FindVariableSlot(unit, v.UpperName);
  if (oldSlot > 0 && unit.VariableHash[oldSlot] == index) unit.VariableHash.PassOver(oldSlot);
  const std::string upper = Upper(newName);
  const int32_t newSlot = FindVariableSlot(unit, upper);
  v.UpperName = upper;
  if (newSlot > 0) unit.VariableHash.Enter(newSlot, index, upper);
}

// Makes no check of its own, so CheckRename has to accept the name first. The text changed is the
// caller's string; the open document is handled by RenameInEquationsDocument.
void RenameVariable(TProgramUnit& unit, int32_t index, const std::string& oldName,
                    const std::string& newName, std::string& equationsText) {
  MoveNameIndex(unit, index, newName);
  unit.Variable(index).Name = newName;
  RenameInDiagramDropDowns(oldName, newName);
  const auto range = UnitTextRange(equationsText, unit);
  ReplaceOccurrences(equationsText, FindRenameOccurrences(equationsText, range, oldName, true),
                     oldName.size(), newName);
}

namespace {

// The result has one element more than there are CR LF pairs, so text ending in CR LF gives a last
// empty line and empty text gives one empty line.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

}  // namespace

void RenameInEquationsDocument(const TProgramUnit& unit, const std::string& search,
                               const std::string& replacement, bool wholeWord) {
  TEquationDocument& doc = EquationDocument();
  const std::string before = doc.Text();
  std::string after = before;
  const auto range = UnitTextRange(before, unit);
  ReplaceOccurrences(after, FindRenameOccurrences(before, range, search, wholeWord), search.size(),
                     replacement);
  if (after == before) return;
  const auto oldLines = SplitCrLf(before);
  const auto newLines = SplitCrLf(after);
  // Lines can be matched by index only while their number is unchanged; a replacement containing a
  // line break makes the whole text be set instead.
  if (oldLines.size() != newLines.size()) {
    doc.SetText(after);
    return;
  }
  for (std::size_t i = 0; i < newLines.size(); ++i)
    if (oldLines[i] != newLines[i]) doc.ReplaceLine(static_cast<int32_t>(i), newLines[i]);
}

// Headers are read again from the variable records, so this must run after the records have their
// new names. Columns whose index lies outside the main program's variables keep their header.
void RenameParametricHeaders() {
  const TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return;
  for (const TableEntryPtr& table : Tables.List(tkParametric))
    for (const TableColumnPtr& c : table->Columns)
      if (c->Variable >= 1 && c->Variable <= main->VariableCount())
        c->Header = main->Variable(c->Variable).Name;
}

}  // namespace kyv
