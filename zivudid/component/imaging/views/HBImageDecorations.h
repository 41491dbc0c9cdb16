#pragma once
// What a B or M view draws over its image besides the axes: the focus marks
// and the TGC curve graph.
#include <cstdint>
#include <vector>

#include "zivudid/component/imaging/views/HChangeInterestedViews.h"
#include "zivudid/component/imaging/views/HSTCGraph.h"
#include "zivudid/component/imaging/views/HViewLayoutRecords.h"
#include "zivudid/framework/simulator/HBitPattern.h"

class HCoordiConvert;
class HImgQueryProxy;

struct HFocusMarkSpec {
  int32_t value = 0;
  char text[32] = {};
  bool flip = false;  // the marks stand at the left edge and point right
};

// Small triangles at the image's edge at the transmit focus depths: up to
// four for the B focal zones (one for an M image) and one for the colour
// flow's focus. Marks are made when first needed and kept; a zone that goes
// leaves its mark erased, a focus outside the image leaves it hidden.
class HFocusMark : public HChangeInterestedGraphGroup {
 public:
  enum Shape : int32_t { SHAPE_LEFT = 0, SHAPE_RIGHT, SHAPE_DOWN };
  static constexpr int32_t kMaxMarks = 4;
  static constexpr uint32_t kColour = 0xFFFF80;
  static constexpr int32_t kCell = 16;

  struct Placement {
    int32_t x = 0, y = 0;
    Shape shape = SHAPE_LEFT;
  };

  // The proxy and converter stay the view's. Kind 1 (M) places one mark by
  // the M depth scale; kind 0 places the B zones through the converter.
  HFocusMark(HObject* parent, int32_t id, const HImgQueryProxy* proxy, HCoordiConvert* converter,
             const HFocusMarkSpec& spec = {});
  ~HFocusMark() override;
  const char* GetClassName() const override { return "HFocusMark"; }

  void SetLayout(const HFocusMarkLayout& layout) { m_layout = layout; }
  void SetSpec(const HFocusMarkSpec& spec) { m_spec = spec; }
  void SetSource(const HImgQueryProxy* proxy, HCoordiConvert* converter);
  void UpdateFocusMarks();
  void UpdateColorFocusMark();
  // Both, as every change that moves a focus asks.
  void UpdateMark() {
    UpdateFocusMarks();
    UpdateColorFocusMark();
  }
  void ShowMarks();
  void HideMarks();

  bool IsMPlacement() const { return m_mPlacement; }
  HSinglePtn* GetMark(int32_t k) const { return k >= 0 && k < kMaxMarks ? m_marks[k] : nullptr; }
  HSinglePtn* GetColorMark() const { return m_colorMark; }
  // How many zone marks the last update placed (drawn or hidden).
  int32_t GetPlacedCount() const { return m_placed; }

  bool ComputeBPosition(bool rightEdge, float depth, Placement& out) const;
  bool ComputeMPosition(bool rightEdge, float depth, Placement& out) const;
  // The pixels a steered line's first millimetre moves the focus by.
  int32_t SteerOffset() const;
  // The pattern record of a shape: 49 points in a 16 x 16 cell with the
  // hot spot's offset.
  static std::vector<uint8_t> ShapeRecord(Shape shape);

 private:
  HSinglePtn* EnsureMark(HSinglePtn*& mark);
  void PlaceMark(HSinglePtn* mark, bool rightEdge, float depth);
  static void HideMark(HSinglePtn* mark);

  const HImgQueryProxy* m_proxy;
  HCoordiConvert* m_converter;
  HFocusMarkSpec m_spec;
  HFocusMarkLayout m_layout;
  HSinglePtn* m_marks[kMaxMarks] = {};
  HSinglePtn* m_colorMark = nullptr;
  bool m_mPlacement = false;
  int32_t m_placed = 0;
};

// A TGC change of an image: a published value (operation 65) whose levels
// moved makes the curve at the image's left edge over its height, and every
// published value then goes to it; other operations change nothing.
inline void FollowTgcChange(HObject* view, HSTCGraph*& graph, HTgcLevelsSeen& seen, int32_t x, int32_t y,
                            int32_t height, HMessage& record) {
  constexpr uint16_t kValueSet = 65;
  if (record.param != kValueSet) return;
  const bool moved = seen.Moved(reinterpret_cast<const uint8_t*>(record.data));
  if (!graph && !moved) return;
  if (!graph)
    graph = new HSTCGraph(view, x, y, 66, height, true, false, false, HSTCGraph::kTimeoutTicks,
                          reinterpret_cast<const uint8_t*>(record.data));
  graph->OnMail(record);
}
