/*
 * Compares measured values, copies them deeply and moves them in and out of a byte-block form. The
 * free functions switch on a value's type code, then reach its contents through the virtual
 * getters or a dynamic_cast. Both array classes share the templates at the top, where the stored
 * count, not the vector's size, says how many elements are valid. An OB record owns a private
 * clone of its inner value, so copying, comparing, encoding and decoding it recurse into that
 * value. EncodeMeasValue and DecodeMeasValue must agree on the byte layout, so a change to one
 * needs the matching change in the other.
 */
#include "zivudid/component/measure/HMeasValue.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// The tolerance is absolute and the bound strict. From 16 upward neighbouring floats lie more than
// 1e-6 apart, so there only identical values match. A NaN matches nothing, not even itself.
bool Near(float a, float b) { return std::fabs(a - b) < MEAS_FLOAT_TOLERANCE; }

// Values of different classes never compare equal.
bool SameClass(const HMeasValue& a, const HMeasValue* b) { return b && typeid(a) == typeid(*b); }

// memcpy takes the float's bits without reading it through a pointer of another type; PutLE32 then
// sets the byte order.
void PutFloat(uint8_t* p, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  PutLE32(p, bits);
}

float GetFloatLE(const uint8_t* p) {
  const uint32_t bits = GetLE32(p);
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

void AppendLE32(std::vector<uint8_t>& out, uint32_t v) {
  out.resize(out.size() + 4);
  // The pointer is taken after the resize, because growing the vector may move its storage.
  PutLE32(out.data() + out.size() - 4, v);
}

// A count above 0 without a source is stored as 0, so the count never promises elements that were
// not given. The early return leaves old elements in the vector, which is why readers must go by
// the count. A negative count is kept as passed.
template <typename T>
void StoreArray(int32_t& count, std::vector<T>& values, int32_t newCount, const T* source) {
  count = newCount;
  if (newCount <= 0 || !source) {
    if (newCount > 0) count = 0;
    return;
  }
  values.assign(source, source + newCount);
}

// outCount receives the full count even when fewer elements fit: 5 held and a capacity of 3
// reports 5 and copies 3. A null buffer asks for the count alone.
template <typename T>
void CopyArrayOut(int32_t count, const std::vector<T>& values, int32_t* outCount, T* buffer, int32_t capacity) {
  if (outCount) *outCount = count;
  if (!buffer || count <= 0) return;
  const int32_t n = std::min(count, capacity);
  if (n > 0) std::copy_n(values.begin(), n, buffer);
}

// The other array is known only by its base class, so its elements are fetched through the getter
// passed in. Callers must check the class first: a point, for example, inherits a count of 0 and
// would otherwise equal an empty array.
template <typename T, typename Getter>
bool ArrayEqual(int32_t count, const std::vector<T>& values, const HMeasValue* other, Getter get, bool exact) {
  const int32_t otherCount = other->GetCount();
  if (otherCount != count) return false;
  if (count <= 0) return true;
  std::vector<T> theirs(static_cast<size_t>(count));
  int32_t n = 0;
  (other->*get)(&n, theirs.data(), count);
  for (int32_t i = 0; i < count; ++i) {
    const T a = values[static_cast<size_t>(i)], b = theirs[static_cast<size_t>(i)];
    // Integers need the exact test because a float cannot tell large ones apart: 16777216 and
    // 16777217 both convert to 16777216.
    if (exact ? a != b : !Near(static_cast<float>(a), static_cast<float>(b))) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- scalars

void HFloatMeasValue::GetFloat(float* out) const {
  if (out) *out = m_value;
}

bool HFloatMeasValue::IsEqual(const HMeasValue* other) const {
  // The class test comes before the getter: it turns away null, and it ensures that the getter
  // really fills b instead of leaving its initial 0. The other scalar comparisons rely on the same
  // order.
  if (!SameClass(*this, other)) return false;
  float b = 0;
  other->GetFloat(&b);
  return Near(m_value, b);
}

void HIntMeasValue::GetInt(int32_t* out) const {
  if (out) *out = m_value;
}

bool HIntMeasValue::IsEqual(const HMeasValue* other) const {
  if (!SameClass(*this, other)) return false;
  int32_t b = 0;
  other->GetInt(&b);
  return m_value == b;
}

void HDateMeasValue::GetDate(HDate* out) const {
  if (out) *out = m_date;
}

void HDateMeasValue::SetDate(const HDate* d) {
  if (d) m_date = *d;
}

bool HDateMeasValue::IsEqual(const HMeasValue* other) const {
  if (!SameClass(*this, other)) return false;
  HDate b;
  other->GetDate(&b);
  return m_date == b;
}

// out must have room for two elements, x first and then y.
void HPointMeasValue::GetPoint(int16_t* out) const {
  if (!out) return;
  out[0] = m_x;
  out[1] = m_y;
}

void HPointMeasValue::GetPointXY(int16_t* x, int16_t* y) const {
  if (x) *x = m_x;
  if (y) *y = m_y;
}

void HPointMeasValue::SetPoint(int16_t x, int16_t y) {
  m_x = x;
  m_y = y;
}

bool HPointMeasValue::IsEqual(const HMeasValue* other) const {
  if (!SameClass(*this, other)) return false;
  int16_t p[2] = {};
  other->GetPoint(p);
  return p[0] == m_x && p[1] == m_y;
}

void HHRValueMeasValue::GetHR(HRPair* out) const {
  if (out) *out = m_hr;
}

void HHRValueMeasValue::SetHR(const HRPair* hr) {
  if (hr) m_hr = *hr;
}

bool HHRValueMeasValue::IsEqual(const HMeasValue* other) const {
  if (!SameClass(*this, other)) return false;
  HRPair b;
  other->GetHR(&b);
  // Only the low 16 bits of cycles are compared, so 65537 equals 1. The block form still writes
  // all 32 bits.
  return m_hr.rate == b.rate && static_cast<int16_t>(m_hr.cycles) == static_cast<int16_t>(b.cycles);
}

void HStrValue::GetString(char* buffer, int32_t size) const {
  // The text's own storage is refused as a target: the copy would overlap itself and the
  // terminator could cut the text.
  if (!buffer || size <= 0 || buffer == m_text.c_str()) return;
  // One byte is kept for the terminator, so "abcdef" into a size of 4 gives "abc".
  const size_t n = std::min(m_text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, m_text.data(), n);
  buffer[n] = '\0';
  // This writes the last byte even when the text is shorter, so size must not exceed the buffer's
  // real length.
  buffer[size - 1] = '\0';
}

bool HStrValue::IsEqual(const HMeasValue* other) const {
  if (!SameClass(*this, other)) return false;
  // The extra byte holds the terminator. Texts that agree in their first 255 bytes compare equal,
  // whatever follows.
  char mine[MEAS_TEXT_COMPARE_BYTES + 1], theirs[MEAS_TEXT_COMPARE_BYTES + 1];
  GetString(mine, sizeof mine);
  other->GetString(theirs, sizeof theirs);
  return std::strcmp(mine, theirs) == 0;
}

void HBoolValue::GetBool(char* out) const {
  if (out) *out = m_value;
}

bool HBoolValue::IsEqual(const HMeasValue* other) const {
  if (!SameClass(*this, other)) return false;
  char b = 0;
  other->GetBool(&b);
  // The raw chars are compared, so 1 and 2 differ although both count as true.
  return m_value == b;
}

void HDateTimeValue::GetDateTime(DateTimePair* out) const {
  if (out) *out = m_value;
}

bool HDateTimeValue::IsEqual(const HMeasValue* other) const {
  if (!SameClass(*this, other)) return false;
  DateTimePair b;
  other->GetDateTime(&b);
  return m_value.date == b.date && m_value.time == b.time;
}

// ---------------------------------------------------------------- arrays

HIntArrayMeasValue::HIntArrayMeasValue(int32_t count, const int32_t* values) : HMeasValue(MEAS_VALUE_INT_ARRAY) {
  // The constructors raise a negative count to 0, whereas SetIntArray stores it as given; the size
  // and encode functions therefore clamp the count again.
  StoreArray(m_count, m_values, std::max(count, 0), values);
}

// Digits gather in pending until a punctuation character closes the number: "12,7,5" gives 12 and
// 7. Punctuation with no digits before it adds nothing, so ",,12," gives just 12. A null text
// gives an empty array.
HIntArrayMeasValue::HIntArrayMeasValue(const char* text, int32_t length) : HMeasValue(MEAS_VALUE_INT_ARRAY) {
  std::vector<int32_t> numbers;
  int64_t pending = 0;
  bool digits = false;
  for (int32_t i = 0; text && i < length; ++i) {
    // isdigit and ispunct need a value in unsigned char range; a plain char may be negative for
    // bytes above 127.
    const auto c = static_cast<unsigned char>(text[i]);
    if (std::isdigit(c)) {
      // A number too long for 32 bits keeps the largest it can hold.
      pending = std::min<int64_t>(pending * 10 + (c - '0'), INT32_MAX);
      digits = true;
    } else if (std::ispunct(c) && digits) {
      numbers.push_back(static_cast<int32_t>(pending));
      pending = 0;
      digits = false;
    }
  }
  // When no number was found the count is 0, and StoreArray returns before it reads the source.
  StoreArray(m_count, m_values, static_cast<int32_t>(numbers.size()), numbers.data());
}

void HIntArrayMeasValue::GetIntArray(int32_t* count, int32_t* buffer, int32_t capacity) const {
  CopyArrayOut(m_count, m_values, count, buffer, capacity);
}

void HIntArrayMeasValue::SetIntArray(int32_t count, const int32_t* values) {
  StoreArray(m_count, m_values, count, values);
}

bool HIntArrayMeasValue::IsEqual(const HMeasValue* other) const {
  return SameClass(*this, other) && ArrayEqual(m_count, m_values, other, &HMeasValue::GetIntArray, true);
}

HFloatArrayMeasValue::HFloatArrayMeasValue(int32_t count, const float* values) : HMeasValue(MEAS_VALUE_FLOAT_ARRAY) {
  StoreArray(m_count, m_values, std::max(count, 0), values);
}

void HFloatArrayMeasValue::GetFloatArray(int32_t* count, float* buffer, int32_t capacity) const {
  CopyArrayOut(m_count, m_values, count, buffer, capacity);
}

void HFloatArrayMeasValue::SetFloatArray(int32_t count, const float* values) {
  StoreArray(m_count, m_values, count, values);
}

bool HFloatArrayMeasValue::IsEqual(const HMeasValue* other) const {
  return SameClass(*this, other) && ArrayEqual(m_count, m_values, other, &HMeasValue::GetFloatArray, false);
}

// Adding {10, 20} to {1, 2, 3} gives {11, 22, 3}: elements beyond the other's count stay as they
// are, and the receiver's count does not change.
void HFloatArrayMeasValue::Add(const HFloatArrayMeasValue& other) {
  if (m_count <= 0) {
    m_count = other.m_count;
    m_values = other.m_values;
    return;
  }
  const int32_t n = std::min(m_count, other.m_count);
  for (int32_t i = 0; i < n; ++i) m_values[static_cast<size_t>(i)] += other.m_values[static_cast<size_t>(i)];
}

// n is the number of arrays added and must not be 0. Adding {2, 4} and {4, 8} to an empty array
// and dividing by 2 gives {3, 6}.
void HFloatArrayMeasValue::DivideBy(int32_t n) {
  for (int32_t i = 0; i < m_count; ++i) m_values[static_cast<size_t>(i)] /= static_cast<float>(n);
}

// Afterwards the next Add takes a plain copy, so one object can serve for several means in turn.
void HFloatArrayMeasValue::Reset() {
  if (m_count <= 0) return;
  m_values.clear();
  m_count = 0;
}

// Converts in place. The array does not record its unit, so the caller has to know which one the
// elements are in now.
void HFloatArrayMeasValue::ConvertUnits(int32_t from, int32_t to) {
  for (int32_t i = 0; i < m_count; ++i) {
    float& v = m_values[static_cast<size_t>(i)];
    v = ConvertUnit(from, v, to);
  }
}

// ---------------------------------------------------------------- OB record

HOBDataValue::HOBDataValue() : HMeasValue(MEAS_VALUE_OB) {}

HOBDataValue::HOBDataValue(const HMeasValue* value, const OBGaPair& ga, const OBDateState& date,
                           const OBDerivedValue& d1, const OBDerivedValue& d2)
    : HMeasValue(MEAS_VALUE_OB) {
  SetOBData(value, ga, date, d1, d2);
}

// The unique_ptr member rules out a default copy, so this starts as an empty OB value and lets the
// assignment clone the inner one.
HOBDataValue::HOBDataValue(const HOBDataValue& other) : HMeasValue(MEAS_VALUE_OB) { *this = other; }

HOBDataValue& HOBDataValue::operator=(const HOBDataValue& other) {
  if (this != &other) SetOBData(other.m_value.get(), other.m_ga, other.m_date, other.m_derived1, other.m_derived2);
  return *this;
}

void HOBDataValue::SetOBData(const HMeasValue* value, const OBGaPair& ga, const OBDateState& date,
                             const OBDerivedValue& d1, const OBDerivedValue& d2) {
  // The clone is complete before the old inner value is released, so value may even point to the
  // one held now. A null value, or one that cannot be cloned, leaves the record without an inner
  // value.
  m_value = CloneMeasValue(value);
  m_ga = ga;
  m_date = date;
  m_derived1 = d1;
  m_derived2 = d2;
}

// The caller receives its own clone and may change it freely; whatever its pointer held before is
// released. Each null output is skipped.
void HOBDataValue::GetOBData(std::unique_ptr<HMeasValue>* value, OBGaPair* ga, OBDateState* date,
                             OBDerivedValue* d1, OBDerivedValue* d2) const {
  if (value) *value = CloneMeasValue(m_value.get());
  if (ga) *ga = m_ga;
  if (date) *date = m_date;
  if (d1) *d1 = m_derived1;
  if (d2) *d2 = m_derived2;
}

bool HOBDataValue::IsEqual(const HMeasValue* other) const {
  const auto* o = dynamic_cast<const HOBDataValue*>(other);
  // The null check on o must come first, since it also covers a null other. A record without an
  // inner value equals nothing, not even itself.
  if (!o || other->type != MEAS_VALUE_OB || !m_value || !o->m_value) return false;
  auto derivedEqual = [](const OBDerivedValue& a, const OBDerivedValue& b) {
    return Near(a.value, b.value) && a.code == b.code;
  };
  // The flag beside the gestational age and the state words of the date and the derived values
  // take no part in equality.
  return m_value->IsEqual(o->m_value.get()) && m_ga.gaDays == o->m_ga.gaDays && m_date.date == o->m_date.date &&
         derivedEqual(m_derived1, o->m_derived1) && derivedEqual(m_derived2, o->m_derived2);
}

// ---------------------------------------------------------------- copies and blocks

std::unique_ptr<HMeasValue> CloneMeasValue(const HMeasValue* source) {
  if (!source) return nullptr;
  auto copy = [source]<typename T>() -> std::unique_ptr<HMeasValue> {
    // The type code is a public field and may disagree with the object's real class. The checked
    // cast then yields null instead of copying the wrong type.
    const auto* s = dynamic_cast<const T*>(source);
    return s ? std::make_unique<T>(*s) : nullptr;
  };
  switch (source->type) {
    case MEAS_VALUE_FLOAT: return copy.operator()<HFloatMeasValue>();
    case MEAS_VALUE_INT: return copy.operator()<HIntMeasValue>();
    case MEAS_VALUE_DATE: return copy.operator()<HDateMeasValue>();
    case MEAS_VALUE_INT_ARRAY: return copy.operator()<HIntArrayMeasValue>();
    case MEAS_VALUE_POINT: return copy.operator()<HPointMeasValue>();
    case MEAS_VALUE_FLOAT_ARRAY: return copy.operator()<HFloatArrayMeasValue>();
    case MEAS_VALUE_HR: return copy.operator()<HHRValueMeasValue>();
    case MEAS_VALUE_STRING: return copy.operator()<HStrValue>();
    case MEAS_VALUE_BOOL: return copy.operator()<HBoolValue>();
    case MEAS_VALUE_DATETIME: return copy.operator()<HDateTimeValue>();
    // The OB copy constructor calls CloneMeasValue again for its inner value, so nested records
    // are copied to their full depth.
    case MEAS_VALUE_OB: return copy.operator()<HOBDataValue>();
    default: return nullptr;
  }
}

// size is written only when the answer is true. Three integers need 12 bytes, and the text "abc"
// needs 4 with its terminator.
bool GetMeasValueBlobSize(const HMeasValue* value, int32_t* size) {
  if (!value || !size) return false;
  switch (value->type) {
    case MEAS_VALUE_INT_ARRAY:
      *size = std::max(value->GetCount(), 0) * 4;
      return true;
    case MEAS_VALUE_STRING:
      *size = value->GetCount() + 1;
      return true;
    case MEAS_VALUE_OB: {
      // The inner value's block follows the header: a fixed reserve could be
      // too small for it.
      std::vector<uint8_t> block;
      // Encoding into a scratch block makes the size match what EncodeMeasValue will append,
      // nested records included.
      EncodeMeasValue(value, block);
      *size = static_cast<int32_t>(block.size());
      return true;
    }
    default:
      return false;
  }
}

// Existing bytes in out are kept, which lets an OB record append its inner value's block behind
// its own header.
bool EncodeMeasValue(const HMeasValue* value, std::vector<uint8_t>& out) {
  if (!value) return false;
  switch (value->type) {
    case MEAS_VALUE_FLOAT: {
      float f = 0;
      value->GetFloat(&f);
      out.resize(out.size() + 4);
      PutFloat(out.data() + out.size() - 4, f);
      return true;
    }
    case MEAS_VALUE_INT_ARRAY: {
      const int32_t n = std::max(value->GetCount(), 0);
      std::vector<int32_t> values(static_cast<size_t>(n));
      int32_t count = 0;
      value->GetIntArray(&count, values.data(), n);
      for (int32_t v : values) AppendLE32(out, static_cast<uint32_t>(v));
      return true;
    }
    case MEAS_VALUE_HR: {
      HRPair hr;
      value->GetHR(&hr);
      AppendLE32(out, static_cast<uint32_t>(hr.rate));
      AppendLE32(out, static_cast<uint32_t>(hr.cycles));
      return true;
    }
    case MEAS_VALUE_STRING: {
      // The text is read directly instead of through GetString, so no buffer size limits it.
      const auto* s = dynamic_cast<const HStrValue*>(value);
      if (!s) return true;
      out.insert(out.end(), s->Text().begin(), s->Text().end());
      out.push_back(0);
      return true;
    }
    case MEAS_VALUE_OB: {
      const auto* ob = dynamic_cast<const HOBDataValue*>(value);
      if (!ob) return true;
      std::unique_ptr<HMeasValue> inner;
      OBGaPair ga;
      OBDateState date;
      OBDerivedValue d1, d2;
      ob->GetOBData(&inner, &ga, &date, &d1, &d2);
      // The header's place is kept as an offset because out may already hold other data and may
      // move while it grows.
      const size_t head = out.size();
      out.resize(head + MEAS_OB_HEADER_BYTES, 0);
      uint8_t* h = out.data() + head;
      PutLE32(h + 0, static_cast<uint32_t>(ga.gaDays));
      PutLE32(h + 4, static_cast<uint32_t>(ga.gaFlag));
      PutLE32(h + 8, static_cast<uint32_t>(date.date.DayNumber()));
      PutLE32(h + 12, static_cast<uint32_t>(date.state));
      // Each derived value takes 12 bytes: the first lies at 16 to 27, the second at 28 to 39.
      // Bytes 40 to 47 are left for the inner value's type and size.
      int32_t offset = 16;
      for (const OBDerivedValue* d : {&d1, &d2}) {
        PutFloat(h + offset, d->value);
        PutLE32(h + offset + 4, static_cast<uint32_t>(d->code));
        PutLE32(h + offset + 8, static_cast<uint32_t>(d->state));
        offset += 12;
      }
      // Without an inner value the last 8 header bytes stay 0. The decoder reads that as a float
      // of size 0, refuses it and so ends up with no inner value again.
      if (!inner) return true;
      EncodeMeasValue(inner.get(), out);
      // Encoding the inner value may have moved the storage, so the header pointer must be taken
      // anew before the last two fields are written.
      h = out.data() + head;
      PutLE32(h + 40, static_cast<uint32_t>(inner->type));
      // The size is known only now. An inner float makes a record of 52 bytes and stores 4 here;
      // an inner value without a block form stores 0.
      PutLE32(h + 44, static_cast<uint32_t>(out.size() - head - MEAS_OB_HEADER_BYTES));
      return true;
    }
    default:
      return true;
  }
}

// out is replaced only when a value was made; on failure, and for types without a block form, it
// keeps what it held.
bool DecodeMeasValue(std::unique_ptr<HMeasValue>& out, const uint8_t* data, int32_t size, int32_t type) {
  // Null data with a size of 0 passes here, so each case must check the size before it reads a
  // byte.
  if (!data && size > 0) return false;
  switch (type) {
    case MEAS_VALUE_FLOAT:
      if (size != 4) return false;
      out = std::make_unique<HFloatMeasValue>(GetFloatLE(data));
      return true;
    case MEAS_VALUE_INT_ARRAY: {
      if (size < 1) return false;
      // Bytes after the last whole integer are ignored: a size of 10 gives two elements, and a
      // size of 3 gives an empty array.
      std::vector<int32_t> values(static_cast<size_t>(size / 4));
      for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int32_t>(GetLE32(data + 4 * i));
      out = std::make_unique<HIntArrayMeasValue>(static_cast<int32_t>(values.size()), values.data());
      return true;
    }
    case MEAS_VALUE_HR:
      if (size != 8) return false;
      out = std::make_unique<HHRValueMeasValue>(
          HRPair{static_cast<int32_t>(GetLE32(data)), static_cast<int32_t>(GetLE32(data + 4))});
      return true;
    case MEAS_VALUE_STRING: {
      if (size < 1) return false;
      // The text ends at its NUL, or at the block's end without one.
      const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0, static_cast<size_t>(size)));
      out = std::make_unique<HStrValue>(
          std::string(reinterpret_cast<const char*>(data), end ? static_cast<size_t>(end - data) : size).c_str());
      return true;
    }
    case MEAS_VALUE_OB: {
      if (size < MEAS_OB_HEADER_BYTES) return false;
      const OBGaPair ga{static_cast<int32_t>(GetLE32(data)), static_cast<int32_t>(GetLE32(data + 4))};
      const OBDateState date{HDate(static_cast<int32_t>(GetLE32(data + 8))), static_cast<int32_t>(GetLE32(data + 12))};
      OBDerivedValue d[2];
      for (int i = 0; i < 2; ++i) {
        // These offsets mirror the encoder's: 16 for the first derived value and 28 for the
        // second.
        const uint8_t* p = data + 16 + 12 * i;
        d[i] = {GetFloatLE(p), static_cast<int32_t>(GetLE32(p + 4)), static_cast<int32_t>(GetLE32(p + 8))};
      }
      const auto innerType = static_cast<int32_t>(GetLE32(data + 40));
      // The size is read as signed, so a stored value with the top bit set turns negative and
      // fails the range test below.
      const auto innerSize = static_cast<int64_t>(static_cast<int32_t>(GetLE32(data + 44)));
      std::unique_ptr<HMeasValue> inner;
      // The inner block must lie within the bytes given.
      if (innerSize >= 0 && innerSize <= size - MEAS_OB_HEADER_BYTES)
        DecodeMeasValue(inner, data + MEAS_OB_HEADER_BYTES, static_cast<int32_t>(innerSize), innerType);
      // An inner block that is out of range or cannot be decoded does not fail the record; it is
      // made without an inner value. The constructor clones inner, and the local one is released
      // on return.
      out = std::make_unique<HOBDataValue>(inner.get(), ga, date, d[0], d[1]);
      return true;
    }
    default:
      return true;
  }
}

// ---------------------------------------------------------------- sample lists

bool MeasSampleList::Allocate(int32_t n) {
  // Clearing first has two effects: a negative n leaves the list empty, and resize then builds
  // every sample afresh instead of keeping old ones.
  m_samples.clear();
  if (n < 0) return false;
  m_samples.resize(static_cast<size_t>(n));
  return true;
}

bool DateTimeList::Allocate(int32_t n) {
  // As with the samples, the old items go even when n is negative and the answer is false.
  m_items.clear();
  if (n < 0) return false;
  m_items.resize(static_cast<size_t>(n));
  return true;
}
