// Variable information files (".VAR"): the guess, limits, number format,
// display attributes and units of a unit's variables as tab-separated
// lines, so that they can be carried to another model or restored later.
// Also the macro line that records what the Variable Information dialog
// changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

struct TProgramUnit;
struct TVariableRecord;

// The decimal separator met last in a number read from such a file (0 none).
extern char VarFileDecimalSeparator;

// The line of one variable: name (unit "/" name outside the main program,
// upper case), guess, lower, upper, format letter and digits, attributes,
// units; TAB-separated, without line end.
std::string VarInfoLine(const TProgramUnit& unit, const TVariableRecord& v);

// The guess as written: the displayed text when it reads back to the same
// value, else enough digits to read back exactly.
std::string VarInfoGuessText(const TVariableRecord& v);

// A guess's limit as the user sees it (dialog, print, recorded line): the
// shortest text that reads back as the limit, plain for moderate sizes and
// exponential otherwise, so a bound typed 2 shows "2"; "infinity" and
// "-infinity" for infinite limits.
std::string VarInfoLimitText(Extended x);

// Merges the lines of every variable of the unit into the file (its other
// lines stay; a variable's old line is replaced), sorts it and writes it
// with CR LF; a ".KYV" model file is named in a first comment line. False
// when the file cannot be written.
bool SaveVariableInfoFile(const std::string& path, const TProgramUnit& unit,
                          const std::string& modelFileName);

// Whether a file's lines for names the unit does not hold yet wait for
// their variables, and how long: read with the model, until a compile of
// the whole text; by an $INCLUDE, for the compile under way. Either way
// the names no equation uses are reported after that compile.
enum class TVarInfoKeep { No, UntilCompiled, ThisCompile };

// Reads a file into CurrentProgramUnit (message 374 when it is missing).
// applyToAll: also variables that do not occur in the current equations;
// checkModel: a comment naming another model file asks 567 first;
// ctrlHeld: a guess or limit read unlinks it from its supplying variable.
void LoadVariableInfoFile(const std::string& path, bool applyToAll, bool checkModel,
                          const std::string& modelFileName, bool ctrlHeld = false,
                          TVarInfoKeep keep = TVarInfoKeep::No);

// Takes the next TAB-separated field off `rest` and reads it as a number
// ("INFINITY", "-INFINITY", either decimal separator). False (value 1, a
// beep) when it does not read.
bool ParseLimitValue(std::string& rest, Extended& value);

// The change text of a variable against its backup for the VARINFO macro
// line ("" when nothing recorded changed).
std::string VarInfoChangeText(const TVariableRecord& now, const TVariableRecord& before);
// "VARINFO  " + name + "  " + change text; "" when nothing changed.
std::string VarInfoMacroLine(const TProgramUnit& unit, const TVariableRecord& now,
                             const TVariableRecord& before);

}  // namespace kyv
