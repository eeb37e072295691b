// Numbers typed by the user turned into values, and values turned into the
// text the windows show, under the engine's own decimal separator (never the
// process locale). Values up to 1E3999, and EmptyValue, lie beyond the range
// of a double: every step here works on the 80-bit extended real.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/kyv_types.h"

namespace kyv {

struct TNumberFormatState {
  // Significant digits of the automatic style; a report may raise it while
  // it formats and must restore it.
  int32_t AutoFormatDigits = 4;
};

extern TNumberFormatState NumberFormat;

// Display styles, the low byte of a format word.
inline constexpr int32_t kStyleFixed = 1;        // digits = decimals
inline constexpr int32_t kStyleExponential = 2;  // digits = decimals of the mantissa
inline constexpr int32_t kStyleAutomatic = 3;    // digits ignored
inline constexpr int32_t kStyleString = 4;       // the value indexes the string table

struct TDisplayFormat {
  int32_t Style = kStyleAutomatic;
  int32_t Digits = 0;
};

// A format word holds the style in its low byte and the signed 16-bit digit
// count in the next 16 bits, as variables and table columns store it.
inline constexpr int32_t PackDisplayFormat(int32_t style, int32_t digits) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(digits)) << 8) |
                              static_cast<uint8_t>(style));
}
inline constexpr int32_t PackDisplayFormat(TDisplayFormat f) {
  return PackDisplayFormat(f.Style, f.Digits);
}
inline constexpr int32_t FormatStyle(int32_t word) { return word & 0xFF; }
inline constexpr int32_t FormatDigits(int32_t word) {
  return static_cast<int16_t>(static_cast<uint16_t>((static_cast<uint32_t>(word) >> 8) & 0xFFFF));
}
inline constexpr TDisplayFormat UnpackDisplayFormat(int32_t word) {
  return {FormatStyle(word), FormatDigits(word)};
}

// ---- Parsing ------------------------------------------------------------

// Reads leading blanks, an optional sign, digits with at most one point and
// an optional exponent; the first DecimalSeparator counts as the point.
// errorPos is 0 on success, else the 1-based position of the first character
// that could not be read (one past the end when the text stops too early);
// value is then 0. A value too large for the extended real fails at the
// number's first character.
void StrToFloatLocale(std::string_view text, Extended& value, int32_t& errorPos);

// True with the value on success; false leaves value untouched.
bool TryStrToFloatLocale(std::string_view text, Extended& value);

// The parser for typed values: blanks anywhere are ignored, a trailing
// separator reads as ".0", a text beginning "INF" or "-INF" is plus or minus
// 1E3999. Failure gives EmptyValue and ok false.
Extended StrToValue(std::string_view text, bool& ok);

// The text reads, as a whole, as exactly this value.
bool TextReadsBackAs(std::string_view text, Extended value);

// Reads a real and truncates it toward zero; a text that is no number or a
// value outside int32 gives ok false and 0.
void StrToIntChecked(std::string_view text, int32_t& value, bool& ok);

// The engine half of reading a number from an edit box: converts the text and
// checks it against a range kind (0 any; 1 > low; 2 >= low; 3 and 6
// low..high; 4 <= high; 5 strictly between; 65 low <= v < high; below 0
// always refused). A refusal beeps and gives false with value 0; the window
// then focuses the box and selects its text.
bool CheckEditValue(const std::string& text, Extended& value, int32_t kind, Extended low,
                    Extended high);

// ---- Formatting ---------------------------------------------------------

// The style and digits exactly as the word gives them: style 1 fixed, 4 a
// string value, anything else exponential.
std::string FormatNumber(int32_t format, Extended x);

// The exponential text with the 21 significant digits that read back as
// exactly x ("2.77777777777777777778E-01"); the display formats keep 18.
std::string ExactNumberText(Extended x);

// For display: the automatic style is resolved and fixed notation loses its
// trailing zeros.
std::string FormatValue(int32_t format, Extended x);

// The automatic style for n significant digits.
TDisplayFormat ChooseAutoFormat(int32_t n, Extended x);

// The variant for plot axis labels and the bounds of value checks: never
// switches to exponential for large values.
TDisplayFormat ChooseDisplayFormat(int32_t n, Extended x);

// ---- Separators ---------------------------------------------------------

// Converts a text written under Chars.SourceDecimalSeparator to the current
// convention of decimal, list and equation separators, strings and comments
// included.
void ConvertListSeparators(std::string& text);

// Whether the separator at the 1-based position belongs to a number.
bool IsNumberCharAt(int32_t position, std::string_view text);

// ---- File form ----------------------------------------------------------

// The 10-byte extended real of the file formats: the significant bytes of
// the x86-64 long double, so that EmptyValue and 1E3999 survive bit for bit.
void WriteExtended10(unsigned char out[10], Extended v);
Extended ReadExtended10(const unsigned char in[10]);

}  // namespace kyv
