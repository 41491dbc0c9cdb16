#pragma once
// The review side of the shown layout: the B/colour partitions in use, the
// sync table of the frozen layout and the linked player. It follows the
// freeze the display-mode context announces (published mail 2243, data 1
// frozen): on freeze the facade takes the frozen ranges and every shown
// partition freezes with its frame count; the B channels frozen together
// form one sync group with the frozen time-line strips beside them. Back to live puts the partitions in use back to live
// (but for a picture that stands frozen while the system scans) and forgets the sync table. The memory belongs to whoever lays the images
// out. Application thread only.
#include <cstdint>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/imaging/cine/HCineMemory.h"
#include "zivudid/component/imaging/cine/HCineSyncTable.h"
#include "zivudid/component/imaging/cine/HLinkedCinePlayer.h"

class HCineReview : public HObject {
 public:
  static constexpr int32_t kFreezeAnnounce = FREEZE_MAIL_ANNOUNCE;

  // imagesShown: B/colour images of the layout (one for single B).
  HCineReview(HObject* parent, HBCCineMemory& memory, int32_t imagesShown);
  const char* GetClassName() const override { return "HCineReview"; }
  void OnMail(HMessage& record) override;

  // A time-line partition (M, PW) whose frozen cine joins the B channels'
  // sync group, so that review keeps the strip and the picture in step.
  void AddTimeLine(HCinePartition* partition);
  void Freeze();
  void Unfreeze();
  // The sync group built anew from the partitions as they are now, the
  // review on the master's frame.
  void RebuildSync();
  // The same after a file's cines replaced the frozen ones: the shown
  // pictures keep the frames they were loaded on, and each loaded cine's
  // stored range is all of its frames.
  void RebuildSyncForLoaded();
  bool IsFrozen() const { return m_frozen; }
  HBCCineMemory& BcMemory() { return m_bc; }
  HCineSyncTable& SyncTable() { return m_sync; }
  HLinkedCinePlayer& LinkedPlayer() { return *m_linked; }

 private:
  HBCCineMemory& m_bc;
  HCineSyncTable m_sync;
  HLinkedCinePlayer* m_linked;  // a child: deleted with this object
  std::vector<HCinePartition*> m_timeLines;  // not owned
  void BuildSyncGroup();

  bool m_frozen = false;
};
