// The bytes of the files whose form is Windows-1252: see the header.

#include "core/windows1252_file.h"

#include "core/text_codec.h"

namespace kyv {

std::string Windows1252FileBytes(std::string_view text) {
  if (!HoldsUnheldCharacters(text)) {
    std::string bytes = Utf8ToCp1252(text);
    int32_t unheld = 0;
    if (TextFileToUtf8(bytes, unheld) == text) return bytes;
  }
  return "\xEF\xBB\xBF" + std::string(text);
}

std::string Windows1252FileBytesAppended(std::string_view existing, std::string_view text) {
  int32_t unheld = 0;
  std::string whole = TextFileToUtf8(existing, unheld);
  whole += text;
  return Windows1252FileBytes(whole);
}

}  // namespace kyv
