/*
 * Connects to a network share with an account that is either typed into the dialog or remembered
 * in an account file. OK stores the typed account in the dialog, Connect uses it, and SaveAccount
 * writes it once the connection has succeeded and the box is checked. AutoConnect takes the
 * account from the file instead, then stores and saves it the same way. Connecting and saving both
 * depend on m_taken, so an account must be taken first. Passwords held in members and locals are
 * wiped when they are done with.
 */
#include "zivudid/application/periapp/media/HAccountLoadDlg.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pal/HLog.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/periapp/media/HNetPrinter.h"
#include "zivudid/application/preset/keypresets/HNetShare.h"
#include "zivudid/application/preset/keypresets/HNetworkStoragePreset.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

constexpr size_t kMaxField = 511;
constexpr const char* kUserKey = "User name";
constexpr const char* kPasswordKey = "Password";

void Wipe(std::string& text) {
  // OPENSSL_cleanse is used because a plain memset just before the clear could be optimized away.
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

// The account file's system path; empty when the configuration names none.
std::string AccountFile() {
  const char* path = HEnvironmentConfig::Instance().GetValue("NetPwd");
  std::string host;
  // The conversion only tests that the path can be mapped; the unconverted path is returned, and
  // the functions below map it again.
  if (!path || !*path || !HHostPath::ToHost(path, host)) return std::string();
  return path;
}

// The file's sections, as read; false when it exists but cannot be used:
// unreadable, or open to others (whose eyes its accounts may have met).
bool ReadAccounts(const std::string& file, HIniProfile& profile) {
  std::string host;
  if (!HHostPath::ToHost(file, host)) return false;
  struct stat st {};
  // A missing file counts as read and empty, so that the first save can create it. lstat does not
  // follow a symbolic link, so a link fails the regular file test below.
  if (lstat(host.c_str(), &st) != 0) return errno == ENOENT;
  // Mode 0600 passes; 0640 is refused because 0640 & 077 leaves 040.
  if (!S_ISREG(st.st_mode) || (st.st_mode & 077) != 0 || st.st_uid != geteuid()) {
    HLogFormat(HLogLevel::Warning, "account file %s is not the owner's alone; not used", host.c_str());
    return false;
  }
  return profile.Load(file.c_str());
}

// The whole file written beside the old one, open to its owner alone, and
// renamed over it.
bool WriteAccounts(const std::string& file, const std::string& text) {
  std::string host;
  if (!HHostPath::ToHost(file, host)) return false;
  // The file's folder is made for it when it is not there yet.
  for (size_t cut = host.find('/', 1); cut != std::string::npos; cut = host.find('/', cut + 1))
    mkdir(host.substr(0, cut).c_str(), 0700);
  const std::string temporary = host + ".new";
  // A file left by an interrupted save would make the O_EXCL open fail.
  unlink(temporary.c_str());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // A short write counts as failure. The fsync comes before the rename so that the old file is not
  // replaced by one whose data has not reached the disk.
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  // close stands first so that it runs even when the write has failed.
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temporary.c_str(), host.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

std::string HostOf(const char* remoteName) {
  std::string server;
  GetServerPart(remoteName, server);
  // Drops the two leading characters of the server part, so \\nas becomes nas. A part of two
  // characters or fewer gives an empty host, which both connect methods treat as a failure.
  return server.size() > 2 ? server.substr(2) : std::string();
}

bool ShowConnectFailure() {
  ShowErrorBoxUi(Translate("Invalid user name or password, connection fail."));
  // The constant false lets a caller show the message and fail in one return statement.
  return false;
}

}  // namespace

HConnectionUserDlg* HConnectionUserDlg::s_current = nullptr;

HConnectionUserDlg::HConnectionUserDlg()
    : HBaseDialog(nullptr, kId, (1368 - 413) / 2, (768 - 271) / 2, 413, 271, GetDialogFactory(0)) {
  s_current = this;
  CreateChildMailQueue(16);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const struct {
    int32_t id, x, y, w, h;
    const char* text;
  } labels[] = {{0x8000, 20, 30, 361, 30, "Please input user name and password"},
                {0x8001, 20, 73, 91, 23, "User"},
                {0x8003, 20, 116, 91, 23, "Password"}};
  for (const auto& l : labels) {
    HLabel* label = f->CreateLabel(this, l.id, l.x, l.y, l.w, l.h);
    label->SetText(Translate(l.text));
    label->Show();
  }
  m_userEdit = f->CreateEditText(this, kUserEdit, 150, 73, 241, 23);
  m_userEdit->SetMaxLength(512);
  m_userEdit->Show();
  m_passwordEdit = f->CreateEditText(this, kPasswordEdit, 150, 116, 241, 23);
  m_passwordEdit->SetMaxLength(kMaxField);
  m_passwordEdit->SetMaskChar('*');
  m_passwordEdit->Show();
  m_auto = f->CreateCheckBox(this, kAutoCheck, 20, 159, 150, 23);
  m_auto->SetText(Translate("Auto connected"));
  m_auto->Show();
  const struct {
    int32_t id, x;
    const char* text;
  } buttons[] = {{kOkButton, 50, "OK"}, {kCancelButton, 240, "Cancel"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, 202, 113, 38);
    button->SetText(Translate(b.text));
    button->Show();
  }
  SetInitialFocus(m_userEdit);
}

HConnectionUserDlg::~HConnectionUserDlg() {
  Wipe(m_password);
  // The check keeps a newer dialog's registration when an older one is destroyed after it.
  if (s_current == this) s_current = nullptr;
}

bool HConnectionUserDlg::IsAutoConnectChecked() const { return m_auto && m_auto->GetCheck(); }

void HConnectionUserDlg::TakeAccount(const std::string& user, const std::string& password) {
  // The old password is overwritten before the new one is assigned. The password argument must
  // therefore not refer to m_password, which is already empty when it is read.
  Wipe(m_password);
  m_user = user.substr(0, 512);
  m_password = password.substr(0, kMaxField);
  m_taken = true;
}

void HConnectionUserDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK && record.senderId == kOkButton) {
    const char* user = m_userEdit->GetText();
    const char* password = m_passwordEdit->GetText();
    TakeAccount(user ? user : "", password ? password : "");
    // The typed password lives on in this dialog only.
    m_passwordEdit->SetText("");
    EndDialog(DIALOG_OK);
    return;
  }
  if (record.mailId == WN_CLICK && record.senderId == kCancelButton) {
    EndDialog(DIALOG_CANCEL);
    return;
  }
  HBaseDialog::OnChildMail(record);
}

HAccountLoadDlg::HAccountLoadDlg() { GetNetProviderName(m_provider); }

bool HAccountLoadDlg::Connect(const char* remoteName) {
  HNetShareClient* client = GetNetShareClient();
  const std::string host = HostOf(remoteName);
  // The tests run from left to right, so the client is called only when it exists, the host is
  // known and an account was taken.
  if (!client || host.empty() || !m_taken || client->Connect(host, m_user, m_password) != NET_SHARE_OK)
    return ShowConnectFailure();
  if (IsAutoConnectChecked()) SaveAccount(remoteName);
  return true;
}

// Returns false silently when no account is remembered or the file cannot be used; the error box
// appears only after an account was found and connecting failed.
bool HAccountLoadDlg::AutoConnect(const char* remoteName) {
  const std::string file = AccountFile();
  HIniProfile accounts;
  if (file.empty() || !remoteName || !ReadAccounts(file, accounts)) return false;
  const char* user = accounts.GetValue(remoteName, kUserKey);
  const char* stored = accounts.GetValue(remoteName, kPasswordKey);
  std::string password;
  // A value that is no protected form of this machine is taken as it
  // stands (an account written in the clear before).
  if (stored && !UnprotectSecret(stored, password)) password = stored;
  const std::string name = user ? std::string(user).substr(0, kMaxField) : std::string();
  if (name.empty() && password.empty()) return false;
  HNetShareClient* client = GetNetShareClient();
  const std::string host = HostOf(remoteName);
  const bool ok = client && !host.empty() && client->Connect(host, name, password) == NET_SHARE_OK;
  if (!ok) {
    Wipe(password);
    return ShowConnectFailure();
  }
  // The account stays remembered as it was chosen, now in protected form
  // whatever form it was found in.
  TakeAccount(name, password);
  Wipe(password);
  // SaveAccount returns early unless the box is checked, so the box is set first.
  if (GetAutoCheck()) GetAutoCheck()->SetCheck(true);
  SaveAccount(remoteName);
  return true;
}

void HAccountLoadDlg::SaveAccount(const char* remoteName) {
  const std::string file = AccountFile();
  if (!IsAutoConnectChecked() || file.empty() || !remoteName || !*remoteName || !m_taken) return;
  // Section names are the servers' names; one that could end a section or
  // start a line is refused.
  if (std::strpbrk(remoteName, "[]\r\n=")) return;
  HIniProfile accounts;
  // A file that was refused is left alone and not replaced by a new one holding this account only.
  if (!ReadAccounts(file, accounts)) return;
  const std::string secret = ProtectSecret(m_password);
  // Without the machine's key nothing is written that could be read in the clear.
  if (secret.empty() && !m_password.empty()) return;
  std::string text;
  bool written = false;
  const auto put = [&](const char* key, const std::string& value) { text += std::string(key) + "=" + value + "\n"; };
  // The file is rebuilt in full: other servers' sections are copied entry by entry, and this
  // server's old entries give way to the new pair.
  for (const HIniProfile::Section& s : accounts.GetSectionList()) {
    text += "[" + s.name + "]\n";
    // Names compare without regard to case. If two sections match, the first gets the account and
    // the second keeps only its heading.
    const bool ours = ToUpperString(s.name) == ToUpperString(remoteName);
    if (ours && !written) {
      put(kUserKey, m_user);
      put(kPasswordKey, secret);
      written = true;
    }
    for (const HIniProfile::Entry& e : s.entries)
      if (!ours) put(e.key.c_str(), e.value);
  }
  // A server not yet in the file gets a new section at the end.
  if (!written) {
    text += std::string("[") + remoteName + "]\n";
    put(kUserKey, m_user);
    put(kPasswordKey, secret);
  }
  // A failed save is only logged, since the connection already stands.
  if (!WriteAccounts(file, text)) HLogFormat(HLogLevel::Warning, "account file %s not written", file.c_str());
  // Other servers' entries were copied as found and may hold passwords in the clear, so the buffer
  // is wiped whether or not the write succeeded.
  OPENSSL_cleanse(text.data(), text.size());
}
