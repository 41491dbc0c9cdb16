#pragma once
// A DICOM file-set as DCMTK makes one: each instance by img2dcm from a small
// uncompressed picture of one grey, in "IMAGES" below the folder, and the
// DICOMDIR by dcmmkdir over the folder.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"

struct DicomFileSetInstance {
  std::string file;  // name below "IMAGES"
  std::string patientName, patientId, studyUid, seriesUid, instanceNumber;
};

// An 8 x 8 24-bit BMP of one grey.
inline void WriteGreyBmp(const std::filesystem::path& path, uint8_t grey) {
  const int32_t w = 8, h = 8, row = w * 3, size = 54 + row * h;
  std::vector<uint8_t> b(size, 0);
  const auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  b[26] = 1;
  b[28] = 24;
  put32(34, row * h);
  for (int i = 54; i < size; ++i) b[i] = grey;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), size);
}

// False (with the tool's name in why) when a tool failed.
inline bool MakeDicomFileSet(const std::filesystem::path& folder, const std::vector<DicomFileSetInstance>& instances,
                             uint8_t grey, std::string& why) {
  namespace fs = std::filesystem;
  fs::create_directories(folder / "IMAGES");
  const fs::path bmp = folder / "PICTURE.BMP";
  WriteGreyBmp(bmp, grey);
  for (const DicomFileSetInstance& m : instances) {
    const ProgramResult made = RunProgram(
        {"img2dcm", "-i", "BMP", bmp.string(), (folder / "IMAGES" / m.file).string(), "-k", "PatientName=" + m.patientName,
         "-k", "PatientID=" + m.patientId, "-k", "StudyInstanceUID=" + m.studyUid, "-k", "SeriesInstanceUID=" + m.seriesUid,
         "-k", "InstanceNumber=" + m.instanceNumber, "-k", "StudyDate=20120530", "-k", "StudyTime=101500", "-k",
         "PatientSex=F", "-k", "PatientBirthDate=20100304", "-k", "StudyID=1", "-k", "SeriesNumber=1", "-k",
         "Modality=US"},
        "", {}, true);
    if (made.status != 0) {
      why = "img2dcm " + m.file + ": " + made.out;
      return false;
    }
  }
  fs::remove(bmp);
  const ProgramResult dir =
      RunProgram({"dcmmkdir", "+id", folder.string(), "+D", (folder / "DICOMDIR").string(), "+r"}, "", {}, true);
  if (dir.status != 0) why = "dcmmkdir: " + dir.out;
  return dir.status == 0;
}
