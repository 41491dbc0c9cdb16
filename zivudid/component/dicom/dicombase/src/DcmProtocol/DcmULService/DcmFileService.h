#pragma once
// M-READ and M-WRITE on single Part 10 files: data sets with their frames
// read and written one frame at a time through the pixel data builders.
#include <cstdint>
#include <string>

class DcmDataset;
class DcmMetaInfo;
class DcmPixelDataBuild;
class DcmStatus;
class IDcmFile;

class DcmMRead {
 public:
  explicit DcmMRead(const char* path);
  virtual ~DcmMRead();
  DcmMRead(const DcmMRead&) = delete;
  DcmMRead& operator=(const DcmMRead&) = delete;

  // The data set stays owned by the reader.
  virtual const DcmStatus& Read(DcmDataset*& dataset);
  virtual const DcmStatus& ReadFrame(uint32_t index, uint8_t* buffer, uint32_t size, uint32_t* length);
  virtual const DcmStatus& GetMetaInfo(DcmMetaInfo*& meta);
  uint32_t GetFrameCount() const { return m_frames; }
  // How the last frame read came out of its coder: a decoder may give
  // another photometric interpretation (RGB from YBR) than the data set names.
  const std::string& GetFramePhotometric() const { return m_framePhotometric; }
  int32_t GetFramePlanar() const { return m_framePlanar; }

 private:
  std::string m_path;
  std::string m_framePhotometric;
  int32_t m_framePlanar = 0;
  DcmDataset* m_dataset = nullptr;
  DcmMetaInfo* m_metaInfo = nullptr;
  uint32_t m_columns = 0, m_rows = 0, m_bitsAllocated = 0, m_samplesPerPixel = 0, m_frames = 0;
  IDcmFile* m_file = nullptr;
  void* m_handle = nullptr;
  DcmPixelDataBuild* m_build = nullptr;
};

class DcmMWrite {
 public:
  DcmMWrite(const char* path, const char* transferSyntaxUID, const char* sopClassUID);
  // Deletes the file when it is still open (the frames are incomplete).
  virtual ~DcmMWrite();
  DcmMWrite(const DcmMWrite&) = delete;
  DcmMWrite& operator=(const DcmMWrite&) = delete;

  virtual const DcmStatus& Write(DcmDataset* dataset);
  virtual const DcmStatus& WriteFrame(const uint8_t* frame);
  virtual const DcmStatus& Close();
  uint32_t GetFrameCount() const { return m_frames; }

 private:
  void DeleteFile();
  std::string m_path, m_transferSyntaxUID, m_sopClassUID;
  uint32_t m_columns = 0, m_rows = 0, m_bitsAllocated = 0;
  int32_t m_bitsStored = 0;
  int32_t m_samplesPerPixel = 0;
  uint32_t m_planar = 0, m_frames = 0;
  std::string m_photometric;
  IDcmFile* m_file = nullptr;
  void* m_handle = nullptr;
  DcmPixelDataBuild* m_build = nullptr;
};
