#pragma once
// What a caliper tool reports: one result per quantity, tagged with what it
// means and its unit, gathered in the set the ruler clears and fills again
// on each report.
#include <cstdint>
#include <vector>

#include "zivudid/framework/commontool/HDateTime.h"

class HMeasResult {
 public:
  // What a quantity is: the number a ruler reports a value under and a
  // controller asks for (the method table labels each for its method).
  enum VALUE_MEANING : int32_t {
    MEANING_DIST1 = 0,
    MEANING_DIST2 = 1,
    MEANING_ANGLE = 4,
    MEANING_CIRC = 9,
    MEANING_AREA = 10,
    MEANING_B_HIST = 12,
    MEANING_DISTANCE = 15,
    MEANING_PROFILE = 16,
    MEANING_TIME = 19,
    MEANING_SLOPE = 20,
    MEANING_HEART_RATE = 21,
    MEANING_DEPTH = 31,
    MEANING_VELOCITY = 32,
    MEANING_PS = 41,
    MEANING_ED = 42,
    MEANING_VTI = 47,
    MEANING_NONE = 255,
  };
  static constexpr int32_t kNoMeaning = MEANING_NONE;
  HMeasResult(int32_t meaning, int32_t unit) : meaning(meaning), unit(unit) {}
  virtual ~HMeasResult() = default;
  HMeasResult(const HMeasResult&) = delete;
  HMeasResult& operator=(const HMeasResult&) = delete;
  // A value-type code of the measurement values; 18 for a bare result.
  virtual int32_t GetType() const { return 18; }
  // Each getter leaves its outputs untouched unless the result holds that kind.
  virtual void GetInt(int32_t&) const {}
  virtual void GetFloat(float&) const {}
  virtual void GetDate(HDate&) const {}
  virtual void GetIntArray(const int32_t*&, int32_t&) const {}
  virtual void GetFloatArray(const float*&, int32_t&) const {}
  virtual void GetPoint(int16_t&, int16_t&) const {}
  virtual void GetHR(int32_t (&)[2]) const {}

  int32_t meaning;
  int32_t unit;
};

class HMeasResultFloat : public HMeasResult {
 public:
  HMeasResultFloat(float v, int32_t meaning, int32_t unit) : HMeasResult(meaning, unit), m_value(v) {}
  int32_t GetType() const override { return 0; }
  void GetFloat(float& v) const override { v = m_value; }

 private:
  float m_value;
};

class HMeasResultInt : public HMeasResult {
 public:
  HMeasResultInt(int32_t v, int32_t meaning, int32_t unit) : HMeasResult(meaning, unit), m_value(v) {}
  int32_t GetType() const override { return 1; }
  void GetInt(int32_t& v) const override { v = m_value; }

 private:
  int32_t m_value;
};

class HMeasResultDate : public HMeasResult {
 public:
  HMeasResultDate(const HDate& d, int32_t meaning, int32_t unit) : HMeasResult(meaning, unit), m_date(d) {}
  int32_t GetType() const override { return 2; }
  void GetDate(HDate& d) const override { d = m_date; }

 private:
  HDate m_date;
};

// The array results own a copy of the elements they were given.
template <typename T, int32_t Type>
class HMeasResultArray : public HMeasResult {
 public:
  HMeasResultArray() : HMeasResult(kNoMeaning, 13000) {}
  HMeasResultArray(const T* source, int32_t count, int32_t meaning, int32_t unit) : HMeasResult(meaning, unit) {
    if (source && count > 0) m_values.assign(source, source + count);
  }
  int32_t GetType() const override { return Type; }
  int32_t Count() const { return static_cast<int32_t>(m_values.size()); }
  const T* Data() const { return m_values.empty() ? nullptr : m_values.data(); }

 protected:
  std::vector<T> m_values;
};

class HMeasResultIntArray : public HMeasResultArray<int32_t, 3> {
 public:
  using HMeasResultArray::HMeasResultArray;
  void GetIntArray(const int32_t*& p, int32_t& n) const override { p = Data(), n = Count(); }
};

class HMeasResultFloatArray : public HMeasResultArray<float, 9> {
 public:
  using HMeasResultArray::HMeasResultArray;
  void GetFloatArray(const float*& p, int32_t& n) const override { p = Data(), n = Count(); }
};

class HMeasResultPoint : public HMeasResult {
 public:
  HMeasResultPoint(int16_t x, int16_t y, int32_t meaning, int32_t unit) : HMeasResult(meaning, unit), m_x(x), m_y(y) {}
  int32_t GetType() const override { return 4; }
  void GetPoint(int16_t& x, int16_t& y) const override { x = m_x, y = m_y; }

 private:
  int16_t m_x, m_y;
};

class HMeasResultHR : public HMeasResult {
 public:
  // No rate.
  static constexpr int32_t kNoRate = INT32_MIN;
  HMeasResultHR(int32_t rate, int16_t cycles, int32_t meaning, int32_t unit)
      : HMeasResult(meaning, unit), m_rate(rate), m_cycles(cycles) {}
  int32_t GetType() const override { return 10; }
  void GetHR(int32_t (&out)[2]) const override { out[0] = m_rate, out[1] = m_cycles; }

 private:
  int32_t m_rate;
  int16_t m_cycles;
};

// The results of one ruler; the set owns them. A null entry (a failed
// allocation upstream) is kept like any other and skipped by the lookups.
class HMeasResultSet {
 public:
  explicit HMeasResultSet(int32_t ownerId = 0) : ownerId(ownerId) {}
  ~HMeasResultSet() { ClearResults(); }
  HMeasResultSet(const HMeasResultSet&) = delete;
  HMeasResultSet& operator=(const HMeasResultSet&) = delete;

  void AddResult(HMeasResult* r) { m_results.push_back(r); }
  void ClearResults();
  bool RemoveResult(const HMeasResult* r);
  const HMeasResult* FindResult(int32_t meaning) const;
  int32_t GetResultCount() const { return static_cast<int32_t>(m_results.size()); }
  const HMeasResult* GetResultAt(int32_t index) const;

  int32_t ownerId;
  int32_t auxId = -1;
  uint8_t hasResults = 0;
  // The picture the values are of: 0 a grey B image (or an outside one),
  // 1 an M strip, 2 a colour B image, 3 a volume, a spectrum its kind; -1
  // none of these.
  int32_t imageMode = -1;

 private:
  std::vector<HMeasResult*> m_results;
};

// The default unit of a meaning; 0 when it has none.
int32_t GetDefaultUnit(int32_t meaning);
