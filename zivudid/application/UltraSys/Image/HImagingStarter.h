#pragma once
// Brings the imaging engine up for the application and takes it down again:
// the USB transport, the device and image factory, the engine's cine
// memories, the imaging threads, the probe list with the first probe
// opened, that probe's block set and its front end written once. Until the system control and the front end are built it also does
// their least part: a scan mode sets the mode flags, the engine's receiving
// values for USB probes and the probe's scan-mode register; freeze and
// unfreeze stop and start the probe around the threads.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

class HUsbTransport;
class HImgFactoryImp;
class HImgDisplayTarget;

class HImagingStarter {
 public:
  static HImagingStarter& Instance();
  // transport: the USB link to use (not owned), or null for none.
  bool Start(HUsbTransport* transport);
  void Stop();
  bool IsStarted() const { return m_started; }
  bool SetScanMode(int32_t code, bool ecg = false);
  void Unfreeze();
  void Freeze();
  // Live B on the screen: the pictures go into target (not owned; null
  // shows them nowhere) inside rect, area 0's scan conversion follows the
  // opened probe, and the probe scans.
  bool GoLive(HImgDisplayTarget* target, const HViewRect& rect);
  // Area 0's scan-conversion inputs from the opened probe and the display
  // depth, and its tables brought up to date.
  void ApplyProbeGeometry();
  // The frames the engine's 2-D cine memory of image 0 was given so far.
  int32_t FramesStored2d();
  HImgFactoryImp* Factory() const { return m_factory; }
  // The probe data package the start-up probe's blocks came from (empty
  // when the store has none for it).
  const std::string& PodPackage() const { return m_podPackage; }

 private:
  HImagingStarter() = default;
  void MakeCineMemories();
  void StartFrontEnd(int32_t probeId);
  std::string m_podPackage;
  std::vector<uint8_t> m_block2d;
  std::vector<uint8_t> m_blockDisplay;
  std::vector<uint8_t> m_blockM;
  HImgFactoryImp* m_factory = nullptr;
  bool m_started = false;
};
