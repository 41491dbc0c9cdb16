// One 800 x 480 B frame through the enhancement, beside OpenCV's bilateral
// filter (5 pixels across, the edge-keeping smoothing a user would reach
// for instead) and a plain separable 5 x 5 filter of the same reach on the
// same frame; and one 256 x 512 colour box through the phase smoothing
// beside the separable filter of its size.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/application/UltraSys/Image/Algm/HBImgEnhAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/HCPhaseSmoothAlgm.h"

namespace {

std::vector<uint8_t> Speckle(int32_t rows, int32_t cols) {
  std::vector<uint8_t> f(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  uint32_t s = 12345;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      s = s * 1664525u + 1013904223u;
      int32_t v = 60 + static_cast<int32_t>((s >> 24) % 60);
      if ((c + r / 3) % 97 < 2 || (c - r) % 151 == 0) v = 210;
      f[static_cast<size_t>(r * cols + c)] = static_cast<uint8_t>(v);
    }
  return f;
}

void BM_Enhance(benchmark::State& state) {
  cv::setNumThreads(1);
  constexpr int32_t H = 480, W = 800;
  HBImgEnhPara para;
  std::vector<uint8_t> gray(ENH_MAP_BYTES), grad(ENH_MAP_BYTES);
  CalcEnhGrayMap(para.grayMapGain, gray.data());
  CalcEnhAddGradMap(para.addGradGain, grad.data());
  HBImgEnhAlgm algm;
  if (!algm.SetPara(&para, H, W) || !algm.AllocateBuffer() || !algm.SetGrayMap(gray.data()) ||
      !algm.SetAddGradMap(grad.data())) {
    state.SkipWithError("set-up failed");
    return;
  }
  const std::vector<uint8_t> frame = Speckle(H, W);
  std::vector<uint8_t> out(frame.size());
  cv::Mat src(H, W, CV_8UC1, const_cast<uint8_t*>(frame.data())), bilateral, separable;
  const cv::Mat kernel = cv::getGaussianKernel(5, 1.0, CV_32F);
  bool bilateralTurn = true;
  benchratio::Alternate(
      state, "enhancement", "cv reference",
      [&] {
        algm.SetInput(frame.data());
        algm.EnhanceMain();
        algm.GetOutput(out.data());
        benchmark::DoNotOptimize(out.data());
      },
      [&] {
        // Both references in turn, each in the sample of its own name.
        if (bilateralTurn) {
          benchratio::Scope t("cv::bilateralFilter");
          cv::bilateralFilter(src, bilateral, 5, 30.0, 2.0);
          benchmark::DoNotOptimize(bilateral.data);
        } else {
          benchratio::Scope t("cv::sepFilter2D");
          cv::sepFilter2D(src, separable, -1, kernel, kernel);
          benchmark::DoNotOptimize(separable.data);
        }
        bilateralTurn = !bilateralTurn;
      });
}
BENCHMARK(BM_Enhance)->Unit(benchmark::kMillisecond);

void BM_PhaseSmooth(benchmark::State& state) {
  cv::setNumThreads(1);
  constexpr int32_t L = 512, n = 256;
  const std::vector<uint8_t> box = Speckle(n, L);
  std::vector<uint8_t> frame(box.size());
  HCPhaseSmoothAlgm algm;
  cv::Mat src(n, L, CV_8UC1, const_cast<uint8_t*>(box.data())), separable;
  const cv::Mat kernel = cv::getGaussianKernel(5, 1.0, CV_32F);
  benchratio::Alternate(
      state, "phase smoothing", "cv::sepFilter2D 256x512",
      [&] {
        frame = box;
        algm.SmoothRegion(frame.data(), L, n, 40, 470, 10.0f, 245.0f, false, 2, 5);
        benchmark::DoNotOptimize(frame.data());
      },
      [&] {
        cv::sepFilter2D(src, separable, -1, kernel, kernel);
        benchmark::DoNotOptimize(separable.data);
      });
}
BENCHMARK(BM_PhaseSmooth)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"enhancement", "cv::bilateralFilter", "B enhancement 800x480 vs bilateral 5", 0},
                 {"enhancement", "cv::sepFilter2D", "B enhancement 800x480 vs separable 5x5", 0},
                 {"phase smoothing", "cv::sepFilter2D 256x512", "phase smoothing 256x512 vs separable", 0})
