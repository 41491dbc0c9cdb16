#include "zivudid/component/imaging/image/HPuncture.h"

#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HPunctureShelf.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

void HPuncture::OnMail(HMessage& record) {
  const auto op = static_cast<uint8_t>(record.param & 0xFF);
  switch (record.mailId) {
    case kGuideMail:
      record.result = SwitchGuide(record);
      return;
    case HPunctureShelf::kChannelMail:
    case HPunctureShelf::kBracketMail:
      // Only a choice is passed on; steps and queries are the parameter's.
      if (op == ParaOp::kSet) record.result = SendMail(HPunctureShelf::kObjectId, record.mailId, ParaOp::kSet, record.data);
      return;
    case HPunctureShelf::kListMail:
      record.result = SendMail(HPunctureShelf::kObjectId, record.mailId, 0, 0);
      return;
    default:
      return;
  }
}

void HPuncture::Update() {
  ++m_updates;
  SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kOwnMail, ParaOp::kReset, 0);
}

intptr_t HPuncture::SwitchGuide(HMessage& record) {
  const auto op = static_cast<uint8_t>(record.param & 0xFF);
  const auto* proxy =
      dynamic_cast<const HBCImgQueryProxy*>(reinterpret_cast<const HImgQueryProxy*>(SendMail(B_TRANSMITTER_ID, IMG_MAIL_QUERY_PROXY, 0, 0)));
  if (!proxy) return 0;
  if (proxy->IsLive()) {
    if (op == ParaOp::kQuery || op == ParaOp::kQueryAlt || proxy->IsActive())
      return SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kShownMail, record.param, record.data);
    return 0;
  }
  // A frozen image shows the guide of the bracket it was scanned with.
  const HPunctureShelfSpec* bracket = proxy->GetBracket();
  if (!bracket || bracket->thimbles.empty() || !proxy->IsActive()) return 0;
  return SendMail(B_TRANSMITTER_ID, kGuideMail, record.param, record.data);
}
