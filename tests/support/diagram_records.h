#pragma once
// Diagram item records built by hand, as older versions wrote them, for
// tests that read files no current save produces.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "core/byte_io.h"

namespace kyv::testing {

// One hand-built record: kind, window, text as a string, and any bytes set.
inline void WriteDiagramRecord(TByteWriter& w, uint8_t kind, int16_t window, const std::string& text,
                               const std::function<void(std::string&)>& fill = {}) {
  std::string rec(75, '\0');
  rec[0] = static_cast<char>(kind);
  std::memcpy(rec.data() + 61, &window, 2);
  const auto length = static_cast<int16_t>(text.size());
  std::memcpy(rec.data() + 73, &length, 2);
  if (fill) fill(rec);
  w.Raw(rec);
  w.U8(static_cast<uint8_t>(text.size()));
  w.Raw(text);
}

}  // namespace kyv::testing
