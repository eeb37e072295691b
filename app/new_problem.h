// The one reset of everything a model holds (File New, before a model is
// read, at start-up and at exit): each subsystem's records and windows.
#pragma once

namespace kyv {

void NewProblem();

}  // namespace kyv
