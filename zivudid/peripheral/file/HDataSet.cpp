#include "zivudid/peripheral/file/HDataSet.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

bool ReadExact(HFile& file, void* buffer, int32_t n) { return file.Read(buffer, n) == n; }
bool WriteExact(HFile& file, const void* buffer, int32_t n) { return file.Write(buffer, n) == n; }

bool ReadBE32(HFile& file, uint32_t& v) {
  uint8_t b[4];
  if (!ReadExact(file, b, 4)) return false;
  v = GetBE32(b);
  return true;
}

bool WriteBE32(HFile& file, uint32_t v) {
  uint8_t b[4];
  PutBE32(b, v);
  return WriteExact(file, b, 4);
}

// Bytes left between the position and the end of the file (0 when unknown).
int64_t Remaining(HFile& file) {
  int64_t pos = file.Seek(0, 1);
  int64_t size = file.GetSize();
  if (pos < 0 || size < 0 || size < pos) return 0;
  return size - pos;
}

}  // namespace

// ---------------------------------------------------------------- tags

bool HIntIDTag::Equals(const HIDTag& other) const {
  return other.GetKind() == TAG_KIND_INT && static_cast<const HIntIDTag&>(other).m_value == m_value;
}
bool HIntIDTag::IsGreater(const HIDTag& other) const {
  return other.GetKind() == TAG_KIND_INT && m_value > static_cast<const HIntIDTag&>(other).m_value;
}
bool HIntIDTag::IsLess(const HIDTag& other) const {
  return other.GetKind() == TAG_KIND_INT && m_value < static_cast<const HIntIDTag&>(other).m_value;
}
bool HIntIDTag::Read(HFile& file) {
  uint32_t v;
  if (!ReadBE32(file, v)) return false;
  m_value = static_cast<int32_t>(v);
  return true;
}
bool HIntIDTag::Write(HFile& file) const { return WriteBE32(file, static_cast<uint32_t>(m_value)); }

void HStringIDTag::SetText(const char* text) {
  m_text = text ? text : "";
  m_hasText = true;
}
std::unique_ptr<HIDTag> HStringIDTag::Clone() const {
  auto t = std::make_unique<HStringIDTag>();
  if (m_hasText) t->SetText(m_text.c_str());
  return t;
}
bool HStringIDTag::Equals(const HIDTag& other) const {
  if (other.GetKind() != TAG_KIND_STRING) return false;
  const auto& o = static_cast<const HStringIDTag&>(other);
  return m_hasText && o.m_hasText && m_text == o.m_text;
}
// Byte-wise unsigned order; std::string compares chars as unsigned bytes.
bool HStringIDTag::IsGreater(const HIDTag& other) const {
  return other.GetKind() == TAG_KIND_STRING && m_text.compare(static_cast<const HStringIDTag&>(other).m_text) > 0;
}
bool HStringIDTag::IsLess(const HIDTag& other) const {
  return other.GetKind() == TAG_KIND_STRING && m_text.compare(static_cast<const HStringIDTag&>(other).m_text) < 0;
}
bool HStringIDTag::Read(HFile& file) {
  char buf[kMaxStringTag];
  for (int32_t i = 0; i < kMaxStringTag; ++i) {
    if (!ReadExact(file, &buf[i], 1)) return false;
    if (buf[i] == '\0') {
      SetText(buf);
      return true;
    }
  }
  return false;  // longer than the reader's limit: the read fails
}
bool HStringIDTag::Write(HFile& file) const {
  return WriteExact(file, m_text.c_str(), static_cast<int32_t>(m_text.size()) + 1);
}

bool HGroupIDTag::Equals(const HIDTag& other) const {
  if (other.GetKind() != TAG_KIND_GROUP) return false;
  const auto& o = static_cast<const HGroupIDTag&>(other);
  return m_group == o.m_group && m_element == o.m_element;
}
bool HGroupIDTag::IsGreater(const HIDTag& other) const {
  if (other.GetKind() != TAG_KIND_GROUP) return false;
  const auto& o = static_cast<const HGroupIDTag&>(other);
  return m_group != o.m_group ? m_group > o.m_group : m_element > o.m_element;
}
bool HGroupIDTag::IsLess(const HIDTag& other) const {
  if (other.GetKind() != TAG_KIND_GROUP) return false;
  const auto& o = static_cast<const HGroupIDTag&>(other);
  return m_group != o.m_group ? m_group < o.m_group : m_element < o.m_element;
}
bool HGroupIDTag::Read(HFile& file) {
  uint8_t b[2];
  if (!ReadExact(file, b, 2)) return false;
  m_group = GetBE16(b);
  if (!ReadExact(file, b, 2)) return false;
  m_element = GetBE16(b);
  return true;
}
bool HGroupIDTag::Write(HFile& file) const {
  uint8_t b[2];
  PutBE16(b, m_group);
  if (!WriteExact(file, b, 2)) return false;
  PutBE16(b, m_element);
  return WriteExact(file, b, 2);
}

// ---------------------------------------------------------------- elements

std::unique_ptr<HIDTag> HElement::CloneTag(int32_t kind, const HIDTag* tag) {
  if (kind < TAG_KIND_INT || kind > TAG_KIND_GROUP) return nullptr;
  if (tag && tag->GetKind() == kind) return tag->Clone();
  switch (kind) {
    case TAG_KIND_INT: return std::make_unique<HIntIDTag>();
    case TAG_KIND_STRING: return std::make_unique<HStringIDTag>();
    default: return std::make_unique<HGroupIDTag>();
  }
}

HElement::HElement(int32_t kind, const HIDTag* tag, uint32_t length)
    : m_kind(kind), m_tag(CloneTag(kind, tag)), m_length(length) {}

bool HElement::Read(HFile& file) {
  if (!m_tag || !m_tag->Read(file)) return false;
  return ReadBE32(file, m_length);
}

bool HElement::Write(HFile& file) {
  if (!m_tag || !m_tag->Write(file)) return false;
  return WriteBE32(file, m_length);
}

bool HElement::AddChild(HElement*) { return false; }
bool HElement::RemoveChild(const HIDTag&) { return false; }
HElement* HElement::FindChild(const HIDTag&) { return nullptr; }
int32_t HElement::GetSizeOnFile() const { return (m_tag ? m_tag->GetSizeOnFile() : 0) + 4; }

HSingleElement::HSingleElement(const HSingleElement& other)
    : HElement(other.m_kind, other.m_tag.get(), other.m_length), m_value(other.m_value) {}

bool HSingleElement::Read(HFile& file) {
  if (m_length == 0 || m_length == kGroupLength) return false;
  // A length the file cannot hold is refused before anything is allocated.
  if (static_cast<int64_t>(m_length) > Remaining(file) || m_length > static_cast<uint32_t>(INT32_MAX)) return false;
  m_busy = true;
  m_value.clear();
  m_value.resize(m_length);
  bool ok = ReadExact(file, m_value.data(), static_cast<int32_t>(m_length));
  m_busy = false;
  return ok;
}

bool HSingleElement::Write(HFile& file) {
  if (m_value.size() != m_length || m_length > static_cast<uint32_t>(INT32_MAX)) return false;
  if (!HElement::Write(file)) return false;
  return m_length == 0 || WriteExact(file, m_value.data(), static_cast<int32_t>(m_length));
}

int32_t HSingleElement::GetSizeOnFile() const { return HElement::GetSizeOnFile() + static_cast<int32_t>(m_length); }

void HSingleElement::CopyValue(void* destination) const {
  if (destination && !m_value.empty()) std::memcpy(destination, m_value.data(), m_value.size());
}

bool HSingleElement::SetValue(const HIDTag* tag, uint32_t length, const void* bytes) {
  if (length == kGroupLength || (length > 0 && !bytes)) return false;
  if (tag) m_tag = CloneTag(m_kind, tag);
  m_busy = true;
  const auto* p = static_cast<const uint8_t*>(bytes);
  m_value.assign(p, p + length);
  m_length = length;
  m_busy = false;
  return true;
}

bool HIndexElement::Read(HFile& file) {
  if (m_length == 0 || m_length == kGroupLength) return false;
  int64_t start = file.Seek(0, 1);
  if (start < 0 || static_cast<int64_t>(m_length) > Remaining(file)) return false;
  m_offset = start;
  return file.Seek(static_cast<int64_t>(m_length), 1) == start + static_cast<int64_t>(m_length);
}

int32_t HIndexElement::GetSizeOnFile() const { return HElement::GetSizeOnFile() + static_cast<int32_t>(m_length); }

std::unique_ptr<HSingleElement> HIndexElement::LoadValue(HFile& file) const {
  if (m_offset < 0 || file.Seek(m_offset, 0) != m_offset) return nullptr;
  auto e = std::make_unique<HSingleElement>(m_kind, m_tag.get(), m_length);
  if (!e->Read(file)) return nullptr;
  return e;
}

// ---------------------------------------------------------------- groups

HGroupElement::HGroupElement(int32_t kind, const HIDTag* tag, uint32_t, int32_t indexMode)
    : HElement(kind, tag, kGroupLength), m_indexMode(indexMode) {}

HGroupElement::~HGroupElement() {
  for (HElement* e : m_children) delete e;
}

bool HGroupElement::AddChild(HElement* element) {
  if (!element) return false;
  m_children.push_back(element);
  if (element->GetLength() == kGroupLength || element->IsGroup()) m_holdsGroup = true;
  m_cursor = 0;
  return true;
}

HElement* HGroupElement::FindChild(const HIDTag& tag) {
  for (HElement* e : m_children)
    if (e->GetTag() && e->GetTag()->Equals(tag)) return e;
  return nullptr;
}

HElement* HGroupElement::DetachChild(const HIDTag& tag) {
  for (auto it = m_children.begin(); it != m_children.end(); ++it) {
    if ((*it)->GetTag() && (*it)->GetTag()->Equals(tag)) {
      HElement* e = *it;
      m_children.erase(it);
      m_cursor = m_children.empty() ? -1 : 0;
      return e;
    }
  }
  return nullptr;
}

bool HGroupElement::RemoveChild(const HIDTag& tag) {
  HElement* e = DetachChild(tag);
  delete e;
  return e != nullptr;
}

uint32_t HGroupElement::GetLength() const {
  uint32_t sum = 0;
  for (const HElement* e : m_children) sum += e->IsGroup() ? e->GetLength() : e->GetLength();
  return sum;
}

int32_t HGroupElement::GetSizeOnFile() const {
  int32_t header = (m_tag ? m_tag->GetSizeOnFile() : 0) + 4;
  int32_t sum = header * 2;
  for (const HElement* e : m_children) sum += e->GetSizeOnFile();
  return sum;
}

HElement* HGroupElement::First() {
  if (m_children.empty()) return nullptr;
  m_cursor = 0;
  return m_children[0];
}
HElement* HGroupElement::Next() {
  if (m_cursor < 0 || m_cursor + 1 >= static_cast<int32_t>(m_children.size())) return nullptr;
  return m_children[static_cast<size_t>(++m_cursor)];
}
HElement* HGroupElement::Last() {
  if (m_children.empty()) return nullptr;
  m_cursor = static_cast<int32_t>(m_children.size()) - 1;
  return m_children[static_cast<size_t>(m_cursor)];
}
HElement* HGroupElement::Prev() {
  if (m_cursor <= 0) return nullptr;
  return m_children[static_cast<size_t>(--m_cursor)];
}

bool HGroupElement::ReadHeader(HFile& file, HIDTag& tag, uint32_t& length) const {
  return tag.Read(file) && ReadBE32(file, length);
}

HElement* HGroupElement::CreateChild(const HIDTag& tag, uint32_t length) const {
  if (length == kGroupLength) {
    auto* g = new HGroupElement(m_kind, &tag, kGroupLength, m_indexMode);
    g->m_threshold = m_threshold;
    g->m_depth = m_depth + 1;
    g->m_readEnd = m_readEnd;
    g->m_budget = m_budget;
    g->m_spent = m_spent;
    return g;
  }
  if (m_indexMode == 0 && length < static_cast<uint32_t>(m_threshold)) return new HSingleElement(m_kind, &tag, length);
  return new HIndexElement(m_kind, &tag, length);
}

HGroupElement::Step HGroupElement::ReadStep(HFile& file, HIDTag& tag, std::unique_ptr<HElement>& child) {
  // What an element costs in memory besides a value it holds: its node,
  // its tag and the allocator's headers.
  constexpr int64_t kElementCost = static_cast<int64_t>(sizeof(HSingleElement)) + 64;
  uint32_t length = 0;
  const int64_t at = file.Seek(0, 1);
  if (at < 0 || at >= m_readEnd || !ReadHeader(file, tag, length)) return Step::kStop;
  const int64_t valueAt = file.Seek(0, 1);
  if (valueAt < 0 || valueAt > m_readEnd) return Step::kStop;
  if (length == 0) return Step::kEnd;
  if (length != kGroupLength && static_cast<int64_t>(length) > m_readEnd - valueAt) return Step::kStop;
  child.reset(CreateChild(tag, length));
  const bool held = !child->IsGroup() && !child->IsIndex();
  const int64_t cost = kElementCost + tag.GetSizeOnFile() + (held ? int64_t{length} : 0);
  if (cost > m_budget - *m_spent) return Step::kStop;
  *m_spent += cost;
  return Step::kChild;
}

bool HGroupElement::Read(HFile& file) {
  // Each level needs at least one header on file; the depth is capped so
  // that a crafted file cannot exhaust the stack.
  if (m_depth > kMaxGroupDepth) return false;
  std::unique_ptr<HIDTag> tag = CloneTag(m_kind);
  if (!tag) return false;
  if (!m_spent) m_spent = std::make_shared<int64_t>(0);
  for (;;) {
    std::unique_ptr<HElement> child;
    switch (ReadStep(file, *tag, child)) {
      case Step::kStop: return false;
      case Step::kEnd: return true;  // end element; its tag is not compared
      case Step::kChild: break;
    }
    if (!child->Read(file)) return false;
    AddChild(child.release());
  }
}

HElement* HGroupElement::ReadChildElement(HFile& file) {
  std::unique_ptr<HIDTag> tag = CloneTag(m_kind);
  if (!tag) return nullptr;
  m_spent = std::make_shared<int64_t>(0);
  std::unique_ptr<HElement> child;
  if (ReadStep(file, *tag, child) != Step::kChild || !child->Read(file)) return nullptr;
  return child.release();
}

bool HGroupElement::Write(HFile& file) {
  if (!m_tag || !m_tag->Write(file) || !WriteBE32(file, kGroupLength)) return false;
  for (HElement* e : m_children)
    if (!e->Write(file)) return false;
  std::unique_ptr<HIDTag> end = m_tag->Clone();
  return end->Write(file) && WriteBE32(file, 0);
}

int32_t HGroupElement::ComputeChecksum() const {
  uint32_t sum = 0;
  for (const HElement* e : m_children) {
    if (e->IsGroup()) {
      sum += static_cast<uint32_t>(static_cast<const HGroupElement*>(e)->ComputeChecksum());
    } else if (!e->IsIndex() && e->GetLength() >= 1 && e->GetLength() <= 4) {
      const uint8_t* v = static_cast<const HSingleElement*>(e)->GetValue();
      for (uint32_t i = 0; i < e->GetLength(); ++i) sum += v[i];
    }
  }
  return static_cast<int32_t>(sum);
}

// ---------------------------------------------------------------- data set

HDataSet::HDataSet(int32_t kind, int32_t indexMode) : HGroupElement(kind, nullptr, kGroupLength, indexMode) {}

bool HDataSet::Read(HFile& file) {
  std::unique_ptr<HIDTag> tag = CloneTag(m_kind);
  if (!tag) return false;
  m_spent = std::make_shared<int64_t>(0);
  for (;;) {
    // A length of 0 is not a valid value length: reading stops there too.
    std::unique_ptr<HElement> child;
    if (ReadStep(file, *tag, child) != Step::kChild || !child->Read(file)) break;
    AddChild(child.release());
  }
  return !m_children.empty();
}

bool HDataSet::Write(HFile& file) {
  for (HElement* e : m_children)
    if (!e->Write(file)) return false;
  return true;
}

int32_t HDataSet::GetSizeOnFile() const {
  int32_t sum = 0;
  for (const HElement* e : m_children) sum += e->GetSizeOnFile();
  return sum;
}

void HDataSet::Clear() {
  for (HElement* e : m_children) delete e;
  m_children.clear();
}

// ---------------------------------------------------------------- helpers

bool AddIntTagValue(const void* bytes, int32_t length, int32_t tag, HElement* group) {
  if (!bytes || length < 1 || !group) return false;
  HIntIDTag t(tag);
  auto e = std::make_unique<HSingleElement>(TAG_KIND_INT, &t, 0);
  if (!e->SetValue(&t, static_cast<uint32_t>(length), bytes)) return false;
  if (!group->AddChild(e.get())) return false;
  e.release();
  return true;
}

HGroupElement* FindIntTagGroup(HElement* group, int32_t tag) {
  if (!group) return nullptr;
  HElement* e = group->FindChild(HIntIDTag(tag));
  return (e && e->IsGroup()) ? static_cast<HGroupElement*>(e) : nullptr;
}

bool GetIntTagValue(void* buffer, int32_t bufferSize, int32_t tag, HElement* group) {
  if (!buffer || !group) return false;
  HElement* e = group->FindChild(HIntIDTag(tag));
  if (!e || e->IsGroup() || e->IsIndex() || bufferSize < 0 || e->GetLength() > static_cast<uint32_t>(bufferSize))
    return false;
  static_cast<HSingleElement*>(e)->CopyValue(buffer);
  return true;
}

int32_t ReadIntTagValue(void* buffer, int32_t bufferSize, int32_t tag, HElement* group, HFile& file) {
  if (!buffer || !group || bufferSize < 0) return -1;
  HElement* e = group->FindChild(HIntIDTag(tag));
  if (!e || e->IsGroup() || e->GetLength() > static_cast<uint32_t>(bufferSize)) return -1;
  int32_t n = static_cast<int32_t>(e->GetLength());
  if (!e->IsIndex()) {
    static_cast<HSingleElement*>(e)->CopyValue(buffer);
    return n;
  }
  int64_t at = static_cast<HIndexElement*>(e)->GetOffset();
  if (at < 0 || file.Seek(at, 0) != at) return -1;
  return file.Read(buffer, n) == n ? n : -1;
}

int32_t ReadIntTagU32Array(void* buffer, int32_t bufferSize, int32_t tag, HElement* group, HFile& file) {
  int32_t n = ReadIntTagValue(buffer, bufferSize, tag, group, file);
  if (n > 0 && n % 4 == 0) {
    auto* p = static_cast<uint8_t*>(buffer);
    for (int32_t i = 0; i < n; i += 4) {
      uint32_t v = GetBE32(p + i);
      std::memcpy(p + i, &v, 4);
    }
  }
  return n;
}

bool GetIntTagU16(uint16_t* destination, int32_t size, int32_t tag, HElement* group) {
  uint8_t scratch[4] = {};
  if (!destination || size > 4 || !GetIntTagValue(scratch, size, tag, group)) return false;
  *destination = GetBE16(scratch);
  return true;
}

bool GetIntTagU32(uint32_t* destination, int32_t size, int32_t tag, HElement* group) {
  uint8_t scratch[4] = {};
  if (!destination || size > 4 || !GetIntTagValue(scratch, size, tag, group)) return false;
  *destination = GetBE32(scratch);
  return true;
}

bool GetIntTag64(void* destination, int32_t, int32_t tag, HElement* group) {
  uint8_t scratch[8] = {};
  if (!destination || !GetIntTagValue(scratch, 8, tag, group)) return false;
  auto* d = static_cast<uint8_t*>(destination);
  for (int i = 0; i < 8; ++i) d[i] = scratch[7 - i];
  return true;
}

int32_t SwapBytes16Array(uint16_t* items, int32_t count) {
  if (!items || count <= 0) return 0;
  for (int32_t i = 0; i < count; ++i) items[i] = static_cast<uint16_t>(items[i] << 8 | items[i] >> 8);
  return count;
}

int32_t SwapBytes32Array(uint32_t* items, int32_t count) {
  if (!items || count <= 0) return 0;
  for (int32_t i = 0; i < count; ++i) items[i] = __builtin_bswap32(items[i]);
  return count;
}

bool GetIntTagU16Array(void* destination, int32_t byteSize, int32_t tag, HElement* group) {
  if (!destination || byteSize <= 0) return false;
  std::vector<uint16_t> scratch((static_cast<size_t>(byteSize) + 1) / 2, 0);
  if (!GetIntTagValue(scratch.data(), byteSize, tag, group)) return false;
  for (uint16_t& v : scratch) v = GetBE16(reinterpret_cast<const uint8_t*>(&v));
  std::memcpy(destination, scratch.data(), static_cast<size_t>(byteSize));
  return true;
}

bool GetIntTagU32Array(void* destination, int32_t byteSize, int32_t tag, HElement* group) {
  if (!destination || byteSize <= 0) return false;
  std::vector<uint32_t> scratch((static_cast<size_t>(byteSize) + 3) / 4, 0);
  if (!GetIntTagValue(scratch.data(), byteSize, tag, group)) return false;
  for (uint32_t& v : scratch) v = GetBE32(reinterpret_cast<const uint8_t*>(&v));
  std::memcpy(destination, scratch.data(), static_cast<size_t>(byteSize));
  return true;
}

bool AddIntTagValueBE16(uint16_t value, int32_t length, int32_t tag, HElement* group) {
  uint8_t b[2];
  PutBE16(b, value);
  return AddIntTagValue(b, std::min(length, 2), tag, group);
}

bool AddIntTagValueBE32(uint32_t value, int32_t length, int32_t tag, HElement* group) {
  uint8_t b[4];
  PutBE32(b, value);
  return AddIntTagValue(b, std::min(length, 4), tag, group);
}

bool AddIntTagArrayBE16(const uint16_t* values, int32_t byteLength, int32_t tag, HElement* group) {
  if (!values || byteLength < 2) return false;
  std::vector<uint8_t> b(static_cast<size_t>(byteLength / 2) * 2);
  for (size_t i = 0; i < b.size() / 2; ++i) PutBE16(&b[i * 2], values[i]);
  return AddIntTagValue(b.data(), static_cast<int32_t>(b.size()), tag, group);
}

bool AddIntTagArrayBE32(const uint32_t* values, int32_t byteLength, int32_t tag, HElement* group) {
  if (!values || byteLength < 4) return false;
  std::vector<uint8_t> b(static_cast<size_t>(byteLength / 4) * 4);
  for (size_t i = 0; i < b.size() / 4; ++i) PutBE32(&b[i * 4], values[i]);
  return AddIntTagValue(b.data(), static_cast<int32_t>(b.size()), tag, group);
}

bool AddIntTagValueBE64(const void* bytes, int32_t length, int32_t tag, HElement* group) {
  if (!bytes) return false;
  const auto* s = static_cast<const uint8_t*>(bytes);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = s[7 - i];
  return AddIntTagValue(b, 8, tag, group);
}

namespace {
std::mutex g_streamLock;
bool g_streamOpen = false;
uint32_t g_streamLeft = 0;
}  // namespace

bool WriteTagAndLength(HFile& file, const HIDTag& tag, uint32_t length) { return tag.Write(file) && WriteBE32(file, length); }

bool WriteTagLengthValue(HFile& file, const HIDTag& tag, uint32_t length, const void* bytes) {
  if (length > static_cast<uint32_t>(INT32_MAX) || (length > 0 && !bytes)) return false;
  return WriteTagAndLength(file, tag, length) && (length == 0 || WriteExact(file, bytes, static_cast<int32_t>(length)));
}

bool BeginValueWrite(HFile& file, const HIDTag& tag, uint32_t length) {
  std::lock_guard<std::mutex> g(g_streamLock);
  if (g_streamOpen) return false;
  if (!WriteTagAndLength(file, tag, length)) return false;
  g_streamLeft = length;
  g_streamOpen = length != 0;
  return true;
}

bool WriteValueChunk(HFile& file, const void* bytes, int32_t n) {
  std::lock_guard<std::mutex> g(g_streamLock);
  if (!g_streamOpen || !bytes || n < 0 || static_cast<uint32_t>(n) > g_streamLeft) return false;
  if (!WriteExact(file, bytes, n)) {
    g_streamOpen = false;
    return false;
  }
  g_streamLeft -= static_cast<uint32_t>(n);
  if (g_streamLeft == 0) g_streamOpen = false;
  return true;
}

void ResetValueWrite() {
  std::lock_guard<std::mutex> g(g_streamLock);
  g_streamOpen = false;
  g_streamLeft = 0;
}
