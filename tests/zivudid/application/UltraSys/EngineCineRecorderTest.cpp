// The program's live-cine recorder: the folder it hands the save thread,
// and a recording no save thread takes, reported failed at once so that the
// save controller does not wait for it.
#include <gtest/gtest.h>

#include "support/AppMailQueue.h"
#include "zivudid/application/UltraSys/HEngineCineRecorder.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/peripheral/file/HFileError.h"

namespace {

TEST(EngineCineRecorder, ARecordingNoSaveThreadTakesIsReportedFailed) {
  AppMailQueue app;
  HEngineCineRecorder recorder;
  for (bool prospective : {false, true}) {
    SCOPED_TRACE(prospective);
    recorder.Start(prospective, 5000, 0, -1, "D:\\Exam");
    EXPECT_EQ(recorder.Folder(), "D:\\Exam\\") << "the engine writes right behind the folder's name";
    HMessage m;
    ASSERT_TRUE(app.Next(MAIL_SAVE_STATUS, m, 0));
    EXPECT_EQ(m.param, 2);
    EXPECT_EQ(m.data, FILE_ERR_GENERAL);
  }
}

}  // namespace
