/*
 * Gives typed access to an update strategy kept in a profile file whose path comes from the
 * environment configuration. Getters and setters go through one pair of helpers, Read and Write,
 * which hold the test for a missing path. Values are not cached here, only the path is, so each
 * getter asks the profile again. General entries sit in fixed sections, while the entries of a
 * policy sit in a section named after it.
 */
#include "zivudid/component/UpdateFrame/HUpdateStrategy.h"

#include <cerrno>
#include <cstdlib>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/UpdateFrame/HPrivateProfile.h"

namespace {
constexpr const char* kMain = "UpdateStrategy";
constexpr const char* kLocal = "LocalStrategyFilePath";

// Takes the leading decimal number: "12ab" gives 12. Empty text, text without a number and values
// beyond 64 bits all give 0, so a caller cannot tell these from a stored 0.
int64_t ToNumber(const std::string& s) {
  if (s.empty()) return 0;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || end == s.c_str()) return 0;
  return v;
}

std::string SettingPath() {
  const char* p = HEnvironmentConfig::Instance().GetValue("UpdateStrategyFile");
  return p ? p : "";
}
}  // namespace

// The setting is read once, at the first call; a later change to it takes effect only through
// Reload.
HUpdateStrategy& HUpdateStrategy::Instance() {
  static HUpdateStrategy strategy(SettingPath());
  return strategy;
}

void HUpdateStrategy::Reload() { m_path = SettingPath(); }

std::string HUpdateStrategy::Read(const std::string& section, const std::string& key) const {
  return m_path.empty() ? std::string() : HPrivateProfile::Get(m_path, section, key);
}

// Without a configured path the value is dropped and the caller is not told.
void HUpdateStrategy::Write(const std::string& section, const std::string& key, const std::string& value) {
  if (!m_path.empty()) HPrivateProfile::Set(m_path, section, key, value);
}

// Empty text means no strategy, while text that matches none of the known words gives
// STRATEGY_OTHER.
int32_t HUpdateStrategy::GetStatus() const {
  const std::string s = Read(kMain, "StrategyStatus");
  if (s.empty()) return STRATEGY_NONE;
  if (s == "NO_COMPLETE") return STRATEGY_NO_COMPLETE;
  if (s == "UPDATE_ERRO") return STRATEGY_UPDATE_ERRO;
  if (s == "UPDATE_COMPLETE") return STRATEGY_UPDATE_COMPLETE;
  return STRATEGY_OTHER;
}

void HUpdateStrategy::SetStatus(int32_t status) {
  const char* text = status == STRATEGY_NO_COMPLETE     ? "NO_COMPLETE"
                     : status == STRATEGY_UPDATE_ERRO    ? "UPDATE_ERRO"
                     : status == STRATEGY_UPDATE_COMPLETE ? "UPDATE_COMPLETE"
                                                          : nullptr;
  // STRATEGY_NONE and STRATEGY_OTHER have no text, so setting them leaves the stored status as it
  // was.
  if (text) Write(kMain, "StrategyStatus", text);
}

std::string HUpdateStrategy::GetAttribute() const { return Read(kMain, "Attribute"); }
void HUpdateStrategy::SetAttribute(bool local) { Write(kMain, "Attribute", local ? "Local" : "Net"); }

int32_t HUpdateStrategy::GetPolicyCount() const {
  const int64_t n = ToNumber(Read(kMain, "UpdatePolicynum"));
  // The range is tested before narrowing: 3000000000 gives 0 instead of a wrapped count. The
  // number has its own key and is not compared with the names GetPolicies returns.
  return n < 0 || n > INT32_MAX ? 0 : static_cast<int32_t>(n);
}

// Commas and blanks both separate, and runs of them yield no empty names: "A, B,,C" gives A, B and
// C. Names are appended, so earlier contents of out stay, and duplicates are kept.
void HUpdateStrategy::SplitPolicyList(const std::string& text, std::vector<std::string>& out) {
  std::string name;
  for (char c : text) {
    if (c == ',' || c == ' ') {
      if (!name.empty()) out.push_back(name);
      name.clear();
    } else {
      name += c;
    }
  }
  // The last name has no separator after it and is added here.
  if (!name.empty()) out.push_back(name);
}

void HUpdateStrategy::GetPolicies(std::vector<std::string>& out) const {
  SplitPolicyList(Read(kMain, "UpdatePolicy "), out);
}

std::string HUpdateStrategy::GetUpdateFlag(const std::string& p) const { return Read(p, "UpdateFlg"); }
void HUpdateStrategy::SetUpdateFlag(const std::string& p, bool on) { Write(p, "UpdateFlg", on ? "true" : "false"); }
std::string HUpdateStrategy::GetPackageLocalPath(const std::string& p) const { return Read(p, "PackageLocalPath"); }
std::string HUpdateStrategy::GetPackageScriptPath(const std::string& p) const {
  return Read(p, "PackageLocalScriptPath");
}
void HUpdateStrategy::SetPackageScriptPath(const std::string& p, const std::string& path) {
  Write(p, "PackageLocalScriptPath", path);
}
std::string HUpdateStrategy::GetLocalStrategyPath() const { return Read(kLocal, "LocalPath"); }
void HUpdateStrategy::SetLocalStrategyPath(const std::string& path) { Write(kLocal, "LocalPath", path); }
std::string HUpdateStrategy::GetTagUrl(const std::string& p) const { return Read(p, "TagURL "); }
int64_t HUpdateStrategy::GetTagSize(const std::string& p) const { return ToNumber(Read(p, "TagSize")); }
std::string HUpdateStrategy::GetPacketUrl(const std::string& p) const { return Read(p, "PacketURL"); }
int64_t HUpdateStrategy::GetPacketSize(const std::string& p) const { return ToNumber(Read(p, "PacketSize")); }
// Kind 1 selects the tag's sum and 0 the packet's; other kinds give an empty string without a
// read.
std::string HUpdateStrategy::GetCheckSum(const std::string& p, int32_t kind) const {
  if (kind == 1) return Read(p, "TagCheckSum");
  if (kind == 0) return Read(p, "PacketCheckSum");
  return {};
}
