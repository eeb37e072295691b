// Why a file was not written, told apart where the result codes of the
// file system would say the wrong thing. Used by the writers of the files a
// user saves (models, solutions, tables, $EXPORT).
#pragma once

#include <cstdint>
#include <string>

namespace kyv {

// The result code of a write refused because the file's folder may not be
// written to, while the file itself may be.
inline constexpr int32_t kIOFolderNotWritable = 150;

// The input/output result code of a failed write of `path` with `error`
// (errno) as IOResultFromErrno gives it, but kIOFolderNotWritable where the
// file may be written and its folder may not: the new file is written
// beside the old one, so such a file cannot be saved.
int32_t WriteFailureCode(int error, const std::string& path);

}  // namespace kyv
