#pragma once
// A fixed-pitch face for the formatted-equation tests: every character is
// size div 2 wide and size + 3 high, so expected places are simple sums.

#include <cstdint>
#include <string>

#include "results/format_items.h"

namespace kyv::testing {

class FixedPitch : public TFormatMetrics {
 public:
  int32_t TextWidth(const std::string& text, int32_t size, int32_t) override {
    return static_cast<int32_t>(text.size()) * (size / 2);
  }
  int32_t TextHeight(const std::string&, int32_t size, int32_t) override { return size + 3; }
};

}  // namespace kyv::testing
