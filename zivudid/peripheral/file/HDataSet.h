#pragma once
// The tagged data set: elements of tag, 32-bit length and value, where a
// value may be a group of elements. Every number on file is big-endian. Large
// values stay in the file (index elements) until they are asked for.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HFile;

enum HTagKind : int32_t { TAG_KIND_INT = 1, TAG_KIND_STRING = 2, TAG_KIND_GROUP = 3 };

constexpr uint32_t kGroupLength = 0xFFFFFFFFu;
constexpr int32_t kDefaultLazyLoadThreshold = 51200;
// Deepest nesting of groups a reader follows.
constexpr int32_t kMaxGroupDepth = 128;
// Longest string tag on file, its NUL included.
constexpr int32_t kMaxStringTag = 256;
// Most memory a read may give the elements it builds (their nodes and the
// values it holds): a file of many tiny elements costs far more in memory
// than on disk.
constexpr int64_t kDefaultReadBudget = int64_t{32} << 20;

class HIDTag {
 public:
  virtual ~HIDTag() = default;
  virtual bool Equals(const HIDTag& other) const = 0;
  virtual bool IsGreater(const HIDTag& other) const = 0;
  virtual bool IsLess(const HIDTag& other) const = 0;
  virtual int32_t GetKind() const = 0;
  virtual bool Read(HFile& file) = 0;
  virtual bool Write(HFile& file) const = 0;
  virtual int32_t GetSizeOnFile() const = 0;
  virtual std::unique_ptr<HIDTag> Clone() const = 0;
  // The size an element header counts for the tag: for a string tag its
  // text without the NUL that the written form carries.
  virtual int32_t GetSize() const { return GetSizeOnFile(); }
};

class HIntIDTag : public HIDTag {
 public:
  explicit HIntIDTag(int32_t value = 0) : m_value(value) {}
  bool Equals(const HIDTag& other) const override;
  bool IsGreater(const HIDTag& other) const override;
  bool IsLess(const HIDTag& other) const override;
  int32_t GetKind() const override { return TAG_KIND_INT; }
  bool Read(HFile& file) override;
  bool Write(HFile& file) const override;
  int32_t GetSizeOnFile() const override { return 4; }
  std::unique_ptr<HIDTag> Clone() const override { return std::make_unique<HIntIDTag>(m_value); }
  int32_t GetValue() const { return m_value; }
  void SetValue(int32_t v) { m_value = v; }

 private:
  int32_t m_value;
};

class HStringIDTag : public HIDTag {
 public:
  HStringIDTag() = default;
  explicit HStringIDTag(const char* text) { SetText(text); }
  bool Equals(const HIDTag& other) const override;
  bool IsGreater(const HIDTag& other) const override;
  bool IsLess(const HIDTag& other) const override;
  int32_t GetKind() const override { return TAG_KIND_STRING; }
  bool Read(HFile& file) override;
  bool Write(HFile& file) const override;
  int32_t GetSizeOnFile() const override { return static_cast<int32_t>(m_text.size()) + 1; }
  int32_t GetSize() const override { return static_cast<int32_t>(m_text.size()); }
  std::unique_ptr<HIDTag> Clone() const override;
  // A copy of the text, or the empty text when given none.
  void SetText(const char* text);
  const char* GetText() const { return m_hasText ? m_text.c_str() : nullptr; }

 private:
  std::string m_text;
  bool m_hasText = false;
};

class HGroupIDTag : public HIDTag {
 public:
  HGroupIDTag(uint16_t group = 0, uint16_t element = 0) : m_group(group), m_element(element) {}
  bool Equals(const HIDTag& other) const override;
  bool IsGreater(const HIDTag& other) const override;
  bool IsLess(const HIDTag& other) const override;
  int32_t GetKind() const override { return TAG_KIND_GROUP; }
  bool Read(HFile& file) override;
  bool Write(HFile& file) const override;
  int32_t GetSizeOnFile() const override { return 4; }
  std::unique_ptr<HIDTag> Clone() const override { return std::make_unique<HGroupIDTag>(m_group, m_element); }
  uint16_t GetGroup() const { return m_group; }
  uint16_t GetElement() const { return m_element; }

 private:
  uint16_t m_group;
  uint16_t m_element;
};

// A header-only element; the base of the tree nodes.
class HElement {
 public:
  HElement(int32_t kind, const HIDTag* tag, uint32_t length);
  virtual ~HElement() = default;
  HElement(const HElement&) = delete;
  HElement& operator=(const HElement&) = delete;

  // A tag of the kind (default value), or null for a kind outside 1 to 3.
  static std::unique_ptr<HIDTag> CloneTag(int32_t kind, const HIDTag* tag = nullptr);

  virtual bool Read(HFile& file);
  virtual bool Write(HFile& file);
  virtual bool AddChild(HElement* element);
  virtual bool RemoveChild(const HIDTag& tag);
  virtual HElement* FindChild(const HIDTag& tag);
  virtual uint32_t GetLength() const { return m_length; }
  virtual int32_t GetSizeOnFile() const;
  virtual bool IsIndex() const { return false; }

  int32_t GetTagKind() const { return m_kind; }
  const HIDTag* GetTag() const { return m_tag.get(); }
  HIDTag* GetTag() { return m_tag.get(); }
  bool IsGroup() const { return m_length == kGroupLength; }

 protected:
  int32_t m_kind;
  std::unique_ptr<HIDTag> m_tag;
  uint32_t m_length;
};

class HSingleElement : public HElement {
 public:
  HSingleElement(int32_t kind, const HIDTag* tag, uint32_t length) : HElement(kind, tag, length) {}
  HSingleElement(const HSingleElement& other);
  // Reads the value (the header was read by the caller).
  bool Read(HFile& file) override;
  bool Write(HFile& file) override;
  int32_t GetSizeOnFile() const override;
  void CopyValue(void* destination) const;
  bool SetValue(const HIDTag* tag, uint32_t length, const void* bytes);
  const uint8_t* GetValue() const { return m_value.data(); }

 private:
  std::vector<uint8_t> m_value;
  bool m_busy = false;
};

class HIndexElement : public HElement {
 public:
  HIndexElement(int32_t kind, const HIDTag* tag, uint32_t length) : HElement(kind, tag, length) {}
  // Records where the value lies and moves past it.
  bool Read(HFile& file) override;
  // The value is not in memory: a set holding index elements cannot be written.
  bool Write(HFile& file) override { return false; }
  int32_t GetSizeOnFile() const override;
  bool IsIndex() const override { return true; }
  // A new in-memory element with the value read from the file, or null.
  std::unique_ptr<HSingleElement> LoadValue(HFile& file) const;
  int64_t GetOffset() const { return m_offset; }

 private:
  int64_t m_offset = -1;
};

class HGroupElement : public HElement {
 public:
  HGroupElement(int32_t kind, const HIDTag* tag, uint32_t length = kGroupLength, int32_t indexMode = 0);
  ~HGroupElement() override;

  bool Read(HFile& file) override;
  bool Write(HFile& file) override;
  bool AddChild(HElement* element) override;
  bool RemoveChild(const HIDTag& tag) override;
  HElement* FindChild(const HIDTag& tag) override;
  uint32_t GetLength() const override;
  int32_t GetSizeOnFile() const override;
  virtual HElement* DetachChild(const HIDTag& tag);

  // Reads one element (header, then value or whole group) at the position.
  HElement* ReadChildElement(HFile& file);
  int32_t ComputeChecksum() const;

  HElement* First();
  HElement* Next();
  HElement* Last();
  HElement* Prev();
  bool IsAtLast() const { return m_cursor + 1 == static_cast<int32_t>(m_children.size()); }
  bool IsEmpty() const { return m_children.empty(); }
  size_t GetChildCount() const { return m_children.size(); }
  HElement* GetChild(size_t i) const { return m_children[i]; }
  bool HoldsNestedGroup() const { return m_holdsGroup; }
  int32_t GetIndexMode() const { return m_indexMode; }
  int32_t GetLazyLoadThreshold() const { return m_threshold; }

  // Where the data ends on file (reading stops there and no element may
  // reach past it), and the memory a read may build; both carry over to
  // the groups read below.
  void SetReadEnd(int64_t end) { m_readEnd = end; }
  void SetReadBudget(int64_t bytes) { m_budget = bytes; }

 protected:
  HElement* CreateChild(const HIDTag& tag, uint32_t length) const;
  bool ReadHeader(HFile& file, HIDTag& tag, uint32_t& length) const;
  // The next element's header, checked against the end, and its child (not
  // yet read) charged to the budget: kEnd for an end element, kStop for a
  // header or value that is not there or a budget spent.
  enum class Step { kChild, kEnd, kStop };
  Step ReadStep(HFile& file, HIDTag& tag, std::unique_ptr<HElement>& child);

  int32_t m_indexMode;
  int64_t m_readEnd = INT64_MAX;
  int64_t m_budget = kDefaultReadBudget;
  // What one read has built so far, shared by the groups it reads.
  std::shared_ptr<int64_t> m_spent;
  bool m_holdsGroup = false;
  int32_t m_cursor = -1;
  int32_t m_threshold = kDefaultLazyLoadThreshold;
  int32_t m_depth = 0;
  std::vector<HElement*> m_children;
};

class HDataSet : public HGroupElement {
 public:
  explicit HDataSet(int32_t kind, int32_t indexMode = 0);
  bool Read(HFile& file) override;
  bool Write(HFile& file) override;
  int32_t GetSizeOnFile() const override;
  void Clear();
  void SetLazyLoadThreshold(int32_t n) {
    if (n >= 5) m_threshold = n;
  }
};

// Integer-tag helpers over a group.
bool AddIntTagValue(const void* bytes, int32_t length, int32_t tag, HElement* group);
HGroupElement* FindIntTagGroup(HElement* group, int32_t tag);
bool GetIntTagValue(void* buffer, int32_t bufferSize, int32_t tag, HElement* group);
int32_t ReadIntTagValue(void* buffer, int32_t bufferSize, int32_t tag, HElement* group, HFile& file);
int32_t ReadIntTagU32Array(void* buffer, int32_t bufferSize, int32_t tag, HElement* group, HFile& file);
bool GetIntTagU16(uint16_t* destination, int32_t size, int32_t tag, HElement* group);
bool GetIntTagU32(uint32_t* destination, int32_t size, int32_t tag, HElement* group);
bool GetIntTag64(void* destination, int32_t size, int32_t tag, HElement* group);
bool GetIntTagU16Array(void* destination, int32_t byteSize, int32_t tag, HElement* group);
bool GetIntTagU32Array(void* destination, int32_t byteSize, int32_t tag, HElement* group);
int32_t SwapBytes16Array(uint16_t* items, int32_t count);
int32_t SwapBytes32Array(uint32_t* items, int32_t count);

// Byte-order writers: numbers into a group as big-endian values.
bool AddIntTagValueBE16(uint16_t value, int32_t length, int32_t tag, HElement* group);
bool AddIntTagValueBE32(uint32_t value, int32_t length, int32_t tag, HElement* group);
bool AddIntTagArrayBE16(const uint16_t* values, int32_t byteLength, int32_t tag, HElement* group);
bool AddIntTagArrayBE32(const uint32_t* values, int32_t byteLength, int32_t tag, HElement* group);
bool AddIntTagValueBE64(const void* bytes, int32_t length, int32_t tag, HElement* group);

// Streamed writes of values produced piece by piece; one element at a time.
bool WriteTagAndLength(HFile& file, const HIDTag& tag, uint32_t length);
bool WriteTagLengthValue(HFile& file, const HIDTag& tag, uint32_t length, const void* bytes);
bool BeginValueWrite(HFile& file, const HIDTag& tag, uint32_t length);
bool WriteValueChunk(HFile& file, const void* bytes, int32_t n);
// Forgets an unfinished streamed element (after a failed writer).
void ResetValueWrite();
