// WORD with the program's own document, played by the whole program.

#include <gtest/gtest.h>

#include <string>

#include "support/command_output.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

// One member of the saved OpenDocument (zip) file.
std::string Member(const std::string& zip, const std::string& name) {
  // Both names sit between single quotes in the shell command, so neither may contain one. unzip's
  // own errors are dropped: a missing archive or member gives no text, and the caller's search
  // then fails.
  return CommandOutput("unzip -p '" + zip + "' '" + name + "' 2>/dev/null");
}

TEST(MacroWordE2E, APlotAndItsCaptionMakeAnOpenDocumentReport) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "T = 2*P\n");
  // The table is solved before it is plotted: P = 10, 20, 30 gives T = 20, 40, 60. WORD.SHOW
  // deliberately precedes WORD.FILENEW, and the TEXT paste follows a copied plot; both are
  // refused, yet the run goes on.
  folder.Write("run.emf",
               "OPEN m.txt\nNEWTABLE 'Table 1' Runs=3 P T\n"
               "ALTERVALUES 'Table 1' P Rows=1..3 First=10 Inc=10\nSolveTable 'Table 1' Rows=1..3\n"
               "NewPlot Table=PAR1 X=P Y=T Rows=1..3 Line=1\n"
               "WORD.SHOW\nWORD.FILENEW\nCOPY PlotWindow 1\nWORD.PASTESPECIAL(TEXT)\n"
               "WORD.PASTESPECIAL(ENHANCED)\nWORD.INSERT('Flow plot')\nWORD.FILESAVEAS(Report.odt)\nWORD.QUIT\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_NE(r.Log.find("WORD must be opened with the WORD.FILENEW or WORD.FILEOPEN commands before this "
                       "command can be accepted.\n"),
            std::string::npos)
      << r.Log;
  EXPECT_NE(r.Log.find("Unrecognized PASTESPECIAL type or format not available on clipboard\n"), std::string::npos)
      << r.Log;
  const std::string content = Member(folder.Path("Report.odt"), "content.xml");
  // The angle brackets require the caption to be the whole text between two tags.
  EXPECT_NE(content.find(">Flow plot<"), std::string::npos) << content;
  std::size_t pictures = 0;
  for (std::size_t at = content.find("<draw:image"); at != std::string::npos; at = content.find("<draw:image", at + 1))
    ++pictures;
  // Only the ENHANCED paste may add a picture; the refused TEXT paste leaves none.
  EXPECT_EQ(pictures, 1u) << content;
}

TEST(MacroWordE2E, OpenedMarkdownIsSavedAsTextAndOtherKindsAreRefused) {
  MacroProgramFolder folder;
  folder.Write("Notes.md", "# Heat balance\n\nFirst line\n");
  folder.Write("old.pdf", "%PDF-1.4\n");
  // The refused file comes first, so the Markdown file must still open after a failed
  // WORD.FILEOPEN.
  folder.Write("run.emf",
               "WORD.FILEOPEN(old.pdf)\nWORD.FILEOPEN('Notes.md')\nWORD.INSERT('Kept Case')\n"
               "WORD.FILESAVEAS(Out.txt)\nWORD.QUIT\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_NE(r.Log.find("WORD can open HTML, Markdown and plain text files only: old.pdf\n"), std::string::npos)
      << r.Log;
  // The heading mark and the blank line are gone, and the inserted text ends the document as its
  // own line, its capitals kept.
  EXPECT_EQ(folder.Read("Out.txt"), "Heat balance\nFirst line\nKept Case\n");
}

}  // namespace
}  // namespace kyv::testing
