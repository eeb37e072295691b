#include "core/char_conventions.h"

namespace kyv {

namespace {

void SetPointConventions(TCharConventions& c) {
  c.ListSeparator = ',';
  c.EquationSeparator = ';';
  c.OperatorChars = std::string{kEndMarker} + ")(,+-=*/" + kUnaryMinusMarker + "^:";
  c.DelimiterChars = std::string(" =+-*/^(){},:;[]") + kUnaryMinusMarker + "\r\"";
  c.ShortDelimiterChars = std::string(" =+-*/^(){},:;") + kUnaryMinusMarker + "\r\"";
  c.NumberChars = "0123456789.E+-";
}

// The comma frees "," for numbers: the list separator becomes ";" and the
// equation separator ":", in the operator and delimiter sets as well.
void SetCommaConventions(TCharConventions& c) {
  c.ListSeparator = ';';
  c.EquationSeparator = ':';
  c.OperatorChars[3] = ';';
  // The ";" becomes ":" first, then the "," becomes ";", which leaves ":"
  // in the set twice: the compiler counts on those positions.
  c.DelimiterChars[c.DelimiterChars.find(';')] = ':';
  c.DelimiterChars[c.DelimiterChars.find(',')] = ';';
  c.NumberChars[c.NumberChars.find('.')] = ',';
}

}  // namespace

TCharConventions::TCharConventions() : NameStartLetters("ABCDEFGHIJKLMNOPQRSTUVWXYZ") {
  SetPointConventions(*this);
  NumberStartChars = "0123456789.";
}

TCharConventions Chars;

void SetDecimalSeparator(char separator) {
  bool comma = separator == ',';
  Chars.DecimalSeparator = comma ? ',' : '.';
  Chars.SourceDecimalSeparator = Chars.DecimalSeparator;
  SetPointConventions(Chars);
  if (comma) SetCommaConventions(Chars);
  Chars.NumberStartChars = std::string("0123456789") + Chars.DecimalSeparator;
}

}  // namespace kyv
