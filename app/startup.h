// Start-up: puts the engine's global state in order once, before the first
// model is read: character conventions, the function and substance tables,
// the defaults file, the unit definitions and the constants.
#pragma once

#include <string>

#include "core/startup_state.h"

namespace kyv {

// Runs once, after AppState.ProgramDir and FolderSettings are known and with
// Chars.DecimalSeparator holding the locale's separator. False when the
// defaults file could not be read: message 560 has been shown, CalcErrorCode
// holds 560, and the program must end.
bool StartupInit();

// Reads a model file as the current model: the autosave copy of the model it
// replaces goes, and the model takes the file's full path, counts as saved
// and becomes the newest recent file, but only when the file was read.
// With `keptCopy`, the model named `path` is read from that copy of its
// unsaved changes: it counts as changed, and the copy becomes its autosave
// copy.
bool ReadModelFile(const std::string& path, const std::string& keptCopy = {});

// After the check compile that follows ReadModelFile: the model has its
// Solution (Compile.SolutionAvailable) exactly when the file was saved
// showing one, was read through, no ".VAR" file beside it changed what it
// holds, the check found no error and every variable of the equations holds
// a solved value (none the empty value or a string never set). A model
// saved unsolved holds guesses, which are never taken for a solution.
void TakeStoredSolution();

// After ReadModelFile gave false on a macro line or a command of another
// program: the reader's message (already shown, or answered for nobody)
// becomes the pending error, so that the macro stops on it.
void SetUnreadModelFileError(const std::string& path);

// The start-up rule for the locale's decimal separator: only "." and ","
// are supported; any other is replaced by "," with message 396.
void ApplyLocaleDecimalSeparator(char localeSeparator);

}  // namespace kyv
