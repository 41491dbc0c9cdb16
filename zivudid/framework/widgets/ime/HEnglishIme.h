#pragma once
// English input: the word list's completions of the word being typed.
#include "zivudid/framework/widgets/HImeBar.h"
#include "zivudid/framework/widgets/ime/HUserDict.h"

class HEnglishIme : public HImeBase {
 public:
  static constexpr int32_t kType = 3;
  // Takes over the word list.
  HEnglishIme(HObject* parent, HUserEnDict* dict);
  ~HEnglishIme() override;
  const char* GetClassName() const override { return "HEnglishIme"; }
  int32_t ProcessKey(HMessage& key) override { return (key.param >> 8) & 0x10 ? 1 : 0; }
  const char* GetResult() override { return m_szResult; }
  HUserEnDict* GetDict() const { return m_pDict; }

 protected:
  HUserEnDict* m_pDict;
  char m_szResult[64] = {};
};
