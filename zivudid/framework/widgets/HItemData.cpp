/*
 * Gives models and views a common value type and an index that forwards its questions to its
 * model. A variant keeps one word, m_value, and m_kind says whether that word is a number, a
 * borrowed pointer or an object the variant must delete. A releaser and a copier, when set, take
 * the place of this handling by kind. The setters that call Clear do so before storing the new
 * value, because Clear needs the old kind to free the old one.
 */
#include "zivudid/framework/widgets/HItemData.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/widgets/HAbstractModel.h"

// ------------------------------------------------------------ model index

void HModelIndex::Data(int32_t role, HVariant& out) const {
  if (m_model) m_model->Data(*this, out, role);
}

HModelIndex HModelIndex::Parent() const { return m_model ? m_model->Parent(*this) : HModelIndex(); }

HModelIndex HModelIndex::Child(int32_t row, int32_t column) const {
  return m_model ? m_model->Index(row, column, *this) : HModelIndex();
}

// Goes through the parent, so row and column count within the same parent as this index; without a
// model the answer is an empty index.
HModelIndex HModelIndex::Sibling(int32_t row, int32_t column) const {
  return m_model ? m_model->Index(row, column, m_model->Parent(*this)) : HModelIndex();
}

bool HModelIndex::HasChildren() const { return m_model && m_model->HasChildren(*this); }

// -------------------------------------------------------------- thumbnail

HThumbImage::HThumbImage(const char* name) : m_name(DupString(name)) {}

// The copy builds its own HImage from the other's size and pixels, because each destructor deletes
// its picture.
HThumbImage::HThumbImage(const HThumbImage& other) : m_name(DupString(other.m_name)) {
  if (other.m_picture)
    m_picture = new HImage(other.m_picture->GetWidth(), other.m_picture->GetHeight(), other.m_picture->GetPixels());
}

HThumbImage::~HThumbImage() {
  delete m_picture;
  delete[] m_name;
}

// Takes ownership of the picture. Without the first test, setting the same picture again would
// delete it and keep the dead pointer.
void HThumbImage::SetPicture(HImage* picture) {
  if (picture == m_picture) return;
  delete m_picture;
  m_picture = picture;
}

// ---------------------------------------------------------------- variant

namespace {

bool OwnsText(int32_t kind) { return kind == VariantText || kind == VariantText2; }
bool IsTextKind(int32_t kind) { return OwnsText(kind) || kind == VariantTextRef; }

// Byte order of unsigned characters; a missing text is the empty one.
int32_t CompareBytes(const char* a, const char* b) {
  return std::strcmp(a ? a : "", b ? b : "");
}

// A whole decimal number within 32 bits.
bool ParseInt32(const char* text, int32_t& out) {
  if (!text || !*text) return false;
  // strtoll sets errno on overflow but does not reset it, so it is cleared first. "42" passes,
  // "12a" fails because end stops at the a, and 3000000000 fails the range test. Leading spaces
  // are accepted.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// The class that mixed sorting orders first: empty values, then each kind,
// the text kinds together.
int32_t SortClass(int32_t kind) { return IsTextKind(kind) ? VariantText : kind; }

}  // namespace

HVariant::HVariant(const char* text) : m_value(reinterpret_cast<intptr_t>(DupString(text))), m_kind(VariantText) {}

HVariant::HVariant(int32_t n) : m_value(n), m_kind(VariantInt) {}

HVariant::HVariant(const HDate* date) : m_kind(VariantDate) {
  if (date) m_value = reinterpret_cast<intptr_t>(new HDate(*date));
}

HVariant::HVariant(const HTime* time) : m_kind(VariantTime) {
  if (time) m_value = reinterpret_cast<intptr_t>(new HTime(*time));
}

HVariant::HVariant(const HDateTime* dateTime, int32_t dateFormat) { SetDateTime(dateTime, dateFormat); }

HVariant::~HVariant() {
  Clear();
  m_releaser = nullptr;
  m_copier = nullptr;
}

// Kinds that ReleaseValue deletes are copied deeply here, and the two lists must stay in step or
// two variants would free one object. A VariantTextRef falls to the default, so both variants
// share the borrowed text.
intptr_t HVariant::CopyValue(int32_t kind, intptr_t value) {
  if (!value) return 0;
  switch (kind) {
    case VariantText:
    case VariantText2: return reinterpret_cast<intptr_t>(DupString(reinterpret_cast<const char*>(value)));
    case VariantThumb: return reinterpret_cast<intptr_t>(new HThumbImage(*reinterpret_cast<HThumbImage*>(value)));
    case VariantDate: return reinterpret_cast<intptr_t>(new HDate(*reinterpret_cast<HDate*>(value)));
    case VariantTime: return reinterpret_cast<intptr_t>(new HTime(*reinterpret_cast<HTime*>(value)));
    case VariantDateTime:
      return reinterpret_cast<intptr_t>(new HVariantDateTime(*reinterpret_cast<HVariantDateTime*>(value)));
    default: return value;
  }
}

// An empty source leaves the target as it was instead of emptying it. The test for self-assignment
// is needed because Clear would destroy the value about to be copied. Clear must also run before
// the new releaser is taken over, since it uses the old one.
void HVariant::Assign(const HVariant& other) {
  if (other.m_kind == VariantEmpty || &other == this) return;
  Clear();
  m_kind = other.m_kind;
  m_releaser = other.m_releaser;
  m_copier = other.m_copier;
  m_value = m_copier ? m_copier(other.m_value) : CopyValue(other.m_kind, other.m_value);
}

void HVariant::ReleaseValue() {
  if (!m_value) return;
  switch (m_kind) {
    case VariantText:
    case VariantText2: delete[] reinterpret_cast<char*>(m_value); break;
    case VariantThumb: delete reinterpret_cast<HThumbImage*>(m_value); break;
    case VariantDate: delete reinterpret_cast<HDate*>(m_value); break;
    case VariantTime: delete reinterpret_cast<HTime*>(m_value); break;
    case VariantDateTime: delete reinterpret_cast<HVariantDateTime*>(m_value); break;
    default: return;  // plain words stay as they are
  }
  m_value = 0;
}

// A releaser replaces the deletion by kind, and its answer is passed to the caller; without one
// the answer is 0.
int32_t HVariant::Clear() {
  if (m_releaser) {
    const int32_t answer = m_releaser(m_value);
    m_value = 0;
    return answer;
  }
  ReleaseValue();
  m_value = 0;
  m_kind = VariantEmpty;
  return 0;
}

const char* HVariant::HeldText() const {
  return IsTextKind(m_kind) ? reinterpret_cast<const char*>(m_value) : nullptr;
}

// The pointer leads into m_text, so it holds only until the next ToString or the end of the
// variant. Kinds without a case here, VariantBool among them, give an empty text, as do absent or
// invalid times.
const char* HVariant::ToString() {
  m_text.clear();
  switch (m_kind) {
    case VariantText:
    case VariantTextRef:
    case VariantText2:
      if (m_value) m_text = reinterpret_cast<const char*>(m_value);
      break;
    case VariantInt: {
      char buffer[12];
      m_text = IntToDecimal(static_cast<int32_t>(m_value), buffer);
      break;
    }
    case VariantDate:
      if (m_value) m_text = FormatDateString(*reinterpret_cast<const HDate*>(m_value));
      break;
    case VariantTime:
      if (m_value && reinterpret_cast<const HTime*>(m_value)->IsValid())
        m_text = FormatTimeString(*reinterpret_cast<const HTime*>(m_value));
      break;
    case VariantDateTime:
      if (m_value) {
        const auto* r = reinterpret_cast<const HVariantDateTime*>(m_value);
        const HDateTime dt(HDate(r->day), HTime(r->milliseconds));
        if (dt.IsValid()) m_text = FormatDateTimeString(dt);
      }
      break;
    default: break;
  }
  return m_text.c_str();
}

// The text must not be the one this variant holds, since Clear deletes that before the copy is
// made. The result of ToString is a separate buffer and may be passed.
void HVariant::SetText(const char* text) {
  Clear();
  m_value = reinterpret_cast<intptr_t>(DupString(text));
  m_kind = VariantText;
}

void HVariant::SetText2(const char* text) {
  Clear();
  m_value = reinterpret_cast<intptr_t>(DupString(text));
  m_kind = VariantText2;
}

void HVariant::SetInt(int32_t n) {
  Clear();
  m_value = n;
  m_kind = VariantInt;
}

void HVariant::SetBool(bool flag) {
  Clear();
  m_value = flag ? 1 : 0;
  m_kind = VariantBool;
}

// A null dateTime still makes the kind VariantDateTime, with the value 0; ToString shows that as
// empty and IsLessThan puts it after present ones.
void HVariant::SetDateTime(const HDateTime* dateTime, int32_t dateFormat) {
  Clear();
  m_kind = VariantDateTime;
  if (dateTime)
    m_value = reinterpret_cast<intptr_t>(
        new HVariantDateTime{dateTime->date.DayNumber(), dateTime->time.Milliseconds(), dateFormat});
}

void HVariant::SetThumbnailName(const char* name) {
  Clear();
  m_value = reinterpret_cast<intptr_t>(new HThumbImage(name));
  m_kind = VariantThumb;
}

void HVariant::SetThumbnail(HThumbImage* thumb) {
  m_value = reinterpret_cast<intptr_t>(thumb);
  m_kind = VariantThumb;
}

// The picture belongs to this call in either case: a thumbnail takes it over, otherwise it is
// deleted. The caller must not use it after a refusal.
void HVariant::SetThumbnailPicture(HImage* picture) {
  if (m_kind == VariantThumb && m_value && !m_releaser) {
    reinterpret_cast<HThumbImage*>(m_value)->SetPicture(picture);
    return;
  }
  delete picture;
}

// Different kinds answer false in both directions, so this alone does not order mixed values;
// SortsBefore does. Two absent dates or times also count as equal.
bool HVariant::IsLessThan(const HVariant& other) const {
  if (m_kind != other.m_kind) return false;
  switch (m_kind) {
    case VariantText:
    case VariantTextRef:
    case VariantText2: return CompareBytes(HeldText(), other.HeldText()) < 0;
    case VariantThumb: {
      // A thumbnail without a name sorts as one with the empty name.
      const auto* a = reinterpret_cast<const HThumbImage*>(m_value);
      const auto* b = reinterpret_cast<const HThumbImage*>(other.m_value);
      return CompareBytes(a ? a->Name() : nullptr, b ? b->Name() : nullptr) < 0;
    }
    case VariantInt:
    case VariantBool: return static_cast<int32_t>(m_value) < static_cast<int32_t>(other.m_value);
    case VariantDate:
      // A present value sorts before an absent one.
      if (m_value && other.m_value)
        return reinterpret_cast<const HDate*>(m_value)->DayNumber() <
               reinterpret_cast<const HDate*>(other.m_value)->DayNumber();
      return m_value && !other.m_value;
    case VariantTime:
      if (m_value && other.m_value)
        return reinterpret_cast<const HTime*>(m_value)->Milliseconds() <
               reinterpret_cast<const HTime*>(other.m_value)->Milliseconds();
      return m_value && !other.m_value;
    case VariantDateTime: {
      if (m_value && other.m_value) {
        const auto* a = reinterpret_cast<const HVariantDateTime*>(m_value);
        const auto* b = reinterpret_cast<const HVariantDateTime*>(other.m_value);
        return a->day < b->day || (a->day == b->day && a->milliseconds < b->milliseconds);
      }
      return m_value && !other.m_value;
    }
    default: return false;
  }
}

// Compares the class first, so mixed kinds get a consistent order. A VariantText "b" and a
// VariantTextRef "a" share a class and are compared by bytes, putting "a" first, where IsLessThan
// would answer false both ways.
bool HVariant::SortsBefore(const HVariant& a, const HVariant& b) {
  const int32_t ca = SortClass(a.m_kind), cb = SortClass(b.m_kind);
  if (ca != cb) return ca < cb;
  if (IsTextKind(a.m_kind)) return CompareBytes(a.HeldText(), b.HeldText()) < 0;
  return a.IsLessThan(b);
}

// Keeps the kind, except that an empty variant or a borrowed text becomes an owned VariantText.
// Numbers are parsed before anything is stored, so a refused text leaves the old value in place.
// For a VariantBool "5" gives true and "0" false, while "true" is refused.
bool HVariant::SetFromText(const char* text) {
  if (m_releaser) return false;  // an application record is not a text
  int32_t n = 0;
  switch (m_kind) {
    case VariantEmpty:
    case VariantText:
    case VariantTextRef: SetText(text); return true;
    case VariantText2: SetText2(text); return true;
    case VariantInt:
      if (!ParseInt32(text, n)) return false;
      SetInt(n);
      return true;
    case VariantBool:
      if (!ParseInt32(text, n)) return false;
      SetBool(n != 0);
      return true;
    default: return false;
  }
}
