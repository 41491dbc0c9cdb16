// The contrast pictures' post-processing: the relay that tells the two
// pictures' map changes apart and hands a request to one of them, and the
// two property sets that answer each picture's grey map.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/dispmode/HContrastPostProc.h"
#include "zivudid/component/imaging/dispmode/HImgParaBackup.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HMGrayMap.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

using RelaySeen = std::tuple<int32_t, uint16_t, intptr_t>;  // mail, param, data
constexpr int32_t kTissuePicture = HBCSyncSlaverImg::kObjectId, kContrastPicture = 3737;

// A picture: it takes parameter operations and value reads, answering with
// its id plus the mail, and publishes its changes.
class FakePicture : public HObject {
 public:
  explicit FakePicture(int32_t id) : HObject(nullptr, id) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == IMG_MAIL_QUERY) {
      auto* q = reinterpret_cast<HImgParaQuery*>(r.data);
      operations.emplace_back(q->mailId, q->param, q->data);
      q->result = GetObjectId() + q->mailId;
    } else if (r.mailId == IMG_MAIL_GET_VALUE) {
      auto* v = reinterpret_cast<HImgParaValue*>(r.data);
      reads.push_back(v->paraId);
      v->value = GetObjectId() + v->paraId;
    }
  }
  std::vector<RelaySeen> operations;
  std::vector<int32_t> reads;
};

// Hears what the relay publishes.
class RelayEar : public HObject {
 public:
  RelayEar() : HObject(nullptr, HObject::AutoId{}) {
    for (const auto& r : HContrastPostProcMsgManager::kRelays)
      for (int32_t id : {r.fromTissue, r.fromContrast}) SubscribeMail(id, HContrastPostProcMsgManager::kObjectId);
  }
  void OnMail(HMessage& r) override { heard.emplace_back(r.mailId, r.param, r.data); }
  std::vector<RelaySeen> heard;
};

TEST(ContrastPostProcRelay, EachPicturesMapChangesGoOutUnderTheirOwnIdsWhileTheContrastDisplayIsShown) {
  HContrastPostProcMsgManager relay(nullptr);
  FakePicture tissue(kTissuePicture), contrast(kContrastPicture), other(3739);
  RelayEar ear;
  auto changeAll = [&] {
    for (const auto& r : HContrastPostProcMsgManager::kRelays) {
      tissue.PublishMail(r.change, 0x0141, 11);
      contrast.PublishMail(r.change, 0x0241, 22);
      other.PublishMail(r.change, 0x0341, 33);
    }
  };
  changeAll();
  EXPECT_TRUE(ear.heard.empty()) << "relayed before the contrast display started";
  HObject display;
  display.SendMail(HContrastPostProcMsgManager::kObjectId, HContrastPostProcMsgManager::kModeChanged, 0, 0);
  changeAll();
  std::vector<RelaySeen> expected;
  for (const auto& r : HContrastPostProcMsgManager::kRelays) {
    expected.emplace_back(r.fromTissue, 0x0141, 11);
    expected.emplace_back(r.fromContrast, 0x0241, 22);
  }
  EXPECT_EQ(ear.heard, expected) << "another picture's change is relayed, or a picture's under the wrong id";
  // The display ends: nothing more.
  display.SendMail(HContrastPostProcMsgManager::kObjectId, HContrastPostProcMsgManager::kModeChanged, 0, 0);
  ear.heard.clear();
  changeAll();
  EXPECT_TRUE(ear.heard.empty());
}

TEST(ContrastPostProcRelay, ARequestForOnePictureReachesThatPictureAsItsOwnParameterMail) {
  HContrastPostProcMsgManager relay(nullptr);
  FakePicture tissue(kTissuePicture), contrast(kContrastPicture);
  HObject asker;
  for (const auto& f : HContrastPostProcMsgManager::kForwards) {
    SCOPED_TRACE(f.mail);
    tissue.operations.clear();
    contrast.operations.clear();
    EXPECT_EQ(asker.SendMail(HContrastPostProcMsgManager::kObjectId, f.tissue, ParaOp::kSet, 5), kTissuePicture + f.mail);
    EXPECT_EQ(asker.SendMail(HContrastPostProcMsgManager::kObjectId, f.contrast, ParaOp::kStepDown, 0),
              kContrastPicture + f.mail);
    EXPECT_EQ(tissue.operations, (std::vector<RelaySeen>{{f.mail, ParaOp::kSet, 5}}));
    EXPECT_EQ(contrast.operations, (std::vector<RelaySeen>{{f.mail, ParaOp::kStepDown, 0}}));
  }
}

// The B transmitter serves the asked picture while its curve dialog is
// open, then the one it served before.
TEST(ContrastPostProcRelay, TheGrayMapRequestIsThePicturesAndTheTransmitterGoesBack) {
  struct Display : HObject {
    Display() : HObject(nullptr, 3803) {}
    void OnMail(HMessage& r) override {
      if (r.mailId != 24967) return;
      *reinterpret_cast<intptr_t*>(r.data) = served;
      served = r.param;
    }
    intptr_t served = kContrastPicture;
  } display;
  // The dialog's opener answers which picture the dialog found served.
  struct CurveDialog : HObject {
    explicit CurveDialog(const Display& d) : HObject(nullptr, GRAY_CURVE_EDITOR_ID), display(d) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == IMG_MAIL_GRAY_MAP) r.result = display.served;
    }
    const Display& display;
  } dialog(display);
  HContrastPostProcMsgManager relay(nullptr);
  HObject asker;
  EXPECT_EQ(asker.SendMail(HContrastPostProcMsgManager::kObjectId, HContrastPostProcMsgManager::kTissueGrayMap, 9, 0),
            kTissuePicture);
  EXPECT_EQ(display.served, kContrastPicture);
  display.served = kTissuePicture;
  EXPECT_EQ(asker.SendMail(HContrastPostProcMsgManager::kObjectId, HContrastPostProcMsgManager::kContrastGrayMap, 9, 0),
            kContrastPicture);
  EXPECT_EQ(display.served, kTissuePicture);
}

// The preset's choice and values for each picture.
class FakePreset : public HObject {
 public:
  FakePreset() : HObject(nullptr, IMG_PRESET_PROXY_ID) {}
  void OnMail(HMessage& r) override {
    if ((r.param & 0xFF) != ParaOp::kDefaultQuery || r.mailId < 25111 || r.mailId > 25116) return;
    *reinterpret_cast<int32_t*>(r.data) = 1;
    r.result = r.mailId - 25100;  // 25111 -> 11 ... 25116 -> 16
  }
};

// Outside the contrast display a set answers its own values: the chosen map
// (the preset's choice) and its two numbers, the two values; in it, the
// picture's own, each query as that picture's parameter.
TEST(ContrastPostPropPara, OutsideTheContrastDisplayTheSetAnswersInItThePicture) {
  FakePreset preset;
  HContrastPostPropPara tissueSet(nullptr, HContrastPostPropPara::kTissueId);
  HContrastPostPropPara contrastSet(nullptr, HContrastPostPropPara::kContrastId);
  tissueSet.Load();
  contrastSet.Load();
  FakePicture tissue(kTissuePicture), contrast(kContrastPicture);
  auto ask = [](HContrastPostPropPara& set, int32_t mail, int32_t mode) {
    HMessage m(nullptr, set.GetObjectId(), mail, ParaOp::kQuery, 0);
    set.Answer(m, mode);
    return m.result;
  };
  struct Row {
    int32_t tissueMail, imageMail;
    intptr_t tissueOwn, contrastOwn;
  };
  const Row rows[] = {
      {25105, 24981, 0, 0}, {25107, 24982, 0, 0}, {25111, 24986, 11, 12}, {25113, 24975, 13, 14}, {25115, 25028, 15, 16},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.tissueMail);
    EXPECT_EQ(ask(tissueSet, r.tissueMail, 0x1101), r.tissueOwn);
    EXPECT_EQ(ask(contrastSet, r.tissueMail + 1, 0x1101), r.contrastOwn);
    EXPECT_EQ(ask(tissueSet, r.tissueMail, 0x9001), kTissuePicture + r.imageMail);
    EXPECT_EQ(ask(contrastSet, r.tissueMail + 1, 0x9001), kContrastPicture + r.imageMail);
  }
  EXPECT_EQ(tissue.reads.size(), std::size(rows));
  EXPECT_EQ(contrast.reads.size(), std::size(rows));
  // The chosen map's curve: the B pictures' eleventh.
  uint8_t curve[256];
  HMGrayMap::BuildCurve(11, curve);
  const auto* shown = reinterpret_cast<const uint8_t*>(ask(tissueSet, 25109, 0x1101));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::memcmp(shown, curve, sizeof curve), 0);
  EXPECT_EQ(ask(tissueSet, 25109, 0x9001), kTissuePicture + 24980);
  // A choice outside the maps shows none.
  HContrastPostPropPara unset(nullptr, 3999);
  EXPECT_EQ(ask(unset, 25109, 0x1101), 0);
  // Once the contrast display was left, the records it kept of its two
  // pictures answer outside it, each set its own picture's.
  HImgParaBackup& backup = GetImgParaBackup();
  backup.contrast[0].present = 1;
  for (int32_t side = 0; side < 2; ++side) {
    HBCDispParaRec& kept = backup.contrastDisp[side];
    kept.graySecond = 40 + side;
    kept.grayFirst = 50 + side;
    kept.graySelection = 60 + side;
    kept.pseudoColorMap = 70 + side;
    kept.pseudoColorOn = 1;
  }
  const std::pair<int32_t, intptr_t> kept[] = {{25105, 40}, {25107, 50}, {25111, 60}, {25113, 70}, {25115, 1}};
  for (const auto& [mail, value] : kept) {
    EXPECT_EQ(ask(tissueSet, mail, 0x1101), value) << mail;
    EXPECT_EQ(ask(contrastSet, mail + 1, 0x1101), mail == 25115 ? value : value + 1) << mail + 1;
  }
  EXPECT_EQ(ask(contrastSet, 25110, 0x1101), reinterpret_cast<intptr_t>(backup.contrastDisp[1].grayCurve));
  EXPECT_EQ(ask(tissueSet, 25111, 0x9001), kTissuePicture + 24986) << "in the display its picture answers";
  backup.Clear();
}

// Each set's picture takes the preset's map, then its tint and the tint's
// switch, as its own parameter operations; what the preset does not name
// the picture keeps, and a map outside the pictures' is not chosen.
TEST(ContrastPostPropPara, ItsPictureTakesWhatThePresetNamesForIt) {
  struct Given {
    int32_t mail;
    intptr_t value;
  };
  struct Row {
    const char* name;
    std::vector<Given> preset;
    std::vector<RelaySeen> tissueSets, contrastSets;
  };
  constexpr uint16_t kSet = ParaOp::kSet;
  const Row rows[] = {
      {"all named",
       {{25111, 7}, {25112, 18}, {25113, 3}, {25114, 70000}, {25115, 0}, {25116, 1}},
       {{24986, kSet, 7}, {24975, kSet, 3}, {25028, kSet, 0}},
       {{24986, kSet, 18}, {24975, kSet, 70000}, {25028, kSet, 1}}},
      {"none named", {}, {}, {}},
      {"tints only, a map outside", {{25111, 19}, {25113, 2}, {25116, 0}}, {{24975, kSet, 2}}, {{25028, kSet, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    class Preset : public HObject {
     public:
      explicit Preset(const std::vector<Given>& given) : HObject(nullptr, IMG_PRESET_PROXY_ID), m_given(given) {}
      void OnMail(HMessage& r) override {
        for (const Given& g : m_given)
          if (g.mail == r.mailId && (r.param & 0xFF) == ParaOp::kDefaultQuery) {
            *reinterpret_cast<int32_t*>(r.data) = 1;
            r.result = g.value;
          }
      }

     private:
      const std::vector<Given>& m_given;
    } preset(row.preset);
    HContrastPostPropPara tissueSet(nullptr, HContrastPostPropPara::kTissueId);
    HContrastPostPropPara contrastSet(nullptr, HContrastPostPropPara::kContrastId);
    tissueSet.Load();
    contrastSet.Load();
    FakePicture tissue(kTissuePicture), contrast(kContrastPicture);
    tissueSet.ShowOnPicture();
    contrastSet.ShowOnPicture();
    EXPECT_EQ(tissue.operations, row.tissueSets);
    EXPECT_EQ(contrast.operations, row.contrastSets);
  }
}

}  // namespace
