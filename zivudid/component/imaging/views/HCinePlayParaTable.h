#pragma once
// The cine play-parameter table: which back-end display tables changed for
// which image since the cine memory last took them, so that frames replayed
// from the cine are shown with the tables they were taken with; and what a
// change batch asks of pictures already on the screen while frozen or
// reviewed (scan tables rebuilt, a 2-D or time-line picture processed
// again, one stored cine frame drawn again, scanning started again), asked
// for at most once each and carried out once when the batch ends.
// Application thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace HImgDef {
// A cine frame to draw again: the memory, up to three frame numbers (or one
// and -1, -1), and the image whose parameters draw it.
struct PlayCinePara {
  int32_t cineIndex = 0;
  int32_t frame1 = -1, frame2 = -1, frame3 = -1;
  int32_t imageId = 0;
};
}  // namespace HImgDef

class HCinePlayParaTable {
 public:
  // Code of a change told with the target alone (the gray-map or colour-flow
  // table of that image).
  static constexpr int32_t kMainTable = 0;

  struct Change {
    int32_t code;
    int32_t target;
  };

  static HCinePlayParaTable& Instance();

  void OnTableChanged(int32_t target) { m_changes.push_back({kMainTable, target}); }
  // code 3, 4, 5 or 9: the colour slot of that kind changed.
  void OnTableChanged(int32_t code, int32_t target) { m_changes.push_back({code, target}); }

  const std::vector<Change>& GetChanges() const { return m_changes; }
  void ClearChanges() { m_changes.clear(); }

  // Called at the end of every imaging change batch. Per-image entries are
  // not kept yet, so there is nothing pending to apply; the count shows the
  // call arrives.
  void Apply();
  int32_t GetApplyCount() const { return m_applyCount; }

  // Image kinds of the time-line pictures (shared with the imaging engine).
  static constexpr int16_t kM = 3, kPw = 4, kCw = 5, kEcg = 6, kAnatomicalM = 9;
  // The requests to the imaging threads: process again, draw a cine frame
  // again.
  static constexpr uint32_t kProcessAgain = 1027, kReplayFrame = 1030;
  // The 2-D thread takes its B and colour pictures under this kind.
  static constexpr uintptr_t k2DKind = 2;

  void AddArea(int32_t areaId);
  void Add2DImage(int32_t imageId);
  void AddTimelineImage(int16_t kind, int32_t index);
  void Set2DPlayPara(const HImgDef::PlayCinePara& para);
  void SetTimelinePlayPara(int16_t kind, const HImgDef::PlayCinePara& para);
  // A change whose requests are not known yet (a null key: a tuned probe
  // block applied while frozen); kept once each until the table is cleared.
  void AddPending(intptr_t key);
  const std::vector<intptr_t>& GetPending() const { return m_pending; }
  void MarkScanRestart() { restartScan = true; }
  void ClearScanRestart() { restartScan = false; }
  // Forgets everything pending without doing any of it.
  void Clear();
  bool IsTimelineImageValid(int16_t kind, int32_t index) const;
  bool CanReplay2D(const HImgDef::PlayCinePara& para) const;
  bool CanReplayTimeline(int16_t kind, const HImgDef::PlayCinePara& para) const;
  bool IsEmpty() const {
    return areaIds.empty() && images2D.empty() && timelineImages.empty() && replay2D.empty() &&
           replayTimeline.empty() && !restartScan;
  }

  // Where Apply's steps go; the program's own by default (the imaging
  // threads' windows, sent and waited for, the scan tables, the front end).
  struct Services {
    std::function<void(bool timeline, uint32_t message, uintptr_t kind, intptr_t argument)> request;
    std::function<void(int32_t area)> rebuildArea;
    std::function<void()> startScanning;
    std::function<bool(int32_t imageId)> imageValid;
    std::function<bool(int16_t kind, int32_t index)> timelineValid;
    std::function<int32_t(int32_t kind, int32_t index)> cineFrames;
    std::function<std::vector<int32_t>()> activeAreas;
  };
  // Replaces the services (all of them; a test's own), or puts the
  // program's back with an empty set.
  void SetServices(Services services);

 private:
  void DropSuperseded();
  Services& Use();

  std::vector<Change> m_changes;
  int32_t m_applyCount = 0;
  std::vector<int32_t> areaIds;
  std::vector<int32_t> images2D;
  std::vector<uint32_t> timelineImages;
  std::map<uint32_t, HImgDef::PlayCinePara> replay2D;
  std::map<uint32_t, HImgDef::PlayCinePara> replayTimeline;
  bool restartScan = false;
  std::vector<intptr_t> m_pending;
  Services m_services;
};
