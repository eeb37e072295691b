// Marks the sub- and superscripts in the units of an axis title, for the plot
// set-up dialogs.

#include "plots/axis_title_marks.h"

namespace kyv {

void MarkSubSuperscripts(std::string& text, std::size_t capacity) {
  std::string out;
  out.reserve(text.size() + 8);
  bool open = false;
  for (const char c : text) {
    if (c == '^' || c == '_') {
      out += c == '^' ? "\\u" : "\\d";
      open = true;
      continue;
    }
    if (open && (c == ' ' || c == '*' || c == '/' || c == '-' || c == '[' || c == ']')) {
      out += '\\';
      open = false;
    }
    out += c;
  }
  if (out.size() > capacity) out.resize(capacity);
  text = std::move(out);
}

}  // namespace kyv
