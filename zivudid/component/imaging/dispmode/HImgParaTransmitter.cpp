#include "zivudid/component/imaging/dispmode/HImgParaTransmitter.h"

#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/image/HImg.h"

namespace {
constexpr int32_t kGetValue = 52, kCommand = 25018;
constexpr int32_t kQueryProxy = 24951;
// The views ask the current B image for its gray map directly; the AM mark
// controller reads and writes the AM image's line set the same way.
constexpr int32_t kGrayMap = 24988;
constexpr int32_t kQueryAMLines = 25126, kApplyAMLines = 25260;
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
                                                  static_cast<int32_t>(value->value)));
    return;
  }
  if (partner == 0) return;
  if (record.mailId == kQueryProxy || record.mailId == kGrayMap || record.mailId == kQueryAMLines ||
      record.mailId == kApplyAMLines) {
    record.result = SendMail(partner, record.mailId, record.param, record.data);
    return;
  }
  if ((record.param & 0xFF) == kValueQueryOp) {
    // The partner writes its answer over the value word.
    HImgParaValue query{record.mailId, record.param >> 8, record.data};
    SendMail(partner, kGetValue, 0, reinterpret_cast<intptr_t>(&query));
    record.result = query.value;
    return;
  }
  HImgParaQuery command{record.param, record.mailId, record.data, 0};
  SendMail(partner, kCommand, 0, reinterpret_cast<intptr_t>(&command));
  record.result = command.result;
}
