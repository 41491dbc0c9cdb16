// The dictionaries as the build generates them, read the way start-up
// reads them: through the static data registry and the container check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "support/TaggedElement.h"
#include "support/TempRoot.h"
#include "zivudid/component/Maintenance/HSystemDataRegistry.h"
#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "ImeStandIns.h"
#include "zivudid/framework/widgets/ime/HChnVocabularyFinder.h"
#include "zivudid/framework/widgets/ime/HPinYinInput.h"
#include "zivudid/framework/widgets/ime/HPinYinTool.h"
#include "zivudid/framework/widgets/ime/HZiXingInput.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
std::string Element(uint32_t tag, const std::string& value) { return TaggedElement(tag, value); }
std::string Checksum(uint32_t sum) {
  uint8_t b[4];
  PutBE32(b, sum);
  return std::string(reinterpret_cast<char*>(b), 4);
}

// Whether the engine lists the word among its first candidates for the code.
bool OffersAmongFirst(HChineseInput& engine, const char* code, const std::string& word, size_t within) {
  // The order matters: the code is set, then split, then searched, and the search fills the
  // candidates read below.
  engine.SetCode(code);
  engine.SplitCode();
  engine.Search();
  const HWordList& c = engine.m_vecCandidates;
  // The window is cut to the list's size, so a short or empty list gives false instead of an
  // iterator past the end.
  const auto end = c.begin() + static_cast<std::ptrdiff_t>(std::min(within, c.size()));
  return std::find(c.begin(), end, word) != end;
}

struct SystemDictionary : ::testing::Test {
  // The registry is one instance shared by the whole process, so it is emptied here, or the next
  // test would find this one's ids. This body runs before the member root is destroyed.
  ~SystemDictionary() override { HSystemDataManager::Instance().Clear(); }
  // A file the build generated, copied into the drive tree; its system
  // path, or empty when the build made none.
  std::string CopyBuilt(const char* name) {
    const std::string built = std::string(HALCYRA_BINARY_DIR) + "/root/C/Corbanite/res/ime/" + name;
    std::ifstream in(built, std::ios::binary);
    if (!in) return {};
    const std::string path = std::string("C:\\res\\") + name;
    root.WriteFile(path, std::string(std::istreambuf_iterator<char>(in), {}));
    return path;
  }
  // ... and registered as start-up registers it.
  bool RegisterBuilt(const char* name, int32_t id) {
    const std::string path = CopyBuilt(name);
    if (path.empty()) return false;
    HSystemDataManager::Instance().Register(id, &CreateFileDataLoader, path.c_str());
    // Registering alone does not prove the file good; asking for its data does. A container that
    // fails its check gives null, as bad.dat does in the first test.
    return HSystemDataManager::Instance().GetData(id) != nullptr;
  }
  // The generated pinyin map, named by the configuration.
  bool UseBuiltMap() {
    std::ifstream in(std::string(HALCYRA_BINARY_DIR) + "/root/C/Corbanite/res/ime/PinYinMap.txt", std::ios::binary);
    // A file that did not open yields no characters, so an empty map is configured and the result
    // is false. The buffer iterators leave the stream's state flags alone, so reaching the end of
    // a good file does not turn the result false.
    ConfigurePinYinMap(root, std::string(std::istreambuf_iterator<char>(in), {}));
    return static_cast<bool>(in);
  }
  TempRoot root;
};
}  // namespace

TEST_F(SystemDictionary, ContainerGivesItsPayloadOnlyWhenIntact) {
  const std::string payload = "0123456789ABCDEF";
  uint32_t sum = 0;
  // The stored sum is the plain total of the payload bytes: the ten digits give 525 and A to F
  // give 405, so 930, written big-endian as 00 00 03 A2.
  for (unsigned char c : payload) sum += c;
  const std::string good = Element(1, "PYD") + Element(4, "1.0") + Element(6, Checksum(sum)) + Element(7, payload);
  // Expected codes: 0 for a file that passes, 11 for a stored sum that differs (931 against 930)
  // and 12 for a broken element structure. The last row holds a complete payload and still gives
  // 12, so bytes after it count too.
  const struct {
    std::string bytes;
    int32_t result;
  } cases[] = {
      {good, 0},
      {Element(1, "PYD") + Element(6, Checksum(sum + 1)) + Element(7, payload), 11},
      {Element(6, Checksum(0)) + Element(7, "damaged payload"), 0},  // no sum stored: not compared
      {good.substr(0, good.size() - 3), 12},                       // cut short
      {Element(7, payload) + std::string("\xFF\xFF\xFF\xFF", 4), 12},
  };
  HBufferUpdateFileChecker checker;
  for (const auto& c : cases) {
    root.WriteFile("C:\\data\\f.dat", c.bytes);
    EXPECT_EQ(checker.CheckContent("C:\\data\\f.dat"), c.result);
  }
  EXPECT_EQ(checker.CheckContent("C:\\data\\missing.dat"), 7);

  root.WriteFile("C:\\data\\good.dat", good);
  root.WriteFile("C:\\data\\bad.dat", cases[1].bytes);
  HSystemDataManager& registry = HSystemDataManager::Instance();
  registry.Register(kPinYinDictDataId, &CreateFileDataLoader, "C:\\data\\good.dat");
  registry.Register(kWuBiDictDataId, &CreateFileDataLoader, "C:\\data\\bad.dat");
  ASSERT_NE(registry.GetData(kPinYinDictDataId), nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(registry.GetData(kPinYinDictDataId)), 16), payload);
  EXPECT_EQ(registry.GetSize(kPinYinDictDataId), 16);
  EXPECT_EQ(registry.GetData(kWuBiDictDataId), nullptr);
  // The refused file still reports a size, that of the whole container and not of the payload. A
  // positive size is therefore no sign of usable data; GetData has to be checked.
  EXPECT_EQ(registry.GetSize(kWuBiDictDataId), static_cast<int32_t>(cases[1].bytes.size()));
  // An id that was not registered answers -1.
  EXPECT_EQ(registry.GetSize(1), -1);
}

TEST_F(SystemDictionary, GeneratedPinYinDictionaryOffersNihao) {
  ASSERT_TRUE(RegisterBuilt("PinYin.dat", kPinYinDictDataId));
  SetPinYinDictData(HSystemDataManager::Instance().GetData(kPinYinDictDataId),
                    HSystemDataManager::Instance().GetSize(kPinYinDictDataId));
  // The engine is made after the image is installed, and m_bDataReady tells whether it found one.
  HPinYinInput engine;
  ASSERT_TRUE(engine.m_bDataReady);
  const struct {
    const char* code;
    const char* word;
    size_t within;
  } cases[] = {
      {"nihao", "\xC4\xE3\xBA\xC3", 5},  // 你好
      // Initials list the lines in code order: ni comes after na and ne.
      {"nh", "\xC4\xE3\xBA\xC3", 200},
      {"zhongguo", "\xD6\xD0\xB9\xFA", 5},  // 中国
      {"xi'an", "\xCE\xF7\xB0\xB2", 5},     // 西安
  };
  for (const auto& c : cases) EXPECT_TRUE(OffersAmongFirst(engine, c.code, c.word, c.within)) << c.code;
  // The image comes from the registry, which the fixture's destructor clears, so the pointer is
  // taken back first.
  SetPinYinDictData(nullptr, 0);
}

TEST_F(SystemDictionary, GeneratedWuBiDictionaryOffersCharactersAndWords) {
  ASSERT_TRUE(RegisterBuilt("WuBi.dat", kWuBiDictDataId));
  SetWuBiDictData(HSystemDataManager::Instance().GetData(kWuBiDictDataId),
                  HSystemDataManager::Instance().GetSize(kWuBiDictDataId));
  HWuBiInput engine;
  ASSERT_TRUE(engine.m_bDataReady);
  const struct {
    const char* code;
    const char* first;
  } cases[] = {
      {"wqiy", "\xC4\xE3"},          // 你, its full code
      {"wq", "\xC4\xE3"},            // and its short one
      {"khlg", "\xD6\xD0\xB9\xFA"},  // 中国
      {"a", "\xB9\xA4"},             // 工
  };
  // A window of 1 demands first place, which is stricter than the 5 used for full pinyin codes.
  for (const auto& c : cases) EXPECT_TRUE(OffersAmongFirst(engine, c.code, c.first, 1)) << c.code;
  SetWuBiDictData(nullptr, 0);
}

TEST_F(SystemDictionary, GeneratedPinYinMapConvertsNames) {
  ASSERT_TRUE(UseBuiltMap());
  // Load comes after UseBuiltMap because the configuration names the map file.
  HPinYinTool::Load();
  char out[64];
  HPinYinTool::ToFirstPinyin("\xD5\xC5\xC8\xFD", out, sizeof(out));  // 张三
  EXPECT_STREQ(out, "zhangsan");
  EXPECT_TRUE(HPinYinTool::IsChineseText("\xC4\xE3\xBA\xC3"));
  HPinYinTool::Unload();
  HEnvironmentConfig::Instance().Reset();
}

TEST_F(SystemDictionary, GeneratedDictionaryAndMapCutChineseTextIntoWords) {
  ASSERT_TRUE(RegisterBuilt("PinYin.dat", kPinYinDictDataId));
  ASSERT_TRUE(UseBuiltMap());
  {
    // The inner block ends the map's scope before the configuration naming its file is reset.
    PinYinMapScope map;
    HVocabularyFinder::SetDictionaryImage(HSystemDataManager::Instance().GetData(kPinYinDictDataId),
                                          HSystemDataManager::Instance().GetSize(kPinYinDictDataId));
    InstallChineseWordFinder();
    // 我们是中国人: the dictionary knows 我们 and 是中国人.
    const char* text = "\xCE\xD2\xC3\xC7\xCA\xC7\xD6\xD0\xB9\xFA\xC8\xCB";
    // Positions count characters, not bytes: the 12 bytes are 6 characters. The end is exclusive,
    // so position 1 falls in 0 to 2 and position 4 in 2 to 6.
    const struct {
      int32_t pos, start, end;
    } cases[] = {{1, 0, 2}, {4, 2, 6}};
    for (const auto& c : cases) {
      int32_t start = -1, end = -1;
      HVocabularyFinder::Instance().FindWord(text, c.pos, nullptr, start, end);
      EXPECT_EQ(std::make_pair(start, end), std::make_pair(c.start, c.end)) << c.pos;
    }
    HVocabularyFinder::SetDictionaryImage(nullptr, 0);
    HVocabularyFinder::SetChineseStrategyMaker(nullptr);
  }
  HEnvironmentConfig::Instance().Reset();
}
