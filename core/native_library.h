// Whether a file offered as native code holds all it says it holds: asked by
// the user library and the external property library before they load one.
#pragma once

#include <string>

namespace kyv {

// False for an ELF file whose header, program headers or segments reach
// past its end: the loader would map pages the file does not have, and the
// first touch of one kills the process. Other files are left to the loader,
// which refuses them by itself.
bool CompleteNativeLibrary(const std::string& path);

}  // namespace kyv
