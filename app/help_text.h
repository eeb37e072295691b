// What the help window shows: the help text of a topic from a help-text
// file (its sections begin with "{$" and the topic name and end at "}"), a
// whole file, or a listing of a library file with a passage selected. HTML
// pages and help-system files are not shown here: they go to the desktop.
#pragma once

#include <cstddef>
#include <string>

namespace kyv {

inline constexpr std::size_t kHelpTextRoom = 196608;

struct THelpRequest {
  std::string FileName;
  std::string Topic;  // upper case when it selects a topic section
  bool HasTopicSections = false;
  // The lines of a topic flow together as paragraphs; else each keeps its break.
  bool JoinLines = true;
  bool ListingMode = false;
  std::string SearchText;  // the passage a listing selects
};

struct THelpResult {
  enum class TKind {
    Shown,      // Text is shown in the window
    Elsewhere,  // OpenPath goes to the desktop; the window stays hidden
    Refused,    // a box has told why; nothing is shown
  } Kind = TKind::Shown;
  std::string Caption;
  std::string Text;
  std::string OpenPath;
  // The passage of a listing, when found.
  std::size_t SelectStart = std::string::npos;
  std::size_t SelectLength = 0;
};

THelpResult ComposeHelp(const THelpRequest& request);

}  // namespace kyv
