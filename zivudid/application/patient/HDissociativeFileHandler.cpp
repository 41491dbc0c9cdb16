/*
 * Answers two mails: one puts a stored file and its header texts on the imaging screen, the other
 * hands the screen back to the current exam. OnMail unpacks the request and passes it to ShowFile
 * or RestoreRunningExam. Both work by sending and publishing mails and keep no state here, so a
 * restore does not depend on a show before it.
 */
#include "zivudid/application/patient/HDissociativeFileHandler.h"

#include "zivudid/application/Gui/HParamLayer.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/patient/HPatientFileAgent.h"
#include "zivudid/component/patient/HPatientFileSaveStrategy.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/annotation/HCommentBoard.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {
constexpr int32_t kFileClosedMail = PATIENT_MAIL_EXAM_QUERY;
constexpr int32_t kCommentTextMail = 3178;
constexpr uint16_t kRecordShownParam = 65;
}  // namespace

HDissociativeFileHandler::HDissociativeFileHandler(HObject* parent) : HObject(parent, kObjectId) {}

void HDissociativeFileHandler::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kShowFileMail:
      // Null data answers 0 before anything is read through the pointer.
      record.result = record.data && ShowFile(*reinterpret_cast<const Texts*>(record.data)) ? 1 : 0;
      return;
    case kRestoreMail:
      RestoreRunningExam();
      return;
    default:
      record.result = record.mailId;
  }
}

bool HDissociativeFileHandler::ShowFile(const Texts& texts) {
  // A caller that hands fewer texts has no file to show.
  if (texts.size() < 5) return false;
  PublishMail(kFileClosedMail, 0, 0);
  const int32_t textMails[] = {PARAM_MAIL_PATIENT_TEXT, PARAM_MAIL_OPERATOR_TEXT, PARAM_MAIL_ACCESSION_TEXT,
                               MAIL_LOCALE_HOSPITAL_CHANGED};
  // Text i goes out under mail i, so the order of textMails is part of the mail's format; texts[4]
  // is the path and has no mail.
  for (size_t i = 0; i < std::size(textMails); ++i)
    PublishMail(textMails[i], 0, reinterpret_cast<intptr_t>(texts[i].c_str()));
  if (texts[4].empty()) return false;
  HPatientFileManager files;
  return files.ShowFileByPath(texts[4].c_str());
}

void HDissociativeFileHandler::RestoreRunningExam() {
  // Imaging that answers 0 here is not stopped and gets no freeze mail.
  if (SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0) SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 0, 0);
  HPatientRecord current;
  // The record is a local, so its address holds only until this method returns.
  SendMail(kPatientAppObjectId, PATIENT_MAIL_CURRENT_RECORD, 9, reinterpret_cast<intptr_t>(&current));
  PublishMail(PARAM_MAIL_PATIENT_RECORD, kRecordShownParam, reinterpret_cast<intptr_t>(&current));
  char empty[20] = {};
  PublishMail(kCommentTextMail, 0, reinterpret_cast<intptr_t>(empty));
  PublishMail(COMMENT_MAIL_CLEAR_ALL, 0, 0);
}
