#pragma once
// Routines the imaging steps share: the last stage of the 2-D display path
// (orienting the 800 x 480 picture and copying it into the display surface),
// the transform and filter kernels of the Zivudid and M processing, a
// stopwatch with a timing log and the engine's data-file helpers. None keeps
// state between calls except where said.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pal/HLock.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"

namespace HImgTools {

constexpr int32_t kImageWidth = 800;
constexpr int32_t kImageHeight = 480;
constexpr int32_t kImagePixels = kImageWidth * kImageHeight;

inline int32_t RectWidth(const HImgRect& r) { return r.right - r.left; }
inline int32_t RectHeight(const HImgRect& r) { return r.bottom - r.top; }

// The shared display-image mailbox: the newest oriented picture for a reader
// outside the imaging threads (a screen mirror). The block is the process's
// own; the ready byte hands it over: a reader takes the pixels and empties it.
class HDisplayImageMailbox {
 public:
  static HDisplayImageMailbox& GetInstance();
  // Copies count pixels in when the block is empty; false when a reader has
  // not taken the previous picture yet, or count does not fit.
  bool Offer(const uint32_t* pixels, int32_t count);
  // Empties the block and announces the picture size.
  void SetSize(int32_t width, int32_t height);
  // The reader's side: the waiting picture (and empties the block); false
  // when there is none.
  bool Take(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height);
  bool IsReady();

  // 16 MiB of pixels after the 16-byte head.
  static constexpr int32_t kMaxBytes = 16777252 - 16;

 private:
  HOperationSystem::HLock m_lock;
  bool m_ready = false;
  int32_t m_bytes = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  std::vector<uint32_t> m_pixels;
};

// The eight placements of the picture: unchanged, half turn, upside down,
// mirrored, and the central 480 x 480 square turned by a quarter to the left
// (Q1, Q2) or right (Q3, Q4) of the destination.
enum class HOrientation { I, R, V, H, Q1, Q2, Q3, Q4 };
// flagA and flagB are the picture's two display flags; the whole part of
// orientation picks the column (1, 3, 4, anything else).
HOrientation OrientationOf(bool flagA, bool flagB, float orientation);

// The display object: orients a picture and writes it into surface 1 of the
// image tool. Created on first use; it sizes the display-image mailbox.
class HImgDisplayOutput {
 public:
  static HImgDisplayOutput& GetInstance();

  // index: 800 x 480 bytes read through table (256 colours), or null when
  // table is itself an 800 x 480 picture. The M-mode and layout flags of the
  // callers are not used.
  void ShowImage(const uint8_t* index, const HImgRect& source, const HImgRect& destination, const uint32_t* table,
                 int32_t sourceStride, bool flagA, bool flagB, float orientation);
  // Fills destination (800 x 480) by the orientation; pixels outside a
  // quarter-turned square keep what they had. The result is offered to the
  // display-image mailbox.
  static void Orient(uint32_t* destination, const uint8_t* index, const uint32_t* tableOrImage, bool flagA, bool flagB,
                     float orientation);
  // Rescales image (an 800 x 480 buffer) in place when the rectangles
  // differ, then copies it into surface 1. A failed lock copies nothing.
  void WriteToSurface(uint32_t* image, const HImgRect& destination, int32_t sourceStride, const HImgRect& source);
  // Copies the rect's rows from the start of source (stride in pixels) to
  // destination (pitch in pixels); false, copying nothing, when the rect is
  // wider than the source's rows.
  static bool CopyRows(const uint32_t* source, uint32_t* destination, int32_t pitch, const HImgRect& rect,
                       int32_t sourceStride);
  // Colour-table and gray pixels, consumed row after row without a stride;
  // each pixel's fourth byte stays.
  void DrawIndexed(const uint8_t* index, const uint32_t* table, const HImgRect& rect);
  void DrawGrey(const uint8_t* grey, const HImgRect& rect);
  void DrawRgb(const uint32_t* image, const HImgRect& rect, int32_t sourceStride);

 private:
  HImgDisplayOutput();
  // Both belong to the 2-D thread, the one caller of the display path.
  std::vector<uint32_t> m_work;
  std::vector<uint32_t> m_stretch;
};

// values[i] := i with its low 8 bits reversed, for i < count (at most 256).
void BitReverseTable(int32_t* values, int32_t count);
// cos[k-1] = cos(2*pi*k/n), sin[k-1] = -sin(2*pi*k/n) for k = 1 .. n/2 - 1,
// in single precision; nothing for n < 4.
void TwiddleTable(float* cosTable, float* sinTable, int32_t n);
// The same twiddles in Q11 (2048 = 1.0), for FftFixed.
void TwiddleTableFixed(int32_t* cosTable, int32_t* sinTable, int32_t n);
// In-place radix-2 forward transform (kernel e^(-2*pi*i*kn/N)) of
// n = 2^stages points already in bit-reversed order. Answers n.
int32_t Fft(double* re, double* im, const float* cosTable, const float* sinTable, int32_t stages, int32_t n);
// The same over 32-bit values with Q11 twiddles; each product is formed in
// 64 bits and shifted right by 11 before the additions.
int32_t FftFixed(int32_t* re, int32_t* im, const int32_t* cosTable, const int32_t* sinTable, int32_t stages,
                 int32_t n);

// Direct-form-I second-order section; in and out may be the same array.
struct HBiquadState {
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;  // in[-1], in[-2], out[-1], out[-2]
};
// a = {a0 (unused), a1, a2}, b = {b0, b1, b2}.
void Biquad(const float* in, float* out, const float* a, const float* b, HBiquadState* state, int32_t count);
struct HBiquadStateFixed {
  int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};
// Q11 coefficients; each product shifted right by 11 on its own.
void BiquadFixed(const int32_t* in, int32_t* out, const int32_t* a, const int32_t* b, HBiquadStateFixed* state,
                 int32_t count);

// Resampling positions: x = (total / count) * i, split into whole part and
// fraction.
void PositionTable(float* fraction, int32_t* index, float total, int32_t count);
// Width of bin i when bins are scale wide.
uint32_t BinWidth(float scale, int32_t i);

struct HToolPoint {
  int32_t x = 0, y = 0;
  bool operator==(const HToolPoint&) const = default;
};
// The integer points from p1 to p2 inclusive (max(|dx|, |dy|) + 1 of them).
std::vector<HToolPoint> LinePoints(HToolPoint p1, HToolPoint p2);

// The 64-bit product shifted right, low 32 bits.
int32_t MulShift(int32_t a, int32_t b, int32_t shift);
// Signed distance of two 16-bit sequence numbers, counting a wrap of the
// counter within 200 as a small step.
int32_t SeqDistance(int32_t a, int32_t b);
// Group 1..3 and factor 1, 2, 4 to the scale codes 1 .. 256; else 0.
int32_t ScaleCode(int32_t group, int32_t factor);

// A plain clock over the program's clock (microsecond counts).
class HPerfClock {
 public:
  HPerfClock();
  int64_t NowMs() const;
  int64_t start = 0;
  int64_t stop = 0;
  int64_t frequency = 0;
};

// A stopwatch that appends its elapsed milliseconds to
// "<BaseTempDir><name>.txt".
class HTimeLog {
 public:
  explicit HTimeLog(const char* name);
  ~HTimeLog();
  HTimeLog(const HTimeLog&) = delete;
  HTimeLog& operator=(const HTimeLog&) = delete;

  void Start();
  // -1 when never started; else microseconds up to now.
  int32_t ElapsedUs();
  // ElapsedUs, and its milliseconds appended to the log as "%.3f\n".
  int32_t StopAndLog();
  bool HasLog() const { return m_log != nullptr; }

 private:
  int64_t m_start = 0;
  int64_t m_stop = 0;
  int64_t m_frequency = 0;
  char m_name[81] = {};
  std::FILE* m_log = nullptr;
  bool m_stopped = false;
};

// Files of the "ImgSimData" folder. A missing file prints "<path> open
// failed" and leaves the buffer as it was.
void ReadDataFile(const char* name, void* buffer, int32_t bytes);
// Reads block c of the file, c a counter shared by every file: past the end
// it starts again at block 0.
void ReadNextBlock(const char* name, void* buffer, int32_t bytes);
void ResetNextBlock();
// Writes bytes in one piece; false when the file cannot be created.
bool WriteFile(const char* path, const void* data, int32_t bytes, bool binary);
bool WriteStreamFile(const char* path, const void* data, int32_t bytes);

// The program file's folder, with its trailing separator.
std::string ModuleDirectory();
// UTC year, month, day, hour and minute without separators or leading zeros.
std::string TimeStamp(int64_t unixSeconds);
std::string TimeStamp();
// Copies count 8-byte units, large blocks past the cache.
void StreamCopy(void* destination, const void* source, int64_t count);

}  // namespace HImgTools
