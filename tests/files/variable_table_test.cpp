// The unit's table of variable names after the ways that fill it besides a
// compile: reading a model file, reading an export file and renaming. The
// model holds the most variables a unit may have, so that the runs of
// occupied slots are long and a slot written without the right tag for its
// name leaves that variable unfound.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_helpers.h"
#include "files/model_file_fixture.h"
#include "model/variable_lookup.h"
#include "model/variables.h"
#include "results/variable_rename.h"

namespace kyv::testing {
namespace {

class VariableNameTableTest : public ModelFileTest {
 protected:
  void AddNames() {
    // Array elements differ only in their subscripts: the case that piles
    // names into neighbouring slots. One place is left for a variable the
    // rename test adds.
    const auto count = static_cast<std::size_t>(VariableLimit) - 1;
    for (int i = 1; names.size() < count - 100; ++i) names.push_back("y[" + std::to_string(i) + "]");
    while (names.size() < count)
      names.push_back("Flow_" + std::to_string(names.size()));
    for (const std::string& name : names) ASSERT_GT(AddVariable(name), 0) << name;
    for (int32_t i = 1; i <= Main().VariableCount(); ++i) Main().Variable(i).Value = i;
  }

  // Every name is found in any spelling, at its own record.
  void ExpectEveryNameFound() {
    ASSERT_EQ(Main().VariableCount(), static_cast<int32_t>(names.size()));
    int missing = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string lower = LowerCase(names[i]);
      const int32_t index = FindVariableIndex(lower);
      if (index != static_cast<int32_t>(i) + 1 || Main().Variable(index).Value != index) {
        ++missing;
        ADD_FAILURE() << names[i] << " found at " << index;
      }
      if (missing > 5) return;
    }
    EXPECT_EQ(FindVariableIndex("y[0]"), 0);
    EXPECT_EQ(FindVariableIndex("Flow"), 0);
  }

  std::vector<std::string> names;
};

TEST_F(VariableNameTableTest, AModelFileReadFindsEveryVariable) {
  AddNames();
  Save("m.kyv");
  ASSERT_EQ(Open("m.kyv"), 1);
  ExpectEveryNameFound();
  // Read again over a unit of as many variables: its records are reused.
  ASSERT_EQ(Open("m.kyv"), 1);
  ExpectEveryNameFound();
}

TEST_F(VariableNameTableTest, AnExportFileReadFindsEveryVariable) {
  AddNames();
  Save("m.xpt");
  ASSERT_EQ(Open("m.xpt"), 0);
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
  ExpectEveryNameFound();
}

TEST_F(VariableNameTableTest, RenamedVariablesAreFoundByTheirNewNamesOnly) {
  AddNames();
  std::string text;
  for (std::size_t i = 0; i < names.size(); i += 997) {
    const std::string renamed = "z" + std::to_string(i) + "_new";
    RenameVariable(Main(), static_cast<int32_t>(i) + 1, names[i], renamed, text);
    EXPECT_EQ(FindVariableIndex(names[i]), 0) << names[i];
    names[i] = renamed;
  }
  ExpectEveryNameFound();
  // A name given up is free for a new variable, which the others do not hide.
  const int32_t added = FindOrAddVariable("y[1]", 0);
  EXPECT_EQ(added, static_cast<int32_t>(names.size()) + 1);
  EXPECT_EQ(FindVariableIndex("Y[1]"), added);
}

}  // namespace
}  // namespace kyv::testing
