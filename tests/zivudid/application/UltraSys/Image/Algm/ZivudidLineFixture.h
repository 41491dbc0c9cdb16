#pragma once
// A Zivudid stream for the spectral-line tests: the parameter blocks at
// their start values, the PW line ring registered, and records built from a
// complex signal.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <vector>

#include "zivudid/application/UltraSys/Image/Algm/HDImgPreprocAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgPreProc.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgBuffer.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/usb/simprobe/HSimPhantom.h"

struct HLineRecord {
  uint32_t sequence = 0;
  std::vector<float> spectrum, a, b;
  float gain = 0;
  int32_t windowLength = 0;
};

inline float GetFloatLE(const uint8_t* p) {
  uint32_t bits = GetLE32(p);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

class ZivudidStream : public ::testing::Test {
 protected:
  void SetUp() override {
    HFeImgParam::GetInstance().ResetForTests();
    HBaseImgParam::ResetForTests();
    HTrackRegistry::GetInstance().Clear();
    ASSERT_TRUE(HImgUpLoadBuffer::GetInstance().Register(TIMELINE_KIND_PW, 200, HSpectralLine::kBytes));
  }
  void TearDown() override { HImgUpLoadBuffer::GetInstance().Unregister(TIMELINE_KIND_PW); }

  // Samples per millisecond r, line period p ms, decimation d, window lines w;
  // no wall filter, no muted blocks.
  static void Configure(float r, int32_t p, int32_t d, float w) {
    HZivudidProcPara& para = HFeImgParam::GetInstance().m_PwProc;
    para = HZivudidProcPara{};
    para.sampleRate = r;
    para.decimation = d;
    para.windowLines = w;
    para.mutedBlocks = 0;
    HBaseImgParam::GetInstance()->SetZivudidLinePeriod(p);
  }

  // Records n, n+1, ... of the signal, stamped with their index.
  static std::vector<uint8_t> Records(int32_t first, int32_t count,
                                      const std::function<std::complex<double>(int32_t)>& signal,
                                      uint8_t flags = 0) {
    std::vector<uint8_t> out(static_cast<size_t>(count) * 16, 0);
    for (int32_t k = 0; k < count; ++k) {
      uint8_t* r = out.data() + static_cast<size_t>(k) * 16;
      const std::complex<double> x = signal(first + k);
      r[0] = flags;
      PutLE32(r + 2, static_cast<uint32_t>(first + k));
      PutLE32(r + 8, static_cast<uint32_t>(static_cast<int32_t>(std::lround(x.real()))));
      PutLE32(r + 12, static_cast<uint32_t>(static_cast<int32_t>(std::lround(x.imag()))));
    }
    return out;
  }

  // Line l of the simulated vessel's PW samples (n to a line) through the
  // pre stage; false while the stage has no line ready.
  static bool VesselLine(HPwImgPreprocAlgm& pre, HSimPhantom& phantom, int32_t l, int32_t n, std::vector<uint8_t>& line) {
    std::vector<uint8_t> iq(static_cast<size_t>(n) * 8);
    phantom.MakePwSamples(iq.data(), static_cast<int64_t>(l) * n, n);
    const auto records = Records(l * n, n, [&](int32_t k) {
      const uint8_t* s = iq.data() + 8 * (k - l * n);
      return std::complex<double>(static_cast<int32_t>(GetLE32(s)), static_cast<int32_t>(GetLE32(s + 4)));
    });
    EXPECT_TRUE(pre.ProcessSamples(records.data(), n));
    line.resize(HSpectralLine::kBytes);
    HTImgBuffer* ring = HImgUpLoadBuffer::GetInstance().GetBuffer(TIMELINE_KIND_PW);
    ring->Lock();
    const bool got = ring->Read(line.data(), 1);
    ring->Unlock();
    return got;
  }

  static std::vector<HLineRecord> TakeLines(int32_t kind = TIMELINE_KIND_PW) {
    std::vector<HLineRecord> lines;
    HTImgBuffer* ring = HImgUpLoadBuffer::GetInstance().GetBuffer(kind);
    std::vector<uint8_t> rec(HSpectralLine::kBytes);
    ring->Lock();
    while (ring->Read(rec.data(), 1)) {
      HLineRecord l;
      l.sequence = GetLE32(rec.data());
      for (int32_t k = 0; k < 256; ++k) l.spectrum.push_back(GetFloatLE(rec.data() + 32 + 4 * k));
      const auto n = static_cast<int32_t>(GetLE32(rec.data() + HSpectralLine::kAudioCountOffset));
      for (int32_t k = 0; k < n; ++k) {
        l.a.push_back(GetFloatLE(rec.data() + HSpectralLine::kAudioAOffset + 4 * k));
        l.b.push_back(GetFloatLE(rec.data() + HSpectralLine::kAudioBOffset + 4 * k));
      }
      l.gain = GetFloatLE(rec.data() + HSpectralLine::kWindowGainOffset);
      l.windowLength = static_cast<int32_t>(GetLE32(rec.data() + HSpectralLine::kWindowLengthOffset));
      lines.push_back(std::move(l));
    }
    ring->Unlock();
    return lines;
  }

  // Two complex tones, +10 and -20 bins of a 256-point frame, and a weak
  // third one between bins, so that every bin carries something.
  static std::complex<double> TwoTones(int32_t n) {
    const double w = 6.283185307179586 / 256.0;
    return 3000.0 * std::polar(1.0, w * 10 * n) + 1200.0 * std::polar(1.0, -w * 20 * n) +
           150.0 * std::polar(1.0, w * 47.5 * n + 0.3);
  }
};
