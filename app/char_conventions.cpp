/*
 * Derives the four shared separators from one character; anything but a comma gives the
 * decimal-point set.
 */
#include "app/char_conventions.h"

namespace kyv {

TCharConventions Chars;

void SetDecimalSeparator(char separator) {
  bool comma = separator == ',';
  Chars.DecimalSeparator = comma ? ',' : '.';
  Chars.SourceDecimalSeparator = Chars.DecimalSeparator;
  Chars.ListSeparator = comma ? ';' : ',';
  Chars.EquationSeparator = comma ? ':' : ';';
}

}  // namespace kyv
