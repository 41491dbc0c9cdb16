#pragma once
// The frame algorithms of the read thread: they complete each B/C package in
// place (line pairs put in order, colour flash taken out, colour persisted
// from frame to frame) and, once a frame's packages are all there, append it
// with its 32-byte header to the acquisition cine of the scanned image. A
// small holder keeps the current algorithm and swaps it on command.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pal/HMonotonicClock.h"

class HFrameRateLimiter;
class HWidesweepProgPc;

constexpr int32_t PREPROC_HEADER_BYTES = 32;
constexpr int32_t PREPROC_LINE_BYTES = 512;
constexpr int32_t PREPROC_MAX_LINES = 256;
// One 800 x 480 picture with its header.
constexpr int32_t PREPROC_DISPLAY_SLOT_BYTES = 384000 + PREPROC_HEADER_BYTES;
// Display frames kept for one group; a group never asks for more.
constexpr int32_t PREPROC_DISPLAY_SLOTS = 8;

struct HFlashSettings {
  int32_t countThreshold = 0;  // T
  int32_t width = 10;          // N, taken in 10..235 so the searches stay in the histogram
  int32_t offset = 0;          // K
  int32_t neighbours = 9;      // Q
};

// Puts the interleaved line pairs of a frame (L lines of 512 bytes holding P
// samples) in order. The lines are read from a copy: moved in place, later
// sources would be overwritten before they are read.
void ReorderLinePairs(uint8_t* data, int32_t lines, int32_t samples);

// Takes the flash out of a colour part of C x Pc samples (byte pairs with Pc
// up to 256, single bytes above). mask: C x Pc bytes of work space.
void SuppressColourFlash(uint8_t* colour, int32_t lines, int32_t samples, bool powerMode,
                         const HFlashSettings& settings, uint8_t* mask);

// Colour persistence of the current colour part against the stored one;
// sign: C x Pc bytes carried from frame to frame.
void PersistColour(uint8_t* current, uint8_t* stored, uint8_t* sign, int32_t weight, const uint8_t* table,
                   bool powerMode, int32_t lines, int32_t samples);

class HSpatialCompounder;

// Told of every frame written to the cine; true asks the save thread to run.
class HFrameNotifier {
 public:
  virtual ~HFrameNotifier() = default;
  virtual bool Notify(int32_t frameIndex, int32_t a, int32_t b) = 0;
};

class HImgPreProcAlgmS {
 public:
  static constexpr size_t kPreviousColourBytes = 768000;
  static constexpr size_t kWorkMapBytes = 131072;

  HImgPreProcAlgmS();
  virtual ~HImgPreProcAlgmS();
  // 0 B/C, 1 wide view, 2 one-key capture.
  virtual int32_t GetKind() const = 0;
  // data: the frame's lines, with the header's 32 bytes in front of them.
  // True when a frame went to the cine.
  virtual bool PreProcess(uint8_t* data, const uint8_t* header, int32_t counter, bool colour) = 0;
  virtual void Reset();
  // Takes raw 16-bit lines (8 bytes into raw) into the line buffer and, with
  // flag, the colour estimates into the maps. False when raw is short.
  virtual bool CopyRawLines(uint8_t* header, const uint8_t* raw, size_t rawBytes, bool flag);
  // Keeps a header and an 800 x 480 picture at the group counter's slot;
  // false when the group has no slot left.
  virtual bool StoreDisplayFrame(const uint8_t* header, const uint8_t* pixels);

  void SetNotifier(HFrameNotifier* notifier) { m_notifier = notifier; }
  int32_t GroupCounter() const { return m_groupCounter; }
  const uint8_t* LineBuffer() const { return m_lines.data(); }
  const uint8_t* Map(int32_t n) const { return m_maps[static_cast<size_t>(n)].data(); }
  const uint8_t* DisplaySlot(int32_t n) const;

 protected:
  void AssembleFrame(const uint8_t* header, uint8_t* data, int32_t counter, bool colour);
  bool WriteFrameIfComplete(const uint8_t* header, bool colour);
  bool WriteFrameIfComplete(const uint8_t* header, bool colour, int32_t groupSize);
  void RestartGroup() { m_groupCounter = 0; }
  void WriteFrameToCine(bool colour, const uint8_t* header, int32_t groupSize, int32_t imageId);
  // The bytes of the record WriteFrameToCine writes for this header.
  static int32_t RecordBytes(bool colour, const uint8_t* header, int32_t groupSize);
  // Scan mode 3: the frame's B lines become the running compound of the
  // newest sub-frame of every steering angle. False while the first
  // sub-frames after a start only fill the sum.
  bool Compound(uint8_t* data, int32_t subFrame, int32_t counter);
  // The engine's image area of the image being scanned, whose compounding
  // tables apply; -1 when none is.
  static int32_t ScannedArea();

 private:
  std::vector<uint8_t> m_lines;
  std::vector<uint8_t> m_maps[3];
  uint8_t* m_frame = nullptr;
  int32_t m_groupCounter = 0;
  std::vector<uint8_t> m_previousColour;
  std::vector<uint8_t> m_flashMask;
  std::vector<uint8_t> m_signMap;
  HFrameNotifier* m_notifier = nullptr;
  std::vector<uint8_t> m_display;
  std::unique_ptr<HSpatialCompounder> m_compounder;
  std::vector<uint8_t> m_compoundPacked;
  // The frame counter at which the compound sum last started.
  int32_t m_compoundFrom = 0;
};

class HImgPreProcAlgmBC : public HImgPreProcAlgmS {
 public:
  int32_t GetKind() const override { return 0; }
  bool PreProcess(uint8_t* data, const uint8_t* header, int32_t counter, bool colour) override;
};

// The wide view's capture: frames are assembled as on the B/C road but go
// to the cine only at the capture rate, one frame a record, and only until
// the display cine (which the stitching fills) starts to overwrite; the
// progress goes out about every fiftieth of that cine and at its end.
class HImgPreProcAlgmWv : public HImgPreProcAlgmBC {
 public:
  explicit HImgPreProcAlgmWv(int32_t frameRate,
                             HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock());
  ~HImgPreProcAlgmWv() override;
  int32_t GetKind() const override { return 1; }
  bool PreProcess(uint8_t* data, const uint8_t* header, int32_t counter, bool colour) override;
  // Only the wide view's panorama starts over.
  void Reset() override;
  int32_t FrameRate() const { return m_frameRate; }
  int32_t Captured() const { return m_captured; }

 private:
  int32_t m_frameRate;
  HOperationSystem::HMonotonicClock& m_clock;
  int32_t m_total = 0;
  int32_t m_step = 1;
  int32_t m_captured = 0;
  std::unique_ptr<HWidesweepProgPc> m_progress;
  std::unique_ptr<HFrameRateLimiter> m_limiter;
};

// The one-key optimisation's capture: each frame's raw lines (L lines of
// 2 x P bytes, each followed by 8 bytes, after 8 bytes of their own) go
// into the capture buffer and the capture is marked done; nothing reaches
// the cine and the 2-D thread is not woken. Only lines wholly inside the
// frame's B part and the buffer are taken.
class HImgPreProcAlgmGlimtap : public HImgPreProcAlgmBC {
 public:
  int32_t GetKind() const override { return 2; }
  bool PreProcess(uint8_t* data, const uint8_t* header, int32_t counter, bool colour) override;
};

// The 16-byte package record a package processor hands over.
constexpr int32_t PACKAGE_RECORD_BYTES = 16;

class HPreProcAlgmHolder {
 public:
  HPreProcAlgmHolder();
  // Builds the frame header from the record and runs the algorithm.
  bool PreProcess(uint8_t* data, const uint8_t* record);
  void Reset(bool colour);
  void SetNotifier(HFrameNotifier* notifier);
  void UseWideView(int32_t frameRate);
  void UseGlimtap();
  void UseBC();
  HImgPreProcAlgmS& Algorithm() { return *m_algorithm; }
  bool Colour() const { return m_colour; }

  static void BuildHeader(const uint8_t* record, uint8_t* header);

 private:
  void Replace(std::unique_ptr<HImgPreProcAlgmS> next);
  bool m_colour = false;
  std::unique_ptr<HImgPreProcAlgmS> m_algorithm;
  int32_t m_calls = 0;
};
