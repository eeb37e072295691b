// The text form of a model file, the decimal-separator conversion of its
// equations, and old files' line ends.

#include "files/text_model.h"

#include <cctype>
#include <cstring>

#include "core/char_conventions.h"
#include "core/text_codec.h"

namespace kyv {

// Writes model text with a mark of the decimal separator it uses, and rewrites text that follows
// another convention. The converter compares the separator it is given with Chars.DecimalSeparator
// and, where they differ, swaps separators in one pass that tracks comments, strings, directives
// and parentheses. The two line-end functions work alone and look just one character ahead or
// behind.
std::string EncodeTextModelFile(const std::string& equations) {
  std::string bytes = "{$DS";
  bytes += Chars.DecimalSeparator == ',' ? ',' : '.';
  bytes += '}';
  bytes += equations;
  bytes += '\0';
  return TextFileBytes(std::move(bytes));
}

namespace {

// strchr also finds the closing NUL of the set, so without the first test a NUL, which stands for
// a missing neighbour, would count as a member.
bool In(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

bool StartsInt(std::string_view text, std::size_t at) {
  if (at + 3 > text.size()) return false;
  return std::toupper(static_cast<unsigned char>(text[at])) == 'I' &&
         std::toupper(static_cast<unsigned char>(text[at + 1])) == 'N' &&
         std::toupper(static_cast<unsigned char>(text[at + 2])) == 'T';
}

}  // namespace

std::string ConvertDecimalSeparator(std::string_view text, char fileSeparator) {
  const bool toComma = Chars.DecimalSeparator == ',';
  // Each change puts one character in place of one, and the tests read the unchanged text, so
  // positions agree and no converted character affects a later test.
  std::string out(text);
  if ((fileSeparator == ',') == toComma) return out;
  int depth = 0;
  int parens = 0;
  bool quoteComment = false;
  bool inString = false;
  bool directive = false;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    const char prev = i > 0 ? text[i - 1] : '\0';
    const char next = i + 1 < n ? text[i + 1] : '\0';
    if (c == '\0' || c == '\r' || c == '\n') {
      if (c != '\n') directive = false;
      // A string never runs past its line: an apostrophe left open (a
      // prime in a comment-free name) must not stop the conversion of the
      // lines after it.
      inString = false;
      continue;
    }
    // Inside a quoted comment braces count only on the way to commas. An unmatched closing brace
    // leaves the depth at 0.
    if (!inString && (c == '{' || c == '}') && (!quoteComment || toComma)) {
      depth += c == '{' ? 1 : (depth > 0 ? -1 : 0);
      continue;
    }
    const bool inComment = depth > 0 || quoteComment;
    if (c == '"' && depth == 0 && !inString) {
      quoteComment = !quoteComment;
      continue;
    }
    if (c == '\'' && !inComment) {
      inString = !inString;
      continue;
    }
    if (c == '$' && !inComment && (i == 0 || prev == '\r' || prev == '\n' || prev == '[')) {
      // Going to commas, a line starting with $INT is converted like an equation; other directives
      // keep their separators.
      if (!(toComma && StartsInt(text, i + 1))) directive = true;
      continue;
    }
    if (inComment || inString) continue;
    if (!toComma) {
      if (c == '(') ++parens;
      if (c == ')' && parens > 0) --parens;
    }
    if (directive) continue;
    // A separator is decimal by its neighbours: "f(1.5, 2)" becomes "f(1,5; 2)", since the point
    // has digits on both sides.
    const bool decimal =
        (i < 2 || In(prev, "0123456789(") || In(prev, "=+-*/^};: ")) && In(next, "0123456789E");
    if (toComma) {
      if (c == ',') out[i] = ';';
      else if (c == '.' && decimal) out[i] = ',';
      else if (c == ';') out[i] = ':';
    } else {
      // A colon within parentheses or in ":=" is no statement separator and stays.
      if (c == ',' && decimal) out[i] = '.';
      else if (c == ':' && parens == 0 && next != '=' && i + 1 < n) out[i] = ';';
      else if (c == ';') out[i] = ',';
    }
  }
  return out;
}

std::string ExpandCarriageReturns(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // A carriage return at the very end gets its line feed too; a lone line feed stays as it is.
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) out += '\n';
  }
  return out;
}

std::string NormalizeLineEnds(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // Both halves of a complete pair fall through to the plain copy, so the pair is not doubled.
    if (c == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
      out += "\r\n";
    } else if (c == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace kyv
