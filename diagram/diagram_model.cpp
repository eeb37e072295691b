// The Diagram lists of the model, their reset, and the byte images of text
// items and hot areas.

#include "diagram/diagram_model.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/byte_io.h"
#include "core/text_codec.h"
#include "diagram/diagram_buttons.h"
#include "model/model_views.h"
#include "model/program_units.h"

namespace kyv {

TDiagramModel Diagram;

int32_t TDiagramModel::InputFieldCount() const {
  return static_cast<int32_t>(std::count_if(TextItems.begin(), TextItems.end(),
                                            [](const auto& item) { return item.Kind == dkInput; }));
}

bool TDiagramModel::HasInput() const { return Shown && InputFieldCount() > 0; }

bool TDiagramModel::HasInputorOutput() const {
  return Shown && std::any_of(TextItems.begin(), TextItems.end(), [](const auto& item) {
           return item.Kind == dkInput || item.Kind == dkOutput;
         });
}

bool ItemVariableValid(const TDiagramTextItem& item) {
  const TProgramUnit* main = Model.MainProgramUnit;
  return item.Kind != dkText && main && item.VarIndex >= 1 && item.VarIndex <= main->VariableCount();
}

void ResetDiagram() {
  Diagram = TDiagramModel{};
  DiagramButtonSettings = TDiagramButtonSettings{};
  DiagramButtons.clear();
  DiagramMainWindow = TMainWindowState{};
  ModelViews().ResetDiagramWindow();
}

namespace {

void PutRect(TByteWriter& w, const TSmallRect& r) {
  w.I16(r.Left);
  w.I16(r.Top);
  w.I16(r.Right);
  w.I16(r.Bottom);
}

TSmallRect GetRect(TByteReader& r) {
  TSmallRect s;
  s.Left = r.I16();
  s.Top = r.I16();
  s.Right = r.I16();
  s.Bottom = r.I16();
  return s;
}

void Zeros(TByteWriter& w, std::size_t n) { w.Raw(std::string(n, '\0')); }

}  // namespace

std::string TextItemImage(const TDiagramTextItem& item) {
  TByteWriter w;
  w.U8(item.Kind);
  w.I16(item.VarIndex);
  w.I16(item.DropDownIndex);
  w.I32(item.DropDown ? 1 : 0);
  w.Ext(item.Value);
  PutRect(w, item.Rect);
  PutRect(w, item.SavedRect);
  w.I32(0);  // the font handle lives only during a drawing
  w.I16(item.ColorIndex);
  w.I16(item.FontSize);
  w.I16(item.FontIndex);
  w.I16(item.FontStyle);
  w.I16(item.FormatDisplay);
  for (uint8_t b : {item.Opaque, item.Framed, item.Movable, item.ShowUnits, item.ShowName,
                    item.Orientation})
    w.U8(b);
  for (int16_t v : {item.ValueOffset, item.UnitsWidth, item.Angle, item.Window, item.Placed,
                    item.StringCount})
    w.I16(v);
  w.U8(item.Pending);
  w.U8(item.Selected);
  // The field is 16 bits and only whether it is 0 is read back: an index
  // beyond it must not wrap to 0 or below.
  w.I16(static_cast<int16_t>(std::clamp<int32_t>(item.StringsFile, 0, INT16_MAX)));
  Zeros(w, 2);
  const std::size_t length = std::min<std::size_t>(item.Text.size(), 255);
  w.I16(static_cast<int16_t>(length));
  // The clipboard's text and name in the stored form, whose letters take two
  // to four bytes rather than the engine's seven. A name too long for its
  // field even so is left out, and the paste leaves the item out: cut, it
  // could bind the item to another variable.
  w.ShortString(StoredTextWithin(item.Text, 255), 255);
  const std::string name = StoredText(item.VarName);
  w.ShortString(name.size() <= 30 ? name : std::string(), 30);
  w.I16(item.SavedVarIndex);
  Zeros(w, 2);
  w.I32(item.TextColor);
  w.I32(item.BackColor);
  w.I32(item.DropDownItems.empty() ? 0 : 1);
  w.I32(item.DropDownWidth);
  return w.Bytes();
}

bool ReadTextItemImage(std::string_view image, TDiagramTextItem& item) {
  if (image.size() != kTextItemImageSize) return false;
  TByteReader r(image);
  TDiagramTextItem t;
  t.Kind = static_cast<TDiagramItemKind>(r.U8());
  t.VarIndex = r.I16();
  t.DropDownIndex = r.I16();
  if (r.I32() != 0) t.DropDown = TDropDown{};
  t.Value = r.Ext();
  t.Rect = GetRect(r);
  t.SavedRect = GetRect(r);
  r.I32();
  t.ColorIndex = r.I16();
  t.FontSize = r.I16();
  t.FontIndex = r.I16();
  t.FontStyle = r.I16();
  t.FormatDisplay = r.I16();
  for (uint8_t* b : {&t.Opaque, &t.Framed, &t.Movable, &t.ShowUnits, &t.ShowName, &t.Orientation})
    *b = r.U8();
  for (int16_t* v : {&t.ValueOffset, &t.UnitsWidth, &t.Angle, &t.Window, &t.Placed, &t.StringCount})
    *v = r.I16();
  t.Pending = r.U8();
  t.Selected = r.U8();
  t.StringsFile = r.I16();
  r.Raw(2);
  r.I16();  // the text length of the model file's prefix
  t.Text = TextOfStored(r.ShortString(255));
  t.VarName = TextOfStored(r.ShortString(30));
  t.SavedVarIndex = r.I16();
  r.Raw(2);
  t.TextColor = r.I32();
  t.BackColor = r.I32();
  r.I32();
  t.DropDownWidth = r.I32();
  if (!r.Ok()) return false;
  item = std::move(t);
  return true;
}

std::string HotAreaImage(const THotArea& a) {
  TByteWriter w;
  w.ShortString(StoredFieldBytes(a.Name, 255), 255);
  w.I32(a.Area.Left);
  w.I32(a.Area.Top);
  w.I32(a.Area.Right);
  w.I32(a.Area.Bottom);
  w.I32(0);  // its window
  w.U8(a.Enabled);
  w.U8(a.OutputSelected);
  w.I32(a.AccessedFrom);
  Zeros(w, 2);
  return w.Bytes();
}

bool ReadHotAreaImage(std::string_view image, THotArea& area) {
  if (image.size() != kHotAreaImageSize) return false;
  TByteReader r(image);
  THotArea a;
  a.Name = Cp1252ToUtf8(r.ShortString(255));
  a.Area.Left = r.I32();
  a.Area.Top = r.I32();
  a.Area.Right = r.I32();
  a.Area.Bottom = r.I32();
  r.I32();
  a.Enabled = r.U8();
  a.OutputSelected = r.U8();
  a.AccessedFrom = r.I32();
  r.Raw(2);
  if (!r.Ok()) return false;
  area = a;
  return true;
}

}  // namespace kyv
