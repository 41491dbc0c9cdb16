#pragma once
// The exam-mode library: the exam modes, the exam modes each probe offers
// and each probe's default, and the validators that bring the two sides of
// the probe lists into agreement after every read.
#include <cstdint>
#include <map>
#include <vector>

// Exam-mode ids: factory modes 0 to 33, user-defined slots 35 to 49.
constexpr int32_t kMaxExamModes = 50;
constexpr int16_t kFirstUserExamMode = 35;
constexpr int16_t kLastUserExamMode = 49;
constexpr int16_t kImtExamMode = 27;

struct ExamModeRecord {
  int16_t id = 0;
  int16_t userDefined = 0;
  int16_t application = 0;  // 0 ABD, 1 OB, 2 GYN, 3 CARD, 4 SMP, 5 URO, 6 VAS, 7 PED, 8 Nerve, 9 EM
  const char* shortName = nullptr;
  const char* longName = nullptr;
  char userName[32] = {};
  std::vector<int16_t> probes;
};

class HExModeDecorator;

class ExamModeConfigLib {
 public:
  ExamModeConfigLib() = default;
  ~ExamModeConfigLib() { Clear(); }
  ExamModeConfigLib(const ExamModeConfigLib&) = delete;
  ExamModeConfigLib& operator=(const ExamModeConfigLib&) = delete;

  void Clear();
  void Assign(const ExamModeConfigLib& other);
  ExamModeRecord* FindExamMode(int16_t id) const;
  bool Apply(HExModeDecorator* decorator);

  std::vector<ExamModeRecord*> modes;  // owned
  std::map<int16_t, std::vector<int16_t>> probeModes;
  std::map<int16_t, int16_t> probeDefaults;
};

struct HExamModeDesc {
  int16_t id = 0;
  int16_t userDefined = 0;
  int16_t application = 0;
  char name[32] = {};
  char longName[64] = {};
};

inline bool IsUserExamMode(int16_t userDefined) { return userDefined > 0; }
inline bool IsImtExamMode(int16_t id) { return id == kImtExamMode; }
inline int16_t IsUserExamModeId(int16_t id) { return id >= kFirstUserExamMode && id <= kLastUserExamMode ? 1 : 0; }

class HExModeDecorator {
 public:
  explicit HExModeDecorator(HExModeDecorator* inner = nullptr) : m_inner(inner) {}
  virtual ~HExModeDecorator() = default;
  virtual bool Run();
  void SetLibrary(ExamModeConfigLib* library);

 protected:
  virtual bool Check() = 0;
  virtual void Repair() = 0;
  ExamModeConfigLib* m_library = nullptr;  // not owned
  HExModeDecorator* m_inner;               // not owned
};

// Gives installed probes that have no entry all exam modes.
class HPodVariesValidator : public HExModeDecorator {
 public:
  using HExModeDecorator::HExModeDecorator;
  void AddProbe(int16_t probe);

 protected:
  bool Check() override { return !m_library; }
  void Repair() override;
};

// Completes the probe-to-exam-mode map from the exam modes' probe lists.
class HExModeVariesValidator : public HExModeDecorator {
 public:
  using HExModeDecorator::HExModeDecorator;

 protected:
  bool Check() override { return !m_library; }
  void Repair() override;
};

// Removes placeholders and makes each probe's default its first exam mode.
class HDefaultExModeValidator : public HExModeDecorator {
 public:
  using HExModeDecorator::HExModeDecorator;

 protected:
  bool Check() override { return !m_library; }
  void Repair() override;
};

// Completes the exam modes' probe lists from the probe-to-exam-mode map.
class HProbeExModeMapValidator : public HExModeDecorator {
 public:
  using HExModeDecorator::HExModeDecorator;

 protected:
  bool Check() override { return !m_library; }
  void Repair() override;
};

class HTouchPadLayoutValidator : public HExModeDecorator {
 public:
  using HExModeDecorator::HExModeDecorator;

 protected:
  bool Check() override { return true; }
  void Repair() override {}
};
