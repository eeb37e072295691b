// KYVREFP6: the built-in external procedure that calls an external
// fluid-property library for pure fluids and mixtures.

#include "solver/property_library_call.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/native_library.h"
#include "core/text_helpers.h"
#include "model/external_routines.h"

namespace kyv {

// Turns a text of fluid or mixture names and a calculation code into calls of the library's single
// entry, and picks the outputs from the work array it fills. CallRefpropProcedure resolves folder
// and components, checks the inputs against kCodes, asks this hook for consent, then makes a
// set-up call followed by the calculation. Names arrive and messages leave in the same text
// buffer, so the names are copied out before a message is written. Most refusals come before the
// library is opened, and a null hook means it is never opened.
bool (*MayLoadPropertyLibrary)(const std::string& path) = nullptr;

namespace {

namespace fs = std::filesystem;

using TRefpEntry = void (*)(char*, int32_t*, int32_t*, int32_t*, double*, int32_t*, double*);

constexpr const char* kProcedureName = "KYVREFP6";
constexpr const char* kLibraryName = "REFP32.DLL";
// The highest entry read from the work array is 2k + 45 + k, which is 60 for five components, well
// inside this size.
constexpr int32_t kWorkSize = 500;
constexpr int32_t kLibraryTextSize = 10000;
constexpr int32_t kMaxComponents = 5;

struct TMixture {
  std::vector<std::string> Names;
  std::vector<double> Fractions;  // count - 1 of them
};

// Cuts the value to length - 1 bytes and always terminates it; a length of zero or less writes
// nothing.
void SetText(char* text, int32_t length, const std::string& value) {
  if (length <= 0) return;
  const std::size_t n = std::min<std::size_t>(value.size(), static_cast<std::size_t>(length) - 1);
  std::memcpy(text, value.data(), n);
  text[n] = '\0';
}

// Reads a length byte and the characters after it. The caller must have made sure that `at` and
// the `max` bytes after it lie inside the buffer; a length above `max` gives an empty string.
std::string Pascal(const std::vector<unsigned char>& bytes, std::size_t at, std::size_t max) {
  const std::size_t n = bytes[at];
  if (n > max) return {};
  return std::string(reinterpret_cast<const char*>(bytes.data() + at + 1), n);
}

// A ".MIX" file: a 581-byte header (name at 1, component count as int16 at
// 257, the fractions as 80-bit values from 309), then a 32-byte block per
// component. False for a file that does not hold what its header says.
bool ReadMixture(const std::string& path, std::string& name, TMixture& mixture) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (bytes.size() < 581) return false;
  name = Pascal(bytes, 1, 255);
  int16_t count = 0;
  std::memcpy(&count, bytes.data() + 257, 2);
  if (count < 1 || count > kMaxComponents) return false;
  // Two components need 581 + 64 = 645 bytes. With this check passed, the component loop below can
  // read its blocks without testing the size again.
  if (bytes.size() < 581 + 32 * static_cast<std::size_t>(count)) return false;
  mixture = {};
  for (int32_t i = 0; i < count - 1; ++i) {
    // Only 10 bytes are copied in, so the rest of the long double keeps the zeros set here. The
    // host must store long double in the 80-bit format for the value to be right.
    long double f = 0;
    static_assert(sizeof(long double) >= 10);
    std::memcpy(&f, bytes.data() + 309 + 10 * i, 10);
    // A NaN would pass both range comparisons, hence the separate test for a finite value.
    if (!std::isfinite(f) || f < 0 || f > 1) return false;
    mixture.Fractions.push_back(static_cast<double>(f));
  }
  for (int32_t i = 0; i < count; ++i) {
    const std::size_t at = 581 + 32 * static_cast<std::size_t>(i);
    if (bytes[at] > 31 || bytes[at] == 0) return false;
    // A name is a file's name: the system would read it only up to a NUL.
    std::string component = Pascal(bytes, at, 31);
    if (component.find('\0') != std::string::npos) return false;
    mixture.Names.push_back(std::move(component));
  }
  return true;
}

// A file or folder below `folder`, each part of `relative` matched without
// regard to case; empty when missing.
std::string Find(const std::string& folder, const std::string& relative) {
  std::string path = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    const std::string part = relative.substr(start, slash - start);
    start = slash + 1;
    if (part.empty()) continue;
    std::string found;
    std::error_code ec;
    if (fs::exists(path + part, ec)) {
      found = path + part;
    } else {
      for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        if (SameText(it->path().filename().string(), part)) {
          found = path + it->path().filename().string();
          break;
        }
    }
    if (found.empty()) return {};
    path = found + (start <= relative.size() ? "/" : "");
  }
  return path;
}

// A fluid's file in the library's FLUIDS folder; empty when there is no
// such file (a folder of that name is none).
std::string FluidFile(const std::string& folder, const std::string& name) {
  const std::string file = Find(folder, "FLUIDS/" + name + ".FLD");
  std::error_code ec;
  return !file.empty() && fs::is_regular_file(file, ec) ? file : std::string();
}

struct TCodeRow {
  int32_t Code;
  double Function;
  int32_t ExtraInputs;  // beyond the component count
  int32_t OutputLimit;  // -1: 2(k + 2); -2: k; 0: none
};

// Function replaces the caller's code as the first number sent to the library. Code 12 with a list
// of two fluids takes 2 + 2 = 4 inputs: the code, two values and one fraction, the second fraction
// being derived.
constexpr TCodeRow kCodes[] = {
    {0, 18.01, 0, 0},    {1, 12.01, 1, -1},   {2, 13.01, 1, -1},  {3, 14.01, 1, -1},
    {4, 15.01, 1, -1},   {12, 1.01, 2, 11},   {13, 2.01, 2, 11},  {14, 2.01, 2, 11},
    {17, 16.01, 2, 11},  {25, 3.01, 2, 11},   {26, 4.01, 2, 11},  {27, 17.01, 2, 11},
    {80, 10.01, 2, -2},  {90, 9.01, 2, 2},    {100, 8.01, 0, 3},
};

std::string Number(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

}  // namespace

void RegisterPropertyProcedure() {
  // A second registration finds the name and adds nothing, so the count, which also serves as the
  // procedure's number, stays in step.
  for (const auto& p : ExternalRoutines.ExternalProcedureList)
    if (SameText(p.Name, kProcedureName)) return;
  ++ExternalRoutines.ExternalProcedureCount;
  TExternalProcedureRecord r;
  r.Name = kProcedureName;
  r.IsFortran = 1;
  r.Number = ExternalRoutines.ExternalProcedureCount;
  ExternalRoutines.ExternalProcedureList.push_back(r);
}

void CallRefpropProcedure(char* text, int32_t length, int32_t* status, int32_t* inputCount,
                          const double* inputs, int32_t* outputCount, double* outputs) {
  if (*status == -1) {
    SetText(text, length,
            "Call KYVREFP6('fluid1+fluid2+...' or 'mixture',Code,V1,V2 : "
            "T,P,rho,v,h,s,Q,Cv,Cp,w)  {Press Info to see other calling options.}");
    return;
  }
  // Sets status and message together; the callers return its void result, so a refusal ends the
  // call in one statement.
  auto fail = [&](int32_t code, const std::string& message) {
    *status = code;
    SetText(text, length, message);
  };
  // The folder: up to the last separator; else REFPROP in the home folder.
  std::string names = NormalizeSeparators(text);
  std::string folder;
  const std::size_t slash = names.rfind('/');
  if (slash != std::string::npos) {
    folder = names.substr(0, slash + 1);
    names = names.substr(slash + 1);
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home ? home : "") + "/REFPROP/";
  }
  std::error_code ec;
  // Consent is asked for, and dlopen given, a full path; a path with a slash also keeps dlopen
  // from searching the system's library folders.
  folder = fs::absolute(folder, ec).string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  const std::string libraryPath = folder + kLibraryName;

  // Fluids, or a predefined mixture of that name.
  TMixture mixture;
  bool isMixture = false;
  // A fluid file for the first name takes precedence over a mixture. Otherwise the whole text,
  // plus signs included, is compared with the name stored inside each .MIX file, not with the
  // file's own name.
  const std::string first = names.substr(0, names.find('+'));
  if (FluidFile(folder, first).empty()) {
    const std::string mixtures = Find(folder, "MIXTURES");
    for (fs::directory_iterator it(mixtures.empty() ? fs::path("/nonexistent") : fs::path(mixtures), ec),
         end;
         !ec && it != end; it.increment(ec)) {
      std::error_code kind;
      if (UpperCase(it->path().extension().string()) != ".MIX" || !it->is_regular_file(kind))
        continue;
      std::string mixName;
      TMixture candidate;
      if (!ReadMixture(it->path().string(), mixName, candidate)) continue;
      if (UpperCase(mixName) != UpperCase(names)) continue;
      isMixture = true;
      mixture = candidate;
      break;
    }
  }
  std::vector<std::string> components;
  if (isMixture) {
    components = mixture.Names;
  } else {
    std::size_t start = 0;
    while (true) {
      const std::size_t plus = names.find('+', start);
      components.push_back(names.substr(start, plus - start));
      if (plus == std::string::npos) break;
      start = plus + 1;
    }
  }
  // The set-up call receives this list, parted by "|": the fluids folder, HMX.BNC, then one file
  // per component in the order of the fractions.
  std::string fileList = folder + "FLUIDS/|" + folder + "HMX.BNC|";
  std::vector<std::string> fluidFiles;
  for (const std::string& c : components) {
    const std::string file = FluidFile(folder, c);
    if (file.empty()) return fail(5, c + " is not a recognized fluid name.");
    fileList += file + "|";
  }
  const int32_t k = static_cast<int32_t>(components.size());
  // Outputs that are not filled later read -999, also after the refusals below; an unknown fluid
  // name returns earlier and leaves them untouched.
  for (int32_t i = 0; i < *outputCount; ++i) outputs[i] = -999;
  if (k < 1 || k > kMaxComponents)
    return fail(3, "KYVREFP6 expects 1 to 5 components to be specified in the first calling parameter.");

  // The code and its library function.
  if (*inputCount < 1) return fail(1, "KYVREFP6 expects " + std::to_string(k) + " inputs.");
  std::vector<double> x(inputs, inputs + *inputCount);
  int32_t code = static_cast<int32_t>(std::lround(x[0]));
  // A code with its digits in falling order asks for the same pair the other way round: 21 becomes
  // 12 and its two values change places. Codes 80, 90 and 100 are left alone.
  if (code >= 10 && code < 100 && code % 10 != 0 && code % 10 < code / 10) {
    code = (code % 10) * 10 + code / 10;
    if (x.size() >= 3) std::swap(x[1], x[2]);
  }
  const TCodeRow* row = nullptr;
  for (const TCodeRow& r : kCodes)
    if (r.Code == code) row = &r;
  if (!row) return fail(99, "KYVREFP6 does not recognize a calculation code of " + Number(x[0]) + ".");
  int32_t expected = k + row->ExtraInputs;
  // A predefined mixture brings its own fractions, so with three components code 12 takes 3 inputs
  // instead of 5.
  if (isMixture && k > 1) expected -= k - 1;
  if (*inputCount != expected)
    return fail(1, "KYVREFP6 expects " + std::to_string(expected) + " inputs.");
  int32_t limit = row->OutputLimit == -1 ? 2 * (k + 2) : row->OutputLimit == -2 ? k : row->OutputLimit;
  if (row->OutputLimit != 0 && *outputCount > limit)
    return fail(4, "KYVREFP6 expects to return" + std::to_string(limit) + " (or fewer) outputs.");
  x[0] = row->Function;
  // Code 14 shares its library function with 13 and differs in this reciprocal. It must follow the
  // swap above, so that for code 41 the right value is inverted.
  if (code == 14 && x.size() >= 3) x[2] = 1 / x[2];
  // Index of the first fraction, after the code and the extra inputs.
  const std::size_t fixed = static_cast<std::size_t>(1 + row->ExtraInputs);
  if (isMixture) {
    x.resize(fixed);
    x.insert(x.end(), mixture.Fractions.begin(), mixture.Fractions.end());
    // Each fraction of the file lies in 0..1; their sum is held to what a
    // fluid list's is.
    double sum = 0;
    for (double f : mixture.Fractions) sum += f;
    if (sum < 0 || sum > 1) return fail(2, "Mole fractions must be greater than 0 and sum to unity.");
    x.push_back(1 - sum);
  } else {
    double sum = 0;
    for (std::size_t i = fixed; i < x.size(); ++i) sum += x[i];
    if (sum < 0 || sum > 1) return fail(2, "Mole fractions must be greater than 0 and sum to unity.");
    // The last fraction is what the others leave: 0.3 gives 0.7, and a pure fluid, with none
    // given, gets 1.
    x.push_back(1 - sum);
  }

  // The library: only by absolute path, and only where the user agreed.
  const std::string found = FindFileNoCase(libraryPath);
  void* module = nullptr;
  // No question about a file that is not there.
  if (!found.empty() && MayLoadPropertyLibrary && MayLoadPropertyLibrary(found)) {
    // The code the system gives for a library file it cannot take as one.
    if (!CompleteNativeLibrary(found))
      return fail(99, "Error 193 while reading " + folder + kLibraryName + ".");
    // RTLD_NOW makes an unresolved symbol fail here, where it is reported, and not in the middle
    // of a calculation; RTLD_LOCAL keeps the library's symbols from serving others.
    module = dlopen(found.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (Err.CalcErrorCode > 0) ClearError();  // the refusal is reported here
  if (!module) return fail(99, "Error 126 while reading " + folder + kLibraryName + ".");
  auto entry = reinterpret_cast<TRefpEntry>(dlsym(module, "REFP32"));
  if (!entry) {
    dlclose(module);
    return fail(99, std::string("GetProcAddress failed while reading ") + folder + kLibraryName + ".");
  }
  // Closes the library on every return below, so `entry` must not outlive this call; the results
  // are in buffers owned here.
  struct TCloser {
    void* m;
    ~TCloser() { dlclose(m); }
  } closer{module};

  std::vector<char> s(kLibraryTextSize, '\0');
  int32_t sLength = kLibraryTextSize;
  std::vector<double> w(kWorkSize, 0.0);
  // `in` is a copy, so the library may write to it without changing x. Status carries the request
  // in and the result out; zero or a negative result counts as success.
  auto call = [&](int32_t ierr, std::vector<double> in) {
    int32_t n = static_cast<int32_t>(in.size());
    int32_t zero = 0;
    *status = ierr;
    entry(s.data(), &sLength, status, &n, in.data(), &zero, w.data());
    s.back() = '\0';
    return *status <= 0;
  };
  std::strncpy(s.data(), fileList.c_str(), s.size() - 1);
  // The set-up call must precede the calculation, as it hands over the file list. On failure the
  // library's own status and text go back to the caller.
  if (!call(-1, {static_cast<double>(k), 3.0, 1.0})) return SetText(text, length, s.data());
  s[0] = '\0';
  if (!call(0, x)) return SetText(text, length, s.data());
  *status = 0;
  SetText(text, length, "");

  // Counts from 1, as the offsets below do.
  auto W = [&](int32_t i) { return i >= 1 && i <= kWorkSize ? w[static_cast<std::size_t>(i) - 1] : -999.0; };
  // Drops what the caller has no output for, so each code may be asked for fewer outputs than it
  // offers.
  auto put = [&](int32_t i, double v) {
    if (i >= 1 && i <= *outputCount) outputs[i - 1] = v;
  };
  if (code == 0) {
    put(1, W(1));
  } else if (code >= 12 && code <= 27) {
    // The calls for the molar masses overwrite w, so the results are copied first.
    const std::vector<double> main(w.begin(), w.end());
    for (int32_t i = 1; i <= 4; ++i) put(i, main[i - 1]);
    put(5, main[5]);
    put(6, main[6]);
    put(7, main[10]);
    put(8, main[7]);
    put(9, main[8]);
    put(10, main[9]);
    const double q = main[10];
    double quality = q;
    // The two extra library calls are made only when output 11 is asked for and q lies in 0..1;
    // otherwise q passes through as it is.
    if (q >= 0 && q <= 1 && *outputCount >= 11) {
      auto molarMass = [&](int32_t from) {
        std::vector<double> in{19.01};
        for (int32_t i = 1; i <= k; ++i) in.push_back(main[static_cast<std::size_t>(from + i - 1)]);
        return call(0, in) ? W(k + 1) : -999.0;
      };
      const double ml = molarMass(k + 30);
      const double mv = molarMass(2 * k + 45);
      *status = 0;
      // Turns a share by moles into one by mass: q = 0.5 with mv = 20 and ml = 30 gives 10 / (10 +
      // 15) = 0.4.
      quality = q * mv / (q * mv + (1 - q) * ml);
    }
    put(11, quality);
  } else if (code >= 1 && code <= 4) {
    const bool density = code >= 3;
    // For two components code 1 reads entries 19, 20, 36 and 37, then 50 and 51; code 4 reads 18,
    // 20, 35 and 37, then 33 and 34.
    put(1, W(k + (density ? 16 : 17)));
    put(2, W(k + 18));
    put(3, W(2 * k + (density ? 31 : 32)));
    put(4, W(2 * k + 33));
    const bool vapour = code == 1 || code == 3;
    for (int32_t i = 1; i <= k; ++i) put(4 + i, W(vapour ? 2 * k + 45 + i : k + 30 + i));
  } else if (code == 80) {
    for (int32_t i = 1; i <= k; ++i) put(i, W(i));
  } else if (code == 90) {
    put(1, W(1));
    put(2, W(2));
  } else if (code == 100) {
    for (int32_t i = 1; i <= 3; ++i) put(i, W(i));
  }
}

}  // namespace kyv
