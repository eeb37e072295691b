// The property functions and the substances that property calls name: 28
// functions, the placeholder DEFER, 77 built-in substances, and one entry for
// each user property file (".MHE" real fluids, ".IDG" ideal gases) found in
// the user-library folders at start-up or loaded later.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/builtin_functions.h"
#include "core/kyv_types.h"

namespace kyv {

inline constexpr int32_t kPropertyFunctionCount = 28;
inline constexpr int32_t kBuiltInFluidCount = 77;
inline constexpr int32_t kMaxFluidTableSize = 140;
// Places kept free for files loaded after start-up.
inline constexpr int32_t kSpareFluidEntries = 10;

// Kinds of substance.
inline constexpr int32_t kFluidDefer = 0;
inline constexpr int32_t kFluidIdealGas = 1;
inline constexpr int32_t kFluidReal = 2;
inline constexpr int32_t kFluidMoistAir = 3;
inline constexpr int32_t kFluidHighAccuracy = -2;

struct TFluidEntry {
  std::string Name;       // as written in equations (at most 30 characters)
  std::string UpperName;  // the search key
  int32_t Kind = 0;
  int32_t AlphaRank = 0;  // position in the order of UpperName, 1 first; 0 for DEFER
  std::string FilePath;   // the property file of a user entry; empty for built-in ones
  void* Data = nullptr;   // filled by the substance code for a user entry
  // > 0 a help-file context; -n the n-th text of UserFluidHelpTexts; 0 none.
  int32_t HelpContext = 0;
  // The reference state of a high-accuracy fluid (0 DFT, 1 NBP, 2 ASH,
  // 3 IIR), kept for the run, and the offsets its last object computed:
  // kJ/kg on h and u, kJ/kg-K on s, per unit mass.
  uint8_t ReferenceOption = 0;
  Extended EnthalpyOffset = 0;
  Extended EntropyOffset = 0;
};

struct TPropertyTables {
  // Rows 1 to 28 (entry 0 unused); Name upper case, Usage the property code.
  std::vector<TBuiltInFunctionRecord> PropertyFunctionTable;
  // Entries 0 to the table size - 1; only 0 to FluidCount are in use.
  std::vector<TFluidEntry> FluidTable;
  int32_t FluidCount = 0;
  // Help texts of user property files, in registration order.
  std::vector<std::string> UserFluidHelpTexts;
  // Slots the substance code keeps loaded data in, by table index.
  std::array<void*, kMaxFluidTableSize + 1> MartinHouDataSlots{};
  std::array<int32_t, 225> IdealGasDataSlots{};
};

extern TPropertyTables PropertyTables;

// Builds both tables and registers the user property files (unless Ctrl is
// held). Called once at start-up, after BuildFunctionTable.
void BuildPropertyTables();

// Counts (countOnly) or registers the "*.MHE" and "*.IDG" files of the
// additional user-library folder (FolderSettings line 2) and of USERLIB.
void LoadUserPropertyFiles(bool countOnly, int16_t& count);

// Counts or registers the files of `folder` matching `pattern` ("*.MHE"),
// stopping at the first error, which is then shown.
void ScanPropertyFiles(const std::string& pattern, bool countOnly, int16_t& count,
                       const std::string& folder);

// Registers one property file as the next substance. A refusal leaves
// CalcErrorCode set (375, 355 or 651) and registers nothing.
void LoadPropertyDataFile(const std::string& path);

// Sorts table indices by UpperName, byte by byte.
void SortFluidNames(std::vector<int32_t>& indices, int32_t low, int32_t high);

}  // namespace kyv
