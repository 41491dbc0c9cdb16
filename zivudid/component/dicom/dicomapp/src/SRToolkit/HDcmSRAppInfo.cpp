/*
 * Copies report records and keeps them in a set whose handles point into a separate list of owned
 * records, so the pointers it hands out stay good as long as the set object.
 */
#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRAppInfo.h"

HDcmSRAppInfo& HDcmSRAppInfo::operator=(const HDcmSRAppInfo& o) {
  if (this == &o) return *this;
  m_strKey = o.m_strKey;
  m_conceptName = o.m_conceptName;
  m_nValueKind = o.m_nValueKind;
  m_strValues = o.m_strValues;
  m_nUnits = o.m_nUnits;
  m_nDerivation = o.m_nDerivation;
  m_strAux1 = o.m_strAux1;
  m_strAux2 = o.m_strAux2;
  m_strAux3 = o.m_strAux3;
  m_strFindingSite = o.m_strFindingSite;
  m_strEquationCode = o.m_strEquationCode;
  m_nEquationKind = o.m_nEquationKind;
  m_vpSources = o.m_vpSources;
  return *this;
}

bool HDcmSRAppInfo::GetIntValue(uint32_t& value) const { return SRToolkit::ParseUnsigned(m_strValues[0], value); }

bool HDcmSRAppInfoSet::Add(std::unique_ptr<HDcmSRAppInfo> info) {
  if (!info) return false;
  // The plain pointer is taken first, because the move below leaves info empty.
  HDcmSRAppInfo* record = info.get();
  m_owned.push_back(std::move(info));
  return m_set.insert(HDcmSRAppInfoPtr(record)).second;
}

HDcmSRAppInfo* HDcmSRAppInfoSet::Find(const std::string& key) const {
  // The set compares keys only, so a temporary record with just the key is enough to search with.
  HDcmSRAppInfo probe;
  probe.m_strKey = key;
  const auto it = m_set.find(HDcmSRAppInfoPtr(&probe));
  return it == m_set.end() ? nullptr : it->Get();
}

std::vector<HDcmSRAppInfo*> HDcmSRAppInfoSet::Records() const {
  std::vector<HDcmSRAppInfo*> records;
  for (const HDcmSRAppInfoPtr& p : m_set) records.push_back(p.Get());
  return records;
}
