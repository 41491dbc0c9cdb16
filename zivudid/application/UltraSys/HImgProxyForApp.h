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
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/HAppImgSet.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeObserver.h"
#include "zivudid/framework/commontool/HShape.h"

struct HDispModeInfo;
class HModeImage;
struct HScanGeometry;

// Application notifications (published by object 4230).
constexpr int32_t APP_IMG_SET_CHANGED = 2892;
constexpr int32_t APP_IMG_ONE_CHANGED = 2893;
constexpr int32_t APP_IMG_FROZEN_IMAGES = 2894;
constexpr int32_t APP_IMG_MODE_CHANGED = 2895;
constexpr int32_t APP_IMG_LIVE_AGAIN = 2901;
constexpr int32_t APP_IMG_ABOUT_TO_CHANGE = 2902;
// Queries (sent to object 4230).
constexpr int32_t APP_IMG_QUERY_SET = 25836;
constexpr int32_t APP_IMG_QUERY_LINE_START_PACKED = 25837;
constexpr int32_t APP_IMG_QUERY_LINE_START = 25838;
constexpr int32_t APP_IMG_QUERY_INSIDE_SCAN = 25840;
constexpr int32_t APP_IMG_QUERY_EXAM_MODE = 25841;
constexpr int32_t APP_IMG_QUERY_SHOWN_IMAGES = 25846;
constexpr int32_t APP_IMG_QUERY_SCAN_TO_SCREEN = 25850;
constexpr int32_t APP_IMG_QUERY_SCREEN_TO_SCAN = 25851;
constexpr int32_t APP_IMG_QUERY_IMAGE_KEY = 25852;
constexpr int32_t APP_IMG_QUERY_IMAGE_BY_KEY = 25853;
constexpr int32_t APP_IMG_REGISTER_NAME = 25273;
constexpr int32_t APP_IMG_CLEAR_NAMES = 25274;

// The record of queries 25850 and 25851: a scan point and its screen point.
struct HAppScanPoint {
  int32_t imageId = 0;
  int32_t line = 0;
  int32_t sample = 0;
  int16_t x = 0;
  int16_t y = 0;
};
// The points of query 25840.
struct HAppPointList {
  const HPoint* points = nullptr;
  int32_t count = 0;
};
// The answer of query 25846: the count, then the ids.
struct HAppShownImages {
  int32_t count = 0;
  int32_t ids[6] = {};
};

class HImgProxyForApp : public HObject {
 public:
  static constexpr int32_t kObjectId = CHANGE_APP_PROXY_ID;
  explicit HImgProxyForApp(HObject* parent);
  ~HImgProxyForApp() override;
  const char* GetClassName() const override { return "HImgProxyForApp"; }
  void OnMail(HMessage& record) override;

  bool IsRebuilding() const { return m_resetPending != 0; }
  size_t QueuedCount() const { return m_queue.size(); }
  const HAppImgSet& GetImageSet() const { return m_set; }
  // Builds the set from a mode description (the current one when null).
  HAppImgSet* RebuildImageSet(const HDispModeInfo* info);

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
  static const HDispModeInfo* CurrentInfo();
  static int32_t CurrentDisplayFormat(int32_t which);

  void BuildRecord(HAppImgRec& rec, const HModeImage* image, const HDispModeInfo& info) const;
  void BuildBRecord(HAppBImgRec& rec, const HModeImage* image, const HDispModeInfo& info) const;
  // The B scan of the image on screen; false when it is not a B image of
  // the current mode.
  static bool ScanGeometryOf(int32_t imageId, HScanGeometry& geometry);
  intptr_t LineStart(int32_t imageId, HPoint& point) const;
  intptr_t InsideScan(int32_t imageId, const HAppPointList* list) const;
  intptr_t ScanToScreen(HAppScanPoint* record) const;
  intptr_t ScreenToScan(HAppScanPoint* record) const;
  intptr_t ShownImages();
  intptr_t ImageKey(int32_t imageId);
  intptr_t ImageByKey(const char* key);

  HAppImgSet m_set;
  int32_t m_frozenIds[4] = {};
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
  HAppShownImages m_shown;
  std::vector<Queued> m_queue;
  std::map<std::string, int32_t> m_names;
  char m_key[128] = {};
};
