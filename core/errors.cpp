// The pending error, the message catalogue and the message boxes that every
// subsystem reports through.

#include "core/errors.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/app_state.h"
#include "core/error_place.h"
#include "core/kyv_types.h"
#include "core/text_codec.h"
#include "core/text_letters.h"
#include "core/write_failure.h"
#include "platform/user_interface.h"

namespace kyv {

extern const unsigned char kMessageCatalogueData[];
extern const std::size_t kMessageCatalogueDataSize;

TErrorState Err;
TErrorPlace ErrorPlace;

void SetErrorPlace(const std::string& text, const void* equation) {
  ErrorPlace = {text, Err.CalcErrorCode, equation};
}

std::string TakeErrorPlace(int32_t code, const void* equation) {
  const bool mine = code != 0 && ErrorPlace.Code == code && ErrorPlace.Equation == equation;
  std::string text = mine ? ErrorPlace.Text : std::string();
  ErrorPlace = {};
  return text;
}

TErrorTrail ErrorTrail;

void NoteFailedCall(const void* failed, const void* caller, bool unit) {
  const int32_t code = Err.CalcErrorCode;
  if (code <= 0 || !failed || !caller) return;
  TErrorTrail& t = ErrorTrail;
  const bool goesOn = t.Code == code && t.Failed &&
                      (failed == t.Failed || (!t.Callers.empty() && failed == t.Callers.back()));
  if (!goesOn) {
    t.Code = code;
    t.Failed = failed;
    t.Callers.clear();
    t.ThroughUnit = false;
  }
  t.ThroughUnit = t.ThroughUnit || unit;
  // Calls of one chain nest no deeper than the records of the model.
  if (t.Callers.size() < 64) t.Callers.push_back(caller);
}

void ForgetErrorTrail() {
  ErrorTrail.Code = 0;
  ErrorTrail.Failed = nullptr;
  ErrorTrail.Callers.clear();
  ErrorTrail.ThroughUnit = false;
}

void (*ForgetCurrentEquation)() = nullptr;

namespace {

std::string Unescape(std::string_view s) {
  if (s.find('\\') == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Lines "N<TAB>text" in UTF-8; "#" starts a comment line. Only the lines
// are found at first use; a message is converted when it is first asked
// for: converting all of them cost a sixth of a small model's start-up,
// for the one or two messages it shows.
class TCatalogue {
 public:
  TCatalogue() {
    const char* p = reinterpret_cast<const char*>(kMessageCatalogueData);
    const char* const end = p + kMessageCatalogueDataSize;
    lines_.reserve(512);
    // Walked by pointers: the views' checked slices cost as much as the
    // lines are long, at every start of the program.
    while (p < end) {
      const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (!eol) eol = end;
      const char* first = p;
      const char* last = eol > p && eol[-1] == '\r' ? eol - 1 : eol;
      p = eol == end ? end : eol + 1;
      if (first == last || *first == '#') continue;
      const char* tab = first;
      while (tab < last && *tab != '\t') ++tab;
      if (tab == last) continue;
      // As atoi read it: leading blanks, a sign, the digits up to the first other character.
      const char* number = first;
      while (number < tab && *number == ' ') ++number;
      if (number < tab && *number == '+') ++number;
      int32_t id = 0;
      std::from_chars(number, tab, id);
      lines_.push_back({id, std::string_view(tab + 1, static_cast<std::size_t>(last - tab - 1))});
    }
    // A number given twice keeps its last line. The shipped file is in
    // order already, and sorting it anyway cost a third of this reading.
    const auto byId = [](const TLine& a, const TLine& b) { return a.Id < b.Id; };
    if (!std::is_sorted(lines_.begin(), lines_.end(), byId))
      std::stable_sort(lines_.begin(), lines_.end(), byId);
  }

  // The message's text in the program's code page; the same string for
  // the whole run, so that callers may keep the reference.
  const std::string* Find(int32_t id) {
    auto after = std::upper_bound(lines_.begin(), lines_.end(), id,
                                  [](int32_t key, const TLine& line) { return key < line.Id; });
    if (after == lines_.begin() || std::prev(after)->Id != id) return nullptr;
    // A table read from any thread stays safe to read so.
    const std::lock_guard<std::mutex> lock(mutex_);
    auto [it, added] = converted_.try_emplace(id);
    if (added) it->second = Unescape(std::prev(after)->Text);
    return &it->second;
  }

 private:
  struct TLine {
    int32_t Id;
    std::string_view Text;
  };
  std::vector<TLine> lines_;
  std::mutex mutex_;
  // A node map: its strings stay where they are as others are added.
  std::unordered_map<int32_t, std::string> converted_;
};

TCatalogue& Catalogue() {
  static TCatalogue catalogue;
  return catalogue;
}

std::string Cut(std::string s, std::size_t max) { return CutToCharacters(std::move(s), max); }

// Elapsed milliseconds as the absolute 32-bit difference, so a wrapped
// counter never looks like a huge wait.
uint32_t Elapsed(uint32_t now, uint32_t then) {
  auto diff = static_cast<int32_t>(now - then);
  return diff < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(diff)) : static_cast<uint32_t>(diff);
}

uint32_t LastBreakCheck = 0;
uint32_t LastCursorSwitch = 0;
bool BusyCursorPhase = false;
uint32_t LastBeepTime = 0;
bool BeepedOnce = false;

}  // namespace

const std::string& CatalogueText(int32_t id) {
  static const std::string empty;
  const std::string* text = Catalogue().Find(id);
  return text ? *text : empty;
}

std::string GetMessageText(int32_t id) { return ComposeMessageText(CatalogueText(id)); }

std::string ComposeMessageText(std::string text) {
  text = Cut(std::move(text), kMessageLength);
  // An argument is not searched again for placeholders, so composing always
  // ends even when an argument holds "%%1".
  std::size_t from = 0;
  for (;;) {
    auto pos = text.find("%%", from);
    if (pos == std::string::npos) break;
    char digit = pos + 2 < text.size() ? text[pos + 2] : '\0';
    if (digit < '1' || digit > '4') {
      from = pos + 2;
      continue;
    }
    const std::string& arg = Err.MessageArgs[digit - '1'];
    text = Cut(text.substr(0, pos) + arg + text.substr(pos + 3), kMessageLength);
    from = pos + arg.size();
  }
  return text;
}

std::string CatalogueTextWith(int32_t id, const std::string& arg1, const std::string& arg2,
                              const std::string& arg3, const std::string& arg4) {
  const std::string& text = CatalogueText(id);
  const std::string* args[] = {&arg1, &arg2, &arg3, &arg4};
  // One pass, so that an argument holding "%%2" stays as it is.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "%%") == 0 && i + 2 < text.size() && text[i + 2] >= '1' &&
        text[i + 2] <= '4') {
      out += *args[text[i + 2] - '1'];
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

void SetError(int32_t code, const std::string& arg1, const std::string& arg2,
              const std::string& arg3, const std::string& arg4) {
  Err.MessageArgs = {Cut(arg1, kArgumentLength), Cut(arg2, kArgumentLength),
                     Cut(arg3, kArgumentLength), Cut(arg4, kArgumentLength)};
  Err.CalcErrorCode = code;
  Err.ComposedFrom = 0;
  ErrorPlace = {};
  if (ErrorTrail.Code != 0) ForgetErrorTrail();
}

void ClearError() {
  Err.CalcErrorCode = 0;
  Err.CalcErrorContext = 0;
  Err.CalcErrorText.clear();
  Err.ComposedFrom = 0;
  ErrorPlace = {};
  if (ErrorTrail.Code != 0) ForgetErrorTrail();
}

int32_t ShowMessageBox(const std::string& text, int32_t kind, bool beep) {
  if (beep) BeepOnce();
  auto& ui = platform::UI();
  ui.ProcessPendingEvents();
  int32_t help = Err.CalcErrorContext > 0 ? Err.CalcErrorContext : 0;
  // The box runs with the program folder current, as a file dialog opened
  // from its Help would expect, and gives the caller's folder back.
  std::error_code ec;
  auto saved = std::filesystem::current_path(ec);
  if (!AppState.ProgramDir.empty()) std::filesystem::current_path(AppState.ProgramDir, ec);
  int32_t result = ui.ShowMessageBox(Cut(text, kMessageLength), kind, help);
  if (!saved.empty()) std::filesystem::current_path(saved, ec);
  Err.CalcErrorContext = 0;
  return result;
}

int32_t IOFailureMessage(int32_t code, int32_t otherwise) {
  // The result codes of the file system's failures that a user meets by the
  // name or the folder chosen: each says what is wrong in words.
  switch (code) {
    case 5:
      return kErrAccessDenied;
    case kIOFolderNotWritable:
      return kErrFolderNotWritable;
    case 2:
      return kErrIONotFound;
    case 3:
    case 20:
      return kErrIONotFolder;
    case 21:
      return kErrIOIsFolder;
    case 36:
      return kErrIONameTooLong;
    case 40:
      return kErrIOLinkLoop;
    default:
      return otherwise;
  }
}

std::string IOErrorText(int32_t code, int32_t* message) {
  Err.MessageArgs[0] = Cut(std::to_string(code), 15);
  const int32_t id = (code == 0 || code == 101) ? 0 : IOFailureMessage(code, kErrUnexpectedIO);
  if (message) *message = id;
  return GetMessageText(id != 0 ? id : kErrDiskFull);
}

void ShowIOErrorMessage(int32_t code) { ShowMessageBox(IOErrorText(code), 0, true); }

void SetIOError(int32_t code) {
  int32_t id = 0;
  const std::string text = IOErrorText(code, &id);
  if (id != 0) {
    Err.CalcErrorCode = id;
    Err.ComposedFrom = 0;
  } else {
    Err.CalcErrorCode = kErrComposed;
    Err.CalcErrorText = text;
    Err.ComposedFrom = 0;
  }
}

void CheckUserBreak() {
  auto& ui = platform::UI();
  uint32_t now = ui.TickCount();
  if (Elapsed(now, LastBreakCheck) < 250) return;
  if (ui.PollKey() == platform::PolledKey::Escape) Err.CancelRequested = true;
  if (BusyCursorPhase && Elapsed(now, LastCursorSwitch) > 1000) {
    ui.SetBusyCursor(platform::BusyCursor::Standard);
    BusyCursorPhase = false;
    LastCursorSwitch = now;
  } else if (!BusyCursorPhase && Elapsed(now, LastCursorSwitch) > 5000) {
    ui.SetBusyCursor(platform::BusyCursor::Own);
    BusyCursorPhase = true;
    LastCursorSwitch = now;
  }
  AbortIfCancelled();
  LastBreakCheck = now;
}

void AbortIfCancelled() {
  if (!Err.CancelRequested) return;
  Err.CalcErrorCode = kErrCancelled;
  if (ForgetCurrentEquation) ForgetCurrentEquation();
}

void BeepOnce() {
  auto& ui = platform::UI();
  uint32_t now = ui.TickCount();
  if (BeepedOnce && Elapsed(now, LastBeepTime) <= 1000) return;
  ui.Beep();
  BeepedOnce = true;
  LastBeepTime = now;
}

void StartBusyCursorCycle() {
  LastCursorSwitch = platform::UI().TickCount();
  BusyCursorPhase = false;
}

}  // namespace kyv
