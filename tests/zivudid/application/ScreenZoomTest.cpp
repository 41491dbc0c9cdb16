#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/HScreenZoomCtrl.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

// The objects the zoom tells of its changes, noting "object:mail/param".
class Peer : public HObject {
 public:
  Peer(int32_t id, std::vector<std::string>* log) : HObject(nullptr, id), m_log(log) {}
  void OnMail(HMessage& r) override {
    m_log->push_back(std::to_string(GetObjectId()) + ":" + std::to_string(r.mailId) + "/" + std::to_string(r.param));
    // The data field holds the address of the sender's int32_t, so the answer goes back through
    // it.
    if (r.mailId == 20712) *reinterpret_cast<int32_t*>(r.data) = printerMode;
    // Param 1 also arrives under mail 66, at construction, and its data is not read as a
    // rectangle.
    if (r.mailId == 66 && r.param == 0) bar = *reinterpret_cast<const HRect*>(r.data);
    if (r.mailId == 20713) std::memcpy(&written, reinterpret_cast<const void*>(r.data), sizeof written);
  }
  int32_t printerMode = 0;
  int32_t written = -1;
  HRect bar;

 private:
  std::vector<std::string>* m_log;
};

class ScreenZoomTest : public ::testing::Test {
 protected:
  ScreenZoomTest() {
    ResetObjectIds();
    HLayoutInfoFile& t = HLayoutInfoFile::Instance();
    t.Clear();
    t.SetValue("IMAGE_SAVE_AREA_640_480_POSI_X", 161);
    t.SetValue("IMAGE_SAVE_AREA_640_480_POSI_Y", 71);
    t.SetValue("IMAGE_AREA_WIDTH", 640);
    t.SetValue("IMAGE_AREA_HEIGHT", 480);
    bar = std::make_unique<Peer>(865, &log);
    centre = std::make_unique<Peer>(9, &log);
    printer = std::make_unique<Peer>(4321, &log);
    video = std::make_unique<Peer>(366, &log);
  }
  ~ScreenZoomTest() override {
    HLayoutInfoFile::Instance().Clear();
    ResetObjectIds();
  }
  // Declared before the peers, which hold a pointer to it, so it is destroyed after them.
  std::vector<std::string> log;
  // Made after the ids were reset.
  std::unique_ptr<Peer> bar, centre, printer, video;
};

TEST_F(ScreenZoomTest, TheZoomKeyStepsThroughThreeLevelsAndBack) {
  HScreenZoomCtrl zoom(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"865:66/1", "9:16420/257"}));
  struct Level {
    int32_t level;
    HRect rect;
    const char* keyState;
  } levels[] = {{1, HRect(0, 0, 1118, 600), "9:16420/1"},
                {2, HRect(161, 71, 951, 571), "9:16420/1"},
                {0, HRect(0, 0, 1368, 768), "9:16420/257"}};
  // Set before the first Step, which is when the mode is asked for.
  printer->printerMode = 4;
  for (const Level& l : levels) {
    log.clear();
    zoom.Step();
    EXPECT_EQ(zoom.GetLevel(), l.level);
    EXPECT_EQ(zoom.GetRect(), l.rect);
    EXPECT_EQ(log.back(), l.keyState);
    if (l.level) {
      // The bar gets right and bottom one larger: level 1 ends at 1118, 600 and is sent as 1119,
      // 601.
      EXPECT_EQ(bar->bar, HRect(l.rect.left, l.rect.top, l.rect.right + 1, l.rect.bottom + 1));
    }
  }
  // The printer was adapted once, on the first zoom: mode 4 gives area 5.
  EXPECT_EQ(printer->written, 5);

  // Back to full screen by mail 79; at full screen it does nothing at all.
  zoom.Step();
  // The loop ended at level 0, so these two steps reach level 2.
  zoom.Step();
  log.clear();
  HObject asker;
  asker.PublishMail(ZOOM_MAIL_RESET, 0, 0);
  EXPECT_EQ(zoom.GetLevel(), 0);
  EXPECT_EQ(log.back(), "9:16420/257");
  log.clear();
  asker.PublishMail(ZOOM_MAIL_RESET, 0, 0);
  EXPECT_TRUE(log.empty());
}

TEST_F(ScreenZoomTest, AnUnknownPrintModeLeavesThePrinterAlone) {
  HScreenZoomCtrl zoom(nullptr);
  printer->printerMode = 7;
  zoom.Step();
  // Prepared means the mode was looked at, not that anything was written.
  EXPECT_TRUE(zoom.IsPrinterPrepared());
  EXPECT_EQ(printer->written, -1);
  // Searching at position 0 only makes this a prefix test.
  for (const std::string& l : log) EXPECT_NE(l.rfind("366:", 0), 0u) << l;
}

}  // namespace
