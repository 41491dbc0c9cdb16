// A send to network storage makes one job item per chosen service and exam,
// by service first, each carrying that service's server and login; a chosen
// name no configured service has adds nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zivudid/application/patient/HSendToDialog.h"
#include "zivudid/application/preset/keypresets/HNetworkStoragePreset.h"
#include "zivudid/component/patient/HPatientInterfaces.h"

namespace {

// Passes two exams, three chosen names and three configured services to NetworkItems and compares
// each resulting item with a table. The chosen names are in a different order from the configured
// services, which shows which of the two orders the result follows. One chosen name has no service
// and one service isn't chosen, so neither may add items.
TEST(SendToNetwork, EachChosenServiceTakesEveryExamInServiceOrder) {
  std::vector<HSendToExamItem> exams(2);
  exams[0].patientId = "VET-1";
  exams[1].patientId = "VET-2";
  const std::vector<HNetworkStoragePresetData> services{
      {"Ward PC", "Z:", "10.0.0.7", "vet", "s3cret!", "Exams\\ward", true},
      {"Lab PC", "Y:", "10.0.0.8", "", "", "Public", false},
      {"Spare PC", "X:", "10.0.0.9", "", "", "Spare", false},
  };
  // Two matching names times two exams give four items. Lab PC comes first because it was chosen
  // first, although Ward PC is configured before it.
  const std::vector<HSendToExamItem> items = NetworkItems(exams, {"Lab PC", "Gone PC", "Ward PC"}, services);
  // Must stop the test on a mismatch, since the loop below indexes the four-row table by item
  // position.
  ASSERT_EQ(items.size(), 4u);
  using F = HPatientFileHandlerInterface;
  const struct {
    const char *patient, *service, *host, *user, *password, *share;
  } wanted[] = {{"VET-1", "Lab PC", "10.0.0.8", "", "", "Public"},
                {"VET-2", "Lab PC", "10.0.0.8", "", "", "Public"},
                {"VET-1", "Ward PC", "10.0.0.7", "vet", "s3cret!", "Exams\\ward"},
                {"VET-2", "Ward PC", "10.0.0.7", "vet", "s3cret!", "Exams\\ward"}};
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].patientId, wanted[i].patient);
    EXPECT_EQ(items[i].extra[F::NET_LOCAL_PATH], "");
    EXPECT_EQ(items[i].extra[F::NET_NAME], wanted[i].service);
    EXPECT_EQ(items[i].extra[F::NET_HOST], wanted[i].host);
    EXPECT_EQ(items[i].extra[F::NET_USER], wanted[i].user);
    EXPECT_EQ(items[i].extra[F::NET_PASSWORD], wanted[i].password);
    EXPECT_EQ(items[i].extra[F::NET_SHARE], wanted[i].share);
  }
  EXPECT_TRUE(NetworkItems(exams, {"Gone PC"}, services).empty());
}

}  // namespace
