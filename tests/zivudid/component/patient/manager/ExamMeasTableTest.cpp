// The measurement table of an exam the patient manager opens: a dog exam
// carries the OB table of each dog OB item for every fetus, in the one
// table layout the archive copies, as sqlite3 reads a copy of it.
#include <filesystem>

#include "PatientTestSupport.h"
#include "support/ExamDatabaseCopy.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"

namespace {

TEST_F(PatientTest, ADogExamGetsTheObTableOfEachObItemForFifteenFetuses) {
  if (!HMeasPoolDefEx::GetInstance()->FindItemDef(108947)) LoadBuiltinDefinitions();
  HPatientRecord dog = Patient("DOG-1", "Rex");
  ASSERT_TRUE(manager->NewExam(&dog, &reporter, nullptr, EXAM_OP_NEW));
  HDBMeasManage* meas = manager->GetMeasDatabase();
  EXPECT_FALSE(meas->IsChanged()) << "settings rows are no measurement";

  const std::string copy = root.Host("meas-copy.db");
  ASSERT_TRUE(CopyExamMeasDatabase(*meas, copy));
  auto sql = [&](const char* command) { return RunProgram({"sqlite3", copy, command}).out; };
  EXPECT_EQ(sql("SELECT count(*), count(DISTINCT type) FROM pragma_table_info('TempHistTable');"), "19|1\n");
  EXPECT_EQ(sql("SELECT count(*) FROM pragma_index_list('TempHistTable');"), "3\n");
  // CRL, GS, HD, BD and the combined HD/BD, each with its table.
  EXPECT_EQ(sql("SELECT DataId, Value, count(DISTINCT Qualifier), min(Qualifier), max(Qualifier) FROM TempHistTable "
                "WHERE ResultNo = -3 AND DataItemId = 1 AND Category = 10 GROUP BY DataId ORDER BY DataId;"),
            "108937|10073|15|Fetus=A|Fetus=O\n108942|10074|15|Fetus=A|Fetus=O\n108947|10075|15|Fetus=A|Fetus=O\n"
            "108950|10076|15|Fetus=A|Fetus=O\n108953|10077|15|Fetus=A|Fetus=O\n");
  EXPECT_EQ(sql("SELECT count(*) FROM TempHistTable WHERE ResultNo != -3;"), "0\n");
  EXPECT_EQ(sql("SELECT count(*) FROM (SELECT 1 FROM TempHistTable GROUP BY DataId, DataItemId, Qualifier, ResultNo "
                "HAVING count(*) > 1);"),
            "0\n");

  // Opening it again rewrites the same rows.
  meas->RefreshExam(true);
  EXPECT_EQ(meas->CountValues(), 0);
  ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));
}

}  // namespace
