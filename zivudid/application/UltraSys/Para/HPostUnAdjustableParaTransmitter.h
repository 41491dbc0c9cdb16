#pragma once
// Post-processing blocks that the front-end computation makes but cannot
// write to the probe: they are collected while a parameter change runs,
// the latest block per (kind, id) kept, and handed all at once to the
// front-end transmitters of the B/colour (kind 0) and M (kind 1) channels
// when the outermost change ends.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace PostParaMail {
constexpr int32_t kChangeBegin = 24568;
constexpr int32_t kChangeEnd = 24569;
constexpr int32_t kFlush = 24571;
// What the transmitters' receivers get: data points at the list.
constexpr int32_t kBlocks = 2061;
}  // namespace PostParaMail

// The records of one kind; each owns a private copy of its block's bytes.
class HPostParaList {
 public:
  const std::vector<HRealPostParaChangedInfo>& Records() const { return m_records; }
  int32_t Size() const { return static_cast<int32_t>(m_records.size()); }
  // A new (kind, id) is appended; a known one takes the new bytes.
  // Answers whether a record was added.
  bool Put(const HRealPostParaChangedInfo& record);
  void Clear();

 private:
  std::vector<HRealPostParaChangedInfo> m_records;
  std::vector<std::unique_ptr<uint8_t[]>> m_copies;
};

class HPostUnAdjustableParaTransmitter : public HObject {
 public:
  static constexpr int32_t kObjectId = POST_TRANSMITTER_ID;
  explicit HPostUnAdjustableParaTransmitter(HObject* parent, int32_t id = kObjectId) : HObject(parent, id) {}
  const char* GetClassName() const override { return "HPostUnAdjustableParaTransmitter"; }

  void OnMail(HMessage& record) override;

  int32_t GetNesting() const { return m_nesting; }
  bool IsEnabled() const { return m_enabled != 0; }
  int32_t GetPending() const { return m_pending; }
  const HPostParaList& List(int32_t kind) const { return m_lists[static_cast<size_t>(kind)]; }

 private:
  void Queue(const HRealPostParaChangedInfo* record);
  void Flush();
  bool CanFlush() const { return m_nesting == 0 && m_enabled && m_pending > 0; }

  int32_t m_nesting = 0;
  uint8_t m_enabled = 1;
  int32_t m_pending = 0;
  std::array<HPostParaList, 2> m_lists;
};
