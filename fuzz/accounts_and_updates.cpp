// Outside bytes of the accounts and of a local update: the user file (lines
// of name, hash, role and profile; the stored hash forms), the strategy file
// through the private-profile reader and writer, and a package script that
// reaches the batch run's reader with a valid signature, as signed media do,
// and a folder update file that the folder checker unpacks. The first byte
// picks the reader.
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzRoot.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/maintenance/HBatchUpdate.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"
#include "zivudid/component/UpdateFrame/HUpdateStrategy.h"

namespace {

EVP_PKEY* Key() {
  static EVP_PKEY* key = [] {
    EVP_PKEY* k = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &k);
    EVP_PKEY_CTX_free(ctx);
    // The configuration names the public half.
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, k);
    char* pem = nullptr;
    const long n = BIO_get_mem_data(bio, &pem);
    FuzzWriteFile("C/T7/key.pem", reinterpret_cast<const uint8_t*>(pem), static_cast<size_t>(n));
    BIO_free(bio);
    const std::string config = "[CONFIG]\nUpdatePublicKey=C:\\T7\\key.pem\nUpdateTempDir=C:\\T7\\tmp\\\n";
    FuzzWriteFile("C/Corbanite/app/exe/envconfig.ini", reinterpret_cast<const uint8_t*>(config.data()), config.size());
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    return k;
  }();
  return key;
}

void WriteSigned(const std::string& relative, const uint8_t* data, size_t size) {
  FuzzWriteFile(relative, data, size);
  uint8_t sig[64];
  size_t len = sizeof sig;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, Key());
  EVP_DigestSign(ctx, sig, &len, data, size);
  EVP_MD_CTX_free(ctx);
  FuzzWriteFile(relative + ".sig", sig, len);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  FuzzDriveRoot();
  Key();
  const uint8_t kind = data[0] % 4;
  ++data;
  --size;
  if (kind == 0) {
    static const HEncryptor plain;
    static bool roles = [] {
      for (const HRoleRow& row : RoleTable()) HRoleCollection::Instance().AddRole(row.name, row.rights, row.reserved);
      return true;
    }();
    (void)roles;
    FuzzWriteFile("C/T7/users.txt", data, size);
    HUserCollection::Reset();
    HUserCollection::Install("C:\\T7\\users.txt", &plain, nullptr);
    HUserCollection& users = HUserCollection::Instance();
    std::vector<HUser> copy;
    users.CopyUsers(copy, true);
    for (const HUser& u : copy) users.FindUser(u.GetName());
    users.Save();
    HUserCollection::Reset();
  } else if (kind == 1) {
    FuzzWriteFile("C/T7/strategy.ini", data, size);
    HUpdateStrategy s("C:\\T7\\strategy.ini");
    std::vector<std::string> policies;
    s.GetPolicies(policies);
    s.GetStatus();
    for (const std::string& p : policies) {
      s.GetTagSize(p);
      s.GetPackageLocalPath(p);
    }
    s.SetStatus(STRATEGY_NO_COMPLETE);
    if (!policies.empty()) s.SetUpdateFlag(policies.front(), true);
  } else if (kind == 2) {
    WriteSigned("C/T7/pkg/update.txt", data, size);
    HBatchUpdate batch("1.0.0");
    batch.LoadFileList("C:\\T7\\pkg\\update.txt");
  } else {
    FuzzWriteFile("C/T7/pkg/manual.DOC", data, size);
    HTmpUpdateFileChecker checker("D:\\T7\\Doc");
    checker.CheckFile("C:\\T7\\pkg\\manual.DOC");
  }
  return 0;
}
