#pragma once
// Deletions and folder moves that wait for the next start of the program:
// what replaces folders the running program holds is asked for here and
// carried out first thing at the next start, before anything reads those
// folders.
//
// The requests lie in a journal file readable by its owner only; a group of
// requests joins it whole (written beside it and renamed over it) or not at
// all. The replay puts every folder to be deleted aside with one rename,
// marks the journal, makes the moves and only then deletes what it put
// aside, so a replay cut short at any point leaves each folder either as it
// was or as the requests make it, and the next start goes on from there.
#include <cstdint>
#include <string>
#include <vector>

struct HRestartRequest {
  enum Kind : uint8_t { DELETE_PATH, MOVE_FOLDER };
  Kind kind = DELETE_PATH;
  std::string path;  // the path deleted, or the folder moved
  std::string to;    // where a move puts it
  bool operator==(const HRestartRequest& other) const {
    return kind == other.kind && path == other.path && to == other.to;
  }
};

class HRestartJournal {
 public:
  static constexpr const char* kDefaultPath = "C:\\Corbanite\\app\\exe\\RestartJournal.txt";
  explicit HRestartJournal(std::string path = kDefaultPath) : m_path(std::move(path)) {}

  // Adds a request to the group Commit writes; false for a path that no
  // replay would carry out (outside the update folders, a control byte).
  bool ScheduleDeletion(const std::string& path);
  bool ScheduleMove(const std::string& from, const std::string& to);
  // The group joins the journal whole; false when it could not be written
  // (the journal stays as it was).
  bool Commit();

  // The requests the journal holds, in order (empty when there is none or
  // it is refused).
  std::vector<HRestartRequest> Pending() const;

  // Carries the journal out and removes it. The count of requests that
  // found something to do, or -1 when the journal is refused (not owned by
  // this user, writable by others, not a plain file): then nothing is done.
  int32_t Replay();

  // Tests stop a replay after that many of its steps, as a power loss would.
  static void SetStepLimitForTests(int32_t steps);

 private:
  bool Add(HRestartRequest request);
  std::string m_path;
  std::vector<HRestartRequest> m_group;
};

// The program's journal carried out, once, as the program starts.
void ReplayRestartJournal();
