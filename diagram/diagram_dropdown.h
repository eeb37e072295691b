// String inputs chosen from a list. An entry may carry statements after "//";
// a statement "NAME=?" turns NAME's output field into an input while the entry
// is chosen, the others are compiled with the equations (ApplyDiagramInputs).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"

namespace kyv {

struct TDropDownHooks {
  // Compiles the equations with the Diagram's inputs and solves the blocks
  // that hold one unknown each.
  std::function<void()> DiagramUpdate;
  // Repaints every Diagram window.
  std::function<void()> RepaintAll;
};
extern TDropDownHooks DropDownHooks;

// Set by UpdateInputs once its first pending choice was handed on: the
// compiles that follow in the same refresh ask for no "?" file.
extern bool UpdatingInputs;

// The text an owner-drawn list shows: the entry before its first "//".
std::string DropDownLabel(const std::string& entry);

// Whether any item has a list, and the entries of all lists together (the
// model file's counts).
bool HasDropDownStrings();
int32_t CountDropDownStrings();

// Entries from the string-table indices in the item's Text, each followed by
// one blank (characters after the last blank are ignored); the entry at
// DropDownIndex is chosen and becomes the item's Value.
void LoadItems(TDiagramTextItem& item);

// The name of the item's strings file; "" when its lines are its own.
std::string StringsFileName(const TDiagramTextItem& item);

// Every line of a strings file, empty ones included (a carriage return before
// a line feed dropped), a UTF-8 file decoded; false when it cannot be read.
// `unheld` gets the warning for characters Windows-1252 cannot hold (733),
// for the caller to show once it has taken the lines; else it is emptied.
bool ReadStringsFile(const std::string& name, std::vector<std::string>& lines, std::string& unheld);

// Links the item's drop-down to a file (an empty name drops the link).
void SetStringsFile(TDiagramTextItem& item, const std::string& name);

// Before the list opens: a drop-down linked to a file that changed since its
// last load takes the file's lines (the chosen entry kept when the file still
// has it); a file that is gone drops the link and the lines stay. True when
// the lines were replaced.
bool ReloadFromFile(TDiagramTextItem& item);

// Switches the fields the markers after the "//" at `slashes` name: the first
// item of a main-program variable of that name turns into an input showing
// its value (toInput) or back into an output.
void SwitchMarkedItems(const std::string& text, bool toInput, std::size_t slashes);

// The item's list chose `entry` (its DropDown.Selected already points at it;
// item.Text still holds the entry left). Undoes the old markers, applies the
// new ones, commits the entry and recalculates when either carries statements.
void EntryChosen(TDiagramTextItem& item);

// After variable information was loaded: outputs take their variables' guesses,
// inputs show them in their formats, and each drop-down whose variable now
// holds another of its entries chooses that entry and recalculates.
void UpdateInputs();

}  // namespace kyv
