#pragma once
// The national keyboard layouts, as data: what each key of the US-labelled
// keyboard types, what Caps Lock swaps first, the left-Alt level and the
// accents the dead keys put on the next letter. Characters are single bytes
// of the language's ISO 8859 part.
#include <cstdint>
#include <span>

// {key, character}; a lookup takes the first pair with the key.
struct SpecialKeyMap {
  uint8_t key;
  uint8_t ch;
};

// The five dead-key kinds, named after the Western accents (in Czech the
// circumflex kind is the caron and the tilde kind the ring; in Icelandic
// the tilde kind is the ring).
enum HDeadKind : int32_t { DEAD_GRAVE, DEAD_ACUTE, DEAD_CIRCUMFLEX, DEAD_DIAERESIS, DEAD_TILDE, DEAD_KINDS };

// When a key is a dead key of its kind.
enum HDeadWhen : uint8_t { DEAD_ANY, DEAD_ALT, DEAD_NO_CAPS, DEAD_CAPS };
struct HDeadKeyRule {
  uint8_t key;
  uint8_t when;
};

struct HLayoutTable {
  int32_t type;
  // Keys 0x21..0x7E type themselves unless changed or untranslated.
  bool printableIdentity;
  std::span<const SpecialKeyMap> changed;
  std::span<const uint8_t> untranslated;
  std::span<const SpecialKeyMap> caps;
  // Keyed by virtual-key codes (letters upper case).
  std::span<const SpecialKeyMap> alt;
  // Left-Alt keys that the Alt level does not know go on to the dead keys.
  std::span<const uint8_t> altPassedOn;
  // Per kind: its compositions (raw key codes), its dead keys and the
  // character it types alone (0: none).
  std::span<const SpecialKeyMap> compose[DEAD_KINDS];
  std::span<const HDeadKeyRule> deadKeys[DEAD_KINDS];
  uint8_t spacing[DEAD_KINDS];
};

enum HLayoutId : int32_t {
  LAYOUT_FRENCH,
  LAYOUT_GERMAN,
  LAYOUT_SPANISH,
  LAYOUT_ITALIAN,
  LAYOUT_PORTUGUESE,
  LAYOUT_RUSSIAN,
  LAYOUT_POLISH,
  LAYOUT_CZECH,
  LAYOUT_TURKISH,
  LAYOUT_FINNISH,
  LAYOUT_DANISH,
  LAYOUT_ICELANDIC,
  LAYOUT_NORWEGIAN,
  LAYOUT_COUNT
};

const HLayoutTable& LayoutTable(HLayoutId id);

// Czech with Caps Lock and without Shift types the capitals of its
// accented number row.
std::span<const SpecialKeyMap> CzechCapsRow();
