#pragma once
// The area over an ECG trace: while a frozen trace is reviewed, a small
// magenta triangle on the trace's zero line marks the record of the frame
// under the cine cursor; it moves with the cursor and with the trace's
// window position and shows while the trace does.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/image/HECGImg.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/framework/simulator/HBitPattern.h"

class HECGImgQueryProxy;
class HPhysioPlayer;

// The row (from the area's top) of the triangle's top over the zero line of
// a trace in an image (imageY, imageHeight) at window position (0 foot to
// 20 top), drawn at scale; sample is the reviewed record's sample.
int32_t EcgSyncMarkRow(float scale, int32_t imageY, int32_t imageHeight, int32_t position, int32_t sample);

class HEcgSyncMark : public HObject {
 public:
  static constexpr uint32_t kColour = 0xFF00FF;
  static constexpr int32_t kWidth = 7, kHeight = 4;
  // The triangle is the area's child, shown as given.
  HEcgSyncMark(HGraphObject* area, bool shown);
  ~HEcgSyncMark() override;
  const char* GetClassName() const override { return "HEcgSyncMark"; }
  // 2460: the trace shown (data set) or hidden.
  void OnMail(HMessage& record) override;
  // The triangle's top left, from the area's top left.
  void MoveTo(int32_t x, int32_t y) { m_triangle->SetPosition(x, y); }
  HSinglePtn* GetTriangle() const { return m_triangle; }

 private:
  HSinglePtn* m_triangle;
};

class HEcgArea : public HImageArea {
 public:
  // Changes of the image the area follows: the cine cursor, the player's
  // frame, the window position moved, the trace shown.
  static constexpr int32_t kCineCursor = IMG_CHANGE_CINE_CURSOR, kPlayerFrame = HImgIds::kBackendChanged,
                           kPlaceAgain = HECGImg::kMarkPlaceChange, kShown = HECGImg::kDisplayValue;
  HEcgArea(HObject* parent, int32_t id, const HViewImgQuery* proxy);
  ~HEcgArea() override;
  const char* GetClassName() const override { return "HEcgArea"; }
  void OnMail(HMessage& record) override;
  void RefreshOverlay() override {}
  HEcgSyncMark* GetSyncMark() const { return m_mark; }

 private:
  void DeleteMark();
  // At the player's current record, on the trace's zero line.
  void PlaceMark();
  const HPhysioPlayer* Player() const;

  HEcgSyncMark* m_mark = nullptr;
};
