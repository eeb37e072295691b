// Reading of user ideal-gas files: one file opening per gas and run, the
// messages of a file that cannot be read, and an incomplete object.

#include "substances/basic/idealgas/user_ideal_gas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/property_tables.h"
#include "core/unit_system.h"
#include "substances/basic/core/substance_context.h"
#include "substances/basic/property_methods.h"

namespace kyv {
namespace {

namespace fs = std::filesystem;

// Slot of FluidTable that Register fills and every gas here is built from; it must stay below
// kMaxFluidTableSize, the size SetUp gives the table.
constexpr int32_t kIndex = 80;

// Each test works on one gas whose table entry points at GAS.IDG in a fresh temporary directory.
// SetUp resets the global context, error and unit state, so neither the count of file openings nor
// an error carries over from another test. The file must be in place before a gas is constructed,
// because the constructor reads it and reports failures through Err.
class UserIdealGasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSubstanceContext();
    ClearError();
    UnitSystem = TUnitSystem{};
    // Molar results can be compared with the file's 29.1 directly, without the molar mass.
    UnitSystem.Molar = 1;
    PropertyTables.FluidTable.assign(kMaxFluidTableSize, TFluidEntry{});
    std::string pattern = (fs::temp_directory_path() / "kyv-idg-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer.
    dir_ = mkdtemp(pattern.data());
    Register((dir_ / "GAS.IDG").string());
  }
  void TearDown() override {
    fs::remove_all(dir_);
    ClearError();
    UnitSystem = TUnitSystem{};
  }
  void Register(const std::string& path) {
    TFluidEntry& e = PropertyTables.FluidTable[kIndex];
    e.Name = "Gas";
    e.UpperName = "GAS";
    e.Kind = kFluidIdealGas;
    e.FilePath = path;
  }
  void CopyFixture(const char* name) {
    fs::copy_file(fs::path(KYV_TEST_FIXTURES) / "idealgas" / name, dir_ / "GAS.IDG",
                  fs::copy_options::overwrite_existing);
  }
  // The fixture with the text of one line replaced.
  void WriteVariant(const std::vector<std::pair<std::string, std::string>>& changes) {
    // Binary on both sides keeps line ends as they are, since the replaced texts may contain "\n".
    std::ifstream in(fs::path(KYV_TEST_FIXTURES) / "idealgas" / "CONSTCP.IDG", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    for (const auto& [from, to] : changes) {
      // Changes apply in order, each to the first match in the text as already changed; a text
      // that is not found ends the helper before anything is written.
      const auto at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    std::ofstream(dir_ / "GAS.IDG", std::ios::binary) << text;
  }
  static Extended TemperatureOnly(TSubstance& gas, Extended (TSubstance::*op)(TPropertyInputs&),
                                  Extended t) {
    gas.CheckOnly = false;
    gas.InputCount = 1;
    gas.InputCodes = {1, 0, 0};
    TPropertyInputs in{t, 0, 0};
    return (gas.*op)(in);
  }
  static Extended EnthalpyAt(TSubstance& gas, Extended t) {
    gas.CheckOnly = false;
    gas.InputCount = 1;
    gas.InputCodes = {1, 0, 0};
    TPropertyInputs in{t, 0, 0};
    Extended h = 0;
    // Goes through CallPropertyMethod, unlike the direct member call in TemperatureOnly; the
    // incomplete object is tested on this path.
    CallPropertyMethod(gas, op::kEnthalpy, 0, in, h);
    return h;
  }
  static Extended MolarMassOf(TSubstance& gas) {
    TPropertyInputs none{0, 0, 0};
    Extended m = 0;
    CallPropertyMethod(gas, op::kSubstanceConstant, op::sub::kMolarMass, none, m);
    return m;
  }
  fs::path dir_;
};

TEST_F(UserIdealGasTest, SecondObjectOfAGasOpensNoFile) {
  CopyFixture("CONSTCP.IDG");
  TUserIdealGas first(kIndex);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  TUserIdealGas second(kIndex);
  // Two objects but one opening: the second takes its data from what the first one read.
  EXPECT_EQ(SubstanceContext.GasFileOpens, 1);
  EXPECT_EQ(second.TMin, 200);
  EXPECT_EQ(second.TMax, 1500);
  EXPECT_EQ(second.RefTemperature, first.RefTemperature);
  // The enthalpy is 1000 at 300 K, so 400 K gives 1000 + 29.1 * 100 = 3910.
  EXPECT_NEAR(EnthalpyAt(second, 400), 1000 + 29.1L * 100, 1e-9L);
}

TEST_F(UserIdealGasTest, MissingFileGives355WithItsPath) {
  TUserIdealGas gas(kIndex);
  EXPECT_EQ(Err.CalcErrorCode, 355);
  EXPECT_EQ(Err.MessageArgs[1], (dir_ / "GAS.IDG").string());
}

TEST_F(UserIdealGasTest, IncompleteObjectAnswersWithTheReadErrorUntilTheFileIsMended) {
  CopyFixture("SHORT.IDG");
  TUserIdealGas broken(kIndex);
  ASSERT_EQ(Err.CalcErrorCode, 336);
  // The file's last line, below its blank line 11.
  EXPECT_EQ(Err.MessageArgs[1], "16");
  // Clearing here means the 336 checked below has to be raised again by the call itself, from what
  // the object kept of its failed read.
  ClearError();
  // Every operation refuses the partial record.
  EXPECT_EQ(EnthalpyAt(broken, 400), -999);
  EXPECT_EQ(Err.CalcErrorCode, 336);
  ClearError();
  EXPECT_EQ(MolarMassOf(broken), -999);
  EXPECT_EQ(Err.CalcErrorCode, 336);
  ClearError();

  // The next object reads the mended file; no restart is needed.
  CopyFixture("CONSTCP.IDG");
  TUserIdealGas mended(kIndex);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  // One opening for the broken file and one for the mended: a failed read is not reused, and the
  // refused calls in between opened nothing.
  EXPECT_EQ(SubstanceContext.GasFileOpens, 2);
  EXPECT_NEAR(EnthalpyAt(mended, 300), 1000, 1e-9L);
}

TEST_F(UserIdealGasTest, HyperbolicFormInJoulesPerKmolKelvin) {
  // cp = a1 = 29100 J/kmol-K; the other terms vanish with a2 = a4 = 0.
  WriteVariant({{"1        tau, K\n", "-1\n"},
                {"29.1 0   the only term: 29.1 (T/tau)^0\n0 0\n0 0\n0 0\n0 0\n",
                 "29100 0\n0 0\n100 0\n0 0\n100 0\n"}});
  TUserIdealGas gas(kIndex);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  // 29100 J/kmol-K divided by 1000 is 29.1 kJ/kmol-K, the same heat capacity as the unchanged
  // fixture.
  EXPECT_NEAR(TemperatureOnly(gas, &TSubstance::SpecHeat, 500), 29.1L, 1e-6L);
  EXPECT_NEAR(EnthalpyAt(gas, 300), 1000, 1e-9L);
  EXPECT_NEAR(EnthalpyAt(gas, 500) - 1000, 29.1L * 200, 1e-6L);
}

TEST_F(UserIdealGasTest, ConductivityFormWithoutAFormulaGives215) {
  WriteVariant({{"0        conductivity form", "2        conductivity form"}});
  TUserIdealGas gas(kIndex);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  // The result is ignored because only the error matters: an unknown form passes the reading and
  // is refused when conductivity is asked for.
  TemperatureOnly(gas, &TSubstance::Conductivity, 500);
  EXPECT_EQ(Err.CalcErrorCode, 215);
  EXPECT_EQ(Err.MessageArgs[0], "Conductivity");
}

}  // namespace
}  // namespace kyv
