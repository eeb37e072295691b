// Letters of the engine's text: counting, cutting, searching and case.

#include "core/text_letters.h"

#include <algorithm>
#include <cstring>

#include "core/text_codec.h"
#include "core/text_helpers.h"

namespace kyv {
namespace {

// Runs of Unicode's simple case mapping: each code point from First to Last,
// stepping by Step, maps to itself plus Delta.
struct TCaseRun {
  char32_t First;
  // Last belongs to the run itself; where Step is 2, it is First plus an even number, so it is a
  // mapped letter too.
  char32_t Last;
  // Signed, since the other case can lie on either side: 0xE0 goes down 32 to 0xC0, while 0xFF
  // goes up 121 to 0x178.
  int32_t Delta;
  // 2 where capitals and small letters alternate: in the run from 0x101 to 0x12F, 0x101 becomes
  // 0x100 and 0x102, a capital already, is stepped over.
  int32_t Step;
};

// Generated from the Unicode Character Database (14.0) over the scripts
// named in text_letters.h, leaving out the mappings named there.
constexpr TCaseRun kUpperRuns[] = {
    {0xE0, 0xF6, -32, 1},       {0xF8, 0xFE, -32, 1},       {0xFF, 0xFF, 121, 1},
    {0x101, 0x12F, -1, 2},      {0x133, 0x137, -1, 2},      {0x13A, 0x148, -1, 2},
    {0x14B, 0x177, -1, 2},      {0x17A, 0x17E, -1, 2},      {0x180, 0x180, 195, 1},
    {0x183, 0x185, -1, 2},      {0x188, 0x188, -1, 1},      {0x18C, 0x18C, -1, 1},
    {0x195, 0x195, 97, 1},      {0x199, 0x199, -1, 1},      {0x19A, 0x19A, 163, 1},
    {0x19E, 0x19E, 130, 1},     {0x1A1, 0x1A5, -1, 2},      {0x1A8, 0x1A8, -1, 1},
    {0x1AD, 0x1AD, -1, 1},      {0x1B0, 0x1B0, -1, 1},      {0x1B4, 0x1B6, -1, 2},
    {0x1B9, 0x1B9, -1, 1},      {0x1BD, 0x1BD, -1, 1},      {0x1BF, 0x1BF, 56, 1},
    {0x1C5, 0x1C5, -1, 1},      {0x1C6, 0x1C6, -2, 1},      {0x1C8, 0x1C8, -1, 1},
    {0x1C9, 0x1C9, -2, 1},      {0x1CB, 0x1CB, -1, 1},      {0x1CC, 0x1CC, -2, 1},
    {0x1CE, 0x1DC, -1, 2},      {0x1DD, 0x1DD, -79, 1},     {0x1DF, 0x1EF, -1, 2},
    {0x1F2, 0x1F2, -1, 1},      {0x1F3, 0x1F3, -2, 1},      {0x1F5, 0x1F5, -1, 1},
    {0x1F9, 0x21F, -1, 2},      {0x223, 0x233, -1, 2},      {0x23C, 0x23C, -1, 1},
    {0x23F, 0x240, 10815, 1},   {0x242, 0x242, -1, 1},      {0x247, 0x24F, -1, 2},
    {0x371, 0x373, -1, 2},      {0x377, 0x377, -1, 1},      {0x37B, 0x37D, 130, 1},
    {0x3AC, 0x3AC, -38, 1},     {0x3AD, 0x3AF, -37, 1},     {0x3B1, 0x3C1, -32, 1},
    {0x3C2, 0x3C2, -31, 1},     {0x3C3, 0x3CB, -32, 1},     {0x3CC, 0x3CC, -64, 1},
    {0x3CD, 0x3CE, -63, 1},     {0x3D0, 0x3D0, -62, 1},     {0x3D1, 0x3D1, -57, 1},
    {0x3D5, 0x3D5, -47, 1},     {0x3D6, 0x3D6, -54, 1},     {0x3D7, 0x3D7, -8, 1},
    {0x3D9, 0x3EF, -1, 2},      {0x3F0, 0x3F0, -86, 1},     {0x3F1, 0x3F1, -80, 1},
    {0x3F2, 0x3F2, 7, 1},       {0x3F3, 0x3F3, -116, 1},    {0x3F5, 0x3F5, -96, 1},
    {0x3F8, 0x3F8, -1, 1},      {0x3FB, 0x3FB, -1, 1},      {0x430, 0x44F, -32, 1},
    {0x450, 0x45F, -80, 1},     {0x461, 0x481, -1, 2},      {0x48B, 0x4BF, -1, 2},
    {0x4C2, 0x4CE, -1, 2},      {0x4CF, 0x4CF, -15, 1},     {0x4D1, 0x52F, -1, 2},
    {0x561, 0x586, -48, 1},     {0x10D0, 0x10FA, 3008, 1},  {0x10FD, 0x10FF, 3008, 1},
    {0x1E01, 0x1E95, -1, 2},    {0x1E9B, 0x1E9B, -59, 1},   {0x1EA1, 0x1EFF, -1, 2},
    {0x1F00, 0x1F07, 8, 1},     {0x1F10, 0x1F15, 8, 1},     {0x1F20, 0x1F27, 8, 1},
    {0x1F30, 0x1F37, 8, 1},     {0x1F40, 0x1F45, 8, 1},     {0x1F51, 0x1F57, 8, 2},
    {0x1F60, 0x1F67, 8, 1},     {0x1F70, 0x1F71, 74, 1},    {0x1F72, 0x1F75, 86, 1},
    {0x1F76, 0x1F77, 100, 1},   {0x1F78, 0x1F79, 128, 1},   {0x1F7A, 0x1F7B, 112, 1},
    {0x1F7C, 0x1F7D, 126, 1},   {0x1FB0, 0x1FB1, 8, 1},     {0x1FBE, 0x1FBE, -7205, 1},
    {0x1FD0, 0x1FD1, 8, 1},     {0x1FE0, 0x1FE1, 8, 1},     {0x1FE5, 0x1FE5, 7, 1},
    {0x2C30, 0x2C5F, -48, 1},   {0x2D00, 0x2D25, -7264, 1}, {0x2D27, 0x2D27, -7264, 1},
    {0x2D2D, 0x2D2D, -7264, 1}, {0xA641, 0xA66D, -1, 2},    {0xA681, 0xA69B, -1, 2},
    {0xFF41, 0xFF5A, -32, 1},   {0x10428, 0x1044F, -40, 1},
};
// Both tables must stay sorted by First with no run overlapping the next, because MapByRuns looks
// at a single run for a code point. This one is not the other turned round: 0x3C2 has the upper
// case 0x3A3, whose lower case is 0x3C3, so upper-casing and then lower-casing a text need not
// give it back.
constexpr TCaseRun kLowerRuns[] = {
    {0xC0, 0xD6, 32, 1},        {0xD8, 0xDE, 32, 1},        {0x100, 0x12E, 1, 2},
    {0x132, 0x136, 1, 2},       {0x139, 0x147, 1, 2},       {0x14A, 0x176, 1, 2},
    {0x178, 0x178, -121, 1},    {0x179, 0x17D, 1, 2},       {0x181, 0x181, 210, 1},
    {0x182, 0x184, 1, 2},       {0x186, 0x186, 206, 1},     {0x187, 0x187, 1, 1},
    {0x189, 0x18A, 205, 1},     {0x18B, 0x18B, 1, 1},       {0x18E, 0x18E, 79, 1},
    {0x18F, 0x18F, 202, 1},     {0x190, 0x190, 203, 1},     {0x193, 0x193, 205, 1},
    {0x194, 0x194, 207, 1},     {0x196, 0x196, 211, 1},     {0x197, 0x197, 209, 1},
    {0x198, 0x198, 1, 1},       {0x19C, 0x19C, 211, 1},     {0x19D, 0x19D, 213, 1},
    {0x19F, 0x19F, 214, 1},     {0x1A0, 0x1A4, 1, 2},       {0x1A6, 0x1A6, 218, 1},
    {0x1A7, 0x1A7, 1, 1},       {0x1A9, 0x1A9, 218, 1},     {0x1AC, 0x1AC, 1, 1},
    {0x1AE, 0x1AE, 218, 1},     {0x1AF, 0x1AF, 1, 1},       {0x1B1, 0x1B2, 217, 1},
    {0x1B3, 0x1B5, 1, 2},       {0x1B7, 0x1B7, 219, 1},     {0x1B8, 0x1B8, 1, 1},
    {0x1BC, 0x1BC, 1, 1},       {0x1C4, 0x1C4, 2, 1},       {0x1C5, 0x1C5, 1, 1},
    {0x1C7, 0x1C7, 2, 1},       {0x1C8, 0x1C8, 1, 1},       {0x1CA, 0x1CA, 2, 1},
    {0x1CB, 0x1DB, 1, 2},       {0x1DE, 0x1EE, 1, 2},       {0x1F1, 0x1F1, 2, 1},
    {0x1F2, 0x1F4, 1, 2},       {0x1F6, 0x1F6, -97, 1},     {0x1F7, 0x1F7, -56, 1},
    {0x1F8, 0x21E, 1, 2},       {0x220, 0x220, -130, 1},    {0x222, 0x232, 1, 2},
    {0x23A, 0x23A, 10795, 1},   {0x23B, 0x23B, 1, 1},       {0x23D, 0x23D, -163, 1},
    {0x23E, 0x23E, 10792, 1},   {0x241, 0x241, 1, 1},       {0x243, 0x243, -195, 1},
    {0x244, 0x244, 69, 1},      {0x245, 0x245, 71, 1},      {0x246, 0x24E, 1, 2},
    {0x370, 0x372, 1, 2},       {0x376, 0x376, 1, 1},       {0x37F, 0x37F, 116, 1},
    {0x386, 0x386, 38, 1},      {0x388, 0x38A, 37, 1},      {0x38C, 0x38C, 64, 1},
    {0x38E, 0x38F, 63, 1},      {0x391, 0x3A1, 32, 1},      {0x3A3, 0x3AB, 32, 1},
    {0x3CF, 0x3CF, 8, 1},       {0x3D8, 0x3EE, 1, 2},       {0x3F4, 0x3F4, -60, 1},
    {0x3F7, 0x3F7, 1, 1},       {0x3F9, 0x3F9, -7, 1},      {0x3FA, 0x3FA, 1, 1},
    {0x3FD, 0x3FF, -130, 1},    {0x400, 0x40F, 80, 1},      {0x410, 0x42F, 32, 1},
    {0x460, 0x480, 1, 2},       {0x48A, 0x4BE, 1, 2},       {0x4C0, 0x4C0, 15, 1},
    {0x4C1, 0x4CD, 1, 2},       {0x4D0, 0x52E, 1, 2},       {0x531, 0x556, 48, 1},
    {0x10A0, 0x10C5, 7264, 1},  {0x10C7, 0x10C7, 7264, 1},  {0x10CD, 0x10CD, 7264, 1},
    {0x1C90, 0x1CBA, -3008, 1}, {0x1CBD, 0x1CBF, -3008, 1}, {0x1E00, 0x1E94, 1, 2},
    {0x1EA0, 0x1EFE, 1, 2},     {0x1F08, 0x1F0F, -8, 1},    {0x1F18, 0x1F1D, -8, 1},
    {0x1F28, 0x1F2F, -8, 1},    {0x1F38, 0x1F3F, -8, 1},    {0x1F48, 0x1F4D, -8, 1},
    {0x1F59, 0x1F5F, -8, 2},    {0x1F68, 0x1F6F, -8, 1},    {0x1F88, 0x1F8F, -8, 1},
    {0x1F98, 0x1F9F, -8, 1},    {0x1FA8, 0x1FAF, -8, 1},    {0x1FB8, 0x1FB9, -8, 1},
    {0x1FBA, 0x1FBB, -74, 1},   {0x1FBC, 0x1FBC, -9, 1},    {0x1FC8, 0x1FCB, -86, 1},
    {0x1FCC, 0x1FCC, -9, 1},    {0x1FD8, 0x1FD9, -8, 1},    {0x1FDA, 0x1FDB, -100, 1},
    {0x1FE8, 0x1FE9, -8, 1},    {0x1FEA, 0x1FEB, -112, 1},  {0x1FEC, 0x1FEC, -7, 1},
    {0x1FF8, 0x1FF9, -128, 1},  {0x1FFA, 0x1FFB, -126, 1},  {0x1FFC, 0x1FFC, -9, 1},
    {0x2C00, 0x2C2F, 48, 1},    {0xA640, 0xA66C, 1, 2},     {0xA680, 0xA69A, 1, 2},
    {0xFF21, 0xFF3A, 32, 1},    {0x10400, 0x10427, 40, 1},
};

// Binary search in one of the sorted run tables; a code point that no run covers comes back
// unchanged, so callers need not ask first whether it has another case.
template <std::size_t N>
char32_t MapByRuns(const TCaseRun (&runs)[N], char32_t cp) {
  // Finds the first run that begins beyond cp; the run just before it is then the only one that
  // can hold cp.
  const auto* run = std::upper_bound(std::begin(runs), std::end(runs), cp,
                                     [](char32_t c, const TCaseRun& r) { return c < r.First; });
  // cp lies below the first run, so there is no run to step back to.
  if (run == std::begin(runs)) return cp;
  --run;
  // Two ways to miss: cp falls in the gap after the run, or between its steps. For 0x102 in the
  // run from 0x101 the remainder is 1 % 2 = 1, so it stays as it is.
  if (cp > run->Last || (cp - run->First) % static_cast<char32_t>(run->Step) != 0) return cp;
  // The sum is made in signed arithmetic because Delta may be negative.
  return static_cast<char32_t>(static_cast<int32_t>(cp) + run->Delta);
}

// A UTF-8 continuation byte has 10 as its top two bits, so it lies in 0x80 to 0xBF.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Chooses between the quick and the decoding paths below: without a high byte each byte is one
// letter, and case never changes the length.
bool HasHighByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// ASCII is cased here because the run tables leave it out: they begin at 0xE0 and 0xC0.
char32_t AsciiUpper(char32_t cp) { return cp >= 'a' && cp <= 'z' ? cp - 32 : cp; }
char32_t AsciiLower(char32_t cp) { return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp; }

// Decodes, maps and encodes letter by letter. The result may differ in length from the input:
// 0x23F takes two bytes, its upper case 0x2C7E three. Offsets into one text therefore need not fit
// the other.
template <bool Upper>
std::string ChangeCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t bytes = 1;
    const char32_t cp = LetterAt(text, i, bytes);
    // A byte that begins no UTF-8 letter arrives here as 0 with a length of 1; the byte mappings
    // change only ASCII letters, so it is copied as it stands instead of being lost.
    if (cp < 0x80) {
      out += Upper ? UpperChar(text[i]) : LowerChar(text[i]);
    } else {
      AppendLetter(out, Upper ? UpperLetter(cp) : LowerLetter(cp));
    }
    i += bytes;
  }
  return out;
}

// A letter's place in the order of CompareLettersNoCase: a letter that
// Windows-1252 holds by its byte's upper case, as the engine has always
// ordered them, and any other where the mark byte of older files stood,
// among its like by its upper case.
struct TLetterKey {
  // The defaulted comparison goes by the order of the members, so Byte must stay first; Point
  // decides only between equal bytes.
  unsigned Byte;
  // 0 unless the letter has no Windows-1252 byte.
  char32_t Point;
  auto operator<=>(const TLetterKey&) const = default;
};

// Builds the key from the upper case, so that "a" and "A" both give byte 0x41. The letter 0x151
// has the upper case 0x150, which Windows-1252 lacks, and so gets the key 0x81 with 0x150.
TLetterKey LetterKeyAt(std::string_view text, std::size_t at) {
  std::size_t bytes = 1;
  const char32_t cp = LetterAt(text, at, bytes);
  // No letter begins here, so the raw byte is the key; this also gives broken text a fixed place
  // in the order.
  if (cp == 0) return {static_cast<unsigned char>(text[at]), 0};
  const char32_t upper = UpperLetter(cp);
  // This must come before the conversion below, which would turn each such letter into "?" and
  // make them all equal.
  if (!HeldByCp1252(upper)) return {static_cast<unsigned char>(kUnheldMark), upper};
  std::string letter;
  AppendLetter(letter, upper);
  return {static_cast<unsigned char>(Utf8ToCp1252Only(letter)[0]), 0};
}

// The bytes of `text` from `at` that match `what` letter by letter but for
// case, or npos.
std::size_t MatchNoCaseAt(std::string_view text, std::size_t at, std::string_view what) {
  // An empty `what` matches at once and gives `at` back.
  std::size_t j = 0;
  while (j < what.size()) {
    if (at >= text.size()) return std::string_view::npos;
    std::size_t a = 1, b = 1;
    const char32_t p = LetterAt(text, at, a), q = LetterAt(what, j, b);
    // Two bytes that are no letters must be the same byte. If just one side is a letter, the 0 of
    // the other stays 0 in upper case and cannot equal it.
    if (p == 0 && q == 0 ? text[at] != what[j] : UpperLetter(p) != UpperLetter(q))
      return std::string_view::npos;
    // Each side moves by its own length, since two cases of a letter can differ in bytes: 0x23F
    // has two and 0x2C7E three, yet they match.
    at += a;
    j += b;
  }
  // This is the position after the match in `text`, not a length, which lets SameLettersNoCase see
  // whether the whole text was used up.
  return at;
}

}  // namespace

// Gives 0 only at or past the end; a byte that begins no letter counts as 1, so a loop that steps
// by this inside a text moves on.
std::size_t LetterBytesAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  std::size_t bytes = 1;
  LetterAt(text, at, bytes);
  return bytes;
}

bool IsLetterStart(std::string_view text, std::size_t at) {
  if (at > text.size()) return false;
  // The end of the text counts as a start, so a match or a cut may finish there.
  return at == text.size() || !IsContinuation(text[at]);
}

std::size_t LetterStartAt(std::string_view text, std::size_t at) {
  at = std::min(at, text.size());
  // A UTF-8 letter has at most three continuation bytes.
  for (std::size_t back = 0; back < 4 && back < at; ++back)
    if (!IsContinuation(text[at - back])) return at - back;
  return at;
}

std::string CutToCharacters(std::string text, std::size_t characters) {
  // Only the size of the shortened view is used, and it is worked out before the resize changes
  // the text it points into.
  text.resize(CutToCharacters(std::string_view(text), characters).size());
  return text;
}

std::string_view CutToCharacters(std::string_view text, std::size_t characters) {
  // A text never has more characters than bytes, so one this short fits without being decoded.
  if (text.size() <= characters) return text;
  return text.substr(0, TextCharacterOffset(text, characters));
}

bool LongerThanCharacters(std::string_view text, std::size_t characters) {
  if (text.size() <= characters) return false;
  // Something is left over if the character at that index begins before the end. "été" has 5
  // bytes: for a limit of 2 the offset is 3, so it is longer; for 3 the offset is 5, so it is not.
  return TextCharacterOffset(text, characters) < text.size();
}

std::size_t TextFind(std::string_view text, std::string_view what, std::size_t from) {
  // Needed before the loop below as well: no position past the end is a letter start, so that loop
  // would run on.
  if (from > text.size()) return std::string_view::npos;
  while (!IsLetterStart(text, from)) ++from;
  // A byte match counts only if it begins and ends between letters. Searching "é" (C3 A9) for the
  // lone byte C3 finds it at 0, but the match would end inside the letter and is passed over.
  for (std::size_t at = text.find(what, from); at != std::string_view::npos;
       at = text.find(what, at + 1))
    if (IsLetterStart(text, at) && IsLetterStart(text, at + what.size())) return at;
  return std::string_view::npos;
}

// Gives only the start of the match, which may take more or fewer bytes in `text` than `what` has,
// so the size of `what` does not tell where it ends.
std::size_t TextFindNoCase(std::string_view text, std::string_view what, std::size_t from) {
  if (from > text.size()) return std::string_view::npos;
  // Both texts must be ASCII for this path, as only then does a match have exactly the length of
  // `what`.
  if (!HasHighByte(text) && !HasHighByte(what)) {
    // Plain ASCII folds byte for byte.
    for (std::size_t at = from; at + what.size() <= text.size(); ++at)
      if (SameLettersNoCase(text.substr(at, what.size()), what)) return at;
    return std::string_view::npos;
  }
  while (!IsLetterStart(text, from)) ++from;
  // The end itself is tried, so an empty `what` is found there; LetterBytesAt gives 0 at that
  // point, and the step of at least 1 is what ends the loop.
  for (std::size_t at = from; at <= text.size();
       at += std::max<std::size_t>(1, LetterBytesAt(text, at)))
    if (MatchNoCaseAt(text, at, what) != std::string_view::npos) return at;
  return std::string_view::npos;
}

// The last match that begins at or before byte `before`, under the same rule of whole letters as
// TextFind.
std::size_t TextRFind(std::string_view text, std::string_view what, std::size_t before) {
  // A rejected match at 0 must end the search: 0 - 1 would wrap round to the largest position and
  // start again from the end of the text.
  for (std::size_t at = text.rfind(what, before); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : text.rfind(what, at - 1))
    if (IsLetterStart(text, at) && IsLetterStart(text, at + what.size())) return at;
  return std::string_view::npos;
}

// Counts characters from 1 and gives 0 for not found; a `fromCharacter` of 0 or 1 starts at the
// beginning. In "été" the "t" is at byte 2 with one character before it, so the result is 2.
std::size_t TextPosition(std::string_view text, std::string_view what, std::size_t fromCharacter) {
  const std::size_t from = TextCharacterOffset(text, fromCharacter > 0 ? fromCharacter - 1 : 0);
  const std::size_t at = TextFind(text, what, from);
  return at == std::string_view::npos ? 0 : TextCharacterCount(text.substr(0, at)) + 1;
}

// 0 maps to 0, which MatchNoCaseAt relies on to tell a byte that is no letter from a real one.
char32_t UpperLetter(char32_t cp) { return cp < 0x80 ? AsciiUpper(cp) : MapByRuns(kUpperRuns, cp); }
char32_t LowerLetter(char32_t cp) { return cp < 0x80 ? AsciiLower(cp) : MapByRuns(kLowerRuns, cp); }

std::string TextUpper(std::string_view text) {
  // The ASCII path costs one table load a byte and needs no decoding.
  if (!HasHighByte(text)) {
    std::string out(text);
    for (char& c : out) c = UpperChar(c);
    return out;
  }
  return ChangeCase<true>(text);
}

std::string TextLower(std::string_view text) {
  if (!HasHighByte(text)) {
    std::string out(text);
    for (char& c : out) c = LowerChar(c);
    return out;
  }
  return ChangeCase<false>(text);
}

// Works within the n bytes given and never changes the length, so for a few letters the result
// differs from that of TextUpper.
void UpperLettersInPlace(char* text, std::size_t n) {
  // The view looks at the same bytes that are being changed; that works because writes touch only
  // the letter just decoded, never what is still to be read.
  const std::string_view view(text, n);
  for (std::size_t i = 0; i < n;) {
    // Every name the compiler reads comes here, nearly always in ASCII: a
    // byte below 0x80 is a letter of its own, without the decoding.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      text[i] = UpperChar(text[i]);
      ++i;
      continue;
    }
    std::size_t bytes = 1;
    const char32_t cp = LetterAt(view, i, bytes);
    // Only bytes from 0x80 up get this far, so a value below 0x80 means that no letter begins
    // here, and UpperChar leaves such a byte alone.
    if (cp < 0x80) {
      text[i] = UpperChar(text[i]);
    } else {
      // A letter whose upper case takes other bytes keeps its case here: the
      // store is fixed.
      std::string upper;
      AppendLetter(upper, UpperLetter(cp));
      // 0xFF and its upper case 0x178 both take two bytes, so it is replaced; 0x23F would need
      // three and stays.
      if (upper.size() == bytes) std::copy(upper.begin(), upper.end(), text + i);
    }
    i += bytes;
  }
}

bool SameLettersNoCase(std::string_view a, std::string_view b) {
  if (!HasHighByte(a) && !HasHighByte(b)) {
    // Unequal sizes settle the matter only in ASCII; with other letters, texts of different sizes
    // can still be the same but for case.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (UpperChar(a[i]) != UpperChar(b[i])) return false;
    return true;
  }
  // `b` must match from the start and use up all of `a`; if `b` is merely the beginning of `a`,
  // the position returned falls short of the size.
  return MatchNoCaseAt(a, 0, b) == a.size();
}

// Gives -1, 0 or 1 by the first pair of letters whose keys differ, in the order that TLetterKey
// sets.
int CompareLettersNoCase(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const TLetterKey p = LetterKeyAt(a, i), q = LetterKeyAt(b, j);
    if (p != q) return p < q ? -1 : 1;
    // Each text advances by its own letter length, so the two positions can drift apart while the
    // letters stay paired.
    i += LetterBytesAt(a, i);
    j += LetterBytesAt(b, j);
  }
  if (i == a.size() && j == b.size()) return 0;
  // One text ran out with all letters equal so far: the shorter one, counted in letters, comes
  // first.
  return i == a.size() ? -1 : 1;
}

}  // namespace kyv
