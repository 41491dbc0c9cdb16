#pragma once
// The 2-D thread's B/colour post-processors. The live one takes the newest
// frame of every active area from the acquisition cine, persists and
// scan-converts it, overlays colour, writes it back into the area's display
// cine and draws it; the cine one draws stored frames again for review.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "zivudid/application/UltraSys/Image/Algm/HBEnhanceProcessor.h"
#include "zivudid/application/UltraSys/Image/Algm/HCPhaseSmoothAlgm.h"
#include "zivudid/application/UltraSys/Image/PostProc/HBCDsc.h"
#include "zivudid/application/UltraSys/Image/PostProc/HBcAreaFrames.h"
#include "zivudid/component/ultrasys/src/algorithm/tools/HFrameRateLimiter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"

// How an area's colour flow is smoothed around the phase circle, as its
// block of 2-D post-processing switches (change kind 4, the front end's
// colour enhancement record) gives it: the first switch, then the vertical
// mean's repetitions and the kernel's level. Both are held to what the
// smoothing has (at most kMaxIterations repetitions, levels 0..9), so a
// record never makes a frame take longer than that.
struct HColourSmoothing {
  static constexpr int32_t kMaxIterations = 8;
  bool on = false;
  int32_t iterations = 0;
  int32_t level = 0;
  static HColourSmoothing Of(const HBeImgRecord& R);
};

class HImgPostProcAbstract : public HImgPostProcAlgmBC {
 public:
  explicit HImgPostProcAbstract(bool cine);
  ~HImgPostProcAbstract() override;
  // Persistence starts over, the frame clock restarts and the first three
  // pictures are not drawn.
  void Restart() override;
  // Draws a frozen area again from the record it keeps.
  void Redisplay(int32_t area) override;
  // This family keeps no lines: the request's byte count (its first word)
  // becomes -1.
  void CopyLines(intptr_t request) override;
  // The measurement tools' border searches: the points' image area is cut
  // out of the screen, the points moved into it, the border library called
  // and its results moved back. Points outside one active area, or no
  // library, leave the record as it was.
  void InitCardiacBorder(intptr_t record) override;
  void SearchCardiacApex(intptr_t record) override;
  void DetectCardiacBorder(intptr_t record) override;
  void InterpolateCardiacBorder(intptr_t record) override;
  void DetectImtBorder(intptr_t record) override;
  void InterpolateImtBorder(intptr_t record) override;

  bool FetchFrame(HBeImgRecord& R, int32_t area, int32_t cineKind, int32_t cineIndex, int32_t index);
  virtual void PostProcess(uint8_t* out1, uint8_t* out2, uint8_t* out3, HBeImgRecord& R, int32_t area) = 0;

  HBCDsc& Converter() { return m_dsc; }
  const HZoomRect& Zoom() const { return m_zoom; }
  int32_t Displays() const { return m_displays; }
  int32_t Rendered() const { return m_rendered; }
  // The frame number of the last frame fetched.
  int32_t LastFrameNumber() const { return m_lastFrameNumber.load(); }

  // How the area's records are laid out and read, from its record and the
  // front end's line counts.
  static HBcFrameGeometry Geometry(const HBeImgRecord& R, int32_t area);

 protected:
  HZoomInput ZoomInput(const HBeImgRecord& R) const;
  // Colour conversion and overlay with the area's lines.
  void ConvertColour(uint8_t* out1, uint8_t* out2, uint8_t* out3, HBeImgRecord& R, int32_t area);
  // Hands the picture converted with R to the renderer, into the window of
  // the area's own record and through its colours (R's without one): an
  // area reviewing another's cine is shown by its own maps. The area's twin
  // (kept by KeepTwin) goes to its window when it has one.
  void Render(const HBeImgRecord& R, int32_t area, bool area4, const HBeImgRecord* own = nullptr);
  // The converted picture before the colour goes over it, for the area's
  // twin window (nothing when the area has none).
  void KeepTwin(int32_t area);
  // The record the area's pictures are converted with: its own, or in
  // review that of the area whose cine it shows (null: none).
  HBeImgRecord* ConversionRecord(int32_t area, HBeImgRecord* own) const;
  // Two triggers in two windows: draws the window the last fetched frame
  // does not go to, from the frame its trigger last showed there.
  void RedisplayOtherTrigger(const HBeImgRecord& R, HBeImgRecord& S, int32_t area);
  // Copies the picture into the screen inside the area's rectangle.

  bool m_cine;
  std::vector<uint8_t> m_previousB;
  HBCDsc m_dsc;
  std::vector<uint8_t> m_fetched;
  HZoomRect m_zoom;
  // Read by other threads to follow the 2-D thread.
  std::atomic<int32_t> m_lastFrameNumber{0};
  int64_t m_startMs = 0;
  int32_t m_displays = 0;
  int32_t m_rendered = 0;
  int32_t m_storedLines = 0;
  std::array<std::vector<uint8_t>, 3> m_colour;
  std::vector<uint8_t> m_twin;
  // The enhancement library's road for the B lines.
  HBEnhanceProcessor m_enhancer;
};

class HImgPostProcAlgmRealBC : public HImgPostProcAbstract {
 public:
  HImgPostProcAlgmRealBC();
  // request: image id, then three words. True when an area below 4 was
  // processed.
  bool Process(const int32_t* request) override;
  void StartKeeping(const int32_t* request) override;
  bool Keep(const int32_t* request) override;
  void PostProcess(uint8_t* out1, uint8_t* out2, uint8_t* out3, HBeImgRecord& R, int32_t area) override;

 private:
  // The colour lines shown (power's when the record shows power) smoothed
  // in place around the phase circle inside the colour box, when the
  // record's switches ask; everything outside the box becomes 0.
  void SmoothColour(const HBeImgRecord& R, int32_t area);
  void WriteBack(const HBeImgRecord& R, int32_t area);
  void Display(const HBeImgRecord& R, int32_t area);

  std::array<HFrameRateLimiter, 8> m_limiters;
  bool m_area4 = false;
  bool m_keepOnly = false;  // Keep's pass: written back, not converted or drawn
  int32_t m_nextKept = 0;   // the acquired frame Keep takes next
  std::vector<uint8_t> m_work;
  // The last frame's lines as converted and written back: the work copy, or
  // the area's own lines when nothing changed them.
  uint8_t* m_processed = nullptr;
  std::vector<uint8_t> m_enhance;
  std::vector<uint8_t> m_record;  // the frame written back, refilled every frame
  HCPhaseSmoothAlgm m_phaseSmooth;
};

class HImgPostProcAlgmCineBC : public HImgPostProcAbstract {
 public:
  HImgPostProcAlgmCineBC();
  // request: image id, frame index, two words, area id. Always true.
  bool Process(const int32_t* request) override;
  void PostProcess(uint8_t* out1, uint8_t* out2, uint8_t* out3, HBeImgRecord& R, int32_t area) override;

 private:
  void ConvertStored(HBeImgRecord& R, int32_t area);
  std::vector<uint8_t> m_work;
};
