// Equation records: one per equation of a program unit and per statement of
// a Function or Procedure body. A record keeps the text as compiled, the
// numeric and string constant pools, the postfix code (core/opcodes.h)
// and the objects the code refers to, in the order the code meets them.
//
// Records form chains through Next; the owner of a chain (a program unit, a
// routine body, the reusable chain of a compile) owns every record in it, so
// a record's address stays the same for its whole life.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/kyv_types.h"
#include "core/opcodes.h"
#include "model/integration_records.h"

namespace kyv {

class TSubstance;  // substances/basic/substance.h

// The equation owns the substance objects of its property calls without
// seeing their type: each carries the deleter of the code that made it.
using SubstancePtr = std::unique_ptr<TSubstance, void (*)(TSubstance*)>;

// One property call of an equation: what it asks, and the substance object
// that answers it. The calls of one substance share the object (that of a
// high-accuracy fluid holds kilobytes of state, and a model of 10,000 calls
// made one each); its operations read the call's fields from the object, so
// they are copied in before every call.
struct TPropertyCall {
  std::shared_ptr<TSubstance> Object;
  int32_t PropertyOpcode = 0;   // 209..223
  int32_t FluidNameIndex = 0;   // string index of the name the object was made for
  int32_t InputCount = 0;
  std::array<int32_t, 3> InputCodes{};
};

// A list that takes one pointer in the record that holds it: its size and
// room stand in front of its items, in one block made on the first item.
// The string constants and the property calls of an equation are kept so:
// most equations have none, one with them seldom more than a few, and on a
// model of 10,000 property-call equations a side record and two vectors
// each would cost 2 MB more. A list of small plain items (string indexes)
// keeps its first item in the pointer's own room, the block made only for
// a second: an equation's one string constant (a property call's
// substance) then costs no block of 32 bytes, 320 KB on that model.
template <class T>
class TCompactList {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  TCompactList() = default;
  TCompactList(const TCompactList& other) { assign(other.begin(), other.end()); }
  TCompactList& operator=(const TCompactList& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  ~TCompactList() { Free(); }

  std::size_t size() const {
    if (IsInline()) return InlineSize();
    const THeader* block = Block();
    return block ? block->Size : 0;
  }
  bool empty() const { return size() == 0; }
  T& operator[](std::size_t i) { return Items()[i]; }
  const T& operator[](std::size_t i) const { return Items()[i]; }
  T* begin() { return Items(); }
  T* end() { return Items() + size(); }
  const T* begin() const { return Items(); }
  const T* end() const { return Items() + size(); }
  T& back() { return Items()[size() - 1]; }

  void push_back(T item) {
    if constexpr (kInline) {
      if (Block() == nullptr && size() == 0) {
        std::construct_at(InlineItems(), std::move(item));
        SetInlineSize(1);
        return;
      }
    }
    Reserve(size() + 1);
    THeader* block = Block();
    std::construct_at(Items() + block->Size, std::move(item));
    ++block->Size;
  }
  template <class It>
  void append(It first, It last) {
    Reserve(size() + static_cast<std::size_t>(std::distance(first, last)));
    for (; first != last; ++first) push_back(*first);
  }
  template <class It>
  void assign(It first, It last) {
    clear();
    Reserve(static_cast<std::size_t>(std::distance(first, last)));
    for (; first != last; ++first) push_back(*first);
  }
  void clear() {
    if (IsInline()) {
      SetInlineSize(0);
    } else if (THeader* block = Block()) {
      std::destroy(begin(), end());
      block->Size = 0;
    }
  }
  friend bool operator==(const TCompactList& list, const std::vector<T>& items) {
    return std::equal(list.begin(), list.end(), items.begin(), items.end());
  }

 private:
  struct THeader {
    uint32_t Size;
    uint32_t Room;
  };
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  static constexpr std::size_t kItemsAt = (sizeof(THeader) + alignof(T) - 1) / alignof(T) * alignof(T);
  // The room of the block's address: in-line, its first byte is odd (a
  // block's address never is) and holds the size, and its second half one item.
  static constexpr std::size_t kInlineAt = sizeof(THeader*) / 2;
  static constexpr bool kInline = std::is_trivially_copyable_v<T> && sizeof(T) <= kInlineAt &&
                                  alignof(T) <= kInlineAt;

  bool IsInline() const {
    return kInline && (std::to_integer<unsigned>(storage_[0]) & 1u) != 0;
  }
  std::size_t InlineSize() const { return std::to_integer<unsigned>(storage_[0]) >> 1; }
  void SetInlineSize(std::size_t size) {
    storage_[0] = static_cast<std::byte>(1u | (static_cast<unsigned>(size) << 1));
  }
  T* InlineItems() const {
    return std::launder(reinterpret_cast<T*>(const_cast<std::byte*>(storage_) + kInlineAt));
  }
  THeader* Block() const {
    if (IsInline()) return nullptr;
    THeader* block = nullptr;
    std::memcpy(&block, storage_, sizeof block);
    return block;
  }
  void SetBlock(THeader* block) { std::memcpy(storage_, &block, sizeof block); }

  T* Items() const {
    if (IsInline()) return InlineItems();
    THeader* block = Block();
    return block ? std::launder(reinterpret_cast<T*>(reinterpret_cast<std::byte*>(block) + kItemsAt))
                 : nullptr;
  }
  void Reserve(std::size_t count) {
    const THeader* old = Block();
    const std::size_t held = old ? old->Room : IsInline() ? 1 : 0;
    // Without a block, one small item needs none.
    if (count <= (old ? held : kInline ? 1 : 0)) return;
    const std::size_t wanted = held == 0 ? count : std::max(count, held * 2);
    auto* block = static_cast<THeader*>(::operator new(kItemsAt + wanted * sizeof(T)));
    block->Size = 0;
    block->Room = static_cast<uint32_t>(wanted);
    const std::size_t size = this->size();
    if (size > 0) {
      T* items = std::launder(reinterpret_cast<T*>(reinterpret_cast<std::byte*>(block) + kItemsAt));
      std::uninitialized_move(begin(), end(), items);
      block->Size = static_cast<uint32_t>(size);
    }
    Free();
    SetBlock(block);
  }
  void Free() {
    if (THeader* block = Block()) {
      std::destroy(begin(), end());
      ::operator delete(block);
    }
    SetBlock(nullptr);
  }

  alignas(void*) std::byte storage_[sizeof(void*)] = {};
};

struct TEquationRecord;
using EquationPtr = std::unique_ptr<TEquationRecord>;

// The arguments of one call: of a user Function or CALL statement, or the
// variable argument list of MIN, MAX, AVERAGE and array ranges.
struct TFunctionCallRecord {
  std::string Name;                 // at most 30 characters
  int32_t RoutineNumber = 0;
  int32_t RecordedCodeCount = 0;
  std::vector<int32_t> Codes;
  int32_t ArgumentCount = 0;
  // How many values each written argument stands for (an array range counts
  // its elements); the first argument's count is at [0].
  std::vector<int16_t> ArgumentCodeCounts;
  // A Procedure CALL whose outputs fill fewer elements than its header
  // declares: the elements written for each output group.
  std::vector<int16_t> OutputCodeCounts;
};
using CallRecordPtr = std::unique_ptr<TFunctionCallRecord>;
using CallChain = std::vector<CallRecordPtr>;

// One SUM or PRODUCT of an equation, kept for display.
struct TSumProductLoop {
  std::string Summand;
  std::string LowerLimit;
  std::string UpperLimit;
  std::string IndexName;            // lower case
};

// One DUPLICATE loop of an equation, kept for display.
struct TDuplicateDescription {
  bool Used = false;
  std::string IndexName;
  std::string LowerBound;
  std::string UpperBound;
};

// What the IF and DUPLICATE rewriting keeps for display: the unexpanded line
// compiled for display only, and its loops.
struct TEquationAttachment {
  EquationPtr DisplayEquation;
  std::vector<TDuplicateDescription> Items;
};

// What the compiler took from outside the equation's text, which can change
// between compiles while the text stays: a code found by looking a name up
// in a list (the constant list, the Lookup tabs, the loaded lookup files,
// the routines and units), or a value that another equation fixed while
// compiling (a subscript, a limit, a unit string written into the code).
enum class TContextKind : uint8_t {
  NamedConstant,  // Code: index into the constant list
  TableName,      // Code: the table code the name gave
  Routine,        // Code: the number of the user routine the name called
  CalledUnit,     // Code: the position of the called Subprogram the name read
  FixedVariable,  // Code: 1 when the unit's variable was fixed, else 0
  FixedLocal,     // Code: 1 when the routine's local was fixed, else 0
};

struct TContextBinding {
  TContextKind Kind;
  std::string Key;                  // the name looked up, upper case
  int32_t Code;
  // The two value kinds: the value read, and whether the text of the
  // string it indexes was read too, and that text.
  Extended Value = 0;
  bool TextRead = false;
  std::string Text;
};

// What only some equations use: user calls, integrals, routine-body control
// flow, display-only state. A plain equation never has it, which keeps its
// record small (192 bytes instead of 448: on a model of 10,000 such
// equations that is 2.5 MB less to touch).
struct TEquationExtras {
  CallChain Calls;
  CallChain ArgLists;
  std::vector<std::unique_ptr<TIntegralState>> Integrals;
  // The condition of an IF statement: its THEN and ELSE statements.
  std::optional<std::array<TEquationRecord*, 2>> IfBranches;
  TEquationRecord* JumpTarget = nullptr;  // a GOTO's resolved label
  int32_t StatementLabel = 0;
  // In a routine body, the local that the statement's first ARRAYELMT read:
  // what an assignment that starts with one assigns. -1 until one is read.
  int32_t LastArrayElementLocal = -1;
  TRect LayoutRect;
  // The Formatted Equations window's selection and the distance the user
  // dragged the equation there, in screen pixels.
  uint8_t FormatSelected = 0;
  int16_t FormatOffsetX = 0;
  int16_t FormatOffsetY = 0;
  std::vector<TSumProductLoop> LoopRecords;
  std::unique_ptr<TEquationAttachment> Attachment;
  std::vector<TContextBinding> ContextBindings;
};

// Stands in for the side record of every equation that has none.
extern const TEquationExtras NoEquationExtras;

struct TEquationRecord final {
  TEquationRecord() = default;
  ~TEquationRecord();
  TEquationRecord(const TEquationRecord&) = delete;
  TEquationRecord& operator=(const TEquationRecord&) = delete;

  // Records come from a pool of their own: side by side in the order made,
  // each on its own cache lines, without a heap header each.
  static void* operator new(std::size_t size);
  static void operator delete(void* record) noexcept;

  // Reading never makes the side record: an equation without one reads the
  // shared empty one.
  const TEquationExtras& Extras() const { return extras_ ? *extras_ : NoEquationExtras; }
  // Makes the side record on first use: for writing only.
  TEquationExtras& EditExtras() {
    if (!extras_) extras_ = std::make_unique<TEquationExtras>();
    return *extras_;
  }
  // The side record if the equation has one, for changes that have nothing
  // to do on an equation without it.
  TEquationExtras* ExistingExtras() { return extras_.get(); }
  bool HasExtras() const { return extras_ != nullptr; }

  // The fields the solver's passes read come first, together, so that a pass
  // over all equations touches as few cache lines as it can: the first 64
  // bytes hold what blocking and the first pass walk by, the next 64 the
  // residuals and the flags the evaluator reads.
  EquationPtr Next;
  std::vector<int32_t> Code;
  std::vector<Extended> Consts;
  int32_t Block = 0;
  int32_t CalledUnit = 0;           // minus the MODULE whose CALL this closes
  Extended Residual = EmptyValue;
  Extended Scale = 0;
  Extended RelResidual = EmptyValue;
  uint8_t SolvedAtCompile = 0;      // fixed a variable to a constant while compiling
  uint8_t ComplexPart = 0;          // 0 real, 1 imaginary copy, 2 made by a CALL
  // Flags that no pass writes while solving share one byte.
  uint8_t LeftIsReal : 1 = 0;
  uint8_t LeftIsImag : 1 = 0;
  // Calls INTEGRALVALUE: it reads the Integral table, which is complete only
  // once the integration has ended, so the equation is solved after it.
  uint8_t ReadsIntegralTable : 1 = 0;
  // Made by a DUPLICATE loop: shown only through the attachment that the
  // loop's first copy carries.
  uint8_t FromDuplicate : 1 = 0;
  uint8_t FromLibrary : 1 = 0;
  // Set by "=" where a side was 0 at the last evaluation (the scale is then
  // 1, as it is for a right side of 1): the Newton damping and the stop
  // tests tell the two apart.
  uint8_t SideAtZero = 0;
  // What the residual of an equation with a side at 0 is measured against
  // when it is judged to hold: a share of the size of its terms where the
  // solver last measured them, which a factor on the equation scales with
  // it, at most 1 unless 1 lies within their rounding (solver/newton.h,
  // ZeroSideSize). 1 where no solve measured it. A float: a yardstick needs
  // no more digits, and the record no more room.
  float ZeroSideSize = 1;
  int32_t StartPos = 0;             // in the Equations text
  int32_t EndPos = 0;               // just after the equation's last character
  int32_t SourceLine = 0;           // 0 or less: not from the Equations window
  // The units check's verdict: -9 not checked since the last reset, 0 no
  // problem, above 0 the number of the message describing the problem.
  int16_t UnitsCheckResult = -9;
  // Shown in the Formatted Equations window; read by no pass of the solver.
  uint8_t Typeset = 1;
  // The residual the stop tests read: relative to the right side, or, for an
  // equation with a side at 0, to ZeroSideSize.
  Extended MeasuredResidual() const {
    return SideAtZero && RelResidual != EmptyValue ? RelResidual / ZeroSideSize : RelResidual;
  }
  // The size of each side at the last evaluation: "=" keeps the right side
  // as the scale and left minus right as the residual. With a side at 0 the
  // scale is 1, no side's: each side is then taken at the other's size,
  // the residual's.
  Extended RightSideSize() const { return std::fabs(SideAtZero ? Residual : Scale); }
  Extended LeftSideSize() const { return std::fabs(SideAtZero ? Residual : Residual + Scale); }
  Extended LargerSideSize() const { return std::max(LeftSideSize(), RightSideSize()); }
  // Whether the equation misses a relative tolerance; one never evaluated misses nothing.
  bool MissesTolerance(Extended tolerance) const {
    return RelResidual != EmptyValue && std::fabs(MeasuredResidual()) > tolerance;
  }
  // The text as compiled, blanks removed. A leading "~" marks a record that
  // every compile makes anew (it depends on the date, the time or a value
  // known only at run time).
  std::string Text;
  // The text without the "~" mark: what the user wrote, blanks removed.
  std::string_view WrittenText() const {
    std::string_view text = Text;
    if (!text.empty() && text.front() == '~') text.remove_prefix(1);
    return text;
  }
  // Kept here, not in the side record: an equation of property calls needs
  // nothing else of it.
  TCompactList<int32_t> StrConsts;  // string-table indexes
  TCompactList<TPropertyCall> Substances;

 private:
  std::unique_ptr<TEquationExtras> extras_;
};

// Disposes the first record of a chain and advances the head; nothing on a null head.
void DisposeEquation(EquationPtr& head);
void DisposeEquationAttachment(TEquationRecord& equation);

// Calls f(code, index) for each code of the evaluated part of an equation
// (up to code -21), index being the word after an operand that has one, else 0.
template <class F>
void ForEachCode(const TEquationRecord& equation, F&& f) {
  const auto& code = equation.Code;
  for (std::size_t i = 0; i < code.size(); ++i) {
    int32_t c = code[i];
    if (c == op::kCallEnd) return;
    int32_t index = 0;
    if (op::HasIndexWord(c) && i + 1 < code.size()) index = code[++i];
    f(c, index);
  }
}

}  // namespace kyv
