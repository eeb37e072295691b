// The value column of kyv-solve: "%.12Lg" text made without printf where that
// is safe, since printing large results cost more than solving them.

#include "tools/value_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kyv {

namespace {

constexpr int kDigits = 12;
// 10^k is exact in long double up to k = 27 (5^27 < 2^64), so the scaling
// below rounds once; beyond that the library converts.
constexpr int kExactPowers = 27;

constexpr long double PowerOfTen(int k) {
  long double p = 1;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}

struct TPowers {
  long double Values[kExactPowers + 1];
};

constexpr TPowers MakePowers() {
  TPowers powers{};
  for (int k = 0; k <= kExactPowers; ++k) powers.Values[k] = PowerOfTen(k);
  return powers;
}

// Built by the compiler: nothing to make at start-up.
constexpr TPowers Powers = MakePowers();

// 10^k for the decades the scaling below can take: exact up to 10^27, and
// beyond within a few units in the last place, far inside the margin that
// DecimalExponent allows.
constexpr int kFirstDecade = -20;
constexpr int kLastDecade = 40;
constexpr long double kDecadeMargin = 1E-15L;

// Each decade's power within the margin above and below it, the bounds
// that DecimalExponent compares with.
struct TDecades {
  long double Above[kLastDecade - kFirstDecade + 1];
  long double Below[kLastDecade - kFirstDecade + 1];
};

constexpr TDecades MakeDecades() {
  TDecades decades{};
  for (int k = kFirstDecade; k <= kLastDecade; ++k) {
    const long double power = k >= 0 ? PowerOfTen(k) : 1 / PowerOfTen(-k);
    decades.Above[k - kFirstDecade] = power * (1 + kDecadeMargin);
    decades.Below[k - kFirstDecade] = power * (1 - kDecadeMargin);
  }
  return decades;
}

constexpr TDecades Decades = MakeDecades();

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

std::size_t Fallback(long double value, char* out, std::size_t size) {
  const int n = std::snprintf(out, size, "%.12Lg", value);
  return n < 0 ? 0 : static_cast<std::size_t>(n);
}

// a * 10^(11 - exponent), rounded once; false when the power is not exact.
bool Scale(long double a, int exponent, long double& scaled) {
  const int k = kDigits - 1 - exponent;
  if (k > kExactPowers || -k > kExactPowers) return false;
  scaled = k >= 0 ? a * Powers.Values[k] : a / Powers.Values[-k];
  return true;
}

// floor(log2(a)) for a normal a > 0, read from its exponent field without
// a library call; a subnormal's reads far below any decade of the table.
int BinaryExponent(long double a) {
  static_assert(std::numeric_limits<long double>::digits == 64,
                "the x87 extended format: 64-bit significand, then sign and exponent");
  uint16_t top;
  std::memcpy(&top, reinterpret_cast<const unsigned char*>(&a) + 8, sizeof top);
  return (top & 0x7FFF) - 16383;
}

// floor(log10(a)) for a finite a > 0, as the logarithm gives it, found
// from the binary exponent and a table: the logarithm cost as much as the
// rest of the conversion. A value within 1E-15 (relative) of a power of
// ten, where only the logarithm can say which side it takes, and one
// outside the table's decades still go through it.
int DecimalExponent(long double a) {
  // floor(log10(a)) is k = floor(b log10 2) or k + 1. b log10 2 comes no
  // nearer a whole number than 3E-5 for any binary exponent b but 0, and
  // the fixed-point factor is off by under 1E-6 over the whole range.
  const int b = BinaryExponent(a);
  const int k = static_cast<int>((static_cast<int64_t>(b) * 1292913986LL) >> 32);
  const int next = k + 1;
  if (next >= kFirstDecade && next <= kLastDecade) {
    if (a >= Decades.Above[next - kFirstDecade]) return next;
    if (a < Decades.Below[next - kFirstDecade]) return k;
  }
  return static_cast<int>(std::floor(std::log10(a)));
}

}  // namespace

std::size_t GeneralValueText(long double value, char* out, std::size_t size) {
  if (size < 40 || !std::isfinite(value) || value == 0) return Fallback(value, out, size);
  const long double a = std::fabs(value);
  int exponent = DecimalExponent(a);
  long double scaled = 0;
  if (!Scale(a, exponent, scaled)) return Fallback(value, out, size);
  // The logarithm may be one off at a power of ten.
  if (scaled < 99999999999.0L) {
    if (!Scale(a, --exponent, scaled)) return Fallback(value, out, size);
  } else if (scaled >= 1000000000000.0L) {
    if (!Scale(a, ++exponent, scaled)) return Fallback(value, out, size);
  }
  // Positive and below 10^13: the conversion truncates as floor would,
  // without the library's call, and a signed one needs no test of the top bit.
  const auto whole = static_cast<int64_t>(scaled);
  // The scaled value is within 2^-24 of the exact one: only a fraction
  // near one half could round the other way.
  const long double fraction = scaled - static_cast<long double>(whole);
  if (std::fabs(fraction - 0.5L) < 1E-6L) return Fallback(value, out, size);
  uint64_t digits = static_cast<uint64_t>(whole) + (fraction > 0.5L ? 1 : 0);
  if (digits >= 1000000000000ULL) {
    digits /= 10;
    ++exponent;
  }
  if (digits < 100000000000ULL || digits >= 1000000000000ULL) return Fallback(value, out, size);

  // Two digits at a time, from the halves of six.
  char d[kDigits];
  const auto high = static_cast<uint32_t>(digits / 1000000);
  const auto low = static_cast<uint32_t>(digits - uint64_t{high} * 1000000);
  uint32_t h = high;
  uint32_t l = low;
  for (int i = 4; i >= 0; i -= 2) {
    std::memcpy(d + i, kDigitPairs + 2 * (h % 100), 2);
    std::memcpy(d + 6 + i, kDigitPairs + 2 * (l % 100), 2);
    h /= 100;
    l /= 100;
  }
  int significant = kDigits;
  while (significant > 1 && d[significant - 1] == '0') --significant;

  std::size_t n = 0;
  if (value < 0) out[n++] = '-';
  if (exponent < -4 || exponent >= kDigits) {
    out[n++] = d[0];
    if (significant > 1) {
      out[n++] = '.';
      std::memcpy(out + n, d + 1, significant - 1);
      n += significant - 1;
    }
    out[n++] = 'e';
    out[n++] = exponent < 0 ? '-' : '+';
    int e = exponent < 0 ? -exponent : exponent;
    char reversed[8];
    int m = 0;
    do {
      reversed[m++] = static_cast<char>('0' + e % 10);
      e /= 10;
    } while (e > 0);
    if (m < 2) reversed[m++] = '0';
    while (m > 0) out[n++] = reversed[--m];
  } else if (exponent >= 0) {
    std::memcpy(out + n, d, exponent + 1);
    n += exponent + 1;
    if (significant > exponent + 1) {
      out[n++] = '.';
      std::memcpy(out + n, d + exponent + 1, significant - exponent - 1);
      n += significant - exponent - 1;
    }
  } else {
    // The exponent is -4 to -1 here: "0." and at most three zeros.
    std::memcpy(out + n, "0.0000", 1 - exponent);
    n += 1 - exponent;
    std::memcpy(out + n, d, significant);
    n += significant;
  }
  out[n] = '\0';
  return n;
}

}  // namespace kyv
