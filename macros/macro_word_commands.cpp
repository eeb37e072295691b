// Part of the macro language: the WORD commands that drive the word
// processor.

#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "core/text_helpers.h"
#include "macros/macro_language.h"
#include "macros/macro_word.h"
#include "platform/user_interface.h"

namespace kyv {

// Carries out WORD lines by finding a sub-command in the upper-cased text and passing it to the
// one word processor object kept between lines. The new and open sub-commands create that object,
// while the other known ones need it to exist and otherwise end in a message. File names and
// inserted text are cut from the line in its written case. QUIT and ResetWordConnection drop the
// object.
std::function<std::unique_ptr<TWordProcessor>()> CreateWordProcessor;

namespace {

std::unique_ptr<TWordProcessor> WordConnection;

constexpr const char* kNotConnected =
    "WORD must be opened with the WORD.FILENEW or WORD.FILEOPEN commands before this command can be accepted.";

bool Begins(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

std::string TrimLeading(const std::string& s) {
  const std::size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string{} : s.substr(i);
}

std::string TrimTrailing(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The argument after `skip` characters: "(" and ")" taken off, then quotes.
std::string Argument(const std::string& sub, std::size_t skip) {
  // The min keeps substr from throwing on a line shorter than `skip`. For .Insert('Hi') a skip of
  // 7 leaves ('Hi'), which comes back as 'Hi' with its quotes still on.
  std::string text = TrimTrailing(TrimLeading(sub.substr(std::min(skip, sub.size()))));
  if (!text.empty() && text.front() == '(') text.erase(0, 1);
  if (!text.empty() && text.back() == ')') text.pop_back();
  return text;
}

bool Connect() {
  // An empty std::function throws when called, so it is tested first. The assignment replaces any
  // earlier connection, and a failed start leaves none.
  WordConnection = CreateWordProcessor ? CreateWordProcessor() : nullptr;
  if (WordConnection) return true;
  Err.CalcErrorCode = kErrComposed;
  Err.CalcErrorText = CatalogueText(kErrWordNotCreated);
  return false;
}

void Open(const std::string& sub, const std::string& written) {
  // Connecting comes before the name is checked, so a line naming a missing file has already
  // replaced the earlier connection.
  if (!Connect()) return;
  // A position found in the upper-cased text cuts the written one, so both must match in length up
  // to the parenthesis.
  const std::size_t paren = sub.find('(');
  if (paren == std::string::npos) {
    MacroMessage(CatalogueTextWith(kErrWordFileName, sub));
    return;
  }
  std::string name = TrimTrailing(written.substr(paren + 1));
  // Only the last parenthesis goes: 'Report (2).rtf') keeps the pair inside the name.
  if (!name.empty() && name.back() == ')') name.pop_back();
  RemoveQuoteMarks(name);
  if (!MacroHost || !MacroHost->FileExists(PathFromText(name))) {
    Err.MessageArgs[0] = name;
    MacroMessage(ComposeMessageText(CatalogueText(kErrFileNotFound)));
    return;
  }
  const std::string failure = WordConnection->FileOpen(PathFromText(name));
  if (!failure.empty()) MacroMessage(failure);
}

}  // namespace

int32_t WordPasteType(const std::string& format) {
  const platform::ClipboardContent content = platform::UI().GetClipboardContent();
  const bool picture = !content.Svg.empty();
  const bool bitmap = !content.Png.empty();
  // Formats are matched by how they begin because the caller passes the rest of the line, so TEXT
  // arrives as "TEXT)".
  if (Begins(format, "RTF")) return kPasteRtf;
  if (Begins(format, "TEXT")) return platform::UI().ClipboardText().empty() ? 0 : kPasteText;
  if (Begins(format, "PICTURE")) return picture ? kPastePicture : 0;
  if (Begins(format, "BITMAP")) return bitmap ? kPasteBitmap : 0;
  if (Begins(format, "DEVICE")) return bitmap ? kPasteDevice : 0;
  if (Has(format, "ENHANCED")) return picture ? kPasteEnhanced : 0;
  return 0;
}

void ResetWordConnection() { WordConnection.reset(); }

bool MacroWord(const std::string& trimmed) {
  // The sub-command in its written case (file names and INSERT keep it).
  const std::string written = TrimLeading(trimmed.substr(std::min<std::size_t>(4, trimmed.size())));
  const std::string sub = UpperCase(written);
  if (Has(sub, ".NEW") || Has(sub, ".FILENEW")) {
    if (Connect()) WordConnection->FileNew();
    return true;
  }
  if (Has(sub, ".FILEOPEN") || Has(sub, ".OPEN")) {
    Open(sub, written);
    return true;
  }
  const bool known = Has(sub, ".PASTESPECIAL") || Has(sub, ".PASTE") || Has(sub, ".FILESAVEAS") ||
                     Has(sub, ".INSERT") || Has(sub, ".SHOW") || Has(sub, ".HIDE") || Has(sub, ".QUIT");
  if (!known) {
    MacroMessage(CatalogueText(kErrWordCommand));
    return true;
  }
  if (!WordConnection) {
    MacroMessage(kNotConnected);
    return true;
  }
  // Must be tested before .PASTE, which is also found inside .PASTESPECIAL.
  if (Has(sub, ".PASTESPECIAL")) {
    const std::size_t paren = sub.find('(');
    // Without a parenthesis the type is plain text and WordPasteType is not asked, so the next
    // test checks the clipboard text itself.
    const int32_t type = paren == std::string::npos ? kPasteText : WordPasteType(sub.substr(paren + 1));
    if (type == 0 || (type == kPasteText && platform::UI().ClipboardText().empty())) {
      MacroLogWrite("Unrecognized PASTESPECIAL type or format not available on clipboard");
      return true;
    }
    WordConnection->Paste(type);
    WordConnection->Insert("\r");
  } else if (Has(sub, ".PASTE")) {
    WordConnection->Paste(0);
    WordConnection->Insert("\r");
  } else if (Has(sub, ".FILESAVEAS")) {
    std::string name = Argument(written, 11);
    RemoveQuoteMarks(name);
    const std::string failure = WordConnection->FileSaveAs(PathFromText(name));
    if (!failure.empty()) MacroMessage(failure);
  } else if (Has(sub, ".INSERT")) {
    std::string text = Argument(written, 7);
    // One quote mark is taken from each end, so an apostrophe inside the text stays.
    if (!text.empty() && text.front() == '\'') text.erase(0, 1);
    if (!text.empty() && text.back() == '\'') text.pop_back();
    // Empty text still gets its paragraph mark, so an INSERT without text adds an empty paragraph.
    if (!text.empty()) WordConnection->Insert(text);
    WordConnection->Insert("\r");
  } else if (Has(sub, ".SHOW") || Has(sub, ".HIDE")) {
    WordConnection->SetVisible(Has(sub, ".SHOW"));
  } else {
    const bool quit = WordConnection->Quit();
    // The connection goes even when Quit reports failure, so its result is kept beforehand for the
    // message.
    WordConnection.reset();
    if (!quit) MacroMessage(CatalogueText(kErrWordQuit));
  }
  return true;
}

}  // namespace kyv
