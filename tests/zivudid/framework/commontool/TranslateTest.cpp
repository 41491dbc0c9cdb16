/*
 * Exercises the text lookup behind translation, from the hash table up to the loaded language,
 * then the large buffer and the clipboard. A dictionary is a run of zero-terminated keys and
 * values; once loaded, Translate finds a text by content and remembers the result by the address
 * it was asked with. Language and cache are shared by the whole process, so the translation tests
 * start with a guard that unloads them. The clipboard is shared too, and its steps build on each
 * other.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <string>

#include "support/TempRoot.h"
#include "zivudid/framework/commontool/HClipboard.h"
#include "zivudid/framework/commontool/HStringHashTable.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

// Builds a dictionary image in memory: {"Yes", "Oui"} becomes the 8 bytes Yes, zero, Oui, zero.
std::string Pairs(std::initializer_list<std::pair<std::string, std::string>> pairs) {
  std::string s;
  for (const auto& [k, v] : pairs) {
    s += k;
    s += '\0';
    s += v;
    s += '\0';
  }
  return s;
}

// Unloads in the destructor, so a failed ASSERT that returns early still leaves no language behind
// for the next test.
struct LanguageReset {
  ~LanguageReset() { UnloadLanguage(); }
};

TEST(HashTable, SizesAndKeys) {
  HStringHashTable t;
  EXPECT_EQ(t.Find("x"), nullptr);  // never initialised
  // The counts straddle a step: 7299 gives 10949 slots, one more gives 21911, and 0 still gets a
  // usable table.
  ASSERT_TRUE(t.Init(7299));
  EXPECT_EQ(t.Size(), 10949u);
  ASSERT_TRUE(t.Init(7300));
  EXPECT_EQ(t.Size(), 21911u);
  ASSERT_TRUE(t.Init(0));
  EXPECT_EQ(t.Size(), 10949u);
  static const char one[] = "one", two[] = "two";
  t.Insert("Key", one);
  t.Insert("Key", two);
  t.Insert("key", two);
  // Compares addresses, not text: the table hands back the pointer it was given, and the second
  // insert of "Key" did not replace the first.
  EXPECT_EQ(t.Find("Key"), one);
  EXPECT_EQ(t.Find("key"), two);
  EXPECT_EQ(t.Find("KEY"), nullptr);
  EXPECT_NE(HStringHashTable::Hash("a", 0), HStringHashTable::Hash("a", 1));
  EXPECT_EQ(HStringHashTable::Hash("", 0), 0x7FED7FEDu);
}

TEST(HashTable, FullTableStoresNothingMore) {
  HStringHashTable t;
  ASSERT_TRUE(t.Init(1));
  static const char v[] = "v";
  // At least ten inserts find no free slot; they and the later search for an absent key must still
  // end.
  for (uint32_t i = 0; i < t.Size() + 10; ++i) t.Insert(("k" + std::to_string(i)).c_str(), v);
  EXPECT_EQ(t.Find("k5"), v);
  EXPECT_EQ(t.Find("absent"), nullptr);
}

TEST(Translate, ByContentCachedByAddress) {
  LanguageReset reset;
  EXPECT_EQ(Translate(nullptr), nullptr);
  static const char hello[] = "Hello";
  EXPECT_EQ(Translate(hello), hello);  // nothing loaded
  static const std::string file = Pairs({{"Hello", "Bonjour"}, {"Hello", "Salut"}, {"Cat", "Chat"}}) + "Dangling";
  LoadDictionary(file.data(), static_cast<int64_t>(file.size()));
  EXPECT_STREQ(Translate(hello), "Bonjour");  // the first translation wins
  char other[] = "Hello";  // same content, another address
  EXPECT_STREQ(Translate(other), "Bonjour");
  static const char missing[] = "Dog";
  EXPECT_EQ(Translate(missing), missing);
  // One entry each for the addresses of hello and other, though their text is equal.
  EXPECT_EQ(TranslationCacheCount(), 2);
  EXPECT_EQ(Translate(missing), missing);
  EXPECT_EQ(TranslationCacheCount(), 2);  // untranslated texts are not cached
  static const char dangling[] = "Dangling";
  EXPECT_EQ(Translate(dangling), dangling);  // an odd zero count: no pair
}

// One buffer that holds one text, then another: each gets its own
// translation, whatever the cache remembers of the address.
TEST(Translate, AReusedBufferIsTranslatedByWhatItHoldsNow) {
  LanguageReset reset;
  static const std::string file = Pairs({{"Yes", "Oui"}, {"No", "Non"}});
  LoadDictionary(file.data(), static_cast<int64_t>(file.size()));
  char buffer[16];
  struct Step {
    const char* text;
    const char* shown;  // none: the text itself
  } steps[] = {{"Yes", "Oui"}, {"No", "Non"}, {"Maybe", nullptr}, {"Yes", "Oui"}, {"No", "Non"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    std::strcpy(buffer, s.text);
    const char* got = Translate(buffer);
    if (s.shown) {
      EXPECT_STREQ(got, s.shown);
    } else {
      // Pointer equality: an untranslated text comes back as the caller's own buffer.
      EXPECT_EQ(got, buffer);
    }
  }
}

TEST(Translate, ReloadingReplacesTranslations) {
  LanguageReset reset;
  TempRoot root;
  root.WriteFile("D:\\lang\\fr.lng", Pairs({{"Yes", "Oui"}, {"No", "Non"}}));
  root.WriteFile("D:\\lang\\de.lng", Pairs({{"Yes", "Ja"}}));
  static const char yes[] = "Yes";
  ASSERT_TRUE(LoadLanguageFile("D:\\lang\\fr.lng"));
  EXPECT_STREQ(Translate(yes), "Oui");
  ASSERT_TRUE(LoadLanguageFile("D:\\lang\\de.lng"));
  // The address of yes was already cached with "Oui", so loading must also drop remembered
  // results.
  EXPECT_STREQ(Translate(yes), "Ja");
  EXPECT_FALSE(LoadLanguageFile("D:\\lang\\missing.lng"));
  EXPECT_STREQ(Translate(yes), "Ja");  // a failed load keeps the current language
}

TEST(Translate, CacheOverflowStillTranslates) {
  LanguageReset reset;
  // 12289 translated texts sharing low address bits: heads and overflow fill.
  std::string file;
  for (int i = 0; i < 13000; ++i) file += Pairs({{"t" + std::to_string(i), "u" + std::to_string(i)}});
  LoadDictionary(file.data(), static_cast<int64_t>(file.size()));
  // All keys are in place before the first lookup, because a growing vector could move the strings
  // and change the addresses the cache works by.
  std::vector<std::string> keys;
  for (int i = 0; i < 13000; ++i) keys.push_back("t" + std::to_string(i));
  for (int i = 0; i < 13000; ++i) ASSERT_EQ(std::string(Translate(keys[static_cast<size_t>(i)].c_str())), "u" + std::to_string(i));
  // 13000 texts against 12288 places: at least 712 are translated without being cached.
  EXPECT_LE(TranslationCacheCount(), 4096 + 8192);
  EXPECT_STREQ(Translate(keys[12999].c_str()), "u12999");
}

TEST(LargeBuffer, AllocAndFree) {
  HLargeBuffer b;
  ASSERT_NE(AllocBuffer(b, 1024), nullptr);
  EXPECT_EQ(b.inUse, 0);
  FreeBuffer(b);
  EXPECT_EQ(b.data, nullptr);
  FreeBuffer2(b);
}

TEST(Clipboard, CopyAndPasteByTag) {
  HClipboard& c = HClipboard::GetInstance();
  HStorableText text("hello");
  ASSERT_TRUE(c.Copy(text));
  HStorableText pasted;
  ASSERT_TRUE(c.Paste(pasted));
  EXPECT_EQ(pasted.GetText(), "hello");
  class Picture : public HStorable {
   public:
    Picture() : HStorable("DIB") {}
  } picture;
  // The tags differ, so the paste is refused and the target is left empty.
  EXPECT_FALSE(c.Paste(picture));
  EXPECT_EQ(picture.GetSize(), 0u);
  HStorableText empty;
  // A refused copy still clears the "hello" held before.
  EXPECT_FALSE(c.Copy(empty));
  EXPECT_EQ(c.Size(), 0u);
  EXPECT_FALSE(c.Paste(pasted));  // the clipboard is empty now; the item empties too
  EXPECT_EQ(pasted.GetSize(), 0u);
}

}  // namespace
