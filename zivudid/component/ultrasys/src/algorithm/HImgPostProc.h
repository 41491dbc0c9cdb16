#pragma once
// The 2-D thread's post-processing stages: the ordinary B/C stage, which
// drives the B/C post-processing algorithm over the newest frames of the
// 2-D images, and the wide-view stage.
#include <atomic>
#include <cstdint>
#include <memory>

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
  // The wide view's sweep runs in the other stage: from StartKeeping on,
  // each Keep writes the frames acquired since back into the display cine
  // with the real-time algorithm, without drawing them.
  void StartKeeping();
  bool Keep();
  bool IsRunning() const { return m_run; }
  HImgPostProcAlgmBC* Current() const { return m_current; }
  int32_t CineValue() const { return m_cineValue; }

 private:
  // Draws every 2-D image again into the redraw buffer; true when the
  // buffer was made for it (1067 answers 1: nobody held it, and the asker
  // gives it back with 1068 once done).
  bool RedrawAll();
  HImgPostProcAlgmBC* m_current;
  HImgPostProcAlgmBC* m_real;
  HImgPostProcAlgmBC* m_cine = nullptr;
  int32_t m_cineValue = 0;
  bool m_run = false;
};

namespace AuxImaging {
class HWideCapBuf;
class HWidesweepReal;
class HWideViewRender;
class HWideViewOutput;
}  // namespace AuxImaging

// The wide view: while it runs, every frame the cine gained is stitched and
// the newest part of the panorama drawn in view 0 with the frame's outline;
// when it stops, the whole panorama is drawn in both views. Its pieces are
// made new for each run (a new geometry takes effect then).
class HImgPostProcWv : public HImgPostProcS {
 public:
  HImgPostProcWv();
  ~HImgPostProcWv() override;
  // 1042 redraws both views from what is held.
  int32_t OnCommand(uint32_t request, intptr_t argument) override;
  void SetRun(bool on) override;
  bool Process() override;
  // A running sweep starts over, its panorama empty, with the geometry
  // valid now; false when no sweep runs.
  bool Renew();
  // Called when the 2-D thread goes back to the B/C stage.
  void Leave();
  int32_t Leaves() const { return m_leaves; }
  bool IsRunning() const { return m_run; }
  // Where the views go (not owned; null: the 2-D image output).
  static void SetOutput(AuxImaging::HWideViewOutput* output);
  AuxImaging::HWidesweepReal* Stitcher() const { return m_real.get(); }
  AuxImaging::HWideViewRender* Renderer() const { return m_render.get(); }

 private:
  AuxImaging::HWideViewOutput& Output();
  void RenderBoth();
  void BeginRun();
  std::unique_ptr<AuxImaging::HWideCapBuf> m_capture;
  std::unique_ptr<AuxImaging::HWidesweepReal> m_real;
  std::unique_ptr<AuxImaging::HWideViewRender> m_render;
  bool m_run = false;
  int32_t m_leaves = 0;
  // The sweep's speed class last told to the application.
  int32_t m_speedTold = 1;  // following
};
