#pragma once
// The application side's one window on the imaging screen (object 4230):
// it follows the display-mode context and the image exam mode, keeps the
// application image set, turns what it hears into application notifications
// and answers the application's questions about the images (the set, points
// on a scan line, the shown images).
//
// Notifications wait in a queue until the chief controller ends its
// outermost change batch (the change-set mail), so that one batch gives the
// application one announcement of each change; only "the set is about to
// change" (2902) goes out at once, before anything is torn down. Until the
// first display-mode change starts, the proxy is rebuilding: it keeps
// exam-mode changes for later and ignores everything else.
// Application thread only.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HAppImgSet.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeObserver.h"
#include "zivudid/framework/commontool/HShape.h"

struct HDispModeInfo;
class HModeImage;
struct HScanGeometry;
class HModeImage;
struct HAppImgRec;

struct HCineCommandRecord;
class IVolumeRenderQuery;
class HImgProxyForApp : public HObject {
 public:
  static constexpr int32_t kObjectId = CHANGE_APP_PROXY_ID;
  // Child notices the imaging root passes on: an image's record to refresh
  // (data: its id; result: the record), an image's value changed (data:
  // the image; result 1 when its change was queued).
  static constexpr int32_t kRefreshRecordNotify = 4119;
  static constexpr int32_t kImageParamNotify = 4120;
  explicit HImgProxyForApp(HObject* parent);
  ~HImgProxyForApp() override;
  const char* GetClassName() const override { return "HImgProxyForApp"; }
  void OnMail(HMessage& record) override;

  bool IsRebuilding() const { return m_resetPending != 0; }
  size_t QueuedCount() const { return m_queue.size(); }
  const HAppImgSet& GetImageSet() const { return m_set; }
  // A value of the image changed: its B record is built anew and, when the
  // image is one of the set, its change (2893) is queued with its place;
  // false when it is not. The mode is the one shown unless one is given.
  // The linked change: the image's link group's images (else the
  // display-mode context) and the body-mark keeper take the payload.
  // The record's id becomes its container's. given: the mode to use in
  // place of the context's current one.
  void LinkedChange(HCineCommandRecord* change, const HDispModeInfo* given = nullptr);
  // One of the B pictures the layout shows.
  static bool IsShownBImage(const HDispModeInfo* info, int32_t imageId);
  // The image that holds the one named, in the display mode: a volume
  // view's render image, an anatomical M line's strip, the zoom pair's
  // images in their own mode; any other is its own.
  static int32_t ContainerIdOf(int32_t imageId, int32_t mode);
  bool OnImageParamChanged(const HModeImage* image, const HDispModeInfo* given = nullptr);
  // The record of one image of the mode, queued as refreshed (2896); null
  // when the mode shows no image of that id.
  const HAppImgRec* RefreshImageRecord(int32_t imageId, const HDispModeInfo* given = nullptr);
  // Builds the set from a mode description (the current one when null).
  HAppImgSet* RebuildImageSet(const HDispModeInfo* info);
  // The description read when there is no display-mode context (a stand-in
  // for one); the caller keeps it alive.
  void SetStandInDescription(const HDispModeInfo* info) { m_standIn = info; }

 private:
  struct Queued {
    int32_t mailId;
    uint16_t param;
    intptr_t data;
  };
  void Queue(int32_t mailId, uint16_t param, intptr_t data) { m_queue.push_back({mailId, param, data}); }
  void Flush();
  void OnModeChanging(const HMessage& record);
  void OnModeChanged(const HDispModeInfo* info);
  void CollectFrozenImages(const HDispModeInfo& info);
  void RefreshFrozenImages(const HDispModeInfo& info);
  // The images of the mode whose own change mails the proxy follows, each
  // by the mails of its kind: every active B image, and the time lines and
  // single images that are not live (a frozen M or spectrum can change
  // without any change of mode). The records they have now are what the
  // application is taken to know of them.
  void RenewImageSubscriptions(const HDispModeInfo* info);
  void DropImageSubscriptions();
  // A value of an image changed: kept for later while the mode changes,
  // else turned into the notice its mail calls for.
  void OnImageChange(const HMessage& record);
  void OnImageRecordChange(const HMessage& record, const HDispModeInfo& info);
  // A volume or anatomical M image speaks for its views or lines.
  void OnContainerChange(const HMessage& record, const HDispModeInfo& info);
  // A frozen image's review moved to another frame: what was drawn on the
  // frame shown before no longer lies on the picture (2903 per image, line
  // or view).
  void OnCinePosition(const HMessage& record);
  // The image of the description with the id; null when it shows none.
  static const HModeImage* DescribedImage(const HDispModeInfo& info, int32_t imageId);
  // Queues "one image changed" (2893) for the record's image when it is one
  // of the set and its record differs from the one last announced; false
  // when nothing was queued.
  bool QueueIfChanged(const HAppImgRec& rec, const HDispModeInfo* info);
  // Remembers the record as the application's; true when it differs from
  // the one remembered before (or none was).
  bool Remember(const HAppImgRec& rec);
  void RememberImage(int32_t imageId, const HDispModeInfo& info);
  void AddSurvivor(int32_t imageId, const HDispModeInfo* info);
  // The record of one image (a line or view by its sub-image id) built into
  // the scratch records; null when the mode shows no such image.
  HAppImgRec* BuildSingleRecord(int32_t imageId, const HDispModeInfo& info);
  HAppImgRec* BuildSingleRecordInto(HAppImgSet& storage, int32_t imageId, const HDispModeInfo& info);
  void BuildLineRecord(HAppTimeLineRec& rec, const HModeImage* strip, int32_t line, const HDispModeInfo& info) const;
  void BuildVolumeRecord(HAppVolumeRec& rec, const HModeImage* render, int32_t view, const HDispModeInfo& info);
  // The views (0 to 3) the rendered volume shows, in order; none without
  // its query.
  std::vector<int32_t> ShownViews(const HModeImage* render);
  // The rendered volume's query (through its image); null without one.
  const IVolumeRenderQuery* RenderQuery(const HModeImage* render);
  // The volume's views laid out anew (2208): the one the data names, with
  // its partner or all four by the layout; 2900 with the set.
  void RebuildVolumeSubImageSet(const HMessage& record, const HDispModeInfo& info);
  // The lines (0 to 2) the anatomical M image shows, in order.
  static std::vector<int32_t> ShownLines(const HModeImage* strip);
  static int32_t SubImageId(int32_t container, int32_t index);
  static const HDispModeInfo* CurrentInfo();
  const HDispModeInfo* Described() const {
    const HDispModeInfo* info = CurrentInfo();
    return info ? info : m_standIn;
  }
  static int32_t CurrentDisplayFormat(int32_t which);

  void BuildRecord(HAppImgRec& rec, const HModeImage* image, const HDispModeInfo& info) const;
  void BuildBRecord(HAppBImgRec& rec, const HModeImage* image, const HDispModeInfo& info) const;
  void BuildZivudidRecord(HAppZivudidRec& rec, const HModeImage* image, const HDispModeInfo& info) const;
  void BuildTimeLineRecord(HAppTimeLineRec& rec, const HModeImage* image, const HDispModeInfo& info) const;
  void BuildWideViewRecord(HAppWideViewRec& rec, const HModeImage* image, const HDispModeInfo& info) const;
  // The B scan of the image on screen; false when it is not a B image of
  // the current mode.
  static bool ScanGeometryOf(int32_t imageId, HScanGeometry& geometry);
  intptr_t LineStart(int32_t imageId, HPoint& point) const;
  intptr_t InsideScan(int32_t imageId, const HAppPointList* list) const;
  // The spectrum shown (PW before CW): its strip kind, 4 or 5; 0 for none.
  static int16_t ShownSpectrum();
  static intptr_t ReadTraceRows(HAppTraceRowsRequest* request);
  static intptr_t IsColumnHeld(int32_t column);
  static intptr_t IsAutoCalcOn();
  // The trace states of the PW (strip 4) or CW (5) parameter block; all 0
  // for another strip.
  static void FillZivudidStates(HAppZivudidRec& rec, int16_t strip);
  intptr_t ScanToScreen(HAppScanPoint* record) const;
  intptr_t ScreenToScan(HAppScanPoint* record) const;
  intptr_t ShownImages();
  intptr_t ImageKey(int32_t imageId);
  intptr_t ImageByKey(const char* key);

  HAppImgSet m_set;
  // The scratch records of single images (the first of each kind).
  HAppImgSet m_single;
  // Where the records the application knows are built when the follow is
  // renewed, so that a notice already queued keeps the scratch record it
  // points at.
  HAppImgSet m_baseline;
  int32_t m_frozenIds[4] = {};
  struct Followed {
    int32_t id = 0;
    int32_t kind = 0;
  };
  Followed m_followed[4];
  int32_t m_followedCount = 0;
  // Images that stay on screen across a switch within one family of modes,
  // announced one by one when it completes.
  int32_t m_surviving[4] = {};
  int32_t m_survivingCount = 0;
  // The records the application was last told of, by image id.
  using HeardRecord = std::variant<HAppBImgRec, HAppTimeLineRec, HAppZivudidRec, HAppWideViewRec, HAppVolumeRec>;
  std::map<int32_t, HeardRecord> m_heard;
  uint8_t m_modeChanging = 0;
  uint8_t m_subModeChanging = 0;
  uint8_t m_layoutPending = 0;
  uint8_t m_sameFamily = 0;
  uint8_t m_frozen = 0;
  uint8_t m_resetPending = 1;
  // Exam-mode changes heard while rebuilding, announced once a finished
  // mode change finds a layout change pending.
  struct Deferred {
    int32_t mailId = 0;
    uint16_t param = 0;
    intptr_t data = 0;
  };
  Deferred m_deferredExamMode[3];
  // Image changes heard while the mode changes, handled once it completes.
  // The sender is kept by id: it is looked up again when the change is
  // handled.
  struct DeferredImage {
    int32_t mailId = 0;
    int32_t senderId = 0;
    uint16_t param = 0;
    intptr_t data = 0;
  };
  DeferredImage m_deferredImage[5];
  HAppShownImages m_shown;
  std::vector<Queued> m_queue;
  std::map<std::string, int32_t> m_names;
  char m_key[128] = {};
  const HDispModeInfo* m_standIn = nullptr;
};
