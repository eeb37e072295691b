// The Diagram in the model file: section 11 (the main window's picture, the
// item records with their drop-down strings, the buttons, the hot areas and
// their child windows), section 12 (string values) and section 13 (the
// drawing objects with their groups, pictures and formatted texts).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_io.h"
#include "core/kyv_types.h"

namespace kyv {

// The model file being saved: its pictures' side files are named after it.
extern std::string DiagramFileBeingWritten;

// "<MODEL>_<n>.WMF": the model's name without folder in upper case, cut
// before ".KYV", then "_" and the window number.
std::string PictureFileName(const std::string& modelFile, int32_t window);

// renumber: the new variable numbers of a purging save (empty: none).
// olderLayout: the "5.182" form, 67-byte objects without groups.
void WriteDiagramSections(TByteWriter& w, const std::vector<int16_t>& renumber = {},
                          bool olderLayout = false);

// Each returns false, with message 368 pending, on a section that does not fit.
bool ReadDiagram(TByteReader& r, Extended version);
bool ReadSection12(TByteReader& r);
// Section 12's lines are the string values that string cells of older
// files number: the displayed Parametric and Lookup tables' string cells
// take their lines' numbers in this run.
void RemapStringCells();
// Files before 4.815 keep a drop-down's entries as string numbers of the
// writing run in the item's text; section 12 holds those strings in order.
void ReloadDropDowns();
bool ReadDiagramObjects(TByteReader& r, Extended version);
// Turns the background pictures of older files into picture objects.
void ConvertPictures();

}  // namespace kyv
