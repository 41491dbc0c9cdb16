#pragma once
// Decides which imaging function items fit the current image: all greyed,
// those of the scan mode's image kinds released, then a set of items decided
// one by one from the parameters they depend on (zoom, steering, tissue
// equalisation, the probe's type...). The imaging tree's root makes it and
// hands it to the imaging root object, which owns it and calls it after
// changes.
#include <cstdint>

#include "zivudid/application/UltraSys/SysCtrl/HParaAdjustSwitchBase.h"

class HParaAdjustSwitch : public HParaAdjustSwitchBase {
 public:
  // Image-kind bits of the pattern masks.
  enum Kind : int32_t {
    kB = 1,
    kM = 2,
    kColourFlow = 4,
    kColourPower = 8,
    kPw = 16,
    kCw = 32,
    kWide = 64,
    kVolumeRender = 128,
  };

  HParaAdjustSwitch();
  void Refresh() override;
  void SetVolumeMode(bool on) override { SetVolumeRenderActive(on); }
  void SetVolumeRenderActive(bool on);
  void OnParaObjectChanged(int32_t objectId) override;
  void UpdateFunction(int32_t functionId, int32_t scanMode) override { UpdateSpecialFunc(functionId, scanMode); }
  void UpdateSpecialFunc(int32_t functionId, int32_t scanMode);

  // The image kinds a scan mode shows with these colour modes (the B or
  // colour image's, the M image's).
  static int32_t PatternOf(int32_t scanMode, int32_t bColour, int32_t mColour);

  bool IsVolumeRenderActive() const { return m_volumeRender; }
  int32_t Refreshes() const { return m_refreshes; }
  int32_t DoneCount() const { return m_done; }

  // The remembered tissue-equalisation state and the two overrides the ECG
  // setting puts on compounding and correlation last for the whole run.
  static void ResetRunState();

 private:
  bool m_volumeRender = false;
  int32_t m_refreshes = 0;
  int32_t m_done = 0;
};
