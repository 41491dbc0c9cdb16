#pragma once
// The main board's four FPGA configuration images from a packed update file
// ("FPD"): the multi-function FPGA's image into the flash on the
// multi-function board's byte port, the DSP, beamformer and transmit
// FPGAs' images into the flashes behind the backbone board's SPI masters.
// Each image is erased, programmed and read back sector by sector; the
// first that fails stops the rest. A board that is not there fails the
// update (44) and the program goes on.
#include <cstdint>
#include <string>

#include "zivudid/component/UpdateFrame/HUpdaters.h"

class HFlasherUpdate : public HDirUpdate {
 public:
  bool DoUpdate() override;
  // The images are in the flashes: there is no version file to write.
  bool WriteVersionFile() override { return true; }
};
HUpdate* CreateFlasherUpdate();

// The multi-function board's flash, through its port registers. Every wait
// gives up after 30000 polls; each answers 1 on success, 0 on failure.
class HMultiBoardFlash {
 public:
  static constexpr int32_t kMaxPolls = 30000;
  static int32_t EnableAccess();
  static int32_t EraseSector(uint32_t address);
  static int32_t ProgramPage(uint32_t address, uint32_t length, const uint8_t* data);
  static int32_t Read(uint32_t address, uint32_t length, uint8_t* buffer);
  // Copies the LCD parameter block from the board EEPROM into the flash at
  // 0x70000, where the display hardware reads it, and reads it back: 1, or
  // 0 with the failure's text in LastLcdError().
  static int32_t UpdateLcdParameters();
  static const char* LastLcdError();
};

// The LCD controller's update as the display setting runs it: the parameter
// block goes into the board's flash. The user's update (the colour test's
// Update button) shows how it went at once; the one at start leaves that
// to the display's monitor, after the start. Installed with the board.
void InstallLcdFirmwareService();
// The update the colour test's Update button starts: the host claims the
// board's flash (register 66) around it. True: the box was the answer.
bool UpdateLcdController();
void ShowLcdUpdateResult(bool succeeded);

// One image each: erased, programmed and verified; false on any fault.
bool FlashEpcsImage(uint32_t base, const uint8_t* data, uint32_t length);
bool FlashMultiBoardImage(uint32_t address, const uint8_t* data, uint32_t length);
bool FlashMultiFpga(const std::string& path);
bool FlashDspFpga(const std::string& path);
bool FlashBfFpga(const std::string& path);
bool FlashTxFpga(const std::string& path);

// Bit 0 of each byte becomes bit 7 and so on.
uint8_t ReverseBits(uint8_t byte);
