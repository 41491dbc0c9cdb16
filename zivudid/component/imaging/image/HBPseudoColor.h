#pragma once
// The B picture's grey maps and its tint. The grey-map block holds the
// eighteen maps of the image (each a curve with its remap selector and
// reject level) and which one is shown; the pseudo colour on top of it may
// tint the grey levels with one of the colour-map store's tint maps. Both
// are children of the B image: they report their values to it (child
// notification 4024 to store, apply and publish; 4059 to store only), and
// the image draws its picture's palette from its display record.
// Application thread only.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/image/HImgParaRecord.h"

class HPostProcess : public HObject {
 public:
  static constexpr int32_t kLocalId = 16402;
  static constexpr int32_t kNumberMail = 24986, kNumberTarget = 2259;
  // The whole set, which the display record takes.
  static constexpr int32_t kSetTarget = 2257;
  static constexpr int32_t kMaps = HGrayMapValue::kColumns;

  explicit HPostProcess(HObject* parent);
  const char* GetClassName() const override { return "HPostProcess"; }
  static bool Takes(int32_t mailId) { return mailId == kNumberMail; }
  // The integer ops of the map-number mail step (round) or set the map.
  void OnMail(HMessage& record) override;
  // The eighteen maps afresh and the preset's map current, stored silently.
  void ResetToDefault();
  // The curve dialog edited the shown map: the set keeps the edit, so that
  // the map comes back edited when it is chosen again.
  void TakeEdit(const uint8_t* curve, int32_t remap, int32_t reject);
  const HGrayMapValue& GetSet() const { return m_set; }
  int32_t GetNumber() const { return m_set.selection; }

 private:
  void Report(int32_t note);
  HGrayMapValue m_set;
};

class HBPseudoColor : public HObject {
 public:
  static constexpr int32_t kLocalId = 16403;
  static constexpr int32_t kIndexMail = 24975, kIndexTarget = 2244;
  static constexpr int32_t kSwitchMail = 25028, kSwitchTarget = 2302;

  explicit HBPseudoColor(HObject* image);
  const char* GetClassName() const override { return "HBPseudoColor"; }
  // Its own two mails and those of its grey-map block.
  static bool Takes(int32_t mailId);
  // Switched on at index 0 the first tint is chosen; an index of 0 switches
  // the tint off and any other switches it on.
  void OnMail(HMessage& record) override;
  // The preset's tint (none: off) and the grey maps' defaults, stored
  // silently.
  void ResetToDefault();
  // The 256 colours of the tint chosen; false when off or there is none.
  bool TintTable(uint32_t* out256);
  HPostProcess* GetGrayMaps() const { return m_grayMaps; }
  int32_t GetIndex() const { return m_index; }
  bool IsOn() const { return m_on != 0; }

 private:
  int32_t MaximumIndex();
  void Report(int32_t note);
  HPostProcess* m_grayMaps;
  int32_t m_index = 0;
  uint8_t m_on = 0;
};
