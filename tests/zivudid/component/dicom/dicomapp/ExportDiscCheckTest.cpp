// The check a DICOM export makes of its target before it is queued: a drive
// that is no disc drive takes it at once; on the disc drive the disc must be
// in, writable and blank or of the configured disc format, else the user is
// told why in an error box and nothing is queued.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "support/BoxRecorder.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomAppToolkit.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomTaskTreeAppProvider.h"
#include "zivudid/peripheral/OpticalDiscFunc/DiscFixture.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSimMmcDrive.h"

namespace {


// The printer preset store's answer for the disc format setting.
class DiscFormatSetting : public HObject {
 public:
  DiscFormatSetting() : HObject(nullptr, PRINTER_STORE_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == MAIL_PERI_DISC_OPTION) r.result = format;
  }
  int32_t format = 1;  // ISO 9660; 2 UDF
};

class ExportDiscCheck : public DiscFixture {
 protected:
  // A rewritable disc whose first session holds an ISO 9660 volume.
  void InsertIsoRewritable() {
    std::vector<uint8_t> image(40 * 2048, 0);
    for (const auto& [block, type] : {std::pair{16, 1}, std::pair{17, 255}}) {
      image[static_cast<size_t>(block) * 2048] = static_cast<uint8_t>(type);
      std::memcpy(&image[static_cast<size_t>(block) * 2048 + 1], "CD001", 5);
    }
    root.WriteFile("D:\\README", "");
    std::ofstream(Image(), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    std::ofstream(Image() + ".state") << "sim-mmc-medium 1\nprofile 26\n";
    Insert("DVD+RW");
  }
  BoxRecorder boxes;
  DiscFormatSetting setting;
};

TEST_F(ExportDiscCheck, EachDiscStateAnswersAsTheUserIsToldAndOtherDrivesPass) {
  HDicomAppToolkit& kit = HDicomAppToolkit::GetInstance();
  // The patient-data drive is a hard disk: no disc check, no box.
  EXPECT_TRUE(kit.CheckDisc('D'));
  EXPECT_TRUE(boxes.texts.empty());

  Insert("CD-R");
  EXPECT_TRUE(kit.CheckDisc('E')) << "a blank writable disc";
  HSimMmcDrive::Instance().SetFinalised(true);
  EXPECT_FALSE(kit.CheckDisc('E'));
  HSimMmcDrive::Instance().SetFinalised(false);
  ASSERT_TRUE(HDiscStatusMng::GetInstance().Eject('E'));
  EXPECT_FALSE(kit.CheckDisc('E'));
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Finalize Disc#01", "Operation failed. Please insert a disc and retry."}));

  boxes.texts.clear();
  HSimMmcDrive::Instance().Unload();
  InsertIsoRewritable();
  EXPECT_TRUE(kit.CheckDisc('E')) << "an ISO disc while exports are written as ISO";
  setting.format = 2;
  EXPECT_FALSE(kit.CheckDisc('E'));
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Unknown Disc"}));
}

TEST_F(ExportDiscCheck, AnExportOntoARefusedDiscQueuesNothing) {
  Insert("CD-R");
  HSimMmcDrive::Instance().SetFinalised(true);
  HDicomTaskTreeAppProvider provider;
  std::vector<HPatientQueryRecord> exams(1);
  EXPECT_FALSE(provider.ExportToMedia(exams, "E:", false));
  EXPECT_EQ(provider.LastTaskId(), 0);
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Finalize Disc#01"}));
}

}  // namespace
