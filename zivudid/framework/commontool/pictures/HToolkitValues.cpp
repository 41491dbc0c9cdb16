/*
 * Computes body surface areas, turns float lists into text and date-times into milliseconds and
 * back, builds names and cuts rectangles out of pictures. The functions are mostly independent;
 * the name makers share one process-wide counter and append through a common length limit. Bad
 * input is answered by the return value or by leaving the output alone.
 */
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {

// Atomic, so two threads never draw the same number; the first one used is 1.
std::atomic<int64_t> g_uniqueCounter{0};

// Reads a point as the decimal sign whatever the user's locale. uselocale affects this thread
// only, and the old locale must be put back. Text that is no number gives 0.
double ParseFloat(const std::string& text) {
  static locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  locale_t old = uselocale(c);
  double v = std::strtod(text.c_str(), nullptr);
  uselocale(old);
  return v;
}

}  // namespace

// Returns -1 for a negative weight or a species outside 0 to 4. Species 2 is linear: a converted
// weight of 50 gives 0.008 * 50 + 1.09 = 1.49.
float CalcBodySurfaceArea(float weight, int32_t weightUnit, int32_t species) {
  if (weight < 0 || species < 0 || species > 4) return -1;
  const double w = ConvertUnit(weightUnit, weight, 8000);
  switch (species) {
    case 0: return static_cast<float>(0.112 * std::pow(w, 0.67));
    case 1: return static_cast<float>(0.098 * std::pow(w, 0.67));
    case 2: return static_cast<float>(0.008 * w + 1.09);
    case 3: return static_cast<float>(0.14 * std::pow(w, 0.57));
    default: return static_cast<float>(0.085 * std::pow(w, 0.67));
  }
}

float CalcBodySurfaceAreaHW(float height, int32_t heightUnit, float weight, int32_t weightUnit, int32_t formula) {
  if (height < 0 || weight < 0 || (formula != 0 && formula != 1)) return -1;
  const double h = ConvertUnit(heightUnit, height, 3001);
  const double w = ConvertUnit(weightUnit, weight, 8000);
  const double k = formula == 1 ? 71.84 : 73.58;
  // With formula 1, a converted weight of 70 and height of 170 give about 1.81.
  return static_cast<float>(std::pow(w, 0.425) * std::pow(h, 0.725) / 10000 * k);
}

std::string FloatListToText(const std::vector<float>& values) {
  std::string s = IntToText(static_cast<int32_t>(values.size())) + ":";
  for (float v : values) s += FormatFloatString(v, 7) + ",";
  return s;
}

// Ignores the count before the colon and appends without clearing: "3:1.5,2," adds 1.5 and 2.
void TextToFloatList(const char* text, std::vector<float>& values) {
  if (!text) return;
  const char* colon = std::strchr(text, ':');
  if (!colon) return;
  std::stringstream in(std::string(colon + 1));
  std::string token;
  while (std::getline(in, token, ',')) {
    if (token.empty()) continue;
    values.push_back(static_cast<float>(ParseFloat(token)));
  }
}

int64_t DateTimeToMs(const HDateTime& dt) {
  // Widened before multiplying, as 25 days of milliseconds already exceed 32 bits.
  return static_cast<int64_t>(dt.date.DayNumber()) * 86400000 + dt.time.Milliseconds();
}

void MsToDateTime(int64_t ms, HDateTime& dt) {
  // For example, 90,000,000 gives day 1 and 3,600,000 ms.
  dt.date = HDate(static_cast<int32_t>(ms / 86400000));
  dt.time = HTime(static_cast<int32_t>(ms % 86400000));
}

std::string JoinNames(const char* first, const char* second, const char* third, char separator) {
  std::string out;
  // The third name leads and empty ones are skipped: A, B, C with a space give "C A B".
  for (const char* part : {third, first, second}) {
    if (!part || !*part) continue;
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

// The buffer needs 65 bytes: 64 characters and the terminator. Text beyond that is cut, then
// trailing dots are removed.
void AppendLimited(char* buffer, const char* text) {
  if (!buffer) return;
  size_t len = strnlen(buffer, 64);
  if (text && len < 64) {
    size_t add = std::min(std::strlen(text), 64 - len);
    std::memcpy(buffer + len, text, add);
    len += add;
  }
  buffer[len] = '\0';
  while (len > 0 && buffer[len - 1] == '.') buffer[--len] = '\0';
}

char* MakeUniqueName(char* buffer, const char* prefix, const HDateTime& now) {
  if (!buffer) return nullptr;
  // AppendLimited adds to what is there, so the buffer must start empty.
  buffer[0] = '\0';
  if (prefix) AppendLimited(buffer, prefix);
  char number[24];
  std::snprintf(number, sizeof number, "%ld", static_cast<long>(std::llabs(++g_uniqueCounter)));
  AppendLimited(buffer, number);
  AppendLimited(buffer, FormatDateTime(now, "%S%M%H%d%m%Y").c_str());
  return buffer;
}

HDateTime LocalDateTimeNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return HDateTime(HDate::HDateYMD(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                   HTime::HTimeHMS(tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59), 0));
}

char* MakeUniqueName(char* buffer, const char* prefix) { return MakeUniqueName(buffer, prefix, LocalDateTimeNow()); }

// The right and bottom edges are exclusive, and the rectangle is clipped: -5 to 20 becomes 20
// columns. The destination points into buffer, which must outlive it.
bool CropDIB(const HDIB& source, int32_t x0, int32_t y0, int32_t x1, int32_t y1, HDIB& destination,
             HLargeBuffer& buffer) {
  const int32_t bpp = source.GetBitCount() / 8;
  const int32_t w = source.GetWidth(), h = source.GetHeight();
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, w);
  y1 = std::min(y1, h);
  if (!source.GetBits() || bpp <= 0 || x1 <= x0 || y1 <= y0) return false;
  const int32_t cw = x1 - x0, ch = y1 - y0;
  const size_t rowBytes = static_cast<size_t>(cw) * static_cast<size_t>(bpp);
  auto* block = static_cast<uint8_t*>(AllocBuffer(buffer, rowBytes * static_cast<size_t>(ch)));
  if (!block) return false;
  buffer.inUse = 1;
  const size_t srcStride = static_cast<size_t>(w) * static_cast<size_t>(bpp);
  for (int32_t y = 0; y < ch; ++y)
    std::memcpy(block + static_cast<size_t>(y) * rowBytes,
                source.GetBits() + static_cast<size_t>(y0 + y) * srcStride + static_cast<size_t>(x0) * bpp, rowBytes);
  destination.SetBits(block);
  destination.SetWidth(cw);
  destination.SetHeight(ch);
  destination.SetBitCount(source.GetBitCount());
  return true;
}
