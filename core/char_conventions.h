// The character conventions of the language, settled once at start-up from
// the user's decimal separator and read by every parser instead of the locale.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kyv {

// Marker bytes that the compiler puts into rewritten equation text: two
// bytes that never occur in UTF-8 (an overlong form's first byte), so that
// no letter a user types is taken for one; below 196, where the compiler's
// function codes begin.
inline constexpr char kEndMarker = '\xC1';
inline constexpr char kUnaryMinusMarker = '\xC0';

struct TCharConventions {
  // "." or ","; every number shown uses "," when this is not ".".
  char DecimalSeparator = '.';
  // The separator with which the text being read was written.
  char SourceDecimalSeparator = '.';
  // "," with a decimal point, ";" with a decimal comma.
  char ListSeparator = ',';
  // ";" with a decimal point, ":" with a decimal comma.
  char EquationSeparator = ';';

  // The position of a character (1-based) is its operator code:
  // OperatorChars[k - 1] is the character of operator k.
  std::string OperatorChars;
  // Characters that end a name.
  std::string DelimiterChars;
  // DelimiterChars without the brackets "[" and "]".
  std::string ShortDelimiterChars;
  // Characters allowed in a number, and those a number may begin with.
  std::string NumberChars;
  std::string NumberStartChars;
  // Letters a name may begin with ("@" is added only while a CALL is compiled).
  std::string NameStartLetters;
  // "i" or "j" (the Complex preference); "<" introduces a polar angle.
  char ImaginaryUnit = 'i';
  char PolarAngleChar = '<';

  // The sets above as lookups by character, for the compiler's inner loops;
  // SetDecimalSeparator keeps them in step with the strings.
  std::array<bool, 256> DelimiterTable{};
  std::array<uint8_t, 256> OperatorTable{};  // the operator code, 0 for none

  TCharConventions();

  bool IsDelimiter(char c) const { return DelimiterTable[static_cast<unsigned char>(c)]; }
  int32_t OperatorCode(char c) const { return OperatorTable[static_cast<unsigned char>(c)]; }
};

extern TCharConventions Chars;

// Sets the separators and character sets that follow from a decimal
// separator: a comma gives the comma conventions, anything else the point's.
void SetDecimalSeparator(char separator);

}  // namespace kyv
