#include "zivudid/component/patient/HPatientDrvComboBox.h"

#include <algorithm>
#include <cctype>

#include "src/kernel/HDeviceMails.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "zivudid/framework/simulator/HUIManager.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {
char UpperLetter(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
}  // namespace

HPatientDrvComboBox::HPatientDrvComboBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                         int32_t height, int32_t visibleRows, HCtrlAbstractFactory* factory)
    : HComboBox(parent, id, x, y, width, height, factory) {
  // The look every combo box of the factory's style gets.
  if (HAbstractUIDelegate* look = factory ? HUIManager::Instance().GetDelegate(KIND_COMBO_BOX) : nullptr)
    look->ApplyStyle(this, factory->GetStyle());
  if (visibleRows > 0) SetDropDownMaxRows(static_cast<int16_t>(visibleRows));
  FillEntries();
  if (GetCount() > 0) SetCurSel(0);
  SubscribeMail(DEVICE_MAIL_DRIVES_CHANGED, ANY_SENDER);
  SubscribeMail(MAIL_DISC_MOUNTED, ANY_SENDER);
}

HPatientDrvComboBox::~HPatientDrvComboBox() {
  UnsubscribeMail(MAIL_DISC_MOUNTED, ANY_SENDER);
  UnsubscribeMail(DEVICE_MAIL_DRIVES_CHANGED, ANY_SENDER);
}

void HPatientDrvComboBox::FillEntries() {
  char letters[32];
  int32_t count = sizeof letters;
  HDrvSymbol::Instance().GetMountedDrives(letters, count);
  DeleteAllItems();
  m_values.clear();
  for (const auto& [text, letter] : m_leading) AddEntry(text, std::string(1, letter));
  const std::string& data = PatientDataSettings::Instance().patientDataFolder;
  const char dataDrive = data.empty() ? 0 : UpperLetter(data[0]);
  for (int32_t i = 0; i < count; ++i) {
    const char letter = UpperLetter(letters[i]);
    if (std::find(m_excluded.begin(), m_excluded.end(), letter) != m_excluded.end()) continue;
    // Kinds without a label of their own are left out, so they never take
    // another drive's text.
    const int32_t kind = HDrvSymbol::Instance().GetDriveKind(letter);
    if (kind != DRIVE_HARD_DISK && kind != DRIVE_USB && kind != DRIVE_RECORDER) continue;
    if (kind == DRIVE_HARD_DISK && letter == dataDrive) continue;
    AddEntry(DescribeDrive(std::string(1, letter) + ":"), std::string(1, letter));
  }
}

void HPatientDrvComboBox::SetExcludedDrives(const char* letters, int32_t count) {
  m_excluded.clear();
  for (int32_t i = 0; letters && i < count; ++i) m_excluded.push_back(UpperLetter(letters[i]));
  FillEntries();
  if (GetCount() > 0) SetCurSel(0);
}

void HPatientDrvComboBox::SetLeadingEntry(const std::string& text, char letter) {
  m_leading = {{text, UpperLetter(letter)}};
  const int16_t at = GetCurSel();
  const std::string chosen = at >= 0 && at < GetCount() && GetItemText(at) ? GetItemText(at) : "";
  FillEntries();
  SelectDrive(chosen.empty() ? std::string() : std::string(1, LetterAt(at)));
}

void HPatientDrvComboBox::GetSelectedDrive(std::string& out) const {
  if (GetCount() == 0) {
    out.clear();
    return;
  }
  const int16_t at = GetCurSel();
  if (at < 0 || at >= GetCount() || !GetItemText(at)) return;
  const auto value = m_values.find(GetItemText(at));
  if (value != m_values.end()) out = value->second + ":";
}

char HPatientDrvComboBox::LetterAt(int16_t at) const {
  return at >= 0 && at < GetCount() ? static_cast<char>(GetItemData(at)) : 0;
}

void HPatientDrvComboBox::SelectDrive(const std::string& text) {
  if (GetCount() == 0) return;
  int16_t chosen = 0;
  if (!text.empty()) {
    const char wanted = UpperLetter(text[0]);
    for (int16_t i = 0; i < GetCount(); ++i)
      if (UpperLetter(LetterAt(i)) == wanted) {
        chosen = i;
        break;
      }
  }
  SetCurSel(chosen);
}

void HPatientDrvComboBox::AddEntry(const std::string& text, const std::string& value) {
  InsertItem(text.c_str(), -1, value.empty() ? 0 : UpperLetter(value[0]), nullptr, 0);
  m_values[text] = value;
}

void HPatientDrvComboBox::RefreshDrives(bool arrival) {
  const int16_t before = GetCurSel();
  const std::string chosen = before >= 0 && before < GetCount() && GetItemText(before) ? GetItemText(before) : "";
  FillEntries();
  int16_t now = -1;
  for (int16_t i = 0; i < GetCount() && now < 0; ++i)
    if (GetItemText(i) && chosen == GetItemText(i)) now = i;
  const bool gone = now < 0;
  if (GetCount() > 0) SetCurSel(gone ? 0 : now);
  const char letter = LetterAt(GetCurSel());
  NotifyParentAsync(kDrivesChangedNotify, gone ? 1 : 0, static_cast<intptr_t>(static_cast<unsigned char>(letter)) +
                                                            (arrival ? 0x100 : 0));
}

void HPatientDrvComboBox::OnMail(HMessage& record) {
  if (record.mailId == DEVICE_MAIL_DRIVES_CHANGED) {
    RefreshDrives((record.param >> 8) != 0);
    return;
  }
  if (record.mailId == MAIL_DISC_MOUNTED) {
    const char letter = LetterAt(GetCurSel());
    if (letter == 0 || UpperLetter(letter) != UpperLetter(static_cast<char>(record.data & 0xFF))) return;
    if (record.param == 0) {
      FillEntries();
      if (GetCount() > 0) SetCurSel(0);
    }
    NotifyParentAsync(kMediumNotify, record.param, record.data);
    return;
  }
  HComboBox::OnMail(record);
}

bool HasMountedDrives() {
  char letters[32];
  int32_t count = sizeof letters;
  HDrvSymbol::Instance().GetMountedDrives(letters, count);
  return count > 0;
}
