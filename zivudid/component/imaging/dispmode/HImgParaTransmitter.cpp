#include "zivudid/component/imaging/dispmode/HImgParaTransmitter.h"

#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/image/HImg.h"

namespace {
// The views ask the current B image for its gray map directly; the AM mark
// controller reads and writes the AM image's line set the same way.
constexpr uint32_t kValueQueryOp = 9, kPublishOp = 65;
}  // namespace

HBidirImgParaTransmitter::HBidirImgParaTransmitter(HDispModeRes* res, int32_t id) : HObject(res, id), m_res(res) {}

void HBidirImgParaTransmitter::OnMail(HMessage& record) {
  const int32_t partner = m_res->GetTransmitterPartner(GetObjectId());
  if (record.mailId == kReportMail) {
    // A stale image (no longer the partner) cannot publish.
    const auto* value = reinterpret_cast<const HImgParaValue*>(record.data);
    if (partner == 0 || !value || !record.sender || record.sender->GetObjectId() != partner) return;
    const uint32_t high = static_cast<uint32_t>(value->subCode) & 0xFF;
    PublishMailPackParam(value->paraId, high, kPublishOp, value->value);
    HChangeCollector::Record(HIdentifiableVariant(GetObjectId(), value->paraId,
                                                  static_cast<int32_t>((high << 8) | kPublishOp),
                                                  value->value));
    return;
  }
  if (partner == 0) return;
  if (record.mailId == IMG_MAIL_QUERY_PROXY || record.mailId == IMG_MAIL_GRAY_MAP || record.mailId == AM_MAIL_QUERY_LINES ||
      record.mailId == AM_MAIL_APPLY_LINES) {
    record.result = SendMail(partner, record.mailId, record.param, record.data);
    return;
  }
  if ((record.param & 0xFF) == kValueQueryOp) {
    // The partner writes its answer over the value word.
    HImgParaValue query{record.mailId, record.param >> 8, record.data};
    SendMail(partner, IMG_MAIL_GET_VALUE, 0, reinterpret_cast<intptr_t>(&query));
    record.result = query.value;
    return;
  }
  HImgParaQuery command{record.param, record.mailId, record.data, 0};
  SendMail(partner, IMG_MAIL_QUERY, 0, reinterpret_cast<intptr_t>(&command));
  record.result = command.result;
}

namespace {
struct ColourSource {
  int32_t target, transmitter;
  int32_t modeMails[4];  // what the common mails 25183 to 25186 become
};
constexpr ColourSource kColourSources[] = {
    {HColorMsgTransmitter::kB, 3794, {25012, 25215, 25137, 25142}},
    {HColorMsgTransmitter::kM, 3795, {25151, 25152, 25153, 25154}},
    {HColorMsgTransmitter::kAM, 3884, {25267, 25268, 25269, 25270}},
};
constexpr int32_t kFirstCommonMail = 25183, kCommonMails = 4;
}  // namespace

HColorMsgTransmitter::HColorMsgTransmitter(HObject* parent) : HObject(parent, kObjectId) {}

void HColorMsgTransmitter::SelectTarget(int32_t target) {
  for (const ColourSource& s : kColourSources)
    if (s.target == target) m_source = s.transmitter;
}

void HColorMsgTransmitter::OnMail(HMessage& record) {
  int32_t mailId = record.mailId;
  if (mailId >= kFirstCommonMail && mailId < kFirstCommonMail + kCommonMails)
    for (const ColourSource& s : kColourSources)
      if (s.transmitter == m_source) mailId = s.modeMails[mailId - kFirstCommonMail];
  record.result = SendMail(m_source, mailId, record.param, record.data);
}
