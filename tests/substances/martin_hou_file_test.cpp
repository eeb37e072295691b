// Fluids of ".MHE" files: both layouts, the read errors and the reading
// once per run.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/property_tables.h"
#include "substances/martin_hou_support.h"
#include "substances/realfluids/martinhou/martin_hou_fluid.h"

namespace kyv {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kFileIndex = 80;
constexpr int32_t kFileR134a = 19;

class MartinHouFileTest : public MartinHouTest {
 protected:
  void SetUp() override {
    MartinHouTest::SetUp();
    PropertyTables.FluidTable.assign(kMaxFluidTableSize + 1, TFluidEntry{});
    std::string pattern = (fs::temp_directory_path() / "kyv-mhe-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    path_ = (dir_ / "FLUID.MHE").string();
    PropertyTables.FluidTable[kFileIndex].FilePath = path_;
    PropertyTables.FluidTable[kFileIndex].Kind = kFluidReal;
    PropertyTables.MartinHouDataSlots.fill(nullptr);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    MartinHouTest::TearDown();
  }
  static std::string Fixture(const char* name) {
    std::ifstream in(fs::path(KYV_TEST_FIXTURES) / "martinhou" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  // The first `n` lines of a text.
  static std::string Lines(const std::string& text, int n) {
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) at = text.find('\n', at) + 1;
    return text.substr(0, at);
  }
  static std::unique_ptr<TMartinHouFluid> Make(int32_t index) {
    return std::unique_ptr<TMartinHouFluid>(
        static_cast<TMartinHouFluid*>(index == kFileIndex ? MakeUserMartinHouFluid(index)
                                                      : MakeMartinHouFluid(index)));
  }
  static Extended Value(TMartinHouFluid& f, int32_t c1, Extended v1, int32_t c2, Extended v2,
                        int32_t out) {
    f.InputCount = 2;
    f.InputCodes = {c1, c2, 0};
    TPropertyInputs in{v1, v2, 0};
    SubstanceContext.MartinHouLastState.Owner = 0;
    switch (out) {
      case kMhT: return f.Temperature(in);
      case kMhP: return f.Pressure(in);
      case kMhH: return f.Enthalpy(in);
      default: return f.Entropy(in);
    }
  }
  fs::path dir_;
  std::string path_;
};

// R134a written out with a remark after every number answers exactly as
// the built-in type does; a second object reads no file.
TEST_F(MartinHouFileTest, PlainLayoutGivesTheBuiltInFluid) {
  Write(Fixture("MYR134A.MHE"));
  auto user = Make(kFileIndex);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(static_cast<double>(user->MolarMass()), 102.03);
  EXPECT_FALSE(user->GlideFlag);
  auto builtIn = Make(kFileR134a);
  const struct {
    int32_t C1;
    Extended V1;
    int32_t C2;
    Extended V2;
    int32_t Out;
  } calls[] = {{kMhT, 40, kMhX, 0.3L, kMhH}, {kMhT, 150, kMhP, 100, kMhS}, {kMhP, 50, kMhH, 120, kMhT}};
  for (const auto& c : calls) {
    EXPECT_EQ(Value(*builtIn, c.C1, c.V1, c.C2, c.V2, c.Out), Value(*user, c.C1, c.V1, c.C2, c.V2, c.Out));
    EXPECT_EQ(Err.CalcErrorCode, 0);
  }
  auto second = Make(kFileIndex);
  EXPECT_EQ(SubstanceContext.MartinHouFileOpens, 1);
  EXPECT_EQ(second->Coefficients, user->Coefficients);
  // Registered anew (the file loaded again), the fluid is read again.
  PropertyTables.MartinHouDataSlots[kFileIndex] = nullptr;
  Make(kFileIndex);
  EXPECT_EQ(SubstanceContext.MartinHouFileOpens, 2);
}

TEST_F(MartinHouFileTest, BlendLayoutHasTwoCurves) {
  Write(Fixture("MYBLEND.MHE"));
  auto blend = Make(kFileIndex);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_TRUE(blend->GlideFlag);
  EXPECT_EQ(blend->Coefficients->Values[45], 1.0);
  EXPECT_EQ(blend->Coefficients->Values[0], 100.0);
  EXPECT_EQ(blend->Coefficients->Values[57], 80.0);  // H1
  // (T, x = 1) lies on the dew curve, (T, x = 0) on the bubble curve.
  const Extended bubble = Value(*blend, kMhT, 40, kMhX, 0, kMhP);
  const Extended dew = Value(*blend, kMhT, 40, kMhX, 1, kMhP);
  EXPECT_TRUE(Near(0.95L * bubble, dew, 1e-9L));
}

// A compressed liquid of a blend: (P, h) and (P, s) give back the
// temperature of the (T, P) call, whose liquid lies on the bubble curve.
TEST_F(MartinHouFileTest, BlendLiquidUnderPressureGivesBackItsTemperature) {
  Write(Fixture("MYBLEND.MHE"));
  auto blend = Make(kFileIndex);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  for (const Extended p : {100.0L, 300.0L, 900.0L}) {
    SCOPED_TRACE(static_cast<double>(p));
    const Extended h = Value(*blend, kMhT, 40, kMhP, p, kMhH);
    const Extended s = Value(*blend, kMhT, 40, kMhP, p, kMhS);
    EXPECT_NEAR(40, static_cast<double>(Value(*blend, kMhP, p, kMhH, h, kMhT)), 1e-6);
    EXPECT_NEAR(40, static_cast<double>(Value(*blend, kMhP, p, kMhS, s, kMhT)), 1e-6);
    EXPECT_EQ(Err.CalcErrorCode, 0);
  }
}

TEST_F(MartinHouFileTest, ReadErrors) {
  const std::string plain = Fixture("MYR134A.MHE");
  const std::string blend = Fixture("MYBLEND.MHE");
  std::string tooMany = blend;
  tooMany.replace(tooMany.find("6  latent-heat values"), 1, "12");
  // Each refusal names the file by its path and the line, blank lines counted.
  const auto replaced = [&](int line, const std::string& by) {
    return Lines(plain, line - 1) + by + plain.substr(Lines(plain, line).size());
  };
  const struct {
    std::string Text;
    std::string Line;
  } cases[] = {{Lines(plain, 1), "1"},
               {Lines(plain, 60), "60"},
               {Lines(plain, 73), "73"},
               {Lines(blend, 12) + "1.5\n", "13"},
               {tooMany, "48"},
               {replaced(21, "x\n"), "21"},
               {replaced(21, "\n\nx\n"), "23"},
               // The bubble and dew values of a blend line split over two lines.
               {Lines(blend, 10) + "-6036.23\n-6036.23\n" + blend.substr(Lines(blend, 11).size()), "11"},
               // Line 11 ("-6036.23  A") gone and line 29 ("1.079076e-08  B5")
               // broken in three: every value between them one line early,
               // so that the co-volume b (now line 18) reads A2, -4.447.
               {Lines(plain, 10) + replaced(29, "1.0\n79\n076e-08  B5\n").substr(Lines(plain, 11).size()), "18"},
               {plain + "1.5\n", "75"},
               {replaced(46, "0  vc\n"), "46"},
               // Legal numbers, but a critical compressibility of 1 or more
               // (Pc or vc a million times too large): no fluid. The refusal
               // names the first of the critical constants.
               {replaced(44, "1E300  Pc\n"), "44"},
               {replaced(46, "1E10  vc\n"), "44"},
               {replaced(18, "-4.447446  b\n"), "18"},
               {replaced(73, "\n\n-2.274e-06  conductivity 11\n1.0\n2\n"), "77"},
               // A number broken inside its exponent reads as a shorter number.
               {replaced(29, "1.079076e\n-08  B5\n"), "29"},
               // Line 65 lost and the last line broken in three: the last
               // value is read from its broken piece and the rest is left over.
               {Lines(plain, 64) + replaced(74, "2.802\n1e-09  condu\nctivity 12\n").substr(Lines(plain, 65).size()), "75"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line + ": " + c.Text.substr(0, 80));
    ResetSubstanceContext();
    ClearError();
    Write(c.Text);
    auto fluid = Make(kFileIndex);
    EXPECT_EQ(Err.CalcErrorCode, 336);
    EXPECT_EQ(Err.MessageArgs[0], path_);
    EXPECT_EQ(Err.MessageArgs[1], c.Line);
    EXPECT_EQ(SubstanceContext.MartinHouCoefficientBlocks[kFileIndex], nullptr);
  }
  // A complete file without a line break after its last value reads.
  ResetSubstanceContext();
  ClearError();
  Write(plain.substr(0, plain.size() - 1));
  Make(kFileIndex);
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

// After a failed read every operation gives the read error again, and the
// next object reads the file anew.
TEST_F(MartinHouFileTest, FailedReadIsNeverUsed) {
  auto missing = Make(kFileIndex);
  EXPECT_EQ(Err.CalcErrorCode, 355);
  EXPECT_EQ(Err.MessageArgs[1], path_);
  ClearError();
  TPropertyInputs in{40, 0, 0};
  missing->InputCount = 2;
  missing->InputCodes = {kMhT, kMhX, 0};
  EXPECT_EQ(missing->Enthalpy(in), -999);
  EXPECT_EQ(Err.CalcErrorCode, 355);
  ClearError();
  Write(Fixture("MYR134A.MHE"));
  auto fluid = Make(kFileIndex);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_TRUE(Near(23.66715L, Value(*fluid, kMhT, 40, kMhX, 0, kMhH), 1e-6L));
  in = {80, 0, 0};
  fluid->InputCount = 1;
  fluid->InputCodes = {kMhT, 0, 0};
  fluid->SurfaceTension(in);
  EXPECT_EQ(Err.CalcErrorCode, 215);
}

}  // namespace
}  // namespace kyv
