// The rich text of a formatted-text object as a plain document of
// paragraphs and runs, and its RTF form: a small reader that takes what rich
// editors write (font and colour tables, character formats, tabs, escaped
// and Unicode characters, unknown destinations skipped) and a writer whose
// output the reader turns back into the same document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kyv {

inline constexpr const char* kRichDefaultFace = "Arial";
inline constexpr int32_t kRichDefaultSize = 24;  // half-points

struct TRichCharFormat {
  std::string Face = kRichDefaultFace;
  int32_t Size = kRichDefaultSize;  // half-points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  int32_t Color = 0;                // Windows colour, red in the low byte
  int32_t Offset = 0;               // baseline offset in half-points, up positive (\up, \dn)
  int32_t Script = 0;               // 1 \super, 2 \sub: the reader's own shrinking scripts
  bool operator==(const TRichCharFormat&) const = default;
};

struct TRichRun {
  TRichCharFormat Format;
  std::string Text;  // UTF-8; "\t" a tab, U+2028 a line break inside the paragraph
  bool operator==(const TRichRun&) const = default;
};

struct TRichParagraph {
  std::vector<TRichRun> Runs;
  std::vector<int32_t> Tabs;  // explicit tab stops in twips, in order
  bool operator==(const TRichParagraph&) const = default;
};

struct TRichDocument {
  std::vector<TRichParagraph> Paragraphs;  // never empty once read
  bool operator==(const TRichDocument&) const = default;

  // The text of every paragraph joined by "\n".
  std::string PlainText() const;
};

// Reads RTF bytes; text that does not start as RTF is taken as plain
// Windows-1252 text, one paragraph a line.
TRichDocument ReadRichText(std::string_view rtf);
// Engine text as a document in the default format, one paragraph a line.
TRichDocument PlainRichText(std::string_view utf8);

// Writes the document as RTF (ASCII only: other characters escaped).
std::string WriteRichText(const TRichDocument& document);

// Appends text to a paragraph, joining it to the last run when the format is
// the same; empty text adds nothing.
void AppendRun(TRichParagraph& paragraph, const TRichCharFormat& format, std::string_view utf8);

}  // namespace kyv
