// Part of the LaTeX report: reads and writes "KYV_TEX.ini", the report
// dialog's choices between runs.

#include "report/latex_settings.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/app_state.h"
#include "core/files.h"

namespace kyv {

namespace {

// Turns the report dialog's choices into fifteen positional text lines and back, and finds the
// file that holds them. Saving builds the lines, picks a writable folder and writes them with CR
// LF ends; loading splits the file into lines, which the caller then passes to
// ApplyLatexSettingsLines. Writer and reader share no field names, only line numbers and character
// positions, so a change to one needs the same change in the other.
constexpr const char* kSettingsName = "KYV_TEX.ini";

// The trailing blank puts joined flags at even positions: true, false, true gives "1 0 1 ", read
// back at 0, 2 and 4.
std::string Flag(bool on) { return on ? "1 " : "0 "; }

std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Guards substr, which throws when the start lies past the end; a short line gives an empty text
// instead.
std::string From(const std::string& s, std::size_t at) { return at < s.size() ? s.substr(at) : ""; }

// Leaves `value` untouched when no number is found, so the caller's default survives. Text after
// the digits is ignored: "8 x" gives 8.
bool ReadInt(const std::string& text, int32_t& value) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  if (end == t.c_str()) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// "5.0 in" gives width "5.0" and unit "in"; without a blank the whole line is the width and the
// unit stays as it was.
void SplitWidth(const std::string& line, std::string& width, std::string& unit) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string::npos) {
    width = line;
    return;
  }
  width = line.substr(0, blank);
  unit = Trim(line.substr(blank + 1));
}

std::string UserFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/kyv";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.config/kyv";
}

std::string ProgramFolderPath() {
  return (std::filesystem::path(AppState.ProgramDir) / kSettingsName).string();
}

std::string UserPath() { return UserFolder() + "/" + kSettingsName; }

bool ProgramFolderWritable() {
  return AppState.FolderWritable && access(AppState.ProgramDir.c_str(), W_OK) == 0;
}

}  // namespace

// The order is the file format. IncludeDiagram is not stored, so it does not carry over between
// runs.
std::vector<std::string> LatexSettingsLines(const TLatexDialogSettings& s) {
  const TLatexReportSettings& r = s.Report;
  return {
      "1   //Version number: do not change",
      s.PdfLatexPath,
      r.ReportFileName,
      r.Title,
      r.DiagramWidth + " " + r.DiagramUnit,
      Flag(r.IncludeEquations) + Flag(r.NumberLines) + Flag(r.OneEquationPerLine) +
          Flag(r.CommentsSeparate) + Flag(r.LeftJustified),
      std::to_string(r.SolutionWindowCount) + " " + std::to_string(r.NSolnCols),
      Flag(r.IncludeArrays) + std::to_string(r.NArrayCols),
      std::to_string(r.NParTableCols),
      std::to_string(r.NLookupCols),
      Flag(r.IncludeIntegralTables) + std::to_string(r.NIntegralCols),
      r.PlotWidth + " " + r.PlotUnit,
      std::to_string(r.FontSize) + " " + Flag(r.Color) + Flag(r.NumberPages) +
          std::to_string(r.JPGQuality),
      r.PageUnit + " " + r.TextWidth + " " + r.TextHeight + " " + r.LeftMargin + " " +
          r.TopMargin,
      Flag(s.CreatePdf) + Flag(s.ShowPdf) + Flag(s.DeleteFiles),
  };
}

// Settings whose line is absent keep the values already in `s`. The version line is not checked,
// and the stored file name and solution window count are not restored.
void ApplyLatexSettingsLines(const std::vector<std::string>& lines, TLatexDialogSettings& s,
                             const std::string& proposedFileName, bool arraysAvailable) {
  TLatexReportSettings& r = s.Report;
  // Counts from 1, like the lines of the file; null past the end.
  auto line = [&](std::size_t n) -> const std::string* {
    return n <= lines.size() ? &lines[n - 1] : nullptr;
  };
  if (const std::string* l = line(2)) s.PdfLatexPath = *l;
  const std::string* stored = line(3);
  if (const std::string* l = line(4); l && stored && *stored == proposedFileName) r.Title = *l;
  if (const std::string* l = line(5)) SplitWidth(*l, r.DiagramWidth, r.DiagramUnit);
  if (const std::string* l = line(6)) {
    // For a blank line find_first_not_of gives npos; min turns that into the length, so `f` is
    // empty and no flag changes.
    const std::string f = From(*l, std::min(l->size(), l->find_first_not_of(' ')));
    auto at = [&](std::size_t i) { return i < f.size() ? f[i] : ' '; };
    if (at(0) == '0') r.IncludeEquations = false;
    if (f.size() > 2) r.NumberLines = at(2) == '1';
    if (f.size() > 4) r.OneEquationPerLine = at(4) == '1';
    if (f.size() > 6) r.CommentsSeparate = at(6) == '1';
    if (f.size() > 8) r.LeftJustified = at(8) == '1';
  }
  if (const std::string* l = line(7)) ReadInt(From(*l, 2), r.NSolnCols);
  if (const std::string* l = line(8)) {
    if (arraysAvailable && !l->empty()) r.IncludeArrays = (*l)[0] == '1';
    ReadInt(From(*l, 2), r.NArrayCols);
  }
  if (const std::string* l = line(9)) ReadInt(*l, r.NParTableCols);
  if (const std::string* l = line(10)) ReadInt(*l, r.NLookupCols);
  if (const std::string* l = line(11)) {
    const std::size_t blank = l->find(' ');
    if (blank != std::string::npos) ReadInt(l->substr(blank + 1), r.NIntegralCols);
  }
  if (const std::string* l = line(12)) SplitWidth(*l, r.PlotWidth, r.PlotUnit);
  // Fixed columns: in "10 0 1 75" the size is at 0-1, colour at 2-3, page numbers at 4-5 and the
  // quality from 6 on.
  if (const std::string* l = line(13)) {
    ReadInt(l->substr(0, 2), r.FontSize);
    const std::string color = Trim(From(*l, 2).substr(0, 2));
    const std::string pages = Trim(From(*l, 4).substr(0, 2));
    // The quality may have three digits: it takes the rest of the line.
    const std::string quality = Trim(From(*l, 6));
    r.Color = color == "1";
    // A missing flag counts as on here, while a missing colour flag counts as off.
    r.NumberPages = pages != "0";
    // Set first, so an unreadable quality ends as 75 and not as the caller's earlier value.
    r.JPGQuality = 75;
    ReadInt(quality, r.JPGQuality);
  }
  if (const std::string* l = line(14)) {
    r.PageUnit = Trim(l->substr(0, 2));
    std::string rest = From(*l, 3);
    std::string* values[] = {&r.TextWidth, &r.TextHeight, &r.LeftMargin, &r.TopMargin};
    // The last value takes the rest of the line; values missing from a short line become empty.
    for (int i = 0; i < 4; ++i) {
      const std::size_t blank = i < 3 ? rest.find(' ') : std::string::npos;
      *values[i] = rest.substr(0, blank);
      rest = blank == std::string::npos ? "" : rest.substr(blank + 1);
    }
  }
  if (const std::string* l = line(15)) {
    if (!l->empty()) s.CreatePdf = (*l)[0] == '1';
    if (l->size() > 2) s.ShowPdf = (*l)[2] == '1';
    if (l->size() > 4) s.DeleteFiles = (*l)[4] == '1';
  }
}

std::string LatexSettingsReadPath() {
  const std::string user = UserPath();
  if (std::filesystem::exists(user)) return user;
  return ProgramFolderPath();
}

std::string LatexSettingsWritePath() {
  return ProgramFolderWritable() ? ProgramFolderPath() : UserPath();
}

// `lines` is emptied even when loading fails. An existing but empty file succeeds with no lines.
bool LoadLatexSettings(std::vector<std::string>& lines) {
  lines.clear();
  std::string bytes;
  const std::string path = LatexSettingsReadPath();
  if (!std::filesystem::exists(path) || !ReadWholeFile(path, bytes)) return false;
  std::string current;
  for (char c : bytes) {
    if (c == '\n') {
      lines.push_back(current);
      current.clear();
    } else if (c != '\r') {
      current += c;
    }
  }
  // Keeps a last line that has no line end.
  if (!current.empty()) lines.push_back(current);
  return true;
}

bool SaveLatexSettings(const TLatexDialogSettings& s) {
  const std::string path = LatexSettingsWritePath();
  std::error_code ec;
  // With `ec` a failure here does not throw; the result comes from the write alone.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string bytes;
  for (const std::string& line : LatexSettingsLines(s)) bytes += line + "\r\n";
  return WriteFileAtomically(path, bytes);
}

}  // namespace kyv
