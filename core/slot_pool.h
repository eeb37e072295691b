// Fixed-size slots for records made by the ten thousand: one allocation per
// block of slots instead of one per record, so a large model neither pays a
// heap header for each nor scatters its records among other allocations.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace kyv {

// Slots of `Size` bytes aligned to `Alignment`, in blocks of `PerBlock`.
// Freed slots are taken again first; the blocks stay for the program's
// life. Records are made and freed on the engine's one thread only, so the
// pool takes no lock.
template <std::size_t Size, std::size_t Alignment, std::size_t PerBlock = 256>
class TSlotPool {
 public:
  union alignas(Alignment) TSlot {
    TSlot* NextFree;
    std::byte Bytes[Size];
  };

  void* Take() {
    if (free_ != nullptr) {
      TSlot* slot = free_;
      free_ = slot->NextFree;
      return slot;
    }
    if (next_ == end_) AddBlock();
    return next_++;
  }

  void Give(void* record) {
    auto* slot = static_cast<TSlot*>(record);
    slot->NextFree = free_;
    free_ = slot;
  }

 private:
  // Out of line: one take in PerBlock needs it, and in line it made every
  // take save and restore the registers it uses.
  [[gnu::noinline]] void AddBlock() {
    void* raw = Alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__
                    ? ::operator new(sizeof(TSlot) * PerBlock, std::align_val_t{Alignment})
                    : ::operator new(sizeof(TSlot) * PerBlock);
    auto* block = static_cast<TSlot*>(raw);
    blocks_.push_back(block);
    next_ = block;
    end_ = block + PerBlock;
  }

  std::vector<TSlot*> blocks_;  // kept reachable for leak checkers
  TSlot* free_ = nullptr;
  TSlot* next_ = nullptr;
  TSlot* end_ = nullptr;
};

}  // namespace kyv
