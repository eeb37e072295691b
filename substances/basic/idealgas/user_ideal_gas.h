// Ideal gases that users describe in ".IDG" text files: a specific-heat
// correlation (power or hyperbolic form), a reference state and transport
// correlations. The file is read once per run, by the first object of the
// gas; later objects copy what it read.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "substances/basic/idealgas/ideal_gas.h"

namespace kyv {

class TUserIdealGas : public TIdealGas {
 public:
  explicit TUserIdealGas(int32_t fluidIndex);

  Extended EnthalpyT(Extended t) override;
  Extended EntropyT(Extended t) override;

  // A gas whose file could not be read answers every operation with -999
  // and the read error, never from its partial record.
  bool RefusesCall(int32_t opcode, int32_t subCode) override;
  void PlotCurve(int32_t kind, int32_t& valueCount, TPlotValueList& values, int32_t& pointCount,
                 std::vector<Extended>& x, std::vector<Extended>& y) override;

  bool ReadFailed() const { return FailedCode != 0; }

 private:
  // Raises the read error again; true when the object is incomplete.
  bool Incomplete() const;
  bool ReadIdealGasFile(const std::string& path, int32_t fluidIndex);

  TGasTransportRecord Record;
  std::string Name;
  int32_t FailedCode = 0;
  std::array<std::string, 2> FailedArgs;
};

// Reads an ".IDG" file into `record` (the correlation area, the transport
// and critical data). False with message 355 or 336 pending when it cannot.
bool ReadIdealGasRecord(const std::string& path, TGasTransportRecord& record);

TSubstance* MakeUserIdealGas(int32_t fluidIndex);

}  // namespace kyv
