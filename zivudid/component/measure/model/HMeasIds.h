#pragma once
// Definition ids and their UIDs. Built-in definitions keep the ids of the
// catalogue; definitions made at run time draw ids from disjoint ranges, and
// user-defined ones also carry a UID text that the presets store, so that a
// stored UID finds its id again after a reload.
#include <cstdint>
#include <map>
#include <string>

class HMeasIdGenerator {
 public:
  virtual int32_t NextId(int32_t kind) = 0;
  virtual int32_t NoteUsedId(int32_t kind, int32_t id) = 0;
  virtual bool AssignUid(int32_t id) = 0;
  virtual int32_t GetUserIdBase() = 0;
  virtual bool RenewUid(int32_t id) = 0;
  virtual int32_t ClassifyId(int32_t id) = 0;

 protected:
  ~HMeasIdGenerator() = default;
};

class HMeasGlobalIdGenerator final : public HMeasIdGenerator {
 public:
  HMeasGlobalIdGenerator(int32_t generatedBase, int32_t generalBase, int32_t studyOpBase, int32_t userBase);
  // The generator the definition pool holds.
  static HMeasGlobalIdGenerator* GetInstance();

  int32_t NextId(int32_t kind) override;
  int32_t NoteUsedId(int32_t kind, int32_t id) override;
  bool AssignUid(int32_t id) override;
  int32_t GetUserIdBase() override { return m_generalBase; }
  // The first id of the range generated definitions draw from.
  int32_t GetGeneratedIdBase() const { return m_generatedBase; }
  bool RenewUid(int32_t id) override;
  int32_t ClassifyId(int32_t id) override;

 private:
  int32_t m_generalCounter;
  int32_t m_generatedCounter;
  int32_t m_generatedBase;
  int32_t m_generalBase;
  int32_t m_userCounter;
  int32_t m_userBase;
  int32_t m_studyOpBase;
  int32_t m_studyOpCounter;
};

constexpr int32_t kMeasUidChars = 64;
// The id the parameter manager keeps its renewed UID under.
constexpr int32_t kMeasParamUidId = -10000;

class HMeasIdGuidMap {
 public:
  bool Add(int32_t id, const char* uid);
  bool Remove(int32_t id);
  bool SetUid(int32_t id, const char* uid);
  // Null when the id has none.
  const char* FindUid(int32_t id) const;
  // -1 when no id has the text.
  int32_t FindId(const char* uid) const;
  void Clear();
  bool TryLock(int32_t owner);
  void Unlock() {
    m_locked = false;
    m_owner = -1;
  }
  bool IsLocked() const { return m_locked; }
  size_t Count() const { return m_uids.size(); }
  const std::map<int32_t, std::string>& Entries() const { return m_uids; }

  // Walks the map in ascending id order while it holds the lock; a cursor
  // made while another holds it yields nothing.
  class Cursor {
   public:
    explicit Cursor(HMeasIdGuidMap& map);
    ~Cursor() { Release(); }
    bool Next();
    const char* GetUid() const;
    int32_t GetId() const;
    void Release();

   private:
    bool Mine() const { return m_owned; }
    HMeasIdGuidMap& m_map;
    bool m_first = true;
    bool m_owned = false;
    std::map<int32_t, std::string>::const_iterator m_at;
  };

 private:
  std::map<int32_t, std::string> m_uids;
  bool m_locked = false;
  int32_t m_owner = -1;
};

// The one map of the process. It lives as long as the process, outliving the
// definition pool whose user-defined definitions take their ids out of it on
// destruction.
HMeasIdGuidMap& GetMeasIdNameMap();

// The configured dotted UID root; an empty text stands for the default.
void SetMeasUidRoot(const char* root);
const char* GetMeasUidRoot();

struct HMeasUidClock {
  int32_t year, month, day, hour, minute, second;
};
// The date-time piece of a UID for a moment: the packed date in the upper and
// the packed time in the lower 16 bits, as a signed 32-bit word.
int32_t MeasUidDateTimeValue(const HMeasUidClock& when);
// Writes a new UID into out (room for 65 characters) and answers out; a null
// root means the configured one.
char* MakeMeasUid(char* out, const char* root);
char* MakeMeasUidAt(char* out, const char* root, const HMeasUidClock& when);
bool TryMakeMeasUid(char* out);
// Registers a fresh UID under kMeasParamUidId, replacing the one before;
// false when none could be made or the map is locked.
bool RenewMeasParamUid();
// The same, as the preset pages ask for it; the registry id of the text.
inline bool RegisterMeasUid() { return RenewMeasParamUid(); }
inline int32_t GetMeasUidKey() { return kMeasParamUidId; }
