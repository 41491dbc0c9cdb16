#pragma once
// The gain knob's arbiter (object 3695, below the key arbiter): it decides
// which gain the knob adjusts, from the image menu's kind and the scan mode,
// switches it with the gain key, and lights the gain item of the gain the
// knob adjusts now (the others go dark). The knob's item is the B column's
// gain row as well: its questions and set values are the B gain's.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"

class HGainKeyArbiter : public HObject {
 public:
  static constexpr int32_t kObjectId = 3695;
  static constexpr int32_t kKnobMail = 24451, kKeyMail = 24475;
  static constexpr int32_t kContrastScanMode = 16;
  // The colour gain and its mail.
  static constexpr int32_t kColourGainId = HCGain::kObjectId, kColourGainMail = HCGain::kMailId;
  // The gain items that light: B, PW and colour.
  static constexpr int32_t kBGainItem = IMG_FUNC_GAIN, kPwGainItem = IMG_FUNC_GAIN_PW, kColourGainItem = 53284;

  explicit HGainKeyArbiter(HObject* parent);
  const char* GetClassName() const override { return "HGainKeyArbiter"; }
  void OnMail(HMessage& record) override;

  int32_t GainTarget() const { return m_target; }
  int32_t LitItem() const { return m_marked; }

  // The gain item of a gain target (0: none).
  static int32_t GainItemOf(int32_t target);
  // The next target the gain key gives in a scan mode (0: none); the
  // triplex memory is the key's own in scan mode 10.
  static int32_t NextTarget(int32_t scanMode, int32_t target, int32_t& triplex);

 private:
  int32_t ScanMode();
  bool Frozen();
  // The target follows the image menu and the scan mode.
  void UpdateTarget();
  void Light();
  void Knob(const HMessage& record);

  int32_t m_target = 0;
  int32_t m_marked = 0;
  int32_t m_triplex = 0;
  // The menu kind and scan mode the target was last taken from.
  bool m_seen = false;
  int32_t m_seenKind = 0, m_seenScanMode = 0;
};
