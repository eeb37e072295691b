// The table part of the export file: a table as lines of text, written from
// and read into the displayed table of a kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kyv {

// Lines of a text held in memory, each without its line end (CR LF, LF or
// CR); the reader of the export file and of the table part share it.
class TTextLines {
 public:
  explicit TTextLines(std::string_view text) : text_(text) {}
  // The next line; false at the end of the text.
  bool Next(std::string& line);
  bool AtEnd() const { return pos_ >= text_.size(); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The table part of the displayed table of a kind: rows (the Parametric
// table without its Sum row) and columns; when there are rows, the column
// lines (Parametric: the variable of each column from ParametricVariables;
// Lookup: name, style and digits with flags); then one line per cell, rows
// in order, with its entered flag and value. "0 0" without a window.
std::string WriteTable(int32_t kind);

// Reads the cell lines into the displayed table of a kind, which the caller
// has sized: per cell the entered flag and the value; a value just below
// 1E99 (the old empty mark) becomes empty. False with CalcErrorCode 153
// when a line is missing or is not a flag and a number.
bool ReadTable(int32_t kind, TTextLines& lines);

// A real written into the export file (20 characters, scientific) and read back.
std::string ExportReal(long double value);
bool ParseExportReal(std::string_view text, long double& value);
bool ParseExportInt(std::string_view text, int32_t& value);

}  // namespace kyv
