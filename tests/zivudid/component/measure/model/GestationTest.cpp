// Gestational ages and dates against Python: the formula texts evaluated by
// Python's own arithmetic, the calendar by datetime.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "src/kernel/HInterrupt.h"
#include "support/RunProgram.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {

std::string Python(const std::string& code) {
  ProgramResult r = RunProgram({"/usr/bin/python3", "-c", code});
  EXPECT_EQ(r.status, 0) << code;
  return r.out;
}

TEST(GACalculator, BuiltinFormulasAgreeWithPython) {
  HGACalculator calc(nullptr, 0);
  struct Case {
    int32_t table;
    float value;
    int32_t unit;
  };
  const Case cases[] = {{10073, 2.0f, 3001}, {10073, 20.0f, 3002}, {10075, 2.0f, 3001}, {10076, 1.4f, 3001},
                        {10074, 3.3f, 3001}, {10077, 3.0f, 3001},  {10078, 1.7f, 3001}, {10079, 2.2f, 3001},
                        {10078, 17.0f, 3002}, {10082, 4.0f, 3001}, {10085, 9.0f, 3001}, {10086, 40.0f, 3002}};
  std::ostringstream py;
  py << "import math\nLN=math.log\nrows={";
  for (const HGAFormulaRow& r : BuiltinGAFormulas()) py << r.tableId << ":('" << r.formula << "'," << r.unit << "),";
  py << "}\nfor t,v,u in [";
  for (const Case& c : cases) py << "(" << c.table << "," << c.value << "," << c.unit << "),";
  // The value in the formula's unit: mm to cm is a tenth, as the unit table has it.
  py << "]:\n  f,fu=rows[t]\n  M=v if t==10077 or u==fu else (v/10 if fu==3001 else v*10)\n  print(int(eval(f)+0.5))\n";
  std::istringstream expected(Python(py.str()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    HObGaRequest r;
    r.tableId = c.table;
    r.value = c.value;
    r.unit = c.unit;
    HMessage mail;
    mail.mailId = GA_MAIL_GA_FROM_SIZE;
    mail.data = reinterpret_cast<intptr_t>(&r);
    calc.OnMail(mail);
    int want = 0;
    expected >> want;
    EXPECT_EQ(mail.result, 1);
    EXPECT_EQ(r.gaDays, want);
  }
}

TEST(GACalculator, NamedAgesAndRefusals) {
  HGACalculator calc(nullptr, 0);
  HObGaRequest crl{0, 10073, 2.0f, 3001};
  EXPECT_TRUE(calc.LookUpRowGa(crl));
  EXPECT_EQ(crl.gaDays, 33);
  HObGaRequest mm{0, 10073, 20.0f, 3002};
  EXPECT_TRUE(calc.LookUpRowGa(mm));
  EXPECT_EQ(mm.gaDays, 33);
  HObGaRequest hd{0, 10075, 2.0f, 3001};
  EXPECT_TRUE(calc.LookUpRowGa(hd));
  EXPECT_EQ(hd.gaDays, 50);
  // No table, an unknown one, a logarithm of nothing, an age beyond 16 bits.
  for (HObGaRequest r : {HObGaRequest{0, kNoObTable, 2.0f, 3001}, HObGaRequest{0, 99, 2.0f, 3001},
                         HObGaRequest{0, 10082, 0.0f, 3001}, HObGaRequest{0, 10075, 5000.0f, 3001}}) {
    SCOPED_TRACE(r.tableId);
    EXPECT_FALSE(calc.LookUpRowGa(r));
    EXPECT_LE(r.gaDays, 0);
  }
  HObGaRequest big{0, 10075, 5000.0f, 3001};
  calc.LookUpRowGa(big);
  EXPECT_EQ(big.gaDays, -1);
}

TEST(Gestation, SpeciesLengths) {
  const std::pair<int32_t, int32_t> cases[] = {{0, 64}, {1, 58}, {2, 330}, {3, 285}, {4, 145}, {5, 64}, {-1, 64}, {9, 64}};
  for (auto [species, days] : cases) EXPECT_EQ(GestationDaysForSpecies(species), days) << species;
}

// The category appended is the species' OB package; an unknown code files
// nothing.
TEST(Gestation, SpeciesCategories) {
  const struct {
    int32_t species, answer;
    std::vector<int32_t> list;
  } cases[] = {{SPECIES_DOG, 0, {7, 10}}, {SPECIES_CAT, 1, {7, 11}}, {SPECIES_OTHER, 5, {7, 15}},
               {6, -1, {7}},              {-1, -1, {7}}};
  for (const auto& c : cases) {
    std::vector<int32_t> list{7};
    EXPECT_EQ(AddSpeciesCategory(list, c.species), c.answer) << c.species;
    EXPECT_EQ(list, c.list) << c.species;
    if (c.answer >= 0) {
      EXPECT_EQ(SpeciesOfCategory(list.back()), c.species);
    }
  }
}

TEST(Gestation, DatesAgreeWithPythonDatetime) {
  struct Case {
    int32_t g;
    int32_t y, m, d;
  };
  const Case cases[] = {{64, 2024, 1, 1}, {58, 2024, 1, 1}, {64, 2023, 12, 20}, {58, 2024, 2, 29},
                        {64, 2024, 2, 29}, {58, 2023, 11, 30}, {64, 2024, 10, 31}, {58, 2023, 1, 31}};
  std::ostringstream py;
  py << "import datetime as t\nfor g,y,m,d in [";
  for (const Case& c : cases) py << "(" << c.g << "," << c.y << "," << c.m << "," << c.d << "),";
  py << "]:\n  a=t.date(y,m,d)\n  for x in (a+t.timedelta(g), a+t.timedelta(g-14), a-t.timedelta(g), a+t.timedelta(g-50)):\n"
        "    print(x.year*65536+x.month*256+x.day)\n";
  std::istringstream expected(Python(py.str()));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.g) + " " + std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    SetGestationDays(c.g);
    const int32_t date = PackDate(c.y, c.m, c.d);
    int32_t lmpEdd, ovEdd, lmp, eddAt50;
    expected >> lmpEdd >> ovEdd >> lmp >> eddAt50;
    EXPECT_EQ(GetEDDFromLMP(date), lmpEdd);
    EXPECT_EQ(GetEDDFromOvulationDate(date), ovEdd);
    EXPECT_EQ(GetLMPFromEDD(date), lmp);
    EXPECT_EQ(GetGestationDateFromGA(50, date), eddAt50);
    EXPECT_EQ(GetGAFromEDD(eddAt50, date), 50);
  }
  SetGestationDays(58);
  EXPECT_EQ(GetEDDFromLMP(PackDate(2024, 1, 1)), 132645404);
  EXPECT_EQ(GetGAFromLMP(PackDate(2024, 1, 1), PackDate(2024, 3, 1)), kPackedNoDate);
  EXPECT_EQ(GetGAFromEDD(PackDate(2024, 13, 1), PackDate(2024, 3, 1)), kPackedNoDate);
  SetGestationDays(0);
  EXPECT_FALSE(IsValidGestationAge(1));
}

// Ages by the patient page's reference types, dated on the exam's day
// (BBT on today's), against Python's calendar.
TEST(Gestation, AgesByReferenceTypeDateOnTheExamsDay) {
  SetGestationDays(58);
  const HDateTime exam(HDate::HDateYMD(2024, 2, 1), HTime());
  struct Case {
    int32_t type;
    int32_t y, m, d;
    int32_t earlierGa;
  };
  // LMP, IVF, PRV (20 days then), EDD, an unknown type, PRV without an age.
  const Case cases[] = {{0, 2024, 1, 1, 0}, {1, 2024, 1, 10, 0}, {2, 2024, 1, 15, 20},
                        {4, 2024, 2, 28, 0}, {5, 2024, 1, 1, 0},  {2, 2024, 1, 15, -1}};
  std::ostringstream py;
  py << "import datetime as t\nG=58\ne=t.date(2024,2,1)\nfor k,y,m,d,a in [";
  for (const Case& c : cases) py << "(" << c.type << "," << c.y << "," << c.m << "," << c.d << "," << c.earlierGa << "),";
  py << "]:\n  x=t.date(y,m,d)\n  edd={0:x+t.timedelta(G),1:x+t.timedelta(G-14),2:x+t.timedelta(G-a),4:x}.get(k)\n"
        "  ga=(e-(edd-t.timedelta(G))).days if edd and a>=0 else None\n"
        "  print(ga if ga is not None and 1<=ga<=G else -2147483648)\n";
  std::istringstream expected(Python(py.str()));
  for (const Case& c : cases) {
    int32_t want = 0;
    expected >> want;
    EXPECT_EQ(GetGAByType(PackDate(c.y, c.m, c.d), c.type, exam, c.earlierGa), want) << c.type;
  }
  // BBT dates on today (the kernel's clock, held on 2024-03-01), whatever
  // the exam's day: an ovulation on 2024-02-10 is 34 days of a cat's
  // pregnancy then, 5 on the exam's day.
  HDateTime& now = CurrentDateTime();
  const HDateTime saved = now;
  now = HDateTime(HDate::HDateYMD(2024, 3, 1), HTime());
  EXPECT_EQ(GetGAByType(PackDate(2024, 2, 10), 3, exam, 0), 34);
  EXPECT_EQ(GetGAByType(PackDate(2024, 2, 10), 1, exam, 0), 5);
  now = saved;
  EXPECT_EQ(GetGAByType(PackDate(2024, 1, 1), 0, HDateTime(), 0), kPackedNoDate) << "an exam without a date";
  SetGestationDays(0);
}

TEST(Gestation, WeightTexts) {
  EXPECT_EQ(FormatGramsAndPounds(1500, 8001), "1500g (3 lbs 5 oz)");
  EXPECT_EQ(FormatGramsAndPounds(400, 8001), "400g (14 oz)");
  // 15.99 oz rounds to a whole pound.
  EXPECT_EQ(FormatPoundsOunces(15.99f, 8004), "1 lbs 0 oz");
  EXPECT_EQ(FormatGAOrDate(45, 4), "6w3d");
  EXPECT_EQ(FormatGAOrDate(45, 6), "");
}

TEST(Qualifier, TextsRoundTrip) {
  struct Case {
    const char* text;
    int32_t fetus, loc, angle;
    const char* back;
  };
  const Case cases[] = {
      {"Fetus=A", 1, -1, -1, "Fetus=A"},
      {"Loc=Right;Fetus=C", 3, 2, -1, "Loc=Right;Fetus=C"},
      {"fetus=A", -1, -1, -1, "fetus=A"},
      {"Fetus==B", 2, -1, -1, "Fetus==B"},
      {"Fetus=A;;;Loc=Left;", 1, 1, -1, "Fetus=A;;;Loc=Left;"},
      {"Fetus=A;Loc=Left;Dist=Mid;Wall=Far;Angle=90;Fetus=B", 1, 1, 2, nullptr},
      {"Angle=Empty", -1, -1, 13, "Angle=Empty"},
      {"", -1, -1, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HMeasQualifier q;
    q.SetText(c.text);
    EXPECT_EQ(q.GetFetus(), c.fetus);
    EXPECT_EQ(q.GetLoc(), c.loc);
    EXPECT_EQ(q.GetAngle(), c.angle);
    if (c.back) { EXPECT_EQ(q.GetText(), c.back); }
    // Rebuilt from the slots, the text reads back to the same slots.
    q.SetWall(1);
    HMeasQualifier again;
    again.SetText(q.GetText());
    EXPECT_EQ(again.GetFetus(), q.GetFetus());
    EXPECT_EQ(again.GetLoc(), q.GetLoc());
    EXPECT_EQ(again.GetWall(), 1);
  }
  HMeasQualifier q;
  q.SetText(nullptr);
  EXPECT_EQ(q.GetText(), "");
  q.SetFetus(2);
  q.SetLoc(1);
  q.SetWall(7);
  q.SetAngle(3);
  EXPECT_EQ(q.GetText(), "Fetus=B;Loc=Left;Angle=120");
}

}  // namespace
