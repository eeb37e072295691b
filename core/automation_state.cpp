// The state shared by model files, macros and printing, and the recording
// of macro lines that every window feeds.

#include "core/automation_state.h"

#include <cctype>
#include <charconv>

#include "core/app_state.h"
#include "core/char_conventions.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "platform/user_interface.h"

namespace kyv {

// Holds the one shared Automation record and the helpers that read it to decide whether a question
// can be answered, whether another program's command may change the model, and whether a macro
// line is passed on. Recorded lines leave through the AppendMacroLine hook, so nothing here
// depends on the macro window. File paths and colours are turned into the text of such lines, and
// colour text back into an index.
TAutomationState Automation;

bool NobodyToAnswer() {
  return Automation.MacroRunning ||
         dynamic_cast<platform::HeadlessUserInterface*>(&platform::UI()) != nullptr;
}

int32_t ClientModelChangeRefusal() {
  if (!Automation.ClientCommand || AppState.ModelSaved || Automation.UnsavedByClient) return 0;
  return kMsgRefusedUnsavedModel;
}

void RecordMacroLine(const std::string& line) {
  if (Automation.MacroRecording && Automation.AppendMacroLine) Automation.AppendMacroLine(line);
}

std::string RecordedFileItem(const std::string& path) {
  const std::string text = TextFromPath(path);
  // An empty path is not plain either, so it is recorded as '' and still fills its place in the
  // line.
  const bool plain = !text.empty() && text.find_first_of(std::string(" \t='[]") +
                                                         Chars.ListSeparator) == std::string::npos;
  if (plain) return text;
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    // The name it's is recorded as 'it''s'.
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

namespace {
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

const char* const kColorNames[17] = {"Black",  "Blue", "Red",     "Green", "Purple", "Maroon",
                                     "Yellow", "Lime", "Olive",   "Aqua",  "Gray",   "Fuchsia",
                                     "Navy",   "Teal", "Silver",  "ltGray", "White"};
}

std::string ColorName(int32_t index) {
  if (index < 1 || index > 16) return "Black";
  return kColorNames[index];
}

int32_t ParseColorName(const std::string& text) {
  // Only the table's side is upper-cased here: LTGRAY gives 15, but ltGray gives 0.
  for (int32_t i = 0; i < 17; ++i)
    if (text == Upper(kColorNames[i])) return i;
  if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == Chars.DecimalSeparator)) {
    int32_t n = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The number must use up the whole text: 12 gives 12, 12x gives 0.
    return (ec == std::errc() && p == text.data() + text.size()) ? n : 0;
  }
  return 0;
}

}  // namespace kyv
