// KYVREFP6: the built-in external procedure that drives an external
// fluid-property library ("REFP32.DLL", a shared object with the C entry
// "REFP32") for pure fluids and mixtures of up to five components. The
// library is opened by absolute path for each call and closed afterwards.
#pragma once

#include <cstdint>
#include <string>

namespace kyv {

// Adds the procedure to the external procedures (FORTRAN form, no file).
void RegisterPropertyProcedure();

// The procedure in the FORTRAN form of the external procedures: `text` of
// `length` bytes carries the names in and a message out; `status` -1 asks
// for the usage text.
void CallRefpropProcedure(char* text, int32_t length, int32_t* status, int32_t* inputCount,
                          const double* inputs, int32_t* outputCount, double* outputs);

// Whether the library at this absolute path may be loaded; installed by the
// user library (asks the user once and remembers the answer). Without it
// nothing is loaded.
extern bool (*MayLoadPropertyLibrary)(const std::string& path);

}  // namespace kyv
