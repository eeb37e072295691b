// Part of the plots: the byte images of the plot records, field by field, for
// the plot section of the model file and the plot clipboard.

#include "plots/plot_records.h"

#include <algorithm>
#include <cstring>

#include "core/byte_io.h"
#include "core/text_codec.h"

namespace kyv {

namespace {

// The rooms of the records' text fields, in stored bytes.
constexpr std::size_t kNameField = 30;
// Neither room counts the length byte in front, so the fields take 31 and 81 bytes: a curve's name
// at 68 ends where the next one starts, at 99.
constexpr std::size_t kTextField = 80;

// Low byte first, whatever the machine's own order: 0x01020304 becomes 04 03 02 01. Going byte by
// byte also serves the odd offsets in the records, where a direct 32-bit access could be
// misaligned.
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}
uint32_t GetU32(const uint8_t* p) {
  uint32_t u = 0;
  // The cast comes before the shift: a byte of 0x80 or more, promoted to int, would not fit after
  // a shift by 24.
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return u;
}
void PutI32(uint8_t* p, int32_t v) { PutU32(p, static_cast<uint32_t>(v)); }
int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
// Takes four bytes, the width of a pointer in the records, so the fields behind it keep their
// offsets.
void PutFlag(uint8_t* p, bool present) { PutU32(p, present ? 1u : 0u); }
void PutSingle(uint8_t* p, float v) {
  uint32_t u;
  // Copies the bits, since a numeric conversion would drop the fraction: 0.5 is stored as
  // 0x3F000000.
  std::memcpy(&u, &v, 4);
  PutU32(p, u);
}
float GetSingle(const uint8_t* p) {
  const uint32_t u = GetU32(p);
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

// Fills room + 1 bytes: the length, the characters, and zeros to the end, so a short text leaves
// nothing of what the buffer held. The length must fit one byte, so room must not pass 255.
void PutFieldBytes(uint8_t* p, const std::string& bytes, std::size_t room) {
  const std::size_t n = std::min(bytes.size(), room);
  p[0] = static_cast<uint8_t>(n);
  std::memcpy(p + 1, bytes.data(), n);
  std::fill(p + 1 + n, p + 1 + room, uint8_t{0});
}
// A length byte larger than the field is cut to it: 200 in a name field reads 30 characters and
// not the fields behind it. The view points into the image and lasts only as long as that does.
std::string_view FieldBytes(const uint8_t* p, std::size_t room) {
  return std::string_view(reinterpret_cast<const char*>(p + 1), std::min<std::size_t>(p[0], room));
}
// A name or text in its field in the stored form: a letter Windows-1252
// lacks takes two to four bytes there rather than the engine's seven, and
// what does not fit is cut between letters.
void PutText(uint8_t* p, const std::string& s, std::size_t room) {
  PutFieldBytes(p, StoredTextWithin(s, room), room);
}
std::string GetText(const uint8_t* p, std::size_t room) {
  return TextOfStored(FieldBytes(p, room));
}

void PutRect(uint8_t* p, const TSmallRect& r) {
  PutI16(p, r.Left), PutI16(p + 2, r.Top), PutI16(p + 4, r.Right), PutI16(p + 6, r.Bottom);
}
TSmallRect GetRect(const uint8_t* p) { return {GetI16(p), GetI16(p + 2), GetI16(p + 4), GetI16(p + 6)}; }

// The array's own length sets how much is written, here and in the helpers below. Changing such a
// length in the model therefore moves the end of its field in the image, over the next field or
// short of it.
template <std::size_t N>
void PutBytes(uint8_t* p, const std::array<uint8_t, N>& a) {
  std::memcpy(p, a.data(), N);
}
template <std::size_t N>
void GetBytes(const uint8_t* p, std::array<uint8_t, N>& a) {
  std::memcpy(a.data(), p, N);
}
template <std::size_t N>
void PutI16s(uint8_t* p, const std::array<int16_t, N>& a) {
  for (std::size_t i = 0; i < N; ++i) PutI16(p + 2 * i, a[i]);
}
template <std::size_t N>
void GetI16s(const uint8_t* p, std::array<int16_t, N>& a) {
  for (std::size_t i = 0; i < N; ++i) a[i] = GetI16(p + 2 * i);
}
template <std::size_t N>
void PutI32s(uint8_t* p, const std::array<int32_t, N>& a) {
  for (std::size_t i = 0; i < N; ++i) PutI32(p + 4 * i, a[i]);
}
template <std::size_t N>
void GetI32s(const uint8_t* p, std::array<int32_t, N>& a) {
  for (std::size_t i = 0; i < N; ++i) a[i] = GetI32(p + 4 * i);
}

}  // namespace

// The image needs kPlotCurveSize bytes. They are zeroed first, so the caller has to put its link
// at 180 after this call, not before. Offsets and widths are the stored format and must agree with
// DecodePlotCurve.
void EncodePlotCurve(const TPlotCurve& c, uint8_t* p) {
  std::memset(p, 0, kPlotCurveSize);
  const int32_t n = c.PointCount();
  PutI16(p + 0, static_cast<int16_t>(n));
  PutFlag(p + 2, !c.X.empty());
  PutFlag(p + 6, !c.Y.empty());
  p[10] = c.Kind, p[11] = c.SplineFit, p[12] = c.XLog, p[13] = c.YLog, p[14] = c.XGrid, p[15] = c.YGrid;
  // Ten bytes each, both minima before both maxima, so the four end at 56.
  PutExt(p + 16, c.XMin), PutExt(p + 26, c.YMin), PutExt(p + 36, c.XMax), PutExt(p + 46, c.YMax);
  PutI16(p + 56, c.FirstRow), PutI16(p + 58, c.LastRow);
  PutI16(p + 60, c.XColumn), PutI16(p + 62, c.YColumn);
  PutI16(p + 64, c.XIntervals), PutI16(p + 66, c.YIntervals);
  PutText(p + 68, c.XName, kNameField), PutText(p + 99, c.YName, kNameField);
  PutReal48(p + 130, c.ParameterValue);
  p[136] = c.SplineAllowed, p[137] = c.XLogMinor, p[138] = c.YLogMinor;
  p[139] = c.XErrorBars, p[140] = c.YErrorBars;
  PutFlag(p + 141, !c.XErrors.empty());
  PutFlag(p + 145, !c.YErrors.empty());
  PutI16(p + 149, c.TableKind), PutI16(p + 151, c.YAxis), PutI16(p + 153, c.CurveNumber);
  PutI16(p + 155, c.XDigits), PutI16(p + 157, c.YDigits);
  p[159] = c.XFormat, p[160] = c.YFormat;
  PutI16(p + 161, c.XMinor), PutI16(p + 163, c.YMinor);
  PutI16(p + 165, c.SymbolSize), PutI16(p + 167, c.SymbolStep);
  PutI16(p + 169, c.LineType), PutI16(p + 171, c.Symbol), PutI16(p + 173, c.Color);
  p[175] = c.AutoUpdate;
  PutI16(p + 176, c.XZeroLine), PutI16(p + 178, c.YZeroLine);
  // 180, the next curve, is the caller's: it knows the chain.
  PutI32(p + 184, c.TableTab);
  p[188] = c.AllRows;
  // There is room for 15 bytes here, up to the source table's mark at 204.
  std::memcpy(p + 189, c.Reserved189.data(), c.Reserved189.size());
  PutFlag(p + 204, c.SourceTable != nullptr);
  PutI16(p + 208, c.XAxis), PutI16(p + 210, c.ZColumn);
  PutExt(p + 212, c.XInterval), PutExt(p + 222, c.YInterval);
  PutI16(p + 232, c.Reserved232), PutI16(p + 234, c.Reserved234);
  PutI32s(p + 236, c.Reserved236);
  PutText(p + 268, c.ZName, kNameField), PutText(p + 299, c.ColorName, kNameField);
  PutBytes(p + 330, c.Reserved330);
}

// Passes over bytes 0 to 9, 141 to 148, 180 to 183 and 204 to 207: the point count, the array
// marks, the link to the next curve and the source table's mark. A caller that needs them reads
// them from the image itself.
TPlotCurve DecodePlotCurve(const uint8_t* p) {
  TPlotCurve c;
  c.Kind = p[10], c.SplineFit = p[11], c.XLog = p[12], c.YLog = p[13], c.XGrid = p[14], c.YGrid = p[15];
  c.XMin = GetExt(p + 16), c.YMin = GetExt(p + 26), c.XMax = GetExt(p + 36), c.YMax = GetExt(p + 46);
  c.FirstRow = GetI16(p + 56), c.LastRow = GetI16(p + 58);
  c.XColumn = GetI16(p + 60), c.YColumn = GetI16(p + 62);
  c.XIntervals = GetI16(p + 64), c.YIntervals = GetI16(p + 66);
  c.XName = GetText(p + 68, kNameField), c.YName = GetText(p + 99, kNameField);
  c.ParameterValue = GetReal48(p + 130);
  c.SplineAllowed = p[136], c.XLogMinor = p[137], c.YLogMinor = p[138];
  c.XErrorBars = p[139], c.YErrorBars = p[140];
  c.TableKind = GetI16(p + 149), c.YAxis = GetI16(p + 151), c.CurveNumber = GetI16(p + 153);
  c.XDigits = GetI16(p + 155), c.YDigits = GetI16(p + 157);
  c.XFormat = p[159], c.YFormat = p[160];
  c.XMinor = GetI16(p + 161), c.YMinor = GetI16(p + 163);
  c.SymbolSize = GetI16(p + 165), c.SymbolStep = GetI16(p + 167);
  c.LineType = GetI16(p + 169), c.Symbol = GetI16(p + 171), c.Color = GetI16(p + 173);
  c.AutoUpdate = p[175];
  c.XZeroLine = GetI16(p + 176), c.YZeroLine = GetI16(p + 178);
  c.TableTab = GetI32(p + 184);
  c.AllRows = p[188];
  std::memcpy(c.Reserved189.data(), p + 189, c.Reserved189.size());
  c.XAxis = GetI16(p + 208), c.ZColumn = GetI16(p + 210);
  c.XInterval = GetExt(p + 212), c.YInterval = GetExt(p + 222);
  c.Reserved232 = GetI16(p + 232), c.Reserved234 = GetI16(p + 234);
  GetI32s(p + 236, c.Reserved236);
  c.ZName = GetText(p + 268, kNameField), c.ColorName = GetText(p + 299, kNameField);
  GetBytes(p + 330, c.Reserved330);
  return c;
}

// The text takes bytes 0 to 80, its length byte included. Bytes 89 to 92 stay 0 from the memset,
// and DecodePlotTextItem passes over them.
void EncodePlotTextItem(const TPlotTextItem& t, uint8_t* p) {
  std::memset(p, 0, kPlotTextItemSize);
  PutText(p, t.Text, kTextField);
  PutRect(p + 81, t.Rect);
  // 89, the cached font, means nothing outside this run.
  PutRect(p + 93, t.SavedRect);
  PutI16(p + 101, t.LegendCurve), PutI16(p + 103, t.Color);
  PutI16(p + 105, t.FontSize), PutI16(p + 107, t.FontIndex);
  PutSingle(p + 109, t.Visibility);
  PutI16(p + 113, t.FontStyle);
  p[115] = t.Opaque, p[116] = t.Framed, p[117] = t.Orientation;
  PutI16(p + 118, t.Angle);
  p[120] = t.Selected;
  std::memcpy(p + 121, t.Reserved121.data(), t.Reserved121.size());
  p[127] = t.ShowName, p[128] = t.ShowUnits, p[129] = t.AlwaysRefresh;
  PutI16(p + 130, t.LinkedVariable);
  PutI32s(p + 132, t.Reserved132);
}

// Each field is read at its own fixed offset, so the order of the reads does not matter. A changed
// offset or width has to change in EncodePlotTextItem too, or stored items come back with wrong
// values.
TPlotTextItem DecodePlotTextItem(const uint8_t* p) {
  TPlotTextItem t;
  t.Text = GetText(p, kTextField);
  t.Rect = GetRect(p + 81);
  t.SavedRect = GetRect(p + 93);
  t.LegendCurve = GetI16(p + 101), t.Color = GetI16(p + 103);
  t.FontSize = GetI16(p + 105), t.FontIndex = GetI16(p + 107);
  t.Visibility = GetSingle(p + 109);
  t.FontStyle = GetI16(p + 113);
  t.Opaque = p[115], t.Framed = p[116], t.Orientation = p[117];
  t.Angle = GetI16(p + 118);
  t.Selected = p[120];
  std::memcpy(t.Reserved121.data(), p + 121, t.Reserved121.size());
  t.ShowName = p[127], t.ShowUnits = p[128], t.AlwaysRefresh = p[129];
  t.LinkedVariable = GetI16(p + 130);
  GetI32s(p + 132, t.Reserved132);
  return t;
}

void EncodePlotDescriptor(const TPlotDescriptor& d, bool hasCurves, uint8_t* p) {
  std::memset(p, 0, kPlotDescriptorSize);
  PutRect(p, d.PlotRect);
  PutI16(p + 8, d.HorzResolution), PutI16(p + 10, d.VertResolution);
  PutI16(p + 12, d.PropPlotSubstance);
  PutBytes(p + 14, d.AutoRescale);
  PutI16(p + 18, d.WhiteBackground);
  // Each of these arrays has eight bytes, four 16-bit values, before the next begins; the last
  // ends at the border colour, 52.
  PutI16s(p + 20, d.ScaleColor), PutI16s(p + 28, d.ScaleStyle);
  PutI16s(p + 36, d.ScaleFont), PutI16s(p + 44, d.ScaleSize);
  PutI16(p + 52, d.BorderColor);
  p[54] = d.ThickBorder;
  PutI16(p + 55, d.Reserved55);
  PutI16(p + 57, d.MajorTickLength), PutI16(p + 59, d.MinorTickLength);
  PutI16(p + 61, d.GridKind), PutI16(p + 63, d.GridColor);
  PutI16(p + 65, d.ToolBarLeft), PutI16(p + 67, d.ToolBarTop);
  p[69] = d.PropPlotOptions;
  PutFlag(p + 70, hasCurves);
  p[74] = d.BandLegend, p[75] = d.ToolBarVisible;
  PutBytes(p + 76, d.Reserved76);
  // The bytes from 76 to 334 divide into 3 and 255, and View3D has the 16 from 338 to 354. A
  // longer array would run into its neighbour.
  PutBytes(p + 79, d.Reserved79);
  PutI32(p + 334, d.Reserved334);
  PutBytes(p + 338, d.View3D);
  PutI16(p + 354, d.WindowHeight), PutI16(p + 356, d.WindowWidth);
  PutI16(p + 358, d.UpperXOffset);
  PutI16s(p + 360, d.Reserved360);
  PutI16(p + 364, d.RightYOffset);
  PutI32s(p + 366, d.TrackBars);
}

// Does not hand back the first-curve mark: a caller that wants to know whether curves were present
// looks at bytes 70 to 73 of the image.
TPlotDescriptor DecodePlotDescriptor(const uint8_t* p) {
  TPlotDescriptor d;
  d.PlotRect = GetRect(p);
  d.HorzResolution = GetI16(p + 8), d.VertResolution = GetI16(p + 10);
  d.PropPlotSubstance = GetI16(p + 12);
  GetBytes(p + 14, d.AutoRescale);
  d.WhiteBackground = GetI16(p + 18);
  GetI16s(p + 20, d.ScaleColor), GetI16s(p + 28, d.ScaleStyle);
  GetI16s(p + 36, d.ScaleFont), GetI16s(p + 44, d.ScaleSize);
  d.BorderColor = GetI16(p + 52);
  d.ThickBorder = p[54];
  d.Reserved55 = GetI16(p + 55);
  d.MajorTickLength = GetI16(p + 57), d.MinorTickLength = GetI16(p + 59);
  d.GridKind = GetI16(p + 61), d.GridColor = GetI16(p + 63);
  d.ToolBarLeft = GetI16(p + 65), d.ToolBarTop = GetI16(p + 67);
  d.PropPlotOptions = p[69];
  d.BandLegend = p[74], d.ToolBarVisible = p[75];
  GetBytes(p + 76, d.Reserved76);
  GetBytes(p + 79, d.Reserved79);
  d.Reserved334 = GetI32(p + 334);
  GetBytes(p + 338, d.View3D);
  d.WindowHeight = GetI16(p + 354), d.WindowWidth = GetI16(p + 356);
  d.UpperXOffset = GetI16(p + 358);
  GetI16s(p + 360, d.Reserved360);
  d.RightYOffset = GetI16(p + 364);
  GetI32s(p + 366, d.TrackBars);
  return d;
}

// Finds what will be cut without encoding anything: a text is told when its whole stored form is
// longer than the room, so a name of exactly 30 stored bytes is not. The rooms are the constants
// the encoders use, so the two stay in step. The list runs title, curve names, texts, and is empty
// when everything fits.
std::vector<std::string> PlotTextsCut(const TMPR& plot) {
  std::vector<std::string> cut;
  const auto note = [&](const std::string& text, std::size_t room, const std::string& told) {
    // Curves of one plot share their x name: each is told once.
    if (StoredText(text).size() > room && std::find(cut.begin(), cut.end(), told) == cut.end())
      cut.push_back(told);
  };
  const std::string name = "plot " + plot.Title;
  note(plot.Title, kTextField, name);
  for (const TPlotCurve& c : plot.Curves)
    for (const std::string* field : {&c.XName, &c.YName, &c.ZName, &c.ColorName})
      note(*field, kNameField, name + ": " + *field);
  for (const TPlotTextItem& t : plot.TextItems) note(t.Text, kTextField, name + ": " + t.Text);
  return cut;
}

}  // namespace kyv
