#pragma once
// A cine player walks the frozen cine of one image: the cine's frame range,
// the current frame, the play range the user marks (what a save keeps), a
// speed and the side of the play range the next mark sets. It shows a frame
// through its partition on the display target its image names, and tells
// the image of every change by child notification 4025 (parameter 0 frame
// shown, 1 range start, 2 range end, 3 and 4 mark side start and end).
// Players never run by themselves: keys, trackball and ticks step them.
// Application thread only.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/imaging/image/HImg.h"

class HCinePartition;
class IVolumeRenderInterface;

// An image drives its player through the image model's player interface.
class HCinePlayer : public HObject, public HImgCinePlayer {
 public:
  static constexpr int32_t kNotify = 4025;
  static constexpr int32_t kAskTarget = 4004;
  static constexpr int32_t kFastestSpeed = 4;

  explicit HCinePlayer(HObject* parent);
  const char* GetClassName() const override { return "HCinePlayer"; }
  void OnChildNotify(HChildMessage& record) override;

  virtual int32_t GetKindCode() const;
  // Takes the partition's frames and position; shows and tells nothing.
  virtual void Attach(HCinePartition* partition, int32_t tag, uint8_t imageFlag);
  // A partition of another kind than the cine's own is none.
  void SetPartition(HImgCinePartition* partition, int32_t index, bool active) override;
  // Nothing runs by itself, so there is nothing to stop.
  void Stop() override {}
  void SetActive(bool active) override { SetImageFlag(active ? 1 : 0); }
  virtual bool HasCine() const { return m_partition != nullptr; }
  virtual int32_t GetTag() const { return m_tag; }
  virtual void SetImageFlag(uint8_t b) { m_imageFlag = b; }
  virtual uint8_t GetImageFlag() const { return m_imageFlag; }
  virtual void ShowCurrent();
  // Moves by n, wrapping once past either end.
  virtual void Step(int32_t n);
  virtual void StepBack(int32_t n) { Step(-n); }
  virtual void SetCurrent(int32_t f);
  // Moves by n inside the play range, back to its start past either end.
  virtual void Advance(int32_t n);
  virtual bool WrapsAround() const { return true; }
  virtual bool IsBCPlayer() const { return false; }
  // A recording of its own, which the scan does not move under a review.
  virtual bool IsRecordedClip() const { return false; }
  virtual void ForceRedraw() { m_shown = 0; }
  virtual void GoTo(int32_t f) { SetCurrent(f); }
  virtual void GoToFirst() { SetCurrent(GetFirst()); }
  virtual void GoToLast() { SetCurrent(GetLast()); }
  virtual float GetFramePeriod() const;
  virtual float GetPlayPeriod() const;
  virtual int32_t GetSpeedIndex() const { return m_speed; }
  virtual void SpeedUp() { SetSpeedIndex(m_speed + 1); }
  virtual void SpeedDown() { SetSpeedIndex(m_speed - 1); }
  virtual void SetSpeedIndex(int32_t i);
  virtual void ResetSpeed() { m_speed = 0; }
  virtual bool HasKind(int32_t k) const { return GetKindCode() == k; }
  virtual int32_t GetStoredFrames() const { return m_stored; }
  virtual int32_t GetFrameCount() const { return GetLast() - GetFirst() + 1; }
  virtual int32_t GetFirst() const { return m_first; }
  virtual int32_t GetLast() const { return m_last; }
  virtual int32_t GetRangeStart() const { return m_rangeStart; }
  virtual int32_t GetRangeEnd() const { return m_rangeEnd; }
  virtual int32_t GetCurrent() const { return m_current; }
  virtual int32_t GetShown() const { return m_shown; }
  virtual uint8_t GetMarkSide() const { return m_markSide; }
  virtual float GetTotalTime() const;
  virtual float GetCurrentTime() const;
  virtual int32_t GetDisplayFrameCount() const { return GetFrameCount(); }
  virtual int32_t GetDisplayFirst() const { return GetFirst(); }
  virtual int32_t GetDisplayLast() const { return GetLast(); }
  // The frame on show, counted as the display counts above.
  virtual int32_t GetDisplayCurrent() const { return GetCurrent(); }
  virtual void SetMarkAtCurrent();
  virtual void SetRange(int32_t start, int32_t end);
  virtual void ToggleMarkSide();
  virtual void SetMarkSide(uint8_t b);
  virtual void SetStartMarkAtCurrent();
  virtual void SetEndMarkAtCurrent();
  virtual void SetRangeStart(int32_t f);
  virtual void SetRangeEnd(int32_t f);
  virtual bool IsPhysioPlayer() const { return false; }

  HCinePartition* GetPartition() const { return m_partition; }
  static float SpeedFactor(int32_t index);

 protected:
  void Notify(uint16_t kind) { NotifyParent(kNotify, kind, reinterpret_cast<intptr_t>(this)); }
  // One wrap past either end, not modulo.
  int32_t Wrapped(int32_t target, int32_t first, int32_t last) const;

  HCinePartition* m_partition = nullptr;
  int32_t m_stored = 0;
  int32_t m_first = 0;
  int32_t m_last = 0;
  int32_t m_rangeStart = 0;
  int32_t m_rangeEnd = 0;
  int32_t m_current = 0;
  int32_t m_shown = 0;
  uint8_t m_markSide = 1;
  int32_t m_speed = 0;
  int32_t m_tag = 0;
  uint8_t m_imageFlag = 0;
};

class HBCCinePlayer : public HCinePlayer {
 public:
  using HCinePlayer::HCinePlayer;
  const char* GetClassName() const override { return "HBCCinePlayer"; }
  bool IsBCPlayer() const override { return true; }
};

class H1DCinePlayer : public HCinePlayer {
 public:
  using HCinePlayer::HCinePlayer;
  const char* GetClassName() const override { return "H1DCinePlayer"; }
};

class H4DCinePlayer : public HCinePlayer {
 public:
  using HCinePlayer::HCinePlayer;
  const char* GetClassName() const override { return "H4DCinePlayer"; }
};

// The auto rotation's recorded frames as a cine of 2N - 1 frames: the
// second half plays the recorded ones backwards, so that a loop shows
// 1 ... N ... 2. The active volume shows a recorded frame; rate is frames a
// second.
class H3DFakeCinePlayer : public HCinePlayer {
 public:
  // facade: the process-wide one unless a test gives its own.
  H3DFakeCinePlayer(HObject* parent, int32_t frames, float rate, IVolumeRenderInterface* facade = nullptr);
  const char* GetClassName() const override { return "H3DFakeCinePlayer"; }
  bool HasCine() const override { return m_frames > 0; }
  bool IsRecordedClip() const override { return true; }
  int32_t GetFrameCount() const override { return m_frames > 0 ? 2 * m_frames - 1 : 0; }
  int32_t GetFirst() const override { return 1; }
  int32_t GetLast() const override { return GetFrameCount(); }
  void SetCurrent(int32_t f) override;
  void ShowCurrent() override;
  float GetFramePeriod() const override { return m_rate > 0.0F ? 1000.0F / m_rate : 0.0F; }
  float GetTotalTime() const override;
  float GetCurrentTime() const override { return GetFramePeriod() * static_cast<float>(m_current - 1); }
  // The recorded frame that cine frame f shows.
  int32_t RecordedFrame(int32_t f) const { return f <= m_frames ? f : 2 * m_frames - f; }
  int32_t RecordedFrames() const { return m_frames; }
  float Rate() const { return m_rate; }

 private:
  IVolumeRenderInterface& m_facade;
  int32_t m_frames;
  float m_rate;
};

class HPhysioPlayer : public H1DCinePlayer {
 public:
  static constexpr int32_t kFreezeChanged = FREEZE_MAIL_ANNOUNCE;
  HPhysioPlayer(HObject* parent, int32_t sourceKind);
  const char* GetClassName() const override { return "HPhysioPlayer"; }
  void OnMail(HMessage& record) override;
  void ShowCurrent() override;
  bool IsPhysioPlayer() const override { return true; }
  // The trace is never the picture a review step is meant for: ahead of
  // the pictures by its rate it sets their times, but a step moves the
  // picture the user sees, one frame, and the trace follows it.
  uint8_t GetImageFlag() const override { return 0; }

  int32_t GetTraceMarker() const { return m_window.marker; }
  int32_t GetSourceKind() const { return m_sourceKind; }
  void SetTraceMode(int32_t m);
  void ResetTrace();
  int32_t GetTraceMode() const { return m_traceMode; }
  bool IsRedrawPending() const { return m_redrawPending != 0; }
  const HPhysioTraceWindow& GetTraceWindow() const { return m_window; }

 private:
  int32_t m_traceMode = -1;
  uint8_t m_redrawPending = 1;
  int32_t m_sourceKind;
  HPhysioTraceWindow m_window;
};
