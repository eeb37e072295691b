// Reads a number typed into a dialog's edit box, with the range check and
// the beep that every dialog uses.

#include "platform/qt/qt_edit_value.h"

#include "core/number_format.h"
#include "platform/qt/qt_text.h"

namespace kyv {

void ReadEditValue(QLineEdit* edit, Extended& value, bool& ok, int32_t kind, Extended low,
                   Extended high) {
  std::string text = FromQString(edit->text());
  if (text.size() > 255) text.resize(255);
  if (CheckEditValue(text, value, kind, low, high)) return;
  ok = false;
  edit->setFocus();
  edit->selectAll();
}

}  // namespace kyv
