// Conversion between the engine's Windows-1252 text and UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace kyv {

std::string Cp1252ToUtf8(std::string_view text);
// Characters that Windows-1252 cannot hold become "?".
std::string Utf8ToCp1252(std::string_view text);

}  // namespace kyv
