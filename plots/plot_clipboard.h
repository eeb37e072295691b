// Text items and drawing objects of a plot on the clipboard, in the
// program's own formats: 770 holds an int32 count and that many 152-byte
// text item images; 768 an int32 count and per object its 115-byte image,
// followed for a picture object by an int32 byte count and the picture's
// bytes (the Diagram reads and writes the same block).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plots/plot_model.h"

namespace kyv {

std::string PlotTextItemsBlock(const std::vector<TPlotTextItem>& items);
bool ReadPlotTextItemsBlock(std::string_view block, std::vector<TPlotTextItem>& items);
std::string DrawingObjectsBlock(const std::vector<TDrawingObject>& objects);
bool ReadDrawingObjectsBlock(std::string_view block, std::vector<TDrawingObject>& objects);

// Puts the cut or copied items on the clipboard (objects as 768, text items
// as 770), replacing what it held.
void WriteClipboardItems(const std::vector<TPlotTextItem>& texts, const std::vector<TDrawingObject>& objects);
// Copies the selected text items, or else the selected objects (unlocked);
// false when nothing is selected (the caller copies the whole plot).
bool CopyPlotSelection(const TMPR& plot);
// Takes the selected text items out of the plot; nothing unless the last
// item picked was a text item.
std::vector<TPlotTextItem> CutPlotText(TMPR& plot, uint8_t pickedKind);
std::vector<TDrawingObject> CutPlotObjects(TMPR& plot);
// Adds the clipboard's text items and objects to the plot, 10 pixels right
// of and below where they were copied; the number added. The selection
// is dropped.
int32_t PastePlotItems(TMPR& plot, int16_t windowNumber);
// A picture from another program as a new picture object at (20, 20),
// shrunk to fit the window's client area unless Ctrl is held; selected.
TDrawingObject NewPastedPicture(std::string picture, int32_t width, int32_t height, int32_t clientWidth,
                                int32_t clientHeight, bool ctrl, int16_t windowNumber);

}  // namespace kyv
