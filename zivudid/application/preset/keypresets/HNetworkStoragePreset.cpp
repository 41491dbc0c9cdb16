/*
 * Keeps the list of network storage services and seals their passwords with AES-256-GCM under a
 * key file made on first use. The list travels to and from disc as nested tagged records:
 * WriteOwnRecords seals each password on the way out, and ReadRecord hands the list group to
 * ReadServiceList and ReadService, which open it again. Other code reaches the list by mail, as
 * QueryNetworkStorageServices does, with a vector's address as the data. The key file's path is
 * shared state under g_keyLock, and SetMachineKeyFile has to run before the server is constructed
 * if its Load is to use another key.
 */
#include "zivudid/application/preset/keypresets/HNetworkStoragePreset.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/keypresets/HNetworkStoragePage.h"
#include "zivudid/framework/commontool/HHexText.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

constexpr uint32_t kListTag = 0x804037, kServiceTag = 0x804038, kNameTag = 0x804039, kDeviceTag = 0x80403A,
                   kIpTag = 0x80403B, kUserTag = 0x80403C, kPasswordTag = 0x80403D, kShareTag = 0x80403E,
                   kDefaultTag = 0x804040;
constexpr uint32_t kMaxValue = 1024;
// A protected password: this prefix, then the hex of nonce, cipher text and tag.
constexpr const char* kProtectedPrefix = "~P1:";
constexpr size_t kKeyBytes = 32, kNonceBytes = 12, kTagBytes = 16;

// Held for the whole read-or-create in MachineKey, so two threads cannot both make a key; between
// processes O_EXCL decides.
std::mutex g_keyLock;
std::string g_keyFile = "C:\\Corbanite\\app\\data\\machine.key";

// The machine's key: read, or made once with the file open to its owner alone.
bool MachineKey(uint8_t (&key)[kKeyBytes]) {
  std::lock_guard<std::mutex> g(g_keyLock);
  std::string host;
  if (!HHostPath::ToHost(g_keyFile, host)) return false;
  // The second pass serves one case: the file was absent at the first open but existed by the time
  // of the exclusive create.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
      const ssize_t n = read(fd, key, kKeyBytes);
      close(fd);
      // A file of any other length fails here and is never replaced, since a new key could not
      // open passwords sealed under the old one.
      return n == static_cast<ssize_t>(kKeyBytes);
    }
    // The search starts at 1 to step over the leading slash: "/a/b/k" makes "/a", then "/a/b".
    // Results are ignored because the folders usually exist; one that is really missing shows up
    // as a failed create below.
    for (size_t cut = host.find('/', 1); cut != std::string::npos; cut = host.find('/', cut + 1))
      mkdir(host.substr(0, cut).c_str(), 0700);
    const int out = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) continue;  // another writer made it first: read theirs
    uint8_t made[kKeyBytes];
    // The key is flushed to disc before it is handed out, so that no password is sealed under a
    // key that was never stored.
    const bool ok = RAND_bytes(made, sizeof made) == 1 && write(out, made, sizeof made) == static_cast<ssize_t>(sizeof made) &&
                    fsync(out) == 0;
    close(out);
    if (!ok) {
      // A partial file left here would fail the length check on every later call.
      unlink(host.c_str());
      return false;
    }
    std::memcpy(key, made, sizeof made);
    return true;
  }
  return false;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// A skipped empty text counts as success. ReadServiceList starts each service from a fresh struct,
// so the absent record reads back as an empty string.
bool WriteText(HIOBuffer& s, uint32_t tag, const std::string& text) {
  // An empty record would end the service's group.
  return text.empty() || WritePresetRecord(s, tag, static_cast<uint32_t>(text.size()), text.data());
}

}  // namespace

// The key is not cached, so the next seal or open reads the new path. Passwords sealed under
// another key file then no longer open.
void SetMachineKeyFile(const std::string& windowsPath) {
  std::lock_guard<std::mutex> g(g_keyLock);
  g_keyFile = windowsPath;
}

std::string ProtectSecret(const std::string& plain) {
  if (plain.empty()) return {};
  // GCM must not reuse a nonce under one key, so each call draws a new one; the same password
  // therefore gives a different text each time.
  uint8_t key[kKeyBytes], nonce[kNonceBytes], tag[kTagBytes];
  // Without a key nothing is written that could be read in the clear.
  if (!MachineKey(key) || RAND_bytes(nonce, sizeof nonce) != 1) return {};
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  std::vector<uint8_t> out(plain.size() + 16);
  int n = 0, last = 0;
  // The order matters: GCM yields its tag only after the final step.
  const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
                  EVP_EncryptUpdate(ctx.get(), out.data(), &n, reinterpret_cast<const uint8_t*>(plain.data()),
                                    static_cast<int>(plain.size())) == 1 &&
                  EVP_EncryptFinal_ex(ctx.get(), out.data() + n, &last) == 1 &&
                  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, sizeof tag, tag) == 1;
  OPENSSL_cleanse(key, sizeof key);
  if (!ok) return {};
  // An 8-byte password becomes 4 + 2 * (12 + 8 + 16) = 76 characters.
  return kProtectedPrefix + BytesToHex(nonce, sizeof nonce) + BytesToHex(out.data(), static_cast<size_t>(n + last)) +
         BytesToHex(tag, sizeof tag);
}

bool UnprotectSecret(const std::string& stored, std::string& plain) {
  const size_t prefix = std::strlen(kProtectedPrefix);
  if (stored.compare(0, prefix, kProtectedPrefix) != 0) {
    plain = stored;
    return true;
  }
  std::vector<uint8_t> bytes;
  // The length check also protects the subtraction below, which would wrap on fewer than 28 bytes;
  // 36 bytes leave 8 of cipher text.
  if (!HexToBytes(stored.substr(prefix), bytes) || bytes.size() < kNonceBytes + kTagBytes) return false;
  uint8_t key[kKeyBytes];
  if (!MachineKey(key)) return false;
  const size_t length = bytes.size() - kNonceBytes - kTagBytes;
  std::vector<uint8_t> out(length + 16);
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int n = 0, last = 0;
  // The tag has to be set before the final step, which is where it is checked. Until that succeeds
  // the decrypted bytes are unproven, so plain is assigned only afterwards and stays untouched on
  // failure.
  const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, bytes.data()) == 1 &&
                  EVP_DecryptUpdate(ctx.get(), out.data(), &n, bytes.data() + kNonceBytes, static_cast<int>(length)) == 1 &&
                  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes,
                                      bytes.data() + kNonceBytes + length) == 1 &&
                  EVP_DecryptFinal_ex(ctx.get(), out.data() + n, &last) == 1;
  OPENSSL_cleanse(key, sizeof key);
  if (!ok) return false;
  plain.assign(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n + last));
  return true;
}

HNetworkStoragePresetServer::HNetworkStoragePresetServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("NETWORK_STORAGE_PRESET_DATA");
  SetVersion(1);
  SetFolderName("Peripheral\\");
  SetFileName("NetworkStoragePreset.PSD");
  SetListed(true);
  // Called from this body rather than a base constructor, so virtual calls reach this class's
  // overrides and m_services already exists.
  Load();
}

void HNetworkStoragePresetServer::OnMail(HMessage& r) {
  if (r.mailId == MAIL_NETWORK_STORAGE_PAGE) {
    // Only inside the Setup screen, in its page area.
    if (HObject* dialog = FindObjectById(SETUP_TREE_DIALOG_ID)) {
      auto* page = new HNetworkStoragePresetDialog(dialog, HNetworkStoragePresetDialog::kPageId, kSetupPageX,
                                                   kSetupPageY, 1024, 768);
      ShowSetupPage(page, HNetworkStoragePresetDialog::kPageId);
    }
    // The answer is 1 even when the Setup dialog is not open and no page was made.
    r.result = 1;
    return;
  }
  if (r.mailId != MAIL_NETWORK_STORAGE_LIST) return HDataServerBase::OnMail(r);
  auto* list = reinterpret_cast<std::vector<HNetworkStoragePresetData>*>(r.data);
  if (!list) {
    r.result = 0;
    return;
  }
  if (r.param == NETWORK_STORAGE_SET) {
    m_services = *list;
    Save();
  } else if (r.param == NETWORK_STORAGE_GET) {
    *list = m_services;
  } else {
    return HDataServerBase::OnMail(r);
  }
  r.result = 1;
}

bool HNetworkStoragePresetServer::Save() {
  if (!HDataServerBase::Save()) return false;
  // The file holds the (protected) share passwords: its owner's alone.
  char path[kPresetPathBuffer];
  std::string host;
  if (GetDataFilePath(path, sizeof path) && HHostPath::ToHost(path, host)) chmod(host.c_str(), 0600);
  return true;
}

bool HNetworkStoragePresetServer::WriteOwnRecords(HIOBuffer& s) {
  if (!WritePresetGroupStart(s, kListTag)) return false;
  for (const HNetworkStoragePresetData& service : m_services) {
    // Big-endian 0 or 1; ReadService accepts exactly four bytes with the value 1 as true.
    const uint8_t flag[4] = {0, 0, 0, static_cast<uint8_t>(service.isDefault ? 1 : 0)};
    // Saving seals afresh, so the stored passwords change even when the list does not.
    const std::string password = ProtectSecret(service.password);
    // A password that cannot be sealed is not written at all, in any form.
    if (password.empty() != service.password.empty()) return false;
    if (!WritePresetGroupStart(s, kServiceTag) || !WriteText(s, kNameTag, service.name) ||
        !WriteText(s, kDeviceTag, service.device) || !WriteText(s, kIpTag, service.ipAddress) ||
        !WriteText(s, kUserTag, service.userName) || !WriteText(s, kPasswordTag, password) ||
        !WriteText(s, kShareTag, service.sharedDirectory) || !WritePresetRecord(s, kDefaultTag, 4, flag) ||
        !WritePresetEndRecord(s, kServiceTag))
      return false;
  }
  return WritePresetEndRecord(s, kListTag);
}

bool HNetworkStoragePresetServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  // A list tag on a plain record, not a group, also goes to the base class.
  if (tag != kListTag || length != kPresetGroupLength) return HDataServerBase::ReadRecord(s, tag, length);
  return ReadServiceList(s);
}

bool HNetworkStoragePresetServer::ReadServiceList(HIOBuffer& s) {
  // A later list group replaces an earlier one instead of adding to it.
  m_services.clear();
  for (;;) {
    uint32_t t = 0, len = 0;
    if (!ReadPresetRecordHeader(s, t, len) || len == 0) return true;
    // Anything but a service group is passed over whole, a group up to its end.
    if (len != kPresetGroupLength || t != kServiceTag) {
      if (!SkipPresetRecord(s, len)) return true;
      continue;
    }
    HNetworkStoragePresetData service;
    bool complete = false;
    // The data ran out or another group's end record has been consumed, so reading on could run
    // past the list. The services completed so far are kept.
    if (!ReadService(s, service, complete)) return true;
    if (complete) m_services.push_back(std::move(service));
  }
}

bool HNetworkStoragePresetServer::ReadService(HIOBuffer& s, HNetworkStoragePresetData& service, bool& complete) {
  for (;;) {
    uint32_t t = 0, len = 0;
    if (!ReadPresetRecordHeader(s, t, len)) return false;
    if (len == 0) {
      // Only the service's own end record completes it; another group's end
      // means the service was cut short.
      complete = t == kServiceTag;
      return complete;
    }
    // Nested groups and values over 1024 bytes are skipped whole, which keeps the stream at the
    // next header and the field at its default.
    if (len == kPresetGroupLength || len > kMaxValue) {
      if (!SkipPresetRecord(s, len)) return false;
      continue;
    }
    char value[kMaxValue + 1] = {};
    if (!ReadPresetBytes(s, len, value)) return false;
    // The text stops at the first NUL, so "abc" stored with or without a terminator reads the
    // same.
    const std::string text(value, strnlen(value, len));
    switch (t) {
      case kNameTag: service.name = text; break;
      case kDeviceTag: service.device = text; break;
      case kIpTag: service.ipAddress = text; break;
      case kUserTag: service.userName = text; break;
      case kPasswordTag:
        // A password this machine cannot open is no password: the login
        // then fails and says so, rather than sending the stored bytes.
        if (!UnprotectSecret(text, service.password)) service.password.clear();
        break;
      case kShareTag: service.sharedDirectory = text; break;
      case kDefaultTag:
        // The bytes 0, 0, 0, 1 give 1. Each goes through uint8_t first, because a signed char of
        // 0x80 or more would spread its sign over the upper bits.
        service.isDefault = len == 4 && (static_cast<uint32_t>(static_cast<uint8_t>(value[0])) << 24 |
                                         static_cast<uint32_t>(static_cast<uint8_t>(value[1])) << 16 |
                                         static_cast<uint32_t>(static_cast<uint8_t>(value[2])) << 8 |
                                         static_cast<uint8_t>(value[3])) == 1;
        break;
      // The value's bytes are already consumed, so an unknown tag is simply ignored.
      default: break;
    }
  }
}

std::vector<HNetworkStoragePresetData> QueryNetworkStorageServices() {
  std::vector<HNetworkStoragePresetData> services;
  HObject asker;
  // The store fills this local vector through its address, so the answer has to be complete when
  // SendMail returns.
  if (asker.SendMail(NETWORK_STORAGE_STORE_ID, MAIL_NETWORK_STORAGE_LIST, NETWORK_STORAGE_GET,
                     reinterpret_cast<intptr_t>(&services)) != 1)
    services.clear();
  return services;
}
