#pragma once
// WORD's word processor in the program: an in-process document.

namespace kyv {

void InstallWordDocument();

}  // namespace kyv
