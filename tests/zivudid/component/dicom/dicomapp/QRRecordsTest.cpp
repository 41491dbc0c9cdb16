// The sex code of the query/retrieve records and its four conversions, and
// the records' plain copies.
#include <gtest/gtest.h>

#include "zivudid/component/dicom/dicomapp/src/qr/HQRRecords.h"
#include "zivudid/component/patient/HPatientDataUtil.h"

namespace {

TEST(QRSexCode, ConversionsBetweenDicomCodesAndTexts) {
  const std::pair<const char*, int32_t> fromDicom[] = {{"F", 1}, {"M", 0}, {"MALE", 0}, {"female", 4}, {"O", 4},
                                                       {"", 4}};
  for (const auto& [text, code] : fromDicom) EXPECT_EQ(SexCodeFromDicom(text), code) << text;
  EXPECT_EQ(SexCodeFromDicom(nullptr), 4);
  const std::pair<int32_t, const char*> toDicom[] = {{0, "M"}, {1, "F"}, {2, ""}, {3, ""}, {4, ""}, {-1, ""}};
  for (const auto& [code, text] : toDicom) EXPECT_STREQ(SexCodeToDicom(code), text) << code;
  // Each display text comes back as its code, whatever its case.
  for (int32_t code = 0; code < 4; ++code) EXPECT_EQ(SexCodeFromText(SexCodeToText(code)), code) << code;
  EXPECT_EQ(SexCodeFromText("female_vet"), 1);
  EXPECT_EQ(SexCodeFromText("Unknown"), 4);
  EXPECT_EQ(SexCodeFromText(nullptr), 4);
  // A neutered animal has no DICOM sex of its own.
  EXPECT_STREQ(SexCodeToDicom(SexCodeFromText(SexCodeToText(2))), "");
}

TEST(QRSexCode, RecordsCopyEveryField) {
  DcmAppStruct::QueryResult study;
  EXPECT_EQ(study.key, 0);
  EXPECT_EQ(study.sex, 0);
  EXPECT_EQ(study.retrieveStatus, 0);
  study.key = 3;
  study.sex = 1;
  study.studyInstanceUid = "1.2.3";
  study.retrieveStatus = 2;
  DcmAppStruct::QueryResult copy(study);
  // Copied onto itself, it stays as it was.
  const DcmAppStruct::QueryResult& same = copy;
  copy = same;
  EXPECT_EQ(copy.key, 3);
  EXPECT_EQ(copy.sex, 1);
  EXPECT_EQ(copy.studyInstanceUid, "1.2.3");
  EXPECT_EQ(copy.retrieveStatus, 2);
}

}  // namespace
