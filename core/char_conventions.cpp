// The separators and character sets of the equation language for a decimal
// point or a decimal comma, set once at start-up.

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

void RefreshTables(TCharConventions& c) {
  c.DelimiterTable.fill(false);
  for (char d : c.DelimiterChars) c.DelimiterTable[static_cast<unsigned char>(d)] = true;
  c.OperatorTable.fill(0);
  // The first position wins, as a search of the string finds it.
  for (std::size_t i = c.OperatorChars.size(); i-- > 0;)
    c.OperatorTable[static_cast<unsigned char>(c.OperatorChars[i])] = static_cast<uint8_t>(i + 1);
}

}  // namespace

TCharConventions::TCharConventions() : NameStartLetters("ABCDEFGHIJKLMNOPQRSTUVWXYZ") {
  SetPointConventions(*this);
  NumberStartChars = "0123456789.";
  RefreshTables(*this);
}

TCharConventions Chars;

void SetDecimalSeparator(char separator) {
  bool comma = separator == ',';
  Chars.DecimalSeparator = comma ? ',' : '.';
  Chars.SourceDecimalSeparator = Chars.DecimalSeparator;
  SetPointConventions(Chars);
  if (comma) SetCommaConventions(Chars);
  Chars.NumberStartChars = std::string("0123456789") + Chars.DecimalSeparator;
  RefreshTables(Chars);
}

}  // namespace kyv
