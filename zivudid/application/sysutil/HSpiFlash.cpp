/*
 * Drives a serial flash chip by sending command bytes through SpiTransfer, which polls the
 * controller's status register and moves one byte at a time. Each flash routine builds a command,
 * runs one or more transfers and, where the chip goes on working by itself, polls its status byte
 * until the busy bit clears. Both register functions must be installed first, or every transfer
 * returns -1. The poll limit is shared by all waits, and ReadFlash builds a bulk copy out of
 * single page reads.
 */
#include "zivudid/application/sysutil/HSpiFlash.h"

#include <atomic>
#include <vector>

#include "zivudid/framework/arch/HTaskMsgManager.h"

HSpiRegisterRead SpiRegisterRead = nullptr;
HSpiRegisterWrite SpiRegisterWrite = nullptr;

namespace {
std::atomic<uint32_t> g_pollLimit{4000000};

// Puts the low 24 address bits after the command, high byte first: 0x012345 is sent as 01 23 45.
// Higher bits are dropped.
void Address(uint8_t* out, uint8_t command, uint32_t address) {
  out[0] = command;
  out[1] = static_cast<uint8_t>(address >> 16);
  out[2] = static_cast<uint8_t>(address >> 8);
  out[3] = static_cast<uint8_t>(address);
}
}  // namespace

void SetSpiPollLimit(uint32_t polls) { g_pollLimit = polls; }
uint32_t GetSpiPollLimit() { return g_pollLimit; }

// SPI receives a byte for each byte it sends. The first sendCount received bytes are therefore
// thrown away, and receiveCount zeros are sent to clock the answer out. A status query sends the
// command, drops one byte, sends a zero and stores one byte.
int32_t SpiTransfer(uint32_t base, uint32_t slave, uint32_t sendCount, const uint8_t* send, uint32_t receiveCount,
                    uint8_t* receive, uint32_t flags) {
  if (!SpiRegisterRead || !SpiRegisterWrite) return -1;
  SpiRegisterWrite(base, SPI_SLAVE_SELECT, static_cast<uint16_t>(1u << slave));
  SpiRegisterWrite(base, SPI_CONTROL, SPI_CONTROL_SSO);
  uint32_t toDiscard = sendCount, zerosToSend = receiveCount, sent = 0, stored = 0;
  // One credit lets a single byte be under way; the next goes out only after a received byte gives
  // the credit back, so unread receive data is not overrun.
  int32_t credit = 1;
  const uint32_t limit = g_pollLimit;
  uint32_t idle = 0;  // status reads since the last byte moved
  bool ok = true;
  while (true) {
    const uint16_t status = SpiRegisterRead(base, SPI_STATUS);
    bool moved = false;
    if ((status & SPI_TRDY) && credit > 0) {
      --credit;
      if (sent < sendCount) {
        SpiRegisterWrite(base, SPI_TX, send[sent++]);
      } else if (zerosToSend > 0) {
        --zerosToSend;
        SpiRegisterWrite(base, SPI_TX, 0);
      } else {
        credit = -1024;
      }
      moved = true;
    }
    if (status & SPI_RRDY) {
      const uint8_t byte = static_cast<uint8_t>(SpiRegisterRead(base, SPI_RX));
      if (toDiscard > 0) {
        --toDiscard;
      } else if (stored < receiveCount) {
        receive[stored++] = byte;
      }
      ++credit;
      moved = true;
      if (toDiscard == 0 && stored == receiveCount) break;
    }
    // Only status reads in a row without progress count, so a long transfer does not run into the
    // limit as long as bytes keep moving.
    idle = moved ? 0 : idle + 1;
    if (idle > limit) {
      ok = false;
      break;
    }
  }
  // The last byte must have left the transmitter before the select is released, or the chip could
  // lose the end of the command.
  for (uint32_t polls = 0; ok && !(SpiRegisterRead(base, SPI_STATUS) & SPI_TMT);)
    if (++polls > limit) ok = false;
  // A failed transfer drops the select even when the caller asked to keep it, so the next command
  // starts afresh.
  if (!(flags & SPI_KEEP_SELECT) || !ok) SpiRegisterWrite(base, SPI_CONTROL, 0);
  // A transfer that only sends succeeds with 0, which is why such callers compare with 0.
  return ok ? static_cast<int32_t>(receiveCount) : -1;
}

int32_t SpiFlashReadStatus(uint32_t base) {
  const uint8_t command = SPI_FLASH_READ_STATUS;
  uint8_t status = 0;
  return SpiTransfer(base, 0, 1, &command, 1, &status, 0) == 1 ? status : -1;
}

int32_t SpiFlashIsBusy(uint32_t base) {
  const int32_t status = SpiFlashReadStatus(base);
  // The error is tested first because -1 & 1 is 1 and would read as busy.
  return status < 0 ? -1 : status & 1;
}

int32_t SpiFlashWaitReady(uint32_t base) {
  const uint32_t limit = g_pollLimit;
  // A limit of 0 still asks once. Each question is a transfer with its own idle limit.
  for (uint32_t polls = 0; polls <= limit; ++polls) {
    const int32_t busy = SpiFlashIsBusy(base);
    if (busy < 0) return 0;
    if (busy == 0) return 1;
  }
  return 0;
}

int32_t SpiFlashRead(uint32_t base, uint32_t address, uint8_t* buffer, uint32_t count) {
  if (!SpiFlashWaitReady(base)) return 0;
  uint8_t command[4];
  Address(command, SPI_FLASH_READ, address);
  return SpiTransfer(base, 0, 4, command, count, buffer, 0) == static_cast<int32_t>(count) ? static_cast<int32_t>(count) : 0;
}

int32_t SpiFlashReadSignature(uint32_t base) {
  uint8_t command[4];
  Address(command, SPI_FLASH_READ_SIGNATURE, 0);
  uint8_t signature = 0;
  return SpiTransfer(base, 0, 4, command, 1, &signature, 0) == 1 ? signature : -1;
}

bool SpiFlashWriteEnable(uint32_t base) {
  const uint8_t command = SPI_FLASH_WRITE_ENABLE;
  return SpiTransfer(base, 0, 1, &command, 0, nullptr, 0) == 0;
}

bool SpiFlashEraseSector(uint32_t base, uint32_t address) {
  uint8_t command[4];
  Address(command, SPI_FLASH_SECTOR_ERASE, address);
  return SpiTransfer(base, 0, 4, command, 0, nullptr, 0) == 0 && SpiFlashWaitReady(base) == 1;
}

int32_t SpiFlashWrite(uint32_t base, uint32_t address, const uint8_t* data, uint32_t count) {
  uint8_t command[4];
  Address(command, SPI_FLASH_PAGE_PROGRAM, address);
  // The select stays active between the address and the data, because the chip takes both as one
  // program command and releasing it would end the command early. The chain stops at the first
  // step that fails.
  const bool ok = SpiFlashWriteEnable(base) && SpiTransfer(base, 0, 4, command, 0, nullptr, SPI_KEEP_SELECT) == 0 &&
                  SpiTransfer(base, 0, count, data, 0, nullptr, 0) == 0 && SpiFlashWaitReady(base) == 1;
  return ok ? static_cast<int32_t>(count) : 0;
}

bool SpiFlashWriteStatus(uint32_t base, uint8_t value) {
  const uint8_t command[2] = {SPI_FLASH_WRITE_STATUS, value};
  return SpiTransfer(base, 0, 2, command, 0, nullptr, 0) == 0 && SpiFlashWaitReady(base) == 1;
}

bool ReadFlash(uint32_t base, uint8_t* buffer, uint32_t length, std::FILE* out) {
  constexpr uint32_t kPage = 256, kSector = 65536;
  uint32_t done = 0;
  const auto readPages = [&](uint32_t pages) {
    for (uint32_t i = 0; i < pages; ++i, done += kPage)
      if (SpiFlashRead(base, done, buffer + done, kPage) != static_cast<int32_t>(kPage)) return false;
    return true;
  };
  const auto fail = [] {
    ShowErrorBox("Read Flash Sector Failed!");
    return false;
  };
  // For length 200000 this gives 3 sectors, 13 pages and a rest of 64 bytes; after the pages, done
  // stands at 199936, where the rest is read.
  const uint32_t sectors = length / kSector, pages = length % kSector / kPage, rest = length % kPage;
  for (uint32_t s = 0; s < sectors; ++s) {
    if (!readPages(kSector / kPage)) return fail();
    std::fputs("\n", out);
  }
  if (length % kSector == 0) return true;
  if (!readPages(pages)) return fail();
  // "read", "sectors", "pages" in the GBK code page.
  std::fprintf(out, "\r\xB6\xC1%u\xC9\xC8\xC7\xF8%u\xD2\xB3\n", sectors, pages);
  if (rest == 0 || SpiFlashRead(base, done, buffer + done, rest) == static_cast<int32_t>(rest)) return true;
  return fail();
}

int32_t CheckModelNumber(int32_t model) { return model <= 10 ? 1 : 0; }
