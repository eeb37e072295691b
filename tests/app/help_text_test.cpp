// What the help window shows of a help file, and which files go to the desktop.

#include "app/help_text.h"

#include <gtest/gtest.h>

#include "support/fake_user_interface.h"
#include "support/program_folder.h"

namespace kyv::testing {
namespace {

// Checks how ComposeHelp turns a request into the text, caption and selection of the help window,
// or into the decision to open the file elsewhere or refuse it. Topic builds the request for a
// section of help.txt; the other tests fill in a request themselves. Files are written to a
// temporary program folder, and refusals are read from the boxes of the fake user interface.
class HelpTextTest : public ::testing::Test {
 protected:
  THelpResult Topic(const std::string& topic, bool join = true) {
    THelpRequest r;
    r.FileName = folder.Path("help.txt");
    r.Topic = topic;
    r.HasTopicSections = true;
    r.JoinLines = join;
    return ComposeHelp(r);
  }
  FakeUserInterface ui;
  TempProgramFolder folder;
};

TEST_F(HelpTextTest, ATopicShowsItsLinesUpToTheClosingBrace) {
  folder.Write("help.txt",
               "{$FAN other}\r\n{$PUMP curve data\r\nflow in m3/s\r\n\r\nhead in m.\r\n end} after\r\nnot this\r\n");
  const THelpResult pump = Topic("PUMP");
  EXPECT_EQ(pump.Kind, THelpResult::TKind::Shown);
  EXPECT_EQ(pump.Caption, "Help for PUMP");
  // The rest of the opening line comes out in upper case, and the text ends at the brace, so
  // "after" is left out. Joining turns single line breaks into blanks but keeps the empty line as
  // a paragraph break.
  EXPECT_EQ(pump.Text, " CURVE DATA flow in m3/s \n\nhead in m.  \n end ");
  EXPECT_EQ(Topic("PUMP", false).Text, " CURVE DATA \nflow in m3/s \n\n\nhead in m.  \n end \n");
  EXPECT_EQ(Topic("VALVE").Text, "Help has not been provided for VALVE.");
  EXPECT_EQ(Topic("FAN").Text, " OTHER ");
}

TEST_F(HelpTextTest, HtmlAndHelpSystemFilesGoToTheDesktop) {
  folder.Write("page.htm", "\n  <html><body>x</body></html>\n");
  folder.Write("old.hlp", "?_\x03\x00 binary");
  for (const char* name : {"page.htm", "old.hlp"}) {
    THelpRequest r;
    r.FileName = folder.Path(name);
    const THelpResult result = ComposeHelp(r);
    EXPECT_EQ(result.Kind, THelpResult::TKind::Elsewhere) << name;
    EXPECT_EQ(result.OpenPath, folder.Path(name));
  }
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(HelpTextTest, AFileTooLargeIsRefusedWithItsSize) {
  // One character over the limit; the second file below has exactly 196608 and is still shown
  // whole.
  folder.Write("big.txt", std::string(196609, 'a'));
  THelpRequest r;
  r.FileName = folder.Path("big.txt");
  EXPECT_EQ(ComposeHelp(r).Kind, THelpResult::TKind::Refused);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "This file contains 196609 characters.  The maximum is 196608 characters.  Sorry...");
  folder.Write("fits.txt", std::string(196608, 'a'));
  r.FileName = folder.Path("fits.txt");
  EXPECT_EQ(ComposeHelp(r).Text.size(), 196608u);
}

TEST_F(HelpTextTest, AListingSelectsThePassage) {
  folder.Write("lib.txt", "FUNCTION A(x)\r\n A := x\r\nEND\r\nPROCEDURE P(x:y)\r\n");
  THelpRequest r;
  r.FileName = folder.Path("lib.txt");
  r.Topic = "P";
  r.ListingMode = true;
  r.SearchText = "PROCEDURE P(x:y)";
  const THelpResult result = ComposeHelp(r);
  EXPECT_EQ(result.Caption, "Listing of P");
  // Counted in the text as the window shows it: a line break is one character.
  EXPECT_EQ(result.Text, "FUNCTION A(x)\n A := x\nEND\nPROCEDURE P(x:y)\n");
  // The lines before the passage take 14, 8 and 4 characters with their single line breaks, which
  // makes 26. Counted with \r\n as in the file it would be 29, and the selection would start too
  // late.
  EXPECT_EQ(result.SelectStart, 26u);
  EXPECT_EQ(result.SelectLength, r.SearchText.size());
  r.FileName = folder.Path("none.txt");
  EXPECT_EQ(ComposeHelp(r).Kind, THelpResult::TKind::Refused);
  EXPECT_EQ(ui.boxes.back().text, "Error in reading " + folder.Path("none.txt"));
}

}  // namespace
}  // namespace kyv::testing
