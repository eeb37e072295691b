// The one crossing of text between the engine (Windows-1252) and Qt.
#pragma once

#include <QString>
#include <string>

namespace kyv {

QString ToQString(const std::string& cp1252);
std::string FromQString(const QString& text);

// A file name as the engine's paths hold it (the file system's bytes,
// core/files.h), never through Windows-1252, which holds few of the
// characters a name may have.
QString PathToQString(const std::string& path);
std::string PathFromQString(const QString& path);

}  // namespace kyv
