#pragma once
// The substance types of the property library, entered in the substance
// factory at start-up.

namespace kyv {

void InstallSubstanceTypes();

}  // namespace kyv
