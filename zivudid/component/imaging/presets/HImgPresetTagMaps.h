#pragma once
// Field maps of the two flat records an exam image preset keeps: the exam
// mode's values (block A of a preset record) and a probe's (block B). Each
// field has a tag, the number a preset file stores it under, so a file is
// read by tags whatever order its fields come in; arrays of sub-records map
// their elements with a map of their own. Application thread only: lookups
// move a map's cursor.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One item of a map. The name only describes it: lookups use the tag.
class HTagItemMap {
 public:
  enum Kind : int32_t { kCommon = 1, kUnit = 2, kArray = 3 };
  static constexpr size_t kNameBytes = 20;

  HTagItemMap(uint32_t tag, const char* name, int32_t kind);
  virtual ~HTagItemMap() = default;
  HTagItemMap(const HTagItemMap&) = delete;
  HTagItemMap& operator=(const HTagItemMap&) = delete;

  int32_t GetKind() const { return m_kind; }
  uint32_t GetTag() const { return m_tag; }
  // A name of 20 characters or more fills the field without a NUL.
  const std::array<char, kNameBytes>& GetName() const { return m_name; }

 private:
  int32_t m_kind;
  uint32_t m_tag;
  std::array<char, kNameBytes> m_name{};
};

// A plain field: its byte offset in its record and its width in bytes, and
// the value a reset record holds there (real: stored as an IEEE float).
class HTagCommonMap : public HTagItemMap {
 public:
  HTagCommonMap(uint32_t tag, int32_t offset, int32_t width, const char* name, double reset = 0, bool real = false)
      : HTagCommonMap(tag, offset, width, name, kCommon) {
    m_reset = reset;
    m_real = real;
  }
  int32_t GetOffset() const { return m_offset; }
  int32_t GetWidth() const { return m_width; }
  double GetResetValue() const { return m_reset; }
  bool IsReal() const { return m_real; }

 protected:
  HTagCommonMap(uint32_t tag, int32_t offset, int32_t width, const char* name, int32_t kind)
      : HTagItemMap(tag, name, kind), m_offset(offset), m_width(width) {}

 private:
  int32_t m_offset;
  int32_t m_width;
  double m_reset = 0;
  bool m_real = false;
};

class HTagUnitMap;

// An array of element records from the offset of element 0 on; the width
// is the element count.
class HTagArrayMap : public HTagCommonMap {
 public:
  HTagArrayMap(uint32_t tag, int32_t offset, int32_t count, const char* name, HTagUnitMap* element)
      : HTagCommonMap(tag, offset, count, name, kArray), m_element(element) {}
  int32_t GetCount() const { return GetWidth(); }
  HTagUnitMap* GetElementMap() const { return m_element; }
  // The element map's item of the tag in element index, its offset from
  // element 0 and its width; null for an index past the count or a tag the
  // element lacks.
  const HTagItemMap* FindElementItem(int32_t index, uint32_t tag, int32_t& offset, int32_t& width) const;

 private:
  HTagUnitMap* m_element;  // not owned
};

// One record: its items in writing order and a cursor, so that a file read
// back in the order it was written finds each tag in one step.
class HTagUnitMap : public HTagItemMap {
 public:
  HTagUnitMap() : HTagItemMap(0, nullptr, kUnit) {}
  void AddItem(HTagItemMap* item);
  void SetRecordSize(int32_t bytes) { m_recordSize = bytes; }
  int32_t GetRecordSize() const { return m_recordSize; }
  size_t GetItemCount() const { return m_items.size(); }
  const HTagItemMap* FindItem(uint32_t tag);
  const HTagItemMap* First();
  const HTagItemMap* Next();

 private:
  std::vector<std::unique_ptr<HTagItemMap>> m_items;
  size_t m_cursor = 0;  // m_items.size(): at the end
  int32_t m_recordSize = 0;
};

// The exam mode's record (888 bytes) and a probe's (2512 bytes).
class HExModeSensTagMap : public HTagUnitMap {
 public:
  HExModeSensTagMap();
};
class HProbeSensTagMap : public HTagUnitMap {
 public:
  HProbeSensTagMap();
};
// Element records, each one instance shared by every array naming it.
class HBIPUnitTagMap : public HTagUnitMap {
 public:
  HBIPUnitTagMap();
  static HBIPUnitTagMap& Instance();
};
class HCIPUnitTagMap : public HTagUnitMap {
 public:
  HCIPUnitTagMap();
  static HCIPUnitTagMap& Instance();
};
class HCBloodStatusUnitTagMap : public HTagUnitMap {
 public:
  HCBloodStatusUnitTagMap();
  static HCBloodStatusUnitTagMap& Instance();
};
class HVolumeUnitTagMap : public HTagUnitMap {
 public:
  HVolumeUnitTagMap();
  static HVolumeUnitTagMap& Instance();
};
class HVolumeGenUnitTagMap : public HTagUnitMap {
 public:
  HVolumeGenUnitTagMap();
  static HVolumeGenUnitTagMap& Instance();
};
class HVolumeProptyUnitTagMap : public HTagUnitMap {
 public:
  HVolumeProptyUnitTagMap();
  static HVolumeProptyUnitTagMap& Instance();
};

// The two record maps: 0 the exam mode's, 1 a probe's.
class HImpTagMapTable {
 public:
  static constexpr int32_t kExModeMap = 0, kProbeMap = 1;
  static HImpTagMapTable& GetInstance();
  HTagUnitMap* GetMap(int32_t index) const;
  const HTagItemMap* FindItem(int32_t index, uint32_t tag) const;
  // The record of map index as a reset preset holds it: zero but for the
  // fields' reset values (arrays stay zero: their holder fills them).
  void ResetRecord(int32_t index, uint8_t* record) const;

 private:
  HImpTagMapTable();
  std::unique_ptr<HTagUnitMap> m_maps[2];
};
