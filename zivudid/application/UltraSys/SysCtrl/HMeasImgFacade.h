#pragma once
// What the measurement side asks of the imaging side, in one place: the 2-D
// thread's image-algorithm requests, holding its redrawn image still for
// reading and letting it go, the imaging tool's display buffer and its
// spectrum strips' envelopes and cycle marks, and the automatic-trace record
// of the front-end image parameters. The imaging root installs it as the
// measurement side's facade. Every failure is an answer (0, false, null),
// never a message. Application thread.
#include <cstdint>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/IMeasImgFacade.h"

struct HFeAutoTracePara;

class HMeasImgFacade final : public IMeasImgFacade {
 public:
  static HMeasImgFacade& GetInstance();

  // The border requests 1051 to 1056, sent to the 2-D thread with the
  // caller's parameter block: the thread's answer, 0 for any other command
  // or when the thread is not there.
  static constexpr uint32_t kFirstAlgorithm = 1051;
  static constexpr uint32_t kLastAlgorithm = 1056;
  intptr_t RunImageAlgorithm(uint32_t command, void* block) override;

  // The 2-D thread redraws every image into the tool's display buffer and
  // holds it until EndImageData; each waits at most the given 10 ms ticks
  // and is false when the thread did not answer in time.
  bool BeginImageData(int32_t ticks) override;
  bool EndImageData(int32_t ticks) override;
  // The tool's display buffer and the two words that size it (null, 0, 0
  // without a tool); false when there is no buffer.
  bool GetDisplayBuffer(const uint8_t** buffer, int32_t* width, int32_t* height) override;

  HFeAutoTracePara* GetAutoTraceParams() override;

  int32_t FirstHeldColumn(int16_t strip) override;
  bool ReadEnvelopeColumns(int16_t strip, int32_t first, int32_t last, int32_t kind,
                           std::vector<int16_t>& out) override;
  HSpecCycleMark GetCycleMark(int16_t strip) override;
  void RedrawStrip(int16_t strip) override;

 private:
  HMeasImgFacade() = default;
};
