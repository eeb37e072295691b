// The compiler's fast path for plain equations: syntax check and postfix code
// in one walk over the text.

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

// The end of the name at text[i] ("x", "y[12]", "u[3,4]"), or npos where it
// is not plain: a subscript of anything but digits, a name the recognizers
// could take (PI) or one that a warning would truncate. The name goes
// upper-cased into `upper`, a copy of the text, at the places it has there,
// as it is read. The text ends in a NUL (a std::string's), which no loop
// takes for one of its characters: they need not count them.
std::size_t NameEnd(std::string_view text, std::size_t i, char* upper) {
  const std::size_t n = text.size();
  const char* const t = text.data();
  upper[i] = UpperChar(t[i]);
  std::size_t j = i + 1;
  for (; IsNameChar(t[j]); ++j) upper[j] = UpperChar(t[j]);
  if (t[j] == '[') {
    // Subscripts of digits, the general path's too, stay as written: the
    // brackets, commas and digits are their own upper case, already in the
    // copy.
    std::size_t k = j;
    do {
      const std::size_t first = ++k;
      while (IsDigit(t[k])) ++k;
      if (k == first || k >= n) return std::string_view::npos;
    } while (t[k] == ',');
    if (text[k] != ']') return std::string_view::npos;
    j = k + 1;
  }
  if (j - i > static_cast<std::size_t>(kNameLength)) return std::string_view::npos;
  if (j - i == 2 && (text[i] == 'p' || text[i] == 'P') && (text[i + 1] == 'i' || text[i + 1] == 'I'))
    return std::string_view::npos;
  return j;
}

// A name of the text and the place of its variable's index in the code.
struct TNameRef {
  uint32_t Start;         // the name's first character in the text
  uint32_t Length;        // its characters
  uint32_t Slot;          // the code's place for the index
  uint32_t ConstsBefore;  // how many numbers of the text come before it
  uint64_t Head;          // its first eight upper-case characters, zeros after a shorter name
};

// The walk's room, kept from one equation to the next: the code and the
// constants as they will stand, the names whose indexes the code still
// lacks, the operator stack and the upper-cased names, each in proportion
// to the text.
struct TPlainRoom {
  std::vector<int32_t> Code;
  std::vector<Extended> Consts;
  std::vector<TNameRef> Names;
  std::vector<unsigned char> Stack;
  std::string Upper;
  std::size_t CodeCount = 0;
  std::size_t ConstCount = 0;
  std::size_t NameCount = 0;
};

// Names met in the last equations and where the main program's name table
// holds them: neighbouring equations share most of their names. An entry
// serves only while that slot still holds that variable under that name,
// which is where the table's own search would stop.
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
// it walks; only the names' indexes are left to fill in. False where the
// text is not of that form.
bool ReadPlainForm(const std::string& whole, TPlainRoom& room) {
  const std::string_view text = whole;
  const std::size_t n = text.size();
  // At most two codes, one constant and one name a character, one stack
  // place a character besides the bottom, the two parentheses around the
  // sides and the end mark.
  if (room.Code.size() < 2 * n + 2) room.Code.resize(2 * n + 2);
  if (room.Consts.size() < n) room.Consts.resize(n);
  if (room.Names.size() < n) room.Names.resize(n);
  if (room.Stack.size() < n + 4) room.Stack.resize(n + 4);
  // A name's head is read eight characters at a time, past the text's end.
  if (room.Upper.size() < n + 8) room.Upper.resize(n + 8);
  int32_t* const codeStart = room.Code.data();
  int32_t* out = codeStart;
  Extended* const constStart = room.Consts.data();
  Extended* consts = constStart;
  TNameRef* const nameStart = room.Names.data();
  TNameRef* names = nameStart;
  unsigned char* const bottom = room.Stack.data();
  unsigned char* top = bottom;
  char* upper = room.Upper.data();
  text.copy(upper, n);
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
    const char c = text[i];
    if (operand) {
      if (c == '(') {
        ++depth;
        *++top = '(';
        ++i;
        continue;
      }
      const auto at = static_cast<uint32_t>(i);
      if (IsLetter(c)) {
        const std::size_t end = NameEnd(text, i, upper);
        if (end == std::string_view::npos) return false;
        *out++ = op::kVariable;
        const std::size_t length = end - i;
        uint64_t head;
        std::memcpy(&head, upper + i, sizeof head);
        if (length < sizeof head) {
          if constexpr (std::endian::native == std::endian::little)
            head &= (uint64_t{1} << (8 * length)) - 1;
          else
            head &= ~uint64_t{0} << (8 * (sizeof head - length));
        }
        *names++ = {at, static_cast<uint32_t>(length), static_cast<uint32_t>(out - codeStart),
                    static_cast<uint32_t>(consts - constStart), head};
        *out++ = 0;
        i = end;
      } else {
        // Digits with at most one point, read as they are scanned.
        uint64_t whole = 0;
        std::size_t digits = 0;
        std::size_t fraction = 0;
        bool point = false;
        for (;; ++i) {
          const char d = text.data()[i];  // the closing NUL ends the number
          if (IsDigit(d)) {
            whole = whole * 10 + static_cast<uint64_t>(d - '0');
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
        *consts++ = PlainDecimalValue(whole, fraction);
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
    ++i;
  }
  if (operand || depth != 0 || !equal) return false;
  close();
  binary(kEndMarker);
  room.CodeCount = static_cast<std::size_t>(out - codeStart);
  room.ConstCount = static_cast<std::size_t>(consts - constStart);
  room.NameCount = static_cast<std::size_t>(names - nameStart);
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

}  // namespace

bool CompilePlainForm(const std::string& text) {
  if (!PlainFormEnabled || Compile.CurrentRoutineIndex != 0 || Statement.CallArgumentList ||
      Statement.FunctionArgumentList || Chars.DecimalSeparator != '.' ||
      !Model.CurrentProgramUnit || Model.CurrentProgramUnit->ComplexMode != 0)
    return false;
  TEquationRecord* e = Compile.CurrentEquation;
  if (!e) return false;
  static TPlainRoom room;
  if (!ReadPlainForm(text, room) || !RecognizersLeavePlainNames()) return false;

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

}  // namespace kyv
