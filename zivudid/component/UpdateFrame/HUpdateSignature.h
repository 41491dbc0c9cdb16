#pragma once
// Update material is trusted only when it carries a detached Ed25519
// signature (the 64 bytes in the file of the same name with ".sig" added)
// made by the key whose public half the setting "UpdatePublicKey" names
// (a PEM file). The bytes are read once and checked, and only the checked
// bytes are used afterwards, so a medium cannot change them in between.
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kUpdatePublicKeySetting = "UpdatePublicKey";
constexpr const char* kUpdateSignatureSuffix = ".sig";
// Material larger than this is refused before it is read.
constexpr int64_t kMaxSignedFile = 1LL << 30;

enum class HSignatureResult : int32_t {
  Verified = 0,
  NoKey,         // no key configured, or it does not load as an Ed25519 key
  Unreadable,    // the file cannot be read (or is too large)
  NoSignature,   // no signature file, or not 64 bytes
  BadSignature,  // the signature does not match the bytes under that key
};

// Reads the file and checks its signature; the bytes are filled only when
// the signature holds.
HSignatureResult ReadSignedFile(const std::string& systemPath, std::vector<uint8_t>& bytes);
// The check on bytes already read, against the key of a PEM text (tests and
// the readers above share it).
HSignatureResult VerifyEd25519(const std::vector<uint8_t>& message, const std::vector<uint8_t>& signature,
                               const std::string& publicKeyPem);
// Copies a signed file to the target through a temporary, only when its
// signature holds.
HSignatureResult CopySignedFile(const std::string& source, const std::string& target);
const char* SignatureResultText(HSignatureResult r);
