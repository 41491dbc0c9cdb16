#pragma once
// What the exam's patient record answers to the measurement side: typed
// values (ID, name, sex, birth date, height, weight, body surface area, the
// obstetric reference dates and the ages and due dates they give), each as
// "no value" when the record holds none. The kinds of data an item belongs
// to (the patient's, an ordinary category's, one fetus's) make the matching
// provider.
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/component/measure/HDBMeasManage.h"

struct HDBData;
struct HDBIntData;
struct HDBFloatData;
struct HDBStrData;
struct HDBDateData;

// The patient record as the measurement side keeps it.
using MeasResultDesc = MeasPatientInfo;

class HPatientData;
class HPatientDataItem;

// One question for a provider: the item and the selection (0 the reported
// value, 1 the last, 11 to 13 a repetition, 16 the unit), and the answer.
struct HPatientValueRequest {
  int32_t item = -1;
  int32_t selection = 0;
  // 0 no value, 1 out of range, 2 a number, 3 a text.
  int32_t state = 0;
  int32_t unit = 13000;
  float value = 0;
  int32_t integer = 0;
  std::string text;
  // The obstetric date items: the date's kind, the date, the due date and
  // the age on the exam date (packed dates; kPackedNoDate for none).
  int32_t dateKind = 0;
  int32_t date = INT32_MIN;
  int32_t edd = INT32_MIN;
  int32_t ga = INT32_MIN;
  int64_t dateTime = 0;
};

// The kind of data of an item: category 0 the patient's basic information,
// any other an ordinary measurement category.
class HDataBaseInfo {
 public:
  explicit HDataBaseInfo(int32_t category) : m_category(category) {}
  virtual ~HDataBaseInfo() = default;
  virtual bool IsSameCategory(const HDataBaseInfo& other) const;
  virtual std::unique_ptr<HPatientData> CreatePatientData() const;
  virtual std::unique_ptr<HPatientDataItem> CreateDataItem() const;
  int32_t GetCategory() const { return m_category; }
  virtual int32_t GetFetus() const { return 0; }

 private:
  int32_t m_category;
};

// Obstetric data of one fetus.
class HOBDataBaseInfo : public HDataBaseInfo {
 public:
  HOBDataBaseInfo(int32_t category, int32_t fetus) : HDataBaseInfo(category), m_fetus(static_cast<int16_t>(fetus)) {}
  bool IsSameCategory(const HDataBaseInfo& other) const override;
  std::unique_ptr<HPatientData> CreatePatientData() const override;
  std::unique_ptr<HPatientDataItem> CreateDataItem() const override;
  int32_t GetFetus() const override { return m_fetus; }

 private:
  int16_t m_fetus;
};

// The list entries the database keeps the descriptions under.
class HDataItemInfo {
 public:
  explicit HDataItemInfo(int32_t category) : m_info(std::make_unique<HDataBaseInfo>(category)) {}
  virtual ~HDataItemInfo() = default;
  const HDataBaseInfo& GetInfo() const { return *m_info; }

 protected:
  explicit HDataItemInfo(std::unique_ptr<HDataBaseInfo> info) : m_info(std::move(info)) {}

 private:
  std::unique_ptr<HDataBaseInfo> m_info;
};

class HOBDataItemInfo : public HDataItemInfo {
 public:
  HOBDataItemInfo(int32_t category, int32_t fetus) : HDataItemInfo(std::make_unique<HOBDataBaseInfo>(category, fetus)) {}
};

// A provider: the data of one item or of the patient. The getters of the
// base leave the answer as it is ("no value" for a fresh record).
class HPatientData {
 public:
  explicit HPatientData(std::unique_ptr<HDataBaseInfo> info) : m_info(std::move(info)) {}
  virtual ~HPatientData() = default;
  const HDataBaseInfo& GetInfo() const { return *m_info; }
  void SetItem(int32_t item) { m_item = item; }
  int32_t GetItem() const { return m_item; }
  void SetHasData(int32_t has) { m_hasData = has; }
  int32_t GetHasData() const { return m_hasData; }
  void SetValueKind(int32_t kind) { m_valueKind = kind; }
  int32_t GetValueKind() const { return m_valueKind; }
  void SetUnit(int32_t unit) { m_unit = unit; }
  int32_t GetUnit() const { return m_unit; }
  // Answers the request by its item and selection; the base answers nothing.
  virtual void FillRequest(HPatientValueRequest&) const {}
  // Answers the value of repetition index 0 to 2 when the item holds that
  // many, any other index the item's reported value; the base answers nothing.
  virtual void FillRequestByIndex(HPatientValueRequest&, int32_t) const {}

 private:
  std::unique_ptr<HDataBaseInfo> m_info;
  int32_t m_item = -1;
  int32_t m_hasData = 0;
  int32_t m_valueKind = 0;
  int32_t m_unit = 13000;
};

// The values a measured item's provider holds: repetitions 1 to 3 (slots 0
// to 2), the last value (slot 3) and the reported one (slot 4), with the
// item's plausible range. A slot without a number holds the no-value mark.
class HPatientValueSlots {
 public:
  static constexpr int32_t kSlotCount = 5;
  static constexpr int32_t kLastSlot = 3;
  static constexpr int32_t kReportedSlot = 4;
  void SetSlot(int32_t slot, float value) {
    if (slot >= 0 && slot < kSlotCount) m_values[slot] = value;
  }
  void SetRepetitionCount(int32_t count) { m_repetitions = count; }
  int32_t GetRepetitionCount() const { return m_repetitions; }
  void SetRange(float low, float high) { m_low = low, m_high = high; }
  // A number inside the range has state 2, outside it 1; none 0.
  void FillSlot(HPatientValueRequest& request, int32_t slot, int32_t unit) const;
  void FillByIndex(HPatientValueRequest& request, int32_t index, int32_t unit) const;

 private:
  float m_values[kSlotCount] = {1e16f, 1e16f, 1e16f, 1e16f, 1e16f};
  int32_t m_repetitions = 0;
  float m_low = -1e15f, m_high = 1e15f;
};

// The answers of the exam's patient record, refreshed before each question.
class HPatientBasicInfoData : public HPatientData {
 public:
  explicit HPatientBasicInfoData(int32_t category = 0)
      : HPatientData(std::make_unique<HDataBaseInfo>(category)) {}
  void SetPatientRecord(const MeasResultDesc& record) { m_record = record; }
  MeasResultDesc& Record() { return m_record; }
  const MeasResultDesc& GetPatientRecord() const { return m_record; }

  void GetPatientId(HDBStrData& out) const;
  // The name parts joined (last, first, middle), at most 43 characters.
  void GetPatientName(HDBStrData& out) const;
  // "Male" for 0, "Female" for 1 (translated); no value for any other word.
  void GetPatientSex(HDBStrData& out) const;
  void GetBirthDate(HDBDateData& out) const;
  void GetHeight(HDBFloatData& out) const;
  void GetWeight(HDBFloatData& out) const;
  // From height and weight (both above 0) by the record's formula; m².
  void GetBsa(HDBFloatData& out) const;
  // The age in days, from 1 day up.
  void GetAge(HDBIntData& out) const;
  void GetFetusCount(HDBIntData& out) const;
  // The obstetric reference date when its kind is LMP, the due date and the
  // age on the exam date it gives.
  void GetLmpDate(HDBDateData& out) const;
  void GetLmpEdd(HDBDateData& out) const;
  void GetLmpGa(HDBIntData& out) const;
  // The reference date when its kind is 3 (the conception date).
  void GetObKind3Date(HDBDateData& out) const;
  // The due date and the age on the exam date of the reference date of any kind.
  void GetObEdd(HDBDateData& out) const;
  void GetObGa(HDBIntData& out) const;

  // One field each (state 2, unit 13000): integers from 0, texts not empty.
  enum IntField : int32_t { INT_GRAVIDA, INT_PARA, INT_ABORTA, INT_ECTOPIC, INT_EXAM_TYPE, INT_SPECIES };
  enum TextField : int32_t { TEXT_OPERATOR, TEXT_REFERRING, TEXT_ACCESSION, TEXT_DESCRIPTION, TEXT_ANIMAL, TEXT_COMMENT };
  void GetIntField(IntField field, HDBIntData& out) const;
  void GetTextField(TextField field, HDBStrData& out) const;

  // The patient items 1024 to 1047 by the value selections, and the unit
  // of an item for selection 16.
  void FillRequest(HPatientValueRequest& request) const override;

 private:
  MeasResultDesc m_record;
};

// The values of one ordinary measured item and of one fetus's obstetric
// item. The database answers their values through the measurement interface;
// these providers carry only which item and fetus they stand for.
class HPatientUniversalMeasData : public HPatientData {
 public:
  explicit HPatientUniversalMeasData(int32_t category) : HPatientData(std::make_unique<HDataBaseInfo>(category)) {
    SetValueKind(2);
  }
  HPatientValueSlots& Slots() { return m_slots; }
  void FillRequestByIndex(HPatientValueRequest& request, int32_t index) const override {
    m_slots.FillByIndex(request, index, GetUnit());
  }

 private:
  HPatientValueSlots m_slots;
};

class HPatientOBMeasData : public HPatientData {
 public:
  HPatientOBMeasData(int32_t category, int32_t fetus)
      : HPatientData(std::make_unique<HOBDataBaseInfo>(category, fetus)) {
    SetValueKind(3);
  }
  HPatientValueSlots& Slots() { return m_slots; }
  void FillRequestByIndex(HPatientValueRequest& request, int32_t index) const override {
    m_slots.FillByIndex(request, index, GetUnit());
  }

 private:
  HPatientValueSlots m_slots;
};

// A requested value of an item under a description.
class HPatientDataItem {
 public:
  explicit HPatientDataItem(int32_t category) : m_info(std::make_unique<HDataBaseInfo>(category)) {}
  virtual ~HPatientDataItem() = default;
  void SetItem(int32_t item) { m_item = item; }
  int32_t GetItem() const { return m_item; }
  void SetSelection(int32_t selection) { m_selection = selection; }
  int32_t GetSelection() const { return m_selection; }
  void SetValue(int32_t value) { m_value = value; }
  int32_t GetValue() const { return m_value; }
  void SetDateKind(int32_t kind) { m_dateKind = kind; }
  int32_t GetValueKind() const { return m_valueKind; }
  const HDataBaseInfo& GetInfo() const { return *m_info; }
  // The provider of the item's data: the patient's, or for the composite
  // value of a patient item an ordinary one; the obstetric date item 1042
  // is asked as 1044 (kind 3) or 1043.
  virtual std::unique_ptr<HPatientData> CreatePatientData() const;

 protected:
  HPatientDataItem(std::unique_ptr<HDataBaseInfo> info, int32_t valueKind)
      : m_info(std::move(info)), m_valueKind(valueKind) {}

 private:
  std::unique_ptr<HDataBaseInfo> m_info;
  int32_t m_item = -1;
  int32_t m_selection = 0;
  int32_t m_value = 0;
  int32_t m_valueKind = 0;
  int32_t m_dateKind = 0;
};

class HOBPatientDataItem : public HPatientDataItem {
 public:
  HOBPatientDataItem(int32_t category, int32_t fetus)
      : HPatientDataItem(std::make_unique<HOBDataBaseInfo>(category, fetus), 3) {}
};
