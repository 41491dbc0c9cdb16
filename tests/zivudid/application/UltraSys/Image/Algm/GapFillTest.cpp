// The PW gap filler: a stream cut by gaps comes out continuous, one segment
// late, with its stamps and flags, and the cuts and tapers it chooses.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "zivudid/application/UltraSys/Image/Algm/HGapFill.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;

class GapFill : public ::testing::Test {
 protected:
  void SetUp() override { HFeImgParam::GetInstance().ResetForTests(); }
  void TearDown() override { HFeImgParam::GetInstance().ResetForTests(); }

  // No wall filter, so the fill itself is what the output shows.
  static void PassThrough(int32_t adaptive = 1) {
    HGapFillPara p = HFeImgParam::GetInstance().CopyGapFill();
    for (int32_t s = 0; s < 3; ++s) {
      p.a[3 * s] = 1, p.a[3 * s + 1] = 0, p.a[3 * s + 2] = 0;
      p.b[3 * s] = 1, p.b[3 * s + 1] = 0, p.b[3 * s + 2] = 0;
    }
    p.adaptiveTaper = adaptive;
    HFeImgParam::GetInstance().SetPwGapFillPara(p);
  }

  // Segment k of n samples of f, then gap positions (left at zero).
  template <class F>
  static std::vector<uint8_t> Segment(int32_t start, int32_t n, int32_t gap, F f) {
    std::vector<uint8_t> r(static_cast<size_t>(n + gap) * 16 * 2, 0);
    for (int32_t k = 0; k < n + gap; ++k) {
      uint8_t* p = r.data() + static_cast<size_t>(k) * 16;
      PutLE32(p + 2, static_cast<uint32_t>(start + k));
      if (k >= n) continue;
      const std::complex<double> x = f(start + k);
      PutLE32(p + 8, static_cast<uint32_t>(static_cast<int32_t>(x.real())));
      PutLE32(p + 12, static_cast<uint32_t>(static_cast<int32_t>(x.imag())));
    }
    return r;
  }
  static std::complex<double> At(const std::vector<uint8_t>& r, int32_t k) {
    const uint8_t* p = r.data() + static_cast<size_t>(k) * 16;
    return {static_cast<double>(static_cast<int32_t>(GetLE32(p + 8))),
            static_cast<double>(static_cast<int32_t>(GetLE32(p + 12)))};
  }
};
}  // namespace

TEST_F(GapFill, TheFirstSegmentIsHeldAndTheNextCallGivesItBackWithItsGap) {
  PassThrough();
  HGapFill fill;
  auto ramp = [](int32_t k) { return std::complex<double>(k, -k); };
  auto first = Segment(0, 100, 30, ramp);
  first[5 * 16] = 4;  // a disturbed record keeps its flag
  const auto before = first;
  int32_t count = -1;
  EXPECT_FALSE(fill.FillGap(first.data(), &count, 100, 30));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(first, before);
  auto second = Segment(130, 100, 50, ramp);
  ASSERT_TRUE(fill.FillGap(second.data(), &count, 100, 50));
  EXPECT_EQ(count, 130);
  for (int32_t k = 0; k < count; ++k) ASSERT_EQ(GetLE32(second.data() + k * 16 + 2), static_cast<uint32_t>(k));
  EXPECT_EQ(second[5 * 16], 4);
  // Up to the taper before the cut the held segment comes out as it was.
  for (int32_t k = 0; k < fill.PrevCut() - fill.TaperLength() / 2 + 1; ++k) ASSERT_EQ(At(second, k), ramp(k));
  fill.Reset();
  auto third = Segment(230, 100, 50, ramp);
  EXPECT_FALSE(fill.FillGap(third.data(), &count, 100, 50));
  EXPECT_EQ(count, 0);
}

TEST_F(GapFill, ASteadyToneKeepsItsFrequencyAcrossTheFilledGaps) {
  PassThrough();
  HGapFill fill;
  const int32_t n = 300, gap = 100;
  const double cycles = 0.1;  // per sample
  auto tone = [&](int32_t k) { return 10000.0 * std::polar(1.0, kTwoPi * cycles * k); };
  std::vector<std::complex<double>> out;
  for (int32_t seg = 0; seg < 5; ++seg) {
    auto r = Segment(seg * (n + gap), n, gap, tone);
    int32_t count = 0;
    if (!fill.FillGap(r.data(), &count, n, gap)) continue;
    ASSERT_EQ(count, n + gap);
    for (int32_t k = 0; k < count; ++k) out.push_back(At(r, k));
  }
  ASSERT_EQ(out.size(), 4u * (n + gap));
  // Where the samples were missing the fill carries the tone's level...
  for (int32_t seg = 0; seg < 4; ++seg) {
    double level = 0;
    for (int32_t k = n; k < n + gap; ++k) level += std::abs(out[seg * (n + gap) + k]);
    EXPECT_GT(level / gap, 5000.0) << "gap " << seg;
  }
  // ...and the whole stream's energy stays at the tone's frequency.
  const auto len = static_cast<int32_t>(out.size());
  double total = 0, near = 0;
  int32_t peak = 0;
  double peakPower = 0;
  for (int32_t b = 0; b < len; ++b) {
    std::complex<double> x = 0;
    for (int32_t k = 0; k < len; ++k) x += out[k] * std::polar(1.0, -kTwoPi * b * k / len);
    const double power = std::norm(x);
    total += power;
    if (std::abs(b - cycles * len) <= 20) near += power;
    if (power > peakPower) peakPower = power, peak = b;
  }
  EXPECT_EQ(peak, static_cast<int32_t>(cycles * len));
  EXPECT_GT(near / total, 0.9) << near / total;
}

TEST_F(GapFill, CutsFallBackWithoutExtremaAndTapersFollowTheSpan) {
  struct Case {
    int32_t gap, adaptive, taper;
  };
  // A ramp has no extremum: cuts at n - 21 and 40, span = gap + 60.
  for (const Case& c : {Case{40, 1, 26}, Case{40, 0, 20}, Case{4, 1, 16}, Case{100, 1, 40}}) {
    SCOPED_TRACE(testing::Message() << "gap " << c.gap << " adaptive " << c.adaptive);
    PassThrough(c.adaptive);
    HGapFill fill;
    auto ramp = [](int32_t k) { return std::complex<double>(k, 0); };
    auto a = Segment(0, 200, c.gap, ramp);
    auto b = Segment(200 + c.gap, 200, c.gap, ramp);
    int32_t count = 0;
    ASSERT_FALSE(fill.FillGap(a.data(), &count, 200, c.gap));
    ASSERT_TRUE(fill.FillGap(b.data(), &count, 200, c.gap));
    EXPECT_EQ(fill.PrevCut(), 179);
    EXPECT_EQ(fill.NextCut(), 40);
    EXPECT_EQ(fill.TaperLength(), c.taper);
  }
}

TEST_F(GapFill, CallsBeyondTheLimitsOrOfAnotherLengthStartOver) {
  PassThrough();
  HGapFill fill;
  auto flat = [](int32_t) { return std::complex<double>(100, 100); };
  auto a = Segment(0, 100, 10, flat);
  int32_t count = 0;
  EXPECT_FALSE(fill.FillGap(a.data(), &count, 100, 10));
  std::vector<uint8_t> big(16);
  EXPECT_FALSE(fill.FillGap(big.data(), &count, HGapFill::kMaxPositions, 1));
  EXPECT_FALSE(fill.FillGap(a.data(), &count, 0, 10));
  // The held segment survives refused calls; a new length holds again.
  auto b = Segment(110, 100, 10, flat);
  EXPECT_TRUE(fill.FillGap(b.data(), &count, 100, 10));
  auto c = Segment(220, 80, 10, flat);
  EXPECT_FALSE(fill.FillGap(c.data(), &count, 80, 10));
  EXPECT_EQ(count, 0);
}
