// Writes a JPEG file through libjpeg's compressor, one scan line at a time,
// so that a large picture never needs a second full-size copy.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kyv::platform {

// Fills one scan line: width bytes for grey, 3 * width (R, G, B) for colour.
using JpegRowSource = std::function<void(int32_t row, uint8_t* line)>;

// components 1 (grey) or 3 (colour); quality 1..100 (clamped). False when
// the file cannot be written or the size is not positive.
bool WriteJpeg(const std::string& path, int32_t width, int32_t height, int32_t components, int32_t quality,
               const JpegRowSource& rows);

}  // namespace kyv::platform
