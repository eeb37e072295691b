// Equation records: their pooled, cache-aligned storage and their disposal,
// for the compiler that makes them and the solver that runs them.

#include "model/equation_record.h"

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "model/compile_state.h"

namespace kyv {

constinit const TEquationExtras NoEquationExtras{};

namespace {

// Slots of records in blocks of 256, 64-byte aligned, so that a record's
// first two cache lines are the two its fields are laid out for. Freed slots are taken again first;
// the blocks stay for the program's life. Records are made and freed on the
// engine's one thread only, so the pool takes no lock. On the chain of
// 10,000 equations this saves 1.8 M instructions of malloc and free and
// 160 KB of headers, and the solver's passes over all equations walk
// records packed together instead of spread among their texts and codes.
class TRecordPool {
 public:
  void* Take() {
    if (free_ != nullptr) {
      TSlot* slot = free_;
      free_ = slot->NextFree;
      return slot;
    }
    if (next_ == end_) {
      auto* block = static_cast<TSlot*>(
          ::operator new(sizeof(TSlot) * kSlotsPerBlock, std::align_val_t{kAlignment}));
      blocks_.push_back(block);
      next_ = block;
      end_ = block + kSlotsPerBlock;
    }
    return next_++;
  }

  void Give(void* record) {
    auto* slot = static_cast<TSlot*>(record);
    slot->NextFree = free_;
    free_ = slot;
  }

 private:
  static constexpr std::size_t kAlignment = 64;
  static constexpr std::size_t kSlotsPerBlock = 256;
  union alignas(kAlignment) TSlot {
    TSlot* NextFree;
    std::byte Bytes[sizeof(TEquationRecord)];
  };
  static_assert(alignof(TEquationRecord) <= kAlignment);
  // Three cache lines: a field more would cost a fourth on every record.
  static_assert(sizeof(TSlot) == 3 * kAlignment);

  std::vector<TSlot*> blocks_;  // kept reachable for leak checkers
  TSlot* free_ = nullptr;
  TSlot* next_ = nullptr;
  TSlot* end_ = nullptr;
};

// Never destroyed: records of static objects may be freed after every
// other static is gone.
TRecordPool& RecordPool() {
  static TRecordPool* const pool = new TRecordPool;
  return *pool;
}

}  // namespace

// The class is final, so the size asked for is always a record's.
void* TEquationRecord::operator new(std::size_t) { return RecordPool().Take(); }

void TEquationRecord::operator delete(void* record) noexcept {
  if (record != nullptr) RecordPool().Give(record);
}

TEquationRecord::~TEquationRecord() {
  // Free the rest of the chain here, one record at a time, so that a long
  // chain does not recurse once per record.
  while (Next) Next = std::move(Next->Next);
}

void DisposeEquation(EquationPtr& head) {
  if (!head) return;
  if (Compile.CurrentEquation == head.get()) Compile.CurrentEquation = nullptr;
  EquationPtr record = std::move(head);
  head = std::move(record->Next);
}

void DisposeEquationAttachment(TEquationRecord& equation) {
  if (TEquationExtras* extras = equation.ExistingExtras()) extras->Attachment.reset();
}

}  // namespace kyv
