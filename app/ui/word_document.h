// WORD's word processor in the program: an in-process document.
#pragma once

namespace kyv {

void InstallWordDocument();

}  // namespace kyv
