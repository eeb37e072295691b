// Reads and writes the stored defaults "KYV.DFT" (and "KYV_DFLT.DVI"): start-up
// applies them, the Store buttons of the dialogs rewrite the file.

#include "core/defaults_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "core/app_state.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/startup_state.h"
#include "core/text_codec.h"

namespace kyv {

TDefaultsFileState DefaultsFile;

namespace {

constexpr Extended kPi = 3.14159265358979323846264338327950288L;

// Room of the units text in a default-variable entry.
constexpr std::size_t kUnitsRoom = 30;
constexpr std::size_t kDviHeaderSize = 11;
constexpr std::size_t kDviBodySize = 26 * TDefaultVarInfo::kStoredSize;

// Initial integration settings for files that carry none.
void SetInitialIntegrationDefaults(TOptions& o) {
  o.StoredCheckInterval = 5;
  o.StoredMinStepFraction = 0.0005L;
  o.StoredMaxStepFraction = 0.02L;
  o.StoredReduceThreshold = 0.001L;
  o.StoredIncreaseThreshold = 1E-5L;
  o.StoredStepFraction = -0.004L;  // negative: variable step
}

std::string ProgramFile(const char* name) {
  std::string path = AppState.ProgramDir + "/" + name;
  std::string found = FindFileNoCase(path);
  return found.empty() ? path : found;
}

bool StopWithMessage560() {
  ClearError();
  Err.CalcErrorCode = kErrDefaultsFile;
  ShowMessageBox(GetMessageText(kErrDefaultsFile), 0, true);
  Err.CalcErrorCode = kErrDefaultsFile;
  return false;
}

// The layout of versions 0 to 2: 17 bytes, moved to their new offsets.
void ConvertOldOptions(uint8_t version, std::string_view old) {
  TOptionBytes b = EncodeOptions(TOptions{});
  auto o = [&](int i) { return static_cast<uint8_t>(old[i]); };
  b[0] = version;
  for (int i = 0; i <= 6; ++i) b[1 + i] = o(i);
  b[8] = o(7), b[9] = o(8);
  b[10] = o(9), b[11] = o(10);
  b[12] = o(11), b[13] = o(12);
  for (int i = 13; i <= 15; ++i) b[1 + i] = o(i);
  b[18] = 0;
  int16_t size = GetI16(&b[10]);
  if (size >= 1000)
    while (size > 1000) size = static_cast<int16_t>(size - 1000);
  PutI16(&b[10], size);
  b[17] = 1;
  b[19] = b[20] = 0;
  for (int i = 21; i <= 24; ++i) b[i] = 1;
  for (int at : {25, 27, 31, 154, 156}) PutI16(&b[at], 0);
  DefaultOptions = DecodeOptions(b);
  ApplyOptionDefaults();
}

// Files before version 6 kept the display entries in older forms.
void DeriveOldDisplayEntries(TOptions& o) {
  auto& t = o.SyntaxColorTable;
  switch (o.TypedTextBlue) {
    case 0: t[2] = t[3] = t[4] = t[5] = 0; break;
    case 1: t[2] = 1, t[3] = 2, t[4] = t[5] = 0; break;
    case 2: t[2] = 1, t[3] = 2, t[4] = t[5] = 1; break;
    case 3: t[2] = 1, t[3] = 2, t[4] = t[5] = 2; break;
    default: break;
  }
  o.PrintEnteredTableStyle = 0;
  o.PrintCalculatedTableStyle = 2;
  switch (o.OldPrintedComments) {
    case 1:
    case 2: t[6] = 2, t[7] = 1; break;
    default: t[6] = t[7] = 0; break;
  }
  t[8] = t[10] = 0;
  switch (o.OldTableHighlight) {
    case 0: t[9] = t[11] = 0; break;
    case 1: t[9] = 0, t[11] = 1; break;
    case 2: t[9] = t[11] = 1; break;
    case 3: t[9] = 0, t[11] = 2; break;
    default: break;
  }
}

bool CanOpenReadWrite(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR);
  if (fd < 0) return false;
  ::close(fd);
  // Files are replaced through a temporary file beside them, so the folder
  // itself must take new files.
  return ::access(AppState.ProgramDir.c_str(), W_OK) == 0;
}

// The five choices that both unit records begin with, one byte each.
void WriteUnitChoices(TByteWriter& w, const TUnitSystem& u) {
  w.U8(u.English);
  w.U8(u.Molar);
  w.U8(u.AbsTemperature);
  w.U8(u.PressureCode);
  w.U8(u.Radians);
}

void ReadUnitChoices(TByteReader& r, TUnitSystem& u) {
  u.English = r.U8();
  u.Molar = r.U8();
  u.AbsTemperature = r.U8();
  u.PressureCode = r.U8();
  u.Radians = r.U8();
}

}  // namespace

// ---- Records ------------------------------------------------------------

void WriteUnitSystem(TByteWriter& w, const TUnitSystem& u) {
  WriteUnitChoices(w, u);
  w.Ext(u.AngleFactor);
}

TUnitSystem ReadUnitSystem(TByteReader& r) {
  TUnitSystem u;
  ReadUnitChoices(r, u);
  r.Ext();
  CompleteOldUnitRecord(u);
  return u;
}

void WriteUnitBlock(TByteWriter& w, const TUnitSystem& u) {
  WriteUnitChoices(w, u);
  w.U8(u.KJ);
  w.Ext(u.AngleFactor);
  for (std::size_t k = 0; k < u.Reserved.size(); ++k) w.I16(0);
}

TUnitSystem ReadUnitBlock(TByteReader& r) {
  TUnitSystem u;
  ReadUnitChoices(r, u);
  u.KJ = r.U8();
  u.AngleFactor = r.Ext();
  for (uint16_t& word : u.Reserved) word = static_cast<uint16_t>(r.I16());
  return u;
}

void ReadDefaultsUnitBlock(TByteReader& r, uint8_t version, TUnitSystem& u) {
  if (version >= 13)
    u = ReadUnitBlock(r);
  else
    CompleteOldUnitRecord(u);
  u.AngleFactor = u.Radians ? 1 : kDegreeAngleFactor;
}

void WriteStopCriteria(TByteWriter& w, const TStopCriteria& s) {
  w.Ext(s.RelativeResidual);
  w.Ext(s.ChangeInVariables);
  w.I32(s.MaxIterations);
  w.I32(s.MaxTimeSeconds);
}

TStopCriteria ReadStopCriteria(TByteReader& r) {
  TStopCriteria s;
  s.RelativeResidual = r.Ext();
  s.ChangeInVariables = r.Ext();
  s.MaxIterations = r.I32();
  s.MaxTimeSeconds = r.I32();
  return s;
}

void WriteDefaultVarInfo(TByteWriter& w, const TDefaultVarInfoTable& t) {
  for (const auto& e : t) {
    w.Ext(e.Guess);
    w.Ext(e.Lower);
    w.Ext(e.Upper);
    w.U8(e.DisplayStyle);
    w.I16(e.Digits);
    w.ShortString(StoredFieldBytes(e.Units, kUnitsRoom), kUnitsRoom);
  }
}

TDefaultVarInfoTable ReadDefaultVarInfo(TByteReader& r) {
  TDefaultVarInfoTable t;
  for (auto& e : t) {
    e.Guess = r.Ext();
    e.Lower = r.Ext();
    e.Upper = r.Ext();
    e.DisplayStyle = r.U8();
    e.Digits = r.I16();
    e.Units = Cp1252ToUtf8(r.ShortString(kUnitsRoom));
  }
  return t;
}

// ---- Stock values -------------------------------------------------------

void ApplyOptionDefaults() {
  TOptions& o = DefaultOptions;
  o.PlotWidth = 300;
  o.PlotHeight = 200;
  o.PlotLeft = 90;
  o.PlotTop = 30;
  o.PlotTextAttr.fill(0);
  o.PlotTextStyle.fill(0);
  o.PlotTextFont.fill(0);
  o.PlotTextSize.fill(10);
  o.PlotValueA = 0;
  o.ThickBorder = 0;
  o.Gridlines = -1;
  o.PlotValueB = 9;
  o.MajorTickSize = 5;
  o.MinorTickSize = 3;
  o.PrintInColor = 0;
  o.HideSpeedbar = 0;
  o.ComplexMode = 0;
  o.ImaginaryJ = 0;
  o.Spare[148] = 0;
  o.CopyInColor = 0;
  o.CopyAs = 2;
  o.Spare[151] = 0;
  o.AutoCheckUnits = 1;
  o.Spare[153] = 0;
  o.ClipboardResolution = 0;
  o.AutosaveMinutes = 0;
  std::memset(&o.Spare[164], 0, 10);
  std::memset(&o.Spare[184], 0, 70);
}

// A fresh installation: SI units (C, kPa, mass basis, degrees); the stop
// criteria of TStopCriteria (relative residuals 1E-6, change 1E-9, 250
// iterations, one hour); every letter guesses 1 between infinite limits in
// the automatic style without units; the option defaults below; the folder
// flag clear so that start-up probes the folder itself; no start-up message.
void SetStockDefaults() {
  DefaultUnitSystem = TUnitSystem{};
  DefaultUnitSystem.AngleFactor = kPi / 180;
  DefaultStopCriteria = TStopCriteria{};
  StoredDefaultVarInfo = TDefaultVarInfoTable{};

  DefaultOptions = TOptions{};
  ApplyOptionDefaults();
  SetInitialIntegrationDefaults(DefaultOptions);
  TOptions& o = DefaultOptions;
  o.HideSolutionAfterChange = 1;
  o.UseArraysWindow = 1;
  o.ShowLocalValues = 1;
  o.ShowSubscripts = 1;
  o.DisplayWarnings = 1;
  o.WordWrap = 1;
  o.ShowLineBreaks = 1;
  o.PrintIndentLines = 1;
  o.RecentFileCount = 8;
  o.SyntaxColorTable[2] = 1;  // comments of type 1 in blue, type 2 in red, plain
  o.SyntaxColorTable[3] = 2;
  o.SyntaxColorTable[9] = 1;  // calculated table values in blue
  o.PrintCalculatedTableStyle = 2;  // printed calculated values in italics
  o.CopyInColor = 1;
  o.AutosaveMinutes = 10;

  AppState.FolderWritable = false;
  DefaultsFile.StartupMessage = TStartupMessage{};
}

// ---- The file -----------------------------------------------------------

std::string EncodeDefaultsFile() {
  TByteWriter w;
  WriteUnitSystem(w, DefaultUnitSystem);
  WriteStopCriteria(w, DefaultStopCriteria);
  WriteDefaultVarInfo(w, StoredDefaultVarInfo);
  w.U8(kDefaultsFileVersion);
  WriteUnitBlock(w, DefaultUnitSystem);
  TOptionBytes options = EncodeOptions(DefaultOptions);
  w.Raw(std::string_view(reinterpret_cast<const char*>(options.data()), options.size()));
  w.U8(0);  // reserved
  w.U8(AppState.FolderWritable ? 1 : 0);
  w.I16(DefaultsFile.StartupMessage.Count);
  for (int16_t id : DefaultsFile.StartupMessage.Ids) w.I16(id);
  return w.Bytes();
}

bool WriteDefaultsFile() {
  std::string bytes = EncodeDefaultsFile();
  // Written beside the old file and renamed over it: a failed write must not
  // leave a file that stops every later start.
  if (!WriteFileAtomically(ProgramFile(kDefaultsFileName), bytes)) {
    ShowIOErrorMessage(IOResultFromErrno(errno));
    return false;
  }
  return true;
}

namespace {

bool DefaultsAreNumbers() {
  const TOptions& o = DefaultOptions;
  TIntegrationSettings stored;
  stored.MaxStepsReciprocal = o.StoredMinStepFraction;
  stored.MinStepsReciprocal = o.StoredMaxStepFraction;
  stored.ReduceAbove = o.StoredReduceThreshold;
  stored.IncreaseBelow = o.StoredIncreaseThreshold;
  stored.FixedStep = o.StoredStepFraction;
  return StopCriteriaUsable(DefaultStopCriteria) && IntegrationSettingsUsable(stored);
}

}  // namespace

bool ReadDefaultsFile() {
  std::string path = FindFileNoCase(AppState.ProgramDir + "/" + kDefaultsFileName);
  std::string bytes;
  if (path.empty() || !ReadWholeFile(path, bytes)) return StopWithMessage560();

  TByteReader r(bytes);
  DefaultUnitSystem = ReadUnitSystem(r);
  DefaultStopCriteria = ReadStopCriteria(r);
  StoredDefaultVarInfo = ReadDefaultVarInfo(r);
  const uint8_t v = r.U8();
  DefaultsFile.VersionRead = v;
  ReadDefaultsUnitBlock(r, v, DefaultUnitSystem);

  TOptionBytes raw = EncodeOptions(TOptions{});
  if (v <= 2) {
    std::string_view old = r.Raw(17);
    if (!r.Ok()) return StopWithMessage560();
    ConvertOldOptions(v, old);
  } else if (v <= 4) {
    std::string_view first = r.Raw(33);
    if (!r.Ok()) return StopWithMessage560();
    std::memcpy(raw.data(), first.data(), first.size());
    DefaultOptions = DecodeOptions(raw);
    ApplyOptionDefaults();
  } else {
    std::string_view all = r.Raw(TOptions::kStoredSize);
    if (!r.Ok()) return StopWithMessage560();
    std::memcpy(raw.data(), all.data(), all.size());
    DefaultOptions = DecodeOptions(raw);
  }

  r.U8();  // reserved
  if (v <= 2) {
    uint8_t f = r.U8();
    AppState.FolderWritable = f == 1 || f == 3;
    DefaultsFile.StartupMessage = TStartupMessage{};
  } else {
    AppState.FolderWritable = r.U8() != 0;
    DefaultsFile.StartupMessage.Count = r.I16();
    for (auto& id : DefaultsFile.StartupMessage.Ids) id = r.I16();
  }
  if (!r.Ok()) return StopWithMessage560();

  // Old files predate the integration settings; giving the stored copy the
  // initial values too keeps a later Store from writing the old bytes back
  // as integration defaults.
  if (v < 9) {
    SetInitialIntegrationDefaults(DefaultOptions);
    if (DefaultStopCriteria.ChangeInVariables > 1E-9L) DefaultStopCriteria.ChangeInVariables = 1E-9L;
  }
  // A damaged file can hold any bytes: stop criteria or integration
  // settings the solvers cannot work with would stop or wreck every solve,
  // so the file counts as corrupted.
  if (!DefaultsAreNumbers()) return StopWithMessage560();
  // The extrapolation switch is not restored: it starts off in every run.
  IntegrationSettings.StepCheckInterval = DefaultOptions.StoredCheckInterval;
  IntegrationSettings.MaxStepsReciprocal = DefaultOptions.StoredMinStepFraction;
  IntegrationSettings.MinStepsReciprocal = DefaultOptions.StoredMaxStepFraction;
  IntegrationSettings.ReduceAbove = DefaultOptions.StoredReduceThreshold;
  IntegrationSettings.IncreaseBelow = DefaultOptions.StoredIncreaseThreshold;
  IntegrationSettings.FixedStep = DefaultOptions.StoredStepFraction;

  if (v < 4)
    for (auto& e : StoredDefaultVarInfo) e.DisplayStyle = 3;

  if (DefaultsFile.ApplyStoredDefaults) {
    UnitSystem = DefaultUnitSystem;
    StopCriteria = DefaultStopCriteria;
    DefaultVarInfoTable = StoredDefaultVarInfo;
    Options = DefaultOptions;
    CreateDisplayFonts();
  }

  if (!AppState.FolderWritable) AppState.FolderWritable = CanOpenReadWrite(path);

  Chars.ImaginaryUnit = Options.ImaginaryJ ? 'j' : 'i';
  Chars.PolarAngleChar = '<';
  Options.SyntaxColorTable[2] = 1;
  Options.SyntaxColorTable[3] = 2;

  if (v < 6) DeriveOldDisplayEntries(Options);
  if (v < 10) Options.AutosaveMinutes = 10;
  if (v < 11) Options.AutoCheckUnits = 1;
  if (v < 12) Options.ShowLocalValues = 1;
  return true;
}

void ReadDefaultVarInfoFile() {
  DefaultsFile.DefaultVarInfoFileName = AppState.ProgramDir + "/" + kDefaultVarInfoFileName;
  std::string path = FindFileNoCase(DefaultsFile.DefaultVarInfoFileName);
  if (path.empty()) return;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    ShowIOErrorMessage(IOResultFromErrno(errno));
    return;
  }
  // The header's text is not checked; a damaged body leaves the current
  // information as it was rather than half replaced.
  TDefaultVarInfoTable table;
  if (!DecodeDefaultVarInfoFile(bytes, table)) {
    Err.MessageArgs[0] = path;
    ShowMessageBox(GetMessageText(kMsgBadDviFile), 0, true);
    return;
  }
  DefaultVarInfoTable = table;
}

bool DecodeDefaultVarInfoFile(std::string_view bytes, TDefaultVarInfoTable& table) {
  if (bytes.size() < kDviHeaderSize + kDviBodySize) return false;
  for (std::size_t entry = 0; entry < 26; ++entry) {
    const std::size_t at = kDviHeaderSize + entry * TDefaultVarInfo::kStoredSize;
    const auto style = static_cast<uint8_t>(bytes[at + 30]);
    const int digits =
        static_cast<uint8_t>(bytes[at + 31]) | (static_cast<uint8_t>(bytes[at + 32]) << 8);
    const auto unitsLength = static_cast<uint8_t>(bytes[at + 33]);
    if (style > 3 || digits > 9 || unitsLength > kUnitsRoom) return false;
  }
  TByteReader r(bytes);
  r.Raw(kDviHeaderSize);
  table = ReadDefaultVarInfo(r);
  return true;
}

int32_t IOResultFromErrno(int error) {
  switch (error) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 101;
    case EIO: return 100;
    default: return error > 0 ? error : 100;
  }
}

}  // namespace kyv
