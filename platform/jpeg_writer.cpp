// The JPEG writer on libjpeg's compressor, for pictures the Diagram and plots
// save; it writes beside the target and renames over it.

#include "platform/jpeg_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>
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
  // Written beside the target and renamed over it at the end: a picture
  // that fails part way (a full disk) leaves the one there was.
  const std::size_t slash = path.find_last_of('/');
  std::string temporary = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "." +
                          path.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    std::remove(temporary.c_str());
    return false;
  }
  std::vector<uint8_t> line(static_cast<std::size_t>(width) * components);
  jpeg_compress_struct info{};
  ErrorManager err{};
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.output_message = Silent;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    std::fclose(file);
    std::remove(temporary.c_str());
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
  bool written = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
  written = std::fclose(file) == 0 && written;
  if (written) {
    struct stat old {};
    ::chmod(temporary.c_str(), ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    written = std::rename(temporary.c_str(), path.c_str()) == 0;
  }
  if (!written) std::remove(temporary.c_str());
  return written;
}

}  // namespace kyv::platform
