// Formatted text as paragraphs and runs, and its RTF reader and writer, for
// the formatted-text objects of the Diagram.

#include "diagram/rich_text.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "core/text_codec.h"

namespace kyv {

namespace {

// The lead byte's high bits give the length of the sequence, and each later byte carries six bits:
// 0xE9 becomes C3 A9, U+2028 becomes E2 80 A8.
void PutUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The next code point of UTF-8 text; a broken sequence yields its first byte.
uint32_t NextUtf8(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  // A stray continuation byte, or a sequence cut off by the end of the text, counts as one byte,
  // so every call moves i and the caller's loop ends. The caller must pass i below s.size().
  if (extra == 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
    ++i;
    return b;
  }
  // The mask drops the length bits: for C3 A9 extra is 1, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29
  // gives 0xE9.
  uint32_t c = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((n & 0xC0) != 0x80) {
      // Only the lead byte is passed over, so the bytes after it are decoded again on their own.
      ++i;
      return b;
    }
    c = (c << 6) | (n & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

enum class TDestination { Text, FontTable, ColorTable, Skip };

// What a group may change and its closing brace must undo: "{" pushes a copy, "}" pops it. The
// font and colour tables live in the reader instead, because they outlast the group that fills
// them.
struct TReaderState {
  TRichCharFormat Format;
  int32_t FontNumber = 0;
  int32_t UnicodeSkip = 1;
  TDestination Destination = TDestination::Text;
  std::vector<int32_t> Tabs;
};

// Destinations whose content is not text of the document.
bool SkippedDestination(std::string_view word) {
  // Apply asks this only for the first word of a group, and the whole word must match. A field's
  // instruction is listed but not its result, so the visible text of a field stays.
  static const char* const kSkipped[] = {
      "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer",
      "footerl", "footerr", "footerf", "listtable", "listoverridetable", "rsidtbl", "xmlnstbl",
      "themedata", "colorschememapping", "latentstyles", "datastore", "generator", "filetbl",
      "revtbl", "footnote", "fldinst", "listtext", "pntext", "pntxta", "pntxtb", "bkmkstart",
      "bkmkend", "nonshppict", "shp"};
  return std::any_of(std::begin(kSkipped), std::end(kSkipped), [&](const char* s) { return word == s; });
}

// Read walks the bytes once: braces move the state stack, ControlWord parses a backslash sequence
// and hands words to Apply, and other bytes go to TextByte. What becomes document text passes
// through Text into paragraph_, which EndParagraph moves to the document. The reader holds only a
// view, so the bytes must outlive it, and Read moves the document out, so an object reads once.
class TRtfReader {
 public:
  explicit TRtfReader(std::string_view rtf) : s_(rtf) {}

  TRichDocument Read() {
    // This base state stays below all groups, so St() has an entry to return even after a surplus
    // "}".
    stack_.push_back(TReaderState{});
    std::size_t depth = 0;
    bool ended = false;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '{') {
        ++i_;
        // Skipped groups count here too, so the end of the outer group is still found. With the
        // base state on the stack, 199 nested groups are stacked and the 200th is the first one
        // skipped.
        ++depth;
        // Groups nested beyond any real document are skipped, not stacked.
        if (stack_.size() >= kMaxDepth) {
          ++tooDeep_;
          continue;
        }
        stack_.push_back(stack_.back());
        // Set only for the token right after the brace: it tells a destination such as {\footer
        // ...} from the same word in the middle of a group.
        groupStart_ = true;
        continue;
      }
      if (c == '}' && tooDeep_ > 0) {
        ++i_;
        --tooDeep_;
        --depth;
        continue;
      }
      if (tooDeep_ > 0) {
        ++i_;
        continue;
      }
      if (c == '}') {
        ++i_;
        // The last paragraph takes the properties in force inside the document's group.
        if (depth == 1) {
          EndParagraph();
          ended = true;
        }
        if (stack_.size() > 1) {
          // A font entry may end without its ";".
          if (stack_.back().Destination == TDestination::FontTable) CommitFontName();
          // The pop comes after the font name is stored, because the entry's number is in the
          // state being removed.
          stack_.pop_back();
        }
        if (depth > 0 && --depth == 0) break;  // the end of the outer group
        groupStart_ = false;
        continue;
      }
      if (c == '\\') {
        ++i_;
        ControlWord();
        groupStart_ = false;
        continue;
      }
      ++i_;
      groupStart_ = false;
      // Bare line breaks only lay out the RTF source; a paragraph ends at \par, at a backslash
      // before a line break or at the outer brace.
      if (c == '\r' || c == '\n') continue;
      if (c == '\t') {
        Text("\t");
        continue;
      }
      TextByte(static_cast<unsigned char>(c));
    }
    if (!ended) EndParagraph();
    return std::move(doc_);
  }

 private:
  TReaderState& St() { return stack_.back(); }

  void ControlWord() {
    if (i_ >= s_.size()) return;
    const char c = s_[i_];
    // A control symbol is a single character and, unlike a control word, does not swallow a space
    // after it.
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++i_;
      switch (c) {
        case '\\': case '{': case '}':
          TextByte(static_cast<unsigned char>(c));
          return;
        case '\'': {
          int v = 0, n = 0;
          while (n < 2 && i_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[i_]))) {
            const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[i_++])));
            v = v * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
            ++n;
          }
          if (n > 0) TextByte(static_cast<unsigned char>(v));
          return;
        }
        case '*':
          // \* marks a destination that a reader may ignore, so the whole group is dropped,
          // whatever word follows.
          if (groupStart_ || St().Destination == TDestination::Skip) St().Destination = TDestination::Skip;
          return;
        case '~': Code(0xA0); return;
        case '_': Code(0x2011); return;
        case '\r': case '\n': EndParagraph(); return;
        default: return;  // optional hyphen, formula character and the like
      }
    }
    std::size_t start = i_;
    while (i_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[i_]))) ++i_;
    // All letters are consumed, but only the first 32 are compared.
    const std::string_view word = s_.substr(start, std::min<std::size_t>(i_ - start, 32));
    bool hasArg = false;
    bool negative = false;
    long long arg = 0;
    if (i_ < s_.size() && (s_[i_] == '-' || std::isdigit(static_cast<unsigned char>(s_[i_])))) {
      negative = s_[i_] == '-';
      if (negative) ++i_;
      int digits = 0;
      while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
        // Ten digits fit a long long; further ones are consumed without being counted. The clamp
        // below then makes the value fit int32_t: \fs99999999999 arrives as 1000000000.
        if (digits++ < 10) arg = arg * 10 + (s_[i_] - '0');
        ++i_;
        hasArg = true;
      }
      if (negative) arg = -arg;
    }
    // One space ends the word and is not text; a second one is. WriteRichText relies on this after
    // its format words.
    if (i_ < s_.size() && s_[i_] == ' ') ++i_;
    Apply(word, hasArg, static_cast<int32_t>(std::clamp<long long>(arg, -1000000000LL, 1000000000LL)));
  }

  void Apply(std::string_view w, bool hasArg, int32_t n) {
    TReaderState& st = St();
    // The order of the checks matters: a skipped group ignores everything, and the tables take
    // their words before the text formats do, so \f names an entry in the font table but selects a
    // face in text.
    if (st.Destination == TDestination::Skip) return;
    if (groupStart_ && SkippedDestination(w)) {
      st.Destination = TDestination::Skip;
      return;
    }
    if (w == "fonttbl") {
      st.Destination = TDestination::FontTable;
      return;
    }
    if (w == "colortbl") {
      st.Destination = TDestination::ColorTable;
      colour_ = 0;
      colours_.clear();
      return;
    }
    if (st.Destination == TDestination::FontTable) {
      if (w == "f") {
        // An entry still open is stored under its old number, so this must precede the change of
        // FontNumber.
        CommitFontName();
        st.FontNumber = n;
        fontName_.clear();
        inFont_ = true;
      }
      return;
    }
    if (st.Destination == TDestination::ColorTable) {
      // Each word replaces its own byte: \red255\green128\blue0 builds 0x0080FF. The entry is
      // stored at the ";" in TextByte.
      const int32_t v = std::clamp(n, 0, 255);
      if (w == "red") colour_ = (colour_ & 0xFFFF00) | v;
      else if (w == "green") colour_ = (colour_ & 0xFF00FF) | (v << 8);
      else if (w == "blue") colour_ = (colour_ & 0x00FFFF) | (v << 16);
      return;
    }
    TRichCharFormat& f = st.Format;
    // \b and \b1 switch on, \b0 switches off.
    const bool on = !hasArg || n != 0;
    if (w == "par") EndParagraph();
    else if (w == "pard") st.Tabs.clear();
    else if (w == "tx" && hasArg) AddTabStop(st.Tabs, n);
    else if (w == "tab") Text("\t");
    else if (w == "line") Code(0x2028);
    else if (w == "plain") f = DefaultFormat();
    else if (w == "deff") deff_ = n;
    else if (w == "f") {
      st.FontNumber = n;
      // The face is looked up at once, so a font must be in the table before the text that uses
      // it; an unknown number gives the default face.
      f.Face = FaceOf(n);
    } else if (w == "fs") f.Size = hasArg && n > 0 ? std::min(n, 3276) : kRichDefaultSize;
    else if (w == "b") f.Bold = on;
    else if (w == "i") f.Italic = on;
    else if (w == "ul") f.Underline = on;
    else if (w == "ulnone") f.Underline = false;
    else if (w == "cf") f.Color = n >= 0 && n < static_cast<int32_t>(colours_.size()) ? colours_[n] : 0;
    else if (w == "up") f.Offset = hasArg ? n : 6;
    else if (w == "dn") f.Offset = -(hasArg ? n : 6);
    else if (w == "super") f.Script = 1;
    else if (w == "sub") f.Script = 2;
    else if (w == "nosupersub") f.Script = 0;
    else if (w == "uc") st.UnicodeSkip = std::clamp(n, 0, 10);
    else if (w == "u" && hasArg) {
      // The argument is a signed 16-bit number: -10179 stands for 55357, which is 0xD83D.
      Code(static_cast<uint32_t>(n < 0 ? n + 65536 : n) & 0xFFFF);
      // The next UnicodeSkip bytes are a substitute for readers without Unicode, such as the "?"
      // that WriteRichText adds; TextByte drops them.
      pendingSkip_ = st.UnicodeSkip;
    } else if (w == "emdash") Code(0x2014);
    else if (w == "endash") Code(0x2013);
    else if (w == "lquote") Code(0x2018);
    else if (w == "rquote") Code(0x2019);
    else if (w == "ldblquote") Code(0x201C);
    else if (w == "rdblquote") Code(0x201D);
    else if (w == "bullet") Code(0x2022);
  }

  TRichCharFormat DefaultFormat() const {
    TRichCharFormat f;
    f.Face = FaceOf(deff_);
    return f;
  }

  std::string FaceOf(int32_t number) const {
    const auto it = fonts_.find(number);
    return it == fonts_.end() || it->second.empty() ? std::string(kRichDefaultFace) : it->second;
  }

  // Called at ";", at the next \f and at a closing brace, whichever comes first; inFont_ turns the
  // later calls into nothing, so a stored name is not overwritten by an empty one.
  void CommitFontName() {
    if (!inFont_) return;
    std::string name = fontName_;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    fonts_[stack_.back().FontNumber] = name;
    inFont_ = false;
    fontName_.clear();
  }

  void TextByte(unsigned char b) {
    TReaderState& st = St();
    if (st.Destination == TDestination::Skip) return;
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    if (st.Destination == TDestination::FontTable) {
      if (b == ';') CommitFontName();
      else fontName_ += static_cast<char>(b);
      return;
    }
    if (st.Destination == TDestination::ColorTable) {
      // Entry 0 is usually empty: the automatic colour, black here.
      if (b == ';') {
        // Entries are numbered by position, so a table ";\red255\green0\blue0;" has 0 as entry 0
        // and red as entry 1, the one \cf1 selects.
        colours_.push_back(colour_);
        colour_ = 0;
      }
      return;
    }
    const char ch = static_cast<char>(b);
    // In Windows-1252 one byte is a whole character, so each high byte can be converted alone.
    Text(b < 0x80 ? std::string(1, ch) : Cp1252ToUtf8(std::string_view(&ch, 1)));
  }

  // Characters given by number bypass TextByte, so they do not use up pendingSkip_.
  void Code(uint32_t c) {
    if (St().Destination != TDestination::Text) return;
    std::string u;
    PutUtf8(u, c);
    Text(u);
  }

  void Text(std::string_view utf8) {
    if (St().Destination != TDestination::Text) return;
    AppendRun(paragraph_, St().Format, utf8);
  }

  // A paragraph keeps its stops until the next \pard, so they are kept as a
  // set: a repeated stop adds nothing and a paragraph holds a bounded number.
  static void AddTabStop(std::vector<int32_t>& tabs, int32_t twips) {
    // Keeps the stops sorted: \tx1440\tx720\tx720 gives 720, 1440. Once 64 are held, new ones are
    // dropped.
    auto at = std::lower_bound(tabs.begin(), tabs.end(), twips);
    if (at != tabs.end() && *at == twips) return;
    if (tabs.size() >= kMaxTabStops) return;
    tabs.insert(at, twips);
  }

  void EndParagraph() {
    // ControlWord comes here for a backslash before a line break even inside a font table or a
    // skipped group, where it must not split the document's text.
    if (St().Destination != TDestination::Text) return;
    // The stops are copied, not moved, because the next paragraph inherits them from the state.
    paragraph_.Tabs = stack_.empty() ? std::vector<int32_t>{} : St().Tabs;
    doc_.Paragraphs.push_back(std::move(paragraph_));
    paragraph_ = TRichParagraph{};
  }

  static constexpr std::size_t kMaxDepth = 200;
  static constexpr std::size_t kMaxTabStops = 64;
  std::string_view s_;
  std::size_t i_ = 0;
  std::size_t tooDeep_ = 0;
  std::vector<TReaderState> stack_;
  bool groupStart_ = false;
  TRichDocument doc_;
  TRichParagraph paragraph_;
  std::map<int32_t, std::string> fonts_;
  std::string fontName_;
  bool inFont_ = false;
  int32_t deff_ = 0;
  std::vector<int32_t> colours_;
  int32_t colour_ = 0;
  int32_t pendingSkip_ = 0;
};

}  // namespace

std::string TRichDocument::PlainText() const {
  std::string text;
  for (std::size_t p = 0; p < Paragraphs.size(); ++p) {
    if (p > 0) text += '\n';
    for (const TRichRun& r : Paragraphs[p].Runs) text += r.Text;
  }
  return text;
}

void AppendRun(TRichParagraph& paragraph, const TRichCharFormat& format, std::string_view utf8) {
  if (utf8.empty()) return;
  // The reader adds text a character at a time; joining equal formats makes that one run instead
  // of one for each letter.
  if (!paragraph.Runs.empty() && paragraph.Runs.back().Format == format)
    paragraph.Runs.back().Text += utf8;
  else
    paragraph.Runs.push_back({format, std::string(utf8)});
}

// Gives at least one paragraph: empty text yields one empty paragraph, and "a\r\nb\n" yields "a",
// "b" and an empty one.
TRichDocument PlainRichText(std::string_view utf8) {
  TRichDocument doc;
  std::size_t start = 0;
  while (true) {
    std::size_t end = utf8.find('\n', start);
    std::string line(
        utf8.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    TRichParagraph p;
    AppendRun(p, TRichCharFormat{}, line);
    doc.Paragraphs.push_back(std::move(p));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return doc;
}

TRichDocument ReadRichText(std::string_view rtf) {
  if (rtf.substr(0, 5) != "{\\rtf") return PlainRichText(Cp1252ToUtf8(rtf));
  return TRtfReader(rtf).Read();
}

// The body is built first, because faces and colours get their numbers as the runs ask for them;
// the tables listing them are then put in front. Paragraphs are separated by \par, not ended by
// it, since the reader closes the last one at the outer brace.
std::string WriteRichText(const TRichDocument& doc) {
  std::vector<std::string> faces;
  std::vector<int32_t> colours;
  const auto faceNumber = [&](const std::string& face) {
    const auto it = std::find(faces.begin(), faces.end(), face);
    if (it != faces.end()) return static_cast<int32_t>(it - faces.begin());
    faces.push_back(face);
    return static_cast<int32_t>(faces.size() - 1);
  };
  const auto colourNumber = [&](int32_t colour) {
    const auto it = std::find(colours.begin(), colours.end(), colour);
    // Numbers start at 1 because entry 0 of the table written below is the empty, automatic one.
    if (it != colours.end()) return static_cast<int32_t>(it - colours.begin()) + 1;
    colours.push_back(colour);
    return static_cast<int32_t>(colours.size());
  };
  // The default face takes number 0, which \deff0 in the header names.
  faceNumber(kRichDefaultFace);
  std::string body;
  for (std::size_t p = 0; p < doc.Paragraphs.size(); ++p) {
    const TRichParagraph& para = doc.Paragraphs[p];
    if (p > 0) body += "\\par\n";
    // Clears the stops that the reader would otherwise carry over from the paragraph before.
    body += "\\pard";
    for (int32_t tab : para.Tabs) body += "\\tx" + std::to_string(tab);
    for (const TRichRun& run : para.Runs) {
      const TRichCharFormat& f = run.Format;
      // \plain resets all character formats, so a run writes only what differs from the default
      // and needs no \b0 or \i0 after a bold or italic one.
      body += "\\plain\\f" + std::to_string(faceNumber(f.Face)) + "\\fs" + std::to_string(f.Size);
      if (f.Bold) body += "\\b";
      if (f.Italic) body += "\\i";
      if (f.Underline) body += "\\ul";
      if (f.Color != 0) body += "\\cf" + std::to_string(colourNumber(f.Color & 0xFFFFFF));
      if (f.Offset > 0) body += "\\up" + std::to_string(f.Offset);
      if (f.Offset < 0) body += "\\dn" + std::to_string(-f.Offset);
      if (f.Script == 1) body += "\\super";
      if (f.Script == 2) body += "\\sub";
      body += ' ';
      for (std::size_t i = 0; i < run.Text.size();) {
        const uint32_t c = NextUtf8(run.Text, i);
        if (c == '\\' || c == '{' || c == '}') {
          body += '\\';
          body += static_cast<char>(c);
        } else if (c == '\t') {
          body += "\\tab ";
        } else if (c == 0x2028) {
          body += "\\line ";
        } else if (c >= 0x20 && c < 0x7F) {
          body += static_cast<char>(c);
        } else if (c < 0x20) {
          static const char* kHex = "0123456789abcdef";
          // Escaped because the reader ignores a bare line feed in the source, while \'0a reaches
          // the text.
          body += "\\'";
          body += kHex[c >> 4];
          body += kHex[c & 15];
        } else if (c <= 0xFFFF) {
          body += "\\u" + std::to_string(c >= 0x8000 ? static_cast<int32_t>(c) - 65536 : static_cast<int32_t>(c)) + "?";
        } else {
          // Characters above U+FFFF are written as two surrogate halves: U+1F600 leaves 0xF600,
          // which gives 0xD83D and 0xDE00, written as -10179 and -8704.
          const uint32_t v = c - 0x10000;
          for (uint32_t half : {0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF)})
            body += "\\u" + std::to_string(static_cast<int32_t>(half) - 65536) + "?";
        }
      }
    }
  }
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
  for (std::size_t k = 0; k < faces.size(); ++k) {
    out += "{\\f" + std::to_string(k) + "\\fnil ";
    // These four characters would end the entry or be read as RTF syntax, so they are left out of
    // the name.
    for (char c : Utf8ToCp1252Only(faces[k]))
      if (c != ';' && c != '{' && c != '}' && c != '\\') out += c;
    out += ";}";
  }
  out += "}\n";
  if (!colours.empty()) {
    out += "{\\colortbl ;";
    for (int32_t c : colours)
      out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
             std::to_string((c >> 16) & 0xFF) + ";";
    out += "}\n";
  }
  out += body;
  out += "}";
  return out;
}

}  // namespace kyv
