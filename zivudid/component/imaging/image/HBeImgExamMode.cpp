#include "zivudid/component/imaging/image/HBeImgExamMode.h"

#include <cstring>

#include "src/kernel/HMail.h"

HBeImgExamMode::HBeImgExamMode(HObject* parent) : HDataParameter(parent, kObjectId) {
  // No exam mode until the front end or a stored image names one.
  Configure(kMailId, kChangeId, kLimit, 0, 1, false, -1);
  SubscribeMail(kFrontEndChanged, ANY_SENDER);
}

void HBeImgExamMode::Take(const HExamModeRecord& record) {
  if (record.examMode < m_minimum || record.examMode > m_maximum) return;
  const bool nameChanged = std::memcmp(m_name, record.name, HExamModeRecord::kNameBytes) != 0;
  if (nameChanged) std::memcpy(m_name, record.name, HExamModeRecord::kNameBytes);
  // A probe change can keep the exam mode and its name but not its pattern:
  // the maps' key is always the newest.
  const bool keyChanged = record.second != m_key;
  m_key = record.second;
  if (!nameChanged && !keyChanged && record.examMode == m_value) return;
  m_value = record.examMode;
  Update();
}

void HBeImgExamMode::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kFrontEndChanged:
    case kSetRecordMail:
      if (record.data) Take(*reinterpret_cast<const HExamModeRecord*>(record.data));
      return;
    case kKeyMail:
      record.result = m_key;
      return;
    case kNameMail:
      record.result = reinterpret_cast<intptr_t>(m_name);
      return;
    default:
      HDataParameter::OnMail(record);
  }
}
