// The fill-reducing order of large blocks: a chain's pattern takes the
// order AMD itself gives it, without running it, whatever its numbering,
// the entries' sides of the diagonal or their order within a column; any
// other pattern (a ring, a chain beside a ring, a branch, a lone column)
// is ordered by AMD.

#include <amd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "solver/ordered_lu.h"

namespace kyv {
namespace {

// A pattern by column: the row lists, from which the offsets are made.
struct TMdoPattern {
  std::vector<std::vector<int32_t>> Columns;
  explicit TMdoPattern(int32_t n) : Columns(static_cast<std::size_t>(n)) {}
  void Add(int32_t row, int32_t column) { Columns[static_cast<std::size_t>(column)].push_back(row); }
};

// MinimumDegreeOrder and amd_order on the same pattern: both must succeed
// with the same order.
void ExpectAmdOrder(const TMdoPattern& pattern, const std::string& what) {
  const auto n = static_cast<int32_t>(pattern.Columns.size());
  std::vector<int32_t> start{0}, rows;
  for (const auto& column : pattern.Columns) {
    rows.insert(rows.end(), column.begin(), column.end());
    start.push_back(static_cast<int32_t>(rows.size()));
  }
  std::vector<int32_t> expected(static_cast<std::size_t>(n)), order(static_cast<std::size_t>(n), -1);
  ASSERT_GE(amd_order(n, start.data(), rows.data(), expected.data(), nullptr, nullptr), AMD_OK)
      << what;
  ASSERT_TRUE(MinimumDegreeOrder(n, start.data(), rows.data(), order.data())) << what;
  EXPECT_EQ(order, expected) << what;
}

// A chain of n through the columns in the order `at`: each pair of
// neighbours joined above, below or on both sides of the diagonal, each
// diagonal entry there or not, each column's rows in any order, as `random`
// chooses.
TMdoPattern RandomChain(const std::vector<int32_t>& at, std::mt19937& random) {
  const auto n = static_cast<int32_t>(at.size());
  TMdoPattern pattern(n);
  for (int32_t j = 0; j < n; ++j)
    if (random() % 2) pattern.Add(j, j);
  for (std::size_t k = 0; k + 1 < at.size(); ++k) {
    const auto side = random() % 3;
    if (side != 1) pattern.Add(at[k + 1], at[k]);
    if (side != 0) pattern.Add(at[k], at[k + 1]);
  }
  for (auto& column : pattern.Columns) std::shuffle(column.begin(), column.end(), random);
  return pattern;
}

TMdoPattern Tridiagonal(int32_t n) {
  TMdoPattern pattern(n);
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = std::max(j - 1, 0); i <= std::min(j + 1, n - 1); ++i) pattern.Add(i, j);
  return pattern;
}

TEST(MinimumDegreeOrderTest, AChainTakesTheOrderAmdGivesIt) {
  for (int32_t n = 1; n <= 64; ++n) ExpectAmdOrder(Tridiagonal(n), "tridiagonal " + std::to_string(n));
  for (const int32_t n : {500, 10000, 100001})
    ExpectAmdOrder(Tridiagonal(n), "tridiagonal " + std::to_string(n));
  // Numbered along the chain, in any order, and as the blocking numbers a
  // typed chain: from a middle column down to the first, then up from the
  // last.
  std::mt19937 random(87);
  for (int k = 0; k < 600; ++k) {
    const auto n = static_cast<int32_t>(1 + random() % 700);
    std::vector<int32_t> at(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) at[static_cast<std::size_t>(i)] = i;
    const auto middle = static_cast<int32_t>(random() % static_cast<uint32_t>(n));
    if (k % 3 == 1) std::shuffle(at.begin(), at.end(), random);
    if (k % 3 == 2)
      for (int32_t i = 0; i < n; ++i)
        at[static_cast<std::size_t>(i)] = i <= middle ? middle - i : n - 1 - (i - middle - 1);
    ExpectAmdOrder(RandomChain(at, random), "chain " + std::to_string(n) + ", case " + std::to_string(k));
  }
}

TEST(MinimumDegreeOrderTest, PatternsThatAreNoChainAreOrderedByAmd) {
  const int32_t n = 600;
  // A chain with one entry more, joining columns two apart.
  TMdoPattern extra = Tridiagonal(n);
  extra.Add(100, 102);
  ExpectAmdOrder(extra, "extra entry");
  // A chain cut in two.
  TMdoPattern cut(n);
  for (int32_t j = 0; j < n; ++j) {
    cut.Add(j, j);
    if (j + 1 < n && j != 250) {
      cut.Add(j + 1, j);
      cut.Add(j, j + 1);
    }
  }
  ExpectAmdOrder(cut, "two chains");
  // A closed ring; and a chain beside a ring, which has two ends too.
  TMdoPattern ring = Tridiagonal(n);
  ring.Add(0, n - 1);
  ExpectAmdOrder(ring, "ring");
  TMdoPattern beside(n);
  for (int32_t j = 0; j + 1 < n; ++j) beside.Add(j + 1, j);
  beside.Columns[300].clear();  // the chain 0..300 ends there
  beside.Add(301, n - 1);       // 301..n-1 closes into a ring
  ExpectAmdOrder(beside, "chain beside a ring");
  // A column joined to three others, and a column joined to none.
  TMdoPattern star = Tridiagonal(n);
  star.Add(400, 200);
  ExpectAmdOrder(star, "three neighbours");
  TMdoPattern alone = Tridiagonal(n);
  alone.Columns[n - 1] = {n - 1};
  alone.Columns[n - 2].pop_back();
  ExpectAmdOrder(alone, "a lone column");
}

}  // namespace
}  // namespace kyv
