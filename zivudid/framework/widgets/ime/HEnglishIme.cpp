#include "zivudid/framework/widgets/ime/HEnglishIme.h"

HEnglishIme::HEnglishIme(HObject* parent, HUserEnDict* dict) : HImeBase(parent, -1), m_pDict(dict) {
  m_nType = kType;
}

HEnglishIme::~HEnglishIme() {
  // The use counts reach the disk only here.
  if (m_pDict) m_pDict->Save();
  delete m_pDict;
}
