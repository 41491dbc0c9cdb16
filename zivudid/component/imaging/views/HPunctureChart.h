#pragma once
// The biopsy guide lines over a B image: for each guide channel of the
// image's bracket (all of them while "All" is chosen), the needle's straight
// path walked in fixed steps from where it enters the picture, a dot at
// every step that falls inside the area and every few dots a labelled one
// that carries the distance walked. The chart only reads the image.
// Application thread only.
#include <cstdint>
#include <map>
#include <string>

#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HRectView.h"

class HBCImgQueryProxy;
class HLabel;
class HCoordiConvert;
class HPunctureShelfSpec;

// A channel's path as walked: where it starts (cm from the image's left
// edge, cm deep), how many dots and the step between two (cm).
struct HGuideLineWalk {
  float startLateral = 0, startDepth = 0;
  int32_t count = 0;
  float lateralStep = 0, depthStep = 0;
};

// What the walk is computed from: the channel's lateral offset from the
// image's middle, its depth and angle (degrees from the depth axis), the
// image's size in cm and the depth shown (cm), and the bracket's probe code.
struct HGuideLineInput {
  float lateral = 0, depth = 0, angle = 0;
  float widthCm = 0, heightCm = 0, depthShown = 0;
  int32_t probeCode = 0;
};

// The walk's step (cm) and how many dots make one labelled one.
float GuideDotStep(float depthShown);
int32_t GuideLabelInterval(float depthShown);
HGuideLineWalk ComputeGuideLineWalk(const HGuideLineInput& in);

class HPunctureChart : public HObject {
 public:
  static constexpr int32_t kLocalId = 16418;
  static constexpr uint32_t kColour = 0xFF00FF;

  // A dot: an r x r square inside a 2r x 2r cell centred one pixel up and
  // left of its point.
  class HDot : public HRectView {
   public:
    HDot(HObject* line, int32_t x, int32_t y, int32_t r);
    const char* GetClassName() const override { return "HDot"; }
    void Paint(HPainter& painter) override;
    int32_t GetSize() const { return m_size; }

   private:
    int32_t m_size;
  };
  // A labelled dot keeps the distance walked to it ("%2.2f" cm), and shows
  // it beside itself once the pointer has rested on it for 50 ticks; the
  // label goes when the pointer leaves. Plain dots leave the pointer to the
  // picture; a labelled one takes it. subscribed: the tick is taken as
  // already listened to (pointer entry then never listens, so the label
  // never shows).
  class HTipsDot : public HDot {
   public:
    static constexpr int32_t kHoverTicks = 50;
    HTipsDot(HObject* line, int32_t x, int32_t y, int32_t r, const char* text, bool subscribed);
    ~HTipsDot() override;
    const char* GetClassName() const override { return "HTipsDot"; }
    void OnMail(HMessage& record) override;
    void OnMouseEnter(HMessage& mail) override;
    void OnMouseLeave() override;
    const std::string& GetText() const { return m_text; }
    HLabel* GetTipLabel() const { return m_tip; }

   private:
    void Unsubscribe();
    void DropTip();
    std::string m_text;
    int32_t m_countdown = 0;
    bool m_subscribed;
    HLabel* m_tip = nullptr;
  };
  // One channel's dots, laid over the whole area.
  class HGuideLine : public HGraphGroup {
   public:
    // Laid over the whole picture, it leaves the pointer to the picture.
    HGuideLine(HObject* area, int32_t width, int32_t height) : HGraphGroup(area, 0, 0, 0, width, height) {
      SetMouseTransparent(true);
    }
    const char* GetClassName() const override { return "HGuideLine"; }
  };

  // area: the image area the lines are laid over (their parent).
  HPunctureChart(HGraphObject* area, const HBCImgQueryProxy* proxy, HCoordiConvert* converter);
  ~HPunctureChart() override;
  const char* GetClassName() const override { return "HPunctureChart"; }
  // Clears, then draws every channel to be drawn while the guide is shown.
  void Refresh();
  void ShowAll();
  void ClearAll();
  const std::map<int32_t, HGuideLine*>& GetLines() const { return m_lines; }
  HGuideLineWalk ComputeGuideLine(int32_t channel) const;

 private:
  void DrawAll();
  void DrawGuideLine(const HGuideLineWalk& walk, int32_t channel);

  HGraphObject* m_area;
  const HBCImgQueryProxy* m_proxy;
  HCoordiConvert* m_converter;
  std::map<int32_t, HGuideLine*> m_lines;
};
