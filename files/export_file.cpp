#include "files/text_model.h"

namespace kyv {

std::string EncodeExportFile() { return "-303\r\n"; }

bool ReadExportFile(const std::string&) { return false; }

}  // namespace kyv
