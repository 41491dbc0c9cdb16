#pragma once
// The two writers behind a disc burn job, one per disc format: an ISO 9660
// session through the CD/DVD recorder, or a copy onto the disc's UDF volume
// through the file layer. Both answer the room left on the disc as well.
// Errors are file-layer numbers (60 after construction and after success).
#include <cstdint>
#include <vector>

#include "zivudid/peripheral/OpticalDiscFunc/discbackup/HISOImageBuilder.h"
#include "zivudid/peripheral/OpticalDiscFunc/discbackup/HISOWriter.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileUtil.h"

class HBackupTools {
 public:
  HBackupTools(char letter, BurnProgressNotice* sink);
  virtual ~HBackupTools() = default;
  HBackupTools(const HBackupTools&) = delete;
  HBackupTools& operator=(const HBackupTools&) = delete;

  // Room on the disc in KiB.
  virtual bool QuerySpace(uint32_t* total, uint32_t* free) = 0;
  // Writes the sources with the volume label; reserved is not used. The
  // destinations may be shortened in place (see NormaliseDestinations).
  virtual bool Burn(std::vector<BurnSource>& sources, int32_t reserved, const char* label) = 0;
  int32_t GetError() const { return m_error; }

 protected:
  char m_letter;
  BurnProgressNotice* m_sink;
  int32_t m_error = FILE_ERR_NONE;
};

class HISOTools : public HBackupTools {
 public:
  using HBackupTools::HBackupTools;
  bool QuerySpace(uint32_t* total, uint32_t* free) override;
  bool Burn(std::vector<BurnSource>& sources, int32_t reserved, const char* label) override;
};

class HUDFTools : public HBackupTools {
 public:
  using HBackupTools::HBackupTools;
  bool QuerySpace(uint32_t* total, uint32_t* free) override;
  bool Burn(std::vector<BurnSource>& sources, int32_t reserved, const char* label) override;
};

// Turns the copy utility's byte positions into percent steps of a UDF job:
// the copying as a whole reports at most 96 % (the job's first two steps
// are 1 % and 2 %, the manager completes the rest on success). A step the
// sink refuses (a cancel) stops the copy.
class UUDFToolsProgress : public HFileUtilProgressNotify {
 public:
  UUDFToolsProgress(uint64_t totalBytes, BurnProgressNotice* sink) : m_total(totalBytes), m_sink(sink) {}
  // done: the running byte position of the current copy.
  int32_t OnProgress(uint64_t total, uint64_t done) override;
  // A new copy starts counting its positions from 0.
  void NextCopy() { m_lastPosition = 0; }
  uint64_t ReportedPercent() const { return m_reported; }

 private:
  uint64_t m_total;
  uint64_t m_copied = 0;
  uint64_t m_reported = 0;
  uint64_t m_accounted = 0;
  BurnProgressNotice* m_sink;
  uint64_t m_lastPosition = 0;
};

// The most a UDF job's copying reports, in percent.
constexpr uint64_t UDF_COPY_PERCENT_CEILING = 96;
// The longest folder or file name a destination on the disc keeps.
constexpr size_t DISC_NAME_LIMIT = 127;

// Creates every missing folder of a destination file path on a drive:
// 60 when they all exist afterwards; 29 no path, 17 longer than 255
// characters, 18 a malformed path (ending with a backslash, no folder, an
// empty or refused name), 25 a file in the way, or the file layer's error.
int32_t MakeDirPath(const char* path);

// Cuts every name of each destination that starts with a drive ("X:") to
// DISC_NAME_LIMIT characters.
void NormaliseDestinations(std::vector<BurnSource>& sources);
