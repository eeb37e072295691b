// The model file: a whole model in one file, in the binary form (".KYV"),
// the library form (".LIB" with modules), the text form (any other name) or
// the export form (".XPT"). Saving builds the file in memory and replaces
// the old one through a temporary file, so a failed save never destroys it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

struct TFieldOverflow;
struct TProgramUnit;
struct TVariableRecord;

inline constexpr int32_t kEditorLimit = 196608;

struct TModelFileState {
  // The decimal separator with which the file being read was written.
  char FileDecimalSeparator = '.';
  // A checked transfer failed; every section writer stops.
  bool IOFailed = false;
  // The printer: whether there is one and its orientation, which the header
  // carries.
  bool PrinterInstalled = false;
  bool Landscape = false;
  // The lines of the colour dialog's custom-colour list, in its own text form
  // ("ColorA=BBGGRR", blue first); the program starts with sixteen of them.
  std::vector<std::string> CustomColors{
      "ColorA=000000", "ColorB=FF0000", "ColorC=0000FF", "ColorD=408000",
      "ColorE=800080", "ColorF=004080", "ColorG=00FFFF", "ColorH=00FF00",
      "ColorI=008080", "ColorJ=FFFF80", "ColorK=808080", "ColorL=FF80FF",
      "ColorM=C0C0C0", "ColorN=800000", "ColorO=808040", "ColorP=4080FF"};
  // Bytes 39 to 42 of the Min/Max setup, kept as the file held them.
  std::array<uint8_t, 4> MinMaxReserved{};
  // The last message the reading or saving of a file showed, and its text,
  // for a caller without a screen to report why nothing was read or written.
  int32_t LastMessage = 0;
  std::string LastMessageText;
  // What the last open or save warned of while it went on (a character the
  // engine's text cannot hold), for a caller without a screen; empty when
  // nothing.
  std::string LastWarningText;
  // Characters of the model's text file that Windows-1252 cannot hold, read
  // as "?": the save that writes the question marks in their place says so.
  // A new model, another open and that save forget them.
  int32_t UnheldCharacters = 0;
  // What the last save or opening said without refusing (a string column
  // that an export file holds as numbers), for a caller without a screen.
  std::vector<std::string> Notes;
  // Names and units that the last encoding of a binary file found too long
  // for their fields, as the save tells them.
  std::vector<std::string> NamesLeftOut;
  // What the value field of the last file read held for each string
  // variable, by unit and variable (upper-case names after a carriage
  // return; the main program's without a unit name): an index into the
  // writing run's strings, which this run cannot read. A save before the
  // next solve writes it back unchanged.
  std::unordered_map<std::string, Extended> HeldStringValues;

  // The model file last opened was read through and was saved with its
  // Solution window showing a solution: its values are that solution, unless
  // something read after it (a ".VAR" file beside it) or its check changes
  // that. The opener decides (TakeStoredSolution, app/startup.h).
  bool ReadSolved = false;
  // A record of the last file read did not fit its variable (a number with
  // the display format of a string) and was read mended: its values are not
  // taken for a solution.
  bool RecordRepaired = false;
};

extern TModelFileState ModelFile;

// Keeps what the file held in a string variable's value field.
void HoldStringValue(const TProgramUnit& unit, const std::string& upperName, Extended held);
// The value field a save writes for `v` of `unit`: its value, or, while its
// text is not yet solved, what the file held.
Extended SavedValue(const TProgramUnit& unit, const TVariableRecord& v);
// Takes `v` of `unit`, read from a file, as a string variable. The file's
// value field is an index into the writing run's strings, not its text: the
// string waits for the next solve (a typed one is set by the check after
// opening), and a save before then writes `held` back as it was.
void TakeStringVariableRead(const TProgramUnit& unit, TVariableRecord& v, Extended held);

// What opening asks of the layers above: the reset of a new problem, the
// state of the modifier keys and showing the windows afterwards. Unset
// hooks are skipped (tests and the command-line tool).
struct TModelFileHooks {
  void (*NewProblem)() = nullptr;
  bool (*ShiftKeyDown)() = nullptr;
  void (*ShowStoredWindows)() = nullptr;
};

extern TModelFileHooks ModelFileHooks;

// The version number of a version text (0.0001 added, held as the 6-byte
// real); false when the text is no number or too large for it.
bool VersionNumber(std::string_view text, Extended& version);
// The program's version number.
Extended ProgramVersion();

// Saves the model. oldFormat writes the layout an older program reads,
// purge leaves out the variables that nothing uses, autosave makes no
// backup and leaves the model unsaved. False when nothing was written.
bool SaveModelFile(const std::string& fileName, bool oldFormat, bool purge, bool autosave);

// Reads a file into the program; merge inserts only its equations. 1 when
// the file was read (also when a later section stopped the reading), 0
// when nothing was read.
uint8_t OpenModelFile(bool merge, const std::string& fileName);

// The bytes of the binary form of the current model (header and sections),
// and of the layout that version 5.182 reads. `overflow`, when given, gets
// the first count or length too large for its field: the bytes are then not
// a file any reader takes, and are not to be stored.
std::string EncodeModelFile(bool purge, TFieldOverflow* overflow = nullptr);
std::string EncodeModelFileV5(bool purge, TFieldOverflow* overflow = nullptr);

}  // namespace kyv
