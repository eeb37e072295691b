// The compiler's fast path for plain equations: blank strip, syntax check and
// postfix code in one walk over the text.

#include "compiler/plain_equation.h"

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
#include "core/text_helpers.h"
#include "model/compile_state.h"
#include "model/equation_record.h"
#include "model/opcodes.h"
#include "model/program_units.h"
#include "model/variables.h"

namespace kyv {

bool PlainFormEnabled = true;

namespace {

constexpr std::size_t kMaxDigits = 18;
// How many names before it a name is compared with for a repeat.
constexpr std::size_t kNamesLookedBack = 8;

// Character classes by table: the walk asks one question a character.
enum : uint8_t { kLetter = 1, kDigit = 2, kUnderscore = 4, kBinary = 8 };
constexpr auto kClass = [] {
  std::array<uint8_t, 256> classes{};
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = kLetter;
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = kLetter;
  for (int c = '0'; c <= '9'; ++c) classes[c] = kDigit;
  classes['_'] = kUnderscore;
  for (unsigned char c : {'+', '-', '*', '/', '^'}) classes[c] = kBinary;
  return classes;
}();

uint8_t ClassOf(char c) { return kClass[static_cast<unsigned char>(c)]; }
bool IsLetter(char c) { return ClassOf(c) & kLetter; }
bool IsDigit(char c) { return ClassOf(c) & kDigit; }
bool IsNameChar(char c) { return ClassOf(c) & (kLetter | kDigit | kUnderscore); }

// Tokens are copied a block at a time: no name or number that the walk
// takes is longer.
constexpr std::size_t kTokenBlock = 32;
static_assert(kNameLength <= static_cast<int32_t>(kTokenBlock) && kMaxDigits + 1 <= kTokenBlock);

// The end of the name at t[i] ("x", "y[12]", "u[3,4]"), or npos where it
// is not plain: a subscript of anything but digits, a name the recognizers
// could take (PI) or one that a warning would truncate. The name goes as
// written into `out` and upper-cased into `upper` (subscripts of digits, the
// general path's too, stay as written), a block of characters at a time:
// both, and `t`, hold a block past the text. The text ends in a NUL, which
// no loop takes for one of its characters: they need not count them.
std::size_t NameEnd(const char* t, std::size_t n, std::size_t i, char* out, char* upper) {
  std::memcpy(out, t + i, kTokenBlock);
  std::memcpy(upper, t + i, kTokenBlock);
  upper[0] = UpperChar(t[i]);
  std::size_t j = i + 1;
  for (; IsNameChar(t[j]); ++j) upper[j - i] = UpperChar(t[j]);
  if (t[j] == '[') {
    std::size_t k = j;
    do {
      const std::size_t first = ++k;
      while (IsDigit(t[k])) ++k;
      if (k == first || k >= n) return std::string_view::npos;
    } while (t[k] == ',');
    if (t[k] != ']') return std::string_view::npos;
    j = k + 1;
  }
  if (j - i > static_cast<std::size_t>(kNameLength)) return std::string_view::npos;
  if (j - i == 2 && (t[i] == 'p' || t[i] == 'P') && (t[i + 1] == 'i' || t[i + 1] == 'I'))
    return std::string_view::npos;
  return j;
}

// A name of the text and the place of its variable's index in the code.
struct TNameRef {
  uint32_t Start;         // the name's first character in the text without blanks
  uint32_t Length;        // its characters
  uint32_t Slot;          // the code's place for the index
  uint32_t ConstsBefore;  // how many numbers of the text come before it
  uint64_t Head;          // its first eight upper-case characters, zeros after a shorter name
};

// The walk's room, kept from one equation to the next: the code and the
// constants as they will stand, the names whose indexes the code still
// lacks, the operator stack, the text as given, the text without its blanks
// and its names upper-cased at the same places, each in proportion to the
// text.
struct TPlainRoom {
  std::vector<int32_t> Code;
  std::vector<Extended> Consts;
  std::vector<TNameRef> Names;
  std::vector<unsigned char> Stack;
  std::string Raw;
  std::string Kept;
  std::string Upper;
  std::size_t KeptCount = 0;
  std::size_t CodeCount = 0;
  std::size_t ConstCount = 0;
  std::size_t NameCount = 0;
};

// Names met in the last equations and where the main program's name table
// holds them: neighbouring equations share most of their names. An entry
// serves only while that slot still holds that variable under that name,
// which is where the table's own search would stop.
TPlainRoom PlainRoom;

struct TRecentName {
  const TProgramUnit* Unit = nullptr;
  uint64_t Head = 0;
  uint32_t Length = 0;
  int32_t Slot = 0;
  int32_t Index = 0;
};
constexpr int kRecentBits = 8;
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

int32_t StackPriority(unsigned char c) {
  return c < 196 ? Chars.OperatorCode(static_cast<char>(c)) : c;
}

// Operands and binary operators alternate, parentheses balance and one "="
// stands outside them: no sign to fold, no pair the syntax check refuses.
// Such a text is put into postfix code here, before anything is compiled,
// with the priorities the general pass uses on the "(left)=(right)" text
// it walks; only the names' indexes are left to fill in. Blanks go as the
// blank strip takes them out, and the text without them is kept. False
// where the text is not of that form.
bool ReadPlainForm(std::string_view whole, TPlainRoom& room) {
  const std::size_t n = whole.size();
  // At most two codes, one constant and one name a character, one stack
  // place a character besides the bottom, the two parentheses around the
  // sides and the end mark.
  if (room.Code.size() < 2 * n + 2) room.Code.resize(2 * n + 2);
  if (room.Consts.size() < n) room.Consts.resize(n);
  if (room.Names.size() < n) room.Names.resize(n);
  if (room.Stack.size() < n + 4) room.Stack.resize(n + 4);
  // Tokens are read and written a block at a time, past the text's end.
  if (room.Raw.size() < n + kTokenBlock) room.Raw.resize(n + kTokenBlock);
  if (room.Kept.size() < n + kTokenBlock) room.Kept.resize(n + kTokenBlock);
  if (room.Upper.size() < n + kTokenBlock) room.Upper.resize(n + kTokenBlock);
  char* const t = room.Raw.data();
  whole.copy(t, n);
  t[n] = '\0';
  int32_t* const codeStart = room.Code.data();
  int32_t* out = codeStart;
  Extended* const constStart = room.Consts.data();
  Extended* consts = constStart;
  TNameRef* const nameStart = room.Names.data();
  TNameRef* names = nameStart;
  unsigned char* const bottom = room.Stack.data();
  unsigned char* top = bottom;
  char* const kept = room.Kept.data();
  std::size_t keptCount = 0;
  char* const upper = room.Upper.data();
  auto code = [&out](unsigned char c) { *out++ = Chars.OperatorCode(static_cast<char>(c)); };
  auto close = [&] {
    for (; top > bottom && *top != '('; --top) code(*top);
    if (top > bottom) --top;
  };
  auto binary = [&](char c) {
    const int32_t k = Chars.OperatorCode(c);
    for (; top > bottom; --top) {
      const int32_t priority = StackPriority(*top);
      if (priority < k && priority <= 11) break;
      code(*top);
    }
    *++top = static_cast<unsigned char>(c);
  };
  *top = ' ';
  *++top = '(';
  bool equal = false;
  int32_t depth = 0;
  bool operand = true;
  for (std::size_t i = 0; i < n;) {
    const char c = t[i];
    // The strip takes a blank out next to a delimiter and refuses one
    // between two characters that are not: those end and begin two
    // operands, which follow each other here only in error. One at the
    // start it counts.
    if (c == ' ') {
      if (keptCount == 0) return false;
      ++i;
      continue;
    }
    if (operand) {
      if (c == '(') {
        ++depth;
        *++top = '(';
        kept[keptCount++] = c;
        ++i;
        continue;
      }
      const auto at = static_cast<uint32_t>(keptCount);
      if (IsLetter(c)) {
        const std::size_t end = NameEnd(t, n, i, kept + keptCount, upper + keptCount);
        if (end == std::string_view::npos) return false;
        *out++ = op::kVariable;
        const std::size_t length = end - i;
        uint64_t head;
        std::memcpy(&head, upper + keptCount, sizeof head);
        if (length < sizeof head) {
          if constexpr (std::endian::native == std::endian::little)
            head &= (uint64_t{1} << (8 * length)) - 1;
          else
            head &= ~uint64_t{0} << (8 * (sizeof head - length));
        }
        *names++ = {at, static_cast<uint32_t>(length), static_cast<uint32_t>(out - codeStart),
                    static_cast<uint32_t>(consts - constStart), head};
        *out++ = 0;
        keptCount += length;
        i = end;
      } else {
        // Digits with at most one point, read as they are scanned.
        const std::size_t start = i;
        uint64_t value = 0;
        std::size_t digits = 0;
        std::size_t fraction = 0;
        bool point = false;
        for (;; ++i) {
          const char d = t[i];  // the closing NUL ends the number
          if (IsDigit(d)) {
            value = value * 10 + static_cast<uint64_t>(d - '0');
            ++digits;
            fraction += point;
          } else if (d == '.' && !point) {
            point = true;
          } else if (d == '.') {
            return false;
          } else {
            break;
          }
        }
        if (digits == 0 || digits > kMaxDigits) return false;
        *out++ = op::kConstant;
        *consts++ = PlainDecimalValue(value, fraction);
        std::memcpy(kept + keptCount, t + start, kTokenBlock);
        keptCount += i - start;
      }
      operand = false;
      continue;
    }
    if (c == ')') {
      if (--depth < 0) return false;
      close();
    } else if (c == '=') {
      if (depth != 0 || equal) return false;
      equal = true;
      operand = true;
      close();
      binary('=');
      *++top = '(';
    } else if (ClassOf(c) & kBinary) {
      operand = true;
      binary(c);
    } else {
      return false;
    }
    kept[keptCount++] = c;
    ++i;
  }
  if (operand || depth != 0 || !equal) return false;
  close();
  binary(kEndMarker);
  room.CodeCount = static_cast<std::size_t>(out - codeStart);
  room.ConstCount = static_cast<std::size_t>(consts - constStart);
  room.NameCount = static_cast<std::size_t>(names - nameStart);
  room.KeptCount = keptCount;
  return true;
}

// The recognizers leave a name alone unless it is followed by "(", ends in
// "#" or "$", is PI or names a called subprogram: true while only the
// installed chain is in place and no subprogram is called.
bool RecognizersLeavePlainNames() {
  static constexpr NameRecognizer kInstalled[] = {
      &RecognizeBuiltInFunction, &CompileExternalFunctionCall, &CompilePropertyCall,
      &CompileSubprogramCall,    &CompileUserFunctionCall,     &CompileNamedConstant,
      &CompileSpecialName,       &CompileExternalProcedureName};
  static_assert(std::size(kInstalled) == static_cast<std::size_t>(TRecognizer::Count));
  // Mostly the installed chain itself: one comparison of the whole.
  static_assert(sizeof(Postfix.Recognizers) == sizeof(kInstalled));
  if (std::memcmp(Postfix.Recognizers.data(), kInstalled, sizeof kInstalled) != 0)
    for (std::size_t i = 0; i < std::size(kInstalled); ++i)
      if (Postfix.Recognizers[i] && Postfix.Recognizers[i] != kInstalled[i]) return false;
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
  // Code and constants each take one allocation of their final size (for
  // the chain's equations 100 bytes of code where room for one code every
  // two characters took 164).
  if (e->Code.empty()) WithMemoryGuard([&] { e->Code.reserve(room.CodeCount); });
  if (e->Consts.capacity() == 0 && room.ConstCount > 0)
    WithMemoryGuard([&] { e->Consts.reserve(room.ConstCount); });
  // The names join the variables in the order they are written, as the
  // general pass takes them. A name refused ends the code before it, one
  // that leaves any other message after it: the code and constants are
  // then those the general pass had compiled when it stopped.
  std::size_t codeEnd = room.CodeCount;
  std::size_t constEnd = room.ConstCount;
  const char* const upper = room.Upper.data();
  for (std::size_t k = 0; k < room.NameCount; ++k) {
    const TNameRef& ref = room.Names[k];
    const std::string_view name(text.data() + ref.Start, ref.Length);
    const std::string_view upperName(upper + ref.Start, ref.Length);
    // Where the general path places the name in the window: the
    // "(left)=(right)" text moves each side by as much as it adds.
    int32_t position = Compile.StatementStart + static_cast<int32_t>(ref.Start) + Postfix.TextShift;
    if (position < Compile.StatementStart) position = Compile.StatementStart;
    // A name met a little earlier in the text has its index in the code
    // already ("x^3 + x"): its look-up would find the same variable, as no
    // name is added or moved in between.
    int32_t index = 0;
    for (std::size_t j = k; j > 0 && k - j < kNamesLookedBack; --j) {
      const TNameRef& before = room.Names[j - 1];
      if (before.Head == ref.Head && before.Length == ref.Length &&
          (ref.Length <= 8 || SameBytes(upper + before.Start, upper + ref.Start, ref.Length))) {
        index = ReferToFoundVariable(room.Code[before.Slot], name, position);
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
    if (index == 0) {
      codeEnd = ref.Slot - 1;
      constEnd = ref.ConstsBefore;
      break;
    }
    room.Code[ref.Slot] = index;
    if (Err.CalcErrorCode != 0) {
      codeEnd = ref.Slot + 1;
      constEnd = ref.ConstsBefore;
      break;
    }
  }
  WithMemoryGuard([&] {
    e->Code.insert(e->Code.end(), room.Code.data(), room.Code.data() + codeEnd);
    e->Consts.insert(e->Consts.end(), room.Consts.data(), room.Consts.data() + constEnd);
  });
  return true;
}

}  // namespace

bool CompilePlainForm(const std::string& text) {
  if (!PlainFormAllowed() || !Compile.CurrentEquation || !ReadPlainForm(text, PlainRoom)) return false;
  return CompileReadPlainForm(text);
}

bool ReadPlainEquation(std::string& text, std::size_t maxLength) {
  if (!PlainFormAllowed() || !ReadPlainForm(text, PlainRoom) || PlainRoom.KeptCount > maxLength)
    return false;
  if (PlainRoom.KeptCount != text.size()) text.assign(PlainRoom.Kept.data(), PlainRoom.KeptCount);
  return true;
}

bool CompileReadPlainEquation(const std::string& text) { return CompileReadPlainForm(text); }

}  // namespace kyv
