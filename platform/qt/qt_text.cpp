// Converts text between the engine's Windows-1252 strings and QString.

#include "platform/qt/qt_text.h"

#include <QFile>

#include "core/text_codec.h"

namespace kyv {

QString ToQString(const std::string& cp1252) { return QString::fromStdString(cp1252); }

std::string FromQString(const QString& text) { return text.toStdString(); }

QString PathToQString(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}
std::string PathFromQString(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace kyv
