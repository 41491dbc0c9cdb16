// The patient fields a report prints, over one exam's patient data: the
// obstetric dates by the kind of date the pregnancy was dated with, and the
// values that print only when they were entered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "zivudid/application/report/HPatientFieldTextMap.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {

// The tests count their dates from this fixed day, so the expected texts do not depend on the day
// they run.
const HDate kExam = HDate::HDateYMD(2026, 3, 1);
// Days from LMP to due date for the dog exam: an LMP 20 days before the exam puts the EDD 44 days
// after it, on 14 April 2026.
constexpr int32_t kDogGestation = 64;

// The year sits above bit 16, the month in bits 8 to 15 and the day in the low byte: 9 February
// 2026 becomes 0x07EA0209.
int32_t Packed(HDate d) { return (d.GetYear() << 16) | (d.GetMonth() << 8) | d.GetDay(); }

// Species 0 gives the dog's gestation and surface area; HTime takes milliseconds, so the exam is
// at 10:00.
MeasPatientInfo DogExam() {
  MeasPatientInfo info;
  info.species = 0;
  info.studyDateTime = DateTimeToMs(HDateTime(kExam, HTime(10 * 3600 * 1000)));
  return info;
}

// The start text shows up in the result if a key is accepted but writes nothing, which an empty
// start would hide.
std::string Text(const MeasPatientInfo& info, const char* key) {
  std::string text = "untouched";
  EXPECT_TRUE(PatientFieldTextMap(info).GetText(key, text)) << key;
  return text;
}

TEST(PatientFieldText, TheObDatesFollowTheKindOfDateEntered) {
  const struct {
    const char* what;
    // previousAge is the gestational age in days at the entered date, -1 when there is none.
    int32_t kind, daysBefore, previousAge;
    // A null ga skips the age check. Ages print as weeks and days: 20 days is 2w6d, 25 days is
    // 3w4d.
    const char *ga, *suffix;
    int32_t lmpDaysBefore;  // the printed LMP; -1: none
  } cases[] = {
      {"LMP", 0, 20, -1, "2w6d", "(LMP)", 20},
      // A previous exam 10 days ago at 15 days: 25 days today.
      {"previous exam", 2, 10, 15, "3w4d", "(PRV)", 25},
      // A conception-type date prints as entered.
      {"IVF", 1, 10, -1, nullptr, "(IVF)", 10},
      {"no date kind", 5, 20, -1, "", "(LMP)", -1},
      {"an LMP past the gestation", 0, kDogGestation + 5, -1, "", "(LMP)", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MeasPatientInfo info = DogExam();
    info.eddInputType = c.kind;
    info.eddInputDate = Packed(kExam.AddDays(-c.daysBefore));
    info.inputGA = c.previousAge;
    if (c.ga) {
      EXPECT_EQ(Text(info, "LMP GA"), c.ga);
    }
    EXPECT_EQ(Text(info, "Patient LMP"), c.lmpDaysBefore < 0 ? "" : FormatDateString(kExam.AddDays(-c.lmpDaysBefore)));
    // The due date is compared only for an LMP that prints; the one 69 days back exceeds the 64 of
    // gestation and leaves the LMP empty.
    if (c.kind == 0 && c.lmpDaysBefore >= 0) {
      EXPECT_EQ(Text(info, "LMP EDD"), FormatDateString(kExam.AddDays(kDogGestation - c.lmpDaysBefore)));
    }
    // This key extends the caller's text, so the label is passed in directly; Text() would start
    // it from "untouched".
    std::string label = "EDD";
    ASSERT_TRUE(PatientFieldTextMap(info).GetText("INPUT LMP EDD", label));
    EXPECT_EQ(label, std::string("EDD") + c.suffix) << "the kind is appended";
  }
}

TEST(PatientFieldText, ValuesPrintOnlyWhenEntered) {
  MeasPatientInfo info = DogExam();
  // -1 means not entered, for the pressures here and for the PSA below, where 0 still prints.
  info.bpHigh = info.bpLow = -1;
  info.serumPsa = 0.0f;
  info.weight = 28.25f;
  info.weightUnit = 8000;
  info.sex = 1;
  info.host = "   ";
  EXPECT_EQ(Text(info, "Patient BP"), "") << "no pressure: no '/' and no unit";
  // rfind with position 0 matches only at the start, so the check leaves out whatever follows the
  // number, such as the unit.
  EXPECT_EQ(Text(info, "Patient PSA").rfind("0.00", 0), 0u) << "0 is a value";
  info.serumPsa = -1.0f;
  EXPECT_EQ(Text(info, "Patient PSA"), "");
  // A dog's surface area: 0.112 x 28.25^0.67 square metres.
  EXPECT_EQ(Text(info, "Surface Area").rfind("1.05", 0), 0u);
  EXPECT_EQ(Text(info, "Host Name"), "") << "blanks are no name";
  // The low pressure is still -1: one entered value is enough to print the slash.
  info.bpHigh = 120;
  EXPECT_EQ(Text(info, "Patient BP").rfind("120/", 0), 0u);
  info.hrUnit = 11000;
  for (auto [rate, text] : {std::pair{0, "0Bpm"}, std::pair{72, "72Bpm"}, std::pair{1200, "?Bpm"}}) {
    info.hr = rate;
    EXPECT_EQ(Text(info, "Patient HR"), text) << "a rate beyond what the unit shows";
  }
  // A key the map does not know returns false and leaves the caller's text alone, as does a null
  // database.
  std::string kept = "kept";
  EXPECT_FALSE(PatientFieldTextMap(info).GetText("Patient Nmae", kept));
  EXPECT_EQ(kept, "kept");
  EXPECT_FALSE(PatientFieldTextMap(static_cast<const HDBInterface*>(nullptr)).GetText("Patient Name", kept));
}

// A whole exam's fields, each key the report templates print by, against
// the recorded table: one line a key, "<key>=<text>".
TEST(PatientFieldText, AFixtureExamsFieldsAreTheRecordedTable) {
  MeasPatientInfo info = DogExam();
  info.lastName = "Rex";
  info.firstName = "Max";
  info.patientId = "VET-0042";
  info.height = 55.0f;
  info.heightUnit = 3001;
  info.weight = 28.25f;
  info.weightUnit = 8000;
  info.ageValue = 4;
  info.ageUnit = 21003;
  info.sex = 1;
  info.bpHigh = 120;
  info.bpHighUnit = 4002;
  info.bpLow = 80;
  info.bpLowUnit = 4002;
  info.hr = 96;
  info.hrUnit = 11000;
  info.raPress = 5;
  info.raPressUnit = 4002;
  info.serumPsa = 1.5f;
  info.serumPsaUnit = 1002;
  info.ppsaCoef = 0.2f;
  info.ppsaCoefUnit = 13000;
  info.bpLeftLow = 70;
  info.bpLeftHigh = 110;
  info.bpLeftHighUnit = 4002;
  // Only the right side's high pressure is entered, so the table also records a half-filled pair.
  info.bpRightLow = -1;
  info.bpRightHigh = 115;
  info.bpRightHighUnit = 4002;
  info.eddInputType = 0;
  info.eddInputDate = Packed(kExam.AddDays(-20));
  info.lmp = Packed(kExam.AddDays(-20));
  info.operatorName = "Dr Vale";
  info.animalNumber = "  ";
  info.host = "K. Moor";
  // The order here is the order of the lines in the recorded table, so adding, moving or removing
  // a key requires recording it again.
  const char* keys[] = {"Patient Name",     "Patient ID",    "Patient Height",  "Patient Weight",   "Patient Age",
                        "Patient Sex",      "Patient BP",    "Patient HR",      "Surface Area",     "Patient LMP",
                        "Patient Gen LMP",  "LMP GA",        "Patient Rap",     "Patient PSA",      "Patient PPSA",
                        "Patient BPL",      "Patient BPR",   "Patient Operator", "Patient ExamDate", "Animal Spec",
                        "Animal Number",    "Host Name"};
  std::ostringstream table;
  for (const char* key : keys) table << key << "=" << Text(info, key) << "\n";
  std::string label = "LMP";
  ASSERT_TRUE(PatientFieldTextMap(info).GetText("INPUT LMP EDD", label));
  table << "INPUT LMP EDD=" << label << "\n";
  const std::string golden =
      std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/report/data/golden/patient_fields.txt";
  // Setting the variable, even to an empty value, overwrites the recorded table first, so the
  // comparison below then runs against the output just written. The temporary stream closes at the
  // end of this statement, before the file is read back. Binary mode on both sides keeps line
  // endings untranslated.
  if (std::getenv("HALCYRA_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << table.str();
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << golden;
  std::ostringstream want;
  want << in.rdbuf();
  EXPECT_EQ(table.str(), want.str());
}

}  // namespace
