#pragma once
// The dictionaries that learn from the user: an index file and a data file
// each, kept in memory while their input method runs and written back when
// it is destroyed.
#include <cstdint>
#include <string>
#include <vector>

class HUserDict {
 public:
  HUserDict(const char* indexPath, const char* dictPath);
  virtual ~HUserDict() = default;
  HUserDict(const HUserDict&) = delete;
  HUserDict& operator=(const HUserDict&) = delete;

  virtual void Load() = 0;
  virtual int32_t FindPosition(const char* key) = 0;
  virtual void SaveIndex() = 0;
  virtual void SaveData() = 0;

  void Save();
  void SetSaveEnabled(bool enabled) { m_bSaveEnabled = enabled; }
  bool IsValid() const { return m_bValid; }

 protected:
  // The whole file, created empty when missing; false when it exists but
  // cannot be read (then nothing may be written over it).
  bool ReadOrCreate(const std::string& path, std::vector<uint8_t>& bytes);
  // Written to a temporary beside it and put in its place in one step.
  static bool ReplaceWith(const std::string& path, const std::vector<uint8_t>& bytes);
  static void EnsureFolder(const std::string& path);

  std::string m_strIndexPath;
  std::string m_strDictPath;
  bool m_bValid = false;
  bool m_bSaveEnabled = true;
  // Cleared when a file could not be read, so learning never overwrites it.
  bool m_bFilesReadable = true;
};

class HUserCnDict : public HUserDict {
 public:
  struct DictIndex {
    char szKey[36] = {};
    int32_t nPos = 0;
  };
  struct DictUint {
    char szText[32] = {};
    int32_t nNext = 0;
  };
  static constexpr int32_t kIndexRecordSize = 40;
  static constexpr int32_t kUnitRecordSize = 36;

  HUserCnDict(const char* indexPath, const char* dictPath);
  ~HUserCnDict() override;

  void Load() override;
  int32_t FindPosition(const char* key) override;
  void SaveIndex() override;
  void SaveData() override;
  void AddWord(const char* key, const char* phrase);
  int32_t CountChars(int32_t unit) const;
  // The units of a chain in order; a link out of range or back into the
  // chain ends it.
  std::vector<int32_t> ChainOf(int32_t head) const;

  int32_t m_nIndexSize = 0;
  int32_t m_nItemSize = 0;
  int32_t m_nSavedIndexSize = 0;
  std::vector<DictIndex> m_vecIndex;
  std::vector<DictUint*> m_vecUnits;
  std::vector<int32_t> m_vecDirtyUnits;

 private:
  void InsertIndex(const char* key, int32_t position);
  void AppendUnit(const char* phrase, int32_t next, int32_t number);
  void PromoteWord(const char* phrase, int32_t position);
  std::string BuildChainText(const std::vector<int32_t>& chain, const char* phrase) const;
};

// The English word list: prepared outside, installed as an index of
// two-letter keys and a text of entries "word, space, 16-bit use counter";
// only the counters change.
class HUserEnDict : public HUserDict {
 public:
  struct DictIndex {
    char szKey[4] = {};
    int32_t nPos = 0;
  };

  HUserEnDict(const char* indexPath, const char* dictPath);
  ~HUserEnDict() override = default;

  void Load() override;
  int32_t FindPosition(const char* text) override;
  void SaveIndex() override {}
  void SaveData() override;
  // counter: the offset in the text of a counter's first byte.
  void IncreaseUse(int32_t counter);
  uint16_t UseOf(int32_t counter) const;
  const char* GetData() const { return m_pData.empty() ? nullptr : m_pData.data(); }

  int32_t m_nIndexSize = 0;
  int32_t m_nDataSize = 0;
  std::vector<DictIndex> m_vecIndex;
  // The text and one space behind it; empty until loaded.
  std::vector<char> m_pData;
  std::vector<int32_t> m_vecDirtyCounters;
};
