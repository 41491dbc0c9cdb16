#pragma once
// One measured or entered value: a number, a date, a point, an array, a
// text, a flag, a heart rate or an OB record. Every value carries its type
// code, so that code holding only an HMeasValue* can copy, compare, encode and
// decode it. The block form (little-endian, floats as IEEE single precision)
// is what image files store beside the type code.
//
// Getters of another kind leave their outputs untouched; array and text
// getters never write past the capacity they are given.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/framework/commontool/HDateTime.h"

enum VALUE_TYPE : int32_t {
  MEAS_VALUE_FLOAT = 0,
  MEAS_VALUE_INT = 1,
  MEAS_VALUE_DATE = 2,
  MEAS_VALUE_INT_ARRAY = 3,
  MEAS_VALUE_POINT = 4,
  MEAS_VALUE_FLOAT_ARRAY = 9,
  MEAS_VALUE_HR = 10,
  MEAS_VALUE_STRING = 12,
  MEAS_VALUE_BOOL = 13,
  MEAS_VALUE_DATETIME = 14,
  MEAS_VALUE_OB = 17,
  MEAS_VALUE_NONE = 18,
};

// The float that means "no value".
constexpr float MEAS_NO_VALUE = 1e16f;
// Values compare equal within this.
constexpr float MEAS_FLOAT_TOLERANCE = 1e-6f;
// Text comparison looks at this many bytes at most.
constexpr int32_t MEAS_TEXT_COMPARE_BYTES = 255;
// The OB record's header in the block form.
constexpr int32_t MEAS_OB_HEADER_BYTES = 48;

struct HRPair {
  int32_t rate = 0;    // beats per minute; INT32_MIN: no rate
  int32_t cycles = 0;  // low 16 bits used
};

struct DateTimePair {
  HDate date;
  HTime time;
};

struct OBDerivedValue {
  float value = MEAS_NO_VALUE;
  int32_t code = -1;
  int32_t state = 0;
};

// The gestational age in days and the flag word beside it.
struct OBGaPair {
  int32_t gaDays = 0;
  int32_t gaFlag = 0;
};

struct OBDateState {
  HDate date;
  int32_t state = 0;
};

class HMeasValue {
 public:
  explicit HMeasValue(int32_t typeCode) : type(typeCode) {}
  virtual ~HMeasValue() = default;
  HMeasValue(const HMeasValue&) = default;
  HMeasValue& operator=(const HMeasValue&) = default;

  virtual void GetFloat(float*) const {}
  virtual void GetInt(int32_t*) const {}
  virtual void GetDate(HDate*) const {}
  virtual void GetPoint(int16_t*) const {}
  virtual void GetPointXY(int16_t*, int16_t*) const {}
  // Writes the count and copies at most capacity elements.
  virtual void GetIntArray(int32_t*, int32_t*, int32_t) const {}
  virtual int32_t GetCount() const { return 0; }
  virtual void GetFloatArray(int32_t*, float*, int32_t) const {}
  virtual void GetHR(HRPair*) const {}
  virtual void SetOBData(const HMeasValue*, const OBGaPair&, const OBDateState&, const OBDerivedValue&,
                         const OBDerivedValue&) {}
  virtual void SetDateTime(HDate, HTime) {}
  virtual void SetBool(char) {}
  virtual void SetString(const char*) {}
  virtual void SetHR(const HRPair*) {}
  virtual void SetFloatArray(int32_t, const float*) {}
  virtual void SetIntArray(int32_t, const int32_t*) {}
  virtual void SetPoint(int16_t, int16_t) {}
  virtual void SetDate(const HDate*) {}
  virtual void SetInt(int32_t) {}
  virtual void SetFloat(float) {}
  // At most size - 1 bytes, always terminated.
  virtual void GetString(char*, int32_t) const {}
  virtual void GetBool(char*) const {}
  virtual void GetDateTime(DateTimePair*) const {}
  virtual void GetOBData(std::unique_ptr<HMeasValue>*, OBGaPair*, OBDateState*, OBDerivedValue*,
                         OBDerivedValue*) const {}
  virtual bool IsEqual(const HMeasValue*) const { return false; }

  int32_t type;
};

class HFloatMeasValue : public HMeasValue {
 public:
  explicit HFloatMeasValue(float v) : HMeasValue(MEAS_VALUE_FLOAT), m_value(v) {}
  void GetFloat(float* out) const override;
  void SetFloat(float v) override { m_value = v; }
  bool IsEqual(const HMeasValue* other) const override;

 private:
  float m_value;
};

class HIntMeasValue : public HMeasValue {
 public:
  explicit HIntMeasValue(int32_t v) : HMeasValue(MEAS_VALUE_INT), m_value(v) {}
  void GetInt(int32_t* out) const override;
  void SetInt(int32_t v) override { m_value = v; }
  bool IsEqual(const HMeasValue* other) const override;

 private:
  int32_t m_value;
};

class HDateMeasValue : public HMeasValue {
 public:
  explicit HDateMeasValue(const HDate& d) : HMeasValue(MEAS_VALUE_DATE), m_date(d) {}
  void GetDate(HDate* out) const override;
  void SetDate(const HDate* d) override;
  bool IsEqual(const HMeasValue* other) const override;

 private:
  HDate m_date;
};

class HPointMeasValue : public HMeasValue {
 public:
  HPointMeasValue(int16_t x, int16_t y) : HMeasValue(MEAS_VALUE_POINT), m_x(x), m_y(y) {}
  void GetPoint(int16_t* out) const override;
  void GetPointXY(int16_t* x, int16_t* y) const override;
  void SetPoint(int16_t x, int16_t y) override;
  bool IsEqual(const HMeasValue* other) const override;

 private:
  int16_t m_x, m_y;
};

class HIntArrayMeasValue : public HMeasValue {
 public:
  HIntArrayMeasValue(int32_t count, const int32_t* values);
  // Numbers written with a punctuation character after each ("12,7,");
  // digits after the last one are not taken.
  HIntArrayMeasValue(const char* text, int32_t length);
  void GetIntArray(int32_t* count, int32_t* buffer, int32_t capacity) const override;
  int32_t GetCount() const override { return m_count; }
  void SetIntArray(int32_t count, const int32_t* values) override;
  bool IsEqual(const HMeasValue* other) const override;

 private:
  int32_t m_count = 0;
  std::vector<int32_t> m_values;
};

class HFloatArrayMeasValue : public HMeasValue {
 public:
  HFloatArrayMeasValue(int32_t count, const float* values);
  void GetFloatArray(int32_t* count, float* buffer, int32_t capacity) const override;
  int32_t GetCount() const override { return m_count; }
  void SetFloatArray(int32_t count, const float* values) override;
  bool IsEqual(const HMeasValue* other) const override;

  // Element by element over the receiver's count (no further than the other
  // holds); an empty receiver takes a copy. With DivideBy: the mean of
  // repeated measurements.
  void Add(const HFloatArrayMeasValue& other);
  void DivideBy(int32_t n);
  void Reset();
  void ConvertUnits(int32_t from, int32_t to);
  bool HasElements() const { return m_count > 0; }

 private:
  int32_t m_count = 0;
  std::vector<float> m_values;
};

class HHRValueMeasValue : public HMeasValue {
 public:
  explicit HHRValueMeasValue(const HRPair& hr) : HMeasValue(MEAS_VALUE_HR), m_hr(hr) {}
  void GetHR(HRPair* out) const override;
  void SetHR(const HRPair* hr) override;
  bool IsEqual(const HMeasValue* other) const override;

 private:
  HRPair m_hr;
};

class HStrValue : public HMeasValue {
 public:
  explicit HStrValue(const char* text) : HMeasValue(MEAS_VALUE_STRING) { SetString(text); }
  void SetString(const char* text) override { m_text = text ? text : ""; }
  void GetString(char* buffer, int32_t size) const override;
  int32_t GetCount() const override { return static_cast<int32_t>(m_text.size()); }
  bool IsEqual(const HMeasValue* other) const override;
  const std::string& Text() const { return m_text; }

 private:
  std::string m_text;
};

class HBoolValue : public HMeasValue {
 public:
  explicit HBoolValue(char v) : HMeasValue(MEAS_VALUE_BOOL), m_value(v) {}
  void GetBool(char* out) const override;
  void SetBool(char v) override { m_value = v; }
  bool IsEqual(const HMeasValue* other) const override;

 private:
  char m_value;
};

class HDateTimeValue : public HMeasValue {
 public:
  explicit HDateTimeValue(const DateTimePair& v) : HMeasValue(MEAS_VALUE_DATETIME), m_value(v) {}
  void GetDateTime(DateTimePair* out) const override;
  void SetDateTime(HDate date, HTime time) override { m_value = {date, time}; }
  bool IsEqual(const HMeasValue* other) const override;

 private:
  DateTimePair m_value;
};

class HOBDataValue : public HMeasValue {
 public:
  HOBDataValue();
  HOBDataValue(const HMeasValue* value, const OBGaPair& ga, const OBDateState& date, const OBDerivedValue& d1,
               const OBDerivedValue& d2);
  HOBDataValue(const HOBDataValue& other);
  HOBDataValue& operator=(const HOBDataValue& other);
  void SetOBData(const HMeasValue* value, const OBGaPair& ga, const OBDateState& date, const OBDerivedValue& d1,
                 const OBDerivedValue& d2) override;
  void GetOBData(std::unique_ptr<HMeasValue>* value, OBGaPair* ga, OBDateState* date, OBDerivedValue* d1,
                 OBDerivedValue* d2) const override;
  bool IsEqual(const HMeasValue* other) const override;
  const HMeasValue* Inner() const { return m_value.get(); }

 private:
  std::unique_ptr<HMeasValue> m_value;
  OBGaPair m_ga;
  OBDateState m_date;
  OBDerivedValue m_derived1;
  OBDerivedValue m_derived2;
};

// A deep copy by the source's type code; null for null, for codes without a
// class (18 among them) and for a value whose class is not its code's.
std::unique_ptr<HMeasValue> CloneMeasValue(const HMeasValue* source);
// The block size of integer arrays (count x 4), texts (length + 1) and OB
// records (48 + the inner block); false for the others, for which callers
// reserve 512 bytes.
bool GetMeasValueBlobSize(const HMeasValue* value, int32_t* size);
// Appends the value's block to out. Types without a block form append
// nothing and still answer true; false only for a null value.
bool EncodeMeasValue(const HMeasValue* value, std::vector<uint8_t>& out);
// Makes a value of the type from its block. A block of the wrong size makes
// no value (false); types without a block form make none and answer true.
bool DecodeMeasValue(std::unique_ptr<HMeasValue>& out, const uint8_t* data, int32_t size, int32_t type);

// Samples of a growth curve: a value with its date and time.
struct MeasSample {
  int32_t value = 0;
  HDate date;
  HTime time;
};

class MeasSampleList {
 public:
  // Replaces what was held with n initialised samples; false for n below 0.
  bool Allocate(int32_t n);
  void Release() { m_samples.clear(); }
  int32_t Count() const { return static_cast<int32_t>(m_samples.size()); }
  std::vector<MeasSample>& Samples() { return m_samples; }
  int32_t unit = 13000;

 private:
  std::vector<MeasSample> m_samples;
};

class DateTimeList {
 public:
  bool Allocate(int32_t n);
  void Release() { m_items.clear(); }
  int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
  std::vector<DateTimePair>& Items() { return m_items; }

 private:
  std::vector<DateTimePair> m_items;
};
