// The wide view's renderer drawing its main view (800 x 600) from a
// panorama zoomed by 1.4 and turned by 25 degrees, every pass anew (as
// while the sweep runs), beside OpenCV's warpAffine doing the same zoom and
// turn in one bilinear pass into a picture of the same size.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWideViewRender.h"

namespace {

using AuxImaging::HAuxImagePara;

constexpr int32_t kWidth = 1200, kHeight = 541;

std::vector<uint8_t> Panorama() {
  std::vector<uint8_t> p(static_cast<size_t>(kWidth) * kHeight);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(((i * 2654435761u) >> 24) & 0x7F);
  return p;
}

class NoOutput : public AuxImaging::HWideViewOutput {
 public:
  void Show(const uint32_t* pixels, int32_t, int32_t, int32_t, int32_t, int32_t) override {
    benchmark::DoNotOptimize(pixels);
  }
};

void BM_RenderBesideWarpAffine(benchmark::State& state) {
  cv::setNumThreads(1);
  const std::vector<uint8_t> pano = Panorama();
  HAuxImagePara para;
  para.SetImage(pano.data(), kWidth, kHeight);
  para.SetViewOn(true, 0);
  para.Rotate(25);
  para.SetZoom(1.4F, 0);
  // Real time: the picture is made again every pass.
  para.m_RealTime = true;
  NoOutput out;
  AuxImaging::HWideViewRender render(para, out);
  const cv::Mat src(kHeight, kWidth, CV_8UC1, const_cast<uint8_t*>(pano.data()));
  const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(kWidth / 2.0F, kHeight / 2.0F), 25.0, 1.4);
  cv::Mat dst;
  benchratio::Alternate(
      state, "wide view render", "cv::warpAffine", [&] { render.Render(0, true); },
      [&] {
        cv::warpAffine(src, dst, turn, cv::Size(800, 600), cv::INTER_LINEAR);
        benchmark::DoNotOptimize(dst.data);
      });
}
BENCHMARK(BM_RenderBesideWarpAffine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"wide view render", "cv::warpAffine", "wide view 800x600, zoom 1.4, 25 degrees", 0})
