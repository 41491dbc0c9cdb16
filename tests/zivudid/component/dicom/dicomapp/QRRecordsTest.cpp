// The sex code of the query/retrieve records and its four conversions, and
// the records' plain copies.
#include <gtest/gtest.h>

#include "zivudid/component/dicom/dicomapp/src/qr/HQRRecords.h"
#include "zivudid/component/patient/HPatientDataUtil.h"

namespace {

TEST(QRSexCode, ConversionsBetweenDicomCodesAndTexts) {
  // A neutered animal keeps its letter and is told apart by Patient's Sex
  // Neutered; both read back to the code.
  const struct {
    int32_t code;
    const char *letter, *neutered;
    int32_t back;
  } codes[] = {{0, "M", "", 0}, {1, "F", "", 1}, {2, "M", "ALTERED", 2},
               {3, "F", "ALTERED", 3},   {4, "O", "", 4},           {-1, "O", "", 4}};
  for (const auto& c : codes) {
    SCOPED_TRACE(c.code);
    EXPECT_STREQ(SexToDicomLetter(c.code), c.letter);
    EXPECT_STREQ(SexToDicomNeutered(c.code), c.neutered);
    EXPECT_EQ(DicomLetterToSex(c.letter, c.neutered), c.back);
  }
  const std::pair<const char*, int32_t> fromDicom[] = {{"F", 1}, {"M", 0}, {"MALE", 0}, {"female", 4}, {"O", 4},
                                                       {"", 4}};
  for (const auto& [text, code] : fromDicom) EXPECT_EQ(DicomLetterToSex(text), code) << text;
  EXPECT_EQ(DicomLetterToSex(nullptr, "ALTERED"), 4);
  EXPECT_EQ(DicomLetterToSex("O", "ALTERED"), 4) << "an unknown sex has no neutered state";
  // Each display text comes back as its code, whatever its case.
  for (int32_t code = 0; code < 4; ++code) EXPECT_EQ(SexCodeFromText(SexCodeToText(code)), code) << code;
  EXPECT_EQ(SexCodeFromText("female_vet"), 1);
  EXPECT_EQ(SexCodeFromText("Unknown"), 4);
  EXPECT_EQ(SexCodeFromText(nullptr), 4);
  EXPECT_STREQ(SexToDicomLetter(SexCodeFromText(SexCodeToText(3))), "F");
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
