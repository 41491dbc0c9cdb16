#include "zivudid/application/periapp/player/HDrvComboBox.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "src/kernel/HDeviceMails.h"
#include "zivudid/application/periapp/player/HFileDlgConfig.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HUIManager.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string DriveText(char letter) { return letter ? std::string{Upper(letter), ':'} : std::string(); }

char FolderLetter(const std::string& folder) { return folder.empty() ? '\0' : Upper(folder[0]); }

// A current folder on the drive that went, or is hidden, goes back to the
// default folder.
void ForgetFolderOn(char letter) {
  HFileDlgConfig& config = HFileDlgConfig::Instance();
  if (letter && FolderLetter(config.GetCurrentFolder()) == Upper(letter)) config.ResetCurrentFolder();
}

}  // namespace

HDrvComboBox::HDrvComboBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                           int16_t dropHeight, int32_t style, const char* mask, HCtrlAbstractFactory* factory)
    : HComboBox(parent, id, x, y, width, height, factory) {
  // The look every combo box of the factory's style gets.
  if (HAbstractUIDelegate* look = factory ? HUIManager::Instance().GetDelegate(KIND_COMBO_BOX) : nullptr)
    look->ApplyStyle(this, factory->GetStyle());
  if (style) SetStyle(style);
  SetDropDownHeight(dropHeight);
  if (mask && *mask)
    SetMask(mask);
  else
    Refill();
  SubscribeMail(DEVICE_MAIL_DRIVES_CHANGED, ANY_SENDER);
  SubscribeMail(MAIL_DISC_MOUNTED, ANY_SENDER);
}

HDrvComboBox::~HDrvComboBox() {
  UnsubscribeMail(MAIL_DISC_MOUNTED, ANY_SENDER);
  UnsubscribeMail(DEVICE_MAIL_DRIVES_CHANGED, ANY_SENDER);
}

void HDrvComboBox::SetMask(const char* text) {
  std::memset(m_mask, 0, sizeof m_mask);
  const size_t n = std::min(text ? std::strlen(text) : 0, sizeof m_mask - 1);
  for (size_t i = 0; i < n; ++i) m_mask[i] = Upper(text[i]);
  const char current = FolderLetter(HFileDlgConfig::Instance().GetCurrentFolder());
  if (current && IsMasked(current)) HFileDlgConfig::Instance().ResetCurrentFolder();
  Refill();
  CloseDropDown(false);
}

bool HDrvComboBox::IsMasked(char letter) const { return letter && std::strchr(m_mask, Upper(letter)) != nullptr; }

bool HDrvComboBox::IsOffered(char letter) const { return letter && IsDriveMounted(letter) && !IsMasked(letter); }

std::string HDrvComboBox::PickDrive(const char* letter) const {
  const char given = letter ? Upper(letter[0]) : '\0';
  if (IsOffered(given)) return DriveText(given);
  const char current = FolderLetter(HFileDlgConfig::Instance().GetCurrentFolder());
  if (IsOffered(current)) return DriveText(current);
  char mounted[27] = {};
  int32_t count = 0;
  HDrvSymbol::Instance().GetMountedDrives(mounted, count);
  for (int32_t i = 0; i < count; ++i)
    if (mounted[i] != given && mounted[i] != current && !IsMasked(mounted[i])) return DriveText(mounted[i]);
  return {};
}

void HDrvComboBox::Refill() {
  DeleteAllItems();
  SetEnabled(true);
  char mounted[27] = {};
  int32_t count = 0;
  HDrvSymbol::Instance().GetMountedDrives(mounted, count);
  for (int32_t i = 0; i < count; ++i)
    if (!IsMasked(mounted[i])) InsertItem(DriveText(mounted[i]).c_str(), -1, mounted[i], nullptr, 0);
  const std::string picked = PickDrive(HFileDlgConfig::Instance().GetCurrentFolder().c_str());
  const int16_t at = picked.empty() ? -1 : FindLetter(picked[0]);
  if (at < 0) {
    DeleteAllItems();
    SetEnabled(false);
    return;
  }
  SetCurSel(at);
}

char HDrvComboBox::GetSelectedLetter() const {
  const char* text = GetCurSel() >= 0 ? GetItemText(GetCurSel()) : nullptr;
  return text && *text ? Upper(text[0]) : '\0';
}

int16_t HDrvComboBox::OfferDrive(char letter) {
  const int16_t at = FindLetter(letter);
  if (at >= 0 || !IsDriveMounted(letter)) return at;
  const char before = GetSelectedLetter();
  InsertItem(DriveText(letter).c_str(), -1, Upper(letter), nullptr, 0);
  SortItems();
  SetEnabled(true);
  if (before) SetCurSel(FindLetter(before));
  return FindLetter(letter);
}

int16_t HDrvComboBox::FindLetter(char letter) const {
  for (int16_t i = 0; i < GetCount(); ++i) {
    const char* text = GetItemText(i);
    if (text && Upper(text[0]) == Upper(letter)) return i;
  }
  return -1;
}

void HDrvComboBox::TellParent(char before) {
  CloseDropDown(false);
  NotifyParentAsync(kDrivesChangedNotify, static_cast<uint8_t>(GetSelectedLetter()), static_cast<uint8_t>(before));
}

void HDrvComboBox::OnDrivesChanged(bool insert, int32_t count, const uint8_t* letters) {
  std::string kept;
  for (int32_t i = 0; letters && i < count; ++i)
    if (letters[i] < 26 && !IsMasked(static_cast<char>('A' + letters[i]))) kept.push_back(static_cast<char>('A' + letters[i]));
  if (kept.empty()) return;
  const char before = GetSelectedLetter();
  if (insert) {
    for (char letter : kept)
      if (FindLetter(letter) < 0) InsertItem(DriveText(letter).c_str(), -1, letter, nullptr, 0);
    SortItems();
    if (before) {
      SetCurSel(FindLetter(before));
    } else {
      SetCurSel(0);
      SetEnabled(true);
    }
  } else if (before && kept.find(before) != std::string::npos) {
    ForgetFolderOn(before);
    Refill();
  } else {
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
      const int16_t at = FindLetter(*it);
      if (at >= 0) DeleteItem(at);
    }
    if (before) SetCurSel(FindLetter(before));
  }
  TellParent(before);
}

void HDrvComboBox::OnMail(HMessage& record) {
  if (record.mailId == DEVICE_MAIL_DRIVES_CHANGED) {
    // param: the arrival flag in the high byte, the count in the low one;
    // data: the drive indices.
    const int32_t count = std::min<int32_t>(record.param & 0xFF, 32);
    OnDrivesChanged((record.param >> 8) != 0, count, reinterpret_cast<const uint8_t*>(record.data));
    return;
  }
  if (record.mailId == MAIL_DISC_MOUNTED) {
    // An erase job takes the optical drive: a chooser showing it moves on.
    const char letter = Upper(static_cast<char>(record.data & 0xFF));
    if (record.param != 0 || IsMasked(letter) || letter != GetSelectedLetter()) return;
    ForgetFolderOn(letter);
    Refill();
    TellParent(letter);
    return;
  }
  HComboBox::OnMail(record);
}

bool IsDriveMounted(char letter) {
  return std::isalpha(static_cast<unsigned char>(letter)) && HDrvSymbol::Instance().IsMounted(Upper(letter));
}

const char* GetDriveKindText(int32_t kind) { return GetDriveKindName(kind); }

std::string NormalizeFolderPath(const char* text) {
  std::string folder = std::string(text ? text : "").substr(0, HFileDlgConfig::kMaxFolderLength);
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  if (!folder.empty() && folder[0] >= 'a' && folder[0] <= 'z') folder[0] = Upper(folder[0]);
  return folder;
}

int16_t SyncDriveSelection(HDrvComboBox* box, std::string& folder) {
  const int16_t selected = box->GetCurSel();
  const std::string selectedText = selected >= 0 && box->GetItemText(selected) ? box->GetItemText(selected) : "";
  HFsObj fs;
  const bool usable = !folder.empty() && (folder.size() < 4 || fs.IsDirectory(folder.c_str()));
  if (!usable) {
    folder = selectedText;
    return selected;
  }
  const char letter = FolderLetter(folder);
  if (letter == box->GetSelectedLetter()) return selected;
  const int16_t at = IsDriveMounted(letter) ? box->FindLetter(letter) : -1;
  if (at < 0) {
    folder = selectedText;
    return selected;
  }
  box->SetCurSel(at);
  box->CloseDropDown(false);
  return at;
}

bool UnlockMaskedDrives(HDrvComboBox* box) {
  HPWDDlg dialog;
  dialog.DoModal();
  if (dialog.GetResult() != DIALOG_OK) return false;
  if (!dialog.CheckPassword(HFileDlgConfig::Instance().GetFileDlgPassword())) {
    ShowErrorBoxUi(Translate("Password Error"));
    return false;
  }
  if (box && *box->GetMask()) box->SetMask("");
  return true;
}

HPWDDlg::HPWDDlg() : HInputDlg(nullptr, kId, 160, 160, true, nullptr) {
  SetTitle(Translate("Input Password"));
  SetMaxLength(kMaxLength);
}

bool HPWDDlg::CheckPassword(const std::string& stored) {
  if (GetResult() != DIALOG_OK) return false;
  // Only the salted slow form unlocks; the comparison takes the same time
  // wherever the entry differs.
  const HPbkdf2Encryptor hash;
  if (stored.empty() || !hash.IsCurrent(stored)) return false;
  const char* entered = GetText();
  return hash.Verify(entered ? entered : "", stored);
}
