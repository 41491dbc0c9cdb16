// The national layouts as a user types on them: what reaches the widget for
// a run of keys, with Caps Lock as the control panel reports it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/framework/widgets/ime/HEuropeanIme.h"

namespace {
constexpr uint16_t kWithShift = 1 << 8, kWithAlt = 0x10 << 8;

// Object 10 answers the Caps Lock query and publishes its changes.
class PanelStandIn : public HObject {
 public:
  PanelStandIn() : HObject(nullptr, 10) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 0x4082 && r.param == 9) r.result = caps ? 1 : 0;
  }
  bool caps = false;
};

struct EuropeanIme : ::testing::Test {
  HObject bar{nullptr, HObject::AutoId{}};
  PanelStandIn panel;

  // What the widget ends up with: the result text for 2, the key itself
  // for 0, nothing for 1.
  std::string Type(HImeBase& ime, const std::vector<uint16_t>& keys) {
    std::string typed;
    for (uint16_t k : keys) {
      HMessage key{};
      key.mailId = 3;
      key.param = k;
      switch (ime.ProcessKey(key)) {
        case 0: typed += static_cast<char>(k & 0xFF); break;
        case 2: typed += ime.GetResult(); break;
        default: break;
      }
    }
    return typed;
  }
};

TEST_F(EuropeanIme, TypesTheNationalCharactersAndAccents) {
  const struct {
    int32_t language;
    bool caps;
    std::vector<uint16_t> keys;
    const char* typed;
  } cases[] = {
      // German: umlauts on the US punctuation keys, y and z exchanged.
      {3, false, {'\'', kWithShift | '"', 'y', 'z'}, "\xE4\xC4zy"},
      // Dead circumflex: composed, spacing before a plain letter, twice,
      // then Space alone.
      {3, false, {0x60, 'a', 0x60, 'x', 0x60, 0x60, 0x60, ' '}, "\xE2^x^^^"},
      // The acute has no spacing character: x goes through and the accent
      // still waits for the e.
      {3, false, {'=', 'x', 'e'}, "x\xE9"},
      // An accent without spacing character followed by another dead key.
      {3, false, {'=', 0x60}, "^"},
      {3, true, {'1', '['}, "!\xDC"},
      {3, false, {kWithAlt | 'Q', kWithAlt | 'W', kWithAlt | 'M'}, "@\xB5"},
      // French: Alt+7 arms the grave, q types a; 0x7E is swallowed; the
      // circumflex and diaeresis share a key that Caps Lock flips.
      {2, false, {kWithAlt | '7', 'q', 0x7E, '2', 'q'}, "\xE0\xE9" "a"},
      {2, false, {'[', 'e', '{', 'e'}, "\xEA\xEB"},
      {2, true, {'[', 'e', '{', 'e'}, "\xEB\xEA"},
      // Spanish: the diaeresis has no spacing character either.
      {4, false, {'"', 'u', '\'', 'A', kWithAlt | '4', 'n'}, "\xFC\xC1\xF1"},
      // Italian: Shift with the left Alt reaches the braces.
      {5, false, {kWithAlt | kWithShift | 0xDB, kWithAlt | 0xDB, kWithAlt | 'W'}, "{["},
      // Russian: letters become Cyrillic, digits stay; left Alt is swallowed.
      {7, false, {'q', 'Q', '1', kWithAlt | 'Q'}, "\xD9\xB9" "1"},
      {7, true, {'`', '['}, "\xA1\xC5"},
      // Polish: only left Alt translates, by the letter's case.
      {8, false, {'a', kWithAlt | 'A', kWithAlt | 'Z'}, "a\xB1\xBF"},
      {8, true, {kWithAlt | 'A', kWithAlt | 'W'}, "\xA1"},
      // Czech: the Caps Lock row without Shift, the ordinary path with it;
      // caron and acute with their own spacing characters.
      {9, true, {'2', kWithShift | '@'}, "\xCC" "2"},
      {9, false, {'+', 'c', '=', ' ', '~', 'u'}, "\xE8\xB4\xF9"},
      // Turkish: Alt keys that the Alt level does not know arm accents.
      {10, false, {kWithAlt | 0xBA, 'e', kWithAlt | 0xDB, ' ', 'i'}, "\xE9\xA8\xFD"},
      // Swedish types with the Finnish tables.
      {16, false, {';', '[', kWithAlt | 0xDD, 'n'}, "\xF6\xE5\xF1"},
      {12, false, {';', '\''}, "\xE6\xF8"},
      {14, false, {'`', 'a', '`', ' '}, "\xE5\xB0"},
      {15, false, {kWithAlt | 0xBB, 'e', ';'}, "\xE9\xF8"},
      {6, false, {'\\', 'o', ';'}, "\xF5\xE7"},
  };
  for (const auto& c : cases) {
    panel.caps = c.caps;
    std::unique_ptr<HImeBase> ime(CreateLayoutIme(c.language, &bar));
    EXPECT_EQ(ime->GetObjectId(), 37);
    EXPECT_EQ(Type(*ime, c.keys), c.typed) << "language " << c.language << " caps " << c.caps;
  }
}

TEST_F(EuropeanIme, FollowsCapsLockChanges) {
  HGermanIme ime(&bar);
  EXPECT_EQ(Type(ime, {'['}), "\xFC");
  panel.PublishMail(32, 1, 0);
  EXPECT_EQ(Type(ime, {'['}), "\xDC");
  panel.PublishMail(32, 0, 0);
  EXPECT_EQ(Type(ime, {'['}), "\xFC");
}

TEST_F(EuropeanIme, TablesHaveTheirSizesAndNoKeyTwice) {
  const struct {
    int32_t language;
    HLayoutId layout;
    int32_t type;
    int keys;
    size_t caps, alt;
  } cases[] = {{2, LAYOUT_FRENCH, 5, 91, 40, 10},     {3, LAYOUT_GERMAN, 6, 91, 36, 11},
               {4, LAYOUT_SPANISH, 7, 90, 4, 11},     {5, LAYOUT_ITALIAN, 8, 94, 0, 6},
               {6, LAYOUT_PORTUGUESE, 9, 90, 2, 8},   {7, LAYOUT_RUSSIAN, 4, 81, 14, 0},
               {8, LAYOUT_POLISH, 12, 0, 0, 20},      {9, LAYOUT_CZECH, 10, 91, 0, 0},
               {10, LAYOUT_TURKISH, 11, 93, 12, 16},  {11, LAYOUT_FINNISH, 13, 90, 6, 11},
               {12, LAYOUT_DANISH, 14, 90, 6, 10},    {14, LAYOUT_ICELANDIC, 16, 91, 6, 10},
               {15, LAYOUT_NORWEGIAN, 15, 91, 6, 9}};
  for (const auto& c : cases) {
    std::unique_ptr<HImeBase> made(CreateLayoutIme(c.language, &bar));
    auto* ime = dynamic_cast<HEuropeanIme*>(made.get());
    ASSERT_NE(ime, nullptr);
    EXPECT_EQ(ime->GetType(), c.type);
    int translated = 0;
    for (int k = 0; k < 256; ++k) translated += ime->KeyTable(static_cast<uint8_t>(k)) != 0;
    EXPECT_EQ(translated, c.keys) << c.language;
    const HLayoutTable& t = LayoutTable(c.layout);
    EXPECT_EQ(t.type, c.type);
    EXPECT_EQ(t.caps.size(), c.caps) << c.language;
    EXPECT_EQ(t.alt.size(), c.alt) << c.language;
    // The first pair with a key wins, so a second one would be dead data.
    std::vector<std::span<const SpecialKeyMap>> maps = {t.changed, t.caps, t.alt};
    maps.insert(maps.end(), std::begin(t.compose), std::end(t.compose));
    for (auto map : maps) {
      std::set<uint8_t> keys;
      for (const SpecialKeyMap& p : map) EXPECT_TRUE(keys.insert(p.key).second) << c.language << " key " << int{p.key};
    }
  }
}

}  // namespace
