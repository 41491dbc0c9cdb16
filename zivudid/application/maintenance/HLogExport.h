#pragma once
// The log export to a USB disk: "Regular Log" copies the log root less the
// operation log, "Operation Log" the operation log folder only. Progress is
// counted in 32-byte units.
#include <cstdint>

#include "zivudid/peripheral/file/HFileUtil.h"

class HProgressDlgHolder;

// Tells the progress dialog the bytes copied in 32-byte units; the bytes
// below a unit carry over to the next file.
class UExportLogProgress : public HFileUtilProgressNotify {
 public:
  UExportLogProgress(HProgressDlgHolder* counter, int32_t carry) : m_carry(carry), m_counter(counter) {}
  ~UExportLogProgress() override { m_counter = nullptr; }
  int32_t OnProgress(uint64_t total, uint64_t done) override;
  int32_t GetCarry() const { return m_carry; }
  // The steps reported so far (what the dialog was told).
  uint64_t GetSteps() const { return m_steps; }

 private:
  uint64_t m_last = 0;
  int32_t m_carry;
  uint64_t m_steps = 0;
  HProgressDlgHolder* m_counter;
};

// The 32-byte units of the folder's files, sub-folders included.
uint64_t GetFolderSize32(const char* folder);
// Copies the folder's tree into target, leaving out every entry whose name
// holds "Operation"; same-named files in the target are replaced. A failure
// shows its box and gives false.
bool CopyLogFolder(const char* source, HProgressDlgHolder* counter, const char* target);
// 82 ("R"): the regular logs, 79 ("O"): the operation logs, to the folder the
// user picks on a USB drive.
void ExportLogs(int32_t kind);
