#pragma once
// The 2-D thread's post-processing stages: the ordinary B/C stage, which
// drives the B/C post-processing algorithm over the newest frames of the
// 2-D images, and the wide-view stage. (The wide-view stage only keeps its
// place here until the wide view is built.)
#include <atomic>
#include <cstdint>

class HImgPostProcAlgmBC;

class HImgPostProcS {
 public:
  virtual ~HImgPostProcS() = default;
  virtual int32_t OnCommand(uint32_t request, intptr_t argument) = 0;
  virtual void SetRun(bool on) = 0;
  virtual bool Process() = 0;
};

// Holds the algorithms the factory handed out; the factory keeps them, so
// the stage never deletes them.
class HImgPostProcBc : public HImgPostProcS {
 public:
  HImgPostProcBc();
  // Always 0.
  int32_t OnCommand(uint32_t request, intptr_t argument) override;
  // Scanning again takes the real-time algorithm back from cine review and
  // restarts it.
  void SetRun(bool on) override;
  bool Process() override;
  bool IsRunning() const { return m_run; }
  HImgPostProcAlgmBC* Current() const { return m_current; }
  int32_t CineValue() const { return m_cineValue; }

 private:
  void RedrawAll();
  HImgPostProcAlgmBC* m_current;
  HImgPostProcAlgmBC* m_real;
  HImgPostProcAlgmBC* m_cine = nullptr;
  int32_t m_cineValue = 0;
  bool m_run = false;
};

class HImgPostProcWv : public HImgPostProcS {
 public:
  int32_t OnCommand(uint32_t request, intptr_t argument) override { return 0; }
  void SetRun(bool on) override { m_run = on; }
  bool Process() override { return false; }
  // Called when the 2-D thread goes back to the B/C stage.
  void Leave() { ++m_leaves; }
  int32_t Leaves() const { return m_leaves; }

 private:
  bool m_run = false;
  int32_t m_leaves = 0;
};
