// Small helpers on the engine's UTF-8 strings: case, trimming, cutting
// and searching, used everywhere.

#include "core/text_helpers.h"

#include <array>

#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/text_letters.h"

namespace kyv {

std::string CutText(std::string text, std::size_t max) {
  if (text.size() > max) text.resize(LetterStartAt(text, max));
  return text;
}

namespace {

constexpr unsigned char UpperByte(unsigned char c) {
  // A byte of a UTF-8 letter is no letter by itself: TextUpper changes
  // its case.
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  return c;
}

// Names are upper-cased on every lookup while compiling: a table keeps that
// to one load a character.
constexpr std::array<unsigned char, 256> kUpperTable = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = UpperByte(static_cast<unsigned char>(c));
  return table;
}();

}  // namespace

constinit const std::array<unsigned char, 256> kUpperCaseMap = kUpperTable;

char LowerChar(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  return ch;
}

std::string UpperCase(std::string_view text) { return TextUpper(text); }

std::string LowerCase(std::string_view text) { return TextLower(text); }

bool SameText(std::string_view a, std::string_view b) { return SameLettersNoCase(a, b); }

void ReplaceAllStr(std::string_view pattern, std::string_view replacement, std::string& text,
                   std::size_t max) {
  if (pattern.empty()) return;
  // Searching again from the start lets "++" -> "+" collapse "+++" fully; a
  // replacement that holds its pattern would never end, so it is put in once.
  bool rescan = replacement.find(pattern) == std::string_view::npos;
  std::size_t from = 0;
  for (;;) {
    auto pos = TextFind(text, pattern, rescan ? 0 : from);
    if (pos == std::string::npos) break;
    text.replace(pos, pattern.size(), replacement);
    from = pos + replacement.size();
  }
  if (text.size() > max) text.resize(LetterStartAt(text, max));
}

std::string ReplaceAllNoCase(std::string_view pattern, std::string_view replacement,
                             std::string_view text) {
  if (pattern.empty()) return std::string(text);
  std::string upperText = UpperCase(text);
  std::string upperPattern = UpperCase(pattern);
  std::string out;
  std::size_t from = 0;
  for (;;) {
    auto pos = TextFind(upperText, upperPattern, from);
    if (pos == std::string::npos) break;
    out.append(text.substr(from, pos - from));
    out.append(replacement);
    from = pos + pattern.size();
  }
  out.append(text.substr(from));
  return out;
}

namespace {
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

void TrimShortStr(std::string& text, std::size_t max) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsBlankOrControl(text[b])) ++b;
  while (e > b && IsBlankOrControl(text[e - 1])) --e;
  text.erase(e);
  text.erase(0, b);
  if (text.size() > max) text.resize(LetterStartAt(text, max));
}

void StripBlanks(std::string& text) { std::erase(text, ' '); }

void RemoveQuoteMarks(std::string& text) {
  auto removed = std::erase(text, '\'');
  if (removed != 0 && removed != 2) {
    Err.MessageArgs[0].clear();
    Err.CalcErrorCode = kErrUnmatchedQuotes;
  }
}

std::string DirectiveFileName(std::string_view text, bool wholeText, std::size_t& used) {
  const auto ends = [&](std::size_t at) {
    return at >= text.size() ||
           (!wholeText && (text[at] == ' ' || text[at] == '\t' || text[at] == Chars.ListSeparator));
  };
  std::string name;
  if (text.empty() || text[0] != '\'') {
    std::size_t i = 0;
    while (!ends(i)) ++i;
    used = i;
    return std::string(text.substr(0, i));
  }
  // A name is closed only by a mark that ends the name: with the whole text
  // the last mark, else one before a separator; a doubled mark is one.
  std::size_t close = std::string_view::npos;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] != '\'') continue;
    if (i + 1 < text.size() && text[i + 1] == '\'') {
      ++i;
      continue;
    }
    std::size_t after = i + 1;
    if (wholeText)
      while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
    if (ends(after)) {
      close = i;
      break;
    }
  }
  const std::size_t last = close == std::string_view::npos ? text.size() : close;
  for (std::size_t i = 1; i < last; ++i) {
    name += text[i];
    if (text[i] == '\'' && i + 1 < last && text[i + 1] == '\'') ++i;
  }
  used = close == std::string_view::npos ? text.size() : close + 1;
  return name;
}

std::string StripEnclosingQuotes(std::string_view text) {
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
    return std::string(text.substr(1, text.size() - 2));
  return std::string(text);
}

bool MaskCharInQuotes(std::string& text, std::size_t position) {
  if (position < 1 || position > text.size()) return false;
  std::size_t p = position - 1;
  std::size_t open = text.find('\'');
  while (open != std::string::npos && open <= p) {
    std::size_t close = text.find('\'', open + 1);
    if (close == std::string::npos) return false;
    if (p <= close) {
      text[p] = static_cast<char>(160);
      return true;
    }
    open = text.find('\'', close + 1);
  }
  return false;
}

void SplitFirstToken(std::string& text, std::string& token, std::size_t room) {
  token.clear();
  std::size_t start = 0;
  while (start < text.size() && IsBlankOrControl(text[start])) ++start;
  text.erase(0, start);
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '[') ++depth;
    else if (c == ']') --depth;
    else if (c == '\'') quoted = !quoted;
    else if (depth == 0 && !quoted &&
             (c == '\t' || c == '\n' || c == ' ' || c == '=' || c == Chars.ListSeparator)) {
      token = text.substr(0, i);
      TrimShortStr(token, token.size());
      token = CutToCharacters(std::move(token), room);
      std::size_t next = i + 1;
      while (next < text.size() && IsBlankOrControl(text[next])) ++next;
      // "name = value": blanks around the "=" (or the list separator) form
      // one separator, so the rest starts at the value.
      if (IsBlankOrControl(c) && next < text.size() &&
          (text[next] == '=' || text[next] == Chars.ListSeparator)) {
        ++next;
        while (next < text.size() && IsBlankOrControl(text[next])) ++next;
      }
      text.erase(0, next);
      return;
    }
  }
  token = std::move(text);
  text.clear();
}

}  // namespace kyv

#include "platform/user_interface.h"

namespace kyv {
bool CopyTextToClipboard(const std::string& text) {
  return !text.empty() && platform::UI().SetClipboardText(text);
}
}  // namespace kyv
