// WORD sub-commands against a recording word processor.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "macros/macro_language.h"
#include "macros/macro_word.h"
#include "support/fake_user_interface.h"
#include "support/idle_macro_host.h"

namespace kyv {
namespace {

// Feeds WORD macro lines to ExecuteMacroCommand and checks the resulting word processor calls and
// the error left in Err. The fixture installs a factory for RecordingWord, which logs its calls as
// short texts in gCalls, and the tests compare that list in order. Being global, the list can
// still be read after QUIT, when the connection has gone.
std::vector<std::string> gCalls;

class RecordingWord : public TWordProcessor {
 public:
  void FileNew() override { gCalls.push_back("new"); }
  std::string FileOpen(const std::string& name) override {
    gCalls.push_back("open " + name);
    return {};
  }
  void Paste(int32_t type) override { gCalls.push_back("paste " + std::to_string(type)); }
  // A lone carriage return is logged as "para", which keeps paragraph breaks apart from inserted
  // text.
  void Insert(const std::string& text) override { gCalls.push_back(text == "\r" ? "para" : "insert " + text); }
  std::string FileSaveAs(const std::string& name) override {
    gCalls.push_back("save " + name);
    return {};
  }
  void SetVisible(bool visible) override { gCalls.push_back(visible ? "show" : "hide"); }
  bool Quit() override {
    gCalls.push_back("quit");
    return true;
  }
};

using NoFilesHost = testing::IdleMacroHost;

class MacroWordTest : public ::testing::Test {
 protected:
  testing::FakeUserInterface ui;
  NoFilesHost host;
  void SetUp() override {
    MacroHost = &host;
    gCalls.clear();
    ClearError();
    MacroRun = TMacroRunState{};
    MacroRun.FromWindow = true;  // composed texts become the pending error
    CreateWordProcessor = [] { return std::make_unique<RecordingWord>(); };
    // A connection lasts from one command to the next, so one left over would let a test start
    // already connected.
    ResetWordConnection();
  }
  void TearDown() override {
    ResetWordConnection();
    CreateWordProcessor = nullptr;
    // The host is a member of the fixture, so the global pointer must not outlive it.
    MacroHost = nullptr;
    MacroRun = TMacroRunState{};
    ClearError();
  }
  // A failing line does not end the loop; callers look at Err afterwards.
  void Run(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) ExecuteMacroCommand(line);
  }
};

TEST_F(MacroWordTest, AReportIsBuiltFromThePictureAndText) {
  platform::ClipboardContent picture;
  picture.Svg = "<svg/>";
  ui.SetClipboardContent(picture);
  // Six commands give eight calls, because the paste and the insert are each followed by a
  // paragraph. The indented, mixed-case line is accepted too, and its quotes are not part of the
  // text.
  Run({"WORD.FILENEW", "WORD.PASTESPECIAL(ENHANCED)", "  Word.Insert('Flow Plot')", "WORD.FILESAVEAS(Report.odt)",
       "WORD.SHOW", "WORD.QUIT"});
  EXPECT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
  EXPECT_EQ(gCalls, (std::vector<std::string>{"new", "paste 9", "para", "insert Flow Plot", "para",
                                              "save Report.odt", "show", "quit"}));
  // After QUIT the connection is gone.
  ExecuteMacroCommand("WORD.INSERT(more)");
  EXPECT_EQ(Err.CalcErrorText,
            "WORD must be opened with the WORD.FILENEW or WORD.FILEOPEN commands before this command can be accepted.");
}

TEST_F(MacroWordTest, SubCommandsAndTheirFailures) {
  struct Case {
    const char* line;
    bool connected;
    std::vector<std::string> calls;
    int32_t code;
    const char* text;
  };
  // An empty INSERT still ends its paragraph, while both OPEN rows fail without a call to the word
  // processor.
  const Case cases[] = {
      {"WORD.SHOW", false, {}, kErrComposed,
       "WORD must be opened with the WORD.FILENEW or WORD.FILEOPEN commands before this command can be accepted."},
      {"WORD.PRINT", true, {}, kErrComposed, "Unrecognized WORD command"},
      {"WORD.PASTESPECIAL(TEXT)", true, {}, 0, ""},  // only a picture is on the clipboard
      {"WORD.PASTESPECIAL(BITMAP)", true, {}, 0, ""},
      {"WORD.PASTESPECIAL(PICTURE)", true, {"paste 3", "para"}, 0, ""},
      {"WORD.PASTE", true, {"paste 0", "para"}, 0, ""},
      {"WORD.INSERT()", true, {"para"}, 0, ""},
      {"WORD.HIDE", true, {"hide"}, 0, ""},
      {"WORD.OPEN(missing.odt)", false, {}, kErrComposed, "File missing.odt was not found."},
      {"WORD.OPEN", false, {}, kErrComposed, "Illegal WORD filename .OPEN"},
  };
  platform::ClipboardContent picture;
  picture.Svg = "<svg/>";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ui.SetClipboardContent(picture);
    // Rows with connected false need this, since the row before may have left a connection open.
    ResetWordConnection();
    if (c.connected) ExecuteMacroCommand("WORD.FILENEW");
    // Drops the "new" logged by the connecting FILENEW, so WORD.HIDE expects just "hide".
    gCalls.clear();
    ClearError();
    ExecuteMacroCommand(c.line);
    EXPECT_EQ(gCalls, c.calls);
    EXPECT_EQ(Err.CalcErrorCode, c.code);
    EXPECT_EQ(Err.CalcErrorText, c.text);
  }
}

TEST_F(MacroWordTest, NoWordProcessorStopsTheMacro) {
  CreateWordProcessor = nullptr;
  // Even when the macro is not run from the window, the message must reach Err.
  MacroRun.FromWindow = false;
  ExecuteMacroCommand("WORD.FILENEW");
  EXPECT_EQ(Err.CalcErrorCode, kErrComposed);
  EXPECT_EQ(Err.CalcErrorText, "WORD object was not created.");
}

}  // namespace
}  // namespace kyv
