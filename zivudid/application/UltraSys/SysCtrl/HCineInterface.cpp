/*
 * Holds, per family and channel, the range of engine frames that review works on, and turns review
 * positions, counted from 1, into engine frame numbers. OnFreeze, FreezeChannel and LoadFrames
 * fill the ranges from frames; showing, copying and saving read them, so a position is refused or
 * meaningless until its range is filled. A channel marked standing keeps its range through freeze
 * and unfreeze. The ECG strip goes its own way: ShowTraceFrame moves a window that the caller
 * keeps between calls.
 */
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFileSaver.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgAlgm.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// Every engine frame starts with this header: the frame's sequence number
// (its stamp) at 0, its mark byte at 8.
constexpr int32_t kFrameHeaderBytes = 32;
constexpr int32_t kMChannels = 2;

int32_t EngineKind(HCineFamily family) {
  switch (family) {
    case HCineFamily::Bc: return CINE_KIND_2D;
    case HCineFamily::Ecg: return CINE_KIND_ECG;
    case HCineFamily::M: return CINE_KIND_M;
    case HCineFamily::Pw: return CINE_KIND_PW;
    case HCineFamily::Cw: return CINE_KIND_CW;
    case HCineFamily::Am: return CINE_KIND_AM;
    case HCineFamily::Volume: return CINE_KIND_4D;
  }
  return -1;
}

// The record {stamp, mark} of a frame's header joins the range; false when
// its stamp goes back (a torn cine is not reviewed).
bool AddFrameRecord(HFrozenRange& range, const uint8_t* frame, int32_t at) {
  const uint32_t stamp = GetLE32(frame);
  // Equal stamps pass, since FillFrameTable groups them: 7, 7, 8 is accepted, while 7, 9, 8 fails
  // at the third frame. The comparison is unsigned although the record stores a signed value, so
  // stamps above INT32_MAX still order correctly.
  if (!range.frames.empty() && stamp < static_cast<uint32_t>(range.frames.back().stamp)) {
    std::printf("bad sequence number is detected at frame %d!\n", at);
    return false;
  }
  range.frames.push_back({static_cast<int32_t>(stamp), frame[8]});
  return true;
}

// An ECG record keeps its R wave's mark in its byte 32; other kinds' frames
// carry none.
constexpr size_t kEcgBeatByte = 32;
// Writes to the newest record, so AddFrameRecord must have pushed it first. A frame of exactly 32
// bytes has no byte 32 and its record keeps the default.
void MarkBeat(HFrozenRange& range, int32_t kind, const uint8_t* frame, size_t size) {
  if (kind == CINE_KIND_ECG && size > kEcgBeatByte) range.frames.back().beat = frame[kEcgBeatByte] != 0 ? 1 : 0;
}

// The range of one engine channel as it stands; empty when the channel is
// missing or its stamps go backwards (a torn cine is not reviewed).
HFrozenRange ReadRange(int32_t kind, int32_t index) {
  HFrozenRange range;
  HCineMemoryAccess cine(kind, index);
  // The stamp and the mark are read from the header without further checks, so a frame size below
  // the header's is refused here.
  if (!cine || cine->GetFrameCount() <= 0 || cine->GetFrameSize() < kFrameHeaderBytes) return range;
  const int32_t first = cine->GetFirstIndex();
  const int32_t last = cine->GetLastIndex();
  std::vector<uint8_t> frame(static_cast<size_t>(cine->GetFrameSize()));
  range.frames.reserve(static_cast<size_t>(last - first + 1));
  for (int32_t f = first; f <= last; ++f) {
    // One failed read or one backward stamp discards the whole range, not just its tail. The
    // number printed counts from 0 at the first held frame, not in engine frame numbers.
    if (!cine->ReadFrame(frame.data(), cine->GetFrameSize(), f) || !AddFrameRecord(range, frame.data(), f - first))
      return {};
    MarkBeat(range, kind, frame.data(), frame.size());
  }
  range.count = static_cast<int32_t>(range.frames.size());
  range.first = first;
  range.last = last;
  return range;
}

// Width in lines of the strip a time-line channel is drawn in; 0 when the
// engine has no area for it.
int32_t StripWidth(HCineFamily family, int32_t index) {
  // The rectangle starts as zeros, so a family without an area gives width 0 and the callers fall
  // back to m_timeLineWidth.
  HImgRect r{};
  if (family == HCineFamily::M && HBaseImgParam::GetMCount() > 0) r = HBaseImgParam::GetMRect(index);
  if (family == HCineFamily::Pw && HBaseImgParam::GetPwCount() > 0) r = HBaseImgParam::GetPwRect(HBaseImgParam::GetPwSn(0));
  if (family == HCineFamily::Cw && HBaseImgParam::GetCwCount() > 0) r = HBaseImgParam::GetCwRect(HBaseImgParam::GetCwSn(0));
  if (family == HCineFamily::Am && HBaseImgParam::GetAmCount() > 0) r = HBaseImgParam::GetAmRect(HBaseImgParam::GetAmSn(0));
  if (family == HCineFamily::Ecg) {
    // The band the trace is drawn in: the current ECG area's, else the
    // first one shown.
    const int32_t current = HBaseImgParam::GetInstance()->GetCurEcgSn();
    int32_t sn = HBaseImgParam::GetEcgParam(current) && HBaseImgParam::IsEcgShow(current) ? current : -1;
    for (int32_t n = 0; sn < 0 && n < HBaseImgParam::GetEcgCount(); ++n)
      if (HBaseImgParam::IsEcgShow(HBaseImgParam::GetEcgSn(n))) sn = HBaseImgParam::GetEcgSn(n);
    if (sn >= 0) r = HBaseImgParam::GetEcgRect(sn);
  }
  return r.right - r.left;
}

}  // namespace

HCineInterface& HCineInterface::GetInstance() {
  static HCineInterface instance;
  return instance;
}

bool HCineInterface::Valid(HCineFamily family, int32_t index) {
  const auto f = static_cast<int32_t>(family);
  return f >= 0 && f < kCineFamilies && index >= 0 && index < kCineFamilyChannels;
}

// Null for a pair outside the table. DivideBcChannels dereferences the result unchecked because
// its loops stay below kCineFamilyChannels.
HFrozenRange* HCineInterface::Range(HCineFamily family, int32_t index) {
  return Valid(family, index) ? &m_ranges[static_cast<size_t>(family)][static_cast<size_t>(index)] : nullptr;
}

namespace {
// The families a freeze reads from the engine: the B pictures and the
// time-line strips beside them, whose stamps line the frames of one moment
// up for review.
int32_t FrozenChannels(HCineFamily family) {
  switch (family) {
    // Each B area's picture and its anatomical M trace.
    case HCineFamily::Bc:
    case HCineFamily::Am: return kCineFamilyChannels;
    case HCineFamily::M: return kMChannels;
    // Each area's trace has its ECG channel.
    case HCineFamily::Ecg: return kCineFamilyChannels;
    case HCineFamily::Pw:
    case HCineFamily::Cw: return 1;
    // Volume ends up here, so FreezeChannel refuses it and OnFreeze does not read it; its range
    // comes from LoadFrames or SetFrozenRange.
    default: return 0;
  }
}
constexpr HCineFamily kFrozenFamilies[] = {HCineFamily::Bc, HCineFamily::M,  HCineFamily::Pw,
                                           HCineFamily::Cw, HCineFamily::Am, HCineFamily::Ecg};
}  // namespace

// Rereads the range of each channel that is not standing. The result replaces the old range even
// when it is empty, so nothing from an earlier freeze survives in a channel that can no longer be
// read.
bool HCineInterface::OnFreeze() {
  m_frozen = true;
  for (HCineFamily family : kFrozenFamilies)
    for (int32_t i = 0; i < FrozenChannels(family); ++i)
      if (!IsStanding(family, i)) *Range(family, i) = ReadRange(EngineKind(family), i);
  return true;
}

// Rereads one channel, standing or not, and leaves m_frozen alone. A bad index or a missing
// channel keeps the old range; a channel that is there but cannot be read in order ends with an
// empty range and false.
bool HCineInterface::FreezeChannel(HCineFamily family, int32_t index) {
  if (index < 0 || index >= FrozenChannels(family)) return false;
  if (!HCineMemoryAccess(EngineKind(family), index)) return false;
  HFrozenRange* range = Range(family, index);
  *range = ReadRange(EngineKind(family), index);
  return range->count > 0;
}

// Only the records kept here are dropped; the frames in the engine's channels are not touched.
void HCineInterface::OnUnfreeze() {
  m_frozen = false;
  for (size_t f = 0; f < m_ranges.size(); ++f)
    for (size_t i = 0; i < m_ranges[f].size(); ++i)
      if (!m_standing[f][i]) m_ranges[f][i] = HFrozenRange{};
}

// The flag is stored before the engine is asked, so IsStanding answers from this table even when
// the engine has no such channel.
void HCineInterface::SetStanding(HCineFamily family, int32_t index, bool on) {
  if (!Valid(family, index)) return;
  m_standing[static_cast<size_t>(family)][static_cast<size_t>(index)] = on;
  if (HCineMemoryAccess cine(EngineKind(family), index); cine) cine->SetStanding(on);
}

bool HCineInterface::IsStanding(HCineFamily family, int32_t index) const {
  return Valid(family, index) && m_standing[static_cast<size_t>(family)][static_cast<size_t>(index)];
}

// Replaces a channel's cine with the given frames. All frames are checked and their records built
// before the channel is touched, so mixed sizes, a backward stamp or too little room leave the
// range as it was. Only a failure while writing empties both the channel and the range.
bool HCineInterface::LoadFrames(HCineFamily family, int32_t index, const std::vector<std::vector<uint8_t>>& frames) {
  HFrozenRange* range = Range(family, index);
  if (!range || frames.empty()) return false;
  const size_t size = frames.front().size();
  // The upper limit is there because the channel takes frame sizes as int32_t, and the casts below
  // rely on it.
  if (size < static_cast<size_t>(kFrameHeaderBytes) || size > static_cast<size_t>(INT32_MAX)) return false;
  // The range is the frames written here: a frame the stopping engine still
  // hands the channel afterwards is not part of the file.
  HFrozenRange loaded;
  const int32_t kind = EngineKind(family);
  for (const std::vector<uint8_t>& f : frames) {
    if (f.size() != size || !AddFrameRecord(loaded, f.data(), static_cast<int32_t>(loaded.frames.size()))) return false;
    MarkBeat(loaded, kind, f.data(), size);
  }
  {
    HCineMemoryAccess cine(kind, index);
    if (!cine) return false;
    const int32_t n = static_cast<int32_t>(std::min<size_t>(frames.size(), INT32_MAX));
    const int32_t oldSize = cine->GetFrameSize();
    // Frames of another size (another probe or depth) re-cut the channel;
    // when they do not fit, it keeps its old cut and frames.
    if (oldSize != static_cast<int32_t>(size)) {
      cine->SetFrameSize(static_cast<int32_t>(size));
      if (cine->GetCapacity() < n) {
        cine->SetFrameSize(oldSize);
        return false;
      }
    } else if (cine->GetCapacity() < n) {
      return false;
    }
    // The count is compared with n after writing, which works only when the channel starts empty.
    cine->Reset();
    bool ok = true;
    for (const std::vector<uint8_t>& f : frames) ok = ok && cine->WriteFrame(f.data(), static_cast<int32_t>(size), -1);
    if (!ok || cine->GetFrameCount() != n) {
      cine->Reset();
      *range = HFrozenRange{};
      return false;
    }
    loaded.count = n;
    loaded.first = cine->GetFirstIndex();
    // The end is worked out from n, not asked of the channel: first 5 with 3 frames gives last 7,
    // whatever arrives later.
    loaded.last = loaded.first + n - 1;
  }
  // The copies of the frames the pictures showed were of the frames just
  // replaced: a window redrawn from them would show another file's frame.
  if (family == HCineFamily::Bc)
    if (HScreenImg* shown = HBaseImgParam::GetBcScreenImg(index)) {
      shown->Lock();
      shown->Clear();
      shown->Unlock();
    }
  *range = std::move(loaded);
  return true;
}

void HCineInterface::SetFrozenRange(HCineFamily family, int32_t index, HFrozenRange range) {
  if (HFrozenRange* r = Range(family, index)) *r = std::move(range);
}

// An invalid pair gives one shared empty range, so callers can read the count and the frames
// without a check.
const HFrozenRange& HCineInterface::GetFrozenRange(HCineFamily family, int32_t index) const {
  static const HFrozenRange empty;
  return Valid(family, index) ? m_ranges[static_cast<size_t>(family)][static_cast<size_t>(index)] : empty;
}

int32_t HCineInterface::GetFrozenFrameCount(HCineFamily family, int32_t index) const {
  return GetFrozenRange(family, index).count;
}

// Counts what the engine's channel holds now, which may differ from the frozen range. Am is the
// exception and is answered from its frozen range.
int32_t HCineInterface::GetStoredFrameCount(HCineFamily family, int32_t index) const {
  if (family == HCineFamily::Am) return GetFrozenFrameCount(family, index);
  HCineMemoryAccess cine(EngineKind(family), index);
  return cine ? cine->GetFrameCount() : 0;
}

int32_t HCineInterface::FillFrameTable(HCineFamily family, int32_t index, HCineFrameEntry* table,
                                       int32_t count) const {
  const std::vector<HFrozenFrame>& frames = GetFrozenRange(family, index).frames;
  if (!table || frames.empty() || count <= 0) return 0;
  // Entries past the records stay as the caller made them.
  const int32_t n = std::min(count, static_cast<int32_t>(frames.size()));
  // Frames with equal stamps form a run, and each entry gets the stamp, the run's length, its
  // place in the run and the record's value. Stamps 5, 5, 6 give (5, 2, 0), (5, 2, 1) and (6, 1,
  // 0). A run cut off by count has the length of the part inside.
  for (int32_t runStart = 0; runStart < n;) {
    int32_t runEnd = runStart + 1;
    while (runEnd < n && frames[static_cast<size_t>(runEnd)].stamp == frames[static_cast<size_t>(runStart)].stamp)
      ++runEnd;
    for (int32_t k = runStart; k < runEnd; ++k)
      table[k] = {frames[static_cast<size_t>(k)].stamp, runEnd - runStart, k - runStart,
                  frames[static_cast<size_t>(k)].value};
    runStart = runEnd;
  }
  return count - 1;
}

// Walks back from the position, which counts itself, to the requested beat. With beats at 3, 6 and
// 9, position 9 and two beats give 6. When there are fewer beats than asked the answer is 1, the
// start of the range; 0 means invalid input.
int32_t HCineInterface::FindBeatBack(int32_t index, int32_t position, int32_t beats) const {
  const std::vector<HFrozenFrame>& frames = GetFrozenRange(HCineFamily::Ecg, index).frames;
  if (beats < 1 || position < 1 || position > static_cast<int32_t>(frames.size())) return 0;
  for (int32_t p = position; p >= 1; --p)
    if (frames[static_cast<size_t>(p - 1)].beat && --beats == 0) return p;
  return 1;
}

bool HCineInterface::ShowFrame(HCineFamily family, int32_t target, int32_t index, int32_t position) {
  const HFrozenRange* range = Range(family, index);
  if (!range) return false;
  HCinePlayEntry entry;
  entry.index = index;
  entry.target = target;
  switch (family) {
    case HCineFamily::Bc: {
      // -1 hands the target back to live pictures; nothing to redraw here.
      if (position == -1) return true;
      if (position < 1 || position > range->count) return false;
      // Positions count from 1: with a range starting at frame 40, position 3 is frame 42.
      entry.frame = range->first + position - 1;
      if (m_recorder) m_recorder->RecordPlay(family, entry);
      int32_t request[5] = {index, entry.frame, -1, -1, target};
      HRealImgCmd::GetInstance().LoadCine2d(request);
      return true;
    }
    case HCineFamily::Am:
    case HCineFamily::M:
    case HCineFamily::Pw:
    case HCineFamily::Cw: {
      if (position < 1 || position > range->count) return false;
      // A window as wide as the target that ends at the position, or the
      // whole range when that is shorter.
      const int32_t strip = StripWidth(family, index);
      // At least 1, so the window holds a line even when neither the area nor the default gives a
      // width.
      const int32_t w = std::max(1, strip > 0 ? strip : m_timeLineWidth);
      entry.frame = position + range->first - 1;
      int32_t right = entry.frame;
      // Near the start the window is pinned to the range's beginning so that the strip stays full.
      // With first 100, 1000 frames and width 800, position 900 shows 200 to 999, while position
      // 10 shows 100 to 899 with frame 109 current. With only 300 frames, position 10 shows 100 to
      // 399.
      if (position < w) right = range->count < w ? range->last : range->first + w - 1;
      entry.right = right;
      entry.left = std::max(range->first, right - w + 1);
      if (m_recorder) m_recorder->RecordPlay(family, entry);
      // The time-line thread redraws the strip's window of engine lines.
      TImgPageRange pages;
      pages.StartPage = entry.left;
      pages.EndPage = entry.right;
      pages.SoundPage = entry.frame;
      HRealImgCmd::GetInstance().ShowTimeLinePages(static_cast<int16_t>(EngineKind(family)), &pages);
      return true;
    }
    // Only the position is checked for a volume; nothing is recorded or requested.
    case HCineFamily::Volume:
      return position >= 1 && position <= range->count;
    // Accepted without any work, even without a position check: the trace is shown through
    // ShowTraceFrame, which needs the caller's window.
    case HCineFamily::Ecg:
      return true;
  }
  return false;
}

// Shows an ECG position in a window that belongs to the caller and must be the same object from
// call to call for the trace to scroll. Update has to run before the play entry is filled, because
// the recorder and the page request both take the window's new bounds. A refused position leaves
// the window unchanged.
bool HCineInterface::ShowTraceFrame(int32_t target, int32_t index, int32_t position, HPhysioTraceWindow& window,
                                    int32_t mode) {
  const HFrozenRange* range = Range(HCineFamily::Ecg, index);
  if (!range || position < 1 || position > range->count) return false;
  const int32_t strip = StripWidth(HCineFamily::Ecg, index);
  window.Update(mode, position, std::max(1, strip > 0 ? strip : m_timeLineWidth), *range);
  HCinePlayEntry entry;
  entry.index = index;
  entry.target = target;
  entry.frame = range->first + position - 1;
  entry.left = window.start;
  entry.right = window.end;
  if (m_recorder) m_recorder->RecordPlay(HCineFamily::Ecg, entry);
  TImgPageRange pages;
  pages.StartPage = window.start;
  pages.EndPage = window.end;
  pages.SoundPage = entry.frame;
  HRealImgCmd::GetInstance().ShowTimeLinePages(static_cast<int16_t>(EngineKind(HCineFamily::Ecg)), &pages);
  return true;
}

// Clears the window when the mode changes, or when changed was already set although the mode is
// the same. The zero width then makes the next Update rebuild the window instead of scrolling it.
void HPhysioTraceWindow::SetMode(int32_t m) {
  if (m != mode) {
    changed = 1;
    mode = m;
  }
  if (changed) {
    changed = wrapped = 0;
    marker = width = start = end = rangeFirst = rangeLast = 0;
  }
}

// Clears the window even when the mode stays the same, and leaves changed as it is.
void HPhysioTraceWindow::Reset(int32_t m) {
  mode = m;
  marker = width = start = end = rangeFirst = rangeLast = 0;
  wrapped = 0;
}

void HPhysioTraceWindow::Update(int32_t m, int32_t p, int32_t w, const HFrozenRange& range) {
  const int32_t d = range.first + p - 1;
  const bool sameRange = range.first == rangeFirst && range.last == rangeLast;
  // The old window is carried on only in mode 1, with a width, over the same range and when it was
  // not wrapped; otherwise it is rebuilt from the position. The width is adjusted before scrolling
  // because that step can leave d outside the window, and Scroll brings it back in.
  if (m == 1 && width > 0 && !wrapped && sameRange) {
    AdjustWidth(w, range);
    Scroll(d);
  } else {
    rangeFirst = range.first;
    rangeLast = range.last;
    Rebuild(d, p, w, range);
  }
  PlaceMarker(d);
}

// Places the window so that it ends at the position, or at the range's start when the position is
// closer than w. With first 100, 1000 frames and w 200, position 250 (frame 349) gives 150 to 349,
// and position 50 gives 100 to 299.
void HPhysioTraceWindow::Rebuild(int32_t d, int32_t p, int32_t w, const HFrozenRange& range) {
  if (p >= w)
    end = d;
  else
    end = range.count < w ? range.last : range.first + w - 1;
  start = std::max(end - w + 1, range.first);
  wrapped = 0;
  width = w;
}

void HPhysioTraceWindow::AdjustWidth(int32_t w, const HFrozenRange& range) {
  const int32_t old = width;
  width = w;
  if (w == old) return;
  if (w < old) {
    // The marker is still the previous call's, and the side that keeps it visible is kept.
    // Shrinking 100 to 299 down to 150 lines gives 100 to 249 for marker 50, but 150 to 299 for
    // marker 180.
    if (marker < w)
      end = start + w - 1;
    else
      start = end - w + 1;
    return;
  }
  // Growth goes to the left: 300 to 499 widened to 250 becomes 250 to 499. When that passes the
  // range's start, the window begins there and the rest is added on the right, up to the range's
  // last frame.
  start -= w - old;
  if (start < range.first) {
    start = range.first;
    end = std::min(range.last, range.first + w - 1);
  }
}

// Moves the window by the smallest step that shows d and keeps its length: from 100 to 199, frame
// 205 gives 106 to 205. A frame already inside moves nothing.
void HPhysioTraceWindow::Scroll(int32_t d) {
  if (d > end) {
    start += d - end;
    end = d;
  } else if (d < start) {
    end -= start - d;
    start = d;
  }
}

void HPhysioTraceWindow::PlaceMarker(int32_t d) {
  if (end - start + 1 == width) {
    marker = d - start;
  } else {
    // The range is shorter than the strip, so the marker is counted from the strip's right edge:
    // with width 200 and frames 100 to 149, frame 149 is at 199 and frame 100 at 150. Setting
    // wrapped makes the next Update rebuild the window.
    wrapped = 1;
    marker = width + d - end - 1;
  }
}

void HCineInterface::ClearCine(HCineFamily family, int32_t index, bool keepNewest) {
  HFrozenRange* range = Range(family, index);
  // CW is left alone, range and channel alike, so ClearAllMemories does not empty it either.
  if (!range || family == HCineFamily::Cw) return;
  *range = HFrozenRange{};
  // An emptied channel has nothing left to stand on.
  SetStanding(family, index, false);
  // The colour lines of a B image's frames go with them.
  if (family == HCineFamily::Bc)
    if (HCineMemoryAccess colour(CINE_KIND_COLOUR, index); colour) colour->Reset();
  HCineMemoryAccess cine(EngineKind(family), index);
  if (!cine) return;
  if (keepNewest)
    cine->KeepNewest();
  else
    cine->Reset();
}

// Works in three passes: copy out the frames worth keeping, divide the memory, write them back.
// Copying comes first because the division gives each channel a new share. Images from n upward
// lose their range and their standing mark.
void HCineInterface::DivideBcChannels(int32_t n) {
  if (n < 1) return;
  // A frozen or standing cine of an image still shown moves into its new
  // share (its newest frames, as many as the share holds): review and a
  // picture left standing still show it. A live image's frames go.
  std::array<std::vector<std::vector<uint8_t>>, kCineFamilyChannels> kept;
  std::array<bool, kCineFamilyChannels> moves{};
  for (int32_t i = 0; i < kCineFamilyChannels; ++i) {
    HFrozenRange& range = *Range(HCineFamily::Bc, i);
    if (i >= n) {
      range = HFrozenRange{};
      SetStanding(HCineFamily::Bc, i, false);
      continue;
    }
    HCineMemoryAccess cine(CINE_KIND_2D, i);
    if (!cine || (range.count <= 0 && !IsStanding(HCineFamily::Bc, i))) continue;
    moves[static_cast<size_t>(i)] = true;
    const int32_t first = range.count > 0 ? range.first : cine->GetFirstIndex();
    // A standing channel without a frozen range is copied as it stands in the engine; an empty one
    // gets -1 as its end, so nothing is copied.
    const int32_t last = range.count > 0 ? range.last : (cine->GetFrameCount() > 0 ? cine->GetLastIndex() : -1);
    for (int32_t f = first; f <= last; ++f) {
      // Each frame at the size it was written (a standing picture may be
      // of another mode's size).
      const int32_t size = cine->HeldFrameSize(f);
      if (size <= 0) break;
      std::vector<uint8_t> frame(static_cast<size_t>(size));
      if (!cine->ReadFrame(frame.data(), size, f)) break;
      kept[static_cast<size_t>(i)].push_back(std::move(frame));
    }
  }
  HRealCineDevice::GetInstance().DivideBcBlocks(n);
  for (int32_t i = 0; i < kCineFamilyChannels; ++i) {
    if (!moves[static_cast<size_t>(i)]) continue;
    HFrozenRange& range = *Range(HCineFamily::Bc, i);
    HCineMemoryAccess cine(CINE_KIND_2D, i);
    std::vector<std::vector<uint8_t>>& frames = kept[static_cast<size_t>(i)];
    const size_t room = static_cast<size_t>(std::max(cine->GetCapacity(), 0));
    // Frames are dropped from the front, the oldest: 10 frames into room for 6 drop 4 and write
    // the last 6.
    const size_t dropped = frames.size() > room ? frames.size() - room : 0;
    int32_t written = 0;
    for (size_t k = dropped; k < frames.size(); ++k) {
      if (!cine->WriteFrame(frames[k].data(), static_cast<int32_t>(frames[k].size()), -1)) break;
      ++written;
    }
    // A standing channel without a frozen range needs its frames back, but has no records to
    // correct.
    if (range.count <= 0) continue;
    if (written == 0) {
      range = HFrozenRange{};
      continue;
    }
    const size_t drop = std::min(range.frames.size(), dropped);
    range.frames.erase(range.frames.begin(), range.frames.begin() + static_cast<std::ptrdiff_t>(drop));
    // The records must match the written frames one to one. After the dropped ones are erased at
    // the front, this cuts the tail as well if writing stopped early: 6 left but 5 written leaves
    // 5.
    range.frames.resize(static_cast<size_t>(written));
    range.count = written;
    range.first = cine->GetFirstIndex();
    range.last = range.first + written - 1;
  }
}

void HCineInterface::ClearAllMemories() {
  for (int32_t family = 0; family < kCineFamilies; ++family)
    for (int32_t index = 0; index < kCineFamilyChannels; ++index) ClearCine(static_cast<HCineFamily>(family), index);
}

// Copies one B frame by its review position. A refused position or a missing channel leaves the
// buffer as it was, while a failed read comes after it has been resized and zeroed.
bool HCineInterface::CopyFrame(int32_t index, int32_t position, std::vector<uint8_t>& frame) const {
  const HFrozenRange& range = GetFrozenRange(HCineFamily::Bc, index);
  if (position < 1 || position > range.count) return false;
  HCineMemoryAccess cine(CINE_KIND_2D, index);
  if (!cine || cine->GetFrameSize() <= 0) return false;
  frame.assign(static_cast<size_t>(cine->GetFrameSize()), 0);
  return cine->ReadFrame(frame.data(), cine->GetFrameSize(), range.first + position - 1);
}

// Forgets all ranges and standing marks but leaves the engine's frames in place, unlike ClearCine.
// The marks go through SetStanding so that the engine's channels are told too.
void HCineInterface::ClearChannels() {
  for (size_t f = 0; f < m_ranges.size(); ++f)
    for (size_t i = 0; i < m_ranges[f].size(); ++i) {
      m_ranges[f][i] = HFrozenRange{};
      if (m_standing[f][i]) SetStanding(static_cast<HCineFamily>(f), static_cast<int32_t>(i), false);
    }
  m_frozen = false;
}

// Also drops the recorder and restores the default strip width. The folder and the tables of the
// last save request stay as they are.
void HCineInterface::Reset() {
  ClearChannels();
  m_recorder = nullptr;
  m_timeLineWidth = 800;
}

// Keeps the path up to and including its last backslash and drops the file name. A path without a
// backslash is refused, and so is a folder that fills the whole buffer, since the terminator needs
// the last byte.
bool HCineInterface::TakeSaveFolder(const char* path) {
  const char* cut = path ? std::strrchr(path, '\\') : nullptr;
  if (!cut) return false;
  const auto length = static_cast<size_t>(cut - path + 1);
  if (length >= m_saveFolder.size()) return false;
  std::memcpy(m_saveFolder.data(), path, length);
  m_saveFolder[length] = '\0';
  return true;
}

HCineInterface::HScreenSaveOutcome HCineInterface::SaveScreenImages(const char* path, const int8_t* selection) {
  HScreenSaveOutcome outcome;
  if (!selection || !TakeSaveFolder(path)) return outcome;
  // The selection must hold as many bytes as the member it is copied to. The engine is handed the
  // addresses of members, not of the caller's buffers.
  std::memcpy(m_saveSelection.data(), selection, m_saveSelection.size());
  const intptr_t answer =
      HRealImgCmd::GetInstance().SaveScreenImages(0, true, reinterpret_cast<intptr_t>(m_saveFolder.data()), 0, 0, 0,
                                                  0, reinterpret_cast<intptr_t>(m_saveSelection.data()));
  const int32_t status = HImgFileSaver::AnswerStatus(answer);
  if (status < 0) return outcome;
  outcome.answered = true;
  outcome.status = status;
  outcome.value = HImgFileSaver::AnswerValue(answer);
  return outcome;
}

// Saves ranges given as review positions. The table holds a first and a last word for each
// channel, ordered by family and then channel, and must be as large as m_saveRanges. It is
// converted in the member copy, so the caller's table stays unchanged.
bool HCineInterface::RequestCineSave(const char* path, const int32_t* ranges, int32_t bcSource) {
  if (!ranges || bcSource < 0 || bcSource > 3 || !TakeSaveFolder(path)) return false;
  std::memcpy(m_saveRanges.data(), ranges, sizeof m_saveRanges);
  // Positions become the engine's frame numbers of the frozen ranges.
  struct Held {
    HCineFamily family;
    int32_t channels;
  };
  for (const Held& h : {Held{HCineFamily::Bc, 4}, Held{HCineFamily::Ecg, 4}, Held{HCineFamily::M, kMChannels},
                        Held{HCineFamily::Pw, 1}, Held{HCineFamily::Cw, 1}})
    for (int32_t i = 0; i < h.channels; ++i) {
      int32_t* words = &m_saveRanges[static_cast<size_t>((static_cast<int32_t>(h.family) * kCineFamilyChannels + i) * 2)];
      // A pair with a negative word is passed on as it came, without an offset.
      if (words[0] < 0 || words[1] < 0) continue;
      // The first picture's trace comes from the same area as its frames.
      const bool first = (h.family == HCineFamily::Bc || h.family == HCineFamily::Ecg) && i == 0;
      // Slot 0 of the B and ECG families stands for the chosen area: with bcSource 2 its positions
      // are converted with area 2's range, while the other slots use their own.
      const int32_t source = first ? bcSource : i;
      // Position 1 has to land on the range's first frame: with first 40, positions 3 to 10 become
      // 42 to 49.
      const int32_t offset = GetFrozenRange(h.family, source).first - 1;
      words[0] += offset;
      words[1] += offset;
    }
  // The volume cine counts from 0.
  int32_t* volume = &m_saveRanges[static_cast<size_t>(static_cast<int32_t>(HCineFamily::Volume) * kCineFamilyChannels * 2)];
  volume[0] -= 1;
  volume[1] -= 1;
  return HRealImgCmd::GetInstance().SaveCineRanges(0, false, reinterpret_cast<intptr_t>(m_saveFolder.data()), bcSource, 0,
                                                   reinterpret_cast<intptr_t>(m_saveRanges.data())) != 0;
}

namespace {

intptr_t ReferenceArea() { return HBaseImgParam::GetInstance()->GetCurBcSn(); }

}  // namespace

// Refuses a null or empty folder. The caller's pointer goes to the engine as it is, without the
// copy and the cut at the last backslash that RequestCineSave makes.
bool HCineInterface::StartLastSaving(int32_t ms, int32_t loops, int32_t ecgChannel, const char* folder) {
  if (!folder || !*folder) return false;
  return HRealImgCmd::GetInstance().SaveLastCine(0, false, reinterpret_cast<intptr_t>(folder), ms, loops, ecgChannel,
                                                 ReferenceArea()) != 0;
}

bool HCineInterface::StartFutureSaving(int32_t ms, int32_t loops, int32_t ecgChannel, const char* folder) {
  if (!folder || !*folder) return false;
  return HRealImgCmd::GetInstance().FutureCine(0, false, reinterpret_cast<intptr_t>(folder), ms, loops, ecgChannel,
                                               ReferenceArea()) != 0;
}

// The first argument of FutureCine chooses the action: 0 starts in StartFutureSaving, 1 stops here
// and 2 cancels below. Stopping and cancelling pass zeros for the folder, times and areas.
void HCineInterface::StopFutureSaving() { HRealImgCmd::GetInstance().FutureCine(1, true, 0, 0, 0, 0, 0); }
void HCineInterface::CancelFutureSaving() { HRealImgCmd::GetInstance().FutureCine(2, false, 0, 0, 0, 0, 0); }
void HCineInterface::CancelLastSaving() { HRealImgCmd::GetInstance().CancelSave(); }
