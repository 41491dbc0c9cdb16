#pragma once
// The front-end holders: each collects the values that the front-end
// parameters of its display mode publish into the mode's record and hands
// them to the images and cine partitions of the mode through its channel's
// transmitter: one at a time outside a change batch, all collected changes
// at once when the outermost batch ends, or the whole record on request.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace HolderMail {
constexpr int32_t kManagerId = HOLDER_MANAGER_ID;
constexpr int32_t kBatchOpen = 24453;
constexpr int32_t kBatchOpened = 2058;
constexpr int32_t kBatchClose = 24454;
constexpr int32_t kBatchClosed = 2059;
constexpr int32_t kTransmitRecords = 25027;
constexpr int32_t kFreeze = 25252;
constexpr int32_t kHoldOutput = 25255;
// What goes down a channel: the pending changes, or the whole record.
constexpr int32_t kPendingBlock = 24455;
constexpr int32_t kRecordBlock = 2300;
// The B/colour holder's scan-zoom snapshot, as the scan zoom publishes it:
// take (or replace) and release. A stored image shown again hands the scan
// zoom the snapshot it was saved with under the same mail.
constexpr int32_t kZoomSnapshot = 1996;
constexpr int32_t kZoomSnapshotRelease = 1997;
// Relayed to the anatomical-M holder through the manager.
constexpr int32_t kRelayNotice = 4090;
// A Zivudid change sent straight to the image and its cine partition.
constexpr int32_t kZivudidDirect = 25026;
}  // namespace HolderMail

// A parameter batch's start and end, told to the holder manager (which
// holds the holders' output meanwhile).
inline void NotifyParaBatchBegin(HObject& sender) { sender.SendMail(HolderMail::kManagerId, HolderMail::kBatchOpened, 0, 0); }
inline void NotifyParaBatchEnd(HObject& sender) { sender.SendMail(HolderMail::kManagerId, HolderMail::kBatchClosed, 0, 0); }

// One collected change.
struct HFeChangeEntry {
  int32_t mailId = 0;
  int32_t reserved = 0;
  intptr_t data = 0;
};
using HFePendingList = std::vector<HFeChangeEntry>;

// A mode's image-parameter record as far as the holders need it: the last
// value published under each mail id, until the image model's records come.
struct HFeModeRecord {
  std::map<int32_t, intptr_t> values;
  bool Has(int32_t mailId) const { return values.count(mailId) != 0; }
  intptr_t Get(int32_t mailId) const {
    auto it = values.find(mailId);
    return it == values.end() ? 0 : it->second;
  }
};

// What the B/colour image was before the scan zoom: its record and the
// scan-conversion data of its frame (a block of the converter's fixed
// length and a 12-byte frame descriptor). A block or descriptor of another
// length is neither written nor read.
//
// The kept record holds values, never addresses: a mail whose data is the
// address of what it publishes (the TGC curve, the frame rate, the safety
// indices, the biopsy bracket and its guide's position and angle) is kept
// as the bytes of what it pointed at, little-endian field by field, so the
// snapshot says the same once its sources have changed or gone, and after
// a file. Such a mail published without an address stays a value of 0.
struct HFrameDataBeforeScanZoom {
  static constexpr uint32_t kBlockBytes = 98664, kDescriptorBytes = 12;
  HFeModeRecord record;
  std::map<int32_t, std::vector<uint8_t>> held;
  std::vector<uint8_t> block = std::vector<uint8_t>(kBlockBytes, 0);
  std::array<uint8_t, kDescriptorBytes> descriptor{};
  uint32_t BlockLength() const { return static_cast<uint32_t>(block.size()); }
  uint32_t DescriptorLength() const { return kDescriptorBytes; }
  bool Equals(const HFrameDataBeforeScanZoom& o) const {
    return record.values == o.record.values && held == o.held && block == o.block && descriptor == o.descriptor;
  }
  // Whether the mail's data is an address (whose bytes a snapshot holds).
  static bool HoldsAddress(int32_t mailId);
  // The live record as kept: its plain values, and for each address what
  // it points at now; the snapshot mail itself is left out.
  void Keep(const HFeModeRecord& live);
  // The bytes of an address mail read back: false, nothing taken, for
  // another mail or bytes that are not of its form.
  bool TakeHeld(int32_t mailId, const std::vector<uint8_t>& bytes);
  // The block and descriptor from the frame of the image the zoom
  // controller zooms, in the scan-conversion facade's layout; both zero
  // when it zooms none.
  void Capture();
};

class HFeHolderBase : public HObject {
 public:
  using Pair = std::pair<int32_t, int32_t>;  // target mail, sender object
  // channel: the transmitter of HFeParaTransmitterManager; subscriptions:
  // what the holder listens to; extra: mails it stores without listening
  // (handed on by another holder).
  HFeHolderBase(HObject* parent, int32_t channel, const std::vector<Pair>& subscriptions,
                const std::vector<int32_t>& extra = {});
  ~HFeHolderBase() override;

  void OnMail(HMessage& record) override;
  virtual void Transmit(HMessage& record);
  virtual void StoreValue(HMessage& record);
  virtual void TransmitRecord();
  // At the end of the outermost batch.
  void TransmitPending();

  bool Stores(int32_t mailId) const { return m_mails.count(mailId) != 0; }
  const HFePendingList& Pending() const { return m_pending; }
  const HFeModeRecord& Record() const { return m_record; }
  int32_t Channel() const { return m_channel; }

  // Process-wide: changes may go out; a change batch is open.
  static bool IsOutputEnabled() { return s_outputEnabled; }
  static bool IsInBatch() { return s_inBatch; }
  static void SetOutputEnabled(bool on) { s_outputEnabled = on; }
  static void SetInBatch(bool on) { s_inBatch = on; }

 protected:
  void AddPending(int32_t mailId, intptr_t data);
  bool ChannelHasReceivers() const;

  HFePendingList m_pending;
  HFeModeRecord m_record;

 private:
  int32_t m_channel;
  std::set<int32_t> m_mails;
  static inline bool s_outputEnabled = true;
  static inline bool s_inBatch = false;
};

class HFeBCHolder : public HFeHolderBase {
 public:
  explicit HFeBCHolder(HObject* parent);
  void StoreValue(HMessage& record) override;
  const HFrameDataBeforeScanZoom* Snapshot() const { return m_snapshot.get(); }

 private:
  std::unique_ptr<HFrameDataBeforeScanZoom> m_snapshot;
};

class HFeMHolder : public HFeHolderBase {
 public:
  explicit HFeMHolder(HObject* parent);
};

// The PW and CW holders: while their channel has no receiver, the Zivudid
// line and gate changes go straight to the mode's image and cine partition.
class HFeZivudidHolder : public HFeHolderBase {
 public:
  HFeZivudidHolder(HObject* parent, int32_t channel, const std::vector<Pair>& subscriptions,
                   std::vector<int32_t> direct, int32_t imageId, int32_t cineId);
  void Transmit(HMessage& record) override;

 private:
  std::vector<int32_t> m_direct;
  int32_t m_imageId, m_cineId;
};

class HFePwHolder : public HFeZivudidHolder {
 public:
  explicit HFePwHolder(HObject* parent);
};

class HFeCwHolder : public HFeZivudidHolder {
 public:
  explicit HFeCwHolder(HObject* parent);
};

class HFeECGHolder : public HFeHolderBase {
 public:
  explicit HFeECGHolder(HObject* parent);
};

class HFeAMHolder : public HFeHolderBase {
 public:
  explicit HFeAMHolder(HObject* parent);
};

class HFeVolumeRenderHolder : public HFeHolderBase {
 public:
  explicit HFeVolumeRenderHolder(HObject* parent);
  // The embedded B/colour values are refreshed from the B/colour holder.
  void TransmitRecord() override;
};

class HFeHolderManager : public HObject {
 public:
  static constexpr int32_t kObjectId = HolderMail::kManagerId;
  explicit HFeHolderManager(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HFeHolderManager"; }

  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  int32_t GetNesting() const { return m_nesting; }
  HFeBCHolder* BC() const { return m_bc; }
  HFeHolderBase* Holder(int32_t channel) const { return m_holders[static_cast<size_t>(channel)]; }

 private:
  template <class Fn>
  void ForEachHolder(Fn fn) {
    for (HFeHolderBase* h : m_holders) fn(*h);
  }

  HFeBCHolder* m_bc = nullptr;
  HFeHolderBase* m_holders[7] = {};
  int32_t m_nesting = 0;
};
