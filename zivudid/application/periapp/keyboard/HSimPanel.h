#pragma once
// The simulated control panel: a scripted byte peer on a socket pair. The
// program's end is handed out as the panel's device; the panel's end is
// served by a thread of its own, which answers the enable command with the
// enable acknowledgement (unless told not to) and the slider request with
// its 8 positions, and logs every command frame it receives (lights,
// trackball, level). Key, encoder and slider frames are sent on request.
// Its program loader (frames of address 08) answers a request with 1, takes
// the image that follows a data header (AA 08 02, the length in four 7-bit
// groups) and answers 3, and answers a write with 6 when the CRC-32 it
// carries is the image's (7 when not). The program's version byte answers
// the version request (09/02) in a frame 09/04.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "zivudid/application/periapp/keyboard/HKeyDevice.h"
#include "zivudid/application/periapp/keyboard/HPanelFrame.h"
#include "zivudid/framework/simulator/HInputCapture.h"

class HSimPanel : public HKeyDeviceSource {
 public:
  HSimPanel();
  ~HSimPanel() override;
  HSimPanel(const HSimPanel&) = delete;
  HSimPanel& operator=(const HSimPanel&) = delete;

  bool IsReady() const { return m_program >= 0; }
  int OpenDevice() override;

  void SetAcknowledge(bool on);
  void SetProgramVersion(uint8_t version);
  void SetSliderPositions(const uint8_t (&positions)[8]);
  bool SendKey(uint8_t scanCode);
  bool SendEncoder(uint8_t index, int8_t count);
  bool SendSlider(uint8_t index, uint8_t position);
  bool SendSliders();
  bool SendBytes(const std::vector<uint8_t>& bytes);

  // The command frames received so far, in order.
  std::vector<PortAppDataType> Commands();
  // Waits until at least count command frames arrived, each within boundMs;
  // false when one did not come.
  bool WaitForCommands(size_t count, int boundMs = 5000);
  // Enable commands received so far.
  int32_t EnableCount();
  // The last image the loader took, and whether it was written (its CRC
  // matched); the loader stays silent when told to.
  std::vector<uint8_t> LoaderImage();
  bool LoaderWrote();
  void SetLoaderSilent(bool silent);

 private:
  class Server;
  void OnBytes(const uint8_t* bytes, size_t count);

  int m_program = -1;
  int m_panel = -1;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<uint8_t> m_pending;
  std::vector<PortAppDataType> m_commands;
  uint8_t m_positions[8] = {kSliderRestPosition, kSliderRestPosition, kSliderRestPosition, kSliderRestPosition,
                            kSliderRestPosition, kSliderRestPosition, kSliderRestPosition, kSliderRestPosition};
  bool m_acknowledge = true;
  uint8_t m_programVersion = 0x25;
  std::vector<uint8_t> m_image;
  uint32_t m_imageLeft = 0;
  bool m_wrote = false, m_loaderSilent = false;
  std::unique_ptr<Server> m_server;
};
