#include "zivudid/component/imaging/dispmode/HContrastPostProc.h"

#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/dispmode/HImgParaBackup.h"
#include "zivudid/component/imaging/dispmode/HImgParaTransmitter.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HMGrayMap.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {
// The tissue picture is the contrast picture's twin; the contrast picture
// is the first B image.
constexpr int32_t kPostTissueImage = HBCSyncSlaverImg::kObjectId;
constexpr int32_t kPostContrastImage = HBackendControllers::kFirstBImageId;
constexpr int32_t kPostContrastDisplay = 0x9001;
constexpr int32_t kPostServeImage = 24967;
}  // namespace

HContrastPostProcMsgManager::HContrastPostProcMsgManager(HObject* parent) : HObject(parent, kObjectId) {}

void HContrastPostProcMsgManager::OnMail(HMessage& record) {
  const int32_t mail = record.mailId;
  if (mail == kModeChanged) {
    for (const Relay& r : kRelays) {
      if (m_subscribeNext)
        SubscribeMail(r.change, ANY_SENDER);
      else
        UnsubscribeMail(r.change, ANY_SENDER);
    }
    m_subscribeNext = !m_subscribeNext;
    return;
  }
  for (const Relay& r : kRelays) {
    if (mail != r.change) continue;
    const int32_t from = record.sender ? record.sender->GetObjectId() : 0;
    if (from != kPostTissueImage && from != kPostContrastImage) return;
    const int32_t id = from == kPostTissueImage ? r.fromTissue : r.fromContrast;
    PublishMail(id, record.param, record.data);
    HChangeCollector::Record(HIdentifiableVariant(GetObjectId(), id, record.param, record.data));
    return;
  }
  for (const Forward& f : kForwards) {
    if (mail != f.tissue && mail != f.contrast) continue;
    record.result =
        SendParaToImage(*this, mail == f.tissue ? kPostTissueImage : kPostContrastImage, f.mail, record.param, record.data);
    return;
  }
  if (mail == kTissueGrayMap || mail == kContrastGrayMap) {
    // The transmitter serves the one picture while the B picture's curve
    // dialog edits it (the dialog is modal), then the picture it served
    // before again.
    intptr_t before = 0, unused = 0;
    const uint16_t image = static_cast<uint16_t>(mail == kTissueGrayMap ? kPostTissueImage : kPostContrastImage);
    SendMail(DISP_MODE_CONTEXT_ID, kPostServeImage, image, reinterpret_cast<intptr_t>(&before));
    record.result = SendMail(GRAY_CURVE_EDITOR_ID, IMG_MAIL_GRAY_MAP, record.param, 0);
    SendMail(DISP_MODE_CONTEXT_ID, kPostServeImage, static_cast<uint16_t>(before), reinterpret_cast<intptr_t>(&unused));
    return;
  }
  HObject::OnMail(record);
}

HContrastPostPropPara::HContrastPostPropPara(HObject* parent, int32_t id) : HObject(parent, id) {}

void HContrastPostPropPara::Load() {
  const int32_t side = GetObjectId() == kTissueId ? 0 : 1;
  auto preset = [&](int32_t item, int32_t& into, bool& given) {
    int32_t found = 0;
    const intptr_t v = SendMail(IMG_PRESET_PROXY_ID, item, ParaOp::kDefaultQuery, reinterpret_cast<intptr_t>(&found));
    given = found != 0;
    if (found) into = static_cast<int32_t>(v);
  };
  preset(25111 + side, m_preset, m_found[0]);
  preset(25113 + side, m_values[0], m_found[1]);
  preset(25115 + side, m_values[1], m_found[2]);
  // The curves of the B pictures' grey maps, whatever the exam.
  for (int32_t n = 1; n <= kMaps; ++n) {
    HGrayMapEntry& e = m_entries[n - 1];
    HMGrayMap::BuildCurve(n, e.curve);
    e.first = e.second = 0;
  }
}

void HContrastPostPropPara::ShowOnPicture() {
  const int32_t image = GetObjectId() == kTissueId ? kPostTissueImage : kPostContrastImage;
  if (m_found[0] && m_preset >= 1 && m_preset <= kMaps)
    SendParaToImage(*this, image, HPostProcess::kNumberMail, ParaOp::kSet, m_preset);
  // The tint before its switch: choosing a tint switches it on, and a
  // recorded tint may have been switched off.
  if (m_found[1]) SendParaToImage(*this, image, kBPostProcMode.indexMail, ParaOp::kSet, m_values[0]);
  if (m_found[2]) SendParaToImage(*this, image, kBPostProcMode.switchMail, ParaOp::kSet, m_values[1]);
}

void HContrastPostPropPara::Answer(HMessage& record, int32_t modeId) {
  const int32_t mail = record.mailId;
  if (mail < kFirstQuery || mail > kLastQuery) return;
  // Each pair of queries (tissue, contrast) is one of the pictures' own.
  static constexpr int32_t kImageMails[] = {24981, 24982, 24980, 24986, 24975, 25028};
  const int32_t pair = (mail - kFirstQuery) / 2;
  if (modeId == kPostContrastDisplay) {
    const int32_t image = (mail - kFirstQuery) % 2 == 0 ? kPostTissueImage : kPostContrastImage;
    record.result = SendParaToImage(*this, image, kImageMails[pair], ParaOp::kQuery, record.data);
    return;
  }
  // Once the contrast display was left, its pictures' kept records answer:
  // the tissue picture's the odd queries, the contrast picture's the even.
  if (const HImgParaBackup& backup = GetImgParaBackup(); backup.contrast[0].present) {
    intptr_t value = 0;
    record.result = backup.contrastDisp[(mail - kFirstQuery) % 2].Query(kImageMails[pair], value) ? value : 0;
    return;
  }
  const HGrayMapEntry* shown = m_preset >= 1 && m_preset <= kMaps ? &m_entries[m_preset - 1] : nullptr;
  switch (pair) {
    case 0: record.result = shown ? shown->first : 0; return;
    case 1: record.result = shown ? shown->second : 0; return;
    case 2: record.result = shown ? reinterpret_cast<intptr_t>(shown->curve) : 0; return;
    case 3: record.result = m_preset; return;
    default: record.result = m_values[pair - 4]; return;
  }
}
