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

// The four states share their mail endpoint's id (the last made holds it);
// the colour maps it will forward are not built yet.
class HAMBMode : public HDispModeState, public HModeEndpointOwner {
 public:
  static constexpr int32_t kFirstId = 0xA000;
  HAMBMode(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res, int32_t objectId);
  ~HAMBMode() override;
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;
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
  void PlaceModeImages();
  void MarkModeImages();
  void AnnounceLayout();
  void ResetTimeLineCines();
  void ResumeLiveImages();
  void RouteParaTransmitters();
  void SwitchAMOn(bool on);
  void ColorOff();
  void ShowModeImages();
  void FillModeInfo();
  void Freeze();
  void Unfreeze();
  void FormatChange(int32_t format);
  // B from here: the single B state of the area, or of the first area
  // while the B cine is split.
  void BackToB(bool colorOff);

  HDispFormatInfo m_layout;
  HModeFuncMask m_mask;
  // The sampling list of the lines, sent while the state is current.
  std::unique_ptr<HAMSampleTransmitter> m_sampler;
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
