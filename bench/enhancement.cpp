// One 800 x 480 B frame through the enhancement, beside OpenCV's bilateral
// filter (5 pixels across, the edge-keeping smoothing a user would reach
// for instead) and a plain separable 5 x 5 filter of the same reach on the
// same frame; one 256 x 512 colour box through the phase smoothing beside
// the separable filter of its size; and the spatial compounding of one
// steered 256 x 512 frame beside OpenCV's bilinear remap of the same size.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/application/UltraSys/Image/Algm/HBImgEnhAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/HCPhaseSmoothAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/HSpatialCompounder.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/application/UltraSys/SysCtrl/HSpatCoefTable.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

namespace {

// Fills a rows x cols frame, stored row by row, with repeatable speckle crossed by thin bright
// lines, so that a filter meets both noise and edges. The seed is fixed, so each call with the
// same size yields the same bytes.
std::vector<uint8_t> Speckle(int32_t rows, int32_t cols) {
  std::vector<uint8_t> f(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  uint32_t s = 12345;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      s = s * 1664525u + 1013904223u;
      // The top byte is taken because the low bits of such a generator repeat after short periods.
      // Background values run from 60 to 119.
      int32_t v = 60 + static_cast<int32_t>((s >> 24) % 60);
      // The first test draws bands two pixels wide every 97 columns, moving one column left every
      // three rows; the second draws one-pixel diagonals. At 210 they stand at least 91 above the
      // speckle.
      if ((c + r / 3) % 97 < 2 || (c - r) % 151 == 0) v = 210;
      f[static_cast<size_t>(r * cols + c)] = static_cast<uint8_t>(v);
    }
  return f;
}

void BM_Enhance(benchmark::State& state) {
  // OpenCV is held to one thread, so its filters do not spread over several cores while they are
  // timed.
  cv::setNumThreads(1);
  constexpr int32_t H = 480, W = 800;
  HBImgEnhPara para;
  std::vector<uint8_t> gray(ENH_MAP_BYTES), grad(ENH_MAP_BYTES);
  CalcEnhGrayMap(para.grayMapGain, gray.data());
  CalcEnhAddGradMap(para.addGradGain, grad.data());
  HBImgEnhAlgm algm;
  // The calls run left to right and stop at the first failure; the frame size goes in with SetPara
  // before the buffers are allocated.
  if (!algm.SetPara(&para, H, W) || !algm.AllocateBuffer() || !algm.SetGrayMap(gray.data()) ||
      !algm.SetAddGradMap(grad.data())) {
    state.SkipWithError("set-up failed");
    return;
  }
  const std::vector<uint8_t> frame = Speckle(H, W);
  std::vector<uint8_t> out(frame.size());
  // cv::Mat takes only a non-const pointer; the cast is sound because src is read and never
  // written.
  cv::Mat src(H, W, CV_8UC1, const_cast<uint8_t*>(frame.data())), bilateral, separable;
  // A column of five weights; passed for both directions below, it makes the 5 x 5 filter.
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
        // Flipped once per reference call: the first, third and fifth run the bilateral filter,
        // the second and fourth the separable one.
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
        // The smoothing works in place, so the input is restored before each run; otherwise later
        // runs would smooth an already smoothed box. This copy of 131,072 bytes counts in our
        // time.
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

void BM_Compound(benchmark::State& state) {
  cv::setNumThreads(1);
  constexpr int32_t rows = 256, cols = 512;
  HBSpatCompPara p;
  p.m_bSpatComp = 1;
  p.m_nScanAngleNum = 3;
  const float angles[3] = {-0.12f, 0.0f, 0.12f};
  for (int32_t k = 0; k < 3; ++k) {
    p.m_ScanAngle[k] = angles[k];
    p.m_SteerOffsetDist[k] = 2.0f;
    p.m_Win_Len_L[k] = 8;
    p.m_Win_Len_R[k] = 8;
    p.m_Frame_Weight[k] = 1.0f;
  }
  p.m_BeforeLineCount = rows;
  p.m_LineCount = rows;
  p.m_DotPerLine = cols;
  {
    // The linear tables of these angles over an aperture of 396 pixels.
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    // The record receives a copy of p, so p must be complete by here; the same p is handed to each
    // Run below.
    HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
    r->spatCompPara = p;
    r->bSamplesPerLine = cols;
    DscAreaParam& a = HDscCoefParam::GetInstance()->Area(0);
    a.m_Scale = 1.0f;
    a.m_BWidth = 395.91415f;
    HSpatCoefTable tables;
    tables.BuildLinear(rows, 0);
    tables.Publish(0);
  }
  HSpatialCompounder compounder;
  const std::vector<uint8_t> steered = Speckle(rows, cols);
  std::vector<uint8_t> frame(steered.size());
  int32_t counter = 0;
  // The remap's maps: a steer of the same angle as a shear of the lines.
  cv::Mat mapX(rows, cols, CV_32FC1), mapY(rows, cols, CV_32FC1), fixedXY, fraction, remapped;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      mapX.at<float>(r, c) = static_cast<float>(c);
      mapY.at<float>(r, c) = static_cast<float>(r - c * 0.05);
    }
  // Converting to fixed point once, ahead of the timing, keeps that cost out of the reference's
  // samples.
  cv::convertMaps(mapX, mapY, fixedXY, fraction, CV_16SC2);
  cv::Mat src(rows, cols, CV_8UC1, const_cast<uint8_t*>(steered.data()));
  benchratio::Alternate(
      state, "compounding", "cv::remap 256x512",
      [&] {
        frame = steered;
        // The angle index cycles 0, 1, 2, 0 while the counter itself keeps rising, so successive
        // frames pass through the three steers.
        compounder.Run(frame.data(), counter % 3, counter, p, 0);
        ++counter;
        benchmark::DoNotOptimize(frame.data());
      },
      [&] {
        cv::remap(src, remapped, fixedXY, fraction, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        benchmark::DoNotOptimize(remapped.data);
      });
}
BENCHMARK(BM_Compound)->Unit(benchmark::kMillisecond);

}  // namespace

// The names must match those given to Alternate and Scope. The enhancement is set against each
// filter's own sample, since "cv reference" mixes the two.
BENCH_RATIO_MAIN({"enhancement", "cv::bilateralFilter", "B enhancement 800x480 vs bilateral 5", 0},
                 {"enhancement", "cv::sepFilter2D", "B enhancement 800x480 vs separable 5x5", 0},
                 {"phase smoothing", "cv::sepFilter2D 256x512", "phase smoothing 256x512 vs separable", 0},
                 {"compounding", "cv::remap 256x512", "compounding 256x512 vs remap", 0})
