#include "tables/gauss_jordan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/errors.h"
#include "support/fake_user_interface.h"

namespace kyv {
namespace {

class GaussJordanTest : public ::testing::Test {
 protected:
  testing::FakeUserInterface ui;
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};

TEST_F(GaussJordanTest, OneByOneGivesSolutionAndInverseAndKeepsTheCallersRightHandSide) {
  TSquareMatrix<kCurveFitCapacity> a{};
  a[0][0] = 4;
  TFitVector<kCurveFitCapacity> b{};
  b[0] = 2;
  Extended x[kCurveFitCapacity] = {};
  GaussJordanSolve<kCurveFitCapacity>(a, 1, b, x);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(x[0], 0.5L);
  EXPECT_EQ(a[0][0], 0.25L);
  EXPECT_EQ(b[0], 2.0L);
}

TEST_F(GaussJordanTest, RandomTenByTenInverseTimesMatrixIsTheIdentity) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  TSquareMatrix<kRegressionCapacity> a{}, original{};
  TFitVector<kRegressionCapacity> b{};
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) a[i][j] = dist(gen);
    a[i][i] += 10;  // diagonally dominant: well conditioned
    b[i] = dist(gen);
  }
  original = a;
  const TFitVector<kRegressionCapacity> bCopy = b;
  Extended x[kRegressionCapacity] = {};
  GaussJordanSolve<kRegressionCapacity>(a, 10, b, x);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  for (int i = 0; i < 10; ++i) {
    Extended residual = -b[i];
    for (int j = 0; j < 10; ++j) {
      Extended s = 0;
      for (int k = 0; k < 10; ++k) s += original[i][k] * a[k][j];
      EXPECT_LT(std::fabs(s - (i == j ? 1 : 0)), 1E-15L) << i << "," << j;
      residual += original[i][j] * x[j];
    }
    EXPECT_LT(std::fabs(residual), 1E-15L);
  }
  EXPECT_EQ(b, bCopy);
}

TEST_F(GaussJordanTest, EqualRowsAreSingularShownOnceByTheRegressionAndOnlyBeepedByTheFit) {
  const Extended rows[3][3] = {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}};
  {
    TSquareMatrix<kRegressionCapacity> a{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a[i][j] = rows[i][j];
    Extended x[kRegressionCapacity] = {7, 7, 7};
    GaussJordanSolve<kRegressionCapacity>(a, 3, TFitVector<kRegressionCapacity>{1, 2, 3}, x);
    EXPECT_EQ(Err.CalcErrorCode, kErrSingularMatrix);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, CatalogueText(384));
    EXPECT_EQ(x[0], 7.0L);  // x is not written
  }
  ClearError();
  ui.now += 5000;
  const int beepsBefore = ui.beeps;
  {
    TSquareMatrix<kCurveFitCapacity> a{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a[i][j] = rows[i][j];
    Extended x[kCurveFitCapacity] = {};
    GaussJordanSolve<kCurveFitCapacity>(a, 3, TFitVector<kCurveFitCapacity>{1, 2, 3}, x);
    EXPECT_EQ(Err.CalcErrorCode, kErrSingularMatrix);
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.beeps, beepsBefore + 1);
  }
}

TEST_F(GaussJordanTest, ScalingRecoversBadlyScaledSystemsAndRefusesIllConditionedOnes) {
  // Columns of scales 1 and 1E12: the scaled solve gives the exact answer.
  TSquareMatrix<kCurveFitCapacity> a{};
  a[0][0] = 2;
  a[0][1] = 1E12L;
  a[1][0] = 1E12L;
  a[1][1] = 1E24L;
  // x = (1, 1E-12): b = A x.
  TFitVector<kCurveFitCapacity> b{};
  b[0] = 3;
  b[1] = 2E12L;
  Extended x[kCurveFitCapacity] = {};
  ScaledGaussJordanSolve<kCurveFitCapacity>(a, 2, b, x, true);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(x[0]), 1.0, 1E-15);
  EXPECT_NEAR(static_cast<double>(x[1] * 1E12L), 1.0, 1E-15);
  // The inverse comes back unscaled: inverse of [[2,1e12],[1e12,1e24]].
  EXPECT_NEAR(static_cast<double>(a[0][0]), 1.0, 1E-15);
  EXPECT_NEAR(static_cast<double>(a[1][1] * 1E24L), 2.0, 1E-14);

  // Nearly dependent columns: the condition check answers 384 as a zero pivot.
  TSquareMatrix<kRegressionCapacity> near{};
  near[0][0] = 1;
  near[0][1] = 1;
  near[1][0] = 1;
  near[1][1] = 1 + 1E-17L;
  Extended y[kRegressionCapacity] = {};
  ScaledGaussJordanSolve<kRegressionCapacity>(near, 2, TFitVector<kRegressionCapacity>{1, 1}, y,
                                              true);
  EXPECT_EQ(Err.CalcErrorCode, kErrSingularMatrix);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, CatalogueText(384));
}

}  // namespace
}  // namespace kyv
