// The JANAF procedure of the user library: cp, h and s of a gas from the
// records of "JANAF.DLP", served by the program itself.

#include "substances/basic/janaf/janaf.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/text_helpers.h"

namespace kyv {

namespace {

// Looks a gas up by name in a binary data file and evaluates its polynomials at one temperature.
// The entry point checks the call, presets the outputs to a not-written mark, and the reader
// replaces them only when a record matches and covers the temperature. The outcome travels through
// the file-wide message into the caller's text buffer, which also brought the name in.
constexpr double kR = 8.314;
constexpr double kNotWritten = -999;
constexpr int32_t kTextCapacity = 256;

std::string Message;
std::vector<unsigned char> Area;  // reused: a call allocates nothing once grown

// The doubles sit at odd byte offsets in a record (21, 29, 37), so they are copied out rather than
// read through a misaligned pointer.
double ReadDouble(const unsigned char* p) {
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Cuts at 255 characters so that the terminating zero fits in the caller's 256 bytes.
void SetText(char* text, const std::string& value) {
  const std::size_t n = std::min<std::size_t>(value.size(), kTextCapacity - 1);
  std::memcpy(text, value.data(), n);
  text[n] = '\0';
}

std::string Field4(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%4.0f", v);
  return buffer;
}

// Reads "JANAF.DLP" for `name` and evaluates it at `t`; the message of the
// call is left in Message.
void ReadJanafRecord(const std::string& name, double& cp, double& h, double& s, double t) {
  Message.clear();
  FILE* file = std::fopen("JANAF.DLP", "rb");
  int32_t offset = -1;
  long size = -1;
  // The last four bytes of the file hold the offset of the record area. After the seek, ftell
  // gives the position of that trailer, which is also where the records end.
  if (file && std::fseek(file, -4, SEEK_END) == 0 && (size = std::ftell(file)) >= 0 &&
      std::fread(&offset, sizeof offset, 1, file) == 1 && offset >= 0 && offset <= size &&
      std::fseek(file, offset, SEEK_SET) == 0) {
    // The record area, read once; the trailing offset is not a record.
    Area.resize(static_cast<std::size_t>(size - offset));
    if (!Area.empty() && std::fread(Area.data(), 1, Area.size(), file) != Area.size())
      Message = "Error while reading JANAF.DAT";
  } else {
    Message = "JANAF.DLP was not found or unreadable. ";
    if (file) std::fclose(file);
    return;
  }
  std::fclose(file);
  const std::string wanted = UpperCase(name);
  bool found = false;
  // A record is a length byte, 20 name bytes, two temperature limits and two sets of seven
  // coefficients: 1 + 20 + 16 + 112 = 149 bytes.
  for (std::size_t at = 0; at + kJanafRecordSize <= Area.size(); at += kJanafRecordSize) {
    const unsigned char* r = Area.data() + at;
    const std::size_t length = std::min<std::size_t>(r[0], 20);
    if (length != wanted.size() || std::memcmp(r + 1, wanted.data(), length) != 0) continue;
    found = true;
    const std::string recordName(reinterpret_cast<const char*>(r + 1), length);
    const double low = ReadDouble(r + 21), high = ReadDouble(r + 29);
    // Written as a negation so that a NaN temperature is turned away too.
    if (!(t >= low && t <= high)) {
      Message = "The data for " + recordName + " are valid for temperatures between " +
                Field4(low) + " and " + Field4(high) + " K";
      break;
    }
    double a[7];
    // 1000 K itself takes the set at byte 37; 999 K takes the one at byte 93.
    for (int i = 0; i < 7; ++i) a[i] = ReadDouble(r + (t >= 1000 ? 37 : 93) + 8 * i);
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
    cp = kR * (a[0] + a[1] * t + a[2] * t2 + a[3] * t3 + a[4] * t4);
    h = kR * t * (a[0] + a[1] * t / 2 + a[2] * t2 / 3 + a[3] * t3 / 4 + a[4] * t4 / 5) + kR * a[5];
    s = kR * (a[0] * std::log(t) + a[1] * t + a[2] * t2 / 2 + a[3] * t3 / 3 + a[4] * t4 / 4 + a[6]);
    break;
  }
  if (!found) Message = wanted + " was not found in the database.";
}

}  // namespace

void CallJanafProcedure(char* text, int32_t mode, const double* inputs, int32_t inputCount,
                        double* outputs, int32_t outputCount) {
  if (mode == -1) {
    SetText(text, "CALL JANAF('Substance',T:CP,H,S)");
    return;
  }
  if (inputCount != 1) {
    SetText(text, "Wrong number of inputs for JANAF.");
    return;
  }
  if (outputCount != 3) {
    SetText(text, "Wrong number of outputs for JANAF.");
    return;
  }
  // The name must be copied before the next line empties the buffer it arrived in.
  const std::string name(text);
  text[0] = '\0';
  double cp = kNotWritten, h = kNotWritten, s = kNotWritten;
  ReadJanafRecord(name, cp, h, s, inputs[0]);
  SetText(text, Message);
  outputs[0] = cp;
  outputs[1] = h;
  outputs[2] = s;
}

}  // namespace kyv
