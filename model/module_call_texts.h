// The text of each CALL of a Module as the user wrote it, kept by the
// compiler and read by the Solution window's headers and its copied text.
#pragma once

#include <cstdint>
#include <string>

namespace kyv {

// Records the text of call number `call` (from 1) of the unit; the calls
// after it are forgotten, so a compile that calls the unit fewer times leaves
// no stale text.
void SetModuleCallText(int32_t unitNumber, int32_t call, std::string text);
// Forgets every text: a compile records them anew.
void ClearModuleCallTexts();
// The text of that call, empty when none was recorded.
const std::string& ModuleCallText(int32_t unitNumber, int32_t call);

}  // namespace kyv
