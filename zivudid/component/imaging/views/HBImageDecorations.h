#pragma once
// What a B view draws over its image besides the axes: the focus mark and
// the TGC curve graph. So far the marks exist with their views and follow
// their updates; they draw nothing of their own yet.
#include <cstdint>

#include "zivudid/component/imaging/views/HChangeInterestedViews.h"

// The focus positions beside the depth axis.
class HFocusMark : public HChangeInterestedGraphGroup {
 public:
  HFocusMark(HObject* parent, int32_t id) : HChangeInterestedGraphGroup(parent, id, 0, 0) {}
  const char* GetClassName() const override { return "HFocusMark"; }
  void SetAxisShown(bool shown) { m_axisShown = shown; }
  void UpdateMark() { ++m_updates; }
  int32_t GetUpdateCount() const { return m_updates; }

 private:
  bool m_axisShown = false;
  int32_t m_updates = 0;
};

// The time-gain curve over the image while the TGC sliders move; it closes
// itself by child mail 4047 to its view.
class HSTCGraph : public HChangeInterestedGraphGroup {
 public:
  static constexpr int32_t kObjectId = 3907;
  static constexpr int32_t kCloseMail = 4047;
  HSTCGraph(HObject* parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t side, bool vertical)
      : HChangeInterestedGraphGroup(parent, kObjectId, x, y, width, height), m_side(side), m_vertical(vertical) {
    // The curve beside the image takes no pointer: a press there reaches
    // whatever lies under it (a body mark, a comment, the image).
    SetMouseTransparent(true);
  }
  const char* GetClassName() const override { return "HSTCGraph"; }
  void OnMail(HMessage& record) override {
    m_lastData = record.data;
    HChangeInterestedGraphGroup::OnMail(record);
  }
  int32_t GetSide() const { return m_side; }
  bool IsVertical() const { return m_vertical; }
  intptr_t GetLastData() const { return m_lastData; }

 private:
  int32_t m_side;
  bool m_vertical;
  intptr_t m_lastData = 0;
};

// A TGC change of an image: the first published value (operation 65) makes
// the curve at the image's left edge over its height, and every published
// value then goes to it; other operations change nothing.
inline void FollowTgcChange(HObject* view, HSTCGraph*& graph, int32_t x, int32_t y, int32_t height,
                            HMessage& record) {
  constexpr uint16_t kValueSet = 65;
  if (record.param != kValueSet) return;
  if (!graph) graph = new HSTCGraph(view, x, y, 66, height, 1, false);
  graph->OnMail(record);
}
