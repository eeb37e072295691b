// Parsing and formatting of 80-bit numbers under the engine's own decimal
// separator, for every window, file and message that shows a value.

#include "core/number_format.h"

#include <locale.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/string_values.h"

namespace kyv {

TNumberFormatState NumberFormat;

namespace {

constexpr std::size_t kTextMax = 255;
// Extended reals carry 18 significant decimal digits faithfully; fixed text
// beyond them is padded with zeros rather than showing binary noise.
constexpr int32_t kSignificantDigits = 18;
// Decimals past this would all fall beyond the 255 characters kept.
constexpr int32_t kMaxFixedDecimals = 300;

// glibc's conversions of long double are correctly rounded, but they follow
// the thread's LC_NUMERIC; the "C" locale object pins the point.
locale_t CLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

class CLocaleScope {
 public:
  CLocaleScope() : saved_(uselocale(CLocale())) {}
  ~CLocaleScope() { uselocale(saved_); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t saved_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Clamps a real to int32 before truncating so that a huge or NaN count never
// reaches an undefined conversion.
int32_t TruncToInt32(Extended v) {
  if (!(v > -2147483648.0L)) return std::numeric_limits<int32_t>::min();
  if (!(v < 2147483647.0L)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

Extended PowerOfTen(int32_t n) { return std::pow(10.0L, static_cast<Extended>(n)); }

// The 18 significant digits of x and its decimal exponent.
struct DecimalDigits {
  bool negative = false;
  char digits[kSignificantDigits] = {};
  int32_t exponent = 0;
};

DecimalDigits Decompose(Extended x) {
  char buf[64];
  {
    CLocaleScope c;
    std::snprintf(buf, sizeof buf, "%.*Le", kSignificantDigits - 1, x);
  }
  DecimalDigits out;
  const char* p = buf;
  if (*p == '-') {
    out.negative = true;
    ++p;
  }
  out.digits[0] = *p++;
  ++p;  // the point
  for (int i = 1; i < kSignificantDigits; ++i) out.digits[i] = *p++;
  ++p;  // 'e'
  out.exponent = static_cast<int32_t>(std::strtol(p, nullptr, 10));
  return out;
}

// The fixed-point text with d decimals; at most kTextMax + 1 characters are
// built, the caller cuts the rest.
std::string FixedText(Extended x, int32_t d) {
  if (d < 0) d = 0;
  if (d > kMaxFixedDecimals) d = kMaxFixedDecimals;
  auto platformFixed = [&] {
    char buf[kMaxFixedDecimals + kSignificantDigits + 8];
    CLocaleScope c;
    std::snprintf(buf, sizeof buf, "%.*Lf", d, x);
    return std::string(buf);
  };
  // When every digit shown is significant the platform's rounding is exact.
  // The binary exponent bounds the decimal one within 1, which settles most
  // values without asking for their digits first.
  const int64_t roughExponent = x == 0 ? 0 : (static_cast<int64_t>(std::ilogb(x)) * 30103) / 100000;
  if (roughExponent + 2 + d <= kSignificantDigits) return platformFixed();
  DecimalDigits dd = Decompose(x);
  if (dd.exponent + 1 + d <= kSignificantDigits) return platformFixed();
  std::string s;
  s.reserve(kTextMax + 1);
  if (dd.negative) s += '-';
  auto digitAt = [&](int32_t i) { return i >= 0 && i < kSignificantDigits ? dd.digits[i] : '0'; };
  if (dd.exponent >= 0) {
    for (int32_t i = 0; i <= dd.exponent && s.size() <= kTextMax; ++i) s += digitAt(i);
  } else {
    s += '0';
  }
  if (d > 0 && s.size() <= kTextMax) {
    s += '.';
    // Decimal k stands for 10^-k, the digit of index exponent + k.
    for (int32_t k = 1; k <= d && s.size() <= kTextMax; ++k) s += digitAt(dd.exponent + k);
  }
  return s;
}

// The exponential text with d + 1 significant digits (2 to 18) and an
// exponent of at least two digits, as "-1.2345E+07".
std::string ExponentialText(Extended x, int32_t d) {
  // With no decimals the mantissa is one digit, rounded like the others
  // (9.6 shows as "1E+01", not a truncated "9E+00").
  int32_t decimals = d == 0 ? 0 : d < 1 ? 1 : d > kSignificantDigits - 1 ? kSignificantDigits - 1 : d;
  char buf[64];
  {
    CLocaleScope c;
    std::snprintf(buf, sizeof buf, "%.*Le", decimals, x);
  }
  std::string s(buf);
  auto e = s.find('e');
  if (e == std::string::npos) return s;  // not a number: the caller replaces it
  s[e] = 'E';
  return s;
}

// The text of a string value: the rounded value indexes the string table.
std::string StringValueText(Extended x) {
  Extended r = std::nearbyint(x);
  int32_t index = 0;
  if (x >= 0 && r <= static_cast<Extended>(StringValueCount())) index = static_cast<int32_t>(r);
  return GetStringValue(index);
}

// Plus or minus 1E3999 stand for infinity; a true infinity reads the same.
bool IsInfiniteMark(Extended x) { return std::fabs(x) == InfiniteValue || std::isinf(x); }
std::string InfinityText(Extended x) { return x < 0 ? "-infinity" : "infinity"; }

// The separator and the length limit hold for every number shown.
void FinishNumberText(std::string& s) {
  if (Chars.DecimalSeparator != '.') {
    auto p = s.find('.');
    if (p != std::string::npos) s[p] = ',';
  }
  if (s.size() > kTextMax) s.resize(kTextMax);
}

void StripLeadingBlanks(std::string& s) {
  auto p = s.find_first_not_of(' ');
  s.erase(0, p == std::string::npos ? s.size() : p);
}

}  // namespace

// ---- Parsing ------------------------------------------------------------

void StrToFloatLocale(std::string_view text, Extended& value, int32_t& errorPos) {
  value = 0;
  // A copy with the first separator as a point, terminated for the platform.
  char small[kTextMax + 2];
  std::string large;
  char* s = small;
  if (text.size() > kTextMax) {
    large.assign(text);
    s = large.data();
  } else {
    std::memcpy(small, text.data(), text.size());
    small[text.size()] = '\0';
  }
  const std::size_t n = text.size();
  if (Chars.DecimalSeparator != '.') {
    if (auto p = text.find(Chars.DecimalSeparator); p != std::string_view::npos) s[p] = '.';
  }

  // The platform's grammar: anything it does not know, trailing blanks
  // included, stops the reading.
  std::size_t i = 0;
  auto fail = [&](std::size_t at) { errorPos = static_cast<int32_t>(at + 1); };
  while (i < n && s[i] == ' ') ++i;
  const std::size_t start = i;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t mantissaDigits = 0;
  bool point = false;
  for (; i < n; ++i) {
    if (IsDigit(s[i]))
      ++mantissaDigits;
    else if (s[i] == '.' && !point)
      point = true;
    else
      break;
  }
  if (mantissaDigits == 0) return fail(i);
  if (i < n && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < n && IsDigit(s[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return fail(i);
  }
  if (i < n) return fail(i);

  // Whole numbers of up to 18 digits are exact in the 64-bit mantissa, so
  // summing the digits gives what the platform's conversion would, faster.
  if (!point && mantissaDigits <= 18 && i == mantissaDigits + start + (s[start] == '+' || s[start] == '-')) {
    uint64_t whole = 0;
    std::size_t k = start;
    const bool negative = s[k] == '-';
    if (s[k] == '+' || s[k] == '-') ++k;
    for (; k < i; ++k) whole = whole * 10 + static_cast<uint64_t>(s[k] - '0');
    value = negative ? -static_cast<Extended>(whole) : static_cast<Extended>(whole);
    errorPos = 0;
    return;
  }

  Extended v = strtold_l(s + start, nullptr, CLocale());
  if (!std::isfinite(v)) return fail(start);
  value = v;
  errorPos = 0;
}

bool TryStrToFloatLocale(std::string_view text, Extended& value) {
  Extended v;
  int32_t errorPos;
  StrToFloatLocale(text, v, errorPos);
  if (errorPos != 0) return false;
  value = v;
  return true;
}

Extended StrToValue(std::string_view text, bool& ok) {
  std::string t;
  t.reserve(text.size() + 1);
  for (char c : text)
    if (c != ' ') t += c;
  if (!t.empty() && t.back() == Chars.DecimalSeparator) t += '0';

  auto startsWithNoCase = [&](std::string_view word) {
    if (t.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      char c = t[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != word[i]) return false;
    }
    return true;
  };
  if (startsWithNoCase("INF")) {
    ok = true;
    return InfiniteValue;
  }
  if (startsWithNoCase("-INF")) {
    ok = true;
    return -InfiniteValue;
  }
  Extended value = EmptyValue;
  ok = TryStrToFloatLocale(t, value);
  return ok ? value : EmptyValue;
}

bool TextReadsBackAs(std::string_view text, Extended value) {
  Extended read = 0;
  int32_t errorPos = 0;
  StrToFloatLocale(text, read, errorPos);
  return errorPos == 0 && read == value;
}

void StrToIntChecked(std::string_view text, int32_t& value, bool& ok) {
  Extended v;
  value = 0;
  ok = TryStrToFloatLocale(text, v);
  if (!ok) return;
  Extended t = std::trunc(v);
  ok = t >= -2147483648.0L && t <= 2147483647.0L;
  if (ok) value = static_cast<int32_t>(t);
}

bool CheckEditValue(const std::string& text, Extended& value, int32_t kind, Extended low,
                    Extended high) {
  std::string_view t(text);
  if (t.size() > kTextMax) t = t.substr(0, kTextMax);
  // An empty box holds no number.
  if (t.empty()) t = " ";
  Extended v;
  int32_t errorPos;
  StrToFloatLocale(t, v, errorPos);
  bool ok = kind >= 0 && errorPos == 0;
  if (ok) {
    switch (kind) {
      case 1:
        ok = v > low;
        break;
      case 2:
        ok = v >= low;
        break;
      case 3:
      case 6:
        ok = v >= low && v <= high;
        break;
      case 4:
        ok = v <= high;
        break;
      case 5:
        ok = v > low && v < high;
        break;
      case 65:
        ok = v >= low && v < high;
        break;
      default:
        break;
    }
  }
  if (!ok) BeepOnce();
  value = ok ? v : 0;
  return ok;
}

// ---- Formatting ---------------------------------------------------------

std::string FormatNumber(int32_t format, Extended x) {
  const int32_t style = FormatStyle(format);
  const int32_t d = FormatDigits(format);
  // The user's own text, shown as stored.
  if (style == kStyleString) return StringValueText(x);
  if (std::isnan(x)) {
    Err.CalcErrorCode = kErrComposed;
    Err.CalcErrorText = "Exception";
    return "NaN";
  }
  if (IsInfiniteMark(x)) return InfinityText(x);
  if (x == 0) x = 0;  // no "-0"
  std::string s = style == kStyleFixed ? FixedText(x, d) : ExponentialText(x, d);
  StripLeadingBlanks(s);
  FinishNumberText(s);
  return s;
}

std::string ExactNumberText(Extended x) {
  char buf[64];
  {
    CLocaleScope c;
    std::snprintf(buf, sizeof buf, "%.20LE", x);
  }
  std::string text = buf;
  if (const auto point = text.find('.'); point != std::string::npos)
    text[point] = Chars.DecimalSeparator;
  return text;
}

std::string FormatValue(int32_t format, Extended x) {
  int32_t style = FormatStyle(format);
  int32_t d = FormatDigits(format);
  if (style != kStyleAutomatic && style != kStyleFixed) return FormatNumber(format, x);
  if (std::isnan(x)) return "NaN";
  if (IsInfiniteMark(x)) return InfinityText(x);
  if (style == kStyleAutomatic) {
    TDisplayFormat f = ChooseAutoFormat(NumberFormat.AutoFormatDigits, x);
    style = f.Style;
    d = f.Digits;
  }
  if (x == 0) x = 0;
  std::string s;
  if (style == kStyleFixed) {
    s = FixedText(x, d);
    if (d > 0 && s.find('.') != std::string::npos) {
      while (!s.empty() && s.back() == '0') s.pop_back();
    }
  } else {
    s = ExponentialText(x, d);
  }
  StripLeadingBlanks(s);
  if (!s.empty() && s.back() == '.') s.pop_back();
  FinishNumberText(s);
  return s;
}

// ln 10 is taken as 2.3025 here: the digit counts the user sees depend on it
// at powers of ten.
TDisplayFormat ChooseAutoFormat(int32_t n, Extended x) {
  if (x == 0) return {kStyleFixed, 2};
  const Extended ax = std::fabs(x);
  if (ax < 1E-6L || !std::isfinite(ax)) return {kStyleExponential, n - 1};
  int32_t d = TruncToInt32(n - std::log(ax) / 2.3025L);
  if (d > n || d < 0) {
    if (ax > PowerOfTen(n))
      d = 0;
    else if (ax > PowerOfTen(n - 1))
      d = n;
  }
  if (ax > 1E6L) return {kStyleExponential, n - 1};
  return {kStyleFixed, d};
}

TDisplayFormat ChooseDisplayFormat(int32_t n, Extended x) {
  if (x == 0) return {kStyleFixed, 2};
  const Extended ax = std::fabs(x);
  if (ax < 1E-8L) return {kStyleExponential, 3};
  int32_t d = TruncToInt32(n - std::log(ax) / 2.3025L);
  if (d > n || d < 0) {
    if (ax > PowerOfTen(n))
      d = 0;
    else if (ax > PowerOfTen(n - 1))
      d = n;
    else
      d = n + 1;
  }
  return {kStyleFixed, d};
}

// ---- Separators ---------------------------------------------------------

bool IsNumberCharAt(int32_t position, std::string_view text) {
  const auto size = static_cast<int32_t>(text.size());
  if (position < 1 || position > size) return false;
  auto signOrDigit = [](char c) { return IsDigit(c) || c == '+' || c == '-'; };
  bool before = position == 1 || signOrDigit(text[position - 2]);
  bool after = position == size || signOrDigit(text[position]) || text[position] == 'E';
  return before && after;
}

void ConvertListSeparators(std::string& text) {
  if (Chars.DecimalSeparator == Chars.SourceDecimalSeparator) return;
  const auto size = static_cast<int32_t>(text.size());
  if (Chars.DecimalSeparator == '.') {
    // Written with a decimal comma: commas inside numbers become points, and
    // the comma-convention separators step back to the point convention.
    for (int32_t p = 1; p <= size; ++p)
      if (text[p - 1] == ',' && IsNumberCharAt(p, text)) text[p - 1] = '.';
    for (char& c : text) {
      if (c == ';')
        c = ',';
      else if (c == ':')
        c = ';';
    }
  } else {
    for (char& c : text) {
      if (c == ';')
        c = ':';
      else if (c == ',')
        c = ';';
    }
    for (int32_t p = 1; p <= size; ++p)
      if (text[p - 1] == '.' && IsNumberCharAt(p, text)) text[p - 1] = ',';
  }
}

// ---- File form ----------------------------------------------------------

static_assert(std::endian::native == std::endian::little && sizeof(Extended) >= 10,
              "the file form is the little-endian x87 extended real");

void WriteExtended10(unsigned char out[10], Extended v) { std::memcpy(out, &v, 10); }

Extended ReadExtended10(const unsigned char in[10]) {
  Extended v;
  std::memset(&v, 0, sizeof v);
  std::memcpy(&v, in, 10);
  return v;
}

}  // namespace kyv
