// Little-endian bytes of the binary file formats, written and read
// explicitly: integers, 10-byte extended reals and short strings (a length
// byte followed by a fixed room of characters).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/kyv_types.h"

namespace kyv {

// A count or length too large for the field that stores it: what it
// measures (a phrase for a message), its value and the field's largest.
struct TFieldOverflow {
  std::string What;
  int64_t Value = 0;
  int64_t Limit = 0;
};

// The text that refuses to store such a value in `fileName` (message 811).
std::string FieldOverflowText(const std::string& fileName, const TFieldOverflow& overflow);

class TByteWriter {
 public:
  void U8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
  void I16(int16_t v);
  void I32(int32_t v);
  void Ext(Extended v);
  // A length byte and `room` bytes as they stand (engine text goes through
  // StoredText first); a longer text is cut, the unused room is filled with
  // zeros.
  void ShortString(std::string_view text, std::size_t room);
  void Raw(std::string_view bytes) { bytes_.append(bytes); }
  // A count of 0 to `limit` as an int16. A count beyond it is noted instead
  // (NoteOverflow) and 0 written in its place.
  void Count16(int64_t value, std::string_view what, int64_t limit = 32767);
  // A value its field cannot hold: a file that stored it would be refused
  // or read as something else, so the caller writes none of these bytes.
  // The first one noted is kept.
  void NoteOverflow(std::string_view what, int64_t value, int64_t limit);
  const TFieldOverflow* Overflow() const { return overflowed_ ? &overflow_ : nullptr; }

  const std::string& Bytes() const { return bytes_; }
  // The bytes written, handed over without a copy; the writer is then empty.
  std::string Take() { return std::move(bytes_); }
  // Room for this many bytes in all, so that a writer whose size is known
  // roughly in advance grows its block once.
  void Reserve(std::size_t total) { bytes_.reserve(total); }

 private:
  std::string bytes_;
  TFieldOverflow overflow_;
  bool overflowed_ = false;
};

// Reads from a byte block; every read checks the room left, and a read past
// the end leaves Ok() false and gives zeros, so a short file never overruns.
class TByteReader {
 public:
  explicit TByteReader(std::string_view bytes) : bytes_(bytes) {}

  uint8_t U8();
  int16_t I16();
  int32_t I32();
  Extended Ext();
  // A length byte beyond the room is taken as the room.
  std::string ShortString(std::size_t room);
  std::string_view Raw(std::size_t count);

  bool Ok() const { return ok_; }
  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return bytes_.size() - pos_; }

 private:
  bool Take(std::size_t count);
  std::string_view bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// Engine text (UTF-8) as a field of the binary forms stores it: its
// Windows-1252 bytes, or, when it holds a letter Windows-1252 has no byte
// for, the UTF-8 byte-order mark and the text in UTF-8. Older files read as
// before, a letter held as the mark and its code point too.
std::string StoredText(std::string_view text);
// The stored form of as many of the text's characters as fit in `room`
// bytes: what does not fit is left off between letters, never inside one.
std::string StoredTextWithin(std::string_view text, std::size_t room);
// The text a field gives back, of either form.
std::string TextOfStored(std::string_view stored);
// The Windows-1252 bytes of a field that has always held them raw (a letter
// Windows-1252 lacks as the mark and its code point, as earlier builds wrote
// it), as many letters as fit in `room` bytes.
std::string StoredFieldBytes(std::string_view text, std::size_t room);

// How many characters of `text` (from the first) its stored form fits in
// `room` bytes: the limit a refusal gives in the user's terms.
std::size_t StoredCharactersFitting(std::string_view text, std::size_t room);

// The same for a block of fixed offsets (records stored byte for byte).
int16_t GetI16(const uint8_t* p);
void PutI16(uint8_t* p, int16_t v);
Extended GetExt(const uint8_t* p);
void PutExt(uint8_t* p, Extended v);

// The 6-byte real of the plot records and the version numbers: an exponent
// byte (bias 129, 0 for the value 0), then a 39-bit fraction, least
// significant byte first, with the sign in the top bit of the last byte.
// Rounds to the nearest fraction; a magnitude beyond the format's range
// gives false and leaves the largest value of that sign; too small a
// magnitude gives 0.
bool PutReal48(uint8_t* p, Extended v);
Extended GetReal48(const uint8_t* p);

}  // namespace kyv
