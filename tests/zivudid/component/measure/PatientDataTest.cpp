// The patient record's answers to the measurement side, read through the
// measurement interface after the record is refreshed from the exam, and the
// kinds of data that make an item's provider.
#include <gtest/gtest.h>

#include <string>

#include "support/DogExamInfo.h"
#include "support/RunProgram.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HPatientData.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"

namespace {

// Unpacks a date with the year above bit 16, the month in bits 8 to 15 and the day in the low
// byte. The zero padding makes 8 February 2026 come out as 2026-02-08, the form Python prints, so
// the two texts can be compared directly.
std::string IsoDate(int32_t packed) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", packed >> 16, (packed >> 8) & 0xFF, packed & 0xFF);
  return text;
}

// One record is read through a single interface object. Fields holding 0 are chosen on purpose,
// because a zero counts as a value for some answers and as nothing for others.
TEST(MeasPatientData, TheRecordAnswersOnlyWhatItHolds) {
  MeasPatientInfo info = DogExam();
  info.lastName = "Rex";
  info.firstName = "Maximilian-Alexander-Bartholomew";
  info.middleName = "von Ostwald";
  info.height = 170;
  info.heightUnit = 3001;
  info.weight = 0;
  info.weightUnit = 6001;
  info.gestation = 0;
  HDBMeasManage db(info, nullptr, nullptr);
  HDBInterface dbi(&db, -1);
  HDBStrData name;
  dbi.GetPatientNameData(&name);
  EXPECT_EQ(name.state, 2);
  // The joined name, last then first then middle, has 48 characters. The answer stops at 43, so it
  // ends in "von Os"; a shorter name would not exercise the cut.
  EXPECT_EQ(name.value, std::string("Rex Maximilian-Alexander-Bartholomew von Ostwald").substr(0, 43));
  HDBFloatData height, weight, bsa;
  dbi.GetHeightData(&height);
  dbi.GetWeightData(&weight);
  dbi.GetBsaData(&bsa);
  EXPECT_EQ(height.state, 2);
  EXPECT_FLOAT_EQ(height.value, 170.0f);
  EXPECT_EQ(weight.state, 2) << "a weight of 0 is shown";
  EXPECT_EQ(bsa.state, 0) << "but gives no body surface area";
  HDBIntData fetuses, age;
  dbi.GetFetusCountData(&fetuses);
  EXPECT_EQ(fetuses.state, 0);
  dbi.GetAgeData(&age);
  EXPECT_EQ(age.state, 0) << "no age in the record";
  HDBDateData birth;
  dbi.GetBirthDateData(&birth);
  EXPECT_EQ(birth.state, 0);

  struct Sex {
    int32_t word;
    int32_t state;
    const char* text;
  };
  // The interface object stays the same while the manager gets a new record on each pass, so the
  // answer must follow the refresh. Sex words 2 and 4 have no text and must give state 0; text and
  // unit are compared only where there is an answer.
  for (const Sex& c : {Sex{0, 2, "Male"}, Sex{1, 2, "Female"}, Sex{2, 0, ""}, Sex{4, 0, ""}}) {
    info.sex = c.word;
    db.SetPatientInfo(info);
    HDBStrData sex;
    dbi.GetPatientSexData(&sex);
    EXPECT_EQ(sex.state, c.state) << c.word;
    if (c.state) {
      EXPECT_EQ(sex.value, c.text);
      EXPECT_EQ(sex.unit, 13000);
    }
  }
}

TEST(MeasPatientData, TheReferenceDateGivesTheDueDateAndAgeOnTheExamDate) {
  // The gestation length is a setting outside this test's objects, so the current value is kept
  // here and put back on the last line. With 64 days the expected numbers below hold; another
  // length would move the due date.
  const int32_t days = GetGestationDays();
  SetGestationDays(64);
  MeasPatientInfo info = DogExam();  // examined on 20 March 2026
  info.eddInputType = 0;
  info.eddInputDate = PackDate(2026, 2, 8);
  HDBMeasManage db(info, nullptr, nullptr);
  HDBInterface dbi(&db, -1);
  HDBDateData lmp, edd, obEdd, kind3;
  HDBIntData ga, obGa;
  dbi.GetLmpDateData(&lmp);
  dbi.GetLmpEddData(&edd);
  dbi.GetLmpGaData(&ga);
  dbi.GetObEddData(&obEdd);
  dbi.GetObGaData(&obGa);
  dbi.GetObKind3DateData(&kind3);
  EXPECT_EQ(lmp.packed, PackDate(2026, 2, 8));
  ASSERT_EQ(edd.state, 2);
  // The expected day comes from Python's calendar, independent of the code under test: 8 February
  // plus 64 days is 13 April 2026. The newline is added because print ends its output with one.
  EXPECT_EQ(IsoDate(edd.packed) + "\n",
            RunProgram({"/usr/bin/python3", "-c",
                        "import datetime;print(datetime.date(2026,2,8)+datetime.timedelta(days=64))"})
                .out);
  EXPECT_EQ(obEdd.packed, edd.packed);
  EXPECT_EQ(ga.state, 2);
  // 8 February to the exam on 20 March is 20 days to the end of February and 20 more, so 40.
  EXPECT_EQ(ga.value, 40);
  EXPECT_EQ(ga.unit, kMeasDaysUnit);
  EXPECT_EQ(obGa.value, 40);
  EXPECT_EQ(kind3.state, 0) << "the date is an LMP";

  // Kind 3 moves the same field from the LMP answer to the kind 3 answer. 1 December is 109 days
  // before the exam, past the 64-day gestation, so the date itself is still answered while the age
  // must not come back with state 2.
  info.eddInputType = 3;
  info.eddInputDate = PackDate(2025, 12, 1);  // beyond the gestation by the exam
  db.SetPatientInfo(info);
  HDBDateData lmpNow, kind3Now;
  HDBIntData old;
  dbi.GetLmpDateData(&lmpNow);
  dbi.GetObKind3DateData(&kind3Now);
  dbi.GetObGaData(&old);
  EXPECT_EQ(lmpNow.state, 0);
  EXPECT_EQ(kind3Now.state, 2);
  EXPECT_NE(old.state, 2);
  SetGestationDays(days);
}

TEST(MeasPatientData, TheKindOfAnItemsDataMakesItsProvider) {
  HDBMeasManage db(DogExam(), nullptr, nullptr);
  HDBInterface dbi(&db, -1);
  const std::unique_ptr<HPatientDataItem> patient = dbi.CreatePatientDataItem(1042, 7, 2);
  EXPECT_EQ(patient->GetInfo().GetCategory(), 0);
  EXPECT_EQ(patient->GetValue(), 7);
  // The item was created as 1042, but its date kind decides which item the provider asks for: 3
  // gives 1044 and 0 gives 1043.
  patient->SetDateKind(3);
  std::unique_ptr<HPatientData> data = patient->CreatePatientData();
  EXPECT_NE(dynamic_cast<HPatientBasicInfoData*>(data.get()), nullptr);
  EXPECT_EQ(data->GetItem(), 1044) << "a conception date is asked as such";
  patient->SetDateKind(0);
  EXPECT_EQ(patient->CreatePatientData()->GetItem(), 1043);
  // The selection changes the class of provider made from the same item, here from the basic
  // record to a universal measurement.
  patient->SetSelection(14);
  EXPECT_NE(dynamic_cast<HPatientUniversalMeasData*>(patient->CreatePatientData().get()), nullptr)
      << "a patient item's composite value";

  const std::unique_ptr<HPatientDataItem> fetal = dbi.CreatePatientDataItem(108947, 0, 2);
  EXPECT_NE(dynamic_cast<HOBPatientDataItem*>(fetal.get()), nullptr);
  EXPECT_EQ(fetal->GetInfo().GetFetus(), 2);
  EXPECT_EQ(fetal->GetValueKind(), 3);
  EXPECT_NE(dynamic_cast<HPatientOBMeasData*>(fetal->CreatePatientData().get()), nullptr);

  // This interface carries the fetus itself, so its create call takes none. Changing the fetus
  // affects the items created afterwards, as the step from 2 to 3 shows.
  HOBDBInterface second(&db, -1, 2);
  EXPECT_EQ(second.CreatePatientDataItem(108947, 0)->GetInfo().GetFetus(), 2);
  EXPECT_EQ(second.GetFetusQualifier()->GetFetus(), 2);
  second.SetFetus(3);
  EXPECT_EQ(second.CreatePatientDataItem(108947, 0)->GetInfo().GetFetus(), 3);

  // The comparison is not symmetric: the object it is called on decides whether the fetus counts.
  // Swapping the operands changes the result for a and plain.
  const HOBDataBaseInfo a(10, 1), b(10, 1), c(10, 2);
  const HDataBaseInfo plain(10);
  EXPECT_TRUE(a.IsSameCategory(b));
  EXPECT_FALSE(a.IsSameCategory(c));
  EXPECT_FALSE(a.IsSameCategory(plain)) << "no fetus is not fetus 1";
  EXPECT_TRUE(plain.IsSameCategory(a)) << "a plain description compares the category only";
  EXPECT_NE(dynamic_cast<HPatientUniversalMeasData*>(plain.CreatePatientData().get()), nullptr);
  EXPECT_NE(dynamic_cast<HPatientBasicInfoData*>(HDataBaseInfo(0).CreatePatientData().get()), nullptr);
}

TEST(MeasPatientData, PatientItemsAreAnsweredByTheirIdAndSelection) {
  const int32_t days = GetGestationDays();
  SetGestationDays(64);
  HPatientBasicInfoData patient;
  // The record is edited through this reference, and later requests see the change without a
  // refresh call.
  MeasPatientInfo& r = patient.Record();
  r = DogExam();
  r.patientId = "VET-1";
  r.height = 60;
  r.heightUnit = 3001;
  r.weight = 0;
  r.weightUnit = 6001;
  r.hr = 0;
  r.sex = 1;
  r.eddInputType = 3;
  r.eddInputDate = PackDate(2026, 2, 22);
  struct Case {
    int32_t item, selection, state, unit;
  };
  // Rows with state 0 still expect a unit, such as 11000 for the missing heart rate, so the unit
  // is filled in even when there is no value. A weight of 0 gives no answer here, unlike the
  // weight read through the interface in the first test.
  const Case cases[] = {
      {1024, 0, 3, 13000},  // the ID as a text
      {1025, 1, 3, 13000},  // not anonymous: 0
      {1028, 11, 2, 13000}, {1033, 0, 0, 11000},  // no heart rate
      {1034, 0, 2, 3001},   {1036, 0, 0, 6001},   // no weight at 0
      {1047, 0, 0, 2000},   {1030, 0, 2, 13000},  {1034, 14, 0, 3001},  // 14 is no value selection here
      {1034, 16, 2, 3001},  {1049, 0, 0, 13000},
  };
  for (const Case& c : cases) {
    HPatientValueRequest request;
    request.item = c.item;
    request.selection = c.selection;
    patient.FillRequest(request);
    EXPECT_EQ(request.state, c.state) << c.item << "/" << c.selection;
    EXPECT_EQ(request.unit, c.unit) << c.item << "/" << c.selection;
  }
  // The reference date by kind: 1042 the record's (conception), 1043 as an
  // LMP; the conception date is 14 days after the LMP it stands for.
  HPatientValueRequest asRecorded, asLmp;
  asRecorded.item = 1042;
  asLmp.item = 1043;
  patient.FillRequest(asRecorded);
  patient.FillRequest(asLmp);
  EXPECT_EQ(asRecorded.dateKind, 3);
  EXPECT_EQ(asRecorded.date, PackDate(2026, 2, 22));
  EXPECT_EQ(asLmp.dateKind, 0);
  // Conception on 22 February stands for an LMP of 8 February, hence 64 less 14, or 50 days on: 13
  // April 2026 again.
  EXPECT_EQ(IsoDate(asRecorded.edd) + "\n",
            RunProgram({"/usr/bin/python3", "-c",
                        "import datetime;print(datetime.date(2026,2,22)+datetime.timedelta(days=64-14))"})
                .out);
  EXPECT_EQ(asRecorded.ga, 40) << "26 days from conception are 40 from the LMP it stands for";
  EXPECT_EQ(asLmp.ga, 26) << "the same date taken as an LMP";
  r.eddInputDate = PackDate(2026, 2, 30);
  HPatientValueRequest invalid;
  invalid.item = 1042;
  patient.FillRequest(invalid);
  EXPECT_EQ(invalid.state, 0) << "no calendar day";
  SetGestationDays(days);
}

// A measured item's provider answers a repetition index only while the
// item holds that many; any other index its reported value; a number
// outside the plausible range has state 1, a slot without one none.
TEST(MeasPatientData, AnIndexAnswersItsRepetitionOrTheReportedValue) {
  HPatientUniversalMeasData universal(2);
  HPatientOBMeasData ob(10, 1);
  // Both measured providers must answer alike, so the same steps run on each through the base
  // pointer. The slots are taken from the concrete object that the pointer matches.
  for (HPatientData* provider : std::initializer_list<HPatientData*>{&universal, &ob}) {
    HPatientValueSlots& slots = provider == &universal ? universal.Slots() : ob.Slots();
    provider->SetUnit(1002);
    slots.SetRange(1.0f, 10.0f);
    slots.SetRepetitionCount(2);
    slots.SetSlot(0, 2.0f);
    slots.SetSlot(1, 12.0f);
    slots.SetSlot(2, 4.0f);  // kept past the count: not a repetition
    slots.SetSlot(HPatientValueSlots::kReportedSlot, 7.0f);
    // Index 1 is beyond the range's upper end of 10, yet its 12 is still delivered with state 1.
    // Index 2 gets state 0 instead of falling back to the reported 7, because the count is 2; -1
    // and 3 name no repetition slot and do get 7.
    const struct {
      int32_t index, state;
      float value;
    } cases[] = {{0, 2, 2.0f}, {1, 1, 12.0f}, {2, 0, 0}, {-1, 2, 7.0f}, {3, 2, 7.0f}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.index);
      HPatientValueRequest request;
      provider->FillRequestByIndex(request, c.index);
      EXPECT_EQ(request.state, c.state);
      if (c.state) {
        EXPECT_EQ(request.value, c.value);
        EXPECT_EQ(request.unit, 1002);
      }
    }
    // This number also lies above the range, so state 0 instead of 1 shows that the mark is not
    // treated as an implausible value.
    slots.SetSlot(HPatientValueSlots::kReportedSlot, 1e16f);
    HPatientValueRequest none;
    provider->FillRequestByIndex(none, 5);
    EXPECT_EQ(none.state, 0) << "the no-value mark";
  }
  HPatientBasicInfoData basic;
  HPatientValueRequest untouched;
  // Index 0 is a valid repetition for the measured providers above, but here it must leave the
  // request without an answer.
  basic.FillRequestByIndex(untouched, 0);
  EXPECT_EQ(untouched.state, 0) << "the patient's record has no repetitions";
}

}  // namespace
