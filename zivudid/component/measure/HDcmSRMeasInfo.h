#pragma once
// One measured value of an exam as the structured report takes it: an
// item under one qualifier with its reported value and up to three
// repetitions as display texts, how the value was derived, the obstetric
// age it gives and the items a calculation was computed from. The
// measurement side fills these (HDBInterface::GetSRMeasInfo); the report
// side makes them into content items.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct HDcmSRMeasInfo {
  int32_t m_nItemId = 0;  // -2, -3: composite gestational ages (-3 the ultrasound age)
  std::string m_strName;  // the item's text key; "AUA", "CUA"
  int32_t m_nFetus = -1;
  int32_t m_nDist = -1;
  int32_t m_nLoc = -1;
  int32_t m_nAngle = -1;
  int32_t m_nWall = -1;
  // 1 for the report's own items (findings, scores, texts); -1 otherwise.
  int32_t m_nItemKind = -1;
  // 3 for a value kept as text; 0 otherwise.
  std::array<int32_t, 4> m_nValueKinds{};
  // Beside a value: what a fetal score says.
  std::array<std::string, 4> m_strSecondTexts;
  int32_t m_nValueCount = 1;  // 1: value 0 only; 2: values 0 to 3
  std::array<std::string, 4> m_strValues;  // 0 the reported value, 1-3 repetitions 0-2
  std::array<int32_t, 4> m_bValueValid{};  // the row's Valid state; 0 no value
  std::array<int32_t, 4> m_nUnits{};
  std::array<std::string, 4> m_strModeNames;
  int32_t m_nDerivation = -1;
  std::string m_strGAText1, m_strGAText2;  // the GA's deviation
  std::string m_strGA;  // days; empty or "-1" for none
  int32_t m_nGAMethodId = -1;  // the GA author
  std::string m_strGAMethodName;
  int32_t m_nGAEquationKind = -1;  // 0 the author is a GA table, 1 a growth table
  int32_t m_nMethodId = -1;  // the fetal-weight author; -2 AUA, -3 CUA
  std::string m_strFormula;  // its name; the CUA's formula
  int32_t m_nEquationKind = -1;  // 1 when the two above are filled
  bool m_bInParamList = false;
  std::vector<int32_t> m_vnSourceIds;
};
