// The JANAF procedure on small data files of its layout written by the test:
// the choice of coefficient set at 1000 K, the range ends, the argument
// counts and a missing file.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "substances/basic/janaf/janaf.h"

namespace kyv {
namespace {

// Appends the eight bytes as they lie in memory, so numbers follow one another in the host's byte
// order with no separator.
void PutDouble(std::string& out, double v) {
  char bytes[8];
  std::memcpy(bytes, &v, 8);
  out.append(bytes, 8);
}

// A record whose two sets are constant cp/R values, so that the set used
// shows in cp.
std::string Record(const std::string& name, double low, double high, double cpHigh, double cpLow) {
  // The name field takes 21 bytes whatever the name: for "AB" a length byte of 2, two letters and
  // 18 zeros. A name over 20 characters would make the unsigned pad count wrap.
  std::string r(1, static_cast<char>(name.size()));
  r += name;
  r.append(20 - name.size(), '\0');
  PutDouble(r, low);
  PutDouble(r, high);
  // The set for high temperatures is stored first. With the other six coefficients 0, cp is R a1
  // and h is R a1 T.
  for (double a1 : {cpHigh, cpLow}) {
    PutDouble(r, a1);
    for (int i = 1; i < 7; ++i) PutDouble(r, 0);
  }
  return r;
}

// Each test runs inside its own temporary directory, because the data file is written and looked
// up by its bare name.
class Janaf : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kyv-janaf-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    // The working directory belongs to the whole process, so it is put back before the directory
    // is deleted.
    EXPECT_EQ(chdir(saved_), 0);
    std::filesystem::remove_all(dir_);
  }
  void WriteFile() {
    std::string bytes = "leading bytes that are never read";
    // The records start at byte 33, and the last four bytes of the file hold that offset.
    const auto offset = static_cast<int32_t>(bytes.size());
    bytes += Record("AB", 300, 2000, 4, 3);
    bytes += Record("ABC", 200, 6000, 5, 6);
    bytes.append(reinterpret_cast<const char*>(&offset), 4);
    std::ofstream("JANAF.DLP", std::ios::binary) << bytes;
  }
  // Runs the procedure; returns its message.
  std::string Call(const std::string& name, double t, int inputs = 1, int outputs = 3) {
    // The same buffer carries the name in and the message out; it stays empty on success.
    std::strcpy(text_, name.c_str());
    const double in[2] = {t, t};
    // Cleared so that results of an earlier call cannot satisfy a check.
    out_[0] = out_[1] = out_[2] = 0;
    CallJanafProcedure(text_, 0, in, inputs, out_, outputs);
    return text_;
  }
  std::filesystem::path dir_;
  char saved_[PATH_MAX];
  char text_[256];
  double out_[3];
};

TEST_F(Janaf, SetChosenByTemperatureAndRangeEndsAccepted) {
  WriteFile();
  struct Row {
    const char* name;
    double t, cpOverR;
  };
  // 1000 K itself takes the high set (4, not 3), and both range ends are valid.
  for (const Row& r : {Row{"ab", 999.999, 3}, Row{"AB", 1000, 4}, Row{"Ab", 300, 3},
                       Row{"AB", 2000, 4}, Row{"abc", 500, 6}}) {
    EXPECT_EQ(Call(r.name, r.t), "") << r.name << " " << r.t;
    EXPECT_NEAR(out_[0], 8.314 * r.cpOverR, 1e-12) << r.name << " " << r.t;
    EXPECT_NEAR(out_[1], 8.314 * r.t * r.cpOverR, 1e-9);
  }
}

TEST_F(Janaf, Messages) {
  WriteFile();
  EXPECT_EQ(Call("ab", 299.9), "The data for AB are valid for temperatures between  300 and 2000 K");
  EXPECT_EQ(out_[0], -999);
  // "A" begins both stored names, yet only a full match counts.
  EXPECT_EQ(Call("a", 500), "A was not found in the database.");
  EXPECT_EQ(Call("ab", 500, 2), "Wrong number of inputs for JANAF.");
  EXPECT_EQ(Call("ab", 500, 1, 2), "Wrong number of outputs for JANAF.");
  CallJanafProcedure(text_, -1, nullptr, 0, nullptr, 0);
  EXPECT_STREQ(text_, "CALL JANAF('Substance',T:CP,H,S)");
  // Earlier calls have read the file, so this one shows that its removal is noticed.
  std::filesystem::remove("JANAF.DLP");
  EXPECT_EQ(Call("ab", 500), "JANAF.DLP was not found or unreadable. ");
}

}  // namespace
}  // namespace kyv
