#include "compiler/comment_list.h"

namespace kyv {

TCommentLists Comments;

}  // namespace kyv
