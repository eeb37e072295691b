// The one instance of the comment lists of the last compile.

#include "model/comment_list.h"

namespace kyv {

TCommentLists Comments;

}  // namespace kyv
