#pragma once
// An image the imaging screen can show: it takes the imaging parameters'
// values as they change, pushes them to the engine, publishes them under the
// parameters' own ids (so a view cannot tell the image from the parameter),
// freezes and unfreezes with the system and carries its cine partition and
// player. The kinds fill in what differs. Application thread only.
#include <cstdint>

#include "src/kernel/HObject.h"

// A parameter value as it travels between parameters, images and observers.
struct HImgParaValue {
  int32_t paraId = 0;
  int32_t subCode = 0;  // low byte goes to the high byte of the published parameter
  intptr_t value = 0;   // a number, a float's bits or the address of a structure
};

// A query wrapped for mail 25018.
struct HImgParaQuery {
  uint16_t param = 0;
  int32_t mailId = 0;
  intptr_t data = 0;
  intptr_t result = 0;
};

// An image's parameter record kept beside the frames it was acquired with:
// values that reach the frames later change it by id, as they change the
// image's own record.
class HImgKeptRecord {
 public:
  virtual ~HImgKeptRecord() = default;
  virtual void Take(int32_t id, intptr_t value) = 0;
  // The record, of its image's record type.
  virtual const void* Get() const = 0;
  // Frames a second its frames were acquired at (0: not known).
  virtual float FrameRate() const { return 0.0F; }
};

// What an image needs of its cine partition and player; the cine memory
// implements both.
class HImgCinePartition {
 public:
  virtual ~HImgCinePartition() = default;
  // True while there is nothing to review.
  virtual bool IsLive() const = 0;
  virtual void Freeze() = 0;
  virtual void BeginCapture() = 0;
  // Out of acquisition without a freeze: nothing to review, the cine dropped.
  virtual void Hold() = 0;
  virtual int32_t GetMemoryNumber() const = 0;
  virtual int32_t GetFrameValue() const = 0;
  virtual void StoreReviewBlock(int32_t index, const void* block) = 0;
  virtual void LoadReviewBlock(int32_t index, void* out) const = 0;
  // The rate the frames were acquired at: review plays them back at it.
  virtual void SetFrameRate(float /*framesPerSecond*/) {}
};

class HImgCinePlayer {
 public:
  virtual ~HImgCinePlayer() = default;
  virtual void SetPartition(HImgCinePartition* partition, int32_t index, bool active) = 0;
  virtual void Stop() = 0;
  virtual void SetActive(bool active) = 0;
};

namespace HImgIds {
constexpr int32_t kBatch = 24455;        // value points to a vector of HImgParaValue
constexpr int32_t kWholeRecord = 2300;   // value points to a whole parameter record
constexpr int32_t kSendValue = 65;       // the parameter operation "a value is being sent"
// Published before a file is saved: each image makes its name.
constexpr int32_t kNameMail = 2468;
// The name asked (its address) and given back (data: the text), as a file
// keeps it for its image.
constexpr int32_t kNameQuery = 25272, kNameGiven = 25273;
constexpr int32_t kSavePresetMail = 115;
constexpr int32_t kLiveChanged = 2387;
constexpr int32_t kCurrentChanged = 2315;
constexpr int32_t kShownChanged = 2316;
constexpr int32_t kUpdate = 2301;
constexpr int32_t kCinePlayer = 2247;
constexpr int32_t kBackendChanged = 2311;
// A back-end parameter's value to store, apply and publish; to store only.
constexpr int32_t kNoteDispValue = 4024;
constexpr int32_t kNoteStoreDispValue = 4059;
// Whether a back-end parameter's value may reach the engine now (a colour
// map of a mode that is not the current one may not).
constexpr int32_t kNoteMayApply = 4015;
// Asked by a child (the cine player for its marks and bars): 1 while the
// image is active.
constexpr int32_t kNoteActive = 4044;
// Asked the same way: the image's live state (1 while it acquires).
constexpr int32_t kNoteLive = 4061;
// A review block: a 32-bit frame (-1 for none) and 17 further bytes.
constexpr int32_t kReviewBlockBytes = 21;
// What an image keeps under a block index is the whole body-mark block the
// review block heads: the mark's name and library travel behind the head
// into the image's record.
constexpr int32_t kCineBlockBytes = 88;
}  // namespace HImgIds

class HImg : public HObject {
 public:
  HImg(HObject* parent, int32_t id);
  ~HImg() override;
  const char* GetClassName() const override { return "HImg"; }
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  virtual void ResetImage();
  virtual void ApplyAll() {}
  virtual void SetImageRect(int16_t x, int16_t y, int16_t width, int16_t height);
  virtual int32_t GetImgType() const = 0;
  virtual void ClearDisplay() = 0;
  virtual void ApplyImageRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual void ApplyActive(bool active) = 0;
  virtual void SetCinePartition(HImgCinePartition* partition);
  virtual void SetCineIndex(int32_t index) { m_cineIndex = index; }
  virtual int32_t GetCineIndex() const { return m_cineIndex; }
  virtual void SetActive(bool active);
  virtual void SetCurrent(bool current);
  virtual void Freeze();
  virtual void Unfreeze();
  virtual bool IsCineEmpty() const;
  virtual void Refresh() { ClearDisplay(); }
  virtual void StoreCineBlock(int32_t index, const void* block);
  virtual void LoadCineBlock(int32_t index, void* out) const;
  virtual void ApplyChildParameters() = 0;
  virtual void SaveParaToPreset();
  virtual void FillPresetRecord(void* /*record*/) {}
  virtual void SetParaValue(HImgParaValue* /*value*/) {}
  virtual void SetDispParaValue(HImgParaValue* /*value*/) {}
  virtual void StoreDispParaValue(HImgParaValue* /*value*/) {}
  virtual void GetParaValue(HImgParaValue* /*value*/) {}
  virtual void QueryPara(HImgParaQuery* /*query*/) {}
  virtual void ApplyParaValue(const HImgParaValue& /*value*/) {}
  virtual void PublishParaValue(const HImgParaValue* value);

  bool IsActive() const { return m_active != 0; }
  bool IsCurrent() const { return m_current != 0; }
  bool IsLive() const { return m_live != 0; }
  // Stopped on its own while the system scans on (the other side of a split
  // display took the scan over); only a thaw of the image itself ends it.
  bool IsFrozen() const { return m_frozen != 0; }
  void StandFrozen();
  bool IsShown() const { return m_shown != 0; }
  void SetShown(bool shown);
  // The probe the image's pictures come from: while it scans, the probe in
  // use; once it stands, the one it scanned with (0: it never scanned).
  int32_t GetProbe();
  // A probe switched before the image stopped scanning is not the one its
  // pictures were made with: the switch names that one.
  void KeepProbe(int32_t probe) { m_probe = probe; }
  void SetLive(bool live);
  int32_t GetImgIndex() const { return m_imgIndex; }
  HImgCinePartition* GetCineObject() const { return m_cinePartition; }
  HImgCinePlayer* GetCinePlayer() const { return m_cinePlayer; }
  int32_t GetRectX() const { return m_rectX; }
  int32_t GetRectY() const { return m_rectY; }
  int32_t GetRectWidth() const { return m_rectWidth; }
  int32_t GetRectHeight() const { return m_rectHeight; }
  const char* GetName() const { return m_name; }
  void BroadcastUpdate();
  void NotifyCinePlayer(int32_t flag);
  // Its frozen cine is under review: what a view built afterwards (a new
  // layout over the review) needs to put up the bar it never heard of.
  bool IsCineReviewed() const { return m_cineReviewed != 0 && m_cinePartition && !m_cinePartition->IsLive(); }
  void MakeName();
  // The name a file kept for the image (cut to the name's field).
  void TakeName(const char* name);
  // The player is made by whoever builds the image set, as a child of the
  // image so that it asks the image its questions.
  void SetCinePlayerLink(HImgCinePlayer* player) { m_cinePlayer = player; }

  // The time stamp and answer of the last preset-save question, shared by
  // all images so that one request asks once.
  static void ResetPresetQuestion();

 protected:
  void SetImgIndex(int32_t index) { m_imgIndex = index; }
  // Change record of the open batch from this image.
  void RecordChange(int32_t mailId, int32_t param, intptr_t data) const;

 private:
  char m_name[128] = {};
  int32_t m_rectX = 0;
  int32_t m_rectY = 0;
  int32_t m_rectWidth = 0;
  int32_t m_rectHeight = 0;
  uint8_t m_active = 0;
  uint8_t m_current = 0;
  uint8_t m_live = 0;
  uint8_t m_frozen = 0;
  uint8_t m_shown = 0;
  uint8_t m_cineReviewed = 0;
  int32_t m_imgIndex = 0;
  int32_t m_cineIndex = 0;
  int32_t m_probe = 0;
  HImgCinePartition* m_cinePartition = nullptr;
  HImgCinePlayer* m_cinePlayer = nullptr;
};
