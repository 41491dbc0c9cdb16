#pragma once
// The review state of one shown image's cine: live or frozen, how many
// frames the frozen cine holds and which one is current, the image's two
// body-mark blocks and a copy of the parameters it was acquired with. One
// class per image kind; they differ in the kind code, the frame period and
// the engine channel they drive through the cine facade. Application thread
// only.
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgParaRecordDop.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HCineFrameTable;

// Kind codes that name a cine channel everywhere in review and in files.
namespace HCineKind {
constexpr int32_t kNone = -1;
constexpr int32_t kBc0 = 0;   // B/colour 0..3
constexpr int32_t kEcg0 = 4;  // ECG 0..3
constexpr int32_t kM0 = 8;
constexpr int32_t kPw = 9;
constexpr int32_t kCw = 10;
constexpr int32_t kAm0 = 15;  // anatomical M 0..3
constexpr int32_t kVolume = 19;
constexpr int32_t kM1 = 20;
constexpr int32_t kCount = 23;  // codes 0..22 have a stored range
inline bool IsBc(int32_t kind) { return kind >= 0 && kind <= 3; }
}  // namespace HCineKind

// One parameter change as images pass it on; the value is an int, a float's
// bits or an address, by id.
using HCineParaChange = HImgParaValue;

// What review needs of an image's parameters: the rates its times come
// from. The kinds' full parameter records take its place.
struct HCineParaRecord {
  float frameRate = 0.0f;   // frames per second (B/colour)
  int32_t sweepSpeed = 1;   // 1..3 (time-line kinds)
  float volumeRate = 0.0f;  // volumes per second (4D)
  // The rate a change carries (the frame rate as the address of its float,
  // the sweep speed as its number); other ids are not kept here.
  void ApplyChange(const HCineParaChange& change);
};

// An image sees its partition through the image model's interface. The
// display modes put a recording partition on its mode's front-end channel.
class HCinePartition : public HObject, public HImgCinePartition, public HFeParaReceiver {
 public:
  static constexpr int32_t kBodyMarkBytes = 88;
  using BodyMarkBlock = std::array<uint8_t, kBodyMarkBytes>;
  enum State : int32_t { kClear = 0, kLive = 1, kHeld = 2, kFrozen = 3 };
  // Parameter ids with a meaning of their own here.
  static constexpr int32_t kWholeRecord = 2300;
  static constexpr int32_t kChangeList = 24455;
  static constexpr int32_t kBodyMarkKeeper = BODY_MARK_KEEPER_ID;

  // A list of changes (id 24455) points at this.
  struct ChangeList {
    const HCineParaChange* items = nullptr;
    int32_t count = 0;
  };

  HCinePartition(int32_t objectId, int32_t index);
  const char* GetClassName() const override { return "HCinePartition"; }
  void OnMail(HMessage& record) override;

  // Same class only: state, index, counts and body marks.
  virtual void CopyFrom(const HCinePartition& other);
  virtual void CopyAllFrom(const HCinePartition& other);
  void Freeze() override;
  // A new capture: frames cleared, review blocks back to no frame.
  void BeginCapture() override { ResetToLive(); }
  // The engine's cine memory of the partition is its channel.
  int32_t GetMemoryNumber() const override { return Channel(); }
  // The last frame of the review (-1 without one).
  int32_t GetFrameValue() const override { return m_frameCount - 1; }
  // A review block heads the body-mark block of that index; the whole
  // 88-byte block is kept and given back.
  void StoreReviewBlock(int32_t index, const void* block) override;
  void LoadReviewBlock(int32_t index, void* out) const override;
  virtual int32_t GetKindCode() const = 0;
  virtual int32_t GetStoredFrameCount() const;
  virtual bool ShowFrame(int32_t target, int32_t position);
  virtual int32_t FillFrameTable(HCineFrameEntry* table, int32_t count) const;
  virtual float GetFramePeriod() const = 0;
  float GetTotalTime() const { return GetFramePeriod() * static_cast<float>(m_frameCount); }
  float GetCurrentTime() const { return GetFramePeriod() * static_cast<float>(m_position); }
  void ApplyParameterChange(const HCineParaChange& change);
  // The channel's values while the frames are recorded: the rates their
  // times are told by are the ones they were taken at. A frozen cine keeps
  // what it was recorded under.
  void ReceiveFeParameter(const HFeParaRecord& record) override;
  void ClearFrames() { m_frameCount = m_position = 0; }
  virtual void ClearCine();
  virtual int32_t FrozenFrameCount() const;
  // The frame of the beats-th heart cycle's R wave met walking back from
  // `position` (itself included): only an ECG trace has any, 0 elsewhere.
  virtual int32_t FindBeatBack(int32_t, int32_t) const { return 0; }

  // A cine loaded from a file: frozen over the facade's frames of its
  // channel, at the saved position (held to 1..frames), with the saved body
  // marks. False, nothing changed, when the facade holds no frames for it.
  bool LoadFrozen(int32_t position, const std::array<BodyMarkBlock, 2>& blocks);
  void ClearState();
  void ResetToLive();
  // A frozen partition with frames stands while the system scans: its
  // channel keeps its frames and range until the partition scans again. A
  // partition that freezes while the system scans stands at once.
  void Stand();
  bool Stands() const;
  bool IsLive() const override { return !(m_state == kHeld || (m_state == kFrozen && m_frameCount > 0)); }
  bool IsFrozen() const { return m_state == kFrozen; }
  void Hold() override;
  void RefreshAfterChange();
  bool GetBodyMarkBlock(int32_t i, uint8_t* out) const;
  bool SetBodyMarkBlock(int32_t i, const uint8_t* in);
  int32_t GetState() const { return m_state; }
  int32_t GetIndex() const { return m_index; }
  int32_t GetFrameCount() const { return m_frameCount; }
  int32_t GetPosition() const { return m_position; }
  // Null without frames; the caller owns the table.
  std::unique_ptr<HCineFrameTable> BuildFrameTable() const;
  void SetFrameRate(float framesPerSecond) override { m_record.frameRate = framesPerSecond; }
  HCineParaRecord& GetParaRec() { return m_record; }
  const HCineParaRecord& GetParaRec() const { return m_record; }
  void SetParaRec(const HCineParaRecord& record) { m_record = record; }

 protected:
  // The facade's family and channel of this partition.
  virtual HCineFamily Family() const = 0;
  virtual int32_t Channel() const { return m_index; }
  // When a change of this id calls for fresh body marks and an empty cine.
  virtual bool RefreshesOn(int32_t id, bool inList) const;
  // When a change of this id, single or listed, empties the cine once.
  virtual bool ResetsCineOn(int32_t) const { return false; }
  // What a hold leaves of the cine: nothing, unless the kind says otherwise.
  virtual void ClearCineForHold() { ClearCine(); }
  // The keeper's current body marks become both blocks.
  void FetchBodyMarks();
  // Leaving the frozen state: a channel this partition stood on is let go.
  void StopStanding();
  static void ResetBlock(BodyMarkBlock& block);
  float SweepPeriod() const;

  int32_t m_state = kClear;
  int32_t m_index;
  int32_t m_frameCount = 0;
  int32_t m_position = 0;
  std::array<BodyMarkBlock, 2> m_blocks{};
  HCineParaRecord m_record;
};

class HBCCinePartition : public HCinePartition {
 public:
  using HCinePartition::HCinePartition;
  const char* GetClassName() const override { return "HBCCinePartition"; }
  void OnMail(HMessage& record) override;
  int32_t GetKindCode() const override { return HCineKind::kBc0 + m_index; }
  float GetFramePeriod() const override { return m_record.frameRate > 0 ? 1000.0f / m_record.frameRate : 0.0f; }

 protected:
  HCineFamily Family() const override { return HCineFamily::Bc; }
  // A held B image goes on showing its newest picture, and a time-line cine
  // recorded meanwhile saves that picture beside itself: the engine keeps it.
  void ClearCineForHold() override { HCineInterface::GetInstance().ClearCine(Family(), Channel(), true); }
};

class HAMCinePartition : public HCinePartition {
 public:
  using HCinePartition::HCinePartition;
  const char* GetClassName() const override { return "HAMCinePartition"; }
  int32_t GetKindCode() const override { return HCineKind::kAm0 + m_index; }
  float GetFramePeriod() const override { return SweepPeriod(); }

 protected:
  HCineFamily Family() const override { return HCineFamily::Am; }
};

// The time-line kinds refresh only on a single body-mark change.
class HTimeLineCinePartition : public HCinePartition {
 public:
  using HCinePartition::HCinePartition;
  float GetFramePeriod() const override { return SweepPeriod(); }

 protected:
  bool RefreshesOn(int32_t id, bool inList) const override { return !inList && id == 2059; }
};

class HECGCinePartition : public HTimeLineCinePartition {
 public:
  using HTimeLineCinePartition::HTimeLineCinePartition;
  const char* GetClassName() const override { return "HECGCinePartition"; }
  int32_t GetKindCode() const override { return HCineKind::kEcg0 + m_index; }
  // Its frames are drawn as a trace; showing only moves the position.
  bool ShowFrame(int32_t target, int32_t position) override;
  // The trace under review: the position moves and the window takes it
  // (the physio player's), and the trace is drawn as the window says.
  bool ShowTraceFrame(int32_t target, int32_t position, HPhysioTraceWindow& window, int32_t mode);
  int32_t FindBeatBack(int32_t position, int32_t beats) const override {
    return HCineInterface::GetInstance().FindBeatBack(Channel(), position, beats);
  }
  // The trace's record as it was acquired, kept at the freeze; a mode that
  // shows the frozen trace gives it back to the image.
  void KeepEcgRecord(const HECGImgParaRec& record) {
    m_ecgRecord = record;
    m_hasEcgRecord = true;
  }
  const HECGImgParaRec* GetEcgRecord() const { return m_hasEcgRecord && IsFrozen() ? &m_ecgRecord : nullptr; }
  // The ECG channel's values while the trace is recorded: the frames are
  // kept with the trigger they come under, whichever image shows them. A
  // frozen trace keeps what it was recorded under.
  void ReceiveFeParameter(const HFeParaRecord& record) override;

 protected:
  HCineFamily Family() const override { return HCineFamily::Ecg; }

 private:
  HECGImgParaRec m_ecgRecord;
  bool m_hasEcgRecord = false;
};

class HMCinePartition : public HTimeLineCinePartition {
 public:
  using HTimeLineCinePartition::HTimeLineCinePartition;
  const char* GetClassName() const override { return "HMCinePartition"; }
  int32_t GetKindCode() const override { return m_index == 0 ? HCineKind::kM0 : HCineKind::kM1; }

 protected:
  HCineFamily Family() const override { return HCineFamily::M; }
};

class HPwCinePartition : public HTimeLineCinePartition {
 public:
  using HTimeLineCinePartition::HTimeLineCinePartition;
  const char* GetClassName() const override { return "HPwCinePartition"; }
  int32_t GetKindCode() const override { return HCineKind::kPw; }

 protected:
  HCineFamily Family() const override { return HCineFamily::Pw; }
  int32_t Channel() const override { return 0; }
};

class HCwCinePartition : public HTimeLineCinePartition {
 public:
  using HTimeLineCinePartition::HTimeLineCinePartition;
  const char* GetClassName() const override { return "HCwCinePartition"; }
  int32_t GetKindCode() const override { return HCineKind::kCw; }
  bool ShowFrame(int32_t target, int32_t position) override;
  void ClearCine() override {}

 protected:
  HCineFamily Family() const override { return HCineFamily::Cw; }
  int32_t Channel() const override { return 0; }
};

// The 4D cine: the volumes the sweep closed. It is the volume channel's
// cine receiver while 4D sweeps: the values it hears change the image set it
// keeps, and a value that frames the volume otherwise (splay, quality, the
// scan's lines and samples) empties it, so that a review never shows a
// volume of another sweep under the set it keeps.
class H4DCinePartition : public HCinePartition {
 public:
  using HCinePartition::HCinePartition;
  const char* GetClassName() const override { return "H4DCinePartition"; }
  int32_t GetKindCode() const override { return HCineKind::kVolume; }
  // The volumes' rate as the kept set holds it (the capture rate the
  // channel's values keep current); without a set, the record's.
  float GetFramePeriod() const override;
  int32_t FillFrameTable(HCineFrameEntry*, int32_t) const override { return 0; }
  // Its frames are the volumes the 4D cine holds; a frame shown is that
  // volume handed to the renderer (false when there is none).
  int32_t GetStoredFrameCount() const override;
  int32_t FrozenFrameCount() const override;
  bool ShowFrame(int32_t target, int32_t position) override;
  // The 4D cine reset: its store of volumes and slices emptied together
  // (a reset of the slices alone would leave volumes over slices no longer
  // there), and the frozen range with it.
  void ClearCine() override;
  void ReceiveFeParameter(const HFeParaRecord& record) override;
  // The image parameter set the volume was captured with, as the rendered
  // image copied it: a volume shown again frozen is described by it,
  // whatever the capture parameters say by then.
  void KeepImageSet(std::shared_ptr<HImgKeptRecord> set) { m_imageSet = std::move(set); }
  const void* GetImageSet() const { return m_imageSet ? m_imageSet->Get() : nullptr; }

 protected:
  HCineFamily Family() const override { return HCineFamily::Volume; }
  int32_t Channel() const override { return 0; }
  bool RefreshesOn(int32_t, bool) const override { return false; }
  bool ResetsCineOn(int32_t id) const override;

 private:
  std::shared_ptr<HImgKeptRecord> m_imageSet;
};
