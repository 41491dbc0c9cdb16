/*
 * Checks detached Ed25519 signatures on files held wholly in memory, using OpenSSL. The reading
 * entry gathers key, signature and message through one bounded reader, passes them to the verifier
 * and gives the caller bytes only on a match. The copying entry builds on it and writes those same
 * bytes, so the source is not read again after the check.
 */
#include "zivudid/component/UpdateFrame/HUpdateSignature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HSafeFile.h"

namespace {

constexpr size_t kSignatureBytes = 64;
constexpr int64_t kMaxKeyFile = 16 * 1024;

// True only if the whole file fits within the limit and was read; otherwise out is left empty. An
// empty file succeeds with no bytes.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& out, int64_t limit) {
  out.clear();
  HFile f;
  if (!f.Open(path.c_str(), HFile::MODE_READ)) return false;
  const int64_t size = f.GetSize();
  // Tested before the buffer is sized, so an oversized file costs no memory.
  bool ok = size >= 0 && size <= limit;
  if (ok) {
    out.resize(static_cast<size_t>(size));
    int64_t done = 0;
    while (ok && done < size) {
      // The count is 32 bits, so large files go in pieces of 16 MiB: 40 MiB takes 16, 16 and 8. A
      // short piece fails the whole read.
      const int32_t piece = static_cast<int32_t>(std::min<int64_t>(size - done, 1 << 24));
      const int32_t got = f.Read(out.data() + done, piece);
      ok = got == piece;
      done += got > 0 ? got : 0;
    }
  }
  f.Close();
  if (!ok) out.clear();
  return ok;
}

}  // namespace

HSignatureResult VerifyEd25519(const std::vector<uint8_t>& message, const std::vector<uint8_t>& signature,
                               const std::string& publicKeyPem) {
  if (signature.size() != kSignatureBytes) return HSignatureResult::NoSignature;
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(publicKeyPem.data(), static_cast<int>(publicKeyPem.size())),
                                               &BIO_free);
  if (!bio) return HSignatureResult::NoKey;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr),
                                                         &EVP_PKEY_free);
  if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) return HSignatureResult::NoKey;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // The digest stays null because Ed25519 does its own hashing. OpenSSL offers it only as a
  // one-shot call, which is why the message must be in memory whole.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
    return HSignatureResult::NoKey;
  const int ok = EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size());
  return ok == 1 ? HSignatureResult::Verified : HSignatureResult::BadSignature;
}

HSignatureResult ReadSignedFile(const std::string& systemPath, std::vector<uint8_t>& bytes) {
  bytes.clear();
  const char* keyPath = HEnvironmentConfig::Instance().GetValue(kUpdatePublicKeySetting);
  std::vector<uint8_t> key, signature, message;
  // Key and signature come before the message, so a missing one is reported without loading a file
  // of up to 1 GiB.
  if (!keyPath || !*keyPath || !ReadWhole(keyPath, key, kMaxKeyFile)) return HSignatureResult::NoKey;
  if (!ReadWhole(systemPath + kUpdateSignatureSuffix, signature, 1024)) return HSignatureResult::NoSignature;
  if (!ReadWhole(systemPath, message, kMaxSignedFile)) return HSignatureResult::Unreadable;
  const HSignatureResult r = VerifyEd25519(message, signature, std::string(key.begin(), key.end()));
  if (r == HSignatureResult::Verified) bytes.swap(message);
  return r;
}

HSignatureResult CopySignedFile(const std::string& source, const std::string& target) {
  std::vector<uint8_t> bytes;
  const HSignatureResult r = ReadSignedFile(source, bytes);
  if (r != HSignatureResult::Verified) return r;
  HSafeFile out;
  // Nothing reaches the target's name before Commit. A failed open, write or commit is also
  // reported as Unreadable.
  if (!out.Open(target.c_str()) || !out.WriteAll(bytes.data(), static_cast<int64_t>(bytes.size())) || !out.Commit())
    return HSignatureResult::Unreadable;
  return r;
}

const char* SignatureResultText(HSignatureResult r) {
  switch (r) {
    case HSignatureResult::Verified: return "verified";
    case HSignatureResult::NoKey: return "no trusted update key is configured";
    case HSignatureResult::Unreadable: return "cannot be read";
    case HSignatureResult::NoSignature: return "has no signature";
    case HSignatureResult::BadSignature: return "has a signature that does not match";
  }
  return "";
}
