#pragma once
// The update strategy file: the policies of an update run (each from one
// software version to the next), where their packages lie, which are
// installed, and the state of the whole run, so that a run interrupted by a
// restart goes on. Every operation reads or writes the file itself.
#include <cstdint>
#include <string>
#include <vector>

enum StrategyStatus : int32_t {
  STRATEGY_NONE = 0,
  STRATEGY_NO_COMPLETE = 1,
  STRATEGY_UPDATE_ERRO = 2,
  STRATEGY_UPDATE_COMPLETE = 3,
  STRATEGY_OTHER = 4,
};

class HUpdateStrategy {
 public:
  // The process-wide object, its path taken from "UpdateStrategyFile" when
  // it is first used.
  static HUpdateStrategy& Instance();
  explicit HUpdateStrategy(std::string path) : m_path(std::move(path)) {}
  const std::string& GetPath() const { return m_path; }
  // Takes the setting again (tests, a changed configuration).
  void Reload();

  int32_t GetStatus() const;
  void SetStatus(int32_t status);
  std::string GetAttribute() const;
  void SetAttribute(bool local);
  int32_t GetPolicyCount() const;
  void GetPolicies(std::vector<std::string>& out) const;
  std::string GetUpdateFlag(const std::string& policy) const;
  void SetUpdateFlag(const std::string& policy, bool on);
  std::string GetPackageLocalPath(const std::string& policy) const;
  std::string GetPackageScriptPath(const std::string& policy) const;
  void SetPackageScriptPath(const std::string& policy, const std::string& path);
  std::string GetLocalStrategyPath() const;
  void SetLocalStrategyPath(const std::string& path);
  std::string GetTagUrl(const std::string& policy) const;
  int64_t GetTagSize(const std::string& policy) const;
  std::string GetPacketUrl(const std::string& policy) const;
  int64_t GetPacketSize(const std::string& policy) const;
  std::string GetCheckSum(const std::string& policy, int32_t kind) const;

  static void SplitPolicyList(const std::string& text, std::vector<std::string>& out);

 private:
  std::string Read(const std::string& section, const std::string& key) const;
  void Write(const std::string& section, const std::string& key, const std::string& value);
  std::string m_path;
};
