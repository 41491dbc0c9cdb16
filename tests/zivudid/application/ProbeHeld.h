#pragma once
// The simulated probe held between two B frames, for a case that needs
// "no frame in between": while it is held the probe makes no frame, line or
// block (its sequencer hangs, see HSimProbe::SetHung), and Drained says when
// the last frame it made has been acquired, so that what the loop does next
// (a run of key presses taken in one pass) happens with no frame on its way.
// The probe scans again when the hold ends, even when the case aborts.
#include <cstdint>
#include <vector>

#include "zivudid/application/UltraSys/Image/PreProc/HImgPreProcAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

class ProbeHeld {
 public:
  ProbeHeld() : m_probe(dynamic_cast<HSimProbe*>(GetUsbTransport())) {
    if (m_probe) m_probe->SetHung(true);
  }
  ~ProbeHeld() {
    if (m_probe) m_probe->SetHung(false);
  }
  ProbeHeld(const ProbeHeld&) = delete;
  ProbeHeld& operator=(const ProbeHeld&) = delete;
  bool Holds() const { return m_probe != nullptr; }
  // Whether the newest frame of the scanned image's acquisition cine is the
  // last frame the probe made: nothing is left between the probe and the
  // cine.
  bool Drained() {
    uint32_t made = 0;
    if (!m_probe || !m_probe->LastFrameCounter(made)) return false;
    HCineMemoryAccess cine(CINE_KIND_PRE_2D, HBaseImgParam::GetInstance()->GetCurBcSn());
    if (!cine || cine->GetFrameCount() <= 0 || cine->GetFrameSize() <= PREPROC_HEADER_BYTES + 8) return false;
    std::vector<uint8_t> record(static_cast<size_t>(cine->GetFrameSize()));
    if (!cine->ReadFrame(record.data(), cine->GetFrameSize(), cine->GetLastIndex())) return false;
    return HSimProbe::LineCounter(record.data() + PREPROC_HEADER_BYTES) == made;
  }

 private:
  HSimProbe* m_probe;
};
