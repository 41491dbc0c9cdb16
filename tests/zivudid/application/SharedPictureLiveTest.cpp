// The shared picture in the whole running program on the simulated convex
// probe, with the configuration naming its block: a Python reader maps the
// block by that name and finds an 800 x 480 picture behind the ready flag
// and the geometry of the first area (the sector's angle and width, the
// depth, the display scale); a deeper depth follows into the block.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "AppFixture.h"
#include "support/RunProgram.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/component/ultrasys/src/algorithm/HMappingImage.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HPresenter.h"

namespace {

std::string SharedBlockName() { return "halcyra_live_" + std::to_string(getpid()); }

class SharedPictureLive : public AppFixture {
 protected:
  SharedPictureLive() : AppFixture(Prepare) { started = StartDisplay(&presenter); }
  ~SharedPictureLive() override {
    app->ReleaseUiSources();
    if (started) StopDisplay();
    HMappingImage::GetInstance().Close();
  }
  static void Prepare(const TempRoot& root) {
    WithProbeData(root);
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nMappingImage=" + SharedBlockName() + "\n");
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HMappingImage::GetInstance().Close();
  }
  static float Geometry(size_t at) {
    const uint8_t* block = HMappingImage::GetInstance().View();
    float v = 0;
    if (block) std::memcpy(&v, block + MAPPING_GEOMETRY_AT + at, 4);
    return v;
  }
  static float DepthOfLevel() {
    return PodGetDepthStep() * static_cast<float>(GetFeParaInfo().DisplayH_Level + 2) * 10.0f;
  }
  // The reader takes the picture (it clears the ready flag) and checks the
  // values the test expects: depth, scale, angle, width.
  static ProgramResult Read(float depth, float scale, float angle, float width) {
    char values[160];
    std::snprintf(values, sizeof values, "want = (%.6g, %.6g, %.6g, %.6g)\n", depth, scale, angle, width);
    const std::string reader =
        "import mmap, struct, sys\n" + std::string(values) + "f = open('/dev/shm/" + SharedBlockName() +
        "', 'r+b')\n"
        "m = mmap.mmap(f.fileno(), 16777252)\n"
        "ready, size, w, h = m[0], *struct.unpack_from('<iii', m, 4)\n"
        "px = struct.unpack_from('<384000I', m, 16)\n"
        "geo = struct.unpack_from('<i4f', m, 16777232)\n"
        "ok = (ready, size, w, h) == (1, 800 * 480 * 4, 800, 480)\n"
        "ok = ok and max(px) <= 0xFFFFFF\n"
        "ok = ok and geo[0] == 0 and all(abs(a - b) <= 1e-4 * max(1, abs(b)) for a, b in zip(geo[1:], want))\n"
        "m[0] = 0\n"
        "print(ready, size, w, h, len(set(px)), hex(max(px)), geo, want)\n"
        "sys.exit(0 if ok else 1)\n";
    return RunProgram({"/usr/bin/python3", "-c", reader});
  }
  HHeadlessPresenter presenter;
  bool started = false;
};

TEST_F(SharedPictureLive, AReaderFindsTheLivePictureAndTheFirstAreasGeometry) {
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) > 2; }));
  // The picture that waited since the start is taken, as a reader would,
  // and a live one follows.
  const auto pending = [] {
    const uint8_t* block = HMappingImage::GetInstance().View();
    return block && block[0] == 1;
  };
  ASSERT_TRUE(Eventually(pending)) << "no picture was published";
  const_cast<uint8_t*>(HMappingImage::GetInstance().View())[0] = 0;
  ASSERT_TRUE(Eventually(pending)) << "the picture taken, no next one came";
  const DscAreaParam& area = HDscCoefParam::GetInstance()->Area(0);
  ASSERT_EQ(area.m_BGeometry, 0) << "the convex probe draws a sector";
  const float angle = 2.0f * area.m_BHalfSpan, width = 2.0f * area.m_BRadius * std::sin(area.m_BHalfSpan);
  // The simulated probe's fan: 127 lines 0.4 mm apart on a 40 mm arc.
  EXPECT_NEAR(angle, 127 * 2.0 * std::asin(0.4 / 80.0), 0.01);
  EXPECT_NEAR(width, 80.0 * std::sin(angle / 2), 0.05);
  const ProgramResult read = Read(DepthOfLevel(), area.m_Scale, angle, width);
  EXPECT_EQ(read.status, 0) << "the reader did not find the picture or values: " << read.out;

  const float before = Geometry(4);
  Key(SDLK_PERIOD, kCtrl);
  ASSERT_TRUE(Eventually([&] { return Geometry(4) > before; })) << "a deeper depth did not reach the block";
  EXPECT_FLOAT_EQ(Geometry(4), DepthOfLevel());
}

}  // namespace
