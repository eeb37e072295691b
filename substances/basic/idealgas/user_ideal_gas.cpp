// Ideal gases of the user's ".IDG" files: the file read once per run and the
// gas built on the ideal-gas base.

#include "substances/basic/idealgas/user_ideal_gas.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/checked_math.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/opcodes.h"
#include "core/property_tables.h"
#include "core/unit_system.h"
#include "model/warnings.h"
#include "substances/basic/core/text_lines.h"

namespace kyv {

namespace {

constexpr Extended kNotAvailable = -999;
constexpr std::size_t kWordLength = 64;

// Places in the correlation area.
constexpr int kMolarMass = 0, kCpScale = 1, kTMax = 2, kTMin = 3, kCoefficients = 4,
              kExponents = 14, kRefTemperature = 24, kRefPressure = 25, kRefEnthalpy = 26,
              kRefEntropy = 27;

// Number words of the file's text, line by line.
class TNumberReader : public TTextLines {
 public:
  using TTextLines::TTextLines;
  // False for a word that is not a number; the end of the text reads as 0.
  bool Number(Extended& value) {
    SkipBlanks(true);
    value = 0;
    if (At >= Text.size()) return true;
    const std::size_t start = At;
    while (At < Text.size() && static_cast<unsigned char>(Text[At]) > ' ') ++At;
    return IsNumber(Text.substr(start, std::min(At - start, kWordLength)), value);
  }
  // Whether nothing but blanks and line breaks is left.
  bool Ended() const { return Peek(true) >= Text.size(); }
  // Whether a number word comes next, on this line only or on any line.
  bool NumberFollows(bool acrossLines) const {
    const std::size_t start = Peek(acrossLines);
    std::size_t end = start;
    while (end < Text.size() && static_cast<unsigned char>(Text[end]) > ' ') ++end;
    Extended value = 0;
    return end > start && IsNumber(Text.substr(start, std::min(end - start, kWordLength)), value);
  }

 private:
  static bool IsNumber(const std::string& word, Extended& value) {
    for (char c : word)
      if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' ||
            c == 'e' || c == 'E'))
        return false;
    char* end = nullptr;
    value = std::strtold(word.c_str(), &end);
    return end == word.c_str() + word.size() && !word.empty();
  }
  // Where the next word begins; without acrossLines a line break ends the
  // search.
  std::size_t Peek(bool acrossLines) const {
    std::size_t at = At;
    while (at < Text.size() && static_cast<unsigned char>(Text[at]) <= ' ' &&
           (acrossLines || (Text[at] != '\n' && Text[at] != '\r')))
      ++at;
    return acrossLines || (at < Text.size() && static_cast<unsigned char>(Text[at]) > ' ')
               ? at
               : Text.size();
  }
  void SkipBlanks(bool acrossLines) { At = std::min(Peek(acrossLines), Text.size()); }
};

}  // namespace

bool ReadIdealGasRecord(const std::string& path, TGasTransportRecord& r) {
  ++SubstanceContext.GasFileOpens;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(kErrIO, std::to_string(IOResultFromErrno(errno)), path);
    return false;
  }
  TNumberReader reader{std::string(std::istreambuf_iterator<char>(in), {})};
  // The line of the value read last, blank lines counted; a refusal names
  // the file by its path and this line.
  int32_t line = 1;
  auto fail = [&] {
    SetError(kErrReadingLine, path, std::to_string(line));
    return false;
  };
  // A name that is a number is a value line moved up: the name's line lost.
  if (reader.NumberFollows(false)) return fail();
  reader.FirstLine();
  // Every line has its own count of values, and a remark after them may not
  // begin with one: with a line lost or one broken in pieces, the values
  // after it would each take the place of another.
  auto lineEnds = [&] {
    const bool remarkOnly = !reader.NumberFollows(false);
    reader.SkipLine();
    return remarkOnly;
  };
  // A file that ends while values are still to come is refused at the last
  // line it holds: a value it lacks would read as 0.
  auto endsEarly = fail;
  auto one = [&](Extended& value) {
    if (reader.Ended()) return endsEarly();
    line = reader.LineOfNextWord();
    const bool ok = reader.Number(value) && std::isfinite(static_cast<double>(value));
    return (ok && lineEnds()) || fail();
  };
  // A value no gas can have is refused with its line and the value.
  auto failValue = [&](const char* what, Extended value) {
    SetError(kErrReadingLine, path,
             std::to_string(line) + ": " + what + " " +
                 FormatValue(PackDisplayFormat(kStyleAutomatic, 6), value));
    return false;
  };
  auto& c = r.Correlation;
  c.fill(0);
  if (!one(c[kMolarMass])) return false;
  if (!(c[kMolarMass] > 0)) return failValue("molar mass", c[kMolarMass]);
  if (!one(c[kCpScale])) return false;
  // A scale of 0 would divide every power of T/tau by zero.
  if (c[kCpScale] == 0) return fail();
  if (!one(c[kTMin]) || !one(c[kTMax])) return false;
  for (int i = 0; i < 10; ++i) {
    if (reader.Ended()) return endsEarly();
    line = reader.LineOfNextWord();
    // A pair split over two lines would take every value after it one line early.
    const bool ok = reader.Number(c[kCoefficients + i]) && reader.LineOfNextWord() == line &&
                    reader.Number(c[kExponents + i]) &&
                    std::isfinite(static_cast<double>(c[kCoefficients + i] + c[kExponents + i])) &&
                    lineEnds();
    if (!ok) return fail();
  }
  for (int k = kRefTemperature; k <= kRefEntropy; ++k) {
    if (!one(c[k])) return false;
    if (k == kRefPressure && !(c[k] > 0)) return failValue("reference pressure", c[k]);
  }
  if (!one(r.ViscosityForm) || !one(r.ConductivityForm) || !one(r.ViscosityTMin) ||
      !one(r.ViscosityTMax))
    return false;
  for (int k = 0; k < 6; ++k)
    if (!one(r.Viscosity[k])) return false;
  r.Spare1 = 0;
  if (!one(r.ConductivityTMin) || !one(r.ConductivityTMax)) return false;
  for (int k = 0; k < 6; ++k)
    if (!one(r.Conductivity[k])) return false;
  r.Conductivity[6] = 0;
  r.Spare2 = {0, 0};
  r.CriticalTemperature = r.CriticalPressure = r.CriticalVolume = 0;
  r.AcentricFactor = -1;
  // The critical data are optional; once a critical temperature is given,
  // the three values after it are due as well, and a gas with a critical
  // point has a pressure and a volume there. A critical temperature not
  // above 0 gives none; zeros for the other three may follow it on its line.
  if (reader.Ended() || !reader.NumberFollows(true)) return true;
  line = reader.LineOfNextWord();
  Extended value = 0;
  reader.Number(value);
  r.CriticalTemperature = value;
  if (value > 0) {
    Extended* rest[3] = {&r.CriticalPressure, &r.CriticalVolume, &r.AcentricFactor};
    const char* names[2] = {"critical pressure", "critical volume"};
    for (int k = 0; k < 3; ++k) {
      if (reader.Ended()) return endsEarly();
      line = reader.LineOfNextWord();
      if (!reader.Number(*rest[k]) || !std::isfinite(static_cast<double>(*rest[k]))) return fail();
      if (k < 2 && !(*rest[k] > 0)) return failValue(names[k], *rest[k]);
    }
  } else {
    for (int k = 0; k < 3 && reader.NumberFollows(false); ++k)
      if (reader.Number(value); value != 0) return fail();
  }
  // After them only a remark: a value over is one that the lines above
  // should have held.
  if (!reader.NumberFollows(false)) reader.SkipLine();
  if (reader.NumberFollows(true)) {
    line = reader.LineOfNextWord();
    return fail();
  }
  return true;
}

TUserIdealGas::TUserIdealGas(int32_t fluidIndex) : TIdealGas(TNoInit{}) {
  ++SubstanceContext.IdealGasConstructions;
  GasNumber = fluidIndex;
  HelpId = 0;
  TransportData = nullptr;
  const TFluidEntry& entry = PropertyTables.FluidTable[fluidIndex];
  Name = entry.Name;
  if (!ReadIdealGasFile(entry.FilePath, fluidIndex)) {
    FailedCode = Err.CalcErrorCode;
    FailedArgs = {Err.MessageArgs[0], Err.MessageArgs[1]};
    return;
  }
  GasConstant = 8.31434L;
  StartCp = 30;
  SetReferenceState();
}

bool TUserIdealGas::ReadIdealGasFile(const std::string& path, int32_t fluidIndex) {
  auto& cache = SubstanceContext.UserGasRecords[fluidIndex];
  if (!cache.CachedGasRecord || cache.DataFilePath != path) {
    TGasTransportRecord read;
    if (!ReadIdealGasRecord(path, read)) return false;
    read.Name = Name;
    cache.DataFilePath = path;
    cache.CachedGasRecord = std::make_unique<TGasTransportRecord>(std::move(read));
  }
  Record = *cache.CachedGasRecord;
  const auto& c = Record.Correlation;
  GasMolarMass = c[kMolarMass];
  RefTemperature = c[kRefTemperature];
  RefPressure = c[kRefPressure];
  RefEnthalpy = c[kRefEnthalpy];
  RefEntropy = c[kRefEntropy];
  TMin = c[kTMin];
  TMax = c[kTMax];
  TransportData = &Record;
  return true;
}

Extended TUserIdealGas::EnthalpyT(Extended t) {
  const auto& c = Record.Correlation;
  const Extended tau = c[kCpScale];
  if ((t < c[kTMin] || t > c[kTMax]) && !CheckOnly && Err.CalcErrorCode == 0) {
    const int32_t format = PackDisplayFormat(ChooseDisplayFormat(4, c[kTMax]));
    Err.CalcErrorText = Name + CatalogueText(kMsgRangeWarning) + FormatNumber(format, c[kTMin]) +
                        "<T<" + FormatNumber(format, c[kTMax]) + " K. " + " " +
                        CatalogueText(kMsgSuppressWarnings);
    AddWarning(Err.CalcErrorText, kMsgRangeWarning);
  }
  Extended h = 0;
  if (tau < 0) {
    const Extended* a = &c[kCoefficients];
    auto big = [&](Extended x) {
      return a[0] * x + a[1] * a[2] / std::tanh(a[2] / x) - a[3] * a[4] * std::tanh(a[4] / x);
    };
    h = (big(t) - big(c[kRefTemperature])) / 1000;
  } else {
    for (int i = 0; i < 10; ++i) {
      const Extended a = c[kCoefficients + i];
      if (a == 0) continue;
      const Extended b = c[kExponents + i];
      h += b == -1 ? a * std::log(t / tau) : a * RealPower(t / tau, b + 1) / (b + 1);
    }
    h *= tau;
  }
  if (!UnitSystem.Molar) h /= c[kMolarMass];
  return h + EnthalpyOffset;
}

Extended TUserIdealGas::EntropyT(Extended t) {
  const auto& c = Record.Correlation;
  const Extended tau = c[kCpScale];
  Extended s = 0;
  if (tau < 0) {
    const Extended* a = &c[kCoefficients];
    auto big = [&](Extended x) {
      const Extended x3 = a[2] / x, x5 = a[4] / x;
      return a[0] * std::log(x) + a[1] * (x3 / std::tanh(x3) - std::log(std::sinh(x3))) -
             a[3] * (x5 * std::tanh(x5) - std::log(std::cosh(x5)));
    };
    s = (big(t) - big(c[kRefTemperature])) / 1000;
  } else {
    for (int i = 0; i < 10; ++i) {
      const Extended a = c[kCoefficients + i];
      if (a == 0) continue;
      const Extended b = c[kExponents + i];
      s += b == 0 ? a * std::log(t / tau) : a * RealPower(t / tau, b) / b;
    }
  }
  if (!UnitSystem.Molar) s /= c[kMolarMass];
  return s + EntropyOffset;
}

bool TUserIdealGas::Incomplete() const {
  if (!FailedCode) return false;
  SetError(FailedCode, FailedArgs[0], FailedArgs[1]);
  return true;
}

bool TUserIdealGas::RefusesCall(int32_t opcode, int32_t subCode) {
  // The humidity functions and IsIdealGas answer as any gas's do.
  if ((opcode >= op::kWetBulb && opcode <= op::kRelHum) ||
      (opcode == op::kSubstanceConstant && subCode == op::sub::kIsIdealGas))
    return false;
  return Incomplete();
}

void TUserIdealGas::PlotCurve(int32_t kind, int32_t& valueCount, TPlotValueList& values,
                              int32_t& pointCount, std::vector<Extended>& x,
                              std::vector<Extended>& y) {
  if (Incomplete()) {
    pointCount = 0;
    x.clear();
    y.clear();
    return;
  }
  TIdealGas::PlotCurve(kind, valueCount, values, pointCount, x, y);
}

TSubstance* MakeUserIdealGas(int32_t fluidIndex) { return new TUserIdealGas(fluidIndex); }

}  // namespace kyv
