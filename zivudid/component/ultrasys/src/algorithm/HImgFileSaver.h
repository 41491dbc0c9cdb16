#pragma once
// The save thread's saver: writes acquired images and cines out of the cine
// partitions into the target folder. Every kind and image area that takes
// part gets a part file; the parts are then merged into "TmpImage.bin" with
// "PageNum.txt" beside it, and the application learns the outcome and the
// progress from save-status reports (status, value):
//   0 done (value: last file-layer code, 60 = no error, 0 = nothing written)
//   1 nothing saved (0 nothing running, 1 aborted or too short, 2 cancelled)
//   2 failed (file-layer code, 0 or 2); nothing of the save stays behind
//   3 progress in percent
// All operations run on the save thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HImgFileMerge.h"

class HBackFile;
class HEcgLoopCounter;
class HRealCinePartition;
struct HFrameRange;

// The back files handed to the time-line thread (request 1050): only the
// first four are read there; null entries stop the images' queueing.
struct HTimeLineBackFiles {
  HBackFile* pw = nullptr;
  HBackFile* cw = nullptr;
  HBackFile* m = nullptr;
  HBackFile* ecg = nullptr;
  HBackFile* bc = nullptr;
  HBackFile* volume = nullptr;
};

class HImgFileSaver {
 public:
  // Words of the range table of SaveCineRanges: 7 groups x 4 areas x
  // {first, last}; first < 0 asks for nothing.
  static constexpr int32_t kRangeWords = 56;
  // Bytes of the selection of SaveScreenImages: groups B/C, ECG, M, PW, CW,
  // 4-D, AM, each four areas of four screen-image ids (-1 none).
  static constexpr int32_t kSelectionBytes = 112;

  HImgFileSaver();
  virtual ~HImgFileSaver();
  HImgFileSaver(const HImgFileSaver&) = delete;
  HImgFileSaver& operator=(const HImgFileSaver&) = delete;

  // folder: the target folder in the system's path form; a prospective cine
  // keeps its own copy until it ends.
  virtual void StartFutureCine(const char* folder, int32_t ms, int32_t ecgCycles, int32_t referenceArea);
  virtual void EndFutureCine();
  virtual void AbortFutureCine();
  virtual void SaveLastCine(const char* folder, int32_t ms, int32_t ecgCycles, int32_t referenceArea);
  // bcSource: the B/colour area whose frames the file's first B/colour
  // part and the ECG records beside it take (their ranges stand in area 0's
  // words); 0 keeps each area's.
  virtual void SaveCineRanges(const char* folder, const int32_t* ranges, int32_t bcSource = 0);
  virtual void SaveScreenImages(const char* folder, const int8_t* selection);
  virtual void CancelSave();
  // The periodic step: writes what was queued; with final set also finishes
  // and merges. False when the save failed (it has then been reported).
  virtual bool WriteQueuedFrames(bool final, int32_t referenceArea);

  bool IsIdle() const { return m_backFiles.empty(); }
  // A request that was sent (not posted) is answered with the last report
  // the save gave: (status + 1) in the high 32 bits, the value in the low
  // ones. An answer without the high part was not handled as a save.
  intptr_t LastReportAnswer() const {
    return static_cast<intptr_t>(static_cast<uint64_t>(m_lastStatus + 1) << 32 | static_cast<uint32_t>(m_lastValue));
  }
  static int32_t AnswerStatus(intptr_t answer) { return static_cast<int32_t>(static_cast<uint64_t>(answer) >> 32) - 1; }
  static int32_t AnswerValue(intptr_t answer) { return static_cast<int32_t>(answer); }
  int64_t PlannedBytes() const { return m_planned; }

 private:
  // Progress by frame bytes written: in 5 % steps, or (time gated) at most
  // one report a second.
  void ReportProgress(int64_t bytes, bool timeGated);
  HBackFile* CreateBackFile(const char* name, HRealCineFileHeader* header, int32_t type);
  HBackFile* FindBackFile(const char* name);
  bool WriteBackFile(HBackFile* back, bool timeGated, bool writeTables);
  // Every back file in creation order; false at the first that fails.
  bool WriteBackFiles(bool timeGated, bool writeTables);
  void FinishSave(int32_t referenceArea);
  void ClearBackFiles();
  void DetachBackFiles();
  void AddReferenceFrame(int32_t area);
  bool CollectLastFrames(int32_t group, int32_t index, int32_t wanted, HFrameRange& out, bool byVolume);
  bool AlignTimeLineFiles(const HFrameRange* ranges);
  // The time-line parts of a prospective cine ended (withdrawn from the
  // time-line thread) cut to the shortest of them; error: the file layer's
  // when a part could not be cut (0: none to report).
  bool EndTimeLinePartsTogether(int32_t& error);
  int32_t QueueFrameRange(HBackFile* back, HRealCinePartition* partition, const HFrameRange& range,
                          const HFrameRange* volumes);
  // Copies the header of the current image's area over area 0 of the group.
  void UseAreaZero(int32_t group, int32_t area);
  bool SetFolder(const char* folder);
  // Starts a save that runs within one request; refused with status
  // (2, failure) without its argument, without a usable folder or while a
  // prospective cine runs.
  bool BeginSave(const char* folder, bool given, int32_t failure);
  void Report(int32_t status, int32_t value);
  void Fail(int32_t value);

  std::vector<std::unique_ptr<HBackFile>> m_backFiles;
  int64_t m_planned = 0;
  int64_t m_written = 0;
  int64_t m_lastProgressTime = 0;
  int32_t m_progressStep = 5;
  int32_t m_lastPercent = 0;
  int32_t m_lastError = 0;
  // The last report that was not progress.
  int32_t m_lastStatus = -1;
  int32_t m_lastValue = 0;
  std::string m_folder;
  HCineBlockTable m_table;
  HImgBlockInfo m_blockInfo{&m_table};
  std::unique_ptr<HEcgLoopCounter> m_ecgCounter;
  HImgFileMerge m_merge{&m_table};
  int32_t m_referenceArea = -1;
  HTimeLineBackFiles m_timeLine;
  // Whether the back files are those of a prospective cine.
  bool m_prospective = false;
  // Whether the read thread holds a back file of this save.
  bool m_readThreadFed = false;
};
