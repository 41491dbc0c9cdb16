#pragma once
// The "Dual Probe" key of the B layouts (object 3912, a child of the
// back-end controllers): with two different probes connected, the other
// picture of the pair becomes the one that scans, with the other probe and
// the settings it was last scanned with. The controller keeps the state of
// the picture that is not scanning (its probe, its records) and hands it to
// the imaging root, which switches and fills it with the state of the
// picture it leaves.
#include <array>
#include <cstdint>
#include <functional>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/image/HImgParaRecordBC.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

class HBCImg;

// What a picture keeps of the imaging it was made with, as far as the
// imaging root brings it back: the probe (0: none kept), the picture's
// records and, when it was zoomed, its zoom state.
struct HImageStateRecord {
  int32_t probe = 0;
  const void* zoomState = nullptr;
  HBCImgParaRec para;
  HBCDispParaRec disp;
  // The layout the switch went to and the B image ids it shows (0: none).
  int32_t layout = 0;
  std::array<int32_t, 2> images{};
};

class H2PQuickSwitchCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = 3912;
  // The key's notice (published by the "Dual Probe" function item), and the
  // imaging root's switch with the record under the same id. The imaging
  // root's thaw (the holders' freeze mail, data 0) is answered 1 when the
  // kept state was handed back.
  static constexpr int32_t kKeyMail = PROBE_MAIL_DUAL_KEY;
  static constexpr int32_t kKeyItem = 53709;
  // Data 0 keeps the controller from restoring at the next thaw.
  static constexpr int32_t kEnableMail = 25235;
  // The probe slots answer whether a probe sits in one of them.
  static constexpr int32_t kProbeInSlotMail = 24334;
  // Up the parent chain: the imaging root brings the record back.
  static constexpr int32_t kRestoreNotice = 4049;

  // What the controller asks of the parts above the image model: whether a
  // file is under review, and the probes in the three slots (0: empty).
  struct Environment {
    std::function<bool()> reviewing;
    std::function<std::array<int32_t, 3>()> connected;
  };
  static void SetEnvironment(Environment environment);

  explicit H2PQuickSwitchCtrl(HObject* parent);
  ~H2PQuickSwitchCtrl() override;
  const char* GetClassName() const override { return "H2PQuickSwitchCtrl"; }
  void OnMail(HMessage& record) override;
  // A new probe or exam: nothing is kept any more.
  void Reset() { m_record = HImageStateRecord{}; }

  bool IsEnabled() const { return m_enabled; }
  const HImageStateRecord& Record() const { return m_record; }
  // The record refreshed from the picture the switch leaves, made with probe.
  static void Fill(HImageStateRecord& record, const HBCImg& image, int32_t probe);

  // The layouts the key acts in: the two single B pictures and the first
  // dual pair, either side scanning.
  static bool IsSwitchLayout(int32_t code);
  // The B picture the controls act on (null when none is shown).
  HBCImg* CurrentImage();

 private:
  void OnKey();
  bool OnThaw();
  int32_t ModeCode();
  // Its probe, when the probe slots still hold it (0 otherwise).
  int32_t ConfirmedProbe(HBCImg* image);
  static int32_t DistinctConnected();

  HImageStateRecord m_record;
  bool m_enabled = true;
};
