// The comments of the last compile, with their places in the Equations text,
// for the Formatted Equations window.
#pragma once

#include <cstdint>
#include <vector>

namespace kyv {

struct TCommentRecord {
  // Offset of the character after the opening delimiter.
  int32_t First = 0;
  // Offset of the closing delimiter.
  int32_t Last = 0;
  // A double-quote comment (else a brace comment).
  bool IsQuote = false;
  // Cleared at creation; the Formatted Equations window's own mark.
  uint8_t DisplayMark = 0;
  // Sum of the character codes from First to Last: finds the same comment
  // again after the text moved.
  int32_t CharSum = 0;
  // Where the user moved the comment in the Formatted Equations window.
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
  // The comment begins with "!".
  bool Bang = false;
};

struct TCommentLists {
  // One record per closed comment of the main text, in text order.
  std::vector<TCommentRecord> CommentList;
  // Records of the previous compile that the user moved, kept so that the
  // same comment keeps its place after a recompile.
  std::vector<TCommentRecord> MovedCommentList;
};

extern TCommentLists Comments;

}  // namespace kyv
