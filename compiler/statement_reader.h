// Reading the Equations text for the compile: the next line, statements
// separated on one line, comments (which may span lines and nest), the
// $INCLUDE of files, and the order in which each statement is offered to the
// directive handler, the routine and module headers, the rewriting steps and
// finally the equation compiler.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kyv {

struct TReaderState {
  // The Equations text taken at the start of the compile (lines separated
  // by CR LF) and the offset of the next line to read. Where the document
  // lends its own text, LentText points at it and EquationText stays empty:
  // ReaderText() is the one the reader reads.
  std::string EquationText;
  const std::string* LentText = nullptr;
  int32_t EquationTextLength = 0;  // length + 1
  int32_t ReadPosition = 0;

  // The rest of a line after a statement separator, compiled next, with the
  // offsets of its first and last character.
  std::string PendingStatement;
  int32_t PendingStart = 0;
  int32_t PendingEnd = 0;
  // The current statement was taken from PendingStatement.
  bool FromPending = false;
  // The separator that ended the current statement stands inside a quoted
  // string: the statement's string is left open.
  bool CutInsideString = false;
  int32_t LastGoodStatementStart = 0;

  // Statements that Diagram drop-downs add; taken after the first
  // main-program equation. StatementFromQueue marks the current one.
  std::deque<std::string> DiagramStatementQueue;
  bool StatementFromQueue = false;

  // Comment state: 0 outside, 1 in a brace comment, 2 in a double-quote
  // comment; brace comments nest. Offsets of the opening delimiter of the
  // outermost open comment and of the closing delimiter of the last one.
  uint8_t CommentKind = 0;
  int32_t CommentDepth = 0;
  int32_t CommentStartOffset = 0;
  int32_t CommentEndOffset = 0;

  // A comment "[units]" and the line it stands on: the equation compiled
  // from that line gives these units to the variable it sets.
  std::string UnitsComment;
  int32_t UnitsCommentLine = 0;

  // A line joined from lines ending in "&": where each piece begins, as an
  // offset of the joined line (the first line's start plus the index) and
  // as an offset of the text. Empty for a line read whole.
  std::vector<std::pair<int32_t, int32_t>> JoinedPieces;

  // While an included text file is read: its name as the $INCLUDE line
  // gives it, and the number and text of the line being read.
  std::string IncludedFile;
  int32_t IncludedLine = 0;
  std::string IncludedText;
};

extern TReaderState Reader;

inline const std::string& ReaderText() { return Reader.LentText ? *Reader.LentText : Reader.EquationText; }

class TEquationDocument;
// Takes the document's text for the reader, lent or copied, and its length;
// false when there was no memory for the copy. Asked again after the
// compile changed the text's length.
bool TakeEquationText(TEquationDocument& doc);
// Gives the text back once the reading is done.
void DropEquationText();

// Services of other parts that an $INCLUDE calls. An unset hook means the
// service is not available in this program.
struct TIncludeServices {
  // Reads a ".VAR" file into the current program unit.
  void (*LoadVariableInfoFile)(const std::string& path) = nullptr;
  // Loads an equation library or external routines; fromInclude: the
  // library's text is compiled through the Equations document.
  void (*LoadLibraryFile)(const std::string& path, bool fromInclude) = nullptr;
  // Asks the user for the file that replaces a missing one; "" on Cancel.
  std::string (*BrowseForIncludeFile)(const std::string& name, const std::string& filter,
                                      int32_t filterIndex) = nullptr;
  // Updates the compile progress window with the line number and polls its Abort.
  void (*ShowCompileProgress)(int32_t line) = nullptr;
};

extern TIncludeServices IncludeServices;

// The next line of the text (or the next queued statement), as Reader and
// CompileState say; "" at the end. A line over 253 characters after its
// comments are removed leaves message 42.
std::string ReadEquationLine(int32_t& lineStart, int32_t& rawLength);

// The next line of the text without a copy when the reader would hand it
// over whole as one statement: no Diagram statement or comment is pending,
// no library or included file is read, and the line holds no comment,
// control character or statement separator, neither begins with "$" nor
// continues on the next line, and is not over 253 characters. Then it
// takes the line as ReadEquationLine does, and ProcessPlainLine does with
// it what ProcessEquationLine would; false changes nothing.
bool PeekPlainLine(std::string_view& line, int32_t& lineStart, int32_t& rawLength);
void ProcessPlainLine(std::string_view line);
// Off, every line takes the general reader (for comparing the two).
extern bool PlainLinesEnabled;

// The index of the statement separator in a line, npos when there is none;
// with the decimal comma a final ":" is deleted.
std::size_t FindStatementSeparator(std::string& line);

// The first line feed and end-of-file character, and every tab and NUL, become blanks.
void BlankControlCharacters(std::string& statement);

// Removes the comments of a text whose first character lies at `offset` of
// the Equations text, carrying the comment state from line to line, and
// records each closed comment.
std::string StripComments(const std::string& text, int32_t offset);

// A line of the text that begins with "$INCLUDE".
void IncludeFromText(const std::string& line);

// A statement of the text, of an included file or of the Diagram queue
// (taken by value: the reader hands its line over without a copy).
void ProcessEquationLine(std::string line);

// Splits off further statements, removes comments and offers the statement
// to the handlers and then to the equation compiler.
void ProcessStatement(std::string statement);

// Compiles a statement that no handler took, with what follows for an
// equation of the main program (the early solve of a single unknown) and of
// a complex unit (the imaginary-part equation). own: the statement itself
// when the caller gives it up to be compiled where it stands (it is worked
// on), for a unit that is not complex.
void CompileReadStatement(const std::string& statement, std::string* own = nullptr);

// Resets the comment state and the pending statement for a new compile.
void ResetReader();

}  // namespace kyv
