#pragma once
// The two inputs that used to make drawing and reading grow with the square
// of their size: a metafile that creates objects and never deletes them,
// and a formatted text that piles up tab stops. Shared by the benchmarks of
// the player and reader and of opening a model that holds them.

#include <cstdint>
#include <string>
#include <vector>

namespace kyv::bench {

// A placeable WMF of `records` solid-brush creations, none deleted, then the
// first brush (black) filling the picture.
inline std::string BrushWmf(int64_t records) {
  std::vector<uint16_t> words{0xCDD7, 0x9AC6, 0, 0, 0, 200, 100, 96, 0, 0};
  uint16_t sum = 0;
  for (uint16_t w : words) sum ^= w;
  words.push_back(sum);
  const auto total = static_cast<uint32_t>(9 + records * 7 + 4 + 7 + 3);
  for (uint16_t w : {uint16_t{1}, uint16_t{9}, uint16_t{0x0300}, static_cast<uint16_t>(total & 0xFFFF),
                     static_cast<uint16_t>(total >> 16), uint16_t{1}, uint16_t{7}, uint16_t{0},
                     uint16_t{0}})
    words.push_back(w);
  for (int64_t k = 0; k < records; ++k)
    for (uint16_t w : {uint16_t{7}, uint16_t{0}, uint16_t{0x02FC}, uint16_t{0},
                       static_cast<uint16_t>(k & 0xFFFF), uint16_t{0}, uint16_t{0}})
      words.push_back(w);
  for (uint16_t w : {uint16_t{4}, uint16_t{0}, uint16_t{0x012D}, uint16_t{0}, uint16_t{7}, uint16_t{0},
                     uint16_t{0x041B}, uint16_t{100}, uint16_t{200}, uint16_t{0}, uint16_t{0}})
    words.push_back(w);
  for (uint16_t w : {uint16_t{3}, uint16_t{0}, uint16_t{0}}) words.push_back(w);
  std::string s;
  for (uint16_t w : words) s += {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
  return s;
}

// 54 KB: "\tx1" 6000 times, then 6000 paragraphs.
inline std::string PiledTabs() {
  std::string rtf = "{\\rtf1\\ansi ";
  for (int k = 0; k < 6000; ++k) rtf += "\\tx1";
  rtf += " a";
  for (int k = 0; k < 6000; ++k) rtf += "\\par";
  return rtf + "}";
}

}  // namespace kyv::bench
