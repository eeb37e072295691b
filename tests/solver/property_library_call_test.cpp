// KYVREFP6 against a stand-in library built with the tests: what the
// library receives, the output mapping, predefined mixtures and the errors.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "solver/property_library_call.h"

namespace kyv {
namespace {

namespace fs = std::filesystem;

// Only the first ten bytes of a long double hold the x87 extended value and the rest is padding,
// so exactly ten are copied. The string must already reach at least to at + 10.
void PutExtended(std::string& bytes, std::size_t at, long double v) {
  std::memcpy(&bytes[at], &v, 10);
}

// A ".MIX" file of the named components and fractions.
void WriteMix(const fs::path& file, const std::string& name, const std::vector<std::string>& parts,
              const std::vector<long double>& fractions, int16_t count, uint8_t nameLength = 0) {
  // The layout written here: a fixed head of 581 bytes with the mixture's name as a length byte
  // and characters from 1, the component count at 257 and ten-byte fractions from 309, then one
  // 32-byte block per component. The count is written as given, not taken from parts, so a file
  // can claim more components than it has blocks.
  std::string bytes(581, '\0');
  bytes[1] = static_cast<char>(name.size());
  std::memcpy(&bytes[2], name.data(), name.size());
  std::memcpy(&bytes[257], &count, 2);
  for (std::size_t i = 0; i < fractions.size(); ++i) PutExtended(bytes, 309 + 10 * i, fractions[i]);
  for (const std::string& part : parts) {
    std::string block(32, '\0');
    // A nonzero nameLength replaces the true length, which lets a block claim more characters than
    // the 31 it has room for.
    block[0] = static_cast<char>(nameLength ? nameLength : part.size());
    std::memcpy(&block[1], part.data(), part.size());
    bytes += block;
  }
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // next call looks for it.
  std::ofstream(file, std::ios::binary) << bytes;
}

class PropertyLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kyv-refp-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so it needs a buffer it may modify.
    dir_ = mkdtemp(pattern.data());
    fs::create_directories(dir_ / "lib" / "fluids");
    fs::create_directories(dir_ / "lib" / "MIXTURES");
    for (const char* f : {"A.FLD", "b.fld", "C.FLD", "D.FLD", "E.FLD", "F.FLD"})
      std::ofstream(dir_ / "lib" / "fluids" / f) << "x";
    std::ofstream(dir_ / "lib" / "HMX.BNC") << "x";
    fs::copy_file(FAKE_REFP32, dir_ / "lib" / "REFP32.DLL");
    log_ = (dir_ / "calls.log").string();
    setenv("KYV_FAKE_REFP_LOG", log_.c_str(), 1);
    // The hook is global: it agrees to every library here, individual tests replace it, and
    // TearDown clears it.
    MayLoadPropertyLibrary = [](const std::string&) { return true; };
    ClearError();
  }
  void TearDown() override {
    MayLoadPropertyLibrary = nullptr;
    unsetenv("KYV_FAKE_REFP_LOG");
    fs::remove_all(dir_);
  }
  // Calls the procedure; returns its status, the text in text_.
  int32_t Call(const std::string& names, std::vector<double> in, int32_t outputs = 11) {
    // text_ serves both ways: it takes the folder and names in and brings the message back, so it
    // is refilled for every call. Path and names together must fit its 256 bytes, terminator
    // included.
    std::strcpy(text_, ((dir_ / "lib").string() + "/" + names).c_str());
    int32_t status = 0, n = static_cast<int32_t>(in.size()), m = outputs;
    out_.assign(20, 0);
    CallRefpropProcedure(text_, 256, &status, &n, in.data(), &m, out_.data());
    return status;
  }
  // One line per library call, accumulated over the whole test. If the library was never called
  // there is no file to read, and the result is empty.
  std::vector<std::string> Log() {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  fs::path dir_;
  std::string log_;
  char text_[256];
  std::vector<double> out_;
};

TEST_F(PropertyLibrary, MixtureOfTwoSendsTheFractionsAndMapsTheOutputs) {
  // Two components take one fraction; the last is the remainder, 1 - 0.25 = 0.75, as the second
  // log line shows. The number before 1.01 there counts the values that follow: 5 here, 6 for
  // three components.
  ASSERT_EQ(Call("A+B", {12, 300, 100, 0.25}), 0) << text_;
  EXPECT_STREQ(text_, "");
  const auto log = Log();
  ASSERT_EQ(log.size(), 4u);
  const std::string folder = (dir_ / "lib").string() + "/";
  EXPECT_EQ(log[0], "-1 3 2 3 1 | " + folder + "FLUIDS/|" + folder + "HMX.BNC|" + folder +
                        "fluids/A.FLD|" + folder + "fluids/b.fld|");
  EXPECT_EQ(log[1], "0 5 1.01 300 100 0.25 0.75 | ");
  // The liquid and vapour compositions for the mass-basis quality.
  EXPECT_EQ(log[2], "0 3 19.01 33 34 | ");
  EXPECT_EQ(log[3], "0 3 19.01 50 51 | ");
  const std::vector<double> expected{1, 2, 3, 4, 6, 7, 0.5, 8, 9, 10};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(out_[i], expected[i]) << i;
  // The 0.5 of the seventh output converted to mass: 35 / (35 + 26.5), about 0.569.
  EXPECT_NEAR(out_[10], 0.5 * 70 / (0.5 * 70 + 0.5 * 53), 1e-15);
}

TEST_F(PropertyLibrary, CodeWithDigitsReversedExchangesTheInputs) {
  ASSERT_EQ(Call("A+B", {21, 100, 300, 0.25}), 0) << text_;
  EXPECT_EQ(Log()[1], "0 5 1.01 300 100 0.25 0.75 | ");
  ASSERT_EQ(Call("A", {14, 300, 4}), 0) << text_;
  EXPECT_EQ(Log()[5], "0 4 2.01 300 0.25 1 | ");
}

TEST_F(PropertyLibrary, Errors) {
  struct Case {
    const char* names;
    std::vector<double> in;
    int32_t status;
    const char* text;
  };
  // With n components the call takes 3 + (n - 1) inputs, hence 4 for A+B. A fraction of 1.5 would
  // leave -0.5 for the last component.
  const Case cases[] = {
      {"A+B+C+D+E+F", {12, 300, 100, 0.1, 0.1, 0.1, 0.1, 0.1}, 3,
       "KYVREFP6 expects 1 to 5 components to be specified in the first calling parameter."},
      {"A+NOPE", {12, 300, 100, 0.5}, 5, "NOPE is not a recognized fluid name."},
      {"A", {55, 300, 100}, 99, "KYVREFP6 does not recognize a calculation code of 55."},
      {"A+B", {12, 300, 100}, 1, "KYVREFP6 expects 4 inputs."},
      {"A+B", {12, 300, 100, 1.5}, 2, "Mole fractions must be greater than 0 and sum to unity."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(c.names, c.in), c.status) << c.names;
    EXPECT_STREQ(text_, c.text) << c.names;
  }
  EXPECT_TRUE(Log().empty());
}

TEST_F(PropertyLibrary, LibraryNotLoadedIsAFailureNotACrash) {
  fs::remove(dir_ / "lib" / "REFP32.DLL");
  // Static, so that the lambda can count without a capture; reset by hand because it keeps its
  // value if the test is repeated in one process.
  static int asked;
  asked = 0;
  MayLoadPropertyLibrary = [](const std::string&) { return ++asked > 0; };
  EXPECT_EQ(Call("A", {12, 300, 100}), 99);
  // A missing file is reported before the user is asked about it.
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(std::string(text_), "Error 126 while reading " + (dir_ / "lib").string() + "/REFP32.DLL.");
  // A library the user did not agree to is not opened.
  fs::copy_file(FAKE_REFP32, dir_ / "lib" / "REFP32.DLL");
  MayLoadPropertyLibrary = [](const std::string&) { return false; };
  EXPECT_EQ(Call("A", {12, 300, 100}), 99);
  EXPECT_TRUE(Log().empty());
  // The failures travel in the status and the text alone; the solver's own error stays clear.
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

TEST_F(PropertyLibrary, PredefinedMixturesAndBadMixtureFiles) {
  WriteMix(dir_ / "lib" / "MIXTURES" / "M1.MIX", "Blend", {"A", "B", "C"}, {0.2L, 0.3L}, 3);
  // The mixture is found by the name stored inside M1.MIX, whatever its case, not by the file's
  // name.
  ASSERT_EQ(Call("blend", {12, 300, 100}), 0) << text_;
  EXPECT_EQ(Log()[1], "0 6 1.01 300 100 0.2 0.3 0.5 | ");
  struct Bad {
    const char* name;
    std::vector<long double> fractions;
    int16_t count;
    uint8_t nameLength;
  };
  // In turn: six components where five is the limit, a name length of 40 in a 32-byte block, a
  // single fraction above 1, and no components.
  for (const Bad& b : {Bad{"Six", {0.1L, 0.1L}, 6, 0}, Bad{"Long", {0.2L, 0.3L}, 3, 40},
                       Bad{"Wild", {2.0L, 0.3L}, 3, 0}, Bad{"Zero", {}, 0, 0}}) {
    WriteMix(dir_ / "lib" / "MIXTURES" / (std::string(b.name) + ".MIX"), b.name, {"A", "B", "C"},
             b.fractions, b.count, b.nameLength);
    EXPECT_EQ(Call(b.name, {12, 300, 100}), 5) << b.name;
    EXPECT_EQ(std::string(text_), std::string(b.name) + " is not a recognized fluid name.");
  }
}

// A predefined mixture is held to what a fluid list is: fractions that sum
// to at most one (0.7 and 0.6 once sent -0.3 for the last component), names
// that are fluid files (a NUL in a name found the FLUIDS folder itself), and
// mixtures that are files (a folder named like one ended every search).
TEST_F(PropertyLibrary, MixtureFilesAreCheckedAsAFluidListIs) {
  const fs::path mixtures = dir_ / "lib" / "MIXTURES";
  fs::create_directories(mixtures / "AAA.MIX");
  fs::create_directories(dir_ / "lib" / "fluids" / "G.FLD");
  WriteMix(mixtures / "BLEND.MIX", "Blend", {"A", "B", "C"}, {0.2L, 0.3L}, 3);
  WriteMix(mixtures / "OVER.MIX", "Over", {"A", "B", "C"}, {0.7L, 0.6L}, 3);
  // The explicit length keeps the NUL; built from the literal alone, the string would end before
  // it.
  WriteMix(mixtures / "NUL.MIX", "Nul", {"A", std::string("\0B", 2)}, {0.5L}, 2);
  ASSERT_EQ(Call("blend", {12, 300, 100}), 0) << text_;
  EXPECT_EQ(Log()[1], "0 6 1.01 300 100 0.2 0.3 0.5 | ");
  // Counted after the one good call, so that the comparison at the end shows that no refused case
  // reached the library.
  const std::size_t calls = Log().size();
  const struct {
    const char* names;
    std::vector<double> in;
    int32_t status;
    const char* text;
  } cases[] = {
      {"Over", {12, 300, 100}, 2, "Mole fractions must be greater than 0 and sum to unity."},
      {"A+B+C", {12, 300, 100, 0.7, 0.6}, 2, "Mole fractions must be greater than 0 and sum to unity."},
      {"Nul", {12, 300, 100}, 5, "Nul is not a recognized fluid name."},
      {"A+G", {12, 300, 100, 0.5}, 5, "G is not a recognized fluid name."},
      {"AAA", {12, 300, 100}, 5, "AAA is not a recognized fluid name."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Call(c.names, c.in), c.status) << c.names;
    EXPECT_STREQ(text_, c.text) << c.names;
  }
  EXPECT_EQ(Log().size(), calls);
}

// A library file cut short is refused before it is loaded: the loader
// would map pages past its end, and the first touch of one killed the
// program with a bus error.
TEST_F(PropertyLibrary, LibraryCutShortIsRefusedUnloaded) {
  std::ifstream in(FAKE_REFP32, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Each size replaces the whole library SetUp copied. The expected error is 193, distinct from
  // the 126 of a missing file.
  for (std::size_t size : {std::size_t{100}, bytes.size() / 4, bytes.size() / 2}) {
    std::ofstream(dir_ / "lib" / "REFP32.DLL", std::ios::binary | std::ios::trunc)
        << bytes.substr(0, size);
    EXPECT_EQ(Call("A", {12, 300, 100}), 99) << size;
    EXPECT_EQ(std::string(text_), "Error 193 while reading " + (dir_ / "lib").string() + "/REFP32.DLL.")
        << size;
  }
  EXPECT_TRUE(Log().empty());
}

}  // namespace
}  // namespace kyv
