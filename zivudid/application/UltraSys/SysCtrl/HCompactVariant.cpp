/*
 * Keeps a short array in one of two places, and m_type tells which: codes up to 11 mean the
 * elements sit in m_inline and m_countByte counts them, higher codes mean m_block holds m_count of
 * them. The build and append methods pick the place, and the readers find the elements again by
 * comparing m_type with the inline code and with that code plus 11. Assignment, Reset and growth
 * give up the old block through Release, which has to run while m_type and m_borrowed still
 * describe that block.
 */
#include "zivudid/application/UltraSys/SysCtrl/HCompactVariant.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Width of one element of an inline or out-of-line code of a number kind.
int32_t NumberWidth(int32_t code) {
  // Codes 12 to 22 fold back onto 1 to 11: an out-of-line Int32 is 17, which becomes 6 and gives 4
  // bytes. The list code matches no case and yields 0, so ElementWidth handles lists itself.
  if (code > HCompactVariant::kOutOfLineStep && code < HCompactVariant::kBytesCode)
    code -= HCompactVariant::kOutOfLineStep;
  if (code >= 1 && code <= 3) return 1;
  if (code == 4 || code == 5) return 2;
  if (code >= 6 && code <= 10) return 4;
  if (code == 11) return 8;
  if (code == HCompactVariant::kBytesCode) return 1;
  return 0;
}

int32_t GrownCapacity(int32_t from) {
  // Doubling 32,768 would give 65,536, which no longer fits the 16-bit m_capacity. An empty array
  // starts at 1, since doubling 0 would never grow.
  if (from >= 32768) return HCompactVariant::kMaxElements;
  return std::max(2 * from, 1);
}

}  // namespace

HCompactVariant::HCompactVariant(HCompactVariant&& other) noexcept {
  CopyFields(other);
  // The block now belongs to this value. Without clearing the pointer, Reset would free the block
  // that was just taken over.
  other.m_block = nullptr;
  other.Reset();
}

void HCompactVariant::CopyFields(const HCompactVariant& other) {
  std::memcpy(m_inline, other.m_inline, kInlineBytes);
  m_block = other.m_block;
  m_count = other.m_count;
  m_type = other.m_type;
  m_countByte = other.m_countByte;
  m_borrowed = other.m_borrowed;
  m_capacity = other.m_capacity;
}

HCompactVariant& HCompactVariant::operator=(const HCompactVariant& other) {
  // Also covers self-assignment, where Release would destroy the source before it is copied.
  if (*this == other) return *this;
  Release();
  CopyFrom(other);
  return *this;
}

HCompactVariant& HCompactVariant::operator=(HCompactVariant&& other) noexcept {
  if (this == &other) return *this;
  Release();
  CopyFields(other);
  other.m_block = nullptr;
  other.Reset();
  return *this;
}

HCompactVariant HCompactVariant::FromBytes(const void* bytes, int32_t count, bool borrowed) {
  HCompactVariant v;
  // Passes 12, so that adding the step gives 23. BuildFromArray keeps only codes below 12 inline,
  // so bytes go out of line even when there are fewer than eight.
  v.BuildFromArray(kBytesCode - kOutOfLineStep, bytes, count, borrowed);
  return v;
}

HCompactVariant HCompactVariant::Reserve(HCompactKind kind, int32_t count) {
  HCompactVariant v;
  const int32_t code = static_cast<int32_t>(kind);
  if (kind == HCompactKind::Empty || code <= 0) return v;
  const int32_t n = std::clamp(count, 0, kMaxElements);
  // Four Int16 elements need 8 bytes and stay inline with code 4; five need 10, so the code
  // becomes 15 and a block is allocated. The count stays 0 either way.
  if (code <= kOutOfLineStep && n * NumberWidth(code) <= kInlineBytes) {
    v.m_type = code;
    return v;
  }
  v.m_type = code <= kOutOfLineStep ? code + kOutOfLineStep : code;
  // Out-of-line values carry 1 here whatever their real count, which is in m_count. Equality
  // compares this byte, so each path that makes such a value has to set the same number.
  v.m_countByte = 1;
  v.m_capacity = static_cast<uint16_t>(n);
  if (n > 0) {
    if (v.IsList())
      v.m_block = new HCompactVariant[static_cast<size_t>(n)];
    else
      v.m_block = ::operator new(static_cast<size_t>(n) * static_cast<size_t>(v.ElementWidth()));
  }
  return v;
}

void HCompactVariant::Reset() {
  // Must come first: Release reads m_type and m_borrowed to decide whether and how to free the
  // block.
  Release();
  std::memset(m_inline, 0, kInlineBytes);
  m_type = 0;
  m_countByte = 0;
  m_borrowed = 0;
  m_capacity = 0;
}

int32_t HCompactVariant::ElementWidth() const {
  return IsList() ? static_cast<int32_t>(sizeof(HCompactVariant)) : NumberWidth(m_type);
}

int32_t HCompactVariant::GetPayloadSize() const {
  if (!IsOutOfLine() || IsList()) return 0;
  // The count is stored as the caller gave it and may be negative, hence the lower bound of 0.
  return std::max(m_count, 0) * ElementWidth();
}

// Expects a fresh value, as no earlier block is released. Two Int32 elements fit in the 8 bytes;
// three become code 17 with a 12-byte block. A null array or a count below 1 also takes the
// out-of-line form, without an owned block. The capacity stays 0, which tells MakeRoomForOne that
// the block has no spare room.
void HCompactVariant::BuildFromArray(int32_t inlineCode, const void* elements, int32_t count, bool borrowed) {
  const int32_t width = NumberWidth(inlineCode);
  if (inlineCode < kBytesCode - kOutOfLineStep && elements && count >= 1 && count * width <= kInlineBytes) {
    std::memcpy(m_inline, elements, static_cast<size_t>(count * width));
    m_type = inlineCode;
    m_countByte = static_cast<uint8_t>(count);
    return;
  }
  m_type = inlineCode + kOutOfLineStep;
  m_countByte = 1;
  m_count = count;
  m_borrowed = borrowed ? 1 : 0;
  if (borrowed) {
    m_block = const_cast<void*>(elements);
  } else if (elements && count >= 1) {
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(width);
    m_block = ::operator new(bytes);
    std::memcpy(m_block, elements, bytes);
  }
}

const void* HCompactVariant::ElementsOf(int32_t inlineCode) const {
  if (m_type == inlineCode) return m_inline;
  if (m_type == inlineCode + kOutOfLineStep) return m_block;
  return nullptr;
}

const void* HCompactVariant::ElementAddress(int32_t inlineCode, int32_t width, int32_t i) const {
  if (i < 0) return nullptr;
  // Bounded by the inline capacity and not by the count: an Int16 value holding one element can be
  // read at 0 to 3.
  if (m_type == inlineCode) return i < kInlineBytes / width ? m_inline + i * width : nullptr;
  if (m_type == inlineCode + kOutOfLineStep && m_block && i < m_count)
    return static_cast<const unsigned char*>(m_block) + static_cast<size_t>(i) * static_cast<size_t>(width);
  return nullptr;
}

const HCompactVariant* HCompactVariant::GetItem(int32_t i) const {
  if (!IsList() || !m_block || i < 0 || i >= m_count) return nullptr;
  return static_cast<const HCompactVariant*>(m_block) + i;
}

// Makes sure an out-of-line value owns a block with room for one more
// element. A borrowed block or one built to size from an array (capacity 0)
// is copied into an owned one first, so that an append never writes past a
// block or into someone else's.
bool HCompactVariant::MakeRoomForOne() {
  if (m_count < 0 || m_count >= kMaxElements) return false;
  const bool ownsSpare = !m_borrowed && m_block && m_count < m_capacity;
  if (ownsSpare) return true;
  const bool fullOwned = !m_borrowed && m_block && m_capacity > 0 && m_count == m_capacity;
  // Three Int32 elements built from an array have capacity 0, so the first append moves them to a
  // block for six.
  const int32_t capacity = GrownCapacity(fullOwned ? m_capacity : m_count);
  void* block;
  if (IsList()) {
    auto* items = new HCompactVariant[static_cast<size_t>(capacity)];
    auto* old = static_cast<HCompactVariant*>(m_block);
    // Items of a borrowed block are copied because their owner still needs them; owned ones are
    // moved, which hands over their nested blocks.
    for (int32_t i = 0; old && i < m_count; ++i) items[i] = m_borrowed ? old[i] : std::move(old[i]);
    block = items;
  } else {
    const size_t width = static_cast<size_t>(ElementWidth());
    block = ::operator new(static_cast<size_t>(capacity) * width);
    // A value can have a count but no block, when it was built from a null array. Those elements
    // become zeros.
    if (m_block) std::memcpy(block, m_block, static_cast<size_t>(m_count) * width);
    else std::memset(block, 0, static_cast<size_t>(m_count) * width);
  }
  // Release sets m_count to 0, so the count is saved first. m_borrowed may change only afterwards,
  // or a borrowed block would be freed.
  const int32_t count = m_count;
  Release();
  m_block = block;
  m_count = count;
  m_borrowed = 0;
  m_capacity = static_cast<uint16_t>(capacity);
  return true;
}

void HCompactVariant::AppendRaw(int32_t inlineCode, const void* element, int32_t width) {
  const int32_t inlineCapacity = kInlineBytes / width;
  if (m_type == 0) {
    m_type = inlineCode;
    std::memset(m_inline, 0, kInlineBytes);
    std::memcpy(m_inline, element, static_cast<size_t>(width));
    m_countByte = 1;
    return;
  }
  if (m_type == inlineCode) {
    if (m_countByte < inlineCapacity) {
      std::memcpy(m_inline + m_countByte * width, element, static_cast<size_t>(width));
      ++m_countByte;
      return;
    }
    // Spill into a block of twice the inline room.
    const int32_t capacity = 2 * inlineCapacity;
    // For Int32 the inline room is 2, so the block has room for 4: the two old elements fill bytes
    // 0 to 7, the new one goes to byte 8 and the count becomes 3.
    void* block = ::operator new(static_cast<size_t>(capacity * width));
    std::memcpy(block, m_inline, kInlineBytes);
    std::memcpy(static_cast<unsigned char*>(block) + kInlineBytes, element, static_cast<size_t>(width));
    std::memset(m_inline, 0, kInlineBytes);
    m_block = block;
    m_count = inlineCapacity + 1;
    m_capacity = static_cast<uint16_t>(capacity);
    m_countByte = 1;
    m_borrowed = 0;
    m_type = inlineCode + kOutOfLineStep;
    return;
  }
  // The kind is tested first, so a value of another kind is never reallocated.
  if (m_type != inlineCode + kOutOfLineStep || !MakeRoomForOne()) return;
  std::memcpy(static_cast<unsigned char*>(m_block) + static_cast<size_t>(m_count) * static_cast<size_t>(width),
              element, static_cast<size_t>(width));
  ++m_count;
}

void HCompactVariant::AppendItem(const HCompactVariant& item) {
  // The item may live in this list's own block, which growing replaces.
  HCompactVariant copy(item);
  if (m_type == 0) *this = Reserve(HCompactKind::List, 16);
  if (!IsList() || !MakeRoomForOne()) return;
  // The slot already holds a constructed empty value, because new[] constructs the whole capacity,
  // so plain assignment is enough.
  static_cast<HCompactVariant*>(m_block)[m_count] = std::move(copy);
  ++m_count;
}

bool HCompactVariant::operator==(const HCompactVariant& other) const {
  // Stricter than equal elements: three numbers built from an array (capacity 0) differ from the
  // same three appended one by one (capacity 4 for Int32).
  if (m_type != other.m_type || m_countByte != other.m_countByte || m_borrowed != other.m_borrowed ||
      m_capacity != other.m_capacity)
    return false;
  if (!IsOutOfLine()) return std::memcmp(m_inline, other.m_inline, kInlineBytes) == 0;
  if (m_count != other.m_count) return false;
  if (m_block == other.m_block) return true;
  // Borrowed values are equal only when they share the block; its contents are not compared.
  if (m_borrowed || !m_block || !other.m_block) return false;
  if (IsList()) {
    const auto* a = static_cast<const HCompactVariant*>(m_block);
    const auto* b = static_cast<const HCompactVariant*>(other.m_block);
    return std::equal(a, a + m_count, b);
  }
  // Compares bits, not numbers: 0.0 and -0.0 differ, while two NaNs with the same bits are equal.
  return std::memcmp(m_block, other.m_block, static_cast<size_t>(GetPayloadSize())) == 0;
}

void HCompactVariant::CopyFrom(const HCompactVariant& other) {
  CopyFields(other);
  // Inline and borrowed values are complete once the fields are copied; a borrowed copy points to
  // the same block as its source.
  if (!IsOutOfLine() || m_borrowed || !m_block) return;
  // An owned block is copied; room for the recorded capacity keeps the copy
  // equal to its source and never smaller than what it says it holds.
  const size_t n = static_cast<size_t>(std::max<int32_t>(m_capacity, std::max(m_count, 0)));
  if (IsList()) {
    auto* items = new HCompactVariant[n];
    const auto* from = static_cast<const HCompactVariant*>(other.m_block);
    // Each assignment copies the item's own block in turn, so nested lists are duplicated to their
    // full depth.
    for (int32_t i = 0; i < m_count; ++i) items[i] = from[i];
    m_block = items;
  } else {
    m_block = ::operator new(n * static_cast<size_t>(ElementWidth()));
    std::memcpy(m_block, other.m_block, static_cast<size_t>(GetPayloadSize()));
  }
}

// Leaves m_type and the flags as they were, so callers overwrite or clear them next. For a list,
// delete[] runs each item's destructor, which releases the nested blocks.
void HCompactVariant::Release() {
  if (IsOutOfLine() && !m_borrowed && m_block) {
    if (IsList())
      delete[] static_cast<HCompactVariant*>(m_block);
    else
      ::operator delete(m_block);
  }
  m_block = nullptr;
  m_count = 0;
}
