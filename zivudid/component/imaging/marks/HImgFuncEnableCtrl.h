#pragma once
// The imaging function items that the display mode, the freeze, the probe
// and the scan decide between them (object 3911): the sweep speed where a
// trace sweeps, the cine compare of a frozen B, the trapezoid of a live
// linear or convex scan, the tissue Zivudid items of a live phased array and
// the wide view of a live scan. Each is greyed or offered again whenever
// what it hangs on changes; while a display mode changes nothing is decided.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

struct HDispModeInfo;

class HImgFuncEnableCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = IMG_FUNC_ENABLE_CTRL_ID;
  static constexpr int32_t kSpeedItem = 53361, kCineCompareItem = 53719, kTrapezoidItem = 53296,
                           kLorvexItem = 53429;
  static constexpr int32_t kTissueItems[3] = {53572, 53726, 53727};
  // What the imaging tree's root says the system offers.
  static constexpr int32_t kLorvexOffered = 4079, kTissueOffered = 4084;
  // A volume family left.
  static constexpr int32_t kVolumeLeft = IMG_FUNC_MAIL_VOLUME_LEFT;

  // What the decisions read, gathered once per decision.
  struct Facts {
    int32_t modeId = 0;
    bool frozen = false, reviewing = false, reviewingStill = false;
    int32_t probeType = 0, scanMode = 0;
    bool scanZoom = false, trapezoid = false;
    bool ecgTraceShown = false, physioPresent = false;
    bool lorvexOffered = false, tissueOffered = false;
  };
  struct Decision {
    bool speed, cineCompare, trapezoid, trapezoidPressed, tissue, lorvex;
  };
  static Decision Decide(const Facts& facts);

  explicit HImgFuncEnableCtrl(HObject* parent, int32_t id = kObjectId);
  ~HImgFuncEnableCtrl() override;
  const char* GetClassName() const override { return "HImgFuncEnableCtrl"; }
  void OnMail(HMessage& record) override;
  // Decides every item again (after a start, a probe or a return to live).
  void Refresh() { Apply(Decide(Gather())); }

 private:
  void Listen(bool on);
  Facts Gather();
  void Apply(const Decision& decision);
  void SetItem(int32_t item, bool enabled);
  bool m_modeChanging = false;
};
