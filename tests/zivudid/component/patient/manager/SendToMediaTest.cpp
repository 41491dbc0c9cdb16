// Send To on media whose sending is not here yet (disc, printer, network
// storage, DICOM copies on a drive): the user is told "not available" and
// the send answers false (a queued task answers true).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/MessageBoxes.h"
#include "zivudid/component/patient/HSendToManagerEx.h"

namespace {

TEST(SendToMedia, AMediumNotBuiltSaysSo) {
  struct Case {
    const char* what;
    int32_t medium, singleType;
  };
  const Case cases[] = {
      {"disc", SEND_MEDIUM_DISC, SEND_TYPE_JPG},
      {"printer", SEND_MEDIUM_PRINTER, SEND_TYPE_NONE},
      {"network storage", SEND_MEDIUM_NETWORK, SEND_TYPE_JPG},
      {"DICOM copies on a USB drive", SEND_MEDIUM_USB, SEND_TYPE_DCM},
  };
  HSendToExamItem exam;
  exam.patientId = "VET-1";
  exam.imageCount = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxes boxes;
    HSendToManagerEx manager(c.medium);
    manager.SetFileTypes(c.singleType, SEND_TYPE_NONE, SEND_TYPE_NONE);
    EXPECT_FALSE(manager.Send({exam}, &boxes));
    EXPECT_EQ(boxes.errors, std::vector<std::string>{"not available"});
  }
}

}  // namespace
