// Connects the macro language to the program: its commands, the macro log's
// folders, the command-line run and the automation channel's macro lines.
#pragma once

namespace kyv {

void InstallMacroHost();
// COPY and the plot commands reach the windows through these.
void InstallMacroWindowHooks();

}  // namespace kyv
