#pragma once
// The character conventions of the language, settled once at start-up from
// the user's decimal separator and read by every parser instead of the locale.

namespace kyv {

struct TCharConventions {
  // "." or ","; every number shown uses "," when this is not ".".
  char DecimalSeparator = '.';
  // The separator with which the text being read was written.
  char SourceDecimalSeparator = '.';
  // "," with a decimal point, ";" with a decimal comma.
  char ListSeparator = ',';
  // ";" with a decimal point, ":" with a decimal comma.
  char EquationSeparator = ';';
};

extern TCharConventions Chars;

// Sets the separators that follow from a decimal separator ("." or ",").
void SetDecimalSeparator(char separator);

}  // namespace kyv
