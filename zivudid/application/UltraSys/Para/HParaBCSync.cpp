#include "zivudid/application/UltraSys/Para/HParaBCSync.h"

#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"

HParaBCSync::HParaBCSync(HObject* parent) : HBoolParameter(parent, kObjectId) { Configure(kMail, kChange, false); }

void HParaBCSync::SendValue() {
  PublishMail(kChange, ParaOp::kPublish, m_value);
  HChangeCollector::Record(HIdentifiableVariant(kObjectId, kChange, ParaOp::kPublish, m_value));
}
