#include "platform/jpeg_writer.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace kyv::platform {

namespace {

// libjpeg reports a fatal error through this; it returns to the writer.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void OnError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  std::longjmp(err->jump, 1);
}

void Silent(j_common_ptr) {}

}  // namespace

bool WriteJpeg(const std::string& path, int32_t width, int32_t height, int32_t components, int32_t quality,
               const JpegRowSource& rows) {
  if (width <= 0 || height <= 0 || (components != 1 && components != 3)) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  std::vector<uint8_t> line(static_cast<std::size_t>(width) * components);
  jpeg_compress_struct info{};
  ErrorManager err{};
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.output_message = Silent;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    std::fclose(file);
    std::remove(path.c_str());
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    rows(static_cast<int32_t>(info.next_scanline), line.data());
    JSAMPROW row = line.data();
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  const bool closed = std::fclose(file) == 0;
  if (!closed) std::remove(path.c_str());
  return closed;
}

}  // namespace kyv::platform
