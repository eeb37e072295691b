// Controls that the X-Y, X-Y-Z and Modify Plot dialogs build and fill alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qt/qt_text.h"

class QComboBox;
class QDialog;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;
class QWidget;

namespace kyv {

// The "Title" row on top of a plot dialog; returns its edit box.
QLineEdit* AddPlotTitleRow(QWidget* dialog, QVBoxLayout* top);

// The table-window choice: one item a table kind (1-4), and the tabs of the
// chosen table, hidden where it has none.
void ShowTableChoice(QComboBox* whichTable, QComboBox* tabBox, const std::vector<int32_t>& kinds, int32_t tableKind,
                     const std::vector<std::string>& tabs, int32_t tab);

// The number-format pair of an axis: the style letters A, F, E and digits 0-9.
void FillFormatBoxes(QComboBox* style, QComboBox* digits);
char FormatLetterAt(const QComboBox* style);
int FormatIndexOfLetter(char letter);

// Reads the three text boxes, the format pair and the grid box of an axis
// into the model's axis record.
template <class Axis, class Edit, class Combo, class Check>
void StoreAxisBoxes(Axis& a, Edit* min, Edit* max, Edit* interval, Combo* style, Combo* digits, Check* grid) {
  a.MinText = FromQString(min->text());
  a.MaxText = FromQString(max->text());
  a.IntervalText = FromQString(interval->text());
  a.Letter = FormatLetterAt(style);
  a.Digits = digits->currentIndex();
  a.Grid = grid->isChecked();
}

// Puts the focus on the control the model refused (named by its object
// name), the row spin boxes included. An empty name finds the first edit box.
void FocusRefusedControl(QDialog* dialog, const std::string& refused, QSpinBox* first, QSpinBox* last);

}  // namespace kyv
