#pragma once
// The one way the measurement side reaches the imaging engine: the 2-D
// thread's image requests, the tool's display buffer, the spectrum strips'
// envelopes and cycle marks, and the front end's automatic-trace record.
// The imaging system control provides it and the imaging root installs it
// at start-up; the measurement libraries sit below both and see only this.
// Every failure is an answer (0, false, null, a mark without a cycle).
// Application thread.
#include <cstdint>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"

struct HFeAutoTracePara;

class IMeasImgFacade {
 public:
  virtual ~IMeasImgFacade() = default;
  // The border requests 1051 to 1056 with the caller's block: the 2-D
  // thread's answer, 0 for any other command or without the thread.
  virtual intptr_t RunImageAlgorithm(uint32_t command, void* block) = 0;
  // The redrawn images held still for reading, and let go; each waits at
  // most the given 10 ms ticks.
  virtual bool BeginImageData(int32_t ticks) = 0;
  virtual bool EndImageData(int32_t ticks) = 0;
  virtual bool GetDisplayBuffer(const uint8_t** buffer, int32_t* width, int32_t* height) = 0;
  virtual HFeAutoTracePara* GetAutoTraceParams() = 0;

  // The spectrum strips (4 PW, 5 CW): the lowest column whose envelope a
  // strip still holds (-1 for none), the envelope of one kind (0 upper, 1
  // lower, 2 dominant peak, bins) of the columns first to last, -1 where a
  // column holds none (false for an empty, negative or too long range, or
  // another kind), the cycle the strip's calculation marked, and the
  // strip's display drawn again.
  virtual int32_t FirstHeldColumn(int16_t strip) = 0;
  virtual bool ReadEnvelopeColumns(int16_t strip, int32_t first, int32_t last, int32_t kind,
                                   std::vector<int16_t>& out) = 0;
  virtual HSpecCycleMark GetCycleMark(int16_t strip) = 0;
  virtual void RedrawStrip(int16_t strip) = 0;
};

// Null until the imaging root installs one.
IMeasImgFacade* GetMeasImgFacade();
void SetMeasImgFacade(IMeasImgFacade* facade);
