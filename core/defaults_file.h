// The installation's stored defaults, "KYV.DFT" in the program folder: unit
// system, stop criteria, default variable information, preferences, the
// writable-folder flag and a start-up message. Read once at start-up (which
// also applies them), rewritten whole by every Store button. The optional
// "KYV_DFLT.DVI" overrides the default variable information at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/byte_io.h"
#include "core/default_var_info.h"
#include "core/stop_criteria.h"
#include "core/unit_system.h"

namespace kyv {

inline constexpr const char* kDefaultsFileName = "KYV.DFT";
inline constexpr const char* kDefaultVarInfoFileName = "KYV_DFLT.DVI";
inline constexpr uint8_t kDefaultsFileVersion = 13;
// Offsets of the current layout.
inline constexpr std::size_t kDefaultsVersionOffset = 1707;
inline constexpr std::size_t kDefaultsFileSize = 2020;

struct TStartupMessage {
  int16_t Count = 0;
  std::array<int16_t, 11> Ids{};
};

struct TDefaultsFileState {
  // True at start-up: reading the file also makes its values the current ones.
  bool ApplyStoredDefaults = true;
  TStartupMessage StartupMessage;
  // ProgramDir + "/KYV_DFLT.DVI", also offered when default variable
  // information is saved.
  std::string DefaultVarInfoFileName;
  // The version byte of the file read at start-up.
  int32_t VersionRead = 0;
};

extern TDefaultsFileState DefaultsFile;

// The records as the binary files store them. The unit system has two
// forms: the 15-byte one of older files (five flags and the angle factor;
// reading completes it with kJ and the angle factor of its radians flag) and
// the whole 32-byte block.
void WriteUnitSystem(TByteWriter& w, const TUnitSystem& u);
TUnitSystem ReadUnitSystem(TByteReader& r);
void WriteUnitBlock(TByteWriter& w, const TUnitSystem& u);
TUnitSystem ReadUnitBlock(TByteReader& r);
// The unit block after the defaults file's version byte: from version 13 on
// it replaces `u` (read from the 15 bytes before); an older file has none
// and `u` is completed as an older record. Either way the angle factor then
// follows the radians flag.
void ReadDefaultsUnitBlock(TByteReader& r, uint8_t version, TUnitSystem& u);
void WriteStopCriteria(TByteWriter& w, const TStopCriteria& s);
TStopCriteria ReadStopCriteria(TByteReader& r);
void WriteDefaultVarInfo(TByteWriter& w, const TDefaultVarInfoTable& t);
TDefaultVarInfoTable ReadDefaultVarInfo(TByteReader& r);

// Gives the options that version 4 and older files lack their initial values
// in DefaultOptions.
void ApplyOptionDefaults();

// The stored defaults of a fresh installation (documented where they are set).
void SetStockDefaults();

// The bytes of the current layout from the stored copies.
std::string EncodeDefaultsFile();

// Replaces ProgramDir/KYV.DFT by the stored copies. A failure shows the I/O
// error box, leaves the old file as it was and gives false.
bool WriteDefaultsFile();

// Reads ProgramDir/KYV.DFT (any version 0 to 13) and applies it. A missing,
// unreadable or short file shows message 560 (error box, beep), leaves
// CalcErrorCode 560 and gives false: the program must end.
bool ReadDefaultsFile();

// Reads ProgramDir/KYV_DFLT.DVI, when present, into the current default
// variable information; a damaged file shows message 695 and changes nothing.
void ReadDefaultVarInfoFile();

// The table of a ".DVI" file's bytes (an 11-byte header field, then the
// table). False, table untouched, when the file is shorter than that or an
// entry holds a style above 3, a digit count outside 0..9 or a units
// length above 30.
bool DecodeDefaultVarInfoFile(std::string_view bytes, TDefaultVarInfoTable& table);

// The file input/output result code of the last failed system call.
int32_t IOResultFromErrno(int error);

}  // namespace kyv
