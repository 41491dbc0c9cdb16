#pragma once
// One running program per drive tree: the first instance holds an exclusive
// lock on a file in the tree's root for as long as it lives; the kernel lets
// the lock go with the process, so a crash never leaves a stale one.
#include <string>

class HSingleInstance {
 public:
  enum Result { TAKEN, HELD_ELSEWHERE, UNAVAILABLE };

  HSingleInstance() = default;
  ~HSingleInstance() { Release(); }
  HSingleInstance(const HSingleInstance&) = delete;
  HSingleInstance& operator=(const HSingleInstance&) = delete;

  // TAKEN: this process is the one instance. HELD_ELSEWHERE: another process
  // holds the lock. UNAVAILABLE: the lock file cannot be made or locked.
  Result Take(const std::string& hostLockFile);
  void Release();
  bool IsHeld() const { return m_fd >= 0; }

  // The lock file of the current drive tree.
  static std::string DefaultLockFile();

 private:
  int m_fd = -1;
};
