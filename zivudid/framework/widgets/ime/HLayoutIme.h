#pragma once
// The national keyboard layouts of the European languages and Russian: one
// input method per layout, all under object id 37.
#include "zivudid/framework/widgets/HImeBar.h"

struct HLayoutLanguage {
  int32_t language;  // code of mail 26
  int32_t type;      // input method type
  const char* icon;
  const char* caption;
};

// The row of a European language code (2..12, 14..16); Swedish types with
// the Finnish layout under its own name.
const HLayoutLanguage& LayoutLanguage(int32_t language);

// A layout input method. Until the layout tables are in, keys pass through
// as on the plain keyboard.
class HLayoutIme : public HImeBase {
 public:
  static constexpr int32_t kObjectId = 37;
  HLayoutIme(HObject* parent, int32_t type);
  ~HLayoutIme() override;
  const char* GetClassName() const override { return "HLayoutIme"; }
  int32_t ProcessKey(HMessage& key) override { return (key.param >> 8) & 0x10 ? 1 : 0; }
  const char* GetResult() override { return m_szResult; }

 protected:
  char m_szResult[8] = {};
};

HImeBase* CreateLayoutIme(int32_t language, HObject* barCtrl);
