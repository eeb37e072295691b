// The one crossing of text between the engine (Windows-1252) and Qt.
#pragma once

#include <QString>
#include <string>

namespace kyv {

QString ToQString(const std::string& cp1252);
std::string FromQString(const QString& text);

}  // namespace kyv
