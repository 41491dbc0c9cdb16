#include "zivudid/application/preset/imgpreset/HExamModeSaveAsDlgEx.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HExamPodMap.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/application/preset/imgpreset/HModePresetDlg.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"

namespace {

constexpr uint16_t kMaxName = 31;

}  // namespace

HExamModeSaveAsDlgEx::HExamModeSaveAsDlgEx(HObject* parent, int32_t id, int32_t x, int32_t y, int16_t examMode,
                                           int16_t probe, const ExamModeConfigLib& config)
    : HBaseDialog(parent, id, x, y, 640, 480 - Layout("MUF_FOOTER_HEIGHT"), GetDialogFactory(0)),
      m_examMode(examMode),
      m_probe(probe) {
  m_config.Assign(config);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetWidth(341);
  SetHeight(256);
  SetTitle(Translate("Save"));
  HLabel* probeLabel = f->CreateLabel(this, kProbeLabel, 30, 50, 70, 23);
  probeLabel->SetText(GetProbeModelName(probe).c_str());
  probeLabel->Show();
  m_combo = f->CreateComboBox(this, kExamCombo, 110, 50, 200, 23);
  m_combo->SetFocusIndex(1);
  m_combo->Show();
  HLabel* rename = f->CreateLabel(this, kRenameLabel, 30, 100, 70, 23);
  rename->SetText(Translate("Rename"));
  rename->Show();
  m_name = f->CreateEditText(this, kName, 110, 100, 200, 23);
  m_name->SetFocusIndex(2);
  m_name->SetMaxLength(kMaxName);
  m_name->SetVerifier(new HExamModeTextVerifier);
  m_name->Show();
  m_message = f->CreateLabel(this, kMessage, 30, 150, 231, 23);
  m_message->SetText("");
  m_message->Show();
  m_ok = f->CreateButton(this, kOk, 46, 200, 113, 38);
  m_ok->SetText(Translate("OK"));
  m_ok->SetFocusIndex(3);
  m_ok->Show();
  HButton* cancel = f->CreateButton(this, kCancel, 180, 200, 113, 38);
  cancel->SetText(Translate("Cancel"));
  cancel->SetFocusIndex(4);
  cancel->Show();
  SubscribeMail(MAIL_EXAM_SAVE_AS, ANY_SENDER);
  std::vector<HExamModeDesc> modes;
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_LIST, 0, reinterpret_cast<intptr_t>(&modes));
  if (!modes.empty()) {
    m_combo->DeleteAllItems();
    int16_t chosen = 0;
    for (const HExamModeDesc& d : modes) {
      const int16_t at = m_combo->InsertItem(d.name, -1, d.id, nullptr, 0);
      if (d.id == examMode) chosen = at;
    }
    m_combo->SetCurSel(chosen);
    m_name->SetText(m_combo->GetItemText(chosen));
  }
  CheckName();
}

HExamModeSaveAsDlgEx::~HExamModeSaveAsDlgEx() { UnsubscribeMail(MAIL_EXAM_SAVE_AS, ANY_SENDER); }

std::string HExamModeSaveAsDlgEx::Message() const {
  const char* t = m_message ? m_message->GetText() : nullptr;
  return t ? t : "";
}

HExamNameCheck HExamModeSaveAsDlgEx::CheckName() {
  std::vector<std::string> others;
  const int16_t sel = m_combo->GetCurSel();
  for (int16_t i = 0; i < m_combo->GetCount(); ++i)
    if (i != sel) others.emplace_back(m_combo->GetItemText(i) ? m_combo->GetItemText(i) : "");
  const HExamNameCheck result = CheckExamModeName(m_name->GetText() ? m_name->GetText() : "", others);
  const bool valid = result == HExamNameCheck::kValid;
  m_combo->SetEnabled(valid);
  m_ok->SetEnabled(valid);
  m_message->SetText(valid ? " "
                     : result == HExamNameCheck::kBlank ? Translate("The name can't be blank!")
                                                          : Translate("Same name has existed!"));
  return result;
}

void HExamModeSaveAsDlgEx::OnNameChanged() {
  const std::string text = m_name->GetText() ? m_name->GetText() : "";
  const std::string trimmed = TrimSpaces(text);
  const int16_t sel = m_combo->GetCurSel();
  if (sel >= 0) {
    m_combo->SetItemText(trimmed.c_str(), sel);
    m_combo->SetCurSel(sel);
  }
  // The leading spaces do not count against the name's length.
  const size_t leading = text.find_first_not_of(' ');
  m_name->SetMaxLength(static_cast<uint16_t>(kMaxName + (leading == std::string::npos ? text.size() : leading)));
  CheckName();
}

void HExamModeSaveAsDlgEx::Save() {
  // Names: a name that differs from the exam mode's own becomes its user name.
  for (int16_t i = 0; i < m_combo->GetCount(); ++i) {
    ExamModeRecord* r = m_config.FindExamMode(static_cast<int16_t>(m_combo->GetItemData(i)));
    if (!r) continue;
    ExamModeRecord plain = *r;
    std::memset(plain.userName, 0, sizeof plain.userName);
    const HExamModeDesc own = HModePresetDlg::Describe(plain);
    const char* text = m_combo->GetItemText(i) ? m_combo->GetItemText(i) : "";
    std::memset(r->userName, 0, sizeof r->userName);
    if (std::strcmp(text, own.name) != 0) std::snprintf(r->userName, sizeof r->userName, "%s", text);
  }
  const int16_t sel = m_combo->GetCurSel();
  if (sel < 0) return;
  const auto chosen = static_cast<int16_t>(m_combo->GetItemData(sel));
  std::vector<int16_t>& offered = m_config.probeModes[m_probe];
  if (std::find(offered.begin(), offered.end(), chosen) == offered.end()) {
    offered.push_back(chosen);
    if (ExamModeRecord* r = m_config.FindExamMode(chosen)) {
      r->probes.clear();
      for (const auto& [probe, modes] : m_config.probeModes)
        if (std::find(modes.begin(), modes.end(), chosen) != modes.end()) r->probes.push_back(probe);
    }
  }
  SendMail(EXAM_LIBRARY_ID, MAIL_PRESET_SAVE, 0, reinterpret_cast<intptr_t>(&m_config));
  SendMail(EXAM_MODE_MANAGER_ID, IMG_PRESET_MAIL_TAKE_LIVE, static_cast<uint16_t>(chosen), m_probe);
  if (chosen != m_examMode) {
    const auto entry = static_cast<uint16_t>(SendMail(EXAM_MODE_MANAGER_ID, EXAM_MAIL_POD_GET, static_cast<uint16_t>(m_examMode), m_probe));
    SendMail(EXAM_MODE_MANAGER_ID, MAIL_POD_SET, static_cast<uint16_t>(chosen),
             (static_cast<intptr_t>(static_cast<uint16_t>(m_probe)) << 16) | entry);
  }
}

void HExamModeSaveAsDlgEx::OnOK() {
  if (CheckName() != HExamNameCheck::kValid) return;
  Save();
  HBaseDialog::OnOK();
}

void HExamModeSaveAsDlgEx::OnChildMail(HChildMessage& r) {
  switch (r.senderId) {
    case kOk:
      if (r.mailId == WN_CLICK) {
        OnOK();
        return;
      }
      break;
    case kCancel:
      if (r.mailId == WN_CLICK) {
        OnCancel();
        return;
      }
      break;
    case kName:
      if (r.mailId == WN_TEXT_CHANGED) {
        OnNameChanged();
        return;
      }
      break;
    case kExamCombo:
      if (r.mailId == COMBO_MAIL_CHOSEN) {
        const int16_t sel = m_combo->GetCurSel();
        if (sel >= 0) m_name->SetText(m_combo->GetItemText(sel));
        CheckName();
        return;
      }
      break;
    default: break;
  }
  HBaseDialog::OnChildMail(r);
}

void HExamModeSaveAsDlgEx::OnChildNotify(HChildMessage& r) {
  // The edit's notices are codes of its own, not mails.
  const int32_t notice = r.mailId;
  if (r.senderId == kName && (notice == WN_INPUT_TOO_LONG || notice == WN_INPUT_REFUSED)) {
    m_message->SetText(Translate(notice == WN_INPUT_TOO_LONG ? "Input Chars have reached the most count!"
                                                             : "Input Chars should be valid!"));
    return;
  }
  HBaseDialog::OnChildNotify(r);
}

void HExamModeSaveAsDlgEx::OnMail(HMessage& r) {
  // Another save-as request while this one is open closes it unsaved.
  if (r.mailId == MAIL_EXAM_SAVE_AS) {
    OnCancel();
    MarkHandled(r);
    return;
  }
  HBaseDialog::OnMail(r);
}

bool RunExamSaveAsDialog(const ExamModeConfigLib& config) {
  // The notification carries only the low bytes of the two ids: the whole
  // ones come from the library.
  HObject asker;
  const auto selection = static_cast<uint32_t>(asker.SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_CURRENT, 0, 0));
  HExamModeSaveAsDlgEx dialog(nullptr, HExamModeSaveAsDlgEx::kId, 0, 0, static_cast<int16_t>(selection & 0xFFFF),
                              static_cast<int16_t>(selection >> 16), config);
  return dialog.DoModal() == DIALOG_OK;
}
