// The engine's start-up of its hooks: every place where a lower engine
// library calls a higher one is filled in here, in one function.
#pragma once

namespace kyv {

// Installs every hook that an engine library provides for a lower one (the
// compiler's solve, start-up's units, the model file's new problem, the
// $INCLUDE services, ...) and the substance types. StartupInit runs it
// first; a test that needs the program's own wiring runs it too, then puts
// its fakes in place. hooks.txt lists each slot with its installer.
void InstallEngineHooks();

}  // namespace kyv
