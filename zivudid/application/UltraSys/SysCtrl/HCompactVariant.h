#pragma once
// The value of a change record: a few numbers of one kind. Up to 8 bytes of
// them live in the value itself, so the records of the imaging system (two
// 32-bit words each) never allocate; a longer array lives in a block that the
// value either owns or only borrows. Application thread only.
#include <cstdint>
#include <cstring>

// Kinds of equal width differ only in their code; the element types below are
// what this program reads them as.
enum class HCompactKind : int32_t {
  Empty = 0,
  Int8 = 1,
  UInt8 = 2,
  Char = 3,
  Int16 = 4,
  UInt16 = 5,
  Int32 = 6,
  UInt32 = 7,
  Int32B = 8,
  UInt32B = 9,
  Float = 10,
  Double = 11,
  Bytes = 23,
  List = 24,
};

template <HCompactKind K>
struct HCompactTraits;
template <> struct HCompactTraits<HCompactKind::Int8> { using Element = int8_t; };
template <> struct HCompactTraits<HCompactKind::UInt8> { using Element = uint8_t; };
template <> struct HCompactTraits<HCompactKind::Char> { using Element = char; };
template <> struct HCompactTraits<HCompactKind::Int16> { using Element = int16_t; };
template <> struct HCompactTraits<HCompactKind::UInt16> { using Element = uint16_t; };
template <> struct HCompactTraits<HCompactKind::Int32> { using Element = int32_t; };
template <> struct HCompactTraits<HCompactKind::UInt32> { using Element = uint32_t; };
template <> struct HCompactTraits<HCompactKind::Int32B> { using Element = int32_t; };
template <> struct HCompactTraits<HCompactKind::UInt32B> { using Element = uint32_t; };
template <> struct HCompactTraits<HCompactKind::Float> { using Element = float; };
template <> struct HCompactTraits<HCompactKind::Double> { using Element = double; };
template <HCompactKind K>
using HCompactElement = typename HCompactTraits<K>::Element;

class HCompactVariant {
 public:
  static constexpr int32_t kInlineBytes = 8;
  // The out-of-line code of a kind is its inline code plus this.
  static constexpr int32_t kOutOfLineStep = 11;
  static constexpr int32_t kBytesCode = 23;
  static constexpr int32_t kListCode = 24;
  // The capacity is 16 bits wide: no array grows past this.
  static constexpr int32_t kMaxElements = 65535;

  HCompactVariant() = default;
  HCompactVariant(const HCompactVariant& other) { CopyFrom(other); }
  HCompactVariant(HCompactVariant&& other) noexcept;
  HCompactVariant& operator=(const HCompactVariant& other);
  HCompactVariant& operator=(HCompactVariant&& other) noexcept;
  ~HCompactVariant() { Release(); }

  // 1 to (8 / element width) elements, held in the value.
  template <HCompactKind K, class... T>
  static HCompactVariant Of(T... elements) {
    using E = HCompactElement<K>;
    static_assert(sizeof...(T) >= 1 && sizeof...(T) * sizeof(E) <= kInlineBytes, "more than the value holds");
    const E list[] = {static_cast<E>(elements)...};
    HCompactVariant v;
    v.BuildFromArray(static_cast<int32_t>(K), list, static_cast<int32_t>(sizeof...(T)), false);
    return v;
  }
  // Inline when 1 <= count <= the kind's inline capacity; otherwise a block,
  // the caller's own when borrowed (never released or copied), else a copy.
  template <HCompactKind K>
  static HCompactVariant FromArray(const HCompactElement<K>* elements, int32_t count, bool borrowed) {
    HCompactVariant v;
    v.BuildFromArray(static_cast<int32_t>(K), elements, count, borrowed);
    return v;
  }
  static HCompactVariant FromBytes(const void* bytes, int32_t count, bool borrowed);
  // Room for count elements of the kind, none held yet.
  static HCompactVariant Reserve(HCompactKind kind, int32_t count);

  void Reset();

  int32_t GetTypeCode() const { return m_type; }
  uint8_t GetCountByte() const { return m_countByte; }
  bool IsBorrowed() const { return m_borrowed != 0; }
  uint16_t GetCapacity() const { return m_capacity; }
  bool IsOutOfLine() const { return m_type > kOutOfLineStep; }
  int32_t GetCount() const { return IsOutOfLine() ? m_count : m_countByte; }
  // Bytes of an out-of-line value's block (0 for an inline value or a list).
  int32_t GetPayloadSize() const;

  // Element i of kind K; 0 for a value of another kind or a position it does
  // not hold (an inline value reads its zeroed bytes up to its capacity).
  template <HCompactKind K>
  HCompactElement<K> Get(int32_t i) const {
    HCompactElement<K> e{};
    if (const void* at = ElementAddress(static_cast<int32_t>(K), sizeof e, i)) std::memcpy(&e, at, sizeof e);
    return e;
  }
  // The elements of kind K in place; null for a value of another kind.
  template <HCompactKind K>
  const HCompactElement<K>* Elements() const {
    return static_cast<const HCompactElement<K>*>(ElementsOf(static_cast<int32_t>(K)));
  }
  const HCompactVariant* GetItem(int32_t i) const;

  // Appends to a value of kind K or an empty one; anything else stays as it
  // is, and so does an array already holding kMaxElements.
  template <HCompactKind K>
  void Append(HCompactElement<K> element) {
    AppendRaw(static_cast<int32_t>(K), &element, sizeof element);
  }
  // Appends a copy to a list (an empty value becomes one).
  void AppendItem(const HCompactVariant& item);

  bool operator==(const HCompactVariant& other) const;
  bool operator!=(const HCompactVariant& other) const { return !(*this == other); }

 private:
  void BuildFromArray(int32_t inlineCode, const void* elements, int32_t count, bool borrowed);
  void AppendRaw(int32_t inlineCode, const void* element, int32_t width);
  bool MakeRoomForOne();
  const void* ElementAddress(int32_t inlineCode, int32_t width, int32_t i) const;
  const void* ElementsOf(int32_t inlineCode) const;
  // Field by field, the block pointer included (no copy of the block).
  void CopyFields(const HCompactVariant& other);
  void CopyFrom(const HCompactVariant& other);
  void Release();
  bool IsList() const { return m_type == kListCode; }
  int32_t ElementWidth() const;

  unsigned char m_inline[kInlineBytes] = {};
  void* m_block = nullptr;
  int32_t m_count = 0;
  int32_t m_type = 0;
  uint8_t m_countByte = 0;
  uint8_t m_borrowed = 0;
  uint16_t m_capacity = 0;
};
