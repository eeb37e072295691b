// Reads the text and CSV forms of a lookup file into columns of values.

#include "tables/lookup_text_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/string_values.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"

namespace kyv {

namespace {

// Of a cell that should hold a number, as much as the message quotes.
constexpr std::size_t kQuotedCellLength = 30;
// The column count every table file holds: a wider table could never be
// saved, and a damaged or foreign file would ask for millions of columns.
constexpr int64_t kMaxColumns = 32767;

bool TooManyColumns(const std::string& fileName, const std::string& count) {
  SetError(kErrTooManyColumns, fileName, count, std::to_string(kMaxColumns));
  return false;
}

// A line ends at CR LF, LF CR, LF or CR: the pairs in either order are one
// end, so that no form gives an empty line between two rows.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = pos;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    lines.push_back(bytes.substr(pos, end - pos));
    if (end < bytes.size()) {
      const char first = bytes[end++];
      if (end < bytes.size() && (bytes[end] == '\r' || bytes[end] == '\n') && bytes[end] != first) ++end;
    }
    pos = end;
  }
  return lines;
}

bool Blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// A line with nothing but blanks: a tab or a separator in it makes empty cells.
bool Empty(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

// The header line of the text form: two whole numbers.
bool ParseCounts(std::string_view line, int32_t& rows, int32_t& columns) {
  std::vector<std::string_view> items;
  std::size_t pos = 0;
  while (items.size() < 3) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos >= line.size()) break;
    const std::size_t from = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
    items.push_back(line.substr(from, pos - from));
  }
  if (items.size() != 2) return false;
  auto whole = [](std::string_view text, int32_t& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data() + (!text.empty() && text[0] == '+'), end, value);
    return ec == std::errc() && ptr == end;
  };
  return whole(items[0], rows) && whole(items[1], columns);
}

struct TCell {
  std::string Text;
  bool Quoted = false;
};

// The cells of one line, at most `limit` of them (the rest of the line is
// not looked at). False with 162 for a quote left open or text that follows
// a closing quote in the same cell.
bool SplitCells(std::string_view line, std::size_t limit, std::vector<TCell>& cells) {
  const char separator = Chars.ListSeparator;
  auto ends = [&](char c) { return c == '\t' || c == separator; };
  cells.clear();
  std::size_t pos = 0;
  while (cells.size() < limit) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) break;
    TCell cell;
    if (ends(line[pos])) {
      ++pos;
      cells.push_back(std::move(cell));
      continue;
    }
    if (line[pos] == '\'') {
      cell.Quoted = true;
      bool closed = false;
      for (++pos; pos < line.size(); ++pos) {
        if (line[pos] != '\'') {
          cell.Text += line[pos];
        } else if (pos + 1 < line.size() && line[pos + 1] == '\'') {
          cell.Text += '\'';
          ++pos;
        } else {
          closed = true;
          ++pos;
          break;
        }
      }
      if (!closed) return SetError(kErrQuote), false;
      // A blank ends a quoted cell as it ends any other; text right after
      // the closing quote belongs to no cell.
      if (pos < line.size() && line[pos] != ' ' && !ends(line[pos])) return SetError(kErrQuote), false;
      while (pos < line.size() && line[pos] == ' ') ++pos;
    } else {
      while (pos < line.size() && line[pos] != ' ' && !ends(line[pos])) cell.Text += line[pos++];
      while (pos < line.size() && line[pos] == ' ') ++pos;
    }
    if (pos < line.size() && ends(line[pos])) ++pos;
    cells.push_back(std::move(cell));
  }
  return true;
}

// A heading cut to the room a column's heading has is said, not kept quiet.
void NoteCutHeading(const std::string& fileName, int32_t column, const std::string& cut,
                    std::vector<std::string>& notes) {
  const auto pending = Err.MessageArgs;
  std::string shown = cut;
  std::replace(shown.begin(), shown.end(), '\r', ' ');
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  Err.MessageArgs = {std::to_string(column), CutToCharacters(fileName, 120),
                     std::to_string(kLookupHeadingRoom), shown};
  notes.push_back(GetMessageText(kMsgHeadingCut));
  Err.MessageArgs = pending;
}

// A column-information line: the format letter, the digit count, a blank,
// the name and, after " [", the units.
void TakeColumnInformation(std::string line, TLookupTextColumn& column, int32_t number,
                           const std::string& fileName, std::vector<std::string>& notes) {
  std::size_t first = 0;
  while (first < line.size() && static_cast<unsigned char>(line[first]) <= ' ') ++first;
  line.erase(0, first);
  while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.pop_back();
  if (line.empty()) return;
  column.Described = true;
  switch (std::toupper(static_cast<unsigned char>(line[0]))) {
    case 'E': column.FormatStyle = 0; break;
    case 'F': column.FormatStyle = 1; break;
    // The writer's letter of the third style; read back as what it was.
    case 'N': column.FormatStyle = 2; break;
    case 'S': column.FormatStyle = 4; break;
    default: column.FormatStyle = 3; break;
  }
  column.IsString = column.FormatStyle == 4;
  // The digits run to the blank before the name; a missing count is 3.
  std::size_t nameAt = 3;
  if (line.size() > 1 && std::isdigit(static_cast<unsigned char>(line[1]))) {
    std::size_t end = 1;
    int32_t digits = 0;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])) && digits < 100)
      digits = digits * 10 + (line[end++] - '0');
    column.FormatDigits = static_cast<uint8_t>(std::min(digits, 99));
    nameAt = end + 1;
  } else {
    column.FormatDigits = 3;
  }
  const std::string text = nameAt < line.size() ? line.substr(nameAt) : std::string();
  const std::size_t units = text.find(" [");
  std::string heading = text;
  if (units != std::string::npos) {
    std::string name = text.substr(0, units);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    heading = name + "\r" + text.substr(units + 1);
    column.Name = name;
    std::string bare = text.substr(units + 2);
    if (const std::size_t close = bare.find(']'); close != std::string::npos) bare.resize(close);
    while (!bare.empty() && bare.back() == ' ') bare.pop_back();
    while (!bare.empty() && bare.front() == ' ') bare.erase(0, 1);
    column.Units = bare;
  } else {
    column.Name = text;
  }
  // The room is counted in characters: a letter the mark holds is one.
  column.Heading = CutToCharacters(heading, kLookupHeadingRoom);
  if (column.Heading.size() < heading.size()) {
    // A blank where the cut fell would be saved and lost at the next
    // reading (a line's end is read without its blanks): the table holds
    // what its file gives back.
    while (!column.Heading.empty() && column.Heading.back() == ' ') column.Heading.pop_back();
    NoteCutHeading(fileName, number, column.Heading, notes);
  }
}

}  // namespace

std::string QuotedLookupText(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

bool ReadLookupText(std::string_view bytes, const std::string& fileName, bool csv, TLookupText& out) {
  out = TLookupText{};
  // Another program may have written UTF-8: the cells are Windows-1252 text.
  std::string decoded;
  if (!TextFileIsCp1252AsIs(bytes)) {
    decoded = DecodeTextFile(bytes, fileName, out.Unheld);
    bytes = decoded;
  }
  std::vector<std::string_view> lines = SplitLines(bytes);
  // Lines of nothing but blanks after the last row are no rows.
  while (!lines.empty() && Empty(lines.back())) lines.pop_back();
  std::vector<TCell> cells;
  int64_t rows = 0, width = 0, information = 0;
  std::size_t first = 0;  // the first data line
  if (csv) {
    // Every line is a row, as wide as the widest: no cell is left out.
    rows = static_cast<int64_t>(lines.size());
    for (const std::string_view line : lines) {
      if (!SplitCells(line, std::min<std::size_t>(line.size() + 1, kMaxColumns + 1), cells)) return false;
      if (static_cast<int64_t>(cells.size()) > kMaxColumns)
        return TooManyColumns(fileName, "more than " + std::to_string(kMaxColumns));
      width = std::max<int64_t>(width, static_cast<int64_t>(cells.size()));
    }
  } else {
    int32_t r = 0, c = 0;
    if (lines.empty() || !ParseCounts(lines[0], r, c)) return SetError(kErrLookupRead), false;
    width = c < 0 ? -static_cast<int64_t>(c) : c;
    if (width > kMaxColumns) return TooManyColumns(fileName, std::to_string(width));
    information = c < 0 ? width : 0;
    const int64_t rest = static_cast<int64_t>(lines.size()) - 1 - information;
    // A negative count asks for the rows to be counted.
    rows = r < 0 ? std::max<int64_t>(rest, 0) : r;
    if (information > static_cast<int64_t>(lines.size()) - 1 || rows > rest)
      return SetError(kErrLookupRead), false;
    first = 1 + static_cast<std::size_t>(information);
  }
  // A damaged count cannot ask for more columns than the lines could
  // begin to fill.
  std::size_t longest = 0;
  for (std::size_t i = first; i < lines.size(); ++i) longest = std::max(longest, lines[i].size());
  if (width == 0 || width > std::max<int64_t>(information, static_cast<int64_t>(longest) + 1) ||
      rows * width > 4 * (static_cast<int64_t>(bytes.size()) + 1024))
    return SetError(kErrLookupRead), false;

  out.Rows = static_cast<int32_t>(rows);
  out.Columns.resize(static_cast<std::size_t>(width));
  for (auto& column : out.Columns) column.Values.assign(static_cast<std::size_t>(rows), EmptyValue);
  for (int64_t i = 0; i < information; ++i) {
    const std::string_view line = lines[1 + i];
    // An empty line ends the reading: the columns stay as they are, unread.
    if (Blank(line)) return true;
    TakeColumnInformation(std::string(line), out.Columns[i], static_cast<int32_t>(i + 1), fileName, out.Notes);
  }

  // Whether a column holds text is known only when all of it has been
  // seen: the rows are split once to find out and once to be read.
  for (int64_t r = 0; r < rows; ++r) {
    if (!SplitCells(lines[first + r], static_cast<std::size_t>(width), cells)) return false;
    for (std::size_t c = 0; c < cells.size(); ++c)
      if (cells[c].Quoted) out.Columns[c].IsString = true;
  }
  for (TLookupTextColumn& column : out.Columns)
    if (column.IsString) column.FormatStyle = 4;
  for (int64_t r = 0; r < rows; ++r) {
    SplitCells(lines[first + r], static_cast<std::size_t>(width), cells);
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const TCell& cell = cells[c];
      TLookupTextColumn& column = out.Columns[c];
      Extended& value = column.Values[r];
      if (column.IsString) {
        // "' '" is how an empty text cell is written.
        if (cell.Quoted ? cell.Text != " " : !cell.Text.empty()) value = StoreExactStringValue(cell.Text);
      } else if (!cell.Text.empty()) {
        bool ok = false;
        value = StrToValue(cell.Text, ok);
        if (!ok) {
          const std::string found = CutText(cell.Text, kQuotedCellLength);
          // Text where a CSV file begins is a line of column names.
          if (csv && r == 0 && c == 0)
            SetError(kErrCsvHeaderLine, std::to_string(c + 1), fileName, found);
          else
            SetError(kErrNoNumber, std::to_string(r + 1), std::to_string(c + 1), fileName, found);
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace kyv
