#pragma once
// The rulers that read the frozen image itself: the grey-level histogram
// inside an ellipse and the grey-level profile along a line. The frame is
// borrowed from the imaging side for the count and given back at once.
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/calipers/HRuler.h"

class HShape;

// The result meaning under which a ruler hands on its grey-level counts.
constexpr int32_t kGreyHistogramMeaning = HMeasResult::MEANING_B_HIST;

// The frozen display frame as the imaging side lends it; empty when none.
class HFrozenImageView {
 public:
  bool IsEmpty() const { return m_pixels.empty(); }
  // -1 with nothing borrowed, 0 outside the frame, else the pixel's grey.
  int32_t GreyAt(int32_t x, int32_t y) const;
  // The pixel's word; 0 outside the frame or with nothing borrowed.
  uint32_t WordAt(int32_t x, int32_t y) const;

 private:
  friend bool LendFrozenImage(HFrozenImageView& view);
  friend void ReturnFrozenImage(HFrozenImageView& view);
  std::vector<uint32_t> m_pixels;
  int32_t m_width = 0, m_height = 0;
};

// Borrows a fresh working copy of the frozen frame from the imaging side
// (any earlier one dropped first); false, and the view empty, without one.
bool LendFrozenImage(HFrozenImageView& view);
// Hands the working copy back; every borrowing ends with it.
void ReturnFrozenImage(HFrozenImageView& view);

// The colour scale's value of a pixel's colour code over the range (low,
// high): codes count from the scale's middle, 128 being no flow.
float ConvertColourCode(float low, float high, int32_t code);
// The value of the colour code (byte 1 of the word) of the pixel at p.
float ConvertedPixelAt(const HFrozenImageView& view, HPoint p, float low, float high);

// The grey levels of the line's raster points, in drawing order.
std::vector<int32_t> SampleGreyAlong(const HFrozenImageView& view, HLine line);
// The 4-bit values (bits 20 to 23 of the words) of the line's raster points;
// 0 outside the frame or with nothing borrowed.
std::vector<float> SampleNibbleAlong(const HFrozenImageView& view, HLine line);
// The colour-converted values of the line's raster points.
std::vector<float> SampleConvertedAlong(const HFrozenImageView& view, HLine line, float low, float high);
// The 256 grey-level counts of the pixels of the shape's fill spans; a pixel
// outside the frame counts as black, and nothing counts with none borrowed.
std::vector<int32_t> CountGreyHistogram(const HFrozenImageView& view, HShape& shape);

// The envelope kind the automatic spectral trace reads (0 upper, 1 lower, 2
// the side with more flow): the trace setting 0 follows the envelope shown
// above the zero line (the lower one of a turned-over display), 1 the one
// shown below it, 2 the side with more flow; any other setting none of
// them, the upper one.
int32_t AutoTraceMode(int32_t setting, bool inverted);
// Asks the imaging side for count envelope levels of the spectrum's columns
// from source on, in the mode the setting and the display's turn give;
// without an installed imaging interface the output is left as it is.
void RequestAutoTrace(int32_t source, int16_t* output, int32_t count, int32_t extra, bool inverted, int32_t setting);

// Hands the ruler's controller the grey-level counts inside the shape, the
// frozen frame lent for the count.
void SendGreyHistogram(HBasicControllerInterface* controller, HShape& shape);

// The ellipse whose inside is counted by grey level; its axes are reported
// in the order drawn.
class HRulerHistEllipse : public HRulerEllipse {
 public:
  HRulerHistEllipse(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerHistEllipse"; }
  // A live image cannot be counted.
  bool AcceptsSet() override { return !View() || View()->IsImageFrozen(); }
  void FillResults(std::vector<HRulerValue>& set) override;
  void FillFinalResults(std::vector<HRulerValue>& set) override;
};

// The closed outline traced by hand whose inside is counted by grey level.
class HRulerHistTrace : public HRulerTrace {
 public:
  HRulerHistTrace(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerHistTrace"; }
  bool AcceptsSet() override { return !View() || View()->IsImageFrozen(); }
  void FillFinalResults(std::vector<HRulerValue>& set) override;
};

// The rectangle between two corners; its inside is counted by grey level
// when the method asks for the histogram (on a frozen image only).
class HRulerRectangle : public HSingleShapeDrawerRuler {
 public:
  HRulerRectangle(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerRectangle"; }
  bool AcceptsSet() override;
  void FillFinalResults(std::vector<HRulerValue>& set) override;
};

// The rectangle whose inside is counted by grey level.
class HRulerHistRectangle : public HRulerRectangle {
 public:
  using HRulerRectangle::HRulerRectangle;
  const char* GetClassName() const override { return "HRulerHistRectangle"; }
  bool AcceptsSet() override { return !View() || View()->IsImageFrozen(); }
};

// The line whose grey levels are read; its length shows only once drawn.
class HRulerProfileLine : public HRulerLine {
 public:
  HRulerProfileLine(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerProfileLine"; }
  bool AcceptsSet() override { return !View() || View()->IsImageFrozen(); }
  void OnShapeChanged() override {}
  void FillResults(std::vector<HRulerValue>& set) override;
  void FillFinalResults(std::vector<HRulerValue>& set) override;
};
