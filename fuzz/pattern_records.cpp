// Stored pattern records (traces and outlines kept with images and presets):
// loaded into a single pattern and into a group member on a small screen,
// shown, extended and moved. The input is cut in two records at its first
// byte's share of the length.
#include <cstddef>
#include <cstdint>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HFrameDevice.h"

namespace {
struct Screen {
  Screen() {
    ResetObjectIds();
    root = new HObject(nullptr, 1);
    screen = new HAbstractScreen(root, SCREEN_OBJECT_ID, 0, 0, 64, 48);
    frame = new HFrameDevice(7);
    screen->AttachDevice(frame);
    screen->Show();
  }
  HObject* root;
  HAbstractScreen* screen;
  HFrameDevice* frame;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Screen s;
  if (size < 1 || size > 65536) return 0;
  const size_t split = 1 + (size - 1) * data[0] / 256;
  {
    HSinglePtn* single = new HSinglePtn(s.screen, 0, 3, 4, 40, 30);
    single->LoadRecord(data + 1, split - 1);
    single->Show();
    single->AppendPoint(10, 10);
    single->MoveBy(5, -3);
    single->LoadRecord(data + 1, split - 1);
    delete single;
  }
  {
    HBitPtnGroup* group = new HBitPtnGroup(s.screen, 0, 2, 2, 50, 40);
    HInGroupPtn* member = group->CreateMember(0, 1, 1);
    member->LoadRecord(data + split, size - split);
    group->Show();
    member->AppendPoint(20, 20);
    group->MoveBy(-2, 7);
    delete group;
  }
  s.screen->Repaint();
  KernelMailQueue().Clear();
  return 0;
}
