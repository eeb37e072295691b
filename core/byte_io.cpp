// Little-endian integers, 10-byte extended reals and short strings of the
// binary file formats, written and read byte by byte.

#include "core/byte_io.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/text_codec.h"
#include "core/text_letters.h"

namespace kyv {

// Turns values into the byte layout of the binary files and back, building integers with shifts so
// that the machine's byte order does not matter. The writer only appends; a count its field cannot
// hold is noted, and the caller must ask Overflow() before using the bytes. The reader moves one
// position through a block it does not own, and each read passes through Take first. Converting
// text between UTF-8 and its stored form is left to free functions, apart from both classes. The
// functions on raw pointers at the end check no bounds, so the caller must supply enough bytes.
void TByteWriter::I16(int16_t v) {
  auto u = static_cast<uint16_t>(v);
  U8(static_cast<uint8_t>(u & 0xFF));
  U8(static_cast<uint8_t>(u >> 8));
}

void TByteWriter::I32(int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>((u >> (8 * i)) & 0xFF));
}

void TByteWriter::Ext(Extended v) {
  unsigned char b[10];
  WriteExtended10(b, v);
  bytes_.append(reinterpret_cast<const char*>(b), 10);
}

std::string FieldOverflowText(const std::string& fileName, const TFieldOverflow& overflow) {
  // The pending error, if any, keeps its arguments.
  const auto pending = Err.MessageArgs;
  // The name without its folder: a long folder would cut the message short.
  const std::string name = std::filesystem::path(fileName).filename().string();
  // GetMessageText is given only the message number, so the arguments travel through the shared
  // Err.MessageArgs and must be set before the call.
  Err.MessageArgs = {CutToCharacters(name, 120), CutToCharacters(overflow.What, 120),
                     std::to_string(overflow.Value), std::to_string(overflow.Limit)};
  const std::string text = GetMessageText(kMsgNotSaved);
  Err.MessageArgs = pending;
  return text;
}

void TByteWriter::Count16(int64_t value, std::string_view what, int64_t limit) {
  if (value < 0 || value > limit) {
    NoteOverflow(what, value, limit);
    // The 0 keeps the field two bytes wide, so later fields stay at their offsets. A limit above
    // 32767 would let a value through that I16 reads back as negative: 40000 returns as -25536.
    value = 0;
  }
  I16(static_cast<int16_t>(value));
}

void TByteWriter::NoteOverflow(std::string_view what, int64_t value, int64_t limit) {
  if (overflowed_) return;
  overflowed_ = true;
  overflow_ = {std::string(what), value, limit};
}

// The field takes 1 + room bytes whatever the text: "abc" in a room of 5 gives 3, the letters and
// two zeros. The room must not exceed 255, or the length byte could not hold n.
void TByteWriter::ShortString(std::string_view text, std::size_t room) {
  std::size_t n = text.size() < room ? text.size() : room;
  U8(static_cast<uint8_t>(n));
  bytes_.append(text.substr(0, n));
  bytes_.append(room - n, '\0');
}

namespace {

constexpr std::string_view kStoredUtf8 = "\xEF\xBB\xBF";

bool StoredAsUtf8(std::string_view text, const std::string& cp1252) {
  // A Windows-1252 text that begins as the mark does is stored so too, so
  // that it is never read back as UTF-8.
  return HoldsUnheldCharacters(text) || cp1252.substr(0, kStoredUtf8.size()) == kStoredUtf8;
}

}  // namespace

std::string StoredText(std::string_view text) {
  std::string cp1252 = Utf8ToCp1252(text);
  if (!StoredAsUtf8(text, cp1252)) return cp1252;
  return std::string(kStoredUtf8) + std::string(text);
}

std::string StoredTextWithin(std::string_view text, std::size_t room) {
  std::string stored = StoredText(text);
  if (stored.size() <= room) return stored;
  // The shortened text is converted afresh, since the cut may drop the very letter that required
  // UTF-8; the Windows-1252 form is then no longer than the room reckoned for.
  return StoredText(text.substr(0, TextCharacterOffset(text, StoredCharactersFitting(text, room))));
}

std::string StoredFieldBytes(std::string_view text, std::size_t room) {
  std::string bytes = Utf8ToCp1252(text);
  // Letters differ in stored length, so one letter is dropped from the end at a time and the rest
  // converted again.
  while (bytes.size() > room && !text.empty()) {
    text = text.substr(0, LetterStartAt(text, text.size() - 1));
    bytes = Utf8ToCp1252(text);
  }
  return bytes;
}

Utf8Text TextOfStored(std::string_view stored) {
  if (stored.substr(0, kStoredUtf8.size()) == kStoredUtf8) {
    const std::string_view utf8 = stored.substr(kStoredUtf8.size());
    // Bytes that start with the mark but are not valid UTF-8 are read as Windows-1252, mark
    // included.
    if (IsUtf8(utf8)) return std::string(utf8);
  }
  return Cp1252ToUtf8(stored);
}

std::size_t StoredCharactersFitting(std::string_view text, std::size_t room) {
  if (!StoredAsUtf8(text, Utf8ToCp1252(text))) return std::min(TextCharacterCount(text), room);
  // Without this test the unsigned subtraction below would wrap to a huge offset.
  if (room < kStoredUtf8.size()) return 0;
  // With a room of 10 the mark leaves 7 bytes; in a text of two-byte letters offset 7 falls inside
  // the fourth, so three fit.
  return TextCharacterCount(text.substr(0, LetterStartAt(text, room - kStoredUtf8.size())));
}

// Failure is lasting: after one short read even a smaller one that would fit is refused, so a
// caller can read a whole record and test Ok() once. The position stays put on failure and never
// passes the end, which keeps Remaining() from wrapping.
bool TByteReader::Take(std::size_t count) {
  if (!ok_ || count > Remaining()) {
    ok_ = false;
    return false;
  }
  return true;
}

uint8_t TByteReader::U8() {
  if (!Take(1)) return 0;
  return static_cast<uint8_t>(bytes_[pos_++]);
}

int16_t TByteReader::I16() {
  if (!Take(2)) return 0;
  int16_t v = GetI16(reinterpret_cast<const uint8_t*>(bytes_.data() + pos_));
  pos_ += 2;
  return v;
}

int32_t TByteReader::I32() {
  if (!Take(4)) return 0;
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i)
    u |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
  pos_ += 4;
  return static_cast<int32_t>(u);
}

Extended TByteReader::Ext() {
  if (!Take(10)) return 0;
  Extended v = ReadExtended10(reinterpret_cast<const unsigned char*>(bytes_.data() + pos_));
  pos_ += 10;
  return v;
}

std::string TByteReader::ShortString(std::size_t room) {
  if (!Take(1 + room)) return {};
  std::size_t n = static_cast<uint8_t>(bytes_[pos_]);
  if (n > room) n = room;
  std::string s(bytes_.substr(pos_ + 1, n));
  // Skips the whole room, not just n characters, to land on the next field.
  pos_ += 1 + room;
  return s;
}

// The view points into the reader's block and is valid only as long as that block.
std::string_view TByteReader::Raw(std::size_t count) {
  if (!Take(count)) return {};
  auto v = bytes_.substr(pos_, count);
  pos_ += count;
  return v;
}

int16_t GetI16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

void PutI16(uint8_t* p, int16_t v) {
  auto u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u & 0xFF);
  p[1] = static_cast<uint8_t>(u >> 8);
}

Extended GetExt(const uint8_t* p) { return ReadExtended10(p); }

void PutExt(uint8_t* p, Extended v) { WriteExtended10(p, v); }

bool PutReal48(uint8_t* p, Extended v) {
  // Cleared first, so the early returns below leave the bytes of the value 0; a NaN does too, but
  // gives false.
  std::fill(p, p + 6, uint8_t{0});
  if (v == 0 || std::isnan(v)) return !std::isnan(v);
  const bool negative = v < 0;
  int exponent = 0;
  // frexp gives m in [0.5, 1): v = m * 2^exponent = (2m) * 2^(exponent - 1).
  Extended m = std::frexp(std::fabs(v), &exponent);
  // The leading 1 is implied and not stored. For 10, m is 0.625 and exponent 4, so the fraction is
  // 0.25 * 2^39 = 2^37 and the exponent byte 4 - 1 + 129 = 132.
  uint64_t fraction = static_cast<uint64_t>(std::nearbyint((2 * m - 1) * 0x1p39L));
  if (fraction >> 39) {  // rounded up to the next power of two
    fraction = 0;
    ++exponent;
  }
  int stored = exponent - 1 + 129;
  if (stored < 1) return true;  // underflow: the value 0
  bool inRange = true;
  if (stored > 255 || std::isinf(v)) {
    stored = 255;
    fraction = (uint64_t{1} << 39) - 1;
    inRange = false;
  }
  p[0] = static_cast<uint8_t>(stored);
  for (int i = 0; i < 5; ++i) p[1 + i] = static_cast<uint8_t>((fraction >> (8 * i)) & 0xFF);
  // The fraction stays below 2^39, so this bit is still free for the sign.
  if (negative) p[5] |= 0x80;
  return inRange;
}

Extended GetReal48(const uint8_t* p) {
  if (p[0] == 0) return 0;
  uint64_t fraction = 0;
  for (int i = 0; i < 5; ++i) fraction |= static_cast<uint64_t>(p[1 + i]) << (8 * i);
  // Drops the sign bit, which was read along with the last byte. With exponent byte 132 and
  // fraction 2^37 the next line gives 1.25 * 2^3 = 10.
  fraction &= (uint64_t{1} << 39) - 1;
  Extended v = std::ldexp(1 + static_cast<Extended>(fraction) / 0x1p39L, p[0] - 129);
  return (p[5] & 0x80) ? -v : v;
}

}  // namespace kyv
