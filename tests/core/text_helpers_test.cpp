#include "core/text_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "core/byte_io.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/string_values.h"
#include "core/text_codec.h"
#include "core/windows1252_file.h"
#include "core/write_failure.h"
#include "support/fake_user_interface.h"

namespace fs = std::filesystem;

namespace kyv {
namespace {

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    ResetStringValueTable();
  }
  void TearDown() override { ClearError(); }
};

TEST_F(TextTest, StringValueTableKeepsEachSpellingAndGroupsCaseVariants) {
  EXPECT_EQ(GetStringValue(1), "??");
  int32_t a = StoreStringValue("'abc'");
  EXPECT_EQ(GetStringValue(a), "abc");
  EXPECT_EQ(StoreStringValue("abc"), a);
  int32_t upper = StoreStringValue("ABC");
  EXPECT_NE(upper, a);
  EXPECT_EQ(GetStringValue(a), "abc");
  EXPECT_EQ(GetStringValue(upper), "ABC");
  EXPECT_EQ(StringCaseClass(upper), StringCaseClass(a));
  int32_t other = StoreStringValue("abd");
  EXPECT_NE(StringCaseClass(other), StringCaseClass(a));
  int32_t empty = StoreStringValue("'");
  EXPECT_EQ(GetStringValue(empty), "");
  EXPECT_EQ(StringValueCount(), 5);
  EXPECT_EQ(StringCaseClass(0), 0);
  EXPECT_EQ(StringCaseClass(99), 99);
  ResetStringValueTable();
  EXPECT_EQ(StoreStringValue("ABC"), 2);
  EXPECT_EQ(StringCaseClass(StoreStringValue("abc")), 2);
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

TEST_F(TextTest, StringsOrderByTheirTextWithoutRegardToCaseNotByWhenStored) {
  // Stored in the reverse of their order, and case variants apart.
  const int32_t zebra = StoreStringValue("zebra");
  const int32_t b = StoreStringValue("b");
  const int32_t apple = StoreStringValue("Apple");
  const int32_t a = StoreStringValue("a");
  const int32_t upperB = StoreStringValue("B");
  const int32_t ab = StoreStringValue("ab");
  const int32_t empty = StoreStringValue("");
  struct Case {
    int32_t x, y, sign;
  } cases[] = {{b, a, 1},          {a, b, -1},     {zebra, apple, 1}, {apple, zebra, -1},
               {b, upperB, 0},     {upperB, a, 1}, {a, ab, -1},       {ab, b, -1},
               {empty, a, -1},     {a, a, 0},      {apple, b, -1}};
  for (const Case& c : cases) {
    const int32_t got = CompareStringValues(c.x, c.y);
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << GetStringValue(c.x) << " : " << GetStringValue(c.y);
  }
}

TEST_F(TextTest, TextFilesThatAreUtf8AreDecoded) {
  struct Case {
    std::string bytes, text;
    int32_t unheld;
  } cases[] = {
      {"x = 1\r\n", "x = 1\r\n", 0},
      {"s$ = 'M\xC3\xBCller'", "s$ = 'M\xFCller'", 0},
      {"\xEF\xBB\xBFs$ = 'M\xC3\xBCller'", "s$ = 'M\xFCller'", 0},
      {"\xEF\xBB\xBFx = 1", "x = 1", 0},
      // Windows-1252 text is no UTF-8: taken byte for byte, as ever, after
      // the byte-order mark an editor may have put before it.
      {"s$ = 'M\xFCller'", "s$ = 'M\xFCller'", 0},
      {"\xEF\xBB\xBFs$ = 'M\xFCller'", "s$ = 'M\xFCller'", 0},
      // The euro sign has a place in Windows-1252; alpha and the arrow are
      // held as their mark and code point.
      {"c$ = '\xE2\x82\xAC \xCE\xB1 \xE2\x86\x92 ?'",
       "c$ = '\x80 \x81"
       "0003B1 \x81"
       "002192 ?'",
       0},
      // An overlong form, a surrogate and a cut sequence are no UTF-8.
      {"a\xC0\xAF", "a\xC0\xAF", 0},
      {"a\xED\xA0\x80", "a\xED\xA0\x80", 0},
      {"a\xE2\x82", "a\xE2\x82", 0},
      // A high byte past whole words of plain text, and in the last short one.
      {"x = 1 + y*2 + z; s$ = '\xC3\xBC'", "x = 1 + y*2 + z; s$ = '\xFC'", 0},
      {"abcdefghijklmnop\xFC", "abcdefghijklmnop\xFC", 0},
      {"abcdefghijklmnopq\xC3\xBC", "abcdefghijklmnopq\xFC", 0},
      // ... in a block of thirty-two, and in a word after whole blocks.
      {"a\xC3\xBC" + std::string(40, 'x'), "a\xFC" + std::string(40, 'x'), 0},
      {std::string(30, 'x') + "\xC3\xBC" + std::string(30, 'y'),
       std::string(30, 'x') + "\xFC" + std::string(30, 'y'), 0},
      {std::string(64, 'x') + "\xFC" + std::string(9, 'y'),
       std::string(64, 'x') + "\xFC" + std::string(9, 'y'), 0},
      {std::string(70, 'x') + "\r\n", std::string(70, 'x') + "\r\n", 0},
      // UTF-16 behind its byte-order mark, either byte order (a spreadsheet's
      // "Unicode text"): a surrogate pair is one character, one alone or a
      // last odd byte a character Windows-1252 cannot hold.
      {std::string("\xFF\xFE"
                   "1\0\t\0\xE9\0\xAC\x20\r\0\n\0",
                   14),
       "1\t\xE9\x80\r\n", 0},
      {std::string("\xFE\xFF\0O\0P\0E\0N", 10), "OPEN", 0},
      {std::string("\xFF\xFE"
                   "a\0\x3D\xD8\x00\xDE"
                   "b\0",
                   10),
       "a\x81"
       "01F600b",
       0},
      // UTF-16 without its mark, as an editor may write it: the zero high
      // bytes of its plain characters tell the order. Zero bytes at both
      // places are no UTF-16, and stay for the reader to refuse.
      {std::string("\0x\0 \0=\0 \0"
                   "1\0\n\x03\xA9",
                   14),
       "x = 1\n\x81"
       "0003A9",
       0},
      {std::string("x\0=\0"
                   "2\0\r\0\n\0",
                   10),
       "x=2\r\n", 0},
      {std::string("x = 1\n\0\0y", 9), std::string("x = 1\n\0\0y", 9), 0},
      {std::string("\xFF\xFE"
                   "a\0\x3D\xD8"
                   "b\0c",
                   9),
       "a?b?", 2},
  };
  for (const Case& c : cases) {
    int32_t unheld = -1;
    // The expected texts are spelled in Windows-1252, a letter it lacks as
    // the mark and code point of the older stored form.
    EXPECT_EQ(TextFileToUtf8(c.bytes, unheld), Cp1252ToUtf8(c.text)) << c.bytes;
    EXPECT_EQ(unheld, c.unheld) << c.bytes;
    // The model reader keeps bytes that are their text as they stand.
    if (TextFileIsCp1252AsIs(c.bytes)) {
      EXPECT_EQ(c.bytes, c.text) << c.bytes;
    }
  }
  EXPECT_TRUE(IsUtf8("\xF0\x9F\x98\x80"));
  EXPECT_FALSE(IsUtf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF

  // A reader of another program's file says what it could not hold as the
  // model reader does, and leaves a pending message's arguments alone.
  Err.MessageArgs = {"a", "b", "c", "d"};
  std::string warning = "left from before";
  EXPECT_EQ(DecodeTextFile(std::string("\xFF\xFEW\0\xDF\0 \0\x3D\xD8", 10), "names.txt", warning),
            "W\u00DF ?");
  EXPECT_EQ(warning, "names.txt holds 1 character(s) that Windows-1252 cannot hold.  Each was read as a question mark.");
  EXPECT_EQ(Err.MessageArgs, (std::array<std::string, 4>{"a", "b", "c", "d"}));
  EXPECT_EQ(DecodeTextFile("Wei\xDF", "names.txt", warning), "Wei\u00DF");
  EXPECT_EQ(warning, "");
  EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBFWei\xC3\x9F \xCE\xA9", "names.txt", warning),
            "Wei\u00DF \u03A9");
  EXPECT_EQ(warning, "");
}

// What the program writes as text reads back as the text it wrote, also a
// text whose Windows-1252 bytes happen to be UTF-8 ("\xC3\xA9" is two
// letters here) and the five bytes Windows-1252 leaves undefined (the two
// that mark the compiler's rewritten text held as a mark and code point).
TEST_F(TextTest, TextFileBytesReadBackAsTheTextWritten) {
  for (const std::string& text :
       {std::string("plain\r\n"), std::string("\xC3\xA9t\xC3\xA9"), std::string("\xE9t\xE9"),
        std::string("\x81\x81"
                    "00008D\x81"
                    "00008F\x90\x9D \xC3\xA9"),
        std::string("\x80 \xC2\xA0")}) {
    int32_t unheld = -1;
    const std::string u = Cp1252ToUtf8(text);
    EXPECT_EQ(TextFileToUtf8(TextFileBytes(u), unheld), u) << text;
    EXPECT_EQ(unheld, 0) << text;
  }
  // Text that does not read as UTF-8 keeps its bytes, as the files always had them.
  EXPECT_EQ(TextFileBytes("\u00E9t\u00E9"), "\xE9t\xE9");
}

// A file that is UTF-8 but for a few bytes is read as UTF-8, each stray
// byte its Windows-1252 letter, and the first line holding one is named; a
// Windows-1252 file (whose every letter above 0x7F is such a byte) and one
// behind the UTF-8 mark are read as before.
TEST_F(TextTest, AUtf8FileWithStrayBytesIsReadAsUtf8AndSaysWhere) {
  struct Case {
    const char* what;
    std::string bytes, text, line;
  } cases[] = {
      {"one stray byte", "s$ = '\xCE\xA9mega'\r\n{caf\xE9}\r\n",
       "s$ = '\x81"
       "0003A9mega'\r\n{caf\xE9}\r\n",
       "2"},
      {"behind the mark, more strays than letters", "\xEF\xBB\xBF\xE9\xE9\n\xC3\xA9",
       "\xE9\xE9\n\xE9", "1"},
      {"Windows-1252", "caf\xE9 na\xEFve\n", "caf\xE9 na\xEFve\n", ""},
      {"more strays than letters", "\xC3\xA9 \xE9\n\xE9\n", "\xC3\xA9 \xE9\n\xE9\n", ""},
      {"UTF-8 throughout", "caf\xC3\xA9\n", "caf\xE9\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t unheld = -1;
    EXPECT_EQ(TextFileToUtf8(c.bytes, unheld), Cp1252ToUtf8(c.text));
    const std::string warning = StrayBytesWarning(c.bytes, "m.txt");
    EXPECT_EQ(warning, c.line.empty() ? ""
                                      : "m.txt is not UTF-8 throughout: line " + c.line +
                                            " is the first to hold a byte that is no UTF-8.  The "
                                            "file was read as UTF-8, and each such byte as its "
                                            "Windows-1252 character.");
    std::string decoded;
    DecodeTextFile(c.bytes, "m.txt", decoded);
    EXPECT_EQ(decoded, warning);
  }
}

// A file whose form is Windows-1252 stays so while its text fits, and is
// otherwise UTF-8 behind its mark; appended to, it is one text in one form.
// Each reads back as the text written.
TEST_F(TextTest, Windows1252FilesHoldEveryLetterAndReadBack) {
  const std::string omega = Utf8ToCp1252("\xCE\xA9");
  struct Case {
    const char* what;
    std::string existing, text, bytes;
  } cases[] = {
      {"Windows-1252", "", "caf\xE9", "caf\xE9"},
      {"a letter it lacks", "", omega + "mega", "\xEF\xBB\xBF\xCE\xA9mega"},
      {"bytes that read as UTF-8", "", "\xC3\xA9", "\xEF\xBB\xBF\xC3\x83\xC2\xA9"},
      {"appended in Windows-1252", "caf\xE9\r\n", "th\xE9", "caf\xE9\r\nth\xE9"},
      {"a letter appended to Windows-1252", "caf\xE9\r\n", omega,
       "\xEF\xBB\xBF"
       "caf\xC3\xA9\r\n\xCE\xA9"},
      {"appended to UTF-8", "\xEF\xBB\xBF\xCE\xA9\r\n", "th\xE9",
       "\xEF\xBB\xBF\xCE\xA9\r\nth\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = Cp1252ToUtf8(c.text);
    const std::string bytes = c.existing.empty() ? Windows1252FileBytes(text)
                                                 : Windows1252FileBytesAppended(c.existing, text);
    EXPECT_EQ(bytes, c.bytes);
    int32_t unheld = 0;
    EXPECT_EQ(TextFileToUtf8(bytes, unheld), TextFileToUtf8(c.existing, unheld) + text);
  }
}

// Every form of line end another program or system writes, and mixed.
// Every reader hands the engine UTF-8 and never a mark byte of the older
// stored form, whatever script the letters are of.
TEST_F(TextTest, EveryReaderGivesUtf8WithoutMarks) {
  struct Letter {
    std::string utf8;
    std::string marked;  // as older builds stored it in a binary field
  };
  const Letter letters[] = {{"\u03A9",
                             "\x81"
                             "0003A9"},
                            {"\u0416",
                             "\x81"
                             "000416"},
                            {"\u4E2D",
                             "\x81"
                             "004E2D"},
                            {"\U0001D70B",
                             "\x81"
                             "01D70B"}};
  const auto clean = [](const std::string& text) {
    return IsUtf8(text) && text.find('\x81') == std::string::npos;
  };
  for (const Letter& l : letters) {
    SCOPED_TRACE(l.utf8);
    const std::string text = "x_" + l.utf8 + " = 'caf\u00E9 " + l.utf8 + "'";
    int32_t unheld = -1;
    // A text model, a macro or a client line: UTF-8 with and without its
    // byte-order mark, and UTF-16.
    std::string utf16 = "\xFF\xFE";
    for (std::size_t at = 0; at < text.size();) {
      std::size_t bytes = 1;
      char32_t cp = LetterAt(text, at, bytes);
      at += bytes;
      if (cp >= 0x10000) {
        cp -= 0x10000;
        const char32_t high = 0xD800 + (cp >> 10), low = 0xDC00 + (cp & 0x3FF);
        utf16 += {static_cast<char>(high & 0xFF), static_cast<char>(high >> 8),
                  static_cast<char>(low & 0xFF), static_cast<char>(low >> 8)};
      } else {
        utf16 += {static_cast<char>(cp & 0xFF), static_cast<char>(cp >> 8)};
      }
    }
    for (const std::string& bytes : {text, "\xEF\xBB\xBF" + text, utf16}) {
      const std::string read = TextFileToUtf8(bytes, unheld);
      EXPECT_EQ(read, text);
      EXPECT_TRUE(clean(read));
    }
    // A binary field as older builds wrote it, and as this one writes it.
    const std::string field = "x_" + l.marked + " caf\xE9";
    EXPECT_EQ(Cp1252ToUtf8(field), "x_" + l.utf8 + " caf\u00E9");
    EXPECT_EQ(TextOfStored(field), "x_" + l.utf8 + " caf\u00E9");
    EXPECT_EQ(TextOfStored(StoredText(text)), text);
    EXPECT_EQ(Cp1252ToUtf8(StoredFieldBytes(text, 255)), text);
    // The files whose form is Windows-1252, and the text files.
    EXPECT_EQ(TextFileToUtf8(Windows1252FileBytes(text), unheld), text);
    EXPECT_EQ(TextFileToUtf8(TextFileBytes(text), unheld), text);
    EXPECT_EQ(unheld, 0);
  }
  // Text that Windows-1252 holds is written in it, byte for byte as ever.
  EXPECT_EQ(Windows1252FileBytes("caf\u00E9 \u20AC"), "caf\xE9 \x80");
  EXPECT_EQ(StoredText("caf\u00E9"), "caf\xE9");
}

TEST_F(TextTest, TextLinesEndAtEveryFormOfLineEnd) {
  const std::vector<std::string> two{"OPEN m.txt", "SOLVE"};
  for (const char* end : {"\r\n", "\n", "\r", "\n\r"}) {
    const std::string e = end;
    EXPECT_EQ(TextLines("OPEN m.txt" + e + "SOLVE" + e), two) << "end " << e.size();
    EXPECT_EQ(TextLines("OPEN m.txt" + e + "SOLVE"), two) << "end " << e.size();
    // An empty line between two ends stays.
    EXPECT_EQ(TextLines("a" + e + e + "b"), (std::vector<std::string>{"a", "", "b"}))
        << "end " << e.size();
  }
  EXPECT_EQ(TextLines("a\r\nb\rc\nd\n\re"), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(TextLines(""), std::vector<std::string>{});
}

// The check for a byte over 0x7F goes through blocks of sixty-four, then
// of sixteen, then byte by byte: one such byte is found wherever it stands.
TEST_F(TextTest, AHighByteIsFoundInEveryPartOfTheText) {
  for (std::size_t size : {15u, 16u, 63u, 64u, 80u, 95u, 150u}) {
    const std::string plain(size, 'x');
    EXPECT_TRUE(TextFileIsCp1252AsIs(plain)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      std::string text = plain;
      text[at] = '\xFC';
      EXPECT_FALSE(TextFileIsCp1252AsIs(text)) << size << " " << at;
    }
  }
}

TEST_F(TextTest, StringIndexOutOfRangeGives302) {
  for (int32_t index : {0, -1, 2}) {
    ClearError();
    EXPECT_EQ(GetStringValue(index), "??") << index;
    EXPECT_EQ(Err.CalcErrorCode, 302) << index;
    EXPECT_EQ(Err.CalcErrorText.rfind("String index range error.", 0), 0u);
  }
}

TEST_F(TextTest, SplitFirstToken) {
  struct Case { std::string text, token, rest; };
  for (const Case& c : {Case{"  X[1, 2] = 3", "X[1, 2]", "3"},
                        Case{"'a b' c", "'a b'", "c"},
                        Case{"abc", "abc", ""},
                        Case{"a,b", "a", "b"},
                        Case{"\tname\tvalue", "name", "value"}}) {
    std::string text = c.text, token;
    SplitFirstToken(text, token);
    EXPECT_EQ(token, c.token) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

TEST_F(TextTest, QuoteHelpers) {
  std::string s = "it's";
  RemoveQuoteMarks(s);
  EXPECT_EQ(s, "its");
  EXPECT_EQ(Err.CalcErrorCode, 343);
  ClearError();
  s = "'a'";
  RemoveQuoteMarks(s);
  EXPECT_EQ(s, "a");
  EXPECT_EQ(Err.CalcErrorCode, 0);

  EXPECT_EQ(StripEnclosingQuotes("'x y'"), "x y");
  EXPECT_EQ(StripEnclosingQuotes("'x"), "'x");

  std::string q = "a 'b,c' d,e";
  EXPECT_TRUE(MaskCharInQuotes(q, 5));   // the comma inside the quotes
  EXPECT_EQ(static_cast<unsigned char>(q[4]), 160);
  EXPECT_FALSE(MaskCharInQuotes(q, 10)); // the comma outside
  EXPECT_TRUE(MaskCharInQuotes(q, 3));   // the opening quote counts as inside
  std::string open = "x 'y";
  EXPECT_FALSE(MaskCharInQuotes(open, 4));
}

TEST_F(TextTest, ReplaceAndTrim) {
  std::string s = "+++";
  ReplaceAllStr("++", "+", s);
  EXPECT_EQ(s, "+");
  std::string grow = "aXa";
  ReplaceAllStr("a", "aa", grow);  // holds its own pattern: ends anyway
  EXPECT_EQ(grow, "aaXaa");
  EXPECT_EQ(ReplaceAllNoCase("ab", "AB", "xabyAbz"), "xAByABz");
  std::string t = " \t text \r\n";
  TrimShortStr(t);
  EXPECT_EQ(t, "text");
  std::string b = " 1 2 ";
  StripBlanks(b);
  EXPECT_EQ(b, "12");
}

TEST_F(TextTest, CaseMappingCoversWindows1252Letters) {
  EXPECT_EQ(UpperCase("été œ"), "ÉTÉ Œ");
  EXPECT_TRUE(SameText("Ärger", "äRGER"));
  // A stored field's Windows-1252 bytes come back as the letters.
  EXPECT_EQ(Utf8ToCp1252("€ ° ²"), "\x80 \xB0 \xB2");
  EXPECT_EQ(Cp1252ToUtf8("\x80 \xB0 \xB2"), "€ ° ²");
}

// A letter Windows-1252 has no byte for is itself in the engine's text: a
// Greek, Cyrillic or Chinese name (and one beyond the first plane) reaches
// the file system, a window or a client as typed, and two names that differ
// only in such letters stay two. A binary field stores it as the mark and
// its code point, which reads back as the letter; a mark without its
// digits is the byte it always was.
TEST_F(TextTest, LettersBeyondWindows1252AreHeldAndComeBack) {
  EXPECT_EQ(Utf8ToCp1252("α"),
            "\x81"
            "0003B1");
  for (const std::string name : {"Ωmega.kyv", "Σigma.kyv", "Док/m.txt", "文档/m.emf", "😀 €é.txt"}) {
    EXPECT_EQ(Cp1252ToUtf8(Utf8ToCp1252(name)), name);
    EXPECT_EQ(PathFromText(TextFromPath(name)), name);
    int32_t unheld = -1;
    EXPECT_EQ(TextFileToUtf8("\xEF\xBB\xBF" + name, unheld), name);
    EXPECT_EQ(unheld, 0);
    EXPECT_EQ(TextFileToUtf8(TextFileBytes(name), unheld), name);
  }
  EXPECT_NE(UpperCase("Ωmega"), UpperCase("Σmega"));
  EXPECT_EQ(UnheldAsQuestionMarks("Ωmega é"), "?mega é");
  EXPECT_EQ(Utf8ToCp1252Only("Ωmega é"), "?mega \xE9");
  EXPECT_EQ(UpperCase("ωmega"), "ΩMEGA");
  // A lone mark, one with too few digits and one that names a letter of
  // Windows-1252 are bytes of their own.
  for (const std::string& bytes : {std::string("a\x81"),
                                   std::string("\x81"
                                               "03A9"),
                                   std::string("\x81"
                                               "0000E9")})
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(bytes)), bytes) << bytes;
}

TEST_F(TextTest, ClipboardText) {
  testing::FakeUserInterface ui;
  EXPECT_FALSE(CopyTextToClipboard(""));
  EXPECT_TRUE(CopyTextToClipboard("x = 1"));
  EXPECT_EQ(ui.clipboard, "x = 1");
  ui.clipboardRefuses = true;
  EXPECT_FALSE(CopyTextToClipboard("y"));
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    root_ = fs::temp_directory_path() / ("kyv_files_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "lib");
    fs::create_directories(root_ / "work");
    std::ofstream(root_ / "lib" / "Pump.LIB") << "lib";
    LibraryFolders.Folders.clear();
  }
  void TearDown() override {
    fs::current_path(saved_);
    fs::remove_all(root_);
    LibraryFolders.Folders.clear();
  }
  fs::path saved_, root_;
};

TEST_F(FilesTest, LibraryPathSearchFindsTheFileAndLeavesTheCurrentFolder) {
  fs::current_path(root_ / "work");
  EXPECT_TRUE(FileExistsInLibraryPath("clipboard"));
  EXPECT_FALSE(FileExistsInLibraryPath("pump.lib"));
  AddLibraryFolder("  " + (root_ / "lib").string());
  AddLibraryFolder((root_ / "lib").string());
  AddLibraryFolder((root_ / "missing").string());
  EXPECT_EQ(LibraryFolders.Folders.size(), 1u);
  EXPECT_TRUE(FileExistsInLibraryPath("pump.lib"));
  EXPECT_EQ(FindFileInLibraryPath("pump.lib"), (root_ / "lib" / "Pump.LIB").string());
  EXPECT_EQ(FindFileInLibraryPath("other.lib"), "");
  // A later relative name still means the folder the user worked in.
  EXPECT_EQ(fs::current_path(), root_ / "work");
  EXPECT_TRUE(FileExistsInLibraryPath((root_ / "lib" / "PUMP.lib").string()));
  EXPECT_TRUE(FileExistsInLibraryPath("..\\lib\\Pump.LIB"));
}

// The name as written first; folders in another case only where the
// folder as written does not exist.
TEST_F(FilesTest, AnotherCaseIsMatchedFolderByFolderOnlyWhereTheNameDoesNotExist) {
  fs::create_directories(root_ / "Data" / "Sub");
  fs::create_directories(root_ / "DATA" / "Sub");
  std::ofstream(root_ / "Data" / "Sub" / "Pump.txt") << "a";
  std::ofstream(root_ / "DATA" / "Sub" / "pump.TXT") << "b";
  fs::create_directories(root_ / "Other" / "Deep");
  std::ofstream(root_ / "Other" / "Deep" / "File.txt") << "c";
  fs::current_path(root_);
  const struct {
    std::string name;
    std::string found;
  } cases[] = {
      {"Data/Sub/Pump.txt", "Data/Sub/Pump.txt"},
      {"DATA/Sub/pump.TXT", "DATA/Sub/pump.TXT"},
      {"DATA/Sub/Pump.txt", "DATA/Sub/pump.TXT"},
      {"other/DEEP/FILE.TXT", "Other/Deep/File.txt"},
      {(root_ / "other" / "deep" / "file.txt").string(), (root_ / "Other" / "Deep" / "File.txt").string()},
      {"OTHER\\deep\\File.txt", "Other/Deep/File.txt"},
      {"Data/Nowhere/Pump.txt", ""},
      {"nowhere/sub/Pump.txt", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FindFileNoCase(c.name), c.found) << c.name;
  EXPECT_EQ(FindFileInLibraryPath("other/deep/file.txt"), "Other/Deep/File.txt");
}

// A file name of the file system's 255 bytes is written: the temporary file
// beside it must find room for its own name.
TEST_F(FilesTest, TheLongestNamesAreWritten) {
  for (std::size_t length : {200u, 248u, 255u}) {
    const std::string path = (root_ / "work" / std::string(length, 'n')).string();
    EXPECT_TRUE(WriteFileAtomically(path, "x")) << length;
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes) && bytes == "x") << length;
  }
}

// Names from the engine's text reach the file system as UTF-8,
// and a path comes back as the text it was.
TEST_F(FilesTest, NamesOfTextAreUtf8Paths) {
  EXPECT_EQ(PathFromText("tést €.txt"), "t\xC3\xA9st \xE2\x82\xAC.txt");
  EXPECT_EQ(TextFromPath("t\xC3\xA9st \xE2\x82\xAC.txt"), "tést €.txt");
  EXPECT_EQ(TextFromPath("\xE6\x97\xA5.txt"), "日.txt");
  // A name the file system holds in another encoding is read as Windows-1252.
  EXPECT_EQ(TextFromPath("t\xE9st"), "tést");
  std::ofstream(root_ / "work" / "t\xC3\xA9st.txt") << "a";
  fs::current_path(root_ / "work");
  EXPECT_EQ(FindFileInLibraryPath(PathFromText("TÉST.TXT")), "t\xC3\xA9st.txt");
}

TEST_F(FilesTest, AtomicWriteReplacesOrLeavesTheOldFile) {
  std::string path = (root_ / "work" / "KYV.DFT").string();
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  ASSERT_TRUE(WriteFileAtomically(path, "new bytes"));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "new bytes");
  EXPECT_FALSE(WriteFileAtomically((root_ / "nowhere" / "x").string(), "x"));
  // Only the target is left: no temporary files lying about.
  int files = 0;
  for (auto& e : fs::directory_iterator(root_ / "work")) { (void)e; ++files; }
  EXPECT_EQ(files, 1);
}

// A save through a symbolic link writes the file the link names, dangling
// or not, and keeps the link; a file marked read-only, a folder, a loop of
// links and a missing folder are refused with errno saying which, and the
// old file stays.
TEST_F(FilesTest, AWriteGoesThroughLinksAndKeepsWhatItMayNotReplace) {
  const fs::path work = root_ / "work";
  std::string bytes;
  std::ofstream(work / "real.kyv") << "old";
  fs::create_symlink("real.kyv", work / "link.kyv");
  ASSERT_TRUE(WriteFileAtomically((work / "link.kyv").string(), "new"));
  EXPECT_TRUE(fs::is_symlink(work / "link.kyv"));
  ASSERT_TRUE(ReadWholeFile((work / "real.kyv").string(), bytes));
  EXPECT_EQ(bytes, "new");
  fs::create_directories(work / "sub");
  fs::create_symlink("sub/made.kyv", work / "dangling.kyv");
  ASSERT_TRUE(WriteFileAtomically((work / "dangling.kyv").string(), "made"));
  EXPECT_TRUE(fs::is_symlink(work / "dangling.kyv"));
  ASSERT_TRUE(ReadWholeFile((work / "sub" / "made.kyv").string(), bytes));
  EXPECT_EQ(bytes, "made");

  std::ofstream(work / "locked.kyv") << "kept";
  fs::permissions(work / "locked.kyv",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_symlink("a.kyv", work / "b.kyv");
  fs::create_symlink("b.kyv", work / "a.kyv");
  const struct {
    fs::path target;
    int error;
  } refused[] = {{work / "locked.kyv", EACCES},
                 {work / "sub", EISDIR},
                 {work / "a.kyv", ELOOP},
                 {work / "none" / "x.kyv", ENOENT},
                 {work / "real.kyv" / "x.kyv", ENOTDIR},
                 {work / std::string(300, 'n'), ENAMETOOLONG}};
  for (const auto& c : refused) {
    errno = 0;
    EXPECT_FALSE(WriteFileAtomically(c.target.string(), "new")) << c.target;
    EXPECT_EQ(errno, c.error) << c.target;
  }
  ASSERT_TRUE(ReadWholeFile((work / "locked.kyv").string(), bytes));
  EXPECT_EQ(bytes, "kept");
  for (const auto& entry : fs::directory_iterator(work))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

// Every byte as the file holds it, also from a file whose size the system
// does not give beforehand (a /proc file, which reads longer than its size).
TEST_F(FilesTest, WholeFileBytesAreReadAsTheyStand) {
  std::string written(10000, '\0');
  for (std::size_t i = 0; i < written.size(); ++i) written[i] = static_cast<char>(i * 7 % 256);
  const std::string path = (root_ / "work" / "bytes.bin").string();
  ASSERT_TRUE(WriteFileAtomically(path, written));
  TFileBytes file;
  ASSERT_TRUE(ReadWholeFile(path, file));
  EXPECT_EQ(file.View(), written);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, written);

  ASSERT_TRUE(WriteFileAtomically(path, ""));
  ASSERT_TRUE(ReadWholeFile(path, file));
  EXPECT_EQ(file.View(), "");
  EXPECT_FALSE(ReadWholeFile((root_ / "work" / "none.bin").string(), file));
  // A folder opens, but is no file to read.
  EXPECT_FALSE(ReadWholeFile((root_ / "work").string(), file));

  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(cmdline.empty());
  ASSERT_TRUE(ReadWholeFile("/proc/self/cmdline", file));
  EXPECT_EQ(file.View(), cmdline);
}

// A file that may be written, in a folder that may not: the folder is said
// to be what refuses the save, not the file; a read-only file is still the
// file.
TEST_F(FilesTest, AFolderThatMayNotBeWrittenIsToldApartFromTheFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any folder";
  const fs::path dir = root_ / "ro";
  fs::create_directory(dir);
  const std::string path = (dir / "sol.txt").string();
  std::ofstream(path) << "old";
  ::chmod(dir.c_str(), 0555);
  errno = 0;
  EXPECT_FALSE(WriteFileAtomically(path, "new"));
  const int32_t code = WriteFailureCode(errno, path);
  ::chmod(path.c_str(), 0444);
  const int32_t readOnly = WriteFailureCode(EACCES, path);
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(IOErrorText(code),
            "Access to the folder denied: the file's folder may not be written to, and a file is "
            "saved by "
            "writing it anew beside the old one.");
  EXPECT_EQ(
      IOErrorText(readOnly),
      "File access denied.  Either the file is marked read-only or the drive is write-protected.");
}

TEST_F(FilesTest, FileDateIsZeroForReadOnlyOrMissingFiles) {
  std::string path = (root_ / "lib" / "Pump.LIB").string();
  double days = GetFileDate(path);
  EXPECT_GT(days, 45000.0);  // after 2023
  EXPECT_EQ(GetFileDate((root_ / "lib" / "none").string()), 0.0);
  if (::geteuid() != 0) {  // root may write anything
    ::chmod(path.c_str(), 0444);
    EXPECT_EQ(GetFileDate(path), 0.0);
  }
}

}  // namespace
}  // namespace kyv
