#pragma once
// The values of the item views: an index naming one cell of a model, the
// tagged value a model hands out (a text, a number, a date, a time, both, a
// flag or a thumbnail) with the text the views draw and the order they sort
// by, the (role, value) pair a tree item keeps per column, and the thumbnail
// value. All are small, copied by value and used on the application thread.
#include <cstdint>
#include <string>

class HAbstractModel;
class HImage;
class HDate;
class HTime;
struct HDateTime;

class HVariant;

class HModelIndex {
 public:
  HModelIndex() = default;
  HModelIndex(int32_t row, int32_t column, HAbstractModel* model, void* item)
      : m_row(row), m_column(column), m_model(model), m_item(item) {}
  HModelIndex(const HModelIndex&) = default;
  HModelIndex& operator=(const HModelIndex&) = default;

  // Valid exactly when a model made it; an index with a model but no item
  // still counts.
  bool IsValid() const { return m_model != nullptr; }
  int32_t Row() const { return m_row; }
  int32_t Column() const { return m_column; }
  HAbstractModel* Model() const { return m_model; }
  void* Item() const { return m_item; }
  void SetRow(int32_t row) { m_row = row; }
  void SetColumn(int32_t column) { m_column = column; }

  bool operator==(const HModelIndex& o) const {
    return m_row == o.m_row && m_item == o.m_item && m_column == o.m_column && m_model == o.m_model;
  }
  bool operator!=(const HModelIndex& o) const { return !(*this == o); }

  // Through the model; nothing (or the invalid index) without one.
  void Data(int32_t role, HVariant& out) const;
  HModelIndex Parent() const;
  HModelIndex Child(int32_t row, int32_t column) const;
  HModelIndex Sibling(int32_t row, int32_t column) const;
  bool HasChildren() const;

 private:
  int32_t m_row = -1;
  int32_t m_column = -1;
  HAbstractModel* m_model = nullptr;
  void* m_item = nullptr;
};

// The thumbnail value: an owned picture (may be none) and an owned name.
class HThumbImage {
 public:
  explicit HThumbImage(const char* name);
  HThumbImage(const HThumbImage& other);
  HThumbImage& operator=(const HThumbImage&) = delete;
  virtual ~HThumbImage();

  HImage* Picture() const { return m_picture; }
  // Takes ownership; the previous picture is deleted.
  void SetPicture(HImage* picture);
  const char* Name() const { return m_name; }

 private:
  HImage* m_picture = nullptr;
  char* m_name = nullptr;
};

enum HVariantKind : int32_t {
  VariantEmpty = -1,
  VariantText = 0,
  VariantTextRef = 1,
  VariantWord = 2,
  VariantText2 = 3,
  VariantThumb = 4,
  VariantInt = 5,
  VariantDate = 6,
  VariantTime = 7,
  VariantDateTime = 8,
  VariantBool = 9,
};

// The held record of a date-and-time variant. The format code travels with
// the value; the text always follows the toolkit's own date order.
struct HVariantDateTime {
  int32_t day = 0;
  int32_t milliseconds = 0;
  int32_t dateFormat = 0;
};

class HVariant {
 public:
  // A custom pair takes over copying and releasing for every kind; models
  // use it to hand an application record through a variant.
  using Releaser = int32_t (*)(intptr_t value);
  using Copier = intptr_t (*)(intptr_t value);

  HVariant() = default;
  explicit HVariant(const char* text);
  explicit HVariant(int32_t n);
  explicit HVariant(const HDate* date);
  explicit HVariant(const HTime* time);
  HVariant(const HDateTime* dateTime, int32_t dateFormat);
  HVariant(const HVariant& other) { Assign(other); }
  HVariant& operator=(const HVariant& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  virtual ~HVariant();

  // From an empty variant nothing changes; otherwise the old value is
  // released and other's kind, pair and value are copied (not the text).
  virtual void Assign(const HVariant& other);
  // With a releaser: the value is handed to it and becomes null, the kind
  // stays. Otherwise the value is released by kind and the kind becomes
  // empty. Answers what the release answered (0 when nothing was released).
  virtual int32_t Clear();

  // The text of the value, valid until the next call or the variant's end.
  const char* ToString();
  intptr_t Value() const { return m_value; }
  int32_t Kind() const { return m_kind; }
  bool IsEmpty() const { return m_kind == VariantEmpty; }
  const HThumbImage* Thumbnail() const {
    return m_kind == VariantThumb ? reinterpret_cast<const HThumbImage*>(m_value) : nullptr;
  }

  void SetText(const char* text);
  void SetText2(const char* text);
  void SetInt(int32_t n);
  void SetBool(bool flag);
  void SetDateTime(const HDateTime* dateTime, int32_t dateFormat);
  void SetThumbnailName(const char* name);
  // Takes the thumbnail without clearing first: for an empty variant.
  void SetThumbnail(HThumbImage* thumb);
  // Takes the picture in every case: a thumbnail variant keeps it in place
  // of its old one, any other variant deletes it and stays as it was.
  void SetThumbnailPicture(HImage* picture);
  void SetReleaser(Releaser releaser, Copier copier) {
    m_releaser = releaser;
    m_copier = copier;
  }

  // The order of one kind: values of different kinds are never less than
  // each other here.
  bool IsLessThan(const HVariant& other) const;
  bool IsGreaterThan(const HVariant& other) const { return other.IsLessThan(*this); }
  // The order sorting uses: total over every kind, so that a column of
  // mixed or missing values still sorts. Empty values come first, then the
  // kinds in their number order (the three text kinds count as one), then
  // the order of the kind.
  static bool SortsBefore(const HVariant& a, const HVariant& b);

  // Writes an edited text back as a value of this variant's kind: a text
  // kind takes the text, a number or flag kind the number it spells; other
  // kinds take no text. False (and no change) when the text does not fit
  // the kind.
  bool SetFromText(const char* text);

 private:
  void ReleaseValue();
  static intptr_t CopyValue(int32_t kind, intptr_t value);
  const char* HeldText() const;

  intptr_t m_value = 0;
  int32_t m_kind = VariantEmpty;
  Releaser m_releaser = nullptr;
  Copier m_copier = nullptr;
  std::string m_text;
};

class HWidgetItemData {
 public:
  HWidgetItemData(int32_t role, const HVariant& value) : m_role(role), m_value(value) {}
  int32_t Role() const { return m_role; }
  HVariant& Value() { return m_value; }
  const HVariant& Value() const { return m_value; }

 private:
  int32_t m_role;
  HVariant m_value;
};

// Roles the toolkit's views, delegates and models give a meaning.
enum HItemRole : int32_t {
  ROLE_DISPLAY = 0,
  ROLE_TOOLTIP = 1,
  ROLE_ICON = 3,
  ROLE_THUMBNAIL = 4,
  ROLE_RECORD = 5,
};
