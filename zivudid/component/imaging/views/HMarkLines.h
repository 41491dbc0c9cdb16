#pragma once
// The cursors over a B image that show where the M, PW and CW modes sample:
// invisible objects that draw into full-size point layers over the image
// area and redraw from the images' values whenever one of them changes. The
// line the trackball moves takes the moving colour. Marks keep their size in
// screen pixels whatever the depth or zoom.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "zivudid/application/UltraSys/SysCtrl/HChangeInterested.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/component/imaging/views/HMarkImgQuery.h"
#include "zivudid/component/imaging/views/HMarkParaAreas.h"
#include "zivudid/component/imaging/views/HOverlayConvert.h"
#include "zivudid/framework/simulator/HBitPattern.h"

// Child notification asking the view for a mark's converter (data: kind).
constexpr int32_t VIEW_NOTIFY_MARK_CONVERT = 4021;
constexpr int32_t MARK_CHANGE_M_LINE_STORED = CURSOR_M_LINE_CHANGED;
constexpr int32_t MARK_CHANGE_B_LINE_RANGE = 1913;
constexpr int32_t MARK_CHANGE_COLOR_M_KIND = 2385;
constexpr uint32_t MARK_IDLE_COLOR = 0x00FF00;

// The moving colour while the kind's mark is the active current one on
// that B image, else green.
uint32_t MarkLineColor(int32_t kind, int32_t bImageId);

class HMarkLine : public HChangeInterestedObject {
 public:
  HMarkLine(HObject* parent, int32_t id, HGraphObject* canvas, const HMarkImgQuery* bProxy,
            const HMarkImgQuery* markProxy, int32_t kind);
  ~HMarkLine() override;
  const char* GetClassName() const override { return "HMarkLine"; }
  // The changes of the line's values redraw it, an angle correction its
  // angle layer, a change of the current mark its colour.
  void OnMail(HMessage& record) override;

  virtual void Redraw() = 0;
  void ShowLine();
  void HideLine();
  // A different converter redraws the line.
  void SetCoordiConvert(HCoordiConvert* convert);
  void Recolor();

  int32_t GetKind() const { return m_kind; }
  const std::vector<HSinglePtn*>& GetLayers() const { return m_layers; }

 protected:
  // Layers in creation order, and the work the constructors share once the
  // subclass's layers stand: register with the kind's activation, colour.
  void AddLayers(int32_t count);
  void Register();
  void AskConverter();

  // The line's scan line: kept with the B image while it is live, the mark
  // image's own once frozen.
  float LinePos() const;
  virtual float MarkLinePos() const = 0;
  virtual bool RedrawsOn(int32_t change) const = 0;
  virtual void RedrawAngles() {}
  // Pixel size (mm) as a depth in centimetres.
  double Pixels(double n) const { return n * m_bProxy->GetPixelScale() / 10; }
  double SampleOf(double depthCm) const { return DepthToSample(*m_convert, depthCm * 10); }
  HPoint Screen(double line, double sample) const { return ScanToScreen(*m_convert, line, sample); }
  HPhysPoint Phys(double line, double depthCm) const;
  HPoint ScreenOf(HPhysPoint cm) const { return PhysicalToScreen(*m_convert, {cm.x * 10, cm.y * 10}); }
  // The two points w centimetres either side of the line at depth d.
  void SidePoints(double line, double d, double w, HPhysPoint& first, HPhysPoint& second) const;
  // Through the depth d, at angle degrees to the cursor, 25 pixels long.
  void DrawAngleLine(HBitPattern& layer, double line, double d, int32_t degrees) const;
  void DrawBar(HBitPattern& layer, double line, double d, double w) const;
  static void Segment(HBitPattern& layer, HPoint a, HPoint b);
  bool HasBDisplay() const;
  void ClearLayers(std::initializer_list<int32_t> which);

  HGraphObject* m_canvas;
  const HMarkImgQuery* m_bProxy;
  const HMarkImgQuery* m_markProxy;
  HCoordiConvert* m_convert = nullptr;
  int32_t m_kind;
  int32_t m_bImageId;
  std::vector<HSinglePtn*> m_layers;
};

// The PW line: the cursor broken over each gate, the gates' bars and the
// angle-correction lines.
class HDMarkLine : public HMarkLine {
 public:
  enum Layer { CURSOR, GATE_TOP, GATE_BOTTOM, ANGLE, LAYER_COUNT };
  HDMarkLine(HObject* parent, int32_t id, HGraphObject* canvas, const HMarkImgQuery* bProxy,
             const HMarkImgQuery* pwProxy);
  const char* GetClassName() const override { return "HDMarkLine"; }
  void OnMail(HMessage& record) override;
  void Redraw() override;

 private:
  float MarkLinePos() const override { return m_markProxy->GetPwLinePos(); }
  bool RedrawsOn(int32_t change) const override;
  void RedrawAngles() override;
  std::vector<float> GateDepths() const;
};

// The CW line: the cursor with a gap at the focus, a diamond around it and
// the angle-correction line.
class HCWMarkLine : public HMarkLine {
 public:
  enum Layer { CURSOR, DIAMOND_1, DIAMOND_2, DIAMOND_3, DIAMOND_4, ANGLE, LAYER_COUNT };
  HCWMarkLine(HObject* parent, int32_t id, HGraphObject* canvas, const HMarkImgQuery* bProxy,
              const HMarkImgQuery* cwProxy);
  const char* GetClassName() const override { return "HCWMarkLine"; }
  void Redraw() override;

 private:
  float MarkLinePos() const override { return m_markProxy->GetCwLinePos(); }
  bool RedrawsOn(int32_t change) const override;
  void RedrawAngles() override;
};

// The M line: a dotted cursor and, in colour M, the bars of the colour range.
class HMMarkLine : public HMarkLine {
 public:
  enum Layer { CURSOR, RANGE_START, RANGE_END, LAYER_COUNT };
  HMMarkLine(HObject* parent, int32_t id, HGraphObject* canvas, const HMarkImgQuery* bProxy,
             const HMarkImgQuery* mProxy);
  const char* GetClassName() const override { return "HMMarkLine"; }
  void OnMail(HMessage& record) override;
  void Redraw() override;

 private:
  float MarkLinePos() const override { return m_markProxy->GetMLinePos(); }
  bool RedrawsOn(int32_t change) const override;
};
