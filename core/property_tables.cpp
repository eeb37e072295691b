// The tables of property functions and substances, built at start-up, with
// the user's property files found in the library folders.

#include "core/property_tables.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "core/app_state.h"
#include "core/byte_order_mark.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/startup_state.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"

namespace fs = std::filesystem;

namespace kyv {

TPropertyTables PropertyTables;

namespace {
struct PropertyRow {
  const char* name;
  uint8_t opcode;
  int32_t subCode;
  int32_t propertyCode;
  int32_t help;
};

constexpr PropertyRow kPropertyRows[kPropertyFunctionCount] = {
    {"MolarMass", 217, 1, -1, 180},     {"Temperature", 209, 0, 1, 140},
    {"Pressure", 210, 0, 2, 136},       {"Density", 223, 0, 15, 142},
    {"Volume", 214, 0, 6, 141},         {"Enthalpy", 211, 0, 3, 132},
    {"IntEnergy", 212, 0, 4, 135},      {"Entropy", 213, 0, 5, 133},
    {"Quality", 215, 0, 7, 137},        {"Conductivity", 216, 3, 10, 130},
    {"SpecHeat", 216, 1, 8, 139},       {"Viscosity", 216, 2, 9, 144},
    {"WetBulb", 219, 0, 11, 143},       {"DewPoint", 220, 0, 12, 131},
    {"HumRat", 221, 0, 13, 134},        {"RelHum", 222, 0, 14, 138},
    {"T_crit", 217, 2, -1, 198},        {"P_crit", 217, 3, -1, 199},
    {"v_crit", 217, 4, -1, 200},        {"isIdealGas", 217, 5, -1, 327},
    {"Prandtl", 216, 4, 8, 326},        {"SoundSpeed", 216, 5, 8, 367},
    {"SurfaceTension", 216, 6, 16, 333}, {"VolExpCoef", 216, 7, 8, 347},
    {"Cp", 216, 8, 8, 366},             {"Cv", 216, 9, 8, 365},
    {"AcentricFactor", 217, 6, -1, 394}, {"Fugacity", 216, 10, 8, 407},
};

struct FluidRow {
  const char* name;
  int32_t kind;
  int32_t help;
};

constexpr int32_t G = kFluidIdealGas, R = kFluidReal, M = kFluidMoistAir, H = kFluidHighAccuracy;

// Entries 1 to 77; the index of each is fixed, since model files and the
// substance factory refer to substances by it.
constexpr FluidRow kFluidRows[kBuiltInFluidCount] = {
    {"Air", G, 261},          {"AirH2O", M, 262},       {"Ammonia_mh", R, 263},
    {"CH4", G, 264},          {"C2H6", G, 265},         {"C3H8", G, 266},
    {"C4H10", G, 267},        {"CO", G, 268},           {"CO2", G, 269},
    {"H2", G, 270},           {"H2O", G, 271},          {"N2", G, 272},
    {"NO2", G, 273},          {"O2", G, 274},           {"R11", R, 275},
    {"R12", R, 276},          {"R123", H, 279},         {"R13", R, 277},
    {"R134a_mh", R, 280},        {"R14", R, 278},          {"R22_mh", R, 281},
    {"R114", R, 282},         {"R500", R, 283},         {"R502", R, 284},
    {"SO2", G, 285},          {"Steam", R, 295},        {"NO", G, 287},
    {"Nitrogen", H, 288},     {"CarbonDioxide", H, 289}, {"Water", R, 286},
    {"Oxygen", H, 290},       {"Propane_mh", R, 291},      {"Helium", H, 292},
    {"Ethylene", H, 346},     {"n-pentane", H, 294},    {"Steam_NBS", R, 295},
    {"R32", R, 296},          {"R141b", R, 297},        {"R290", R, 291},
    {"R600", R, 316},         {"R717", R, 263},         {"R718", R, 295},
    {"R744", R, 298},         {"R407C", R, 299},        {"R410A", R, 300},
    {"R404A", R, 301},        {"R134a", H, 302},     {"Ethane", H, 303},
    {"R23", H, 345},          {"Ammonia", H, 304},   {"Methane", H, 305},
    {"Propane", H, 313},   {"Isobutane", H, 314},    {"n-Butane", H, 316},
    {"Neon", H, 317},         {"Steam_IAPWS", H, 331},  {"R22", H, 340},
    {"R152a", H, 341},        {"Argon", H, 342},        {"Isopentane", H, 348},
    {"Propylene", H, 349},    {"RC318", H, 354},        {"R507A", R, 352},
    {"Methanol", H, 353},     {"Hydrogen", H, 363},     {"C2H4", G, 369},
    {"CarbonMonoxide", H, 372}, {"n-Hexane", H, 373},   {"C2H2", G, 374},
    {"C8H18", G, 375},        {"C6H14", G, 376},        {"C2H5OH", G, 386},
    {"R125", H, 404},         {"Air_ha", H, 405},       {"Xenon", H, 406},
    {"R508B", R, 410},        {"Ice", R, 295},
};

std::string AsciiUpperCase(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// The regular files of each folder searched while the tables are built.
// Every folder is searched for two patterns, once to count and once to
// load: listed once, it answers all four (a listing costs a tenth of a
// millisecond, the half of what start-up spent on these tables).
struct TFolderListing {
  std::string Folder;
  std::vector<std::string> Files;
};
std::vector<TFolderListing> FolderListings;
bool KeepFolderListings = false;

const std::vector<std::string>& RegularFiles(const std::string& folder) {
  if (KeepFolderListings)
    for (const TFolderListing& listing : FolderListings)
      if (listing.Folder == folder) return listing.Files;
  if (!KeepFolderListings) FolderListings.clear();
  TFolderListing& listing = FolderListings.emplace_back();
  listing.Folder = folder;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fec;
    if (it->is_regular_file(fec)) listing.Files.push_back(it->path().filename().string());
  }
  return listing.Files;
}

// The regular files of a folder whose extension matches the pattern's
// ("*.MHE") without regard to case, in the order of their upper-case names,
// so that table indices do not depend on the order of the directory.
std::vector<std::string> MatchingFiles(const std::string& folder, const std::string& pattern) {
  std::string ext = UpperCase(pattern.substr(pattern.find('.')));
  std::vector<std::string> names;
  for (const std::string& name : RegularFiles(folder))
    if (UpperCase(fs::path(name).extension().string()) == ext) names.push_back(name);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return UpperCase(a) < UpperCase(b);
  });
  return names;
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

}  // namespace

void SortFluidNames(std::vector<int32_t>& indices, int32_t low, int32_t high) {
  const auto& table = PropertyTables.FluidTable;
  std::sort(indices.begin() + low, indices.begin() + high + 1, [&](int32_t a, int32_t b) {
    // Byte order of the upper-case names, as unsigned characters.
    const std::string& x = table[a].UpperName;
    const std::string& y = table[b].UpperName;
    return std::lexicographical_compare(
        x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
          return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
        });
  });
}

void BuildPropertyTables() {
  // The folders are listed as the build begins, and not again within it.
  FolderListings.clear();
  KeepFolderListings = true;
  struct TForget {
    ~TForget() {
      KeepFolderListings = false;
      FolderListings.clear();
    }
  } forget;
  auto& t = PropertyTables;
  t.UserFluidHelpTexts.clear();
  t.FluidCount = kBuiltInFluidCount;

  int16_t counted = 0;
  LoadUserPropertyFiles(true, counted);
  int32_t size = kBuiltInFluidCount + 1 + counted + kSpareFluidEntries;
  if (size > kMaxFluidTableSize) size = kMaxFluidTableSize;
  t.FluidTable.assign(size, TFluidEntry{});

  t.FluidTable[0].Name = "DEFER";
  t.FluidTable[0].Kind = kFluidDefer;
  for (int32_t i = 1; i <= kBuiltInFluidCount; ++i) {
    const FluidRow& row = kFluidRows[i - 1];
    t.FluidTable[i].Name = row.name;
    t.FluidTable[i].Kind = row.kind;
    t.FluidTable[i].HelpContext = row.help;
  }

  int16_t registered = 0;
  LoadUserPropertyFiles(false, registered);

  for (int32_t i = 0; i <= t.FluidCount; ++i)
    t.FluidTable[i].UpperName = AsciiUpperCase(t.FluidTable[i].Name);
  std::vector<int32_t> order(t.FluidCount + 1);
  for (int32_t i = 0; i <= t.FluidCount; ++i) order[i] = i;
  SortFluidNames(order, 1, t.FluidCount);
  for (int32_t rank = 1; rank <= t.FluidCount; ++rank) t.FluidTable[order[rank]].AlphaRank = rank;
  t.FluidTable[0].AlphaRank = 0;

  t.PropertyFunctionTable.assign(kPropertyFunctionCount + 1, TBuiltInFunctionRecord{});
  for (int32_t i = 1; i <= kPropertyFunctionCount; ++i) {
    const PropertyRow& row = kPropertyRows[i - 1];
    auto& r = t.PropertyFunctionTable[i];
    r.Name = AsciiUpperCase(row.name);
    r.Opcode = row.opcode;
    r.SubCode = row.subCode;
    r.Usage = std::to_string(row.propertyCode);
    r.HelpContext = row.help;
  }
}

void LoadUserPropertyFiles(bool countOnly, int16_t& count) {
  count = 0;
  if (!countOnly && StartupHooks.CtrlKeyDown && StartupHooks.CtrlKeyDown()) return;
  const auto& folders = AppState.FolderSettings;
  std::string extra = folders.size() > 1 ? folders[1] : std::string();
  if (!extra.empty()) {
    // An additional folder that cannot be entered ends the search: USERLIB
    // is not searched either.
    if (!IsFolder(extra)) return;
    ScanPropertyFiles("*.MHE", countOnly, count, extra);
    ScanPropertyFiles("*.IDG", countOnly, count, extra);
  }
  std::string userlib = AppState.ProgramDir + "/USERLIB";
  if (!IsFolder(userlib)) return;
  ScanPropertyFiles("*.MHE", countOnly, count, userlib);
  ScanPropertyFiles("*.IDG", countOnly, count, userlib);
}

void ScanPropertyFiles(const std::string& pattern, bool countOnly, int16_t& count,
                       const std::string& folder) {
  ClearError();
  for (const std::string& name : MatchingFiles(folder, pattern)) {
    if (Err.CalcErrorCode != 0) break;
    ++count;
    if (!countOnly) LoadPropertyDataFile(folder + "/" + name);
  }
  if (Err.CalcErrorCode > 0) {
    ShowMessageBox(GetMessageText(Err.CalcErrorCode), 0, true);
    ClearError();
  }
}

void LoadPropertyDataFile(const std::string& path) {
  auto& t = PropertyTables;
  const auto size = static_cast<int32_t>(t.FluidTable.size());
  if (t.FluidCount + 1 >= size) {
    // A table sized below the maximum at start-up fills up after its spare
    // places; the message then gives the number of substances it holds.
    SetError(kErrTooManySubstances,
             std::to_string(size == kMaxFluidTableSize ? kMaxFluidTableSize : size - 1));
    return;
  }

  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) {
    int32_t code = in ? 100 : IOResultFromErrno(errno);
    SetError(kErrIO, std::to_string(code), path);
    Err.CalcErrorText = GetMessageText(kErrIO);
    return;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line.erase(0, ByteOrderMarkLength(line));
  line = CutToCharacters(line, kMessageLength);

  std::string name = line;
  std::string help;
  bool hasHelp = false;
  if (auto bar = line.find('|'); bar != std::string::npos) {
    name = line.substr(0, bar);
    help = line.substr(bar + 1);
    hasHelp = true;
  }
  name = CutToCharacters(name, kNameLength);
  // A file whose first line holds no name would register a substance that
  // no equation can call.
  if (name.find_first_not_of(" \t") == std::string::npos) {
    SetError(kErrReadingLine, path, "1");
    return;
  }

  std::string upper = AsciiUpperCase(name);
  for (int32_t i = 1; i <= t.FluidCount; ++i) {
    if (AsciiUpperCase(t.FluidTable[i].Name) == upper) {
      SetError(kErrDuplicateFluid, name);
      return;
    }
  }

  int32_t index = t.FluidCount + 1;
  TFluidEntry& e = t.FluidTable[index];
  e = TFluidEntry{};
  e.Name = name;
  e.UpperName = upper;
  std::string ext = UpperCase(fs::path(path).extension().string());
  e.Kind = ext == ".MHE" ? kFluidReal : kFluidIdealGas;
  e.AlphaRank = index;
  e.FilePath = path;
  if (hasHelp) {
    // Only a registered file adds its help text, so the numbering of the
    // texts follows the entries that use them.
    t.UserFluidHelpTexts.push_back(help);
    e.HelpContext = -static_cast<int32_t>(t.UserFluidHelpTexts.size());
  }
  t.MartinHouDataSlots[index] = nullptr;
  t.IdealGasDataSlots[index] = 0;
  t.FluidCount = index;
}

}  // namespace kyv
