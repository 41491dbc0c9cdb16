#pragma once
// The post-processing of the two contrast pictures, children of the
// display-mode context. The relay (object 3905) tells each picture's grey
// and colour map changes apart under ids of their own, and hands a request
// for one picture to that picture; each property set (3863 for the tissue
// picture, 3864 for the contrast one) answers what its picture's grey map
// is: the picture's own values while the contrast display shows it, else
// the set's. Application thread only.
#include <array>
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/image/HImgParaRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

class HContrastPostProcMsgManager : public HObject {
 public:
  static constexpr int32_t kObjectId = 3905;
  // The display changed: the contrast display sends it as it starts and
  // as it ends, and each turns the relaying on or off.
  static constexpr int32_t kModeChanged = DISP_MODE_CHANGED_MAIL;
  // A picture's change and the ids it goes out under, from the tissue and
  // from the contrast picture.
  struct Relay {
    int32_t change, fromTissue, fromContrast;
  };
  static constexpr std::array<Relay, 5> kRelays{{
      {2244, 2402, 2403}, {2252, 2406, 2407}, {2253, 2404, 2405}, {2259, 2398, 2399}, {2302, 2400, 2401}}};
  // A request for the tissue picture, the one for the contrast picture,
  // and the parameter mail each becomes.
  struct Forward {
    int32_t tissue, contrast, mail;
  };
  static constexpr std::array<Forward, 5> kForwards{{
      {25167, 25168, 24986}, {25169, 25170, 25028}, {25171, 25172, 24975}, {25175, 25176, 24982},
      {25177, 25178, 24981}}};
  // The grey curve dialog of the tissue and of the contrast picture: the B
  // transmitter serves that picture while the dialog is open.
  static constexpr int32_t kTissueGrayMap = 25173, kContrastGrayMap = 25174;

  explicit HContrastPostProcMsgManager(HObject* parent);
  const char* GetClassName() const override { return "HContrastPostProcMsgManager"; }
  void OnMail(HMessage& record) override;
  bool Relaying() const { return !m_subscribeNext; }

 private:
  bool m_subscribeNext = true;
};

class HContrastPostPropPara : public HObject {
 public:
  static constexpr int32_t kTissueId = 3863, kContrastId = 3864;
  // The queries: odd for the tissue picture, the next even one for the
  // contrast picture.
  static constexpr int32_t kFirstQuery = 25105, kLastQuery = 25116;
  static constexpr int32_t kMaps = HGrayMapValue::kColumns;

  HContrastPostPropPara(HObject* parent, int32_t id);
  const char* GetClassName() const override { return "HContrastPostPropPara"; }
  // The preset's choice and its two values; the maps are the B pictures'.
  void Load();
  // The set's picture takes what the exam's preset gave: its grey map, its
  // tint and the tint's switch, each only where the preset named one.
  void ShowOnPicture();
  // One of the queries in display mode `modeId`; the answer is the result.
  void Answer(HMessage& record, int32_t modeId);
  int32_t GetPreset() const { return m_preset; }

 private:
  int32_t m_preset = 0;
  int32_t m_values[2] = {};
  // What the last load found in the preset: the choice, then the values.
  bool m_found[3] = {};
  HGrayMapEntry m_entries[kMaps] = {};
};
