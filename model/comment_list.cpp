#include "model/comment_list.h"

namespace kyv {

TCommentLists Comments;

}  // namespace kyv
