#pragma once
// One item of exam data prepared for a structured report (a measured value,
// a patient or exam item, an image reference), found by its key text: an
// identifier with qualifier fields after '-'. The records of one report
// live in a set ordered by key; the first record of a key wins.
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRStructDefine.h"

struct HDcmSRAppInfo {
  HDcmSRAppInfo() = default;
  // A copy keeps its own (empty) mode names; the sources are the same records.
  HDcmSRAppInfo(const HDcmSRAppInfo& o) { *this = o; }
  HDcmSRAppInfo& operator=(const HDcmSRAppInfo& o);
  virtual ~HDcmSRAppInfo() = default;

  // The first run of digits of value 0; false without one.
  bool GetIntValue(uint32_t& value) const;

  std::string m_strKey;
  HDcmSRCode m_conceptName;
  int32_t m_nValueKind = -1;
  std::array<std::string, 4> m_strValues;
  std::array<int32_t, 4> m_nUnits{};
  std::array<std::string, 4> m_strModeNames;
  int32_t m_nDerivation = -1;
  std::string m_strAux1, m_strAux2, m_strAux3;
  std::string m_strFindingSite;
  std::string m_strEquationCode;
  int32_t m_nEquationKind = -1;
  std::vector<HDcmSRAppInfo*> m_vpSources;  // not owned
};

// A handle ordering records by key (bytes as unsigned characters).
class HDcmSRAppInfoPtr {
 public:
  HDcmSRAppInfoPtr(HDcmSRAppInfo* info = nullptr) : m_pAppInfo(info) {}
  virtual ~HDcmSRAppInfoPtr() = default;
  HDcmSRAppInfoPtr(const HDcmSRAppInfoPtr&) = default;
  HDcmSRAppInfoPtr& operator=(const HDcmSRAppInfoPtr&) = default;
  bool operator<(const HDcmSRAppInfoPtr& o) const { return m_pAppInfo->m_strKey < o.m_pAppInfo->m_strKey; }
  bool operator==(const HDcmSRAppInfoPtr& o) const { return m_pAppInfo->m_strKey == o.m_pAppInfo->m_strKey; }
  HDcmSRAppInfo* Get() const { return m_pAppInfo; }

 private:
  HDcmSRAppInfo* m_pAppInfo;
};

// The records of one report: owns every record it was given, also those
// refused for a key already there (another record may name them as a source).
class HDcmSRAppInfoSet {
 public:
  HDcmSRAppInfoSet() = default;
  HDcmSRAppInfoSet(const HDcmSRAppInfoSet&) = delete;
  HDcmSRAppInfoSet& operator=(const HDcmSRAppInfoSet&) = delete;
  // False when the key was there already (the earlier record stays).
  bool Add(std::unique_ptr<HDcmSRAppInfo> info);
  HDcmSRAppInfo* Find(const std::string& key) const;
  // The records in key order.
  std::vector<HDcmSRAppInfo*> Records() const;
  size_t Size() const { return m_set.size(); }

 private:
  std::set<HDcmSRAppInfoPtr> m_set;
  std::vector<std::unique_ptr<HDcmSRAppInfo>> m_owned;
};
