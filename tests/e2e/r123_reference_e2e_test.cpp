// R123 through kyv-solve against a table computed independently from the same
// published equation (Younglove and McLinden 1994): every single-phase and
// saturated row of tests/fixtures/reference-properties/r123.csv.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/property_rows.h"
#include "support/reference_table.h"

namespace kyv {
namespace {

using testing::TReferenceRow;

using testing::Num;

class R123Reference : public testing::PropertyRowsTest {};

// The table puts h = s = 0 on the saturated liquid at 273.15 K, where the
// program's IIR reference state has 200 kJ/kg and 1 kJ/(kg K). Single-phase
// rows are solved from (T, P), saturated rows from (T, x). The table's molar
// mass is 152.931 against the program's 152.93 (same molar density, mass
// values 6.5E-6 apart), hence 2E-5 on rho and p, 4E-3 kJ/kg on h up to 400 kJ/kg
// and 1E-5 kJ/(kg K) on s.
TEST_F(R123Reference, EveryRowOfTheReferenceTable) {
  const auto table = testing::ReadReferenceTable("r123.csv");
  ASSERT_EQ(table.size(), 60u);
  std::vector<std::string> equations;
  std::vector<testing::ExpectedRow> rows;
  int k = 0;
  for (const TReferenceRow& r : table) {
    const bool saturated = r.phase.rfind("saturated_", 0) == 0;
    const std::string in =
        "R123, T=" + Num(r.T) + (saturated ? (r.phase == "saturated_liquid" ? ", x=0" : ", x=1")
                                           : ", P=" + Num(r.P)) + ")";
    const std::string n = std::to_string(k++) + "_" + r.phase;
    equations.push_back("rho" + n + " = Density(" + in);
    rows.push_back({nullptr, r.rho, 2e-5L});
    equations.push_back("h" + n + " = Enthalpy(" + in + " - 200");
    rows.push_back({nullptr, r.h, -4e-3L});
    equations.push_back("s" + n + " = Entropy(" + in + " - 1");
    rows.push_back({nullptr, r.s, -1e-5L});
    if (saturated) {
      equations.push_back("p" + n + " = Pressure(" + in);
      rows.push_back({nullptr, r.P, 2e-5L});
    }
  }
  for (size_t i = 0; i < rows.size(); ++i) rows[i].equation = equations[i].c_str();
  ExpectRows("$UNITS SI K kPa MASS", rows);
}

}  // namespace
}  // namespace kyv
