#include "zivudid/component/ultrasys/src/algorithm/HImgFileSaver.h"

#include <algorithm>
#include <climits>

#include "zivudid/component/ultrasys/src/algorithm/HBackFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HReadLastCine.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/tools/HImgTools.h"

namespace {

using namespace HSaveGroups;

// Requests to the acquisition threads that hand them back files (null
// withdraws them) and the ECG cycle counter.
constexpr uint32_t kMsgBackFile = 1050;
constexpr uint32_t kMsgEcgCounter = 1071;
// The part types: queued while acquired, copied beforehand, queued from a
// partition's held frames.
constexpr int32_t kTypeFuture = 0, kTypeLast = 1, kTypeQueued = 3;

HRealImgTool* Tool() { return HRealImgTool::GetInstance(); }

intptr_t SendTo(HImgThreadSlot slot, uint32_t message, uintptr_t wparam, const void* record) {
  return HRealImgTool::SendToThread(GetImgWindow(slot), message, wparam, reinterpret_cast<intptr_t>(record));
}

// The time-line kinds, in the order their parts are collected.
struct TimeLineKind {
  int32_t group;
  const std::atomic<bool>* flag;
};
const TimeLineKind kTimeLine[] = {{kM, &g_bModeM}, {kPw, &g_bModePw}, {kCw, &g_bModeCw}, {kEcg, &g_bModeEcg}};

// The partition index a whole-duration save reads for a group.
int32_t CurrentIndex(int32_t group) {
  HBaseImgParam* p = HBaseImgParam::GetInstance();
  switch (group) {
    case kBc: return p->GetCurBcSn();
    case kEcg: return HBaseImgParam::EcgCineOf(p->GetCurEcgSn());
    case kM: return p->GetCurMSn();
    default: return -1;
  }
}

// The screen image of a display record of the group.
HScreenImg* ScreenImageOf(int32_t group, int32_t id) {
  switch (group) {
    case kBc: return HBaseImgParam::GetBcScreenImg(id);
    case kEcg: return HBaseImgParam::GetEcgScreenImg(id);
    case kM: return HBaseImgParam::GetMScreenImg(id);
    case kPw: return HBaseImgParam::GetPwScreenImg(id);
    case kCw: return HBaseImgParam::GetCwScreenImg(id);
    case kAm: return HBaseImgParam::GetAmScreenImg(id);
    default: return nullptr;
  }
}

// The frames of volumes [first, last] of a partition held locked; false
// when the volume list does not hold them.
bool VolumeFrames(HRealCinePartition* partition, const HFrameRange& volumes, HFrameRange& frames) {
  HVolumeInfo* info = partition->GetVolumeInfo();
  if (!info || volumes.first < 0 || volumes.last < volumes.first || volumes.last >= info->GetCount()) return false;
  HImgDef::VolumeInfo a, b;
  info->Get(volumes.first, a);
  info->Get(volumes.last, b);
  frames = {a.firstFrame, b.frameCount + b.firstFrame - 1};
  return true;
}

}  // namespace

HImgFileSaver::HImgFileSaver() = default;

HImgFileSaver::~HImgFileSaver() {
  if (!m_backFiles.empty()) DetachBackFiles();
  ClearBackFiles();
}

void HImgFileSaver::Report(int32_t status, int32_t value) {
  if (status != 3) {
    m_lastStatus = status;
    m_lastValue = value;
  }
  if (HRealDevice* device = HRealDevice::GetInstance()) device->ReportSaveStatus(status, value);
}

void HImgFileSaver::Fail(int32_t value) {
  ClearBackFiles();
  Report(2, value);
}

bool HImgFileSaver::SetFolder(const char* folder) {
  if (!folder || !*folder || HImgFileMerge::PathIn(folder, "FOURD_0.real").size() >= BACK_FILE_PATH_MAX) return false;
  m_folder = folder;
  return true;
}

bool HImgFileSaver::BeginSave(const char* folder, bool given, int32_t failure) {
  // A prospective cine still running keeps the folder and the table.
  if (!given || !m_backFiles.empty() || !SetFolder(folder)) {
    Report(2, failure);
    return false;
  }
  m_lastError = 0;
  return true;
}

// ---------------------------------------------------------------- helpers

HBackFile* HImgFileSaver::CreateBackFile(const char* name, HRealCineFileHeader* header, int32_t type) {
  const std::string path = HImgFileMerge::PathIn(m_folder, name);
  std::unique_ptr<HBackFile> back;
  if (type == kTypeLast || type == 2)
    back = std::make_unique<HBackFileLast>(path.c_str(), BACK_FILE_RESERVE, header);
  else
    back = std::make_unique<HBackFileFuture>(path.c_str(), BACK_FILE_RESERVE, header);
  m_backFiles.push_back(std::move(back));
  return m_backFiles.back().get();
}

HBackFile* HImgFileSaver::FindBackFile(const char* name) {
  const std::string path = HImgFileMerge::PathIn(m_folder, name);
  for (const auto& b : m_backFiles)
    if (path == b->GetPath()) return b.get();
  return nullptr;
}

void HImgFileSaver::ReportProgress(int64_t bytes, bool timeGated) {
  if (m_planned <= 0) return;
  m_written += bytes;
  if (m_written > m_planned) {
    // A prospective cine ends once its planned length is written. Other
    // saves may write a little more than planned (a reference frame, screen
    // copies): they must not end a cine that is not there.
    if (m_prospective) {
      m_planned = 0;
      HRealImgCmd::GetInstance().FutureCine(1, false, 0, 0, 0, 0, 0);
    }
    return;
  }
  int32_t percent = static_cast<int32_t>(static_cast<double>(m_written) * 100.0 / static_cast<double>(m_planned));
  if (timeGated) {
    const int64_t now = HImgTools::HPerfClock().NowMs();
    if (m_lastProgressTime == 0) m_lastProgressTime = now;
    if (now - m_lastProgressTime > 1000) {
      m_lastProgressTime = now;
      Report(3, percent);
    }
    return;
  }
  percent = percent / m_progressStep * m_progressStep;
  if (percent != m_lastPercent) {
    m_lastPercent = percent;
    Report(3, percent);
  }
}

bool HImgFileSaver::WriteBackFile(HBackFile* back, bool timeGated, bool writeTables) {
  back->SeekToEnd();
  const int32_t n = back->GetPendingCount();
  for (int32_t i = 0; i < n; ++i) {
    if (!back->WriteNext(m_lastError)) return false;
    ReportProgress(back->GetFrameSize(), timeGated);
  }
  if (!writeTables) return true;
  const bool ok = back->WritePageTable(m_lastError) && back->WriteVolumeTable(m_lastError);
  back->Close();
  return ok;
}

bool HImgFileSaver::WriteBackFiles(bool timeGated, bool writeTables) {
  for (const auto& b : m_backFiles)
    if (!WriteBackFile(b.get(), timeGated, writeTables)) return false;
  return true;
}

void HImgFileSaver::ClearBackFiles() {
  // Parts the merge did not take are removed with their back files: a save
  // that failed leaves nothing half-written in the folder.
  for (auto& b : m_backFiles) b->DeleteFile();
  m_backFiles.clear();
  m_prospective = false;
  m_planned = 0;
  m_written = 0;
  m_lastProgressTime = 0;
  m_progressStep = 5;
  m_lastPercent = 0;
}

void HImgFileSaver::DetachBackFiles() {
  m_timeLine = HTimeLineBackFiles{};
  SendTo(IMG_WINDOW_TIMELINE, kMsgBackFile, 0, &m_timeLine);
  if (m_ecgCounter) {
    SendTo(IMG_WINDOW_READ, kMsgEcgCounter, 0, nullptr);
    m_ecgCounter.reset();
  }
  if (m_readThreadFed) {
    SendTo(IMG_WINDOW_READ, kMsgBackFile, 0, nullptr);
    // Also when the read thread has already ended (its window then drops
    // the request): the 2-D writer must not reach a freed part.
    SetBcSaveTarget(nullptr);
    m_readThreadFed = false;
  }
}

void HImgFileSaver::FinishSave(int32_t referenceArea) {
  AddReferenceFrame(referenceArea);
  const bool ok = WriteBackFiles(false, true) && m_merge.Merge(m_folder.c_str());
  const int32_t error = m_lastError;
  ClearBackFiles();
  Report(ok ? 0 : 2, error);
}

bool HImgFileSaver::WriteQueuedFrames(bool final, int32_t referenceArea) {
  AddReferenceFrame(referenceArea);
  bool ok = WriteBackFiles(true, final);
  if (ok && final && !m_backFiles.empty()) ok = m_merge.Merge(m_folder.c_str());
  if (ok) return true;
  DetachBackFiles();
  Fail(m_lastError);
  return false;
}

void HImgFileSaver::AddReferenceFrame(int32_t area) {
  // A 2-D part already in the save holds the 2-D frames; a second part of
  // the same name would take its file from under it.
  if (area < 0 || FindBackFile(HSaveGroups::Get(kBc).names[0])) return;
  HRealCinePartition* partition = HRealCineDevice::GetInstance().GetCineMemory(CINE_KIND_2D, area);
  if (!partition) return;
  HRealCineFileHeader& header = m_table.Header(kBc, 0);
  partition->Lock();
  const bool any = partition->GetFrameCount() > 0;
  const int32_t last = partition->GetLastIndex();
  HImgBlockInfo::InitHeader(header, partition->GetFrameSize(), BACK_FILE_RESERVE);
  partition->Unlock();
  if (!any) return;
  HBackFile* back = CreateBackFile(HSaveGroups::Get(kBc).names[0], &header, kTypeLast);
  back->SetPartition(partition);
  HReadLastCine().Read(partition, back, {last, last}, nullptr);
}

void HImgFileSaver::UseAreaZero(int32_t group, int32_t area) {
  if (area > 0 && area < kAreas) m_table.Header(group, 0) = m_table.Header(group, area);
}

int32_t HImgFileSaver::QueueFrameRange(HBackFile* back, HRealCinePartition* partition, const HFrameRange& range,
                                       const HFrameRange* volumes) {
  int32_t queued = 0;
  for (int64_t i = range.first; i <= range.last; ++i) {
    if (back->QueueIndex(static_cast<int32_t>(i), false, 0)) ++queued;
    m_planned += partition->GetFrameSize();
  }
  HReadLastCine().ReadVolumes(partition, back, volumes);
  return queued;
}

// ------------------------------------------------------------ prospective

void HImgFileSaver::StartFutureCine(const char* folder, int32_t ms, int32_t ecgCycles, int32_t referenceArea) {
  // A cine still running is given up first, as if aborted: its producers
  // must let go of their back files before these are replaced.
  if (!m_backFiles.empty()) AbortFutureCine();
  if (!SetFolder(folder)) {
    Fail(0);
    return;
  }
  m_referenceArea = referenceArea;
  m_lastError = 0;
  m_prospective = true;
  HRealImgTool* tool = Tool();
  const int32_t t = tool ? tool->TimeLineFramesInTime(ms) : 0;
  const int32_t b = tool ? tool->BcFramesInTime(ms) : 0;
  const int32_t v = tool ? tool->VolumeFramesInTime(ms) : 0;
  if (ecgCycles > 0) {
    m_ecgCounter = std::make_unique<HEcgLoopCounter>(ecgCycles);
    SendTo(IMG_WINDOW_READ, kMsgEcgCounter, 0, m_ecgCounter.get());
    m_planned = 0;
  }
  m_blockInfo.ResetAll(BACK_FILE_RESERVE);
  m_timeLine = HTimeLineBackFiles{};
  struct Kind {
    int32_t group;
    bool on;
    int32_t frames;
    HBackFile** entry;
  };
  const Kind kinds[] = {{kM, g_bModeM, t, &m_timeLine.m},       {kPw, g_bModePw, t, &m_timeLine.pw},
                        {kCw, g_bModeCw, t, &m_timeLine.cw},    {kEcg, g_bModeEcg, t, &m_timeLine.ecg},
                        {kBc, g_bModeB, b, &m_timeLine.bc},     {kVolume, g_bModeVolume, v, &m_timeLine.volume}};
  for (const Kind& k : kinds) {
    if (!k.on) continue;
    const int32_t index = CurrentIndex(k.group);
    HRealCinePartition* partition = HRealCineDevice::GetInstance().GetCineMemory(Get(k.group).cineKind, index);
    if (!partition) {
      // An active kind without its cine cannot be saved.
      DetachBackFiles();
      Fail(0);
      return;
    }
    UseAreaZero(k.group, index);
    HBackFile* back = CreateBackFile(Get(k.group).names[0], &m_table.Header(k.group, 0), kTypeFuture);
    back->SetPartition(partition);
    m_planned += static_cast<int64_t>(k.frames) * back->GetFrameSize();
    *k.entry = back;
    if (k.group == kBc || k.group == kVolume) {
      SendTo(IMG_WINDOW_READ, kMsgBackFile, 1, back);
      m_readThreadFed = true;
    }
  }
  SendTo(IMG_WINDOW_TIMELINE, kMsgBackFile, 0, &m_timeLine);
}

bool HImgFileSaver::EndTimeLinePartsTogether(int32_t& error) {
  // The parts started on one pass of the time-line thread, but its ECG
  // steps at the module's pace, so that the strips may hold a record or two
  // more than the ECG when the recording ends, or the other way round. A
  // file's strips must cover the frames of its ECG: the newest surplus
  // goes, as a retrospective cine's stretches are cut to their common part.
  std::vector<std::pair<HBackFile*, int32_t>> parts;
  int32_t shortest = INT32_MAX;
  for (const TimeLineKind& k : kTimeLine) {
    HBackFile* back = FindBackFile(Get(k.group).names[0]);
    const int32_t held = back ? back->GetWrittenCount() + back->GetPendingCount() : 0;
    // A part that got nothing is not saved and cuts nothing.
    if (held <= 0) continue;
    parts.emplace_back(back, held);
    shortest = std::min(shortest, held);
  }
  // A part that cannot be cut fails the file with its own error.
  error = 0;
  for (const auto& [back, held] : parts)
    if (held > shortest && !back->DropNewest(held - shortest, error)) return false;
  return true;
}

void HImgFileSaver::EndFutureCine() {
  if (m_backFiles.empty()) {
    Report(1, 0);
  } else {
    DetachBackFiles();
    int32_t error = 0;
    if (!EndTimeLinePartsTogether(error)) {
      Fail(error);
    } else if (WriteQueuedFrames(true, m_referenceArea)) {
      ClearBackFiles();
      Report(0, 0);
    }
  }
  m_referenceArea = -1;
}

void HImgFileSaver::AbortFutureCine() {
  if (!m_backFiles.empty()) {
    DetachBackFiles();
    ClearBackFiles();
  }
  Report(1, 1);
  m_referenceArea = -1;
}

void HImgFileSaver::CancelSave() {
  DetachBackFiles();
  ClearBackFiles();
  Report(1, 2);
}

// ---------------------------------------------------------- retrospective

bool HImgFileSaver::CollectLastFrames(int32_t group, int32_t index, int32_t wanted, HFrameRange& out, bool byVolume) {
  HRealCinePartition* partition = HRealCineDevice::GetInstance().GetCineMemory(Get(group).cineKind, index);
  out = {0, 0};
  if (!partition) return false;
  HBackFile* back = nullptr;
  HFrameRange range, volumes;
  bool withVolumes = false;
  partition->Lock();
  const int32_t stored = partition->GetFrameCount();
  if (stored > 0) {
    back = CreateBackFile(Get(group).names[0], &m_table.Header(group, 0), kTypeLast);
    back->SetPartition(partition);
    HVolumeInfo* info = partition->GetVolumeInfo();
    if (byVolume && info && info->GetCount() > 0) {
      // The newest volumes that hold at least the frames wanted.
      volumes = {0, info->GetCount() - 1};
      int64_t sum = 0;
      for (int32_t n = volumes.last; n >= 0; --n) {
        HImgDef::VolumeInfo vol;
        info->Get(n, vol);
        sum += vol.frameCount;
        if (sum >= wanted) {
          volumes.first = n;
          break;
        }
      }
      withVolumes = VolumeFrames(partition, volumes, range);
    } else {
      range.last = partition->GetLastIndex();
      range.first = wanted < stored ? range.last - wanted + 1 : partition->GetFirstIndex();
    }
  }
  partition->Unlock();
  int32_t read = 0;
  if (back) {
    read = HReadLastCine().Read(partition, back, range, withVolumes ? &volumes : nullptr);
    m_planned += static_cast<int64_t>(read) * back->GetFrameSize();
  }
  out = {range.last - read + 1, range.last};
  return read > 0;
}

bool HImgFileSaver::AlignTimeLineFiles(const HFrameRange* ranges) {
  // Each memory numbers its own frames, and the kinds step at different
  // rates (the ECG at the module's pace), so equal numbers are not equal
  // times: every part keeps as many of its newest frames as the shortest.
  int64_t count = INT64_MAX;
  for (const TimeLineKind& k : kTimeLine)
    if (*k.flag) count = std::min(count, static_cast<int64_t>(ranges[k.group].last) - ranges[k.group].first + 1);
  if (count < 1) return false;
  bool ok = true;
  for (const TimeLineKind& k : kTimeLine) {
    if (!*k.flag || !ok) continue;
    HBackFile* back = FindBackFile(Get(k.group).names[0]);
    if (!back) return false;
    const int64_t surplus = static_cast<int64_t>(ranges[k.group].last) - ranges[k.group].first + 1 - count;
    if (surplus > 0) ok = back->DropOldest(static_cast<int32_t>(surplus));
  }
  return ok;
}

void HImgFileSaver::SaveLastCine(const char* folder, int32_t ms, int32_t ecgCycles, int32_t referenceArea) {
  HRealImgTool* tool = Tool();
  if (ecgCycles > 0) ms = tool ? tool->EcgCyclesToTime(ecgCycles) : 0;
  if (ms < 1) {
    // A prospective cine still running keeps its parts.
    if (m_backFiles.empty()) ClearBackFiles();
    Report(1, 1);
    return;
  }
  if (!BeginSave(folder, true, 0)) return;
  const int32_t t = tool ? tool->TimeLineFramesInTime(ms) : 0;
  const int32_t b = tool ? tool->BcFramesInTime(ms) : 0;
  const int32_t v = tool ? tool->VolumeFramesInTime(ms) : 0;
  m_blockInfo.ResetAll(BACK_FILE_RESERVE);
  HFrameRange ranges[kCount];
  bool ok = true;
  for (const TimeLineKind& k : kTimeLine) {
    if (!*k.flag || !ok) continue;
    const int32_t index = CurrentIndex(k.group);
    UseAreaZero(k.group, index);
    ok = CollectLastFrames(k.group, index, t, ranges[k.group], false);
  }
  if (ok && g_bModeB && b > 0) {
    const int32_t index = CurrentIndex(kBc);
    UseAreaZero(kBc, index);
    ok = CollectLastFrames(kBc, index, b, ranges[kBc], false);
  }
  if (ok && g_bModeVolume && v > 0) {
    bool any = false;
    if (HCineMemoryAccess cine(CINE_KIND_4D, -1); cine && cine->GetVolumeInfo())
      any = cine->GetVolumeInfo()->GetCount() > 0;
    if (any) ok = CollectLastFrames(kVolume, -1, v, ranges[kVolume], true);
  }
  if (ok && AlignTimeLineFiles(ranges))
    FinishSave(referenceArea);
  else
    Fail(0);
}

// ------------------------------------------------------------------ ranges

void HImgFileSaver::SaveCineRanges(const char* folder, const int32_t* ranges, int32_t bcSource) {
  if (!BeginSave(folder, ranges != nullptr, 0)) return;
  if (bcSource < 0 || bcSource >= kAreas) {
    Fail(0);
    return;
  }
  m_blockInfo.ResetForRanges(ranges, BACK_FILE_RESERVE);
  constexpr int32_t order[] = {kM, kPw, kCw, kEcg, kBc, kVolume};
  bool ok = true;
  for (int32_t a = 0; a < kAreas && ok; ++a)
    for (int32_t g : order) {
      HFrameRange asked{ranges[(g * kAreas + a) * 2], ranges[(g * kAreas + a) * 2 + 1]};
      if (asked.first < 0) continue;
      // A picture kept alone in the first part may come from another area,
      // and its trace with it.
      const int32_t source = (g == kBc || g == kEcg) && a == 0 ? bcSource : a;
      HCineMemoryAccess cine(Get(g).cineKind, g == kVolume ? -1 : source);
      HFrameRange frames = asked;
      const bool volumes = g == kVolume;
      if (volumes) {
        // 4-D ranges count volumes; without volumes there is no 4-D part.
        if (!cine || !cine->GetVolumeInfo() || cine->GetVolumeInfo()->GetCount() == 0) continue;
        ok = VolumeFrames(cine.Get(), asked, frames);
      }
      // Every frame asked for must still be held: a range reaching outside
      // would fail at its first missing frame, after queueing all of it.
      ok = ok && cine && cine->GetFrameCount() > 0 && frames.first >= cine->GetFirstIndex() &&
           frames.last <= cine->GetLastIndex() && frames.first <= frames.last;
      if (!ok) break;
      // Its frames are of the source's size.
      if (source != a) HImgBlockInfo::InitHeader(m_table.Header(g, a), cine->GetFrameSize(), BACK_FILE_RESERVE);
      HRealCineFileHeader& header = m_table.Header(g, a);
      HBackFile* back = CreateBackFile(Get(g).names[a], &header, kTypeQueued);
      back->SetPartition(cine.Get());
      QueueFrameRange(back, cine.Get(), frames, volumes ? &asked : nullptr);
    }
  if (ok)
    FinishSave(-1);
  else
    Fail(0);
}

// ------------------------------------------------------------ screen images

void HImgFileSaver::SaveScreenImages(const char* folder, const int8_t* selection) {
  if (!BeginSave(folder, selection != nullptr, 2)) return;
  m_blockInfo.ResetAll(BACK_FILE_RESERVE);
  // Groups in save order with their place in the selection.
  struct Pick {
    int32_t group;
    int32_t slot;
  };
  constexpr Pick picks[] = {{kBc, 0}, {kEcg, 1}, {kAm, 6}, {kM, 2}, {kPw, 3}, {kCw, 4}};
  bool ok = true;
  for (const Pick& p : picks)
    for (int32_t a = 0; a < kAreas && ok; ++a) {
      const int8_t* ids = selection + p.slot * 16 + a * 4;
      if (ids[0] < 0) continue;
      HRealCineFileHeader& header = m_table.Header(p.group, a);
      HBackFile* back = CreateBackFile(Get(p.group).names[a], &header, kTypeLast);
      for (int32_t k = 0; k < 4 && ok; ++k) {
        if (ids[k] < 0) continue;
        HScreenImg* screen = ScreenImageOf(p.group, ids[k]);
        HRealCinePartition* partition = nullptr;
        if (screen) {
          screen->Lock();
          partition = screen->GetPartition();
          screen->Unlock();
        }
        if (!partition) {
          ok = false;
          break;
        }
        partition->Lock();
        header.dataOffset = BACK_FILE_RESERVE;
        header.frameSize = partition->GetFrameSize();
        back->SetPartition(partition);
        partition->Unlock();
        HReadScreenImg().Read(partition, back, screen, p.group != kBc);
      }
    }
  if (ok && selection[5 * 16] == 0) {
    HCineMemoryAccess cine(CINE_KIND_4D, 0);
    HVolumeInfo* info = cine ? cine->GetVolumeInfo() : nullptr;
    HFrameRange frames;
    const HFrameRange current{info ? info->GetCurrent() : 0, info ? info->GetCurrent() : 0};
    if (info && info->GetCount() > 0 && VolumeFrames(cine.Get(), current, frames)) {
      HRealCineFileHeader& header = m_table.Header(kVolume, 0);
      HBackFile* back = CreateBackFile(Get(kVolume).names[0], &header, kTypeQueued);
      back->SetPartition(cine.Get());
      QueueFrameRange(back, cine.Get(), frames, &current);
    }
  }
  if (ok)
    FinishSave(-1);
  else
    Fail(2);
}
