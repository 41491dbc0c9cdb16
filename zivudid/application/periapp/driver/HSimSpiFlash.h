#pragma once
// A simulated SPI NOR flash chip (the serial configuration flash of an
// FPGA) and a simulated register-mapped SPI master in front of it.
//
// The chip takes its command in the first byte after it is selected: 0x06
// write enable, 0x05 read status (bit 0 busy, bit 1 write enabled), 0x03
// read, 0xAB signature, 216 sector erase (64 KiB), 0x02 page program (256
// bytes, wrapping inside the page), 0x01 write status. Erase and program
// take effect when the chip is deselected, only after a write enable, and
// then leave it busy for a few status reads, as a real chip is for a while.
// Programming only clears bits, so a page written without its erase shows.
#include <cstdint>
#include <mutex>
#include <vector>

class HSimSpiFlashChip {
 public:
  static constexpr uint32_t kSector = 0x10000, kPage = 256;
  explicit HSimSpiFlashChip(uint32_t size = 0x400000, uint8_t signature = 0x14);
  void Select(bool selected);
  uint8_t Exchange(uint8_t out);

  // What the chip holds (as a programmer would read it), and its counters.
  std::vector<uint8_t> Contents() const;
  void Fill(uint8_t value);
  uint32_t Erases() const { return m_erases; }
  uint32_t Programs() const { return m_programs; }
  uint32_t BusyReads() const { return m_busyReads; }
  // Status reads the chip stays busy after an erase or program; a chip
  // that is stuck stays busy for ever.
  void SetBusyReads(uint32_t reads) { m_busyAfterWrite = reads; }
  void SetStuck(bool stuck) { m_stuck = stuck; }

 private:
  void Finish();
  uint8_t Status() const { return static_cast<uint8_t>((m_busy > 0 || m_stuck ? 1 : 0) | (m_writeEnabled ? 2 : 0)); }
  std::vector<uint8_t> m_memory;
  uint8_t m_signature;
  bool m_selected = false;
  uint32_t m_position = 0;  // bytes of this command so far
  uint8_t m_command = 0;
  uint32_t m_address = 0;
  std::vector<uint8_t> m_page;
  bool m_writeEnabled = false;
  uint32_t m_busy = 0, m_busyAfterWrite = 3;
  bool m_stuck = false;
  uint32_t m_erases = 0, m_programs = 0, m_busyReads = 0;
};

// The SPI master's registers: 0 receive, 1 transmit (a write clocks one
// byte through the selected chip), 2 status (0x20 empty, 0x40 ready to
// send, 0x80 a byte received), 3 control (0x400 holds the select), 5 slave
// select. The chip is selected while bit 0 of 5 and 0x400 of 3 are set.
class HSimSpiCore {
 public:
  explicit HSimSpiCore(HSimSpiFlashChip& chip) : m_chip(chip) {}
  uint16_t Read(uint32_t reg);
  void Write(uint32_t reg, uint16_t value);
  // A core that never gets ready to send (a dead controller).
  void SetDead(bool dead) { m_dead = dead; }
  HSimSpiFlashChip& Chip() { return m_chip; }

 private:
  void UpdateSelect();
  HSimSpiFlashChip& m_chip;
  uint16_t m_control = 0, m_slaves = 0, m_received = 0;
  bool m_full = false, m_selected = false, m_dead = false;
};

// A simulated backbone board for the board driver slot: its register
// requests (read and write, 32-bit words at byte addresses) reach three SPI
// masters with a flash each at their bases; other addresses keep what is
// written. Its DMA reads deliver the words of an area's memory from an
// offset: the host registers its completion event, starts a read (the
// board signals the event once the words are ready) and fetches them.
#include <map>
#include <memory>

#include "zivudid/application/periapp/driver/HBoardDriver.h"

namespace HOperationSystem {
class HEvent;
}

class HSimBackboneBoard : public HBoardDriver {
 public:
  static constexpr uint32_t kReadRegs = 0x80062002, kWriteRegs = 0x80062005;
  static constexpr uint32_t kDmaRegister = 0x8006202a, kDmaStart = 0x8006205e, kDmaFetch = 0x80062025;
  static constexpr uint32_t kDspCore = 0x040F0000, kBeamformerCore = 0x02400300, kTransmitCore = 0x00200100;
  HSimBackboneBoard();
  int32_t Submit(uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes,
                 HBoardRequest& request) override;
  void Cancel(HBoardRequest&) override {}
  // The flash behind the core at the base, or null.
  HSimSpiFlashChip* Flash(uint32_t base);
  HSimSpiCore* Core(uint32_t base);
  // What a DMA read of the area finds (words never loaded read 0), and the
  // reads started so far.
  void LoadDmaArea(uint32_t area, std::vector<uint32_t> words);
  int32_t DmaReads();

 private:
  bool SubmitDma(uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes,
                 uint32_t& transferred);
  std::mutex m_lock;
  std::map<uint32_t, std::unique_ptr<HSimSpiFlashChip>> m_flashes;
  std::map<uint32_t, std::unique_ptr<HSimSpiCore>> m_cores;
  std::map<uint32_t, uint32_t> m_registers;
  std::map<uint32_t, std::vector<uint32_t>> m_dmaAreas;
  HOperationSystem::HEvent* m_dmaEvent = nullptr;
  std::vector<uint32_t> m_dmaReady;
  int32_t m_dmaReads = 0;
};
