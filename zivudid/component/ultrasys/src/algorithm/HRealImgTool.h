#pragma once
// The engine's toolbox: frame geometry, conversions between time spans and
// frame counts, the image tool's shared buffers, the surface operations
// through which the 2-D and time-line displays draw, the time-line tick
// timer, and the two delivery helpers of every imaging request. The base
// gives the defaults; the application installs its own tool.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HDEdgeShareMem.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgWindow.h"

namespace HOperationSystem {
class HSemaphore;
}
struct HImgRect;

// The cycle the automatic calculation of a spectral strip marks: strip
// columns from its start to the next cycle's start (valid while it lies on
// the strip), and what was measured on the last cycle found (measured) in
// bins above the base line of the followed trace (1 upper, 2 lower, 3
// dominant side), with the strip's milliseconds per line.
struct HSpecCycleMark {
  bool valid = false, measured = false;
  int32_t startColumn = -1, endColumn = -1, length = 0, side = 1;
  int32_t peak = 0, endDiastole = 0, lines = 0, linePeriod = 0;
  double mean = 0, pulsatility = 0, resistance = 0;
};

// Where the calculation stands: the strip's current column with the live
// trace there (upper, lower and dominant peak, upper, lower and overall
// mean, in bins), and the columns the live trace covers.
struct HSpecLiveMarker {
  bool valid = false;
  int32_t column = -1, firstColumn = 0, lastColumn = -1, side = 1, baseLine = 128;
  int16_t trace[6] = {};
};

// Both, with a count that moves on every change, so that a view redraws
// only what moved.
struct HSpecAutoCalcShow {
  HSpecCycleMark mark;
  HSpecLiveMarker live;
  uint32_t serial = 0;
};

class HRealImgTool {
 public:
  virtual ~HRealImgTool() = default;
  virtual void SpareA(int32_t, int32_t, int32_t) {}
  virtual int32_t FrameBytes(int32_t lines, int32_t ignored, int32_t frames);
  virtual int32_t FrameBytes2(int32_t lines, int32_t ignored, int32_t frames) { return FrameBytes(lines, ignored, frames); }
  int32_t FrameBytesBC(int32_t bLines, int32_t, int32_t cLines, int32_t) {
    return GetFrameHeaderSize() + bLines * 1024 + cLines * 512;
  }
  int32_t FrameBytesSum(int32_t aLines, int32_t, int32_t bLines, int32_t) {
    return GetFrameHeaderSize() + (aLines + bLines) * 512;
  }
  virtual int32_t EcgCyclesToTime(int32_t cycles) { return 0; }
  virtual int32_t TimeLineFramesInTime(int32_t ms) { return 1; }
  virtual int32_t BcFramesInTime(int32_t ms) { return 0; }
  virtual int32_t VolumeFramesInTime(int32_t ms) { return 0; }
  virtual int32_t GetLineLength() { return 500; }
  virtual int32_t GetMaxLines() { return 500; }
  virtual int32_t GetScreenWidth() { return 1280; }
  virtual int32_t GetScreenHeight() { return 1024; }
  virtual int32_t GetImageWidth() { return 800; }
  virtual int32_t GetImageHeight() { return 600; }
  virtual int32_t GetFrameHeaderSize() { return 12; }
  virtual int32_t GetRecordHeaderSize() { return 32; }
  virtual int32_t GetTimeLineRecordSize() { return 12; }
  virtual int32_t GetSampleSize() { return 4; }
  virtual uintptr_t* GetRedrawTable() { return nullptr; }
  virtual uint8_t* GetRedrawBuffer() { return nullptr; }
  virtual int32_t GetGlobalWord1() { return 0; }
  virtual int32_t GetGlobalWord2() { return 0; }
  virtual void PutCopy(const void* source, int32_t length) {}
  virtual void GetCopy(void* destination, int32_t length) {}
  // True when the buffer was made now, false when it was held already.
  virtual bool AllocRedrawBuffer() { return false; }
  virtual void FreeRedrawBuffer() {}
  // The size of the screen the redraw buffer now holds a copy of (the two
  // global words); the words go back to 0 when the buffer is freed.
  virtual void SetRedrawSize(int32_t width, int32_t height) {}
  virtual int32_t GetValueB() { return 0; }
  virtual void SetValueB(int32_t) {}
  virtual int32_t GetValueA() { return 0; }
  virtual void SetValueA(int32_t) {}
  virtual void SetDisplayRecord1(const void* record) {}
  virtual const uint8_t* GetDisplayRecord1() { return nullptr; }
  virtual void SetDisplayRecord2(const void* record) {}
  virtual const uint8_t* GetDisplayRecord2() { return nullptr; }
  virtual void RefreshZivudid() {}
  virtual void ReadEcg(void* buffer) {}
  virtual int32_t GetCineTag() { return 0; }
  virtual uint8_t* GetScratch() { return nullptr; }
  // Surface kind 1 or 2; rect null means the whole surface. Pitch in bytes.
  virtual bool UpdateSurface(int32_t kind, const HImgRect* rect) { return false; }
  virtual bool LockSurface(int32_t kind, uint32_t** pixels, int32_t* pitchBytes, const HImgRect* rect) { return false; }
  virtual bool UnlockSurface(int32_t kind, const HImgRect* rect) { return false; }
  virtual bool DrawText(const char* text, const HImgRect* rect) { return false; }
  // The trace curve's dots inside the rectangle leave the curve surface
  // (flushed before and after).
  static void EraseCurveRect(const HImgRect& rect);
  // Configures the tick timer without starting it and hands out its
  // semaphore (maximum 1000), released once per tick.
  virtual bool SetTickTimer(int32_t periodMs, int32_t resolutionMs, HOperationSystem::HSemaphore** tick) { return false; }
  virtual void StopTickTimer() {}
  virtual bool StartTickTimer() { return false; }
  // The strip canvas (strip width x height 32-bit pixels) and the column
  // buffer every time-line strip draws through, one strip after another on
  // the time-line thread. The base lends one pair of its own.
  virtual uint32_t* GetStripImage();
  virtual uint32_t* GetColumnBuffer();
  virtual int32_t GetStripWidth() { return 800; }
  virtual int32_t GetStripHeight() { return 480; }
  virtual const char* GetBaseTempDir() { return nullptr; }
  virtual const char* GetImgSimData() { return nullptr; }
  // Reads a file of the "ImgSimData" folder into record.
  void ReadSimFile(const char* name, void* record, int32_t size);
  // Lines of the current image and the 10-byte record of one of them.
  virtual int32_t GetImageLineCount() { return 0; }
  virtual bool ReadLineRecord(int32_t line, uint8_t record[10]) { return false; }

  int32_t FrameBytesAB(int32_t a, int32_t b) { return GetFrameHeaderSize() + a * b; }

  // The automatic calculation's marks of the PW (kind 4) and CW (kind 5)
  // strips: the time-line thread draws them here, the views read them.
  // Other kinds are ignored.
  void SetLiveTrace(int16_t kind, const int16_t values[6], int32_t column);
  void DrawLiveMarker(int16_t kind, const HSpecLiveMarker& marker);
  void DrawCycleMark(int16_t kind, const HSpecCycleMark& mark);
  HSpecCycleMark GetCycleMark(int16_t kind) const;
  // The calculation switched off: nothing of it stays shown.
  void StopAutoTrace(int16_t kind);
  HSpecAutoCalcShow GetAutoCalcShow(int16_t kind) const;
  // The envelope the trace found in a strip column (upper, lower and
  // dominant peak, bins), kept as each column is drawn so that a frozen
  // strip can be measured along it; false for a column not drawn yet.
  static constexpr int32_t kMaxTraceColumns = 4096;
  bool ReadColumnTrace(int16_t kind, int32_t column, int16_t out[3]) const;
  // The lowest column whose envelope the strip still holds; -1 for none.
  int32_t FirstHeldColumn(int16_t kind) const;
  // The strip cleared to start over: no column keeps the envelope of a
  // picture no longer shown.
  void ClearColumnTraces(int16_t kind);

  // Every imaging request goes through these two. Send waits until the
  // target thread has handled the request and answers its result; a null
  // or closed window does nothing and answers 0.
  static intptr_t SendToThread(HImgWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam);
  static bool PostToThread(HImgWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam);
  // As SendToThread, waiting at most the given 10 ms ticks; false when the
  // thread is not there or did not answer in time.
  static bool SendToThreadWithin(HImgWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                                 int32_t ticks, intptr_t* result);

  // The installed tool (owned by the slot's installer).
  static void Install(HRealImgTool* tool);
  static HRealImgTool* GetInstance();

  // The raw frame the one-key optimisation captures, one for the process
  // whichever tool is installed; written and read under the HBaseImgParam
  // lock.
  static constexpr size_t kCaptureBytes = 262144;
  static uint8_t* GetCaptureBuffer();

  // The spectral display's trace edge entries, one per column.
  HDEdgeShareMem& TraceEdges() { return m_traceEdges; }

 private:
  HSpecAutoCalcShow* Show(int16_t kind);

  mutable std::mutex m_showLock;
  HSpecAutoCalcShow m_show[2];  // PW, CW
  std::vector<std::array<int16_t, 3>> m_columnTraces[2];
  HDEdgeShareMem m_traceEdges;
};

