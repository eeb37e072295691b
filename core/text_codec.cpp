// Engine text (UTF-8) and the Windows-1252 of stored fields, and the reading
// of text files that users and other programs write.

#include "core/text_codec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/message_ids.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kyv {
namespace {

// Code points of 0x80..0x9F; 0 where Windows-1252 leaves the byte undefined.
char32_t UnheldCharacterAt(std::string_view text, std::size_t at);

constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The character of a Windows-1252 byte; a byte Windows-1252 leaves
// undefined is the control character of its number.
char32_t Cp1252Character(unsigned char c) {
  if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] != 0) return kHigh[c - 0x80];
  return c;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char ToCp1252(char32_t cp) {
  // The five bytes Windows-1252 leaves undefined go to U+0080..U+009F in
  // Cp1252ToUtf8, and come back.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  if (cp < 0xA0 && kHigh[cp - 0x80] == 0) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] != 0 && kHigh[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// A character as the engine's text holds it: its Windows-1252 byte, or the
// mark and its code point where Windows-1252 has none (a Greek, Cyrillic or
// Chinese letter of a file name must reach the file system as it was typed).
void AppendCp1252(std::string& out, char32_t cp) {
  const char held = ToCp1252(cp);
  if (held != '?' || cp == '?') {
    out += held;
    return;
  }
  out += kUnheldMark;
  for (int shift = 4 * (kUnheldDigits - 1); shift >= 0; shift -= 4)
    out += kHexDigits[(cp >> shift) & 0xF];
}

// The mark's own character, read from a file or typed, where the digits
// after it would make it another letter: held as a mark with its own code
// point, so that "\u0081" "0003A9" stays seven characters and no Omega.
// `marks` are the places where such characters were put as the bare byte.
void HoldMarkCharacters(std::string& text, const std::vector<std::size_t>& marks) {
  for (auto at = marks.rbegin(); at != marks.rend(); ++at)
    if (UnheldCharacterAt(text, *at) != 0)
      text.insert(*at + 1, std::string(kUnheldDigits - 2, '0') + "81");
}

// Appends a character read from a file; `marks` collects the places of the
// mark's own character for HoldMarkCharacters.
void AppendRead(std::string& out, char32_t cp, std::vector<std::size_t>& marks) {
  if (cp == static_cast<unsigned char>(kUnheldMark)) marks.push_back(out.size());
  AppendCp1252(out, cp);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Whether any byte is 0x80 or above: sixty-four bytes a step, since a large
// model's text is read through here once before it is compiled. The high
// bits are what a byte mask of the vector unit gathers.
bool HasHighByte(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  auto load = [p](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
  for (; i + 64 <= n; i += 64) {
    const __m128i any = _mm_or_si128(_mm_or_si128(load(i), load(i + 16)),
                                     _mm_or_si128(load(i + 32), load(i + 48)));
    if (_mm_movemask_epi8(any) != 0) return true;
  }
  for (; i + 16 <= n; i += 16)
    if (_mm_movemask_epi8(load(i)) != 0) return true;
#else
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, sizeof word);
    if (word & kHighs) return true;
  }
#endif
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) return true;
  return false;
}

}  // namespace

bool HoldsHighBytes(std::string_view text) { return HasHighByte(text); }

bool HeldByCp1252(char32_t cp) { return cp == '?' || ToCp1252(cp) != '?'; }

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == static_cast<unsigned char>(kUnheldMark)) {
      if (const char32_t cp = UnheldCharacterAt(text, i); cp != 0) {
        AppendUtf8(out, cp);
        i += kUnheldDigits;
        continue;
      }
    }
    if (c >= 0x80 && c < 0xA0)
      AppendUtf8(out, kHigh[c - 0x80] ? kHigh[c - 0x80] : char32_t(c));
    else
      AppendUtf8(out, c);
  }
  return out;
}

namespace {

// The character a mark at `at` holds; 0 where no mark with its code point
// stands there.
char32_t UnheldCharacterAt(std::string_view text, std::size_t at) {
  if (at >= text.size() || text[at] != kUnheldMark || text.size() - at <= kUnheldDigits) return 0;
  char32_t cp = 0;
  for (std::size_t k = 1; k <= kUnheldDigits; ++k) {
    const int digit = HexValue(text[at + k]);
    if (digit < 0) return 0;
    cp = (cp << 4) | static_cast<char32_t>(digit);
  }
  // Only what the mark can have written: a character beyond Windows-1252,
  // or the mark's own.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ||
      (ToCp1252(cp) != '?' && cp != static_cast<unsigned char>(kUnheldMark)))
    return 0;
  return cp;
}

}  // namespace

std::size_t TextCharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::size_t TextCharacterOffset(std::string_view text, std::size_t characters) {
  std::size_t at = 0;
  for (; characters > 0 && at < text.size(); --characters) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return at;
}

void AppendLetter(std::string& out, char32_t cp) { AppendUtf8(out, cp); }

Utf8Text Cp1252Only(std::string_view text, int32_t& unheld) {
  if (!HasHighByte(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t bytes = 1;
    const char32_t cp = LetterAt(text, at, bytes);
    if (cp >= 0x80 && !HeldByCp1252(cp)) {
      out += '?';
      ++unheld;
    } else {
      out.append(text.substr(at, bytes));
    }
    at += bytes;
  }
  return out;
}

Utf8Text UnheldAsQuestionMarks(std::string_view text) {
  int32_t unheld = 0;
  return Cp1252Only(text, unheld);
}

std::string Utf8ToCp1252Only(std::string_view text) {
  if (!HasHighByte(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t bytes = 1;
    const char32_t cp = LetterAt(text, at, bytes);
    out += cp == 0 && text[at] != '\0' ? '?' : ToCp1252(cp);
    at += bytes;
  }
  return out;
}

bool HoldsUnheldCharacters(std::string_view text) {
  if (!HasHighByte(text)) return false;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t bytes = 1;
    const char32_t cp = LetterAt(text, at, bytes);
    if (cp >= 0x80 && !HeldByCp1252(cp)) return true;
    at += bytes;
  }
  return false;
}

std::string Utf8ToCp1252(std::string_view text) {
  // Plain ASCII, as nearly every message and line is, reads the same in both.
  if (std::none_of(text.begin(), text.end(),
                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::vector<std::size_t> marks;
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    char32_t cp;
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else { out += '?'; ++i; continue; }
    bool ok = true;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + k >= text.size()) { ok = false; break; }
      auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) { out += '?'; ++i; continue; }
    AppendRead(out, cp, marks);
    i += extra + 1;
  }
  HoldMarkCharacters(out, marks);
  return out;
}

namespace {

// The length of the UTF-8 character at `i` and its code point, or 0 where
// the bytes there are none (a stray continuation byte, an overlong form, a
// surrogate, a sequence cut short).
std::size_t Utf8CharacterAt(std::string_view bytes, std::size_t i, char32_t& cp) {
  const auto c = static_cast<unsigned char>(bytes[i]);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  std::size_t extra;
  char32_t low;
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1;
    low = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2;
    low = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3;
    low = 0x10000;
  } else
    return 0;
  if (bytes.size() - i <= extra) return 0;
  cp = c & (0x3F >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto cc = static_cast<unsigned char>(bytes[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  if (cp < low || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return extra + 1;
}

}  // namespace

char32_t LetterAt(std::string_view text, std::size_t at, std::size_t& bytes) {
  bytes = 1;
  if (at >= text.size()) return 0;
  char32_t cp = 0;
  const std::size_t length = Utf8CharacterAt(text, at, cp);
  if (length == 0) return 0;
  bytes = length;
  return cp;
}

char32_t LetterAt(std::string_view text, std::size_t at) {
  std::size_t bytes = 1;
  return LetterAt(text, at, bytes);
}

bool IsUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t length = Utf8CharacterAt(bytes, i, cp);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

namespace {
bool UnmarkedUtf16(std::string_view bytes, bool& little);
}  // namespace

bool TextFileIsCp1252AsIs(std::string_view bytes) {
  bool little = false;
  return bytes.substr(0, kByteOrderMark.size()) != kByteOrderMark && !HasHighByte(bytes) &&
         !UnmarkedUtf16(bytes, little);
}

namespace {

// A text that begins with the UTF-16 byte-order mark, in either byte order
// (a spreadsheet's "Unicode text"); a surrogate without its partner and a
// last odd byte are no characters.
std::string Utf16ToUtf8(std::string_view bytes, bool little, std::size_t start, int32_t& unheld) {
  std::string out;
  out.reserve(bytes.size() / 2);
  const auto unit = [&](std::size_t at) {
    const auto a = static_cast<unsigned char>(bytes[at]);
    const auto b = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<char32_t>(little ? a | (b << 8) : (a << 8) | b);
  };
  std::size_t i = start;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t cp = unit(i);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
        unit(i + 2) <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      out += '?';
      ++unheld;
    } else {
      AppendUtf8(out, cp);
    }
  }
  if (i < bytes.size()) {
    out += '?';
    ++unheld;
  }
  return out;
}

// Whether bytes without a byte-order mark are UTF-16 all the same, and in
// which order: zero bytes stand at one parity only, in a quarter of the
// units or more (the high bytes of the ASCII characters a model or table
// is mostly made of), and never at the other.
bool UnmarkedUtf16(std::string_view bytes, bool& little) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0 || bytes.find('\0') == std::string_view::npos)
    return false;
  std::size_t zeros[2] = {0, 0};
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\0') ++zeros[i % 2];
  const std::size_t units = bytes.size() / 2;
  if (zeros[1] == 0 && zeros[0] * 4 >= units)
    little = false;
  else if (zeros[0] == 0 && zeros[1] * 4 >= units)
    little = true;
  else
    return false;
  return true;
}

}  // namespace

namespace {

// The UTF-8 text behind a file's byte-order mark, or without one, when it
// is UTF-8 but for a few bytes (a letter typed in an editor that wrote
// Windows-1252): it holds UTF-8 letters, and no more stray bytes than them.
// A Windows-1252 file hardly ever holds a byte pair that reads as a UTF-8
// letter, and each of its letters above 0x7F is a stray byte. The byte where
// the first stray one stands goes to `firstStray` (the size if none).
bool ReadAsUtf8(std::string_view text, bool marked, std::size_t& firstStray) {
  firstStray = text.size();
  std::size_t letters = 0;
  std::size_t strays = 0;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t length = Utf8CharacterAt(text, i, cp);
    if (length == 0) {
      if (strays++ == 0) firstStray = i;
      ++i;
      continue;
    }
    if (length > 1) ++letters;
    i += length;
  }
  return marked || strays == 0 || (letters > 0 && strays <= letters);
}

// The text of a file that holds no UTF-16, without its byte-order mark:
// UTF-8, each stray byte as its Windows-1252 letter, where ReadAsUtf8 takes
// it so, else Windows-1252.
std::string Utf8FileToUtf8(std::string_view text, bool marked) {
  std::size_t firstStray = 0;
  if (!HasHighByte(text) || IsUtf8(text)) return std::string(text);
  // Windows-1252, each byte its character; files that builds of the mark's
  // time wrote byte for byte (the export file) hold a letter Windows-1252
  // lacks as the mark and its code point, which is that letter.
  if (!ReadAsUtf8(text, marked, firstStray)) return Cp1252ToUtf8(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t length = Utf8CharacterAt(text, i, cp);
    if (length == 0) {
      AppendUtf8(out, Cp1252Character(static_cast<unsigned char>(text[i])));
      ++i;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

bool IsUtf16File(std::string_view bytes, bool& little, std::size_t& start) {
  if (bytes.size() >= 2 &&
      ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
    little = bytes[0] == '\xFF';
    start = 2;
    return true;
  }
  start = 0;
  return UnmarkedUtf16(bytes, little);
}

}  // namespace

Utf8Text TextFileToUtf8(std::string_view bytes, int32_t& unheld) {
  unheld = 0;
  bool little = false;
  if (std::size_t start = 0; IsUtf16File(bytes, little, start))
    return Utf16ToUtf8(bytes, little, start, unheld);
  const bool marked = bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  return Utf8FileToUtf8(marked ? bytes.substr(kByteOrderMark.size()) : bytes, marked);
}

std::string StrayBytesWarning(std::string_view bytes, const std::string& fileName) {
  bool little = false;
  if (std::size_t start = 0; IsUtf16File(bytes, little, start)) return std::string();
  const bool marked = bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  const std::string_view text = marked ? bytes.substr(kByteOrderMark.size()) : bytes;
  std::size_t firstStray = text.size();
  if (!HasHighByte(text) || IsUtf8(text) || !ReadAsUtf8(text, marked, firstStray))
    return std::string();
  const auto line =
      std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(firstStray), '\n') + 1;
  return CatalogueTextWith(kMsgStrayBytesRead, fileName, std::to_string(line));
}

std::string TextFileBytes(const Utf8Text& text) {
  // A character Windows-1252 has no byte for is written as itself, for the
  // other programs that read the file.
  if (!HasHighByte(text) || HoldsUnheldCharacters(text)) return text;
  std::string bytes = Utf8ToCp1252(text);
  int32_t unheld = 0;
  return TextFileToUtf8(bytes, unheld) == text ? bytes : text;
}

Utf8Text DecodeTextFile(std::string_view bytes, const std::string& fileName, std::string& warning,
                        bool cp1252Only) {
  warning.clear();
  int32_t unheld = 0;
  std::string text = TextFileToUtf8(bytes, unheld);
  if (cp1252Only) text = Cp1252Only(text, unheld);
  if (unheld > 0) {
    const auto pending = Err.MessageArgs;
    Err.MessageArgs[0] = fileName;
    Err.MessageArgs[1] = std::to_string(unheld);
    warning = GetMessageText(kMsgUnheldCharactersRead);
    Err.MessageArgs = pending;
  }
  if (const std::string stray = StrayBytesWarning(bytes, fileName); !stray.empty())
    warning += (warning.empty() ? "" : "  ") + stray;
  return text;
}

}  // namespace kyv
