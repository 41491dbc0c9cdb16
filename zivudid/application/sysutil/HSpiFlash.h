#pragma once
// SPI serial-flash access through a register-mapped SPI master (receive
// data 0, transmit data 1, status 2, control 3, slave select 5): one
// transaction routine and the flash chip's commands on top of it. The
// caller installs the two register functions and names the controller by
// its base. Every wait is bounded by a number of status reads, so a
// controller or chip that never becomes ready fails the routine instead of
// holding the caller for ever.
#include <cstdint>
#include <cstdio>

using HSpiRegisterRead = uint16_t (*)(uint32_t base, uint32_t reg);
using HSpiRegisterWrite = void (*)(uint32_t base, uint32_t reg, uint16_t value);
extern HSpiRegisterRead SpiRegisterRead;
extern HSpiRegisterWrite SpiRegisterWrite;

enum HSpiRegister : uint32_t { SPI_RX = 0, SPI_TX = 1, SPI_STATUS = 2, SPI_CONTROL = 3, SPI_SLAVE_SELECT = 5 };
enum HSpiStatus : uint16_t { SPI_TMT = 0x20, SPI_TRDY = 0x40, SPI_RRDY = 0x80 };
constexpr uint16_t SPI_CONTROL_SSO = 0x400;
constexpr uint32_t SPI_KEEP_SELECT = 1;

enum HSpiFlashCommand : uint8_t {
  SPI_FLASH_WRITE_STATUS = 0x01,
  SPI_FLASH_PAGE_PROGRAM = 0x02,
  SPI_FLASH_READ = 0x03,
  SPI_FLASH_READ_STATUS = 0x05,
  SPI_FLASH_WRITE_ENABLE = 0x06,
  SPI_FLASH_READ_SIGNATURE = 0xAB,
  SPI_FLASH_SECTOR_ERASE = 216,
};

// Status reads one wait may take before it gives up (a sector erase of a
// real chip takes a few seconds of them).
void SetSpiPollLimit(uint32_t polls);
uint32_t GetSpiPollLimit();

// The receive count, or -1 when the controller stopped answering.
int32_t SpiTransfer(uint32_t base, uint32_t slave, uint32_t sendCount, const uint8_t* send, uint32_t receiveCount,
                    uint8_t* receive, uint32_t flags);
// 1 once the chip's write-in-progress bit is clear, 0 when it never was.
int32_t SpiFlashWaitReady(uint32_t base);
// The status byte, or -1.
int32_t SpiFlashReadStatus(uint32_t base);
// Bit 0 of the status, or -1.
int32_t SpiFlashIsBusy(uint32_t base);
// count, or 0 when the chip or the controller did not answer.
int32_t SpiFlashRead(uint32_t base, uint32_t address, uint8_t* buffer, uint32_t count);
int32_t SpiFlashReadSignature(uint32_t base);
bool SpiFlashWriteEnable(uint32_t base);
// Without a write enable of its own (the caller sends it first).
bool SpiFlashEraseSector(uint32_t base, uint32_t address);
// Within one program page; count, or 0.
int32_t SpiFlashWrite(uint32_t base, uint32_t address, const uint8_t* data, uint32_t count);
bool SpiFlashWriteStatus(uint32_t base, uint8_t value);

// Copies the first length bytes of the flash into the buffer, sector by
// sector of 256 pages of 256 bytes, then the pages of the rest and the last
// part page, from address 0. A line feed goes to out after every sector, and
// a report of the sectors and pages (in GBK) before the last part page when
// the length is not whole sectors. False, after the error box, on a short
// page read.
bool ReadFlash(uint32_t base, uint8_t* buffer, uint32_t length, std::FILE* out = stdout);
// The model selection command takes model numbers up to 10.
int32_t CheckModelNumber(int32_t model);
