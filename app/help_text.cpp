// Composes what the help window shows: a topic of a help-text file, a whole
// file, or a library listing with a passage selected.

#include "app/help_text.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/text_helpers.h"

namespace kyv {

namespace {

std::string LeftTrimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

// One line added to a topic's text as the help window flows it.
void AddTopicLine(std::string& text, const std::string& line, bool joinLines) {
  // A leading space starts a new paragraph, so it forces a break unless the text is empty or
  // already at one.
  if (!line.empty() && line.front() == ' ' && !text.empty() && text.back() != '\n') text += "\n";
  if (line.empty()) {
    text += "\n\n";
  } else if (line.back() == ' ') {
    text += line;
  } else if (line.back() == '.') {
    // "One." followed by "Two" flows as "One.  Two ", with two spaces after a sentence.
    text += line + "  ";
  } else {
    text += line + " ";
  }
  // An empty line has already added its own two breaks.
  if (!joinLines && !line.empty()) text += "\n";
}

THelpResult Listing(const THelpRequest& request) {
  THelpResult result;
  result.Caption = "Listing of " + request.Topic;
  std::string bytes;
  if (!ReadWholeFile(request.FileName, bytes)) {
    ShowMessageBox(CatalogueTextWith(kErrReadingFile, TextFromPath(request.FileName)), 0, true);
    result.Kind = THelpResult::TKind::Refused;
    return result;
  }
  std::size_t start = 0, length = bytes.size();
  // An equation library file: a 31-byte heading, then the text's length.
  if (bytes.size() >= 35 && bytes.compare(1, 4, "$SB1") == 0) {
    // The length is four bytes, low byte first: hexadecimal 10 02 00 00 gives 16 + 512 = 528. The
    // top byte is widened before its shift, which could otherwise reach the sign bit of an int.
    length = static_cast<uint8_t>(bytes[31]) | static_cast<uint8_t>(bytes[32]) << 8 |
             static_cast<uint8_t>(bytes[33]) << 16 | static_cast<std::size_t>(static_cast<uint8_t>(bytes[34])) << 24;
    start = 35;
  }
  // The stored length may claim more than the file holds. The subtraction cannot wrap: start is 35
  // only when there are at least 35 bytes.
  length = std::min({length, bytes.size() - start, kHelpTextRoom});
  result.Text = bytes.substr(start, length);
  const std::size_t nul = result.Text.find('\0');
  if (nul != std::string::npos) result.Text.erase(nul);
  if (result.Text.find("{$DS") != std::string::npos) result.Text.erase(0, std::min<std::size_t>(6, result.Text.size()));
  // The window shows a line break as one character: the passage is found,
  // and selected, in the text as shown, not two characters a line further.
  std::string shown;
  shown.reserve(result.Text.size());
  for (std::size_t i = 0; i < result.Text.size(); ++i) {
    if (result.Text[i] == '\r') {
      // CR LF and a lone CR both become one line feed, so the b of "a\r\nb" moves from offset 3 to
      // 2.
      shown += '\n';
      if (i + 1 < result.Text.size() && result.Text[i + 1] == '\n') ++i;
    } else {
      shown += result.Text[i];
    }
  }
  result.Text = std::move(shown);
  // An empty passage would match at offset 0, so it is not searched for. On a miss SelectStart
  // keeps npos.
  if (!request.SearchText.empty()) {
    const std::size_t at = result.Text.find(request.SearchText);
    if (at != std::string::npos) {
      result.SelectStart = at;
      result.SelectLength = request.SearchText.size();
    }
  }
  return result;
}

}  // namespace

// Listings branch off first. Any other file is probed for content that goes to the desktop, then
// for its size, and only then read whole or searched for the topic. A file that cannot be opened
// skips the probe.
THelpResult ComposeHelp(const THelpRequest& request) {
  if (request.ListingMode) return Listing(request);
  THelpResult result;
  result.Caption = "Help for " + request.Topic;
  std::ifstream probe(request.FileName, std::ios::binary);
  if (probe) {
    char head[2] = {0, 0};
    probe.read(head, 2);
    if (probe.gcount() == 2 && head[0] == '?' && head[1] == '_') {
      result.Kind = THelpResult::TKind::Elsewhere;
      result.OpenPath = request.FileName;
      return result;
    }
    // A file shorter than two bytes leaves the stream failed, and seekg would then not move it.
    probe.clear();
    probe.seekg(0);
    std::string line;
    // Five lines leave room for a DOCTYPE or comment before the html tag; leading spaces and case
    // do not matter.
    for (int i = 0; i < 5 && std::getline(probe, line); ++i) {
      if (UpperCase(LeftTrimmed(line)).rfind("<HTM", 0) == 0) {
        std::error_code ec;
        std::string path = request.FileName;
        if (std::filesystem::path(path).parent_path().empty()) {
          const std::string folder = std::filesystem::current_path(ec).string();
          AddLibraryFolder(folder);
          path = folder + "/" + path;
        }
        result.Kind = THelpResult::TKind::Elsewhere;
        result.OpenPath = path;
        return result;
      }
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(request.FileName, ec);
    // Exactly 196608 bytes still pass. When the size cannot be read, the cuts below bound the
    // text.
    if (!ec && size > kHelpTextRoom) {
      Err.MessageArgs[0] = std::to_string(size);
      Err.MessageArgs[1] = std::to_string(kHelpTextRoom);
      ShowMessageBox(GetMessageText(kMsgFileTooLarge), 1, true);
      result.Kind = THelpResult::TKind::Refused;
      return result;
    }
  }

  if (!request.HasTopicSections) {
    std::string bytes;
    ReadWholeFile(request.FileName, bytes);
    result.Text = bytes.substr(0, kHelpTextRoom);
    return result;
  }

  std::string bytes;
  // Cleared so that a failure that sets no errno does not report an older one; the value is copied
  // before later calls can change it.
  errno = 0;
  if (!ReadWholeFile(request.FileName, bytes)) {
    const int error = errno;
    result.Text = CatalogueTextWith(kMsgHelpNotAvailable, request.Topic,
                                    TextFromPath(request.FileName), std::to_string(error));
    return result;
  }
  // Lines as another program ended them: CR LF, LF or CR alone.
  const std::vector<std::string> lines = TextLines(bytes);
  std::size_t k = 0;
  bool found = false;
  for (; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    const std::size_t marker = line.find("{$");
    if (marker == std::string::npos) continue;
    // The line is put in upper case but Topic is not, so a Topic with lower-case letters matches
    // nothing.
    const std::string rest = UpperCase(line.substr(marker + 2));
    if (rest.rfind(request.Topic, 0) != 0) continue;
    found = true;
    std::string first = rest.substr(request.Topic.size());
    const std::size_t close = first.find('}');
    if (close != std::string::npos) {
      AddTopicLine(result.Text, first.substr(0, close), request.JoinLines);
      return result;
    }
    // With nothing after the topic name this adds an empty line, so the text starts with two
    // breaks.
    AddTopicLine(result.Text, first, request.JoinLines);
    break;
  }
  if (!found) {
    result.Text = CatalogueTextWith(kMsgHelpNotProvided, request.Topic);
    return result;
  }
  // k still stands on the marker line, so reading starts one further. The first closing brace or
  // the end of the file ends the section.
  for (++k; k < lines.size() && result.Text.size() < kHelpTextRoom; ++k) {
    const std::string& line = lines[k];
    const std::size_t close = line.find('}');
    if (close != std::string::npos) {
      AddTopicLine(result.Text, line.substr(0, close), request.JoinLines);
      break;
    }
    AddTopicLine(result.Text, line, request.JoinLines);
  }
  // The loop checks the room before adding a line, so the last one can overshoot.
  if (result.Text.size() > kHelpTextRoom) result.Text.resize(kHelpTextRoom);
  return result;
}

}  // namespace kyv
