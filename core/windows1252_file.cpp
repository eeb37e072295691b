// The bytes of the files whose form is Windows-1252: see the header.

#include "core/windows1252_file.h"

#include "core/text_codec.h"

namespace kyv {

std::string Windows1252FileBytes(std::string_view text) {
  int32_t unheld = 0;
  if (!HoldsUnheldCharacters(text) && TextFileToCp1252(text, unheld) == text)
    return std::string(text);
  return "\xEF\xBB\xBF" + Cp1252ToUtf8(text);
}

std::string Windows1252FileBytesAppended(std::string_view existing, std::string_view text) {
  int32_t unheld = 0;
  std::string whole = TextFileToCp1252(existing, unheld);
  whole += text;
  return Windows1252FileBytes(whole);
}

}  // namespace kyv
