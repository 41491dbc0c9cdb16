#pragma once
// The B-mode / colour-flow image. Beside the common image state it keeps its
// parameter and display values, turns them into the engine's scan-conversion
// settings for its engine index and publishes them. A batch of values is
// stored whole before any is pushed, and pushed whole before any is
// published, so observers never see a half-applied set.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"

class HPuncturePilot;
class HBePunctureShelfParam;

// The values an image holds, by parameter id and by record tag; floats are
// kept as their bits. Comparing two holders compares every value.
class HBCImgValues {
 public:
  void Reset();
  bool IsEqual(const HBCImgValues& other) const;
  // Stores a parameter's value, and the tag it fills where it fills one.
  void SetByParaId(int32_t paraId, intptr_t value);
  bool Query(int32_t paraId, intptr_t& out) const;
  intptr_t Id(int32_t paraId) const;
  void SetTag(int32_t tag, intptr_t value) { m_byTag[tag] = value; }
  void SetTagFloat(int32_t tag, float value);
  int32_t TagInt(int32_t tag) const;
  float TagFloat(int32_t tag) const;
  // The raw bytes of a tag value, for values the engine takes by address.
  const intptr_t* TagAddress(int32_t tag) const;

 private:
  std::map<int32_t, intptr_t> m_byId;
  std::map<int32_t, intptr_t> m_byTag;
};

namespace HBCTags {
constexpr int32_t kProbeType = 3;
constexpr int32_t kDepthLevel = 9;
constexpr int32_t kDepthValue = 10;
constexpr int32_t kAcousticPower = 11;
constexpr int32_t kRadius = 13;
constexpr int32_t kOffset = 14;
constexpr int32_t kDepthScale = 15;
constexpr int32_t kBSteer = 22;
constexpr int32_t kBSampleCount = 37;
constexpr int32_t kTrapezia = 38;
constexpr int32_t kBLinePitch = 39;
constexpr int32_t kBLineCount = 40;
constexpr int32_t kBHalfWidth = 41;
constexpr int32_t kColourMode = 54;
constexpr int32_t kCSampleCount = 68;
constexpr int32_t kCLinePitch = 81;
constexpr int32_t kCLineCount = 82;
constexpr int32_t kCHalfWidth = 83;
constexpr int32_t kGuideShown = 86;
constexpr int32_t kProbeId = 2;
constexpr int32_t kFrontEnd4 = 104;
// The display record's colour-mode value.
constexpr int32_t kDispColourMode = 15;
}  // namespace HBCTags

class HBCImg : public HImg {
 public:
  static constexpr int32_t kLinkId = 3794;  // the B images' parameter link
  HBCImg(HObject* parent, int32_t id);
  ~HBCImg() override;
  const char* GetClassName() const override { return "HBCImg"; }
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  void ResetImage() override;
  void ApplyAll() override;
  int32_t GetImgType() const override { return 0; }
  void ClearDisplay() override;
  void ApplyImageRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void ApplyActive(bool active) override;
  void SetCinePartition(HImgCinePartition* partition) override;
  void SetCineIndex(int32_t index) override;
  void Freeze() override;
  void Unfreeze() override;
  void ApplyChildParameters() override;
  void SetParaValue(HImgParaValue* value) override;
  void SetDispParaValue(HImgParaValue* value) override;
  void StoreDispParaValue(HImgParaValue* value) override;
  void GetParaValue(HImgParaValue* value) override;
  void QueryPara(HImgParaQuery* query) override;
  void ApplyParaValue(const HImgParaValue& value) override;
  void PublishParaValue(const HImgParaValue* value) override;

  void SetDisplayScale(float scale);
  float GetDisplayScale() const { return m_displayScale; }
  void SetViewScale(float scale);
  virtual void ApplyColourMode(int32_t mode);

  void ApplyParaRec(const HBCImgValues* record);
  void ApplyScanGeometry();
  void UpdateDisplayScale(const HBCImgValues& record);
  bool RecordsEqual(const HBCImgValues& record) const { return m_paraRec.IsEqual(record); }
  const HBCImgValues& GetParaRec() const { return m_paraRec; }
  HBCImgValues& GetParaRec() { return m_paraRec; }
  const HBCImgValues& GetDispParaRec() const { return m_dispRec; }
  HBCImgQueryProxy* GetQueryProxy() const { return m_queryProxy.get(); }
  int32_t ColourMode() const { return m_colourMode; }

 private:
  void ApplyColourEncode(int32_t mode);

  HPuncturePilot* m_puncturePilot = nullptr;
  HBePunctureShelfParam* m_punctureShelf = nullptr;
  HBCImgValues m_paraRec;
  HBCImgValues m_dispRec;
  std::unique_ptr<HBCImgQueryProxy> m_queryProxy;
  float m_baseScale = 1.0f;
  float m_displayScale = 1.0f;
  float m_viewScale = 1.0f;
  std::vector<HImgParaValue> m_pendingValues;
  uint8_t m_collecting = 0;
  int32_t m_colourMode = 0;
};
