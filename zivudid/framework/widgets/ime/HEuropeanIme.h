#pragma once
// The national keyboard layouts of the European languages and Russian: the
// US-labelled keyboard types as the national one would, one or two bytes of
// the language's ISO 8859 part per key. All of them run under object id 37.
#include <vector>

#include "zivudid/framework/widgets/HImeBar.h"
#include "zivudid/framework/widgets/ime/HLayoutTables.h"

// Table-driven base: the key table and the Caps Lock swaps.
class HEuropeanIme : public HImeBase {
 public:
  static constexpr int32_t kObjectId = 37;
  HEuropeanIme(HObject* parent, int32_t id, const HLayoutTable& layout);
  const char* GetResult() override { return m_szResult; }
  // Into the first free of the two result places.
  virtual void AppendChar(uint8_t ch);

  uint8_t KeyTable(uint8_t key) const { return m_abKeyTable[key]; }

 protected:
  void EmptyResult() { m_szResult[0] = m_szResult[1] = m_szResult[2] = 0; }
  void StoreKey(const HMessage& key);
  // Replaces the key by its pair's character when the map has it.
  static bool Lookup(const std::vector<SpecialKeyMap>& map, uint8_t& key);

  uint8_t m_abKeyTable[256] = {};
  std::vector<SpecialKeyMap> m_vecCapsMap;
  char m_szResult[3] = {};
  uint8_t m_nKey = 0;
  uint8_t m_nModifiers = 0;
};

// The left-Alt level and up to five dead keys.
class HISO8859_Ime : public HEuropeanIme {
 public:
  HISO8859_Ime(HObject* parent, int32_t id, const HLayoutTable& layout);
  int32_t ProcessKey(HMessage& key) override;
  void AppendChar(uint8_t ch) override;
  // True when it decided the key's result.
  virtual bool HandleAltKey(int32_t& result);
  virtual bool IsAltKeyPassedOn();
  virtual bool IsCircumflexKey(uint8_t key) { return IsDeadKey(DEAD_CIRCUMFLEX, key); }
  virtual bool IsDiaeresisKey(uint8_t key) { return IsDeadKey(DEAD_DIAERESIS, key); }
  virtual bool IsGraveKey(uint8_t key) { return IsDeadKey(DEAD_GRAVE, key); }
  virtual bool IsAcuteKey(uint8_t key) { return IsDeadKey(DEAD_ACUTE, key); }
  virtual bool IsTildeKey(uint8_t key) { return IsDeadKey(DEAD_TILDE, key); }
  virtual bool IsDeadKeyPending();
  virtual uint8_t GraveChar() { return m_pLayout->spacing[DEAD_GRAVE]; }
  virtual uint8_t AcuteChar() { return m_pLayout->spacing[DEAD_ACUTE]; }
  virtual uint8_t CircumflexChar() { return m_pLayout->spacing[DEAD_CIRCUMFLEX]; }
  virtual uint8_t DiaeresisChar() { return m_pLayout->spacing[DEAD_DIAERESIS]; }
  virtual uint8_t TildeChar() { return m_pLayout->spacing[DEAD_TILDE]; }

 protected:
  bool IsDeadKey(HDeadKind kind, uint8_t key) const;
  // The kind of the key as a dead key, tried in the order circumflex,
  // diaeresis, grave, tilde, acute; DEAD_KINDS when it is none.
  HDeadKind DeadKindOf(uint8_t key);
  uint8_t SpacingChar(HDeadKind kind);
  void ClearPending();
  // From the Alt level on, once the key is stored.
  int32_t ProcessStoredKey();

  bool m_bAltKey = false;
  bool m_bGravePending = false;
  bool m_bAcutePending = false;
  bool m_bCircumflexPending = false;
  bool m_bDiaeresisPending = false;
  bool m_bTildePending = false;
  std::vector<SpecialKeyMap> m_vecAltMap;
  std::vector<SpecialKeyMap> m_vecGraveMap;
  std::vector<SpecialKeyMap> m_vecAcuteMap;
  std::vector<SpecialKeyMap> m_vecCircumflexMap;
  std::vector<SpecialKeyMap> m_vecDiaeresisMap;
  std::vector<SpecialKeyMap> m_vecTildeMap;

 private:
  bool& Pending(HDeadKind kind);
  const std::vector<SpecialKeyMap>& Compositions(HDeadKind kind) const;
  const HLayoutTable* m_pLayout;
};

#define HAL_LAYOUT_IME(Name)                                     \
  class Name : public HISO8859_Ime {                             \
   public:                                                       \
    explicit Name(HObject* parent, int32_t id = kObjectId);      \
    const char* GetClassName() const override { return #Name; } \
  };
HAL_LAYOUT_IME(HGermanIme)
HAL_LAYOUT_IME(HSpanishIme)
HAL_LAYOUT_IME(HPortugueseIme)
HAL_LAYOUT_IME(HTurkishIme)
HAL_LAYOUT_IME(HFinnishIme)
HAL_LAYOUT_IME(HDanishIme)
HAL_LAYOUT_IME(HNorwegianIme)
HAL_LAYOUT_IME(HIcelandicIme)
#undef HAL_LAYOUT_IME

class HFrenchIme : public HISO8859_Ime {
 public:
  explicit HFrenchIme(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HFrenchIme"; }
  int32_t ProcessKey(HMessage& key) override;
};

class HItalianIme : public HISO8859_Ime {
 public:
  explicit HItalianIme(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HItalianIme"; }
  bool HandleAltKey(int32_t& result) override;
};

class HCzechIme : public HISO8859_Ime {
 public:
  explicit HCzechIme(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HCzechIme"; }
  int32_t ProcessKey(HMessage& key) override;
};

// Ordinary keys go to the widget untouched; left Alt gives the letters.
class HPolishIme : public HISO8859_Ime {
 public:
  explicit HPolishIme(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HPolishIme"; }
  int32_t ProcessKey(HMessage& key) override;
};

// No dead keys and no Alt level: left-Alt keys are swallowed.
class HRussianIme : public HEuropeanIme {
 public:
  explicit HRussianIme(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HRussianIme"; }
  int32_t ProcessKey(HMessage& key) override;
};

struct HLayoutLanguage {
  int32_t language;  // code of mail 26
  int32_t type;      // input method type
  const char* icon;
  const char* caption;
  HImeBase* (*make)(HObject* barCtrl);
};

// The row of a European language code (2..12, 14..16); Swedish types with
// the Finnish layout under its own name.
const HLayoutLanguage& LayoutLanguage(int32_t language);

HImeBase* CreateLayoutIme(int32_t language, HObject* barCtrl);
