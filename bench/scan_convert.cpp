// B scan conversion of 256 lines of 512 samples into the 800 x 480 picture,
// beside OpenCV's bilinear remap on the same convex fan (its fixed-point
// maps, remap's fastest form), and beside the least work any converter
// does: one table lookup per display pixel (nearest sample, no weights) over
// the same output size; and the rebuild of one B table beside OpenCV's
// building of the same maps. The wide view's frame converter (the lines laid
// out, passed through a switched-off enhancement, converted and cut to the
// view, 7-bit) beside the same remap of the same fan. The compounding
// tables of three steered frames beside OpenCV building their maps, and one
// frame compounded beside cv::remap and an add.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchRatio.h"
#include "tests/zivudid/application/UltraSys/SysCtrl/DscGeometry.h"
#include "zivudid/application/UltraSys/Image/PostProc/HBCDsc.h"
#include "zivudid/application/UltraSys/Image/PostProc/HWidesweepDscPc.h"
#include "zivudid/application/UltraSys/Image/Algm/HSpatialCompounder.h"
#include "zivudid/application/UltraSys/SysCtrl/HSpatCoefTable.h"

namespace {

const DscFan& Fan() {
  static const DscFan fan = DscFan::Of(DscProbe::Convex);
  return fan;
}

std::vector<uint8_t> Lines() {
  std::vector<uint8_t> w(DSC_MAX_LINES * DSC_LINE_PITCH);
  for (size_t i = 0; i < w.size(); ++i) w[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
  return w;
}

// The reference's maps: the fan's inverse per display pixel, then packed
// into remap's fixed-point form.
void BuildCvMaps(cv::Mat& fixedXY, cv::Mat& fraction) {
  cv::Mat mapX(DSC_HEIGHT, DSC_WIDTH, CV_32FC1, cv::Scalar(-1));
  cv::Mat mapY(DSC_HEIGHT, DSC_WIDTH, CV_32FC1, cv::Scalar(-1));
  for (int32_t row = 0; row < DSC_HEIGHT; ++row) {
    float* x = mapX.ptr<float>(row);
    float* y = mapY.ptr<float>(row);
    for (int32_t col = 0; col < DSC_WIDTH; ++col) {
      double line, sample;
      if (!Fan().Inverse(col, row, line, sample)) continue;
      x[col] = static_cast<float>(sample);
      y[col] = static_cast<float>(line);
    }
  }
  cv::convertMaps(mapX, mapY, fixedXY, fraction, CV_16SC2);
}

// The nearest-sample table of the same fan: for every display pixel the
// offset of its sample in the lines, or of a zero byte past them outside
// the fan.
std::vector<uint32_t> NearestTable(uint32_t outside) {
  std::vector<uint32_t> table(DSC_PIXELS, outside);
  for (int32_t row = 0; row < DSC_HEIGHT; ++row)
    for (int32_t col = 0; col < DSC_WIDTH; ++col) {
      double line, sample;
      if (!Fan().Inverse(col, row, line, sample)) continue;
      table[static_cast<size_t>(row) * DSC_WIDTH + static_cast<size_t>(col)] =
          static_cast<uint32_t>(std::lround(line)) * DSC_LINE_PITCH + static_cast<uint32_t>(std::lround(sample));
    }
  return table;
}

HBeImgRecord* PublishedRecord() {
  static HBeImgRecord* record = [] {
    Fan().Apply(0);
    HDscCoefCtrl::GetInstance()->UpdateArea(0);
    return HBeImgParam::GetInstance()->GetRecord(0);
  }();
  return record;
}

// The fair reference of a conversion over these lines: OpenCV's bilinear
// remap through the same table's coordinates.
struct RemapReference {
  explicit RemapReference(const std::vector<uint8_t>& lines)
      : src(DSC_MAX_LINES, DSC_LINE_PITCH, CV_8UC1, const_cast<uint8_t*>(lines.data())) {
    BuildCvMaps(fixedXY, fraction);
  }
  void Run() {
    cv::remap(src, out, fixedXY, fraction, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    benchmark::DoNotOptimize(out.data);
  }
  cv::Mat src, fixedXY, fraction, out;
};

void BM_ScanConvertB(benchmark::State& state) {
  // One core each, as the 2-D thread has.
  cv::setNumThreads(1);
  HBeImgRecord* record = PublishedRecord();
  const std::vector<uint8_t> lines = Lines();
  HBCDsc dsc;
  std::vector<uint8_t> out(DSC_PIXELS);
  RemapReference remap(lines);
  benchratio::Alternate(
      state, "ScanConvertB", "cv::remap",
      [&] {
        dsc.ScanConvertB(out.data(), lines.data(), record);
        benchmark::DoNotOptimize(out.data());
      },
      [&] { remap.Run(); });
}
BENCHMARK(BM_ScanConvertB)->Unit(benchmark::kMillisecond);

// Our conversion and the one-lookup reference over the same lines.
struct BesideLookup {
  HBeImgRecord* record = PublishedRecord();
  std::vector<uint8_t> lines = Lines();
  std::vector<uint32_t> table;
  HBCDsc dsc;
  std::vector<uint8_t> out = std::vector<uint8_t>(DSC_PIXELS);
  std::vector<uint8_t> reference = std::vector<uint8_t>(DSC_PIXELS);
  BesideLookup() {
    table = NearestTable(static_cast<uint32_t>(lines.size()));
    lines.push_back(0);
  }
  void Ours() {
    dsc.ScanConvertB(out.data(), lines.data(), record);
    benchmark::DoNotOptimize(out.data());
  }
  // The same conversion through the table in its own order (entries
  // grouped by line, pixels written where they fall).
  void TableOrder() {
    size_t count = 0;
    for (int32_t c : record->bLineCounts[0]) count += static_cast<size_t>(std::max(c, 0));
    HBCDsc::ScanConvertTableOrder(out.data(), lines.data(), record->bTables[0].data(), count);
    benchmark::DoNotOptimize(out.data());
  }
  void Lookup() {
    const uint8_t* from = lines.data();
    for (size_t i = 0; i < table.size(); ++i) reference[i] = from[table[i]];
    benchmark::DoNotOptimize(reference.data());
  }
};

void BM_ScanConvertBesideLookup(benchmark::State& state) {
  BesideLookup pair;
  benchratio::Alternate(state, "ScanConvertB beside lookup", "nearest lookup", [&] { pair.Ours(); },
                        [&] { pair.Lookup(); });
}
BENCHMARK(BM_ScanConvertBesideLookup)->Unit(benchmark::kMillisecond);

// The same pair as the 2-D thread meets it in the running program: between
// two frames the other threads' work has pushed the 3 MB table, the lines and
// the picture out of the caches (there it takes about twice the warm time).
// The caches are emptied before each timed run, outside its time.
void BM_ScanConvertColdBesideLookup(benchmark::State& state) {
  BesideLookup pair;
  benchratio::AlternateCold(state, "ScanConvertB cold", "nearest lookup cold", [&] { pair.Ours(); },
                            [&] { pair.Lookup(); });
}
BENCHMARK(BM_ScanConvertColdBesideLookup)->Unit(benchmark::kMillisecond);

// The compact copy beside the whole table as published, warm and with the
// caches emptied before each run as in the program.
void BM_ScanConvertBesideTableOrder(benchmark::State& state) {
  BesideLookup pair;
  benchratio::Alternate(state, "ScanConvertB compact", "table order", [&] { pair.Ours(); },
                        [&] { pair.TableOrder(); });
}
BENCHMARK(BM_ScanConvertBesideTableOrder)->Unit(benchmark::kMillisecond);

void BM_ScanConvertColdBesideTableOrder(benchmark::State& state) {
  BesideLookup pair;
  benchratio::AlternateCold(state, "ScanConvertB compact cold", "table order cold", [&] { pair.Ours(); },
                            [&] { pair.TableOrder(); });
}
BENCHMARK(BM_ScanConvertColdBesideTableOrder)->Unit(benchmark::kMillisecond);

void BM_WideSweepFrameBesideRemap(benchmark::State& state) {
  cv::setNumThreads(1);
  PublishedRecord();
  AuxImaging::HAuxImagePara& p = AuxImaging::HAuxImagePara::Instance();
  p.SetViewRect(0, 0, DSC_WIDTH, DSC_HEIGHT, 0);
  p.SetLineRange(0, DSC_MAX_LINES - 1, DSC_LINE_PITCH);
  const std::vector<uint8_t> lines = Lines();
  // No enhancement library: the frame passes through it, as with
  // enhancement off.
  HWidesweepDscPc dsc(HBEnhanceEntries{});
  std::vector<uint8_t> image(DSC_PIXELS);
  RemapReference remap(lines);
  benchratio::Alternate(
      state, "wide-view frame", "cv::remap wide",
      [&] {
        dsc.Convert(image.data(), lines.data());
        benchmark::DoNotOptimize(image.data());
      },
      [&] { remap.Run(); });
}
BENCHMARK(BM_WideSweepFrameBesideRemap)->Unit(benchmark::kMillisecond);

void BM_TableRebuild(benchmark::State& state) {
  cv::setNumThreads(1);
  Fan().Apply(0);
  HDscCoefTable table;
  cv::Mat fixedXY, fraction;
  benchratio::Alternate(
      state, "sector B table", "cv map building",
      [&] { benchmark::DoNotOptimize(table.BuildSector(Fan().lines, 0.0f, 0, 0, false)); },
      [&] {
        BuildCvMaps(fixedXY, fraction);
        benchmark::DoNotOptimize(fixedXY.data);
      });
}
BENCHMARK(BM_TableRebuild)->Unit(benchmark::kMillisecond);

// Three steered frames of the convex fan as compounding uses them: tapered
// edges, offset apexes, frame weights.
HBSpatCompPara SteeredFrames() {
  HBSpatCompPara p;
  p.m_bSpatComp = 1;
  p.m_nScanAngleNum = 3;
  const float angles[3] = {-0.12f, 0.0f, 0.12f}, offsets[3] = {0.01f, 0.0f, -0.01f}, dists[3] = {3.0f, 0.0f, 3.0f};
  const uint8_t left[3] = {5, 0, 9}, right[3] = {7, 1, 0};
  const float weights[3] = {0.3f, 0.4f, 0.3f};
  for (int32_t k = 0; k < 3; ++k) {
    p.m_ScanAngle[k] = angles[k];
    p.m_SteerOffsetAngle[k] = offsets[k];
    p.m_SteerOffsetDist[k] = dists[k];
    p.m_Win_Len_L[k] = left[k];
    p.m_Win_Len_R[k] = right[k];
    p.m_Frame_Weight[k] = weights[k];
  }
  p.m_BeforeLineCount = p.m_LineCount = DSC_MAX_LINES;
  p.m_DotPerLine = DSC_LINE_PITCH;
  return p;
}

// One steered frame's source position for every position of the
// unsteered grid (lines down, samples across), as remap maps: the line
// turned about the fan's apex by the steering angle.
void SteeredMaps(float angle, cv::Mat& mapX, cv::Mat& mapY) {
  const DscFan& fan = Fan();
  const double pitch = 2 * fan.halfSpan / (fan.lines - 1);
  mapX.create(DSC_MAX_LINES, DSC_LINE_PITCH, CV_32FC1);
  mapY.create(DSC_MAX_LINES, DSC_LINE_PITCH, CV_32FC1);
  for (int32_t i = 0; i < DSC_MAX_LINES; ++i) {
    float* x = mapX.ptr<float>(i);
    float* y = mapY.ptr<float>(i);
    const double theta = -fan.halfSpan + i * pitch;
    for (int32_t j = 0; j < DSC_LINE_PITCH; ++j) {
      const double r = fan.apex + j * fan.spacing;
      const double px = r * std::sin(theta), pz = r * std::cos(theta) - fan.apex * std::cos(angle);
      const double steered = std::atan2(px - fan.apex * std::sin(angle), pz) - angle;
      x[j] = static_cast<float>((std::hypot(px, pz) - fan.apex) / fan.spacing);
      y[j] = static_cast<float>((steered + fan.halfSpan) / pitch);
    }
  }
}

// The compounding tables of three steered frames (bilinear weights, the
// tapers and the weighting that makes the frames add up to one) beside
// OpenCV building the three frames' remap maps in fixed point.
void BM_CompoundingTablesBesideCvMaps(benchmark::State& state) {
  cv::setNumThreads(1);
  PublishedRecord();
  HBeImgParam::GetInstance()->GetRecord(0)->spatCompPara = SteeredFrames();
  auto table = std::make_unique<HSpatCoefTable>();
  const HBSpatCompPara para = SteeredFrames();
  cv::Mat mapX, mapY, fixedXY, fraction;
  benchratio::Alternate(
      state, "compounding tables", "cv maps x3",
      [&] {
        table->BuildSector(DSC_MAX_LINES, 0);
        benchmark::DoNotOptimize(&table->Entry(2, 128, 256));
      },
      [&] {
        for (float angle : para.m_ScanAngle) {
          SteeredMaps(angle, mapX, mapY);
          cv::convertMaps(mapX, mapY, fixedXY, fraction, CV_16SC2);
          benchmark::DoNotOptimize(fixedXY.data);
        }
      });
}
BENCHMARK(BM_CompoundingTablesBesideCvMaps)->Unit(benchmark::kMillisecond);

// One steered frame resampled through its table onto the unsteered grid and
// taken into the running sum, beside cv::remap of the same frame through
// fixed-point maps of the same steering and a saturating add.
void BM_CompoundingFrameBesideRemap(benchmark::State& state) {
  cv::setNumThreads(1);
  const HBSpatCompPara para = SteeredFrames();
  PublishedRecord();
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    HBeImgParam::GetInstance()->GetRecord(0)->spatCompPara = para;
    HSpatCoefTable tables;
    tables.BuildSector(DSC_MAX_LINES, 0);
    tables.Publish(0);
  }
  std::vector<uint8_t> lines = Lines();
  HSpatialCompounder compounder;
  int32_t counter = 0;
  cv::Mat mapX, mapY, fixedXY, fraction, out, sum(DSC_MAX_LINES, DSC_LINE_PITCH, CV_8UC1, cv::Scalar(0));
  SteeredMaps(para.m_ScanAngle[0], mapX, mapY);
  cv::convertMaps(mapX, mapY, fixedXY, fraction, CV_16SC2);
  const cv::Mat src(DSC_MAX_LINES, DSC_LINE_PITCH, CV_8UC1, lines.data());
  std::vector<uint8_t> frame = lines;
  benchratio::Alternate(
      state, "compounding a frame", "cv::remap + add",
      [&] {
        std::copy(lines.begin(), lines.end(), frame.begin());
        benchmark::DoNotOptimize(compounder.Run(frame.data(), counter % 3, counter, para, 0));
        ++counter;
      },
      [&] {
        cv::remap(src, out, fixedXY, fraction, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        cv::add(sum, out, sum);
        benchmark::DoNotOptimize(sum.data);
      });
}
BENCHMARK(BM_CompoundingFrameBesideRemap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"ScanConvertB", "cv::remap", "B conversion 256x512 -> 800x480", 1.0},
                 {"ScanConvertB beside lookup", "nearest lookup", "B conversion / one lookup a pixel", 0},
                 {"ScanConvertB cold", "nearest lookup cold", "the same, caches emptied before each", 0},
                 {"ScanConvertB compact", "table order", "B conversion / the whole table as published", 1.0},
                 {"ScanConvertB compact cold", "table order cold", "the same, caches emptied before each", 1.0},
                 {"wide-view frame", "cv::remap wide", "wide-view frame 256x512 -> 800x480, 7-bit", 0},
                 {"sector B table", "cv map building", "table rebuild", 0},
                 {"compounding tables", "cv maps x3", "compounding tables, three steered frames", 0},
                 {"compounding a frame", "cv::remap + add", "one steered frame resampled and summed", 0})
