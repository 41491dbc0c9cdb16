#pragma once
// A DICOM Part 10 file opened for viewing: its frames as pictures, 8-bit
// grey (MONOCHROME1 turned round) or 24-bit blue-green-red, rows top first
// without gaps. 16-bit grey comes as 24-bit pictures, each sample cut to its
// top eight stored bits in all three bytes, and only when the file says how
// many bits it stores and where the high one is. The library's coders
// decode compressed frames. Nothing larger than the file could hold, and no
// kind of picture this program cannot show, is opened.
// A picture file like the others, it only reads: Load is the read, Save
// always fails. A failed read leaves the picture files' error code: 1 for
// no path, the file layer's code for a file that cannot be opened, 4 for
// one that is no picture of a kind shown here (no DICOM file, a pixel
// attribute missing, a layout not shown, frames beyond the file's bytes).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/framework/commontool/pictures/HPhotoFile.h"

class DcmDataset;
class DcmMRead;

class HDcmFile : public HPhotoFile {
 public:
  HDcmFile();
  ~HDcmFile() override;

  // Reads the file's data set; false for anything that is not a picture
  // of at least one frame this program can show.
  bool Read(const char* path) { return Load(path); }
  // The picture files' steps: the data set read, then its geometry taken.
  bool ReadFile(const char* path, HPhotoBuffer& buffer) override;
  bool Decode(HPhotoBuffer& buffer) override;
  bool Encode(HPhotoBuffer&) override { return false; }
  bool WriteFile(const char*, HPhotoBuffer&) override { return false; }
  int32_t GetFrameCount() const { return m_frames; }
  int32_t GetWidth() const { return static_cast<int32_t>(m_columns); }
  int32_t GetHeight() const { return static_cast<int32_t>(m_rows); }
  // Of the pictures ReadFrame gives: 8 or 24.
  int32_t GetBitCount() const { return m_samples == 1 && m_bitsAllocated == 8 ? 8 : 24; }
  // Bytes of one picture as ReadFrame gives it.
  size_t GetFrameSize() const { return size_t(m_rows) * m_columns * size_t(GetBitCount() / 8); }
  // More than one frame: a clip to play.
  bool IsCine() const { return m_frames > 1; }
  // Frames a second the file asks to be played at (its frame time or cine
  // rate), 0 when it names none.
  int32_t GetFrameRate() const { return m_rate; }
  // Frame index (from 0) into out, which holds GetFrameSize() bytes.
  bool ReadFrame(int32_t index, uint8_t* out, size_t size);
  // The file's attributes, its pixel values left in the file; null until a
  // read succeeded. The file's own, valid while it lives.
  const DcmDataset* GetDataset() const { return m_reader ? m_dataset : nullptr; }

 private:
  // Read, its geometry not yet taken.
  std::unique_ptr<DcmMRead> m_read;
  DcmDataset* m_readSet = nullptr;  // m_read's
  int64_t m_fileSize = 0;
  std::unique_ptr<DcmMRead> m_reader;
  const DcmDataset* m_dataset = nullptr;  // m_reader's
  uint32_t m_rows = 0, m_columns = 0, m_samples = 0, m_bitsAllocated = 0, m_bitsStored = 0;
  std::string m_photometric;
  int32_t m_frames = 0;
  int32_t m_rate = 0;
  std::vector<uint8_t> m_frame;
};

// The DICOM file's Number of Frames (0028,0008) as it reads ("" without
// it); false when the file is not one the DICOM reader reads. An instance
// names its SOP class: bytes the reader takes for a data set without one
// are no DICOM file.
bool ReadDicomNumberOfFrames(const char* path, std::string& frames, bool* instance = nullptr);
// The file reads as DICOM and carries Number of Frames, whatever its count:
// what makes a DICOM file a multi-frame object to the lists and the archive.
bool DicomFileNamesItsFrames(const char* path);
