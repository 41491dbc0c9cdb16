#pragma once
// Writes the frames of one image into an open file one at a time and reads
// single frames back, never holding the whole pixel data.
#include <cstdint>
#include <vector>

class DcmDataset;
class IDcmFile;

// Coder numbers: 0 native, 1 RLE, 2 JPEG 2000 lossless, 3-5 JPEG 2000,
// 6 JPEG lossless, 80/90/100 JPEG baseline.
class DcmPixelDataBuild {
 public:
  DcmPixelDataBuild(int32_t columns, int32_t rows, int32_t bitsAllocated, int32_t samplesPerPixel,
                    int32_t frames, void* fileHandle, uint32_t coder);
  // Releases the platform file object (never the handle).
  virtual ~DcmPixelDataBuild();
  DcmPixelDataBuild(const DcmPixelDataBuild&) = delete;
  DcmPixelDataBuild& operator=(const DcmPixelDataBuild&) = delete;

  virtual bool ReadFrame(int32_t index, uint32_t bufferSize, uint8_t* buffer, uint32_t* length,
                         const char*& photometric, int32_t& planar) = 0;
  virtual bool ReadFrameRawData(int32_t index, uint32_t bufferSize, uint8_t* buffer, uint32_t* length) = 0;
  virtual bool Prepare() { return true; }
  virtual bool WriteFrame(const uint8_t* frame, uint32_t coder, const char* photometric, int32_t planar,
                          int32_t bitsStored) {
    return true;
  }
  virtual bool Finish() { return true; }

  // The only way frames are written: the first call prepares, the last finishes.
  bool AppendFrame(const uint8_t* frame, uint32_t coder, const char* photometric, int32_t planar, int32_t bitsStored);
  void GetLastError(char* text, int32_t textSize, int32_t* code);
  uint64_t FrameSize() const;
  int32_t GetFrameCount() const { return m_frames; }
  int32_t GetFramesWritten() const { return m_framesWritten; }

 protected:
  bool EnsureFile();
  bool WriteAll(const void* bytes, uint32_t count);
  bool ReadAll(void* bytes, uint32_t count);
  bool SeekTo(int64_t position);
  bool Skip(uint64_t count);
  void ReportError(const char* text);

  int32_t m_frames;
  int32_t m_framesWritten = 0;
  IDcmFile* m_file = nullptr;
  void* m_handle;
  int32_t m_columns, m_rows, m_bitsAllocated, m_samplesPerPixel;
  uint32_t m_coder;
};

class UNativeDataBuild : public DcmPixelDataBuild {
 public:
  using DcmPixelDataBuild::DcmPixelDataBuild;
  bool ReadFrame(int32_t index, uint32_t bufferSize, uint8_t* buffer, uint32_t* length, const char*& photometric,
                 int32_t& planar) override;
  bool ReadFrameRawData(int32_t index, uint32_t bufferSize, uint8_t* buffer, uint32_t* length) override;
  bool WriteFrame(const uint8_t* frame, uint32_t coder, const char* photometric, int32_t planar,
                  int32_t bitsStored) override;
};

class UCompressedDataBuild : public DcmPixelDataBuild {
 public:
  using DcmPixelDataBuild::DcmPixelDataBuild;
  bool ReadFrame(int32_t index, uint32_t bufferSize, uint8_t* buffer, uint32_t* length, const char*& photometric,
                 int32_t& planar) override;
  bool ReadFrameRawData(int32_t index, uint32_t bufferSize, uint8_t* buffer, uint32_t* length) override;
  bool Prepare() override;
  bool WriteFrame(const uint8_t* frame, uint32_t coder, const char* photometric, int32_t planar,
                  int32_t bitsStored) override;
  bool Finish() override;

  // The photometric interpretation the coder produced for the last frame.
  const char* GetCodedPhotometric() const { return m_codedPhotometric; }
  // Bytes the coder made of the frames written so far.
  uint64_t GetCodedBytes() const { return m_codedBytes; }

 private:
  bool ReadOffsetTable();
  bool Locate(int32_t index, int64_t& start);
  int32_t m_offsetTableItemLength = 0;
  int64_t m_offsetTablePosition = 0;
  std::vector<uint32_t> m_fragments;
  const char* m_codedPhotometric = nullptr;
  uint64_t m_codedBytes = 0;
};

// For a transfer syntax bit; null for a syntax without a builder.
DcmPixelDataBuild* CreatePixelDataBuild(int32_t xfer, int32_t columns, int32_t rows, int32_t bitsAllocated,
                                        int32_t samplesPerPixel, int32_t frames, void* fileHandle);
DcmPixelDataBuild* CreatePixelDataBuildByCoder(uint32_t coder, int32_t columns, int32_t rows, int32_t bitsAllocated,
                                               int32_t samplesPerPixel, int32_t frames, void* fileHandle);
// Codec, level and target photometric interpretation of a coder number.
bool DcmCoderParameters(uint32_t coder, int32_t& codec, int32_t& level, const char*& target);
// The coder that writes (and reads) frames in a transfer syntax; false for a
// syntax without one.
bool DcmCoderOfTransferSyntax(int32_t xfer, uint32_t& coder);
// Whether a coder loses information (JPEG baseline, JPEG 2000 beyond lossless).
bool DcmIsLossyCoder(uint32_t coder);
// Says in the data set what coding its frames with the coder makes of them:
// a colour image takes the photometric interpretation the coder produces and
// the planar configuration of its stream (RLE codes colour planes one after
// another); a lossy coder sets Lossy Image Compression "01" and adds its
// method to those of earlier lossy steps (a ratio left from no lossy step
// goes). False for an unknown coder.
bool DcmAnnounceCoding(DcmDataset& ds, uint32_t coder);
