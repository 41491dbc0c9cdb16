#pragma once
// The anatomical M sampling lines drawn over the B image: each a straight
// line with an arrowhead at its end and a small circle on its handle, the
// selected one in the moving colour and last among the area's children.
#include <cstdint>
#include <optional>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/views/HAMLineSet.h"
#include "zivudid/component/imaging/views/HOverlayConvert.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/simulator/HBitPattern.h"

constexpr uint32_t AM_LINE_COLOR = 0xFFFFFF;

class HAnatomicMMarkLine : public HObject {
 public:
  HAnatomicMMarkLine(HObject* group, int32_t index, HGraphObject* owner);
  ~HAnatomicMMarkLine() override;
  const char* GetClassName() const override { return "HAnatomicMMarkLine"; }
  void Draw(const HAMViewLineSet& set);
  void MoveToBack() override;
  HSinglePtn* GetPattern() const { return m_pattern; }

 private:
  void DrawArrow(HPhysPoint p, HPhysPoint q);

  HCoordiConvert* m_convert;
  HSinglePtn* m_pattern;
  int32_t m_index;
};

class HAnatomicMMarkLineGroup : public HObject {
 public:
  HAnatomicMMarkLineGroup(HObject* parent, int32_t id, HGraphObject* owner);
  ~HAnatomicMMarkLineGroup() override;
  const char* GetClassName() const override { return "HAnatomicMMarkLineGroup"; }
  // The lines as last told: by their controller while it edits them (the
  // image takes an edit only once it settles), else by the image.
  void UpdateFromProxy();
  void UpdateFromReport(const AnatomicMMarkInfo* info);
  // The image's own set changed: it holds the lines as they stand.
  void ForgetReport() { m_reported.reset(); }
  void UpdateLines(const HAMViewLineSet& set);
  HAnatomicMMarkLine* GetLine(int32_t i) const { return m_lines[i]; }

 private:
  void DeleteLine(int32_t i);

  HGraphObject* m_owner;
  const HAMImgQuery* m_proxy;
  HAnatomicMMarkLine* m_lines[3] = {};
  std::optional<AnatomicMMarkInfo> m_reported;
  HAMViewLineSet m_reportedSet;
  double m_reportedPoints[3][6] = {};
};

// The direction of p to q in degrees, 0 to 180.
double AMLineAngle(HPhysPoint p, HPhysPoint q);
