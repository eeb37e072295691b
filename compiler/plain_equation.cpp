// The compiler's fast path for plain equations: blank strip, syntax check and
// postfix code in one walk over the text.

#include "compiler/plain_equation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/builtin_function_calls.h"
#include "compiler/equation_builder.h"
#include "compiler/external_procedure_calls.h"
#include "compiler/infix_to_postfix.h"
#include "compiler/property_calls.h"
#include "compiler/statement_flags.h"
#include "compiler/user_calls.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/kyv_types.h"
#include "core/memory.h"
#include "core/opcodes.h"
#include "core/text_helpers.h"
#include "model/compile_state.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/variables.h"

namespace kyv {

bool PlainFormEnabled = true;

namespace {

constexpr std::size_t kMaxDigits = 18;
// The digits of a number's exponent the walk takes ("1.5E-0003").
constexpr std::ptrdiff_t kMaxExponentDigits = 4;
// How many names before it a name is compared with for a repeat.
constexpr std::size_t kNamesLookedBack = 8;

// The walk asks one of these tables a question a character; they stand
// together so that one register finds them all.
enum : uint8_t { kNameStart = 1, kDigitStart = 2, kPointStart = 3, kOpenOrBlank = 4 };
struct TCharTables {
  // What a character begins where an operand is due: a name (a letter), a
  // number (a digit, or the point of one without a whole part), or
  // nothing yet (a "(" or a blank before the operand); 0 for any other.
  std::array<uint8_t, 256> OperandStart{};
  // A name goes on with letters, digits and "_": each upper-cased as the
  // general path upper-cases it, 0 where the name ends.
  std::array<char, 256> NameUpper{};
  // The code of a binary operator, which is its priority as well, 0 for
  // any other character. The plain form is taken with the decimal point
  // only, whose operator codes these are.
  std::array<uint8_t, 256> BinaryCode{};
  // 1 for a digit.
  std::array<uint8_t, 256> Digit{};
};
constexpr TCharTables kChars = [] {
  TCharTables tables;
  for (int c = 'A'; c <= 'Z'; ++c) {
    tables.OperandStart[c] = kNameStart;
    tables.NameUpper[c] = static_cast<char>(c);
  }
  for (int c = 'a'; c <= 'z'; ++c) {
    tables.OperandStart[c] = kNameStart;
    tables.NameUpper[c] = static_cast<char>(c - 'a' + 'A');
  }
  for (int c = '0'; c <= '9'; ++c) {
    tables.OperandStart[c] = kDigitStart;
    tables.NameUpper[c] = static_cast<char>(c);
    tables.Digit[c] = 1;
  }
  tables.OperandStart['.'] = kPointStart;
  tables.OperandStart['('] = kOpenOrBlank;
  tables.OperandStart[' '] = kOpenOrBlank;
  tables.NameUpper['_'] = '_';
  tables.BinaryCode['+'] = op::kPlus;
  tables.BinaryCode['-'] = op::kMinus;
  tables.BinaryCode['*'] = op::kTimes;
  tables.BinaryCode['/'] = op::kDivide;
  tables.BinaryCode['^'] = op::kPower;
  return tables;
}();

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }
bool IsDigit(char c) { return kChars.Digit[Byte(c)] != 0; }

// Tokens are copied a block at a time: no name or number that the walk
// takes is longer.
constexpr std::size_t kTokenBlock = 32;
static_assert(kNameLength <= static_cast<int32_t>(kTokenBlock) &&
              kMaxDigits + 1 + 2 + kMaxExponentDigits <= kTokenBlock);

// Keeps a name's first eight characters, by its length: all eight from
// eight on, up to the longest name the walk takes.
constexpr auto kHeadMask = [] {
  std::array<uint64_t, kNameLength + 1> masks{};
  for (std::size_t length = 1; length < masks.size(); ++length)
    masks[length] = length >= 8                                     ? ~uint64_t{0}
                    : std::endian::native == std::endian::little ? (uint64_t{1} << (8 * length)) - 1
                                                                 : ~uint64_t{0} << (8 * (8 - length));
  return masks;
}();

// A name of the text and the place of its variable's index in the code.
struct TNameRef {
  const char* At;   // the name's first character in the text without blanks
  int32_t* Slot;    // the code's place for the index
  uint64_t Head;    // its first eight upper-case characters, zeros after a shorter name
  uint32_t Length;  // its characters
};

// The walk's room, kept from one equation to the next: the code and the
// constants as they will stand, the names whose indexes the code still
// lacks, the operator stack, the text as given, the text without its blanks
// and its names upper-cased at the same places, each in proportion to the
// text; Fits is the longest text there is room for.
struct TPlainRoom {
  std::vector<int32_t> Code;
  std::vector<Extended> Consts;
  std::vector<TNameRef> Names;
  std::vector<unsigned char> Stack;
  std::string Raw;
  std::string Kept;
  std::string Upper;
  std::size_t Fits = 0;
  std::size_t KeptCount = 0;
  std::size_t CodeCount = 0;
  std::size_t ConstCount = 0;
  std::size_t NameCount = 0;
};

// At most two codes, one constant and one name a character, one stack
// place a character besides the bottom, the two parentheses around the
// sides and the end mark; tokens are read and written a block at a time,
// past the text's end. Out of line: it is rarely asked.
[[gnu::noinline]] void MakeRoom(TPlainRoom& room, std::size_t n) {
  room.Code.resize(2 * n + 2);
  room.Consts.resize(n);
  room.Names.resize(n);
  room.Stack.resize(n + 4);
  room.Raw.resize(n + kTokenBlock);
  room.Kept.resize(n + kTokenBlock);
  room.Upper.resize(n + kTokenBlock);
  room.Fits = n;
}

TPlainRoom PlainRoom;

// Names met in the last equations and where the main program's name table
// holds them: neighbouring equations share most of their names, and a
// grid's equation those of the row before it (with 256 entries the names of
// a row 100 equations back were lost, a full look-up each). An entry
// serves only while that slot still holds that variable under that name,
// which is where the table's own search would stop.
struct TRecentName {
  const TProgramUnit* Unit = nullptr;
  uint64_t Head = 0;
  uint32_t Length = 0;
  int32_t Slot = 0;
  int32_t Index = 0;
};
constexpr int kRecentBits = 11;
std::array<TRecentName, std::size_t{1} << kRecentBits> RecentNames;

TRecentName& RecentEntry(uint64_t head, uint32_t length) {
  return RecentNames[((head + length) * 0x9E3779B97F4A7C15ULL) >> (64 - kRecentBits)];
}

// The index of a recent name still held where it was found, else 0.
int32_t RecentIndex(const TProgramUnit& unit, uint64_t head, std::string_view upperName) {
  const TRecentName& entry = RecentEntry(head, static_cast<uint32_t>(upperName.size()));
  if (entry.Unit != &unit || entry.Head != head || entry.Length != upperName.size() ||
      entry.Slot < 1 || entry.Slot > kVariableHashSize || unit.VariableHash[entry.Slot] != entry.Index ||
      entry.Index < 1 || entry.Index > unit.VariableCount())
    return 0;
  const std::string& stored = unit.Variable(entry.Index).UpperName;
  if (stored.size() != upperName.size() || !SameBytes(stored.data(), upperName.data(), upperName.size()))
    return 0;
  return entry.Index;
}

// The value, in `number`, of the number that ends at p in an exponent
// ("9.81E-3", "2e+05"), its digits and point read again back to where they
// start (no further back than `text`): the end of the exponent, or null
// where the walk leaves the number to the general reader (no digits, more
// than kMaxExponentDigits, or a power of ten the reader rounds otherwise).
// Models write their small and large numbers so, and each such equation
// went the general way. Out of line, met where the walk would have given
// up: a number without one pays nothing.
[[gnu::noinline]] const char* ReadExponent(const char* text, const char* p, Extended& number) {
  const char* start = p;
  while (start > text && (IsDigit(start[-1]) || start[-1] == '.')) --start;
  uint64_t whole = 0;
  int32_t fraction = 0;
  bool point = false;
  for (const char* q = start; q < p; ++q) {
    if (*q == '.') {
      point = true;
      continue;
    }
    whole = whole * 10 + static_cast<uint64_t>(*q - '0');
    if (point) ++fraction;
  }
  const char* q = p + 1;
  const bool negative = *q == '-';
  if (*q == '+' || *q == '-') ++q;
  const char* const first = q;
  int32_t exponent = 0;
  for (; IsDigit(*q); ++q) {
    if (q - first == kMaxExponentDigits) return nullptr;
    exponent = exponent * 10 + (*q - '0');
  }
  const int32_t power = (negative ? -exponent : exponent) - fraction;
  return q != first && ScaledDecimalValue(whole, power, number) ? q : nullptr;
}

// Operands and binary operators alternate, parentheses balance and one "="
// stands outside them: no sign to fold, no pair the syntax check refuses.
// Such a text is put into postfix code here, before anything is compiled,
// with the priorities the general pass uses on the "(left)=(right)" text
// it walks; only the names' indexes are left to fill in. Blanks go as the
// blank strip takes them out, and the text without them is kept. False
// where the text is not of that form. The text is not empty: an empty one
// would find no room before the first text has made it.
// kExponents: numbers may have exponents. The walk without them is the one
// nearly every equation takes: the test for one, in the walk, cost the
// equations that have none a few instructions a number.
template <bool kExponents>
bool ReadPlainForm(std::string_view whole) {
  TPlainRoom& room = PlainRoom;
  const std::size_t n = whole.size();
  if (n > room.Fits) MakeRoom(room, n);
  char* const t = room.Raw.data();
  whole.copy(t, n);
  // The text ends in a NUL, which no loop takes for one of its characters:
  // they need not count them.
  t[n] = '\0';
  int32_t* out = room.Code.data();
  Extended* consts = room.Consts.data();
  TNameRef* names = room.Names.data();
  char* k = room.Kept.data();
  const std::ptrdiff_t upperShift = room.Upper.data() - k;
  // The stack holds operator codes, each its own priority, over a bottom
  // of 0: a binary operator's pops stop at a "(" (3) below it.
  unsigned char* top = room.Stack.data();
  *top = 0;
  auto close = [&] {
    while (*top > op::kOpenParenthesis) *out++ = *top--;
    --top;
  };
  auto binary = [&](unsigned char code) {
    // Mostly nothing to pop: the operator below has a lower priority.
    if (unsigned char below = *top; below >= code) {
      do {
        *out++ = below;
        below = *--top;
      } while (below >= code);
    }
    *++top = code;
  };
  *++top = op::kOpenParenthesis;
  bool equal = false;
  int32_t depth = 0;
  const char* p = t;
  char c = *p;
  // The strip takes a blank out next to a delimiter and refuses one
  // between two characters that are not: those end and begin two
  // operands, which follow each other here only in error. One at the
  // start it counts.
  if (c == ' ') return false;
  for (;;) {
    // The parentheses that open before an operand, then the operand.
    uint8_t kind;
    while ((kind = kChars.OperandStart[Byte(c)]) >= kOpenOrBlank) {
      if (c == '(') {
        ++depth;
        *++top = op::kOpenParenthesis;
        *k++ = c;
      }
      c = *++p;
    }
    const char* const start = p;
    if (kind == kNameStart) {
      // The name ("x", "y[12]", "u[3,4]") goes as written into the kept text
      // and upper-cased beside it, a block at a time (subscripts of digits,
      // the general path's too, stay as written). Not plain: a subscript of
      // anything but digits, a name the recognizers could take (PI) or one
      // that a warning would truncate.
      char* const u = k + upperShift;
      std::memcpy(k, p, kTokenBlock);
      std::memcpy(u, p, kTokenBlock);
      u[0] = kChars.NameUpper[Byte(c)];
      for (char upper; (upper = kChars.NameUpper[Byte(*++p)]) != 0;) u[p - start] = upper;
      if (*p == '[') {
        // Each subscript one run of digits.
        do {
          ++p;
          std::size_t digits = 0;
          while (IsDigit(p[digits])) ++digits;
          if (digits == 0) return false;
          p += digits;
        } while (*p == ',');
        if (*p != ']') return false;
        ++p;
      }
      const auto length = static_cast<std::size_t>(p - start);
      // One test for the names of three characters or more.
      if (length - 3 > static_cast<std::size_t>(kNameLength) - 3 &&
          (length > static_cast<std::size_t>(kNameLength) || (length == 2 && u[0] == 'P' && u[1] == 'I')))
        return false;
      uint64_t head;
      std::memcpy(&head, u, sizeof head);
      head &= kHeadMask[length];
      out[0] = op::kVariable;
      out[1] = 0;
      *names++ = {k, out + 1, head, static_cast<uint32_t>(length)};
      out += 2;
      k += length;
    } else if (kind == kDigitStart || kind == kPointStart) {
      // Digits with at most one point: the whole read as one number, and
      // how many digits follow the point.
      constexpr unsigned kPoint = unsigned{'.'} - unsigned{'0'};
      uint64_t value = 0;
      unsigned d = kPoint;
      auto readDigits = [&] {
        for (; d <= 9; d = Byte(*++p) - unsigned{'0'}) value = value * 10 + d;
      };
      if (kind == kDigitStart) {
        value = Byte(c) - unsigned{'0'};
        while ((d = Byte(*++p) - unsigned{'0'}) <= 9) value = value * 10 + d;
      }
      std::size_t digits = static_cast<std::size_t>(p - start);
      Extended number;
      if (d != kPoint) {
        if (digits > kMaxDigits) return false;
        // Below 10^18, so below 2^63: the signed conversion gives the
        // same bits as PlainDecimalValue(value, 0) without its test of the
        // top bit.
        number = static_cast<Extended>(static_cast<int64_t>(value));
      } else {
        const char* const point = ++p;
        d = Byte(*p) - unsigned{'0'};
        readDigits();
        if (d == kPoint) return false;
        const auto fraction = static_cast<std::size_t>(p - point);
        digits += fraction;
        if (digits == 0 || digits > kMaxDigits) return false;
        number = PlainDecimalValue(value, fraction);
      }
      *out++ = op::kConstant;
      *consts++ = number;
      std::memcpy(k, start, kTokenBlock);
      k += p - start;
    } else {
      return false;
    }
    // The closing parentheses after an operand, then a binary operator, the
    // "=" or the end. Mostly one blank or none stands before the operator.
  afterOperand:
    c = *p;
    if (c == ' ') c = *++p;
    unsigned char code;
    while ((code = kChars.BinaryCode[Byte(c)]) == 0 && (c == ')' || c == ' ')) {
      if (c == ')') {
        if (--depth < 0) return false;
        close();
        *k++ = c;
      }
      c = *++p;
    }
    if (code != 0) {
      binary(code);
    } else if (c == '=') {
      if (depth != 0 || equal) return false;
      equal = true;
      close();
      binary(op::kEquals);
      *++top = op::kOpenParenthesis;
    } else if (c == '\0' && p == t + n) {
      break;
    } else if (kExponents && (Byte(c) | 0x20u) == unsigned{'e'} &&
               (IsDigit(p[-1]) || p[-1] == '.')) {
      // "E" or "e" right after a number's digits (a name takes every letter
      // and digit it meets, so none ends there): its exponent, which the
      // block the number was kept from holds too. An "E" after that would
      // be read as one more exponent of the same number.
      const char* const end = ReadExponent(t, p, consts[-1]);
      if (!end || (Byte(*end) | 0x20u) == unsigned{'e'}) return false;
      k += end - p;
      p = end;
      goto afterOperand;
    } else {
      return false;
    }
    *k++ = c;
    c = *++p;
    if (c == ' ') c = *++p;
  }
  if (depth != 0 || !equal) return false;
  close();
  // The end mark (1) takes everything off the stack.
  while (*top != 0) *out++ = *top--;
  room.CodeCount = static_cast<std::size_t>(out - room.Code.data());
  room.ConstCount = static_cast<std::size_t>(consts - room.Consts.data());
  room.NameCount = static_cast<std::size_t>(names - room.Names.data());
  room.KeptCount = static_cast<std::size_t>(k - room.Kept.data());
  return true;
}

// Whether the text holds a number with an exponent: "E" or "e" right after
// a digit or a point.
bool HoldsExponent(std::string_view text) {
  for (std::size_t i = 1; i < text.size(); ++i)
    if ((Byte(text[i]) | 0x20u) == unsigned{'e'} && (IsDigit(text[i - 1]) || text[i - 1] == '.'))
      return true;
  return false;
}

// The walk of a text with a number with an exponent, apart from the other:
// it is rarely taken.
[[gnu::noinline]] bool ReadPlainFormWithExponents(std::string_view text) {
  return HoldsExponent(text) && ReadPlainForm<true>(text);
}

// ReadPlainForm of a text whose numbers may have exponents.
bool ReadAnyPlainForm(std::string_view text) {
  return ReadPlainForm<false>(text) || ReadPlainFormWithExponents(text);
}

// The recognizers leave a name alone unless it is followed by "(", ends in
// "#" or "$", is PI or names a called subprogram: true while no subprogram
// is called.
bool RecognizersLeavePlainNames() {
  const auto& units = Model.ProgramUnitList;
  for (std::size_t i = 1; i < units.size(); ++i)
    if (units[i] && units[i]->CallCount > 0) return false;
  return true;
}

bool PlainFormAllowed() {
  return PlainFormEnabled && Compile.CurrentRoutineIndex == 0 && !Statement.CallArgumentList &&
         !Statement.FunctionArgumentList && Chars.DecimalSeparator == '.' &&
         Model.CurrentProgramUnit && Model.CurrentProgramUnit->ComplexMode == 0;
}

// Fills in the names of the code that ReadPlainForm made of `text` (the
// text without blanks) and gives the current equation its code.
bool CompileReadPlainForm(const std::string& text) {
  TEquationRecord* e = Compile.CurrentEquation;
  if (!e || !RecognizersLeavePlainNames()) return false;
  TPlainRoom& room = PlainRoom;

  Err.CalcErrorCode = 0;
  // The names join the variables in the order they are written, as the
  // general pass takes them. A name refused ends the code before it, one
  // that leaves any other message after it: the code and constants are
  // then those the general pass had compiled when it stopped.
  std::size_t codeEnd = room.CodeCount;
  std::size_t constEnd = room.ConstCount;
  const char* const kept = room.Kept.data();
  const std::ptrdiff_t upperShift = room.Upper.data() - kept;
  for (std::size_t k = 0; k < room.NameCount; ++k) {
    const TNameRef& ref = room.Names[k];
    const auto start = static_cast<std::size_t>(ref.At - kept);
    const std::string_view name(text.data() + start, ref.Length);
    const std::string_view upperName(ref.At + upperShift, ref.Length);
    // Where the general path places the name in the window: the
    // "(left)=(right)" text moves each side by as much as it adds.
    int32_t position = Compile.StatementStart + static_cast<int32_t>(start) + Postfix.TextShift;
    if (position < Compile.StatementStart) position = Compile.StatementStart;
    // A name met a little earlier in the text has its index in the code
    // already ("x^3 + x"): its look-up would find the same variable, as no
    // name is added or moved in between.
    int32_t index = 0;
    for (std::size_t j = k; j > 0 && k - j < kNamesLookedBack; --j) {
      const TNameRef& before = room.Names[j - 1];
      if (before.Head == ref.Head && before.Length == ref.Length &&
          (ref.Length <= 8 || SameBytes(before.At + upperShift, upperName.data(), ref.Length))) {
        index = ReferToFoundVariable(*before.Slot, name, position);
        if (Err.CalcErrorCode > 0) index = 0;
        break;
      }
    }
    // Message 253 is looked for in modules only: there every name is
    // looked up.
    TProgramUnit* const unit = Model.CurrentProgramUnit;
    const bool main = unit == Model.MainProgramUnit;
    if (index == 0 && Err.CalcErrorCode == 0 && main) {
      if (const int32_t recent = RecentIndex(*unit, ref.Head, upperName); recent > 0) {
        index = ReferToFoundVariable(recent, name, position);
        if (Err.CalcErrorCode > 0) index = 0;
      } else {
        int32_t slot = 0;
        index = ReferencedVariable(name, position, upperName, slot);
        if (index > 0 && slot > 0 && Err.CalcErrorCode == 0)
          RecentEntry(ref.Head, ref.Length) = {unit, ref.Head, ref.Length, slot, index};
      }
    } else if (index == 0 && Err.CalcErrorCode == 0) {
      index = ReferencedVariable(name, position, upperName);
    }
    if (index != 0) *ref.Slot = index;
    if (index == 0 || Err.CalcErrorCode != 0) {
      const auto slot = static_cast<std::size_t>(ref.Slot - room.Code.data());
      codeEnd = index == 0 ? slot - 1 : slot + 1;
      // The numbers before the name: no index word is ever taken for one.
      constEnd = static_cast<std::size_t>(std::count(room.Code.data(), ref.Slot, op::kConstant));
      break;
    }
  }
  // A new record's code and constants take one allocation of their final
  // size each.
  WithMemoryGuard([&] {
    if (e->Code.empty())
      e->Code.assign(room.Code.data(), room.Code.data() + codeEnd);
    else
      e->Code.insert(e->Code.end(), room.Code.data(), room.Code.data() + codeEnd);
    if (e->Consts.empty())
      e->Consts.assign(room.Consts.data(), room.Consts.data() + constEnd);
    else
      e->Consts.insert(e->Consts.end(), room.Consts.data(), room.Consts.data() + constEnd);
  });
  return true;
}

}  // namespace

bool CompilePlainForm(const std::string& text) {
  if (text.empty() || !PlainFormAllowed() || !Compile.CurrentEquation || !ReadAnyPlainForm(text))
    return false;
  return CompileReadPlainForm(text);
}

bool ReadPlainEquation(std::string& text, std::size_t maxLength) {
  // bytes: the plain form takes ASCII alone, a byte a character. A number
  // with an exponent is left to CompilePlainForm, which the compile asks
  // of a text the blank strip shortened: the walk that takes exponents
  // here cost every equation without one.
  if (text.empty() || !PlainFormAllowed() || !ReadPlainForm<false>(text) ||
      PlainRoom.KeptCount > maxLength)
    return false;
  if (PlainRoom.KeptCount != text.size()) text.assign(PlainRoom.Kept.data(), PlainRoom.KeptCount);
  return true;
}

bool CompileReadPlainEquation(const std::string& text) { return CompileReadPlainForm(text); }

}  // namespace kyv
