#pragma once
// The save thread's saver. It keeps the requests it was asked to carry out,
// in order; writing image and cine files comes with the saver proper.
#include <cstdint>
#include <mutex>
#include <vector>

class HImgFileSaver {
 public:
  struct Request {
    int32_t operation;  // the request's message number, 1046 with wparam
    intptr_t args[6];
  };
  virtual ~HImgFileSaver() = default;
  virtual void WriteQueuedFrames(bool final, int32_t area) { ++m_wakes; }
  virtual void SaveLastCine(intptr_t folder, intptr_t ms, intptr_t cycles, intptr_t area);
  virtual void StartFutureCine(intptr_t folder, intptr_t ms, intptr_t cycles, intptr_t area);
  virtual void EndFutureCine();
  virtual void AbortFutureCine();
  virtual void SaveCineRanges(intptr_t folder, intptr_t ranges);
  virtual void SaveScreenImages(intptr_t folder, intptr_t selection);
  virtual void CancelSave();
  // What was carried out so far (any thread).
  std::vector<Request> Journal();
  int32_t Wakes() const { return m_wakes; }

 private:
  void Note(int32_t operation, intptr_t a = 0, intptr_t b = 0, intptr_t c = 0, intptr_t d = 0);
  std::mutex m_lock;
  std::vector<Request> m_journal;
  int32_t m_wakes = 0;
};
