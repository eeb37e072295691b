// Reads a user's ".MHE" real-fluid file into a Martin-Hou coefficient block,
// and the fluid type made from it.

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>

#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/property_tables.h"
#include "substances/basic/core/text_lines.h"
#include "substances/realfluids/martinhou/martin_hou_equations.h"
#include "substances/realfluids/martinhou/martin_hou_fluid.h"

namespace kyv {

namespace {

// Room for the latent-heat values of a blend: block values 55 to 65.
constexpr int32_t kMaxLatentValues = 11;
constexpr int32_t kTransportValues = 13;

class TValueReader : public TTextLines {
 public:
  using TTextLines::TTextLines;
  // The next number, blanks and line breaks before it skipped; false when
  // none can be read there.
  bool Number(double& value) {
    while (At < Text.size() && static_cast<unsigned char>(Text[At]) <= ' ') ++At;
    if (At >= Text.size()) return false;
    const char* start = Text.c_str() + At;
    char* end = nullptr;
    const double read = std::strtod(start, &end);
    // A number cut inside ("2.5e", "1.2.3"): the rest of it went to another line.
    if (end == start || !std::isfinite(read) || (*end != '\0' && std::strchr(".eE+-", *end)))
      return false;
    value = read;
    At += static_cast<std::size_t>(end - start);
    return true;
  }
  bool AtEnd() const {
    std::size_t at = At;
    while (at < Text.size() && static_cast<unsigned char>(Text[at]) <= ' ') ++at;
    return at >= Text.size();
  }
};

}  // namespace

bool ReadMartinHouFile(const std::string& fileName, int32_t fluidNumber, Extended& molWeight,
                       bool& glideFlag) {
  auto& slot = SubstanceContext.MartinHouCoefficientBlocks[fluidNumber];
  auto& slotPath = SubstanceContext.MartinHouBlockPaths[fluidNumber];
  // Registering the file again empties its slot in the property tables:
  // the next object reads the file anew.
  void*& registered = PropertyTables.MartinHouDataSlots[fluidNumber];
  if (slot && slotPath == fileName && registered == slot.get()) {
    molWeight = slot->Values[mhHeader];
    glideFlag = slot->Values[mhBeta] > 0;
    return true;
  }
  ++SubstanceContext.MartinHouFileOpens;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    SetError(kErrIO, std::to_string(IOResultFromErrno(errno)), fileName);
    Err.CalcErrorText = GetMessageText(kErrIO);
    return false;
  }
  TValueReader reader{std::string(std::istreambuf_iterator<char>(in), {})};
  reader.FirstLine();
  // Filled aside and entered in the cache only when complete, so that a
  // file that fails part-way is never used as if it had been read.
  auto block = std::make_unique<TMartinHouCoefficients>();
  auto& b = block->Values;
  // The line of the value read last, blank lines counted; a refusal names
  // the file by its path and this line.
  int32_t line = 1;
  std::array<int32_t, kMartinHouBlockValues> lineOf{};
  auto fail = [&] {
    SetError(kErrReadingLine, fileName, std::to_string(line));
    return false;
  };
  // One line's values, all on that line; the file may end only after the
  // last line.
  auto readLine = [&](std::initializer_list<int32_t> positions, bool final = false) {
    if (reader.AtEnd()) return false;
    line = reader.LineOfNextWord();
    for (int32_t at : positions) {
      if (reader.LineOfNextWord() != line || !reader.Number(b[at])) return false;
      lineOf[at] = line;
    }
    reader.SkipLine();
    return final || !reader.AtEnd();
  };
  // A constant that no fluid has (the molar mass, R, the co-volume b, Pc,
  // Tc, vc): the file's lines are not where the layout puts them (one
  // missing, or one broken in two), and the equation's searches would find
  // no state.
  auto positive = [&](std::initializer_list<int32_t> positions) {
    for (int32_t at : positions)
      if (!(b[at] > 0)) {
        line = lineOf[at];
        return false;
      }
    return true;
  };
  if (!readLine({mhHeader}) || !positive({mhHeader})) return fail();
  const double mol = b[mhHeader];
  if (!readLine({mhHeader})) return fail();
  glideFlag = std::fabs(b[mhHeader] - 400) < 0.001;
  if (!glideFlag) {
    for (int32_t i = 1; i <= 45; ++i)
      if (!readLine({i})) return fail();
  } else {
    for (int32_t i = 1; i <= 7; ++i)
      if (!readLine({i})) return fail();
    for (int32_t k = 0; k <= 5; ++k)
      if (!readLine({mhA + k, mhADew + k})) return fail();
    for (int32_t i = 14; i <= 44; ++i)
      if (!readLine({i})) return fail();
    // The count goes to a spare place and is replaced below.
    if (!readLine({mhBeta})) return fail();
    const double count = b[mhBeta];
    const int32_t n = count > 0 ? static_cast<int32_t>(std::lround(count)) : 0;
    // More values than the block has room for would overwrite the
    // transport groups that follow them.
    if (n > kMaxLatentValues) return fail();
    for (int32_t i = 0; i < n; ++i)
      if (!readLine({mhLatentForm + i})) return fail();
    b[mhBeta] = 1.0;
    b[mhBeta + 1] = 0;
    b[mhBeta + 2] = 0;
  }
  if (!positive({mhR, mhB0, mhPc, mhTc, mhVc})) return fail();
  // The critical compressibility Pc vc / (R Tc) of every fluid lies well
  // below 1 (0.2 to 0.3): constants that give 1 or more describe no fluid,
  // and each volume the searches ask of them would run to its step limit.
  // The three critical constants stand together; the refusal names the first.
  if (!(b[mhPc] * b[mhVc] / (b[mhR] * b[mhTc]) < 1)) {
    line = lineOf[mhPc];
    return fail();
  }
  b[mhHeader] = mol;
  for (int32_t i = 0; i < kTransportValues; ++i)
    if (!readLine({mhViscosityGroup + i})) return fail();
  for (int32_t i = 0; i < kTransportValues; ++i)
    if (!readLine({mhConductivityGroup + i}, i == kTransportValues - 1)) return fail();
  // The file ends with the last value's line. A lost line and another broken
  // in pieces leave a value or the rest of a remark after it, and such a file
  // reads with every value past the lost line in its neighbour's place.
  if (!reader.AtEnd()) {
    line = reader.LineOfNextWord();
    return fail();
  }
  molWeight = mol;
  // Objects compiled before may still hold the old block: it is refilled
  // in place rather than freed.
  if (slot)
    *slot = *block;
  else
    slot = std::move(block);
  slotPath = fileName;
  registered = slot.get();
  return true;
}

TUserMartinHouFluid::TUserMartinHouFluid(int32_t fluidIndex) {
  FluidNumber = fluidIndex;
  PlotTMin = PlotTMax = PlotPMin = -999;
  MaxPressure = 0;
  SurfTensionTMin = SurfTensionTMax = SurfTensionCoef = SurfTensionExp = -999;
  const TFluidEntry& entry = PropertyTables.FluidTable[fluidIndex];
  if (!ReadMartinHouFile(entry.FilePath, FluidNumber, MolWeight, GlideFlag)) {
    FailedCode = Err.CalcErrorCode;
    FailedArgs = {Err.MessageArgs[0], Err.MessageArgs[1]};
    return;
  }
  Coefficients = SubstanceContext.MartinHouCoefficientBlocks[FluidNumber].get();
}

}  // namespace kyv
