// Finds the hook slots of the source tree and the places that install them,
// for check_layers and the listing it keeps in hooks.txt.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/layer_check.h"

namespace kyv::layers {

// One place that fills a slot: the file and the function around the
// assignment ("" at file scope: the slot's own definition).
struct THookInstall {
  std::string File;
  std::string Function;
  friend bool operator==(const THookInstall&, const THookInstall&) = default;
};

// A function pointer or std::function that one layer declares and calls and
// another fills in: a global, a member of a record with a global instance, a
// static member, or a member of a window class that a file of another folder
// sets on a live window.
struct THookSlot {
  std::string
      Name;  // "CompileSteps.SolveModel", "TabWidthChanged", "TSolutionForm::CheckUnitsCommand"
  std::string Header;  // where it is declared, relative to the root
  bool PerWindow = false;
  bool Seam = false;  // named a seam in layers.txt
  std::vector<THookInstall> Installs;
};

// Every hook slot of the checked folders, in the order of their headers
// (sorted) and of the declarations in each.
std::vector<THookSlot> FindHookSlots(const std::filesystem::path& root, const TLayerOrder& order);

// The text of hooks.txt: each slot with the places that install it.
std::string HookListing(const std::vector<THookSlot>& slots);

// What the hooks break: a slot that nothing installs (unless it is a seam),
// an install run by static initialisation (the constructor of an object
// defined in a source file), which no start-up sequence shows, and a seam of
// layers.txt that is no slot.
std::vector<TViolation> CheckHookSlots(const std::vector<THookSlot>& slots,
                                       const TLayerOrder& order);

}  // namespace kyv::layers
