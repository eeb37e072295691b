// The preferences record packed to and from its 254-byte form in the
// defaults file.

#include "core/options.h"

#include "core/byte_io.h"

namespace kyv {

// Converts the preferences record to its stored bytes and back, and defines the two records the
// program shares. Encoding and decoding each pass a small visitor to VisitFields, which hands it
// one offset and field after another, so both directions use the same positions. Bytes that belong
// to no field travel in Spare, which decoding fills and encoding starts from.
TOptionsState OptionsState;
// A reference cannot be rebound, so assigning DefaultOptions to Options copies the whole record,
// Spare included.
TOptions& Options = OptionsState.Options;
TOptions& DefaultOptions = OptionsState.DefaultOptions;

namespace {

// One table of (offset, field) pairs drives both directions, so the layout
// is written down once.
template <class Rec, class Visit>
void VisitFields(Rec& o, Visit&& v) {
  v.U8(0, o.OldTableHighlight);
  v.U8(1, o.TypedTextBlue);
  v.U8(2, o.FunctionNameCase);
  v.U8(3, o.UniformVariableCase);
  v.U8(4, o.OldPrintedComments);
  v.U8(5, o.AllowEqualInRoutines);
  v.U8(6, o.KeywordCase);
  v.U8(7, o.HideSolutionAfterChange);
  v.I16(8, o.PrinterFontIndex);
  v.I16(10, o.PrinterFontSizeIndex);
  v.I16(12, o.PrintLineSpacing);
  v.U8(14, o.UseArraysWindow);
  v.U8(15, o.ShowLocalValues);
  v.U8(16, o.TableSumRow);
  v.U8(17, o.ShowSubscripts);
  v.U8(18, o.StoredExtrapolation);
  v.U8(19, o.DisplayWarnings);
  v.U8(20, o.WordWrap);
  v.U8(21, o.ShowLineBreaks);
  v.U8(22, o.PrintIndentLines);
  v.I16(25, o.DisplayFontIndex);
  v.I16(27, o.DisplayFontSizeIndex);
  v.I16(31, o.RecentFileCount);
  v.I16(33, o.PlotWidth);
  v.I16(35, o.PlotHeight);
  v.I16(37, o.PlotLeft);
  v.I16(39, o.PlotTop);
  for (int i = 0; i < 4; ++i) {
    // Each array takes 8 bytes: for i = 3 the offsets are 47, 55, 63 and 71, and the next field
    // starts at 73.
    v.I16(41 + 2 * i, o.PlotTextAttr[i]);
    v.I16(49 + 2 * i, o.PlotTextStyle[i]);
    v.I16(57 + 2 * i, o.PlotTextFont[i]);
    v.I16(65 + 2 * i, o.PlotTextSize[i]);
  }
  v.I16(73, o.PlotValueA);
  v.U8(75, o.ThickBorder);
  v.I16(76, o.Gridlines);
  v.I16(78, o.PlotValueB);
  v.I16(80, o.MajorTickSize);
  v.I16(82, o.MinorTickSize);
  v.Ext(84, o.StoredMinStepFraction);
  v.Ext(94, o.StoredMaxStepFraction);
  v.Ext(104, o.StoredReduceThreshold);
  v.Ext(114, o.StoredIncreaseThreshold);
  // Entries 0 and 1 share their bytes with the extended at 114; only the
  // decoder fills them, the encoder leaves that extended alone.
  for (int i = 2; i < 12; ++i) v.I16(120 + 2 * i, o.SyntaxColorTable[i]);
  v.U8(144, o.PrintInColor);
  v.U8(145, o.HideSpeedbar);
  v.U8(146, o.ComplexMode);
  v.U8(147, o.ImaginaryJ);
  v.U8(149, o.CopyInColor);
  v.U8(150, o.CopyAs);
  v.U8(152, o.AutoCheckUnits);
  v.I16(154, o.PrintEnteredTableStyle);
  v.I16(156, o.PrintCalculatedTableStyle);
  v.I16(158, o.ClipboardResolution);
  v.I16(160, o.StoredCheckInterval);
  v.I16(162, o.AutosaveMinutes);
  v.I16(164, o.TabWidth);
  v.Ext(174, o.StoredStepFraction);
}

struct Encoder {
  uint8_t* b;
  void U8(int at, uint8_t f) { b[at] = f; }
  void I16(int at, int16_t f) { PutI16(b + at, f); }
  void Ext(int at, Extended f) { PutExt(b + at, f); }
};

struct Decoder {
  const uint8_t* b;
  // The reference parameter makes the compiler refuse an int16_t field here, while the encoder
  // takes its value by copy and would narrow it.
  void U8(int at, uint8_t& f) { f = b[at]; }
  void I16(int at, int16_t& f) { f = GetI16(b + at); }
  void Ext(int at, Extended& f) { f = GetExt(b + at); }
};

}  // namespace

TOptionBytes EncodeOptions(const TOptions& options) {
  TOptionBytes bytes = options.Spare;
  // Must follow the copy of Spare, which holds a full record as read: done the other way round,
  // old bytes would replace the current fields.
  VisitFields(options, Encoder{bytes.data()});
  return bytes;
}

TOptions DecodeOptions(const TOptionBytes& bytes) {
  TOptions o;
  o.Spare = bytes;
  VisitFields(o, Decoder{bytes.data()});
  // These overlap bytes 120 to 123, the end of the extended at 114, so changing them does not
  // alter the encoded record.
  o.SyntaxColorTable[0] = GetI16(bytes.data() + 120);
  o.SyntaxColorTable[1] = GetI16(bytes.data() + 122);
  return o;
}

}  // namespace kyv
