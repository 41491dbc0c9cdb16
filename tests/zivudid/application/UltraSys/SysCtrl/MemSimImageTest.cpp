// The simulated board's register image as the stream a service PC reads:
// Python finds the frame, the blocks by id, the register words at their
// window offsets, the scan frame and the parameter text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"

namespace {

TEST(MemSimImage, TheStreamParsesInPythonWithEveryBlockInItsPlace) {
  HMemSimIO& io = HMemSimIO::GetInstance();
  io.ClearRegisterImage();
  io.ClearParaInfo();
  io.WriteParaSection("Scan");
  io.WriteParaValue("BLineCount", 256, "B lines");
  io.WriteWord(0x8000, 0x12345678);            // window 0
  io.WriteWord(0x0200000 + 0x1FFFFC, 0xCAFE);  // the last word of window 1
  io.WriteWord(0x5000000 + 0x40, 0xA5A5A5A5);  // window 5
  io.WriteWord(0x1000000, 0xDEAD);             // in no window: not exported
  const uint32_t frame[3] = {7, 8, 0x90000001};
  io.Store1DScanFrame(frame, 3);

  const std::vector<uint8_t> stream = io.PackImage();
  TempRoot root;
  const std::string path = root.Path() + "/image.bin";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(stream.data(), 1, stream.size(), f), stream.size());
  std::fclose(f);
  const ProgramResult r = RunProgram({"/usr/bin/python3", std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/board_image_stream.py",
                                      path, "32:32768", "33:2097148", "37:64", "64:8", "34:0"},
                                     "", {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string text = std::to_string(io.ParaInfo().size());
  EXPECT_EQ(r.out, "16 " + text +
                       "\n32 2097152\n33 2097152\n34 2097152\n35 2097152\n36 2097152\n37 2097152\n64 12\n"
                       "32:32768 = 0x12345678\n33:2097148 = 0x0000cafe\n37:64 = 0xa5a5a5a5\n64:8 = 0x90000001\n"
                       "34:0 = 0x00000000\n;Scan\n");
  io.ClearRegisterImage();
  io.ClearParaInfo();
  io.Store1DScanFrame(nullptr, 0);
}

}  // namespace
