/*
 * Checks how extended reals become display text, are read back from text, are rewritten between
 * the decimal-point and decimal-comma conventions, and are stored as ten bytes. The functions
 * under test read global settings (the decimal separator, the automatic digit count, the table of
 * stored strings) and report some failures through Err, so the fixture resets these around each
 * test. A test that needs another separator sets it just before the calls that depend on it.
 * EmptyValue and InfiniteValue recur in the formatting, parsing and file tests because each of
 * these paths has to keep them recognisable.
 */
#include "core/number_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/string_values.h"
#include "tests/support/fake_user_interface.h"

namespace kyv {
namespace {

// The reset runs on both sides of a test: before it, so that nothing left by other tests counts,
// and after it, so that a decimal comma or a pending error does not leak onward.
class NumberFormatTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    ClearError();
    Err.CancelRequested = false;
    SetDecimalSeparator('.');
    // The expected texts of the automatic style rest on these four digits, as in 3.14159265 shown
    // as "3.142".
    NumberFormat.AutoFormatDigits = 4;
    // Stored strings get their index from this table, so the index 2 expected by the string-style
    // test holds only after a reset.
    ResetStringValueTable();
  }
};

// Replaces the first point only, which is enough because a formatted number has one at most; a
// text without a point, such as "infinity", comes back unchanged.
std::string WithComma(std::string s) {
  if (auto p = s.find('.'); p != std::string::npos) s[p] = ',';
  return s;
}

// ---- Formatting ---------------------------------------------------------

struct ValueCase {
  Extended x;
  const char* text;
};

TEST_F(NumberFormatTest, AutomaticStyleUnderBothSeparators) {
  // The rows sit on both sides of the change of style: 1000000 is still written out while 1000001
  // turns exponential, and 1.5E-6 is written out while 5E-7 is not. Four digits limit the
  // decimals, not the whole part, so 123456.7 gives "123457". Negative zero loses its sign here.
  const ValueCase cases[] = {
      {2.5L, "2.5"},
      {-2.5L, "-2.5"},
      {3.14159265L, "3.142"},
      {1234.5678L, "1235"},
      {123456.7L, "123457"},
      {999999.4L, "999999"},
      {1E6L, "1000000"},
      {1000001.0L, "1.000E+06"},
      {100.0L, "100"},
      {0.0L, "0"},
      {-0.0L, "0"},
      {0.001L, "0.001"},
      {1.5E-6L, "0.0000015"},
      {1E7L, "1.000E+07"},
      {1E-7L, "1.000E-07"},
      {5E-7L, "5.000E-07"},
      {EmptyValue, "9.990E+3998"},
      {InfiniteValue, "infinity"},
      {-InfiniteValue, "-infinity"},
  };
  const int32_t automatic = PackDisplayFormat(kStyleAutomatic, 0);
  for (const auto& c : cases) {
    SetDecimalSeparator('.');
    EXPECT_EQ(FormatValue(automatic, c.x), c.text) << "point, " << c.text;
    SetDecimalSeparator(',');
    EXPECT_EQ(FormatValue(automatic, c.x), WithComma(c.text)) << "comma, " << c.text;
  }
  // Showing the empty and infinite marks is no error, so the whole table must leave the record
  // untouched.
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

TEST_F(NumberFormatTest, AutomaticStyleFollowsAutoFormatDigits) {
  NumberFormat.AutoFormatDigits = 5;
  // The 7 packed here must have no effect: with AutoFormatDigits at 5, pi gets four decimals,
  // "3.1416", and 2E7 a mantissa of five digits.
  const int32_t automatic = PackDisplayFormat(kStyleAutomatic, 7);  // digits ignored
  EXPECT_EQ(FormatValue(automatic, 3.14159265L), "3.1416");
  EXPECT_EQ(FormatValue(automatic, 2E7L), "2.0000E+07");
}

struct NumberCase {
  int32_t style;
  int32_t digits;
  Extended x;
  const char* text;
};

TEST_F(NumberFormatTest, FormatNumberUsesStyleAndDigitsAsGiven) {
  // FormatNumber keeps trailing zeros, unlike FormatValue. Digits count places after the point, so
  // exponential with 4 gives "1.5000E+300". Out-of-range counts are limited, not refused: fixed
  // with -1 acts as 0, exponential with 30 stops at 17 places, and exponential with -5 still shows
  // one place, where the tie 1.25 goes to the even "1.2E+01".
  const NumberCase cases[] = {
      {kStyleFixed, 2, 100.0L, "100.00"},
      {kStyleFixed, 0, 100.0L, "100"},
      {kStyleFixed, 3, -0.0625L, "-0.062"},  // exact tie, rounded to even
      {kStyleFixed, -1, 2.4L, "2"},
      {kStyleExponential, 4, 1.5E300L, "1.5000E+300"},
      {kStyleExponential, 2, 1E5L, "1.00E+05"},
      {kStyleExponential, 3, -0.000125L, "-1.250E-04"},
      {kStyleExponential, 1, 1E3998L, "1.0E+3998"},
      {kStyleExponential, 0, 1234.5L, "1E+03"},
      {kStyleExponential, 0, 1960.0L, "2E+03"},
      // One digit of mantissa, rounded as a display should be.
      {kStyleExponential, 0, 9.6L, "1E+01"},
      {kStyleExponential, 0, 9.96L, "1E+01"},
      {kStyleExponential, 0, -3E-20L, "-3E-20"},
      // At most 18 significant digits, at least 2.
      {kStyleExponential, 30, 1.0L / 3, "3.33333333333333333E-01"},
      {kStyleExponential, -5, 12.5L, "1.2E+01"},
      // Every style that is not fixed or a string is exponential.
      {kStyleAutomatic, 2, 12.5L, "1.25E+01"},
      {0, 2, 12.5L, "1.25E+01"},
      {kStyleFixed, 2, InfiniteValue, "infinity"},
      {kStyleExponential, 2, -InfiniteValue, "-infinity"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatNumber(PackDisplayFormat(c.style, c.digits), c.x), c.text)
        << "style " << c.style << " digits " << c.digits << " -> " << c.text;

  // The comma replaces the point in both the fixed and the exponential form; no thousands
  // separator appears, so -1234.5 stays unambiguous as "-1234,50".
  SetDecimalSeparator(',');
  EXPECT_EQ(FormatNumber(PackDisplayFormat(kStyleExponential, 4), 1.5E300L), "1,5000E+300");
  EXPECT_EQ(FormatNumber(PackDisplayFormat(kStyleFixed, 2), -1234.5L), "-1234,50");
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

TEST_F(NumberFormatTest, FixedTextBeyondEighteenDigitsIsPaddedNotNoise) {
  const int32_t fixed2 = PackDisplayFormat(kStyleFixed, 2);
  // 1E30 is not exact in binary; its exact expansion ends in stray digits.
  EXPECT_EQ(FormatNumber(fixed2, 1E30L), "1000000000000000000000000000000.00");
  EXPECT_EQ(FormatNumber(PackDisplayFormat(kStyleFixed, 20), 0.1L), "0.10000000000000000000");
  EXPECT_EQ(FormatNumber(PackDisplayFormat(kStyleFixed, 21), 1.0L / 3), "0.333333333333333333000");
  // The number has 21 digits before the point. The first 18 are kept and rounded,
  // 123456789012345678|901 becoming ...679, and zeros fill the rest.
  EXPECT_EQ(FormatNumber(fixed2, 123456789012345678901.0L), "123456789012345679000.00");

  // A text longer than 255 characters is cut.
  std::string empty = FormatNumber(fixed2, EmptyValue);
  // Written out, 9.99E3998 has 3999 digits before the point, so the cut at 255 falls inside the
  // whole part.
  EXPECT_EQ(empty.size(), 255u);
  EXPECT_EQ(empty.substr(0, 6), "999000");
  // Dropping trailing zeros must not touch this text: with the point cut off, its zeros belong to
  // the whole number.
  EXPECT_EQ(FormatValue(fixed2, EmptyValue), empty);
}

TEST_F(NumberFormatTest, FormatValueDropsTrailingZerosOfFixedOnly) {
  // Zeros are dropped only behind a point, and the point goes with them: "100.00" becomes "100",
  // yet "100" with no decimals keeps its zeros. The sign is kept even when nothing else is left,
  // so -0.0004 at three places goes from "-0.000" to "-0". An exponential mantissa keeps its
  // zeros.
  const NumberCase cases[] = {
      {kStyleFixed, 2, 100.0L, "100"},
      {kStyleFixed, 0, 100.0L, "100"},
      {kStyleFixed, 4, 2.5L, "2.5"},
      {kStyleFixed, 3, -0.0004L, "-0"},
      {kStyleFixed, 2, 0.0L, "0"},
      {kStyleFixed, 2, 1E30L, "1000000000000000000000000000000"},
      {kStyleExponential, 3, 1E7L, "1.000E+07"},
      {kStyleExponential, 0, 1960.0L, "2E+03"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatValue(PackDisplayFormat(c.style, c.digits), c.x), c.text)
        << "style " << c.style << " digits " << c.digits << " -> " << c.text;
}

TEST_F(NumberFormatTest, StringStyleShowsTheStoredText) {
  int32_t index = StoreStringValue("R134a.txt");
  ASSERT_EQ(index, 2);
  // The comma is set to show that a stored text is returned as it stands: the point in "R134a.txt"
  // must not be converted.
  SetDecimalSeparator(',');
  const int32_t str = PackDisplayFormat(kStyleString, 0);
  EXPECT_EQ(FormatNumber(str, 2.2L), "R134a.txt");
  EXPECT_EQ(FormatValue(str, 1.8L), "R134a.txt");
  EXPECT_EQ(FormatNumber(str, 1.0L), "??");
  EXPECT_EQ(Err.CalcErrorCode, 0);

  for (Extended bad : {-1.0L, 0.0L, 3.0L, EmptyValue}) {
    // Cleared in each round, so that every bad index has to raise error 302 by itself and not
    // inherit it from the one before.
    ClearError();
    EXPECT_EQ(FormatNumber(str, bad), "??") << static_cast<double>(bad);
    EXPECT_EQ(Err.CalcErrorCode, 302);
    EXPECT_EQ(Err.CalcErrorText.substr(0, 29), "String index range error.  Th");
  }
}

TEST_F(NumberFormatTest, NotANumberShowsNaN) {
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  // The automatic style has to come first: it shows NaN without an error, whereas the fixed style
  // also records error 100, which would spoil the check for 0.
  EXPECT_EQ(FormatValue(PackDisplayFormat(kStyleAutomatic, 0), nan), "NaN");
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(FormatNumber(PackDisplayFormat(kStyleFixed, 2), nan), "NaN");
  EXPECT_EQ(Err.CalcErrorCode, 100);
  EXPECT_EQ(Err.CalcErrorText, "Exception");
}

TEST_F(NumberFormatTest, FormatWordPacksStyleAndSignedDigits) {
  EXPECT_EQ(PackDisplayFormat(kStyleFixed, 4), 0x0401);
  // The style takes the low byte and the digits the 16 bits above it in two's complement: -3 is
  // FFFD, and with style 2 below it the word is FFFD02. Unpacking must extend the sign again to
  // get -3 back and not 65533.
  EXPECT_EQ(PackDisplayFormat(kStyleExponential, -3), 0xFFFD02);
  EXPECT_EQ(FormatStyle(0xFFFD02), kStyleExponential);
  EXPECT_EQ(FormatDigits(0xFFFD02), -3);
  TDisplayFormat f = UnpackDisplayFormat(PackDisplayFormat(kStyleString, 32767));
  EXPECT_EQ(f.Style, kStyleString);
  EXPECT_EQ(f.Digits, 32767);
}

struct ChoiceCase {
  Extended x;
  int32_t style;
  int32_t digits;
};

TEST_F(NumberFormatTest, ChooseAutoFormat) {
  // The decimals are what the four digits leave after the whole part: 2.5 leaves 3, 100 leaves 1
  // and -1234.5678 none, and the count stays at 0 for 123456.7. The size of the number decides,
  // not its sign. The exponential rows get 3, one digit standing before the point.
  const ChoiceCase cases[] = {
      {0.0L, kStyleFixed, 2},       {2.5L, kStyleFixed, 3},
      {100.0L, kStyleFixed, 1},     {-1234.5678L, kStyleFixed, 0},
      {123456.7L, kStyleFixed, 0},  {0.001L, kStyleFixed, 7},
      {1.5E-6L, kStyleFixed, 9},    {9E-7L, kStyleExponential, 3},
      {2E6L, kStyleExponential, 3}, {-InfiniteValue, kStyleExponential, 3},
  };
  for (const auto& c : cases) {
    TDisplayFormat f = ChooseAutoFormat(4, c.x);
    EXPECT_EQ(f.Style, c.style) << static_cast<double>(c.x);
    EXPECT_EQ(f.Digits, c.digits) << static_cast<double>(c.x);
  }
}

TEST_F(NumberFormatTest, ChooseDisplayFormat) {
  // This choice keeps the fixed style over a wider range than ChooseAutoFormat: 2E-7 and 1E7 stay
  // fixed here, and so does InfiniteValue, which the other makes exponential.
  const ChoiceCase cases[] = {
      {0.0L, kStyleFixed, 2},      {5E-9L, kStyleExponential, 3},   {2E-7L, kStyleFixed, 5},
      {2.5L, kStyleFixed, 3},      {0.001L, kStyleFixed, 5},        {1E7L, kStyleFixed, 0},
      {-12345.0L, kStyleFixed, 0}, {InfiniteValue, kStyleFixed, 0},
  };
  for (const auto& c : cases) {
    TDisplayFormat f = ChooseDisplayFormat(4, c.x);
    EXPECT_EQ(f.Style, c.style) << static_cast<double>(c.x);
    EXPECT_EQ(f.Digits, c.digits) << static_cast<double>(c.x);
  }
}

// ---- Parsing ------------------------------------------------------------

struct ParseCase {
  const char* text;
  // Counted from 1, so that 0 can stand for success.
  int32_t errorPos;
  Extended value;  // when errorPos is 0
};

void ExpectParses(const ParseCase& c) {
  // Both results start at values that no case expects, so a parser that leaves one of them unset
  // fails the test.
  Extended v = -7;
  int32_t pos = -1;
  StrToFloatLocale(c.text, v, pos);
  EXPECT_EQ(pos, c.errorPos) << '"' << c.text << '"';
  if (c.errorPos == 0)
    EXPECT_TRUE(v == c.value) << '"' << c.text << "\" read as " << static_cast<double>(v);
  else
    EXPECT_TRUE(v == 0) << '"' << c.text << '"';
}

TEST_F(NumberFormatTest, StrToFloatLocaleGrammarAndErrorPosition) {
  // Leading spaces are skipped but still count in the position, and a text that ends too early
  // reports the place after its last character: three spaces give 4, "1e" gives 3. A trailing
  // space or a leading tab is refused. A number too large is reported at its first character,
  // hence 3 for "  1E5000". Words for infinity and hexadecimal are not accepted at this level.
  const ParseCase cases[] = {
      {"1.5", 0, 1.5L},
      {"  -2.5e3", 0, -2500.0L},
      {"+.5", 0, 0.5L},
      {"5.", 0, 5.0L},
      {"0.1", 0, 0.1L},
      {"1E-4000", 0, 1E-4000L},
      {"1E3999", 0, InfiniteValue},
      {"-1e+3999", 0, -InfiniteValue},
      {"9.99E3998", 0, EmptyValue},
      {"123456789012345678901234567890", 0, 123456789012345678901234567890.0L},
      {"", 1, 0},
      {"   ", 4, 0},
      {"1.5 ", 4, 0},
      {"\t1", 1, 0},
      {"abc", 1, 0},
      {"inf", 1, 0},
      {"-infinity", 2, 0},
      {"nan", 1, 0},
      {"0x10", 2, 0},
      {"1,5", 2, 0},
      {"1.2.3", 4, 0},
      {"+", 2, 0},
      {".", 2, 0},
      {"1e", 3, 0},
      {"1e+", 4, 0},
      {"1e5.", 4, 0},
      {"--1", 2, 0},
      {"  1E5000", 3, 0},  // does not fit an extended real
  };
  for (const auto& c : cases) ExpectParses(c);
}

// Whole numbers take a shorter road than the platform's conversion; both
// must give the same bits, the sign of zero included.
TEST_F(NumberFormatTest, WholeNumbersReadExactlyAsThePlatformReadsThem) {
  // The lengths run from one digit to the twenty of 18446744073709551616, which is 2 to the 64th
  // and no longer fits an unsigned 64-bit integer.
  for (const char* text : {"0", "-0", "+7", "007", "-42", "999999999999999999",
                           "1234567890123456789", "18446744073709551616", " 12"}) {
    Extended value = 1;
    int32_t errorPos = -1;
    StrToFloatLocale(text, value, errorPos);
    const Extended expected = std::strtold(text, nullptr);
    EXPECT_EQ(errorPos, 0) << text;
    // Bytes are compared because == takes -0 and 0 as equal. Only ten of them hold the value; the
    // rest of the variable's storage is padding with no defined content.
    EXPECT_EQ(std::memcmp(&value, &expected, 10), 0) << text;
  }
}

TEST_F(NumberFormatTest, StrToFloatLocaleUnderDecimalComma) {
  SetDecimalSeparator(',');
  // Under a decimal comma the point is still accepted as a decimal mark, but a number may hold
  // only one mark of either kind: "1,5.5" fails at its second one, position 4.
  const ParseCase cases[] = {
      {"1,5", 0, 1.5L}, {"1.5", 0, 1.5L}, {"-2,5E-3", 0, -0.0025L},
      {"1,5,5", 4, 0},  {"1,5.5", 4, 0},  {"1;5", 2, 0},
  };
  for (const auto& c : cases) ExpectParses(c);
}

TEST_F(NumberFormatTest, TryStrToFloatLocaleLeavesValueOnFailure) {
  // A failed try must keep the 42, whereas StrToFloatLocale sets its result to 0 on failure.
  Extended v = 42;
  EXPECT_FALSE(TryStrToFloatLocale("4 2", v));
  EXPECT_TRUE(v == 42);
  EXPECT_TRUE(TryStrToFloatLocale("-3.25", v));
  EXPECT_TRUE(v == -3.25L);
}

struct ValueParseCase {
  const char* text;
  bool ok;
  Extended value;
};

TEST_F(NumberFormatTest, StrToValue) {
  // StrToValue is more lenient than StrToFloatLocale: spaces are dropped wherever they stand, so "
  // 1 2 " reads as 12, and "inFoo" passes for infinity, as its ending is not checked. A minus may
  // precede infinity but a plus may not. A refused text returns EmptyValue.
  const ValueParseCase comma[] = {
      {"1,5", true, 1.5L},
      {"1.5", true, 1.5L},
      {"2,", true, 2.0L},
      {" 1 2 ", true, 12.0L},
      {"- 4 , 25", true, -4.25L},
      {"-inf", true, -InfiniteValue},
      {"INFINITY", true, InfiniteValue},
      {"inFoo", true, InfiniteValue},
      {"+inf", false, EmptyValue},
      {"", false, EmptyValue},
      {"  ", false, EmptyValue},
      {"1,5,5", false, EmptyValue},
      {"12a", false, EmptyValue},
  };
  SetDecimalSeparator(',');
  for (const auto& c : comma) {
    // Starts as the opposite of the expected answer, so a call that never sets it is caught.
    bool ok = !c.ok;
    Extended v = StrToValue(c.text, ok);
    EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
    EXPECT_TRUE(v == c.value) << '"' << c.text << "\" read as " << static_cast<double>(v);
  }

  SetDecimalSeparator('.');
  // The last row reads the number that is EmptyValue itself and succeeds, so a caller has to test
  // ok and not compare the result with EmptyValue.
  const ValueParseCase point[] = {
      {"3.", true, 3.0L},
      {"1,5", false, EmptyValue},
      {"9.99E3998", true, EmptyValue},
  };
  for (const auto& c : point) {
    bool ok = !c.ok;
    Extended v = StrToValue(c.text, ok);
    EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
    EXPECT_TRUE(v == c.value) << '"' << c.text << '"';
  }
}

TEST_F(NumberFormatTest, StrToIntCheckedTruncatesAndRefusesOverflow) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // The fraction is cut towards zero before the range is checked, so -2147483648.7 still fits
  // while -2147483649 does not. The lowest integer is written as a subtraction because 2147483648
  // alone does not fit a 32-bit int. A refused text gives 0.
  const Case cases[] = {
      {"12.9", true, 12},
      {"-12.9", true, -12},
      {"2147483647", true, 2147483647},
      {"-2147483648.7", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"1E3999", false, 0},
      {"7x", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    int32_t v = 99;
    bool ok = !c.ok;
    StrToIntChecked(c.text, v, ok);
    EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
  }
}

TEST_F(NumberFormatTest, CheckEditValueRangeKinds) {
  testing::FakeUserInterface ui;
  struct Case {
    const char* text;
    int32_t kind;
    Extended low, high;
    bool ok;
  };
  // Kind 0 takes any number, 1 only those above zero, and 2 zero as well. The others compare with
  // low and high: for 0 to 1, kind 4 admits 1, kind 5 refuses 0, and kind 65 admits 0 but refuses
  // 1. Kind -1 refuses even a 3 between 0 and 9, while 42 lets 7 through with both bounds at 0.
  // Trailing spaces are refused.
  const Case cases[] = {
      {"-5", 0, 0, 0, true},   {"0", 1, 0, 0, false},      {"0.001", 1, 0, 0, true},
      {"0", 2, 0, 0, true},    {"-1E-30", 2, 0, 0, false}, {"1", 3, 0, 1, true},
      {"1.5", 6, 0, 1, false}, {"1", 4, 0, 1, true},       {"1.01", 4, 0, 1, false},
      {"0", 5, 0, 1, false},   {"0.5", 5, 0, 1, true},     {"0", 65, 0, 1, true},
      {"1", 65, 0, 1, false},  {"3", -1, 0, 9, false},     {"", 0, 0, 0, false},
      {"2 ", 0, 0, 0, false},  {"7", 42, 0, 0, true},
  };
  for (const auto& c : cases) {
    ui.now += 2000;  // past the beep's once-a-second limit
    int beepsBefore = ui.beeps;
    Extended v = -1;
    bool ok = CheckEditValue(c.text, v, c.kind, c.low, c.high);
    EXPECT_EQ(ok, c.ok) << '"' << c.text << "\" kind " << c.kind;
    // A refusal is told by exactly one beep and a value of 0; the check after the loop makes sure
    // that no message box opens.
    EXPECT_EQ(ui.beeps - beepsBefore, c.ok ? 0 : 1) << '"' << c.text << "\" kind " << c.kind;
    if (!c.ok) {
      EXPECT_TRUE(v == 0) << '"' << c.text << '"';
    }
  }
  EXPECT_TRUE(ui.boxes.empty());

  SetDecimalSeparator(',');
  Extended v = 0;
  EXPECT_TRUE(CheckEditValue("0,25", v, 3, 0, 1));
  EXPECT_TRUE(v == 0.25L);
}

// ---- Separators ---------------------------------------------------------

TEST_F(NumberFormatTest, ConvertListSeparatorsBetweenConventions) {
  // Written with a decimal comma, read under a decimal point.
  SetDecimalSeparator('.');
  Chars.SourceDecimalSeparator = ',';
  // Three marks change roles together: the decimal comma becomes a point, the list semicolon a
  // comma, and the colon between statements a semicolon. Converting them one after another over
  // the whole text would turn a new mark into yet another one.
  std::string text = "f(1,5; 2,5): y=3";
  ConvertListSeparators(text);
  EXPECT_EQ(text, "f(1.5, 2.5); y=3");
  text = "s$='a,b': x=-1,5E+3*g(a;b)";
  ConvertListSeparators(text);
  EXPECT_EQ(text, "s$='a,b'; x=-1.5E+3*g(a,b)");

  // Written with a decimal point, read under a decimal comma; strings too.
  SetDecimalSeparator(',');
  Chars.SourceDecimalSeparator = '.';
  text = "f(1.5, 2.5); y=3";
  ConvertListSeparators(text);
  EXPECT_EQ(text, "f(1,5; 2,5): y=3");
  // The comma after x separates arguments and becomes a semicolon, while the point in 2.5E-3
  // becomes a comma. Inside the string only the point between digits changes; the one after "end"
  // stays.
  text = "y=g(x, 2.5E-3); z$='v1.2 end.'";
  ConvertListSeparators(text);
  EXPECT_EQ(text, "y=g(x; 2,5E-3): z$='v1,2 end.'");

  // Same convention: untouched.
  Chars.SourceDecimalSeparator = ',';
  text = "f(1.5, 2.5); y=3";
  ConvertListSeparators(text);
  EXPECT_EQ(text, "f(1.5, 2.5); y=3");
}

TEST_F(NumberFormatTest, IsNumberCharAt) {
  struct Case {
    int32_t position;
    const char* text;
    bool number;
  };
  // Positions count from 1. A comma belongs to a number if a digit, a minus or the start of the
  // text precedes it and a digit, a minus, a capital E or the end follows. Hence "1,E5" passes but
  // "1,e5" and "1, 5" do not. A position outside the text gives false.
  const Case cases[] = {
      {1, ",5", true},    {2, "1,", true},   {2, "1,5", true},   {2, "-,5", true},
      {2, "1,E5", true},  {2, "1,-", true},  {2, "1,e5", false}, {2, "a,5", false},
      {2, "1, 5", false}, {2, "x,y", false}, {1, ",", true},     {0, ",5", false},
      {3, "1,", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsNumberCharAt(c.position, c.text), c.number)
        << c.position << " in \"" << c.text << '"';
}

// ---- File form ----------------------------------------------------------

TEST_F(NumberFormatTest, TenByteExtendedRoundTripsBitForBit) {
  unsigned char bytes[10];
  WriteExtended10(bytes, 1.0L);
  const unsigned char one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  // The fixed bytes pin the layout itself; a round trip alone would also pass if writer and reader
  // shared the same wrong byte order.
  EXPECT_EQ(std::memcmp(bytes, one, 10), 0);

  // Negative zero and 1E-4940, which is below the normal range of an extended real, are the values
  // whose bits a conversion through another type would lose.
  for (Extended v : {EmptyValue, InfiniteValue, -InfiniteValue, 0.1L, -0.0L, 1E-4940L}) {
    WriteExtended10(bytes, v);
    Extended back = ReadExtended10(bytes);
    EXPECT_EQ(std::memcmp(&back, &v, 10), 0) << static_cast<double>(v);
    unsigned char again[10];
    WriteExtended10(again, back);
    EXPECT_EQ(std::memcmp(again, bytes, 10), 0);
  }
  // The marks keep their text through a file.
  WriteExtended10(bytes, EmptyValue);
  EXPECT_EQ(FormatValue(PackDisplayFormat(kStyleAutomatic, 0), ReadExtended10(bytes)),
            "9.990E+3998");
}

}  // namespace
}  // namespace kyv
