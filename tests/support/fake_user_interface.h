#pragma once
// A scripted user interface for engine tests: it records every box, answers
// from a queue (or with the box's default), and has a clock and a key queue
// that the test moves by hand.

#include <deque>
#include <string>
#include <vector>

#include "platform/user_interface.h"

namespace kyv::testing {

struct ShownBox {
  std::string text;
  int32_t kind;
  int32_t helpContext;
};

class FakeUserInterface : public platform::UserInterface {
 public:
  FakeUserInterface() : now(NextClockStart()) { platform::SetUserInterface(this); }
  ~FakeUserInterface() override { platform::SetUserInterface(nullptr); }

  std::vector<ShownBox> boxes;
  std::deque<int32_t> answers;  // empty: each box takes its default answer
  std::deque<platform::PolledKey> keys;
  uint32_t now;
  int beeps = 0;
  int polls = 0;
  std::vector<platform::BusyCursor> cursors;
  std::string clipboard;
  bool clipboardRefuses = false;

  int32_t ShowMessageBox(const std::string& text, int32_t kind, int32_t helpContext) override {
    boxes.push_back({text, kind, helpContext});
    if (answers.empty()) return platform::DefaultAnswer(kind);
    int32_t a = answers.front();
    answers.pop_front();
    return a;
  }
  void ProcessPendingEvents() override {}
  platform::PolledKey PollKey() override {
    ++polls;
    if (keys.empty()) return platform::PolledKey::None;
    auto k = keys.front();
    keys.pop_front();
    return k;
  }
  uint32_t TickCount() override { return now; }
  void Beep() override { ++beeps; }
  void SetBusyCursor(platform::BusyCursor c) override { cursors.push_back(c); }
  bool SetClipboardText(const std::string& text) override {
    if (clipboardRefuses) return false;
    clipboard = text;
    return true;
  }
  std::string ClipboardText() override { return clipboard; }

 private:
  // The engine keeps the time of its last beep and break check; a fake made
  // after others in the same test program starts its clock far from theirs,
  // as the first one of a program does.
  static uint32_t NextClockStart() {
    static uint32_t made = 0;
    return 100000u + 1000000u * made++;
  }
};

}  // namespace kyv::testing
