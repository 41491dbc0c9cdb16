// The video requests routed by the recorder in use: the video key, the
// setup's question, the front panel's keys through each recorder's key
// table, and the channel; the VCR's command queue releasing one command per
// answer and dropping what does not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zivudid/application/periapp/media/HVideoDispatch.h"
#include "zivudid/application/preset/HPanelCfgPresetSpec.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"
#include "zivudid/framework/widgets/HToolBar.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/PresetFixture.h"

namespace {

// A recorder's or the player's stand-in: keeps the mails and the packets'
// first byte, and answers the setup's question with its own answer.
class Receiver : public HObject {
 public:
  Receiver(HObject* parent, int32_t id) : HObject(parent, id) {}
  void OnMail(HMessage& r) override {
    mails.push_back(r.mailId);
    if (r.mailId == 518) r.result = answer;
    if (r.mailId != 518 && r.data) firstBytes.push_back(reinterpret_cast<const uint8_t*>(r.data)[0]);
  }
  std::vector<int32_t> mails;
  std::vector<int> firstBytes;
  intptr_t answer = 1;
};

class VideoDispatch : public PresetFixture {
 protected:
  VideoDispatch() { Start(); }
  void UseRecorder(int32_t device) {
    std::vector<uint8_t> record(kPeriPresetSize, 0);
    Mail(PRINTER_STORE_ID, MAIL_PERI_GET, 15, record.data());
    std::memcpy(record.data() + PERI_CURRENT_RECORDER, &device, 4);
    Mail(PRINTER_STORE_ID, MAIL_PERI_STORE, 6, record.data());
  }
  intptr_t Ask(int32_t mail, uint8_t key = 0) {
    uint8_t packet[4] = {key, 0, 0, 0};
    return Mail(HVideoDispatch::kId, mail, 0, packet);
  }
  HObject tree;
  HVideoDispatch dispatch{&tree};
  Receiver dvr{&tree, 367}, vcr{&tree, 361}, player{&tree, 376};
};

TEST_F(VideoDispatch, RequestsGoToTheRecorderInUseThroughItsKeyTable) {
  const struct {
    int32_t device, mail;
    uint8_t key;
    int to;  // 0 the DVR, 1 the VCR, 2 the player
    int32_t arrives;
    int byte;  // the packet's first byte as it arrives; -1 unchecked
  } cases[] = {
      {1, 533, 0, 0, 20770, -1},  {2, 533, 0, 1, 20770, -1},
      {0, 533, 0, 2, 20770, -1}, {1, 604, 0, 0, 604, -1},
      {2, 604, 0, 1, 20746, -1},  {1, 605, 21, 0, 605, 254},
      {1, 605, 3, 0, 605, 4},     {2, 605, 1, 1, 20750, 1},
      {2, 605, 12, 1, 20745, 12}, {2, 605, 0, 1, 20746, 0},
  };
  for (const auto& c : cases) {
    UseRecorder(c.device);
    Receiver& r = c.to == 0 ? dvr : c.to == 1 ? vcr : player;
    r.mails.clear();
    r.firstBytes.clear();
    Ask(c.mail, c.key);
    EXPECT_EQ(r.mails, std::vector<int32_t>{c.arrives}) << c.mail << " on device " << c.device;
    if (c.byte >= 0) {
      EXPECT_EQ(r.firstBytes, std::vector<int>{c.byte}) << "key " << int(c.key);
    }
  }
  // Keys without a table entry, and any key without a recorder, go nowhere.
  for (const int32_t device : {0, 1, 2}) {
    UseRecorder(device);
    dvr.mails.clear();
    vcr.mails.clear();
    Ask(605, device == 0 ? 1 : 99);
    EXPECT_TRUE(dvr.mails.empty() && vcr.mails.empty()) << device;
  }
  EXPECT_EQ(DvrKeyCommand(24), -1);
  EXPECT_EQ(VcrKeyMail(5), 0);
}

TEST_F(VideoDispatch, TheSetupWaitsForTheRecordingAndTheChannelIsPublished) {
  UseRecorder(0);
  EXPECT_EQ(Ask(518), 1);
  UseRecorder(1);
  dvr.answer = 0;
  EXPECT_EQ(Ask(518), 0);
  UseRecorder(2);
  EXPECT_EQ(Ask(518), 1) << "the VCR's own answer";
  EXPECT_EQ(dispatch.Channel(), -1);
  uint8_t channel[2] = {0, 2};
  Mail(HVideoDispatch::kId, 645, 0, channel);
  EXPECT_EQ(dispatch.Channel(), 2);
}

// A key the playback program passes on is the video key only when its panel
// key carries that function alone; the channel is asked, and steps only
// while the playback program runs.
TEST_F(VideoDispatch, APlaybackKeyIsTheVideoKeyWhenItsPanelKeyHoldsThatFunctionAlone) {
  UseRecorder(0);
  HPanelCfgPresetSpec keys;
  keys.AddValue(245, VIDEO_KEY_FUNC);  // 116
  keys.AddValue(246, VIDEO_KEY_FUNC);  // 117, with a second function
  keys.AddValue(246, 45060);
  keys.AddValue(252, 45060);  // 123, another function
  Mail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, 20, &keys);
  const struct {
    uint8_t code;
    size_t videoKeys;
  } cases[] = {{116, 1}, {117, 0}, {123, 0}, {120, 0}};
  for (const auto& c : cases) {
    player.mails.clear();
    uint8_t packet[2] = {0, c.code};
    Mail(HVideoDispatch::kId, 646, 0, packet);
    EXPECT_EQ(player.mails, std::vector<int32_t>(c.videoKeys, 20770)) << int(c.code);
  }
  EXPECT_EQ(Mail(HVideoDispatch::kId, VIDEO_MAIL_CHANNEL, 9, intptr_t{0}), -1);
  Mail(HVideoDispatch::kId, VIDEO_MAIL_CHANNEL, 0, intptr_t{0});
  EXPECT_EQ(dispatch.Channel(), -1) << "no playback program running";
}

// The VCR's recorder buttons on the function tool bar.
TEST_F(VideoDispatch, TheVcrsToolButtonsAreAddedAndRemovedOnTheFunctionToolBar) {
  class Bar : public HObject {
   public:
    explicit Bar(HObject* parent) : HObject(parent, 23) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == TOOLBAR_ADD_SPEC) {
        const auto* spec = reinterpret_cast<const HFuncToolButtonSpec*>(r.data);
        got.push_back("+" + std::to_string(spec->funcId) + " " + spec->pictureName);
      }
      if (r.mailId == TOOLBAR_REMOVE_KEY) got.push_back("-" + std::to_string(r.data));
    }
    std::vector<std::string> got;
  } bar(&tree);
  HVcr vcr(&tree);
  vcr.ShowToolButton(true, 1);
  vcr.ShowToolButton(true, 3);
  vcr.ShowToolButton(false, 4);
  vcr.ShowToolButton(true, 5);
  EXPECT_EQ(bar.got, (std::vector<std::string>{"+57430 IconPlay", "+57433 IconFF", "-57432"}));
}

TEST(VcrQueue, CommandsWaitForTheRecordersAnswerAndTheThirtySecondIsDropped) {
  HObject tree;
  HVcr vcr(&tree);
  for (int32_t i = 0; i < 32; ++i) tree.SendMail(HVcr::kId, 20747 + i % 2 * 8, 0, 0);
  EXPECT_TRUE(vcr.Busy()) << "the first asked the recorder's status";
  EXPECT_EQ(vcr.Waiting(), 31);
  EXPECT_EQ(vcr.LastExecuted(), 0);
  tree.SendMail(HVcr::kId, 20765, 0, 0);
  EXPECT_EQ(vcr.LastExecuted(), 20747);
  EXPECT_FALSE(vcr.Busy());
  EXPECT_EQ(vcr.Waiting(), 30);
  tree.SendMail(HVcr::kId, 20728, 0, 0);  // the link is free again
  EXPECT_TRUE(vcr.Busy());
  tree.SendMail(HVcr::kId, 20765, 0, 0);
  EXPECT_EQ(vcr.LastExecuted(), 20755);
  tree.SendMail(HVcr::kId, 77, 0, 0);
  EXPECT_EQ(vcr.Waiting(), 0) << "a freeze empties the queue";
}

}  // namespace
