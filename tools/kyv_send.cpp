// kyv-send: sends one command to the running program over the user's
// automation socket and prints its reply.
//
//   kyv-send [--socket PATH] [--execute] [--format TEXT] [--timeout SECONDS] COMMAND
//   kyv-send --help
//
// The command goes as a request (upper-cased by the program) unless
// --execute; --format is a request's second text (RUN's model file). What
// the program tells its user of the command (why it was refused or failed,
// notes) is printed on standard error, the reply alone on standard output.
// Exit status: 0 with the reply printed ("CalcsDone" or "Error"), or for QUIT,
// which has no reply, once the program has ended; 2 when the program sent no
// reply before the time ran out or it ended, or will send none (a command it
// does not answer), each said on standard error; 1 when it could not be
// reached.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/automation.h"

namespace {

constexpr int kTellWaitingAfter = 5;

constexpr const char* kUsage =
    "usage: kyv-send [--socket PATH] [--execute] [--format TEXT] [--timeout SECONDS] COMMAND\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 1;
}

// Asked for: the usage goes to the output, and nothing is sent.
int Help() {
  std::fputs(kUsage, stdout);
  std::fputs(
      "Sends COMMAND to the running program over its automation socket and prints the reply;\n"
      "what the program says of the command (why it was refused or failed) goes to standard "
      "error.\n"
      "  --socket PATH      the socket to use instead of the user's own\n"
      "  --execute          send the command to be executed rather than as a request\n"
      "  --format TEXT      the request's second text (RUN's model file)\n"
      "  --timeout SECONDS  how long to wait for the reply (600)\n"
      "Exit status: 0 with the reply printed (QUIT: once the program has ended), 2\n"
      "without a reply in time, 1 when the program cannot be reached.\n",
      stdout);
  return 0;
}

bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string socketPath, format, command;
  bool execute = false, haveCommand = false;
  double timeout = 600;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Help();
    if (arg == "--socket" && i + 1 < argc) socketPath = argv[++i];
    else if (arg == "--format" && i + 1 < argc) format = argv[++i];
    else if (arg == "--timeout" && i + 1 < argc) timeout = std::atof(argv[++i]);
    else if (arg == "--execute") execute = true;
    else if (!haveCommand) command = arg, haveCommand = true;
    else return Usage();
  }
  if (!haveCommand || command.find('\n') != std::string::npos ||
      format.find('\n') != std::string::npos)
    return Usage();
  if (socketPath.empty()) socketPath = kyv::AutomationSocketPath(kyv::AutomationFolder());

  // The program answers nothing else, and a client would wait in vain.
  const kyv::TAutomationCommand parsed = kyv::ParseAutomationCommand(
      command, execute ? kyv::TAutomationKind::Execute : kyv::TAutomationKind::Request);
  if (!kyv::AutomationAnswers(parsed)) {
    std::fprintf(
        stderr,
        "kyv-send: the program answers no command %s%s; it takes PLAY, RUN, SOLVE, QUIT or "
        "a macro line in [ ]%s\n",
        parsed.Keyword.c_str(), execute ? " sent to be executed" : "",
        execute ? ", in capitals" : "");
    return 2;
  }

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof address.sun_path) {
    std::fprintf(stderr, "kyv-send: socket path too long\n");
    return 1;
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    std::fprintf(stderr, "kyv-send: cannot reach %s: %s\n", socketPath.c_str(),
                 std::strerror(errno));
    return 1;
  }
  std::string line = (execute ? "EXECUTE " : "REQUEST ") + command;
  if (!execute && !format.empty()) line += "\t" + format;
  if (!SendAll(fd, std::string(kyv::kAutomationReasonsLine) + "\n" + line + "\n")) {
    std::fprintf(stderr, "kyv-send: the program closed the connection\n");
    close(fd);
    return 1;
  }

  // QUIT ends the program without a reply: its end closes the connection.
  const bool quit = !parsed.MacroLine && parsed.Keyword == "QUIT";
  const std::string asked = parsed.MacroLine ? "[" + parsed.Argument + "]" : parsed.Keyword;

  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::milliseconds(static_cast<long>(timeout * 1000));
  // After a few seconds without a reply the user hears why nothing comes yet.
  auto told = start + std::chrono::seconds(kTellWaitingAfter);
  bool toldWaiting = false;
  std::string reply;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    if (left <= 0) break;
    const auto untilTold =
        std::chrono::duration_cast<std::chrono::milliseconds>(told - now).count();
    const long wait = toldWaiting ? left : std::max<long>(0, std::min<long>(left, untilTold));
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(wait));
    if (ready < 0) break;
    if (ready == 0) {
      if (!toldWaiting && std::chrono::steady_clock::now() >= told) {
        toldWaiting = true;
        std::fprintf(stderr,
                     "kyv-send: no reply to %s yet: the program is still carrying it out or "
                     "waiting to begin it; waiting up to %g s in all\n",
                     asked.c_str(), timeout);
      }
      continue;
    }
    char buffer[256];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      close(fd);
      if (quit) return 0;
      std::fprintf(stderr, "kyv-send: the program closed the connection without a reply to %s\n",
                   asked.c_str());
      return 2;
    }
    reply.append(buffer, static_cast<std::size_t>(n));
    static const std::string reason = kyv::kAutomationReasonPrefix;
    for (std::size_t end; (end = reply.find('\n')) != std::string::npos;) {
      const std::string text = reply.substr(0, end);
      reply.erase(0, end + 1);
      if (text.compare(0, reason.size(), reason) == 0) {
        std::fprintf(stderr, "%s\n", text.substr(reason.size()).c_str());
        continue;
      }
      close(fd);
      std::printf("%s\n", text.c_str());
      return 0;
    }
  }
  close(fd);
  std::fprintf(stderr, "kyv-send: no reply to %s within %g s\n", asked.c_str(), timeout);
  return 2;
}
