#pragma once
// Anatomical M beside B: one B image with the anatomical M strip (the M
// trace taken along lines placed freely on the B picture) and the ECG strip.
// Four states, one per area id, all work on the images of the context's
// active area. While one is current the anatomical M switch is on and the
// line controller edits the lines with the trackball.
#include <cstdint>
#include <memory>

#include "zivudid/component/imaging/dispmode/HDispFormatInfo.h"
#include "zivudid/component/imaging/dispmode/HDispModeState.h"
#include "zivudid/component/imaging/dispmode/HMBModeStates.h"

class HAMSampleTransmitter;
class HModeImage;
class HModeCinePartition;

// The four states share their mail endpoint's id (the last made holds it).
// While one is current its endpoint hears the strip's colour-map changes
// and sets each on the picture beside it, so both are drawn by one map.
// Alone, the same work gives the strip the whole image area (the AM+B
// format 3): B goes on scanning in its place unseen, since the trace is
// sampled from its frames, and its lines keep their geometry.
class HAMBMode : public HDispModeState, public HModeEndpointOwner {
 public:
  static constexpr int32_t kFirstId = 0xA000;
  HAMBMode(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res, int32_t objectId,
           bool alone = false);
  ~HAMBMode() override;
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;
  // The file's trace goes with the strip and its picture, as a freeze
  // links them.
  void TakeStoredTrace() override;
  void OnStoredFramesShown() override;
  const int32_t* GetLayoutRecord() const { return m_layout.slots; }

 protected:
  // The function items masked while the state is current, and the mask's
  // registration with the UI centre.
  void MaskFunctions(const int32_t* items, int32_t count);
  void UnmaskFunctions();
  int32_t Area() const;
  HModeImage* B() const;
  HModeImage* AM() const;
  HModeImage* Ecg() const;
  HModeCinePartition* BPart() const;
  HModeCinePartition* AMPart() const;
  HModeCinePartition* EcgPart() const;

  void AttachModeCines();
  // Frozen: the pictures take the records their cines were acquired with;
  // the trace its own when it was recorded with the strip (review: when
  // its cine holds a trace of a still under review instead).
  void ApplyCineParams(bool review);
  void PlaceModeImages();
  void MarkModeImages();
  void AnnounceLayout();
  void ResetTimeLineCines();
  void ResumeLiveImages();
  void RouteParaTransmitters();
  void SwitchAMOn(bool on);
  void ColorOff();
  void ShowModeImages();
  // The strip alone: the pictures kept off the screen show again.
  void ShowPictures();
  void FillModeInfo();
  void Freeze();
  void Unfreeze();
  void FormatChange(int32_t format);
  // The value the display-format parameter shows while the state is current.
  int32_t ShownFormat() const;
  // B from here: the single B state of the area, or of the first area
  // while the B cine is split.
  void BackToB(bool colorOff);

  // The strip's colour-map changes heard from the end of an entry to the
  // exit (none while no endpoint forwards them).
  void FollowStripColourMaps(bool on);

  HDispFormatInfo m_layout;
  HModeFuncMask m_mask;
  bool m_alone;
  // The sampling list of the lines, sent while the state is current.
  std::unique_ptr<HAMSampleTransmitter> m_sampler;

 private:
  class ColourForward;
  ColourForward* m_forward = nullptr;
};

// The same arrangement reviewed from the cine (0xA005): every event is
// taken and nothing done; only a mode change from outside leaves it. The
// lines show but are not edited.
class HAMBFrmMode : public HAMBMode {
 public:
  static constexpr int32_t kId = 0xA005;
  HAMBFrmMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HAMBMode(parent, kId, context, res, 0) {}
  bool HandleEvent(HDispModeContext&, const HModeEvent&) override { return true; }
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;

 protected:
  HAMBFrmMode(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res, bool alone)
      : HAMBMode(parent, id, context, res, 0, alone) {}
};

// The strip alone, live or frozen (0xA004). The M key and any format go
// back to the strip beside B; the rest is the pair's.
class HSingleAMMode : public HAMBMode {
 public:
  static constexpr int32_t kId = 0xA004;
  HSingleAMMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t objectId)
      : HAMBMode(parent, kId, context, res, objectId, true) {}
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
};

// The strip alone reviewed (0xA006), as the pair's review.
class HSingleAMFrmMode : public HAMBFrmMode {
 public:
  static constexpr int32_t kId = 0xA006;
  HSingleAMFrmMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HAMBFrmMode(parent, kId, context, res, true) {}
};

// The display format of anatomical M beside B: 0 to 2 the layouts, 3 the
// strip alone; windows and scales of a format (empty for any other value).
struct HAMBWindows {
  const char* picture;
  const char* strip;
  const char* ecg;
  float bScale;
  float stripScale;
};
HAMBWindows AMBWindowsOf(int32_t format);
