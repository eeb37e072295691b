// kyv-send asked for its usage prints it and sends nothing: a listening
// socket of the test's own stands for the program and sees no connection.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>

namespace kyv::testing {
namespace {

class KyvSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kyv-send-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    socket_ = (dir_ / "KYV").string();
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener_, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket_.c_str(), socket_.size() + 1);
    ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener_, 4), 0);
  }
  void TearDown() override {
    if (listener_ >= 0) close(listener_);
    std::filesystem::remove_all(dir_);
  }

  // kyv-send's exit status and what it printed (with `errors`, on standard
  // error too).
  std::pair<int, std::string> Send(const std::string& arguments, bool errors = false) {
    const std::string command = std::string(KYV_SEND) + " --socket " + socket_ + " --timeout 1 " +
                                arguments + (errors ? " 2>&1" : " 2>/dev/null");
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, {}};
    std::string output;
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
  }

  // What a connection made to the socket sent; "<none>" when nobody connected.
  std::string Received() {
    const int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) return "<none>";
    std::string bytes;
    char buffer[256];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
      bytes.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return bytes;
  }

  std::filesystem::path dir_;
  std::string socket_;
  int listener_ = -1;
};

TEST_F(KyvSendTest, HelpPrintsTheUsageAndSendsNothing) {
  const struct {
    const char* arguments;
    int status;
    const char* received;
  } cases[] = {
      {"--help", 0, "<none>"},
      {"-h", 0, "<none>"},
      {"SOLVE --help", 0, "<none>"},
      // A command is sent, after the line that asks for the reasons of a
      // refusal; nobody answers it within the second.
      {"SOLVE", 2, "REASONS\nREQUEST SOLVE\n"},
      // QUIT has no reply, but a program that has not ended is no success.
      {"QUIT", 2, "REASONS\nREQUEST QUIT\n"},
  };
  for (const auto& c : cases) {
    const auto [status, output] = Send(c.arguments);
    EXPECT_EQ(status, c.status) << c.arguments;
    EXPECT_EQ(Received(), c.received) << c.arguments;
    if (c.status == 0) {
      EXPECT_EQ(output.rfind("usage: kyv-send [--socket PATH] [--execute] [--format TEXT] "
                             "[--timeout SECONDS] COMMAND\n",
                             0),
                0u)
          << c.arguments << output;
    }
  }
}

// Where no reply comes, kyv-send says so rather than ending without a word;
// a command the program answers with nothing is not waited for at all.
TEST_F(KyvSendTest, NoReplyIsSaidAndACommandWithoutOneIsNotWaitedFor) {
  auto [status, output] = Send("SOLVE", true);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(output, "kyv-send: no reply to SOLVE within 1 s\n");
  EXPECT_EQ(Received(), "REASONS\nREQUEST SOLVE\n");
  std::tie(status, output) = Send("--timeout 600 COMPUTE", true);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(output,
            "kyv-send: the program answers no command COMPUTE; it takes PLAY, RUN, SOLVE, QUIT or "
            "a macro "
            "line in [ ]\n");
  EXPECT_EQ(Received(), "<none>");
}

}  // namespace
}  // namespace kyv::testing
