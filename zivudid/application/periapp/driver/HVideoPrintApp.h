#pragma once
// The video printer (object 366): prints the part of the screen that the
// board's video output carries, either on a page printer through a digital
// print service or by pulsing the trigger line of a video printer fed from
// the video output; and it keeps the board's video output programmed from
// the stored video output mode (at start, after each power notice, or with
// a mode another screen asks for while it is up).
#include <cstdint>
#include <memory>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/preset/HPeripheralPresets.h"

class HPrintDC;

// What a video output mode (standard x 3 + size) programs and captures.
struct HVideoOutputMode {
  int32_t x = 0, y = 0, width = 800, height = 600;
  uint8_t sizeCode = 0;
  bool ntsc = false;
};
HVideoOutputMode VideoOutputModeOf(int32_t mode);

class HVideoPrintApp : public HObject {
 public:
  static constexpr int32_t kId = VIDEO_PRINT_SERVICE_ID;
  explicit HVideoPrintApp(HObject* parent);
  ~HVideoPrintApp() override;
  const char* GetClassName() const override { return "HVideoPrintApp"; }
  void OnMail(HMessage& mail) override;

  // The television standard last given to the graphics driver's output
  // control (boards before revision 48): 1 NTSC, 4 PAL; 0 none yet.
  int32_t GetTvStandard() const { return m_tvStandard; }
  void ApplyMode(int32_t mode);

 protected:
  // The presented screen, 1368 x 768 pixels 0x00RRGGBB.
  virtual void ReadScreen(std::vector<uint32_t>& pixels);
  // Tells the user why a print did not start.
  virtual void ShowError(const char* text);

 private:
  void PulseTrigger();
  void PrintDigital(const char* serviceName);
  void RenderScreen(HPrintDC& dc);
  int32_t StoredMode();

  std::unique_ptr<HPrintDC> m_printer;
  int32_t m_tvStandard = 0;
};
