#include "zivudid/framework/widgets/ime/HEuropeanIme.h"

namespace {

constexpr uint8_t kShiftBit = 0x01, kLeftAltBit = 0x10;
constexpr uint8_t kSpace = 0x20;

std::vector<SpecialKeyMap> Copy(std::span<const SpecialKeyMap> from) { return {from.begin(), from.end()}; }

template <class Ime>
HImeBase* Make(HObject* barCtrl) {
  return new Ime(barCtrl);
}

constexpr HLayoutLanguage kLanguages[] = {
    {2, 5, "IconInputFrench", "French", &Make<HFrenchIme>},
    {3, 6, "IconInputGerman", "German", &Make<HGermanIme>},
    {4, 7, "IconInputSpanish", "Spanish", &Make<HSpanishIme>},
    {5, 8, "IconInputItalian", "Italian", &Make<HItalianIme>},
    {6, 9, "IconInputPortuguese", "Portuguese", &Make<HPortugueseIme>},
    {7, 4, "IconInputRussian", "Russian", &Make<HRussianIme>},
    {8, 12, "IconInputPolish", "Polish", &Make<HPolishIme>},
    {9, 10, "IconInputCzech", "Czech", &Make<HCzechIme>},
    {10, 11, "IconInputTurkish", "Turkish", &Make<HTurkishIme>},
    {11, 13, "IconInputFinnish", "Finnish", &Make<HFinnishIme>},
    {12, 14, "IconInputDanish", "Danish", &Make<HDanishIme>},
    {14, 16, "IconInputIcelandic", "Icelandic", &Make<HIcelandicIme>},
    {15, 15, "IconInputNorwegian", "Norwegian", &Make<HNorwegianIme>},
    {16, 13, "IconInputSwedish", "Swedish", &Make<HFinnishIme>},
};

}  // namespace

const HLayoutLanguage& LayoutLanguage(int32_t language) {
  for (const HLayoutLanguage& row : kLanguages)
    if (row.language == language) return row;
  return kLanguages[0];
}

HImeBase* CreateLayoutIme(int32_t language, HObject* barCtrl) { return LayoutLanguage(language).make(barCtrl); }

// ------------------------------------------------------------- table base

HEuropeanIme::HEuropeanIme(HObject* parent, int32_t id, const HLayoutTable& layout)
    : HImeBase(parent, id), m_vecCapsMap(Copy(layout.caps)) {
  m_nType = layout.type;
  if (layout.printableIdentity)
    for (int32_t key = 0x21; key <= 0x7E; ++key) m_abKeyTable[key] = static_cast<uint8_t>(key);
  for (const SpecialKeyMap& pair : layout.changed) m_abKeyTable[pair.key] = pair.ch;
  for (uint8_t key : layout.untranslated) m_abKeyTable[key] = 0;
  FollowCapsLock();
}

void HEuropeanIme::AppendChar(uint8_t ch) {
  char& place = m_szResult[0] ? m_szResult[1] : m_szResult[0];
  place = static_cast<char>(ch);
}

void HEuropeanIme::StoreKey(const HMessage& key) {
  m_nKey = static_cast<uint8_t>(key.param & 0xFF);
  m_nModifiers = static_cast<uint8_t>((key.param >> 8) & 0xFF);
}

bool HEuropeanIme::Lookup(const std::vector<SpecialKeyMap>& map, uint8_t& key) {
  for (const SpecialKeyMap& pair : map) {
    if (pair.key != key) continue;
    key = pair.ch;
    return true;
  }
  return false;
}

// ----------------------------------------------------- Alt and dead keys

HISO8859_Ime::HISO8859_Ime(HObject* parent, int32_t id, const HLayoutTable& layout)
    : HEuropeanIme(parent, id, layout),
      m_vecAltMap(Copy(layout.alt)),
      m_vecGraveMap(Copy(layout.compose[DEAD_GRAVE])),
      m_vecAcuteMap(Copy(layout.compose[DEAD_ACUTE])),
      m_vecCircumflexMap(Copy(layout.compose[DEAD_CIRCUMFLEX])),
      m_vecDiaeresisMap(Copy(layout.compose[DEAD_DIAERESIS])),
      m_vecTildeMap(Copy(layout.compose[DEAD_TILDE])),
      m_pLayout(&layout) {}

void HISO8859_Ime::AppendChar(uint8_t ch) {
  HEuropeanIme::AppendChar(ch);
  if (m_szResult[1]) ClearPending();
}

bool& HISO8859_Ime::Pending(HDeadKind kind) {
  switch (kind) {
    case DEAD_GRAVE: return m_bGravePending;
    case DEAD_ACUTE: return m_bAcutePending;
    case DEAD_CIRCUMFLEX: return m_bCircumflexPending;
    case DEAD_DIAERESIS: return m_bDiaeresisPending;
    default: return m_bTildePending;
  }
}

const std::vector<SpecialKeyMap>& HISO8859_Ime::Compositions(HDeadKind kind) const {
  switch (kind) {
    case DEAD_GRAVE: return m_vecGraveMap;
    case DEAD_ACUTE: return m_vecAcuteMap;
    case DEAD_CIRCUMFLEX: return m_vecCircumflexMap;
    case DEAD_DIAERESIS: return m_vecDiaeresisMap;
    default: return m_vecTildeMap;
  }
}

uint8_t HISO8859_Ime::SpacingChar(HDeadKind kind) {
  switch (kind) {
    case DEAD_GRAVE: return GraveChar();
    case DEAD_ACUTE: return AcuteChar();
    case DEAD_CIRCUMFLEX: return CircumflexChar();
    case DEAD_DIAERESIS: return DiaeresisChar();
    default: return TildeChar();
  }
}

void HISO8859_Ime::ClearPending() {
  m_bGravePending = m_bAcutePending = m_bCircumflexPending = m_bDiaeresisPending = m_bTildePending = false;
}

bool HISO8859_Ime::IsDeadKeyPending() {
  return m_bGravePending || m_bAcutePending || m_bCircumflexPending || m_bDiaeresisPending || m_bTildePending;
}

bool HISO8859_Ime::IsAltKeyPassedOn() {
  for (uint8_t key : m_pLayout->altPassedOn)
    if (key == m_nKey) return true;
  return false;
}

bool HISO8859_Ime::IsDeadKey(HDeadKind kind, uint8_t key) const {
  for (const HDeadKeyRule& rule : m_pLayout->deadKeys[kind]) {
    if (rule.key != key) continue;
    switch (rule.when) {
      case DEAD_ALT: return m_bAltKey;
      case DEAD_NO_CAPS: return !m_bCapsLock;
      case DEAD_CAPS: return m_bCapsLock;
      default: return true;
    }
  }
  return false;
}

HDeadKind HISO8859_Ime::DeadKindOf(uint8_t key) {
  if (IsCircumflexKey(key)) return DEAD_CIRCUMFLEX;
  if (IsDiaeresisKey(key)) return DEAD_DIAERESIS;
  if (IsGraveKey(key)) return DEAD_GRAVE;
  if (IsTildeKey(key)) return DEAD_TILDE;
  if (IsAcuteKey(key)) return DEAD_ACUTE;
  return DEAD_KINDS;
}

bool HISO8859_Ime::HandleAltKey(int32_t& result) {
  uint8_t ch = m_nKey;
  if (Lookup(m_vecAltMap, ch)) {
    AppendChar(ch);
    result = 2;
    return true;
  }
  if (IsAltKeyPassedOn()) return false;
  result = 1;
  return true;
}

int32_t HISO8859_Ime::ProcessKey(HMessage& key) {
  if (!IsDeadKeyPending()) EmptyResult();
  StoreKey(key);
  m_bAltKey = (m_nModifiers & kLeftAltBit) != 0;
  return ProcessStoredKey();
}

int32_t HISO8859_Ime::ProcessStoredKey() {
  int32_t result = 0;
  if (m_bAltKey && HandleAltKey(result)) return result;
  if (IsDeadKeyPending()) {
    HDeadKind pending = DEAD_CIRCUMFLEX;
    for (HDeadKind kind : {DEAD_CIRCUMFLEX, DEAD_DIAERESIS, DEAD_GRAVE, DEAD_ACUTE, DEAD_TILDE}) {
      if (!Pending(kind)) continue;
      pending = kind;
      break;
    }
    m_szResult[0] = static_cast<char>(SpacingChar(pending));
    uint8_t composed = m_nKey;
    if (Lookup(Compositions(pending), composed)) {
      m_szResult[0] = static_cast<char>(composed);
      ClearPending();
      return 2;
    }
    if (const HDeadKind again = DeadKindOf(m_nKey); again != DEAD_KINDS) {
      // Into the first free place, so that an accent without a spacing
      // character before it does not leave the result empty.
      AppendChar(SpacingChar(again));
      ClearPending();
      return 2;
    }
    if (m_nKey == kSpace) {
      ClearPending();
      return 2;
    }
  }
  if (const HDeadKind kind = DeadKindOf(m_nKey); kind != DEAD_KINDS) {
    Pending(kind) = true;
    return 1;
  }
  if (m_bCapsLock) Lookup(m_vecCapsMap, m_nKey);
  const uint8_t ch = m_abKeyTable[m_nKey];
  if (!ch) return 0;
  AppendChar(ch);
  return 2;
}

// ------------------------------------------------------------- languages

#define HAL_LAYOUT_IME_CTOR(Name, Layout) \
  Name::Name(HObject* parent, int32_t id) : HISO8859_Ime(parent, id, LayoutTable(Layout)) {}
HAL_LAYOUT_IME_CTOR(HGermanIme, LAYOUT_GERMAN)
HAL_LAYOUT_IME_CTOR(HSpanishIme, LAYOUT_SPANISH)
HAL_LAYOUT_IME_CTOR(HPortugueseIme, LAYOUT_PORTUGUESE)
HAL_LAYOUT_IME_CTOR(HTurkishIme, LAYOUT_TURKISH)
HAL_LAYOUT_IME_CTOR(HFinnishIme, LAYOUT_FINNISH)
HAL_LAYOUT_IME_CTOR(HDanishIme, LAYOUT_DANISH)
HAL_LAYOUT_IME_CTOR(HNorwegianIme, LAYOUT_NORWEGIAN)
HAL_LAYOUT_IME_CTOR(HIcelandicIme, LAYOUT_ICELANDIC)
HAL_LAYOUT_IME_CTOR(HFrenchIme, LAYOUT_FRENCH)
HAL_LAYOUT_IME_CTOR(HItalianIme, LAYOUT_ITALIAN)
HAL_LAYOUT_IME_CTOR(HCzechIme, LAYOUT_CZECH)
HAL_LAYOUT_IME_CTOR(HPolishIme, LAYOUT_POLISH)
#undef HAL_LAYOUT_IME_CTOR

int32_t HFrenchIme::ProcessKey(HMessage& key) {
  StoreKey(key);
  if (m_nKey == 0x7E) return 1;
  return HISO8859_Ime::ProcessKey(key);
}

bool HItalianIme::HandleAltKey(int32_t& result) {
  if (m_nModifiers & kShiftBit) {
    for (const SpecialKeyMap& pair : {SpecialKeyMap{0xDB, 0x7B}, SpecialKeyMap{0xDD, 0x7D}}) {
      if (pair.key != m_nKey) continue;
      AppendChar(pair.ch);
      result = 2;
      return true;
    }
  }
  return HISO8859_Ime::HandleAltKey(result);
}

int32_t HCzechIme::ProcessKey(HMessage& key) {
  StoreKey(key);
  m_bAltKey = (m_nModifiers & kLeftAltBit) != 0;
  if (m_bCapsLock && !m_bAltKey && m_nModifiers != kShiftBit) {
    for (const SpecialKeyMap& pair : CzechCapsRow()) {
      if (pair.key != m_nKey) continue;
      ClearPending();
      EmptyResult();
      AppendChar(pair.ch);
      return 2;
    }
  }
  return HISO8859_Ime::ProcessKey(key);
}

int32_t HPolishIme::ProcessKey(HMessage& key) {
  StoreKey(key);
  m_bAltKey = (m_nModifiers & kLeftAltBit) != 0;
  EmptyResult();
  if (!m_bAltKey) return 0;
  // The upper-case virtual-key code of a letter becomes the letter typed.
  if (!m_bCapsLock) m_nKey = static_cast<uint8_t>(m_nKey + 32);
  int32_t result = 1;
  HandleAltKey(result);
  return result;
}

HRussianIme::HRussianIme(HObject* parent, int32_t id) : HEuropeanIme(parent, id, LayoutTable(LAYOUT_RUSSIAN)) {}

int32_t HRussianIme::ProcessKey(HMessage& key) {
  if ((key.param >> 8) & kLeftAltBit) return 1;
  EmptyResult();
  StoreKey(key);
  if (m_bCapsLock) Lookup(m_vecCapsMap, m_nKey);
  const uint8_t ch = m_abKeyTable[m_nKey];
  if (!ch) return 0;
  m_szResult[0] = static_cast<char>(ch);
  return 2;
}
