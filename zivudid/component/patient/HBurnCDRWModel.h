#pragma once
// What one disc burn needs and how it runs: the (file, place on the disc)
// pairs, the tasks whose state follows the burn, and the exams staged for
// the disc, held locked until the burn has ended. The burn itself is one
// job of the disc layer; its reports come back on the layer's thread
// through a process-wide pipe and become the tasks' progress, a cancel the
// user confirms stops the job, and a job that stops reporting ends the
// tasks after the wait on the installed clock.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zivudid/component/patient/HExamListSource.h"
#include "zivudid/framework/commontool/tasks/HTaskObject.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"

class HInfoHandlerStrategy;

// One report of the disc layer as the pipe carries it.
struct HBurnReport {
  int32_t type = BURN_NOTICE_PROGRESS;
  int32_t jobId = 0;
  int32_t jobKind = 0;
  int32_t value = 0;  // a progress: where the writer stands in percent; a finish: the layer's result
  int32_t error = 0;
};
constexpr uint32_t kBurnReportBytes = 20;
constexpr uint32_t kBurnPipeBytes = 5120;
// The wait for each report, in 10-ms ticks (900 s), and for a full pipe.
constexpr int32_t kBurnReportWaitTicks = 90000;
constexpr int32_t kBurnPipeWriteTicks = 6000;

// The model's own results of a burn.
enum HBurnResult : int32_t {
  BURN_MODEL_NONE = -1,
  BURN_MODEL_SUCCEEDED = 0,
  BURN_MODEL_CANCELED = 1,
  BURN_MODEL_FAILED = 2,
};

class HBurnCDRWModel {
 public:
  explicit HBurnCDRWModel(const std::string& sourceFolder);
  virtual ~HBurnCDRWModel();
  HBurnCDRWModel(const HBurnCDRWModel&) = delete;
  HBurnCDRWModel& operator=(const HBurnCDRWModel&) = delete;

  // After a burn that succeeded, failed or was cancelled; empty here.
  virtual void OnBurnSucceeded(HInfoHandlerStrategy* owner) {}
  virtual void OnBurnFailed() {}
  virtual void OnBurnCanceled() {}

  // The exam stays locked in the source folder until ReleaseExams.
  void AddStagedExam(const HExamData& exam);
  void AddBurnTask(HTaskObject* task);
  void DeleteTasks(HTaskObject* task);
  // A prefix given as null leaves the one kept.
  void SetPathMapping(int32_t sourceStrip, const char* sourcePrefix, int32_t targetStrip, const char* targetPrefix);
  // With the flag, each path whose strip length is above 0 loses that many
  // leading characters in favour of its prefix. The newest pair comes first.
  HBurnNode AddFile(const std::string& source, const std::string& target, bool map);
  void ClearFiles();
  void Reset();
  // Runs the burn of the file list on the calling thread; the owner puts the
  // cancel question to the user.
  void Burn(HInfoHandlerStrategy* owner);
  // Every task's state; TASK_CANCELING when a task has a cancel pending,
  // else the last task's answer.
  int32_t SetTasksState(int32_t state, const char* text, double progress, const char* status, bool keepCancel);
  bool AnyTaskCanceling();
  void ReleaseExams();
  void FinishBurn(const HBurnReport& report, HInfoHandlerStrategy* owner);
  // The disc layer's call-back (its own thread): the report into the pipe.
  static void OnBurnProgress(int32_t type, const int32_t* record);

  const std::vector<HBurnNode>& GetFiles() const { return m_files; }
  int32_t GetFileCount() const { return static_cast<int32_t>(m_files.size()); }
  const std::vector<HExamData>& GetStagedExams() const { return m_stagedExams; }
  int32_t GetStagedExamCount() const { return m_stagedCount; }
  void AddStagedExamCount() { ++m_stagedCount; }
  uint32_t& StagedBytes() { return m_stagedBytes; }
  int32_t GetBurnResult() const { return m_result; }
  int32_t GetJobId() const { return m_jobId; }
  const std::vector<HTaskObject*>& GetTasks() const { return m_tasks; }

 protected:
  std::vector<HExamData> m_stagedExams;
  std::string m_sourceFolder;

 private:
  struct Mapping {
    int32_t strip = 0;
    std::string prefix;
  };
  static std::string MapPath(const Mapping& mapping, const std::string& path);
  // The user's answer to stopping the burn.
  static bool ConfirmStop(HInfoHandlerStrategy* owner);
  void SetOptions(bool mayRetry);
  // Reads the next report of this job; the pipe's read result.
  int32_t ReadReport(HBurnReport& report);
  void EndWaiting();

  Mapping m_sourceMap, m_targetMap;
  std::vector<HBurnNode> m_files;  // newest first
  std::vector<std::string> m_more;
  std::vector<HTaskObject*> m_tasks;
  uint32_t m_stagedBytes = 0;
  int32_t m_jobId = 0;
  int32_t m_result = BURN_MODEL_NONE;
  int32_t m_stagedCount = 0;
  int32_t m_reached = 0;  // percent of the job reported so far
};

// The last step of a job onto a disc: the burn of what its other steps
// staged, done by the parent's call-back on this step.
class HDiscBurnStepObject : public HTaskObject {
 public:
  using Burn = std::function<void(HTaskObject* step)>;
  // With a model the step is in its task list from here to its end.
  HDiscBurnStepObject(HTaskObject* parent, HInfoHandlerStrategy* owner, Burn burn, HBurnCDRWModel* model = nullptr);
  ~HDiscBurnStepObject() override;
  bool Execute() override;
  // The model goes before the step (its owner ends first).
  void Unbind() { m_model = nullptr; }

 private:
  Burn m_burn;
  HBurnCDRWModel* m_model;
};
