#pragma once
// The PW Zivudid and M processing parameters and their two groups: the PW
// wall filter, TEQ, high-resolution switch and resolution (with the tissue
// switch) under the Zivudid group, the M gain, dynamic range and line
// correlation under the M group.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"

class HPwFilter : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3678, kMailId = 24447, kTargetMailId = 1985;
  explicit HPwFilter(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

// Always off after a reset, whatever the preset holds; every change starts
// the PW TEQ computation.
class HPwTeq : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = 3701, kMailId = 24477, kTargetMailId = 2005;
  explicit HPwTeq(HObject* parent, int32_t id = kObjectId);
  bool GetDefaultValue() override { return false; }
  void Apply() override;
};

// No front-end effect: only announced.
class HPwHRS : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = 3719, kMailId = 24505, kTargetMailId = 2021;
  explicit HPwHRS(HObject* parent, int32_t id = kObjectId);
};

class HPwResolution : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3717, kMailId = 24503, kTargetMailId = 2019;
  explicit HPwResolution(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

// A gain whose value is an index 0..53 into a gain table; what is
// published, and what op 79 with data 0 answers, is the table's entry. The
// touch panel shows the gain and is told after a step by n.
class HGainTableParameter : public HDataParameter {
 public:
  static constexpr int32_t kEntries = 54;
  static constexpr int32_t kTouchManager = 1088, kTouchMail = 23889;
  HGainTableParameter(HObject* parent, int32_t id, int32_t mailId, int32_t targetMailId);
  void OnMail(HMessage& record) override;
  void ResetToDefault() override;
  void SendValue() override;
  int32_t Entry(int32_t index) const { return index >= 0 && index < kEntries ? m_table[index] : 0; }

 private:
  int32_t m_table[kEntries] = {};
};

class HMGain : public HGainTableParameter {
 public:
  static constexpr int32_t kObjectId = 3570, kMailId = 24349, kTargetMailId = 1893;
  explicit HMGain(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

class HMDynamic : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3574, kMailId = 24359, kTargetMailId = 1904;
  explicit HMDynamic(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

class HMLineCorr : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3601, kMailId = 24386, kTargetMailId = 1932;
  static constexpr int32_t kThiSwitch = 3634;
  explicit HMLineCorr(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

// Object 3624: HPwFilter, HPwTeq, HPwHRS, HPwResolution, then the tissue
// switch.
class HDDspPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3624;
  explicit HDDspPara(HObject* parent, int32_t id = kObjectId);
};

// Object 3621: HMGain, HMDynamic, HMLineCorr.
class HMDspPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3621;
  explicit HMDspPara(HObject* parent, int32_t id = kObjectId);
};
