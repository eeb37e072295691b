// The substance types of the property library, entered in the substance
// factory at start-up.
#pragma once

namespace kyv {

void InstallSubstanceTypes();

}  // namespace kyv
