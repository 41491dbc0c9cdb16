// The panel's program ("KUG") through its registration to the simulated
// panel's loader, read by the key thread: the image the loader took, and
// the CRC-32 the write carried against Python's zlib.crc32.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "UpdateElements.h"
#include "support/TempRoot.h"
#include "zivudid/application/HPCKeyHal.h"
#include "zivudid/application/maintenance/HBatchUpdate.h"
#include "zivudid/application/maintenance/update/HKeyProgramUpdate.h"
#include "zivudid/application/periapp/keyboard/HPanelDevice.h"
#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"

namespace {

std::string Image(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

class KeyProgram : public ::testing::Test {
 protected:
  KeyProgram() {
    RegisterUpdateTypes();
    // A wait ends as soon as the simulated panel answers, so a long one
    // costs nothing; on a loaded machine its thread answered even 200 ms
    // too late now and then.
    HKeyProgramUpdate::SetPollWaits(300, 300, 300);
    device = std::make_unique<HPanelDevice>(HPanelDevice::PANEL_SIMULATED);
    sim = device->Simulated();
    HPCKeyPhy::Instance().ReceiveRing().Clear();
  }
  ~KeyProgram() override {
    device.reset();
    HPCKeyPhy::Instance().ReceiveRing().Clear();
    HKeyProgramUpdate::SetPollWaits(5, 10, 50);
    ClearUpdateSettingData();
    HComponentTable::Destroy();
  }
  int32_t Run(const std::string& image) {
    root.WriteFile("C:\\in\\panel.KUG", UpdateElement(1, "KUG") + UpdateElement(4, "2.1") + UpdateElement(7, image));
    std::unique_ptr<HUpdate> u(FindUpdateSettingData(COMPONENT_KUG, "C:\\in\\panel.KUG"));
    if (!u || u->Check() != 0) return -1;
    const int32_t r = u->Run();
    reboot = u->NeedsReboot();
    return r;
  }
  // The loader frames of a sub-command the panel received, newest last.
  std::vector<PortAppDataType> Frames(uint8_t sub) {
    std::vector<PortAppDataType> out;
    for (const PortAppDataType& f : sim->Commands())
      if (f.type == 0x08 && f.subType == sub) out.push_back(f);
    return out;
  }
  uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
  TempRoot root;
  std::unique_ptr<HPanelDevice> device;
  HSimPanel* sim = nullptr;
  bool reboot = false;
};

TEST_F(KeyProgram, TheImageReachesTheLoaderWithTheCrcZlibGives) {
  for (size_t size : {size_t{200000}, size_t{8193}, size_t{100}}) {
    SCOPED_TRACE(size);
    const std::string image = Image(size);
    ASSERT_EQ(Run(image), 0);
    EXPECT_TRUE(reboot);
    EXPECT_TRUE(sim->LoaderWrote());
    const std::vector<uint8_t> got = sim->LoaderImage();
    EXPECT_TRUE(std::string(got.begin(), got.end()) == image);
    // The request announced the length; the write carried zlib's CRC.
    const PortAppDataType request = Frames(0x01).back(), write = Frames(0x03).back();
    EXPECT_EQ(request.length, 5);
    EXPECT_EQ(Le32(request.data + 1), size);
    const std::string file = root.Path() + "/image.bin";
    std::ofstream(file, std::ios::binary) << image;
    const ProgramResult crc =
        RunProgram({"python3", "-c", "import sys, zlib; print(zlib.crc32(open(sys.argv[1], 'rb').read()))", file});
    ASSERT_EQ(crc.status, 0);
    EXPECT_EQ(std::to_string(Le32(write.data)) + "\n", crc.out);
  }
  // The commands of the program go out again once the image is in.
  EXPECT_FALSE(KeyDeviceBusy.load());
  HPCKeyHal hal;
  const uint8_t light[] = {0xAA, 0x05, 0x01, 0x01, 0x00, 0x01};
  EXPECT_TRUE(hal.Write(light, sizeof light));
}

TEST_F(KeyProgram, ASilentLoaderFailsTheUpdateWithoutARestart) {
  sim->SetLoaderSilent(true);
  HKeyProgramUpdate::SetPollWaits(1, 1, 1);
  EXPECT_EQ(Run(Image(5000)), 55);
  EXPECT_FALSE(reboot);
  EXPECT_FALSE(sim->LoaderWrote());
  EXPECT_FALSE(KeyDeviceBusy.load());
  // While the image is on its way the program's own commands are refused.
  KeyDeviceBusy.store(true);
  HPCKeyHal hal;
  const uint8_t light[] = {0xAA, 0x05, 0x01, 0x01, 0x00, 0x01};
  EXPECT_FALSE(hal.Write(light, sizeof light));
  KeyDeviceBusy.store(false);
  // The report is read before any open: the sliders at rest.
  uint8_t report[8] = {};
  EXPECT_EQ(hal.ReadSliderState(report, 0, 0), 8);
  EXPECT_EQ(hal.GetPort(), nullptr);
  uint8_t untouched[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(hal.ReadSliderState(untouched, 0, 1), 0);
  EXPECT_EQ(untouched[0], 1);
}

}  // namespace
