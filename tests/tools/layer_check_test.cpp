/*
 * Tests the include check, the first-line comment check and the parser of the layer order. The two
 * checks read real files, so their tests write a small tree under the temporary folder, parse
 * kOrder, run the check and compare the violation texts as one list; a missing, extra or misplaced
 * fault fails them. The include cases share kBase and differ in the one file they may add, while
 * the comment test builds its own tree. The parser test needs no files.
 */
#include "tools/layer_check.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace kyv::layers {
namespace {

namespace fs = std::filesystem;

// The ui folders have no line here, yet the cases expect a rank for them: app/ui above solver/ui,
// and results/ui above platform/qt.
constexpr const char* kOrder = R"(# lowest first
platform
core
model
solver
results
app
platform/qt
unchecked tests
)";

// A file of the tree and its text.
using TFile = std::pair<std::string, std::string>;

// Every tree holds these headers, so that each case adds one file.
const std::vector<TFile> kBase = {
    {"core/errors.h", "#pragma once\n"},
    {"model/records.h", "#pragma once\n#include \"core/errors.h\"\n#include <vector>\n"},
    {"solver/solve.cpp", "#include \"model/records.h\"\n#include \"core/errors.h\"\n"},
    {"results/ui/window.h", "#pragma once\n#include <QWidget>\n#include \"platform/qt/base.h\"\n"},
    {"platform/qt/base.h", "#pragma once\n#include <QMdiSubWindow>\n#include \"core/errors.h\"\n"},
    {"app/ui/main_window.cpp", "#include \"results/ui/window.h\"\n#include <QMainWindow>\n"},
    {"tests/anything_test.cpp", "#include \"app/ui/main_window.cpp\"\n#include <QTest>\n"},
    {"build/moc_window.cpp", "#include <QObject>\n"},
};

// The name becomes both the test's suffix and part of its folder, so it must be unique and fit a
// test name. An empty path in added means that no file is added, and expected holds every fault in
// the order of the report.
struct TCase {
  const char* name;
  TFile added;
  std::vector<std::string> expected;
};

class LayerCheckTest : public ::testing::TestWithParam<TCase> {
 protected:
  // Only picks and clears the folder; Write creates it. The case name and process id keep cases
  // that run in parallel apart.
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("kyv_layers_" + std::string(GetParam().name) + std::to_string(::getpid()));
    fs::remove_all(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Creates the parent folders first, since an ofstream does not. The temporary stream closes at
  // the end of its statement, so the text is written out before a check reads it.
  void Write(const TFile& file) {
    fs::create_directories((root_ / file.first).parent_path());
    std::ofstream(root_ / file.first) << file.second;
  }

  fs::path root_;
};

// kBase must bring no fault of its own, which the Good case checks; a fault in another case then
// stems from its added file. The base also holds includes that must pass: Qt in window folders, in
// tests and in build, and app code included by a test.
TEST_P(LayerCheckTest, NamesEachIncludeAgainstTheOrder) {
  for (const TFile& file : kBase) Write(file);
  if (!GetParam().added.first.empty()) Write(GetParam().added);
  std::string error;
  const TLayerOrder order = ParseLayerOrder(kOrder, error);
  ASSERT_EQ(error, "");
  std::vector<std::string> found;
  for (const TViolation& v : CheckTree(root_, order)) found.push_back(v.Text());
  EXPECT_EQ(found, GetParam().expected);
}

// In SameFolderRelativeIncludeUp, "records.h" is found beside the including file and passes, while
// "../solver/solve.cpp" leads from model to solver, which is higher. Engine code that includes
// window code gets a reason of its own, even where the layer is also higher, as results is above
// solver. The spaces between # and include in EngineIncludesQt must not hide the header.
INSTANTIATE_TEST_SUITE_P(
    Trees, LayerCheckTest,
    ::testing::Values(
        TCase{"Good", {}, {}},
        TCase{"UpwardInclude",
              {"core/text.cpp", "#include \"core/errors.h\"\n#include \"model/records.h\"\n"},
              {"core/text.cpp: includes \"model/records.h\" (model is above core)"}},
        TCase{"SameFolderRelativeIncludeUp",
              {"model/lookup.cpp", "#include \"records.h\"\n#include \"../solver/solve.cpp\"\n"},
              {"model/lookup.cpp: includes \"../solver/solve.cpp\" (solver is above model)"}},
        TCase{"EngineIncludesUiHeader",
              {"solver/progress.cpp", "#include \"results/ui/window.h\"\n"},
              {"solver/progress.cpp: includes \"results/ui/window.h\" (engine code includes "
               "window code of results/ui)"}},
        TCase{"EngineIncludesQt",
              {"model/names.cpp", "#  include <QString>\n#include <string>\n"},
              {"model/names.cpp: includes <QString> (Qt header in engine code)"}},
        TCase{"WindowIncludesHigherWindow",
              {"solver/ui/dialog.cpp", "#include \"app/ui/main_window.cpp\"\n"},
              {"solver/ui/dialog.cpp: includes \"app/ui/main_window.cpp\" (app/ui is above "
               "solver/ui)"}},
        TCase{"SharedWindowHelperIncludesAWindow",
              {"platform/qt/helpers.cpp", "#include \"results/ui/window.h\"\n"},
              {"platform/qt/helpers.cpp: includes \"results/ui/window.h\" (results/ui is above "
               "platform/qt)"}},
        TCase{"EngineIncludesATestHeader",
              {"core/fake.cpp", "#include \"tests/anything_test.cpp\"\n"},
              {"core/fake.cpp: includes \"tests/anything_test.cpp\" (header outside the layers)"}},
        TCase{"FolderWithoutLayer", {"newsystem/thing.cpp", "#include \"core/errors.h\"\n"},
              {"newsystem/thing.cpp: its folder has no layer"}}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

// Only the first line counts: a comment below `#pragma once` or an include is
// the first declaration's, not the file's. Folders outside the check are skipped.
TEST(FileCommentCheckTest, NamesEachCheckedFileWhoseFirstLineIsNoComment) {
  const fs::path root = fs::temp_directory_path() / ("kyv_file_comments" + std::to_string(::getpid()));
  fs::remove_all(root);
  // Leading spaces and a block comment are accepted, but a blank first line or an empty file is
  // not. Window folders are checked like engine folders. The newsystem folder is skipped here,
  // though CheckTree reports it as having no layer.
  const std::vector<TFile> tree = {
      {"core/errors.h", "// The error codes.\n#pragma once\n"},
      {"core/errors.cpp", "  /* The error texts. */\n#include \"core/errors.h\"\n"},
      {"model/records.h", "#pragma once\n// The records of the model.\n"},
      {"model/records.cpp", "#include \"model/records.h\"\n// Reads a record.\n"},
      {"solver/empty.cpp", ""},
      {"solver/blank_first.cpp", "\n// The solver.\n"},
      {"results/ui/window.cpp", "#include <QWidget>\n"},
      {"platform/qt/base.h", "// The window base.\n#pragma once\n"},
      {"tests/anything_test.cpp", "#include <gtest/gtest.h>\n"},
      {"build/moc_window.cpp", "#include <QObject>\n"},
      {"newsystem/thing.cpp", "int x;\n"},
  };
  for (const TFile& file : tree) {
    fs::create_directories((root / file.first).parent_path());
    std::ofstream(root / file.first) << file.second;
  }
  std::string error;
  const TLayerOrder order = ParseLayerOrder(kOrder, error);
  std::vector<std::string> found;
  for (const TViolation& v : CheckFileComments(root, order)) found.push_back(v.Text());
  fs::remove_all(root);
  const std::string why = ": does not open with a comment on what it holds";
  // The faults come sorted by path, not in the order of writing: records.cpp stands before
  // records.h.
  EXPECT_EQ(found, (std::vector<std::string>{"model/records.cpp" + why, "model/records.h" + why,
                                             "results/ui/window.cpp" + why, "solver/blank_first.cpp" + why,
                                             "solver/empty.cpp" + why}));
}

TEST(LayerOrderTest, ReadsFoldersInOrderAndRefusesTwoOnALine) {
  std::string error;
  TLayerOrder order = ParseLayerOrder(kOrder, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(order.Engine, (std::vector<std::string>{"platform", "core", "model", "solver", "results", "app"}));
  EXPECT_EQ(order.Window, std::vector<std::string>{"platform/qt"});
  EXPECT_EQ(order.Unchecked, std::vector<std::string>{"tests"});

  ParseLayerOrder("core\nmodel solver\n", error);
  EXPECT_EQ(error, "line 2: one folder a line");
}

}  // namespace
}  // namespace kyv::layers
