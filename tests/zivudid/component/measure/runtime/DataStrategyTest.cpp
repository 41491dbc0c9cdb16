// Where readers get results: the exam's database or the controller measuring
// now, told apart by kind before their sources are compared.
#include <gtest/gtest.h>

#include <vector>

#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/runtime/HControllerDataStrategy.h"

namespace {

// What the exam source returns. A test sets it to a local exam and has to clear it before that
// exam goes.
HDBMeasManage* g_openExam = nullptr;
HDBMeasManage* OpenExam() { return g_openExam; }

// Two strategies are equal when kind and source both agree. Comparing sources alone would make an
// empty database strategy equal to an empty controller strategy, as both hold null. A clone equals
// its original because it refers to the same database.
TEST(DataStrategy, KindsAreComparedBeforeSourcesAndClonesKeepTheirSource) {
  MeasPatientInfo info;
  HDBMeasManage db(info, nullptr, nullptr);
  HDataBaseDataStrategy onDb(&db), none, noneToo;
  HControllerDataStrategy noController;
  EXPECT_TRUE(onDb == *onDb.Clone());
  EXPECT_TRUE(none == noneToo);
  EXPECT_FALSE(none == noController) << "both null, but not of one kind";
  EXPECT_TRUE(none != noController);
  EXPECT_FALSE(onDb == none);
  EXPECT_EQ(noController.Clone()->GetKind(), HDataStrategy::KIND_CONTROLLER);

  const std::unique_ptr<HDataStrategy> clone = none.Clone();
  EXPECT_EQ(clone->GetKind(), HDataStrategy::KIND_DATABASE);
  std::vector<HMeasRowData> rows(1);
  rows[0].dataId = 108947;
  EXPECT_FALSE(clone->ReadRows(rows));
  EXPECT_EQ(clone->GetSelectMode(108947, ""), MEAS_RESULT_LAST);
  EXPECT_EQ(clone->GetDatabaseEngine(), nullptr);

  EXPECT_FALSE(onDb.ReadRows(rows)) << "no rows for the item";
  // A read that finds nothing empties the vector, so the request has to be filled in again before
  // the rows are reused.
  EXPECT_TRUE(rows.empty()) << "the key is gone";
}

// Only a strategy with a database of its own answers with that database's patient, "own"; the
// other two fall back to the open exam.
TEST(DataStrategy, PatientDataOfAControllerOrAMissingDatabaseAreTheOpenExams) {
  MeasPatientInfo info;
  info.patientId = "exam-open-now";
  HDBMeasManage exam(info, nullptr, nullptr);
  MeasPatientInfo own;
  own.patientId = "own";
  HDBMeasManage other(own, nullptr, nullptr);
  g_openExam = &exam;
  SetMeasExamDatabaseSource(&OpenExam);
  HControllerDataStrategy controller;
  HDataBaseDataStrategy missing, given(&other);
  for (HDataStrategy* s : std::initializer_list<HDataStrategy*>{&controller, &missing, &given}) {
    MeasPatientInfo out;
    s->GetPatientData(out);
    EXPECT_EQ(out.patientId, s == &given ? "own" : "exam-open-now") << s->GetKind();
  }
  SetMeasExamDatabaseSource(nullptr);
  // Without an open exam the output keeps its old content, so a caller must not take what it holds
  // for a fresh answer.
  MeasPatientInfo untouched;
  untouched.patientId = "kept";
  controller.GetPatientData(untouched);
  EXPECT_EQ(untouched.patientId, "kept") << "no exam open: nothing is written";
  g_openExam = nullptr;
}

}  // namespace
