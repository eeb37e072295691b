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

// The sign and exponent field of the x87 extended format, and whether its
// significand has the explicit integer bit set.
static_assert(std::numeric_limits<long double>::digits == 64,
              "the x87 extended format: 64-bit significand, then sign and exponent");
uint16_t SignAndExponent(long double a) {
  uint16_t top;
  std::memcpy(&top, reinterpret_cast<const unsigned char*>(&a) + 8, sizeof top);
  return top;
}
bool HasIntegerBit(long double a) {
  uint64_t significand;
  std::memcpy(&significand, &a, sizeof significand);
  return significand >> 63 != 0;
}

// floor(log10(a)) for a normal a > 0, or one less: found from the binary
// exponent b alone, without the logarithm, which cost as much as the rest
// of the conversion. The decimal one is k = floor(b log10 2) or k + 1, and
// b log10 2 comes no nearer a whole number than 3E-5 for any b but 0, while
// the fixed-point factor is off by under 1E-6 over the whole range. A zero,
// a subnormal, an infinity or a NaN reads far outside the scaled decades.
int LowerDecimalExponent(long double a) {
  const int b = (SignAndExponent(a) & 0x7FFF) - 16383;
  return static_cast<int>((static_cast<int64_t>(b) * 1292913986LL) >> 32);
}

// The integer nearest to `scaled` (0 <= scaled < 2^63) in the x87's
// rounding mode: one store where a conversion that truncates switches the
// mode twice. This file is built without errno for the library's maths, so
// that the call is made in line. In another rounding mode the result is a
// neighbour; the caller's test of its distance sends that to printf.
uint64_t NearestWhole(long double scaled) { return static_cast<uint64_t>(std::llrint(scaled)); }

// The decimal digits of n as byte values 0 to 9, the first digit in the
// lowest byte: halves, pairs and the pairs' digits are split in parallel,
// each division made by a multiply and shift that is exact over its range.
// Eight digits of n < 10^8:
inline uint64_t EightDigits(uint32_t n) {
  const uint64_t fours = (n / 10000) | (uint64_t{n % 10000} << 32);
  const uint64_t highPairs = ((fours * 10486) >> 20) & ((0x7FULL << 32) | 0x7F);
  const uint64_t pairs = ((fours - 100 * highPairs) << 16) + highPairs;
  uint64_t digits =
      ((pairs * 103) >> 10) & ((0xFULL << 48) | (0xFULL << 32) | (0xFULL << 16) | 0xF);
  digits += (pairs - 10 * digits) << 8;
  return digits;
}
// and four of n < 10^4.
inline uint32_t FourDigits(uint32_t n) {
  const uint32_t highPair = (n * 5243) >> 19;
  const uint32_t pairs = ((n - 100 * highPair) << 16) | highPair;
  uint32_t digits = ((pairs * 103) >> 10) & 0x000F000F;
  digits |= (pairs - 10 * digits) << 8;
  return digits;
}

constexpr uint64_t kZeros = 0x3030303030303030ULL;

}  // namespace

std::size_t GeneralValueText(long double value, char* out, std::size_t size) {
  // The formats no arithmetic makes (an exponent without the integer bit)
  // are left to printf, as are the values outside the exact powers' reach.
  const unsigned top = SignAndExponent(value);
  if (size < 40 || !HasIntegerBit(value)) return Fallback(value, out, size);
  const long double a = std::fabs(value);
  // 10^exponent <= 2^b <= a here, so that the scaled value is at least
  // 10^11; at 10^12 or above the exponent was the one below the decimal one.
  int exponent = LowerDecimalExponent(a);
  long double scaled = 0;
  if (!Scale(a, exponent, scaled)) return Fallback(value, out, size);
  if (scaled >= 1000000000000.0L && !Scale(a, ++exponent, scaled)) return Fallback(value, out, size);
  // Below 10^12 here. The scaled value is within 2^-24 of the exact one:
  // only a value near one half from its nearest whole number could round
  // the other way. The difference is exact, and at most one half for the
  // nearest whole number, so any other answer is sent to printf as well.
  uint64_t digits = NearestWhole(scaled);
  if (0.5L - std::fabs(scaled - static_cast<long double>(digits)) < 1E-6L)
    return Fallback(value, out, size);
  if (digits >= 1000000000000ULL) {
    digits /= 10;
    ++exponent;
  }
  if (digits < 100000000000ULL || digits >= 1000000000000ULL) return Fallback(value, out, size);

  // The twelve digits as text in d[0..11], with sixteen bytes of room
  // after them, so that they are copied in fixed widths.
  const auto high = static_cast<uint32_t>(digits / 100000000);
  const uint32_t highDigits = FourDigits(high);
  const uint64_t lowDigits = EightDigits(static_cast<uint32_t>(digits - uint64_t{high} * 100000000));
  char d[32];
  const uint32_t highText = highDigits + static_cast<uint32_t>(kZeros);
  const uint64_t lowText = lowDigits + kZeros;
  std::memcpy(d, &highText, 4);
  std::memcpy(d + 4, &lowText, 8);
  std::memcpy(d + 12, &kZeros, 8);
  std::memcpy(d + 20, &kZeros, 8);
  // The zero digits at the end are the zero bytes at the top of the words;
  // the first digit is not zero, so the high word has a digit that is not.
  const int trailing = lowDigits != 0 ? __builtin_clzll(lowDigits) / 8
                                      : 8 + __builtin_clz(highDigits) / 8;
  const int significant = kDigits - trailing;

  // Each piece is copied sixteen bytes wide and the next written over what
  // passed its end: the text ends at most at out[30], inside the room of 40.
  std::size_t n = 0;
  if (top & 0x8000u) out[n++] = '-';
  if (exponent < -4 || exponent >= kDigits) {
    out[n] = d[0];
    out[n + 1] = '.';
    std::memcpy(out + n + 2, d + 1, 16);
    n += significant > 1 ? static_cast<std::size_t>(significant) + 1 : 1;
    // "e", the sign and two digits: the exact powers keep the exponent
    // within 11 + 27.
    static_assert(kDigits - 1 + kExactPowers < 100);
    const int e = exponent < 0 ? -exponent : exponent;
    uint16_t pair;
    std::memcpy(&pair, kDigitPairs + 2 * e, 2);
    // In the order of the bytes of this little-endian machine.
    const uint32_t suffix =
        uint32_t{'e'} | (exponent < 0 ? uint32_t{'-'} : uint32_t{'+'}) << 8 | uint32_t{pair} << 16;
    std::memcpy(out + n, &suffix, 4);
    n += 4;
  } else if (exponent >= 0) {
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    std::memcpy(out + n, d, 16);
    out[n + whole] = '.';
    std::memcpy(out + n + whole + 1, d + whole, 16);
    n += significant > static_cast<int>(whole) ? static_cast<std::size_t>(significant) + 1 : whole;
  } else {
    // The exponent is -4 to -1 here: "0." and at most three zeros.
    std::memcpy(out + n, "0.000000", 8);
    const auto lead = static_cast<std::size_t>(1 - exponent);
    std::memcpy(out + n + lead, d, 16);
    n += lead + static_cast<std::size_t>(significant);
  }
  out[n] = '\0';
  return n;
}

}  // namespace kyv
