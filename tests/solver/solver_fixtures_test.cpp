// Recorded behaviour of the solver on small models: the pivot of every
// factorisation step, the Newton iteration count, the message and the values
// of about twenty models of 2 to 300 unknowns, and sampled values of the
// large grid and chain. Speed work on the factorisation must leave all of
// these as they are. Set KYV_RECORD_FIXTURES=1 to print the table afresh.
//
// The x87 transcendental instructions round their last bits differently on
// different processors, so values are compared to a tolerance, and a run
// that stops without converging is known by its code, message and iteration
// count alone: the bits of a diverging iterate are not a property of the
// solver.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors.h"
#include "solver_fixture.h"
#include "support/scaled_models.h"

namespace kyv {
namespace {

std::string Number(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

std::string Index(const std::string& name, int i) { return name + "[" + std::to_string(i) + "]"; }


// A sparse system with a few random couplings per row, dominant diagonal.
std::string RandomSparse(int n, uint32_t seed, int couplings, double coupling) {
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  std::string text;
  for (int i = 1; i <= n; ++i) {
    text += Number(4 + (next() % 100) / 25.0) + "*" + Index("x", i) + " + 0.1*" + Index("x", i) +
            "^3";
    for (int c = 0; c < couplings; ++c) {
      const int j = static_cast<int>(next() % n) + 1;
      if (j == i) continue;
      text += " + " + Number(coupling * ((next() % 200) - 100.0) / 100.0) + "*" + Index("x", j);
    }
    text += " = " + Number((next() % 100) / 10.0) + "\n";
  }
  return text;
}

// Independent coupled pairs: each its own block of two.
std::string Pairs(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    const std::string a = Index("a", i), b = Index("b", i), k = std::to_string(i);
    text += a + "^2 + " + b + "^2 = 2*" + k + " + 4\n" + a + "*" + b + " = " + k + "\n";
  }
  return text;
}

// A chain of 3-unknown blocks, each fed by the block before it.
std::string Cascade(int blocks) {
  std::string text = "x[0] = 0.5\n";
  for (int i = 1; i <= blocks; ++i) {
    const std::string x = Index("x", i), y = Index("y", i), z = Index("z", i),
                      p = Index("x", i - 1);
    text += x + " + " + y + "^2 + " + z + " = 3 + " + p + "\n" + x + "*" + y + " - " + z +
            " = " + p + "\n" + "exp(" + x + "/10) + " + y + " - " + z + " = 1\n";
  }
  return text;
}

struct TModel {
  const char* name;
  std::string text;
};

std::vector<TModel> Models() {
  return {
      {"linear pair", "x + y = 3\nx - y = 1\n"},
      {"circle and hyperbola", "x^2 + y^2 = 4\nx*y = 1\n"},
      {"exponential pair", "exp(x) + y = 5\nx*y = 1\n"},
      {"three coupled", "x + y + z = 6\nx*y*z = 6\nx^2 + y^2 - z = 2\n"},
      {"singular consistent pair", "p + q = 4\n2*p + 2*q = 8\n"},
      {"singular three", "a + b + c = 3\na - b = 0\n2*a + c = 3\n"},
      {"near singular", "x + y = 2\nx + 1.000000000001*y = 2.000000000001\n"},
      {"nearly dependent rows", "x + y = 2\nx + y + 1E-40*y = 2 + 1E-40\n"},
      {"zero derivative at guess", "x^2 + y = 2\ny - x = 0\n"},
      {"no real root", "x^2 + 1 = y\ny = 0\n"},
      {"chain 10", testing::ScaledChain(10)},
      {"chain 50", testing::ScaledChain(50)},
      {"chain 300", testing::ScaledChain(300)},
      {"grid 5", testing::ScaledGrid(5)},
      {"grid 10", testing::ScaledGrid(10)},
      {"grid 17", testing::ScaledGrid(17)},
      {"random 20", RandomSparse(20, 7, 3, 1)},
      {"random 100", RandomSparse(100, 11, 4, 1)},
      {"random 250", RandomSparse(250, 13, 3, 1)},
      {"random 60 weakly coupled", RandomSparse(60, 17, 3, 0.3)},
      {"random 200 weakly coupled", RandomSparse(200, 19, 5, 0.2)},
      {"pairs", Pairs(8)},
      {"cascade", Cascade(12)},
  };
}

// Three weighted sums of a model's values in the Solution window's order:
// a wrong value or two values in the wrong place move at least one of them.
struct TValueSums {
  long double plain, weighted, squares;
};

struct TRecorded {
  const char* name;
  int32_t code;
  int64_t iterations;
  std::size_t pivots;
  uint64_t pivotHash;
  TValueSums values;
  const char* message;
};

// Recorded from the solver before the large-block ordering was added.
const TRecorded kRecorded[] = {
#include "solver_fixtures.inc"
};

uint64_t Fnv(uint64_t hash, const std::string& bytes) {
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

class SolverFixturesTest : public testing::SolverTest {
 protected:
  void TearDown() override {
    SparseLu.PivotTrace = nullptr;
    testing::SolverTest::TearDown();
  }

  std::string ValueText(const char* name) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9Lg", Value(name));
    return text;
  }
};

TEST_F(SolverFixturesTest, SmallModelsKeepTheirPivotsIterationsAndMessages) {
  const bool record = std::getenv("KYV_RECORD_FIXTURES") != nullptr;
  const auto models = Models();
  ASSERT_TRUE(record || models.size() == std::size(kRecorded));
  for (std::size_t m = 0; m < models.size(); ++m) {
    SCOPED_TRACE(models[m].name);
    TearDown();
    SetUp();
    ui.boxes.clear();
    std::vector<int32_t> trace;
    SparseLu.PivotTrace = &trace;
    Solve(models[m].text);
    uint64_t pivotHash = 14695981039346656037ull;
    for (int32_t p : trace) pivotHash = Fnv(pivotHash, std::to_string(p) + ",");
    TValueSums sums{0, 0, 0}, scale{0, 0, 0};
    long double position = 0;
    for (int16_t index : Main().ListedOrder) {
      const long double v = Main().Variable(index).Value, size = v < 0 ? -v : v;
      position += 1;
      sums.plain += v;
      sums.weighted += v * position;
      sums.squares += v * v;
      scale.plain += size;
      scale.weighted += size * position;
    }
    const std::string message = ui.boxes.empty() ? std::string() : ui.boxes.back().text;
    if (record) {
      // A run that stopped without a solution records neither: see above.
      if (Err.CalcErrorCode != 0) sums = TValueSums{0, 0, 0}, pivotHash = 0;
      std::printf("    {\"%s\", %d, %lld, %zu, %lluull, {%.17Lg, %.17Lg, %.17Lg}, \"%s\"},\n",
                  models[m].name, Err.CalcErrorCode,
                  static_cast<long long>(Newton.TotalIterations), trace.size() / 2,
                  static_cast<unsigned long long>(pivotHash), sums.plain, sums.weighted,
                  sums.squares, message.c_str());
      continue;
    }
    const TRecorded& expected = kRecorded[m];
    EXPECT_STREQ(models[m].name, expected.name);
    EXPECT_EQ(Err.CalcErrorCode, expected.code);
    EXPECT_EQ(Newton.TotalIterations, expected.iterations);
    EXPECT_EQ(message, expected.message);
    // Solved models only: the pivots taken and the values, each to 1E-9 of
    // its size (far below the stop criteria, far above the last bits).
    if (expected.code != 0) continue;
    EXPECT_EQ(trace.size() / 2, expected.pivots);
    EXPECT_EQ(pivotHash, expected.pivotHash);
    constexpr double kRelative = 1E-9, kFloor = 1E-15;
    EXPECT_NEAR(sums.plain, expected.values.plain, kRelative * scale.plain + kFloor);
    EXPECT_NEAR(sums.weighted, expected.values.weighted, kRelative * scale.weighted + kFloor);
    EXPECT_NEAR(sums.squares, expected.values.squares, 2 * kRelative * sums.squares + kFloor);
  }
}

// The large one-block models: the values at a tight tolerance, to 9
// significant digits, whatever order the factorisation takes.
TEST_F(SolverFixturesTest, LargeGridAndChainKeepTheirValues) {
  StopCriteria.RelativeResidual = 1E-12L;
  Solve(testing::ScaledGrid(100));
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(ValueText("u[1,1]"), "0.000276493364");
  EXPECT_EQ(ValueText("u[50,50]"), "0.0724696669");
  EXPECT_EQ(ValueText("u[13,87]"), "0.0200699461");
  EXPECT_EQ(ValueText("u[100,1]"), "0.000276493364");

  TearDown();
  SetUp();
  StopCriteria.RelativeResidual = 1E-12L;
  Solve(testing::ScaledChain(10000));
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(ValueText("y[1]"), "4.61892351e-05");
  EXPECT_EQ(ValueText("y[5000]"), "0.113112134");
  EXPECT_EQ(ValueText("y[7777]"), "0.0787488141");
}

}  // namespace
}  // namespace kyv
