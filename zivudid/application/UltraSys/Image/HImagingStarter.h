#pragma once
// Brings the imaging engine up for the application and takes it down again:
// the USB transport, the device and image factory, the engine's cine
// memories, the imaging threads and the probe list with the first probe
// opened. The imaging root decides which probe the front end is set up for.
// Until the system control is built it also does its least part: a scan mode sets the mode flags, the engine's receiving
// values for USB probes and the probe's scan-mode register; freeze and
// unfreeze stop and start the probe around the threads.
#include <cstdint>
#include <vector>

class HUsbTransport;
class HImgFactoryImp;

class HImagingStarter {
 public:
  static HImagingStarter& Instance();
  // transport: the USB link to use (not owned), or null for none.
  bool Start(HUsbTransport* transport);
  // Without the imaging root: the front end set up for the probe and its
  // registers written once.
  void StartFrontEnd(int32_t probeId);
  // The opened probe's id (-1 when none is open).
  int32_t OpenedProbeId() const;
  void Stop();
  bool IsStarted() const { return m_started; }
  bool SetScanMode(int32_t code, bool ecg = false);
  void Unfreeze();
  void Freeze();
  // The frames the engine's 2-D cine memory of image 0 was given so far.
  int32_t FramesStored2d();
  HImgFactoryImp* Factory() const { return m_factory; }

 private:
  HImagingStarter() = default;
  void MakeCineMemories();
  std::vector<uint8_t> m_block2d;
  std::vector<uint8_t> m_blockDisplay;
  std::vector<uint8_t> m_blockM;
  HImgFactoryImp* m_factory = nullptr;
  bool m_started = false;
};
