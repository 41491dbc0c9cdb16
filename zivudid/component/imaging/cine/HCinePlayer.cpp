/*
 * Step, Advance and SetCurrent only change m_current and then call ShowCurrent, which compares it
 * with m_shown, draws the frame if they differ and tells the parent. Attach copies the partition's
 * counts and position into the player, so it comes before any stepping. Marks move the play range,
 * and one that crosses the opposite end turns that end into the other side. The rotation player
 * draws through the volume renderer instead of a partition, and the physio player adds a trace
 * window and a redraw flag.
 */
#include "zivudid/component/imaging/cine/HCinePlayer.h"

#include <algorithm>

#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"

HCinePlayer::HCinePlayer(HObject* parent) : HObject(parent, AutoId{}) {}

float HCinePlayer::SpeedFactor(int32_t index) {
  static constexpr float kFactors[] = {0.25f, 0.5f, 1.0f, 2.0f, 3.0f};
  return kFactors[std::clamp(index, 0, kFastestSpeed)];
}

void HCinePlayer::OnChildNotify(HChildMessage& record) {
  // The questions of a child (a mark or a bar) are the image's to answer.
  if (record.mailId == HImgIds::kNoteActive || record.mailId == HImgIds::kNoteLive) {
    // The parent's answer goes back to the child in record.result, and the return keeps the base
    // handler from running on the same question.
    record.result = NotifyParent(record.mailId, record.param, record.data);
    return;
  }
  HObject::OnChildNotify(record);
}

int32_t HCinePlayer::GetKindCode() const { return m_partition ? m_partition->GetKindCode() : -1; }

void HCinePlayer::SetPartition(HImgCinePartition* partition, int32_t index, bool active) {
  Attach(dynamic_cast<HCinePartition*>(partition), index, active ? 1 : 0);
}

void HCinePlayer::Attach(HCinePartition* partition, int32_t tag, uint8_t imageFlag) {
  m_partition = partition;
  if (partition) {
    m_tag = tag;
    m_imageFlag = imageFlag;
    // Frames count from 1, so a partition without frames gives the range 1..0 and GetFrameCount
    // comes to 0.
    m_first = 1;
    m_last = partition->GetFrameCount();
    m_stored = partition->GetStoredFrameCount();
    m_current = partition->GetPosition();
    m_rangeStart = m_first;
    m_rangeEnd = m_last;
  } else {
    m_stored = m_first = m_last = m_rangeStart = m_rangeEnd = m_current = m_tag = 0;
    m_imageFlag = 0;
  }
  m_speed = 0;
  m_markSide = 1;
  // Zero matches no frame, so the next ShowCurrent draws even if the position is the one shown
  // before.
  m_shown = 0;
}

void HCinePlayer::ShowCurrent() {
  // While the partition is live m_current may still move; m_shown stays behind, so a call after
  // the freeze draws.
  if (!m_partition || m_partition->IsLive() || m_current == m_shown) return;
  const auto target = static_cast<int32_t>(NotifyParentData(kAskTarget, 0));
  m_partition->ShowFrame(target, m_current);
  Notify(0);
  m_shown = m_current;
}

// With frames 1..10, a step of 5 from 8 lands on 1, not 3; without wrapping it stops at 10.
int32_t HCinePlayer::Wrapped(int32_t target, int32_t first, int32_t last) const {
  if (target > last) return WrapsAround() ? first : last;
  if (target < first) return WrapsAround() ? last : first;
  return target;
}

void HCinePlayer::Step(int32_t n) {
  const int32_t target = Wrapped(m_current + n, GetFirst(), GetLast());
  if (target == m_current) return;
  m_current = target;
  ShowCurrent();
}

// Takes f unchecked. Unlike Step it calls ShowCurrent even for an unchanged frame, so it redraws
// after ForceRedraw.
void HCinePlayer::SetCurrent(int32_t f) {
  m_current = f;
  ShowCurrent();
}

void HCinePlayer::Advance(int32_t n) {
  int32_t target = m_current + n;
  // In a play range 3..8, 7 plus 2 goes to 3; a current frame outside the range is also brought to
  // its start.
  if (target < m_rangeStart || target > m_rangeEnd) target = m_rangeStart;
  if (target == m_current) return;
  m_current = target;
  ShowCurrent();
}

float HCinePlayer::GetFramePeriod() const { return m_partition ? m_partition->GetFramePeriod() : 0.0f; }

// A 40 ms frame plays for 160 ms at index 0 and for about 13 ms at index 4.
float HCinePlayer::GetPlayPeriod() const { return GetFramePeriod() / SpeedFactor(GetSpeedIndex()); }

void HCinePlayer::SetSpeedIndex(int32_t i) { m_speed = std::clamp(i, 0, kFastestSpeed); }

float HCinePlayer::GetTotalTime() const { return m_partition ? m_partition->GetTotalTime() : 0.0f; }

float HCinePlayer::GetCurrentTime() const { return m_partition ? m_partition->GetCurrentTime() : 0.0f; }

void HCinePlayer::SetMarkAtCurrent() {
  if (m_markSide) {
    // With range 2..5 and the current frame at 8, the start becomes 5 and then the end 8. Moving
    // the start first means the parent never hears of a start beyond the end.
    if (m_rangeEnd < m_current) {
      m_rangeStart = m_rangeEnd;
      Notify(1);
      m_rangeEnd = m_current;
      Notify(2);
      ToggleMarkSide();
    } else {
      m_rangeStart = m_current;
      Notify(1);
    }
  } else if (m_current < m_rangeStart) {
    m_rangeEnd = m_rangeStart;
    Notify(2);
    m_rangeStart = m_current;
    Notify(1);
    ToggleMarkSide();
  } else {
    m_rangeEnd = m_current;
    Notify(2);
  }
}

void HCinePlayer::SetRange(int32_t start, int32_t end) {
  if (GetFrameCount() <= 0) {
    m_rangeStart = m_rangeEnd = 0;
    return;
  }
  m_rangeStart = start;
  m_rangeEnd = end;
  Notify(1);
  Notify(2);
}

void HCinePlayer::ToggleMarkSide() {
  m_markSide = m_markSide ? 0 : 1;
  Notify(m_markSide ? 3 : 4);
}

void HCinePlayer::SetMarkSide(uint8_t b) {
  m_markSide = b ? 1 : 0;
  Notify(b ? 3 : 4);
}

void HCinePlayer::SetStartMarkAtCurrent() {
  // This keeps SetMarkAtCurrent out of its crossing branch, so the end stays put.
  if (m_current > m_rangeEnd) return;
  if (!m_markSide) ToggleMarkSide();
  SetMarkAtCurrent();
}

void HCinePlayer::SetEndMarkAtCurrent() {
  if (m_current < m_rangeStart) return;
  if (m_markSide) ToggleMarkSide();
  SetMarkAtCurrent();
}

void HCinePlayer::SetRangeStart(int32_t f) {
  if (f > m_rangeEnd) return;
  m_rangeStart = f;
  Notify(1);
}

void HCinePlayer::SetRangeEnd(int32_t f) {
  if (f < m_rangeStart) return;
  m_rangeEnd = f;
  Notify(2);
}

// --- the auto rotation's frames ---

H3DFakeCinePlayer::H3DFakeCinePlayer(HObject* parent, int32_t frames, float rate, IVolumeRenderInterface* facade)
    : HCinePlayer(parent),
      m_facade(facade ? *facade : IVolumeRenderInterface::GetInstance()),
      m_frames(std::max(frames, 0)),
      m_rate(rate) {
  m_first = 1;
  // Needs m_frames already set: 5 recorded frames give a last frame of 9, and none gives 0.
  m_last = m_stored = GetFrameCount();
  m_rangeStart = 1;
  m_rangeEnd = m_last;
  // The playback may stand on any recorded frame: the cine's first is shown
  // once it is asked for.
  m_current = 1;
  m_shown = 0;
}

void H3DFakeCinePlayer::SetCurrent(int32_t f) {
  if (f == m_current) return;
  m_current = f;
  ShowCurrent();
}

void H3DFakeCinePlayer::ShowCurrent() {
  if (m_frames <= 0 || m_current == m_shown || m_current < 1 || m_current > GetLast()) return;
  // With 5 recorded frames, cine frame 7 shows recorded frame 3.
  m_facade.ShowRotationFrame(RecordedFrame(m_current));
  m_shown = m_current;
  Notify(0);
}

float H3DFakeCinePlayer::GetTotalTime() const {
  return m_rate > 0.0F ? static_cast<float>(GetFrameCount()) / m_rate * 1000.0F : 0.0F;
}

// --- ECG trace ---

HPhysioPlayer::HPhysioPlayer(HObject* parent, int32_t sourceKind) : H1DCinePlayer(parent), m_sourceKind(sourceKind) {
  SubscribeMail(kFreezeChanged, ANY_SENDER);
}

void HPhysioPlayer::OnMail(HMessage& record) {
  if (record.mailId == kFreezeChanged) {
    // Back to live while its image still reviews: the trace starts anew.
    if (record.data != 1 && NotifyParentData(HImgIds::kNoteActive, 0) == 1 &&
        NotifyParentData(HImgIds::kNoteLive, 0) == 1)
      ResetTrace();
    return;
  }
  H1DCinePlayer::OnMail(record);
}

void HPhysioPlayer::ShowCurrent() {
  // Returning here leaves m_redrawPending set, so a redraw asked for while live is kept until the
  // trace is frozen.
  if (!m_partition || m_partition->IsLive()) return;
  if (m_current == m_shown) {
    // The frame is unchanged but the window is not, so the parent is told without moving the
    // partition.
    if (m_redrawPending) Notify(0);
  } else {
    const auto target = static_cast<int32_t>(NotifyParentData(kAskTarget, 0));
    // The trace is drawn by the ECG partition with the window; only an ECG
    // source moves it.
    if (auto* ecg = dynamic_cast<HECGCinePartition*>(m_partition); ecg && m_sourceKind == 1)
      ecg->ShowTraceFrame(target, m_current, m_window, m_traceMode);
    else if (m_sourceKind == 1)
      m_partition->ShowFrame(target, m_current);
    Notify(0);
    m_shown = m_current;
  }
  m_redrawPending = 0;
}

void HPhysioPlayer::SetTraceMode(int32_t m) {
  m_traceMode = m;
  m_window.SetMode(m);
  // Nothing is drawn here; the flag makes the next ShowCurrent notify even on the same frame.
  m_redrawPending = 1;
}

void HPhysioPlayer::ResetTrace() {
  m_traceMode = -1;
  m_window.Reset(-1);
  m_redrawPending = 1;
}
