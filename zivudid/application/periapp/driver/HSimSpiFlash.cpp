/*
 * Simulates serial flash chips behind SPI masters on one board. Submit takes a register request
 * apart into 32-bit words and hands each to a core's register or to a plain store; a write to a
 * core's transmit register becomes one Exchange with its chip. Exchange sorts bytes into command,
 * address and data by position, and Finish applies the command once Select drops the chip. DMA
 * requests take their own path and depend on order: register the event, start, then fetch. The
 * board's lock covers both kinds of request; the chip and core classes have none.
 */
#include "zivudid/application/periapp/driver/HSimSpiFlash.h"

#include <algorithm>

#include <cstring>

#include "pal/HEvent.h"
#include "zivudid/peripheral/file/HByteOrder.h"

HSimSpiFlashChip::HSimSpiFlashChip(uint32_t size, uint8_t signature) : m_memory(size, 0xFF), m_signature(signature) {}

std::vector<uint8_t> HSimSpiFlashChip::Contents() const { return m_memory; }

void HSimSpiFlashChip::Fill(uint8_t value) { std::fill(m_memory.begin(), m_memory.end(), value); }

void HSimSpiFlashChip::Select(bool selected) {
  // Selecting a chip that is already selected must not restart the command in progress.
  if (selected == m_selected) return;
  // Finish reads the position and page of the ending command, so it runs before they are cleared.
  if (!selected) Finish();
  m_selected = selected;
  m_position = 0;
  m_page.clear();
}

void HSimSpiFlashChip::Finish() {
  if (m_position == 0) return;
  const bool busy = m_busy > 0 || m_stuck;
  switch (m_command) {
    case 0x06:
      if (!busy) m_writeEnabled = true;
      break;
    case 216:
      // The command and three address bytes must have arrived. An erase refused here still uses up
      // the write enable.
      if (m_writeEnabled && !busy && m_position >= 4) {
        // An address anywhere in a sector erases the whole of it: 0x012345 gives start 0x010000.
        const uint32_t start = (m_address % m_memory.size()) & ~(kSector - 1);
        std::fill(m_memory.begin() + start, m_memory.begin() + std::min<size_t>(start + kSector, m_memory.size()), 0xFF);
        ++m_erases;
        m_busy = m_busyAfterWrite;
      }
      m_writeEnabled = false;
      break;
    case 0x02:
      if (m_writeEnabled && !busy && m_position > 4) {
        const uint32_t page = (m_address % m_memory.size()) & ~(kPage - 1);
        uint32_t offset = m_address & (kPage - 1);
        // Beyond a page the last 256 bytes count, as the chip keeps them.
        const size_t first = m_page.size() > kPage ? m_page.size() - kPage : 0;
        // The offset moves on by the skipped bytes, so the rest land where they would have: 300
        // bytes from offset 0x10 skip 44 and begin at 0x3C.
        offset = static_cast<uint32_t>((offset + first) & (kPage - 1));
        for (size_t i = first; i < m_page.size(); ++i) {
          // A cell of 0x3C programmed with 0xF0 ends as 0x30.
          m_memory[page + offset] &= m_page[i];
          offset = (offset + 1) & (kPage - 1);
        }
        ++m_programs;
        m_busy = m_busyAfterWrite;
      }
      m_writeEnabled = false;
      break;
    case 0x01:
      if (m_writeEnabled && !busy) m_busy = m_busyAfterWrite;
      m_writeEnabled = false;
      break;
    default:
      break;
  }
}

uint8_t HSimSpiFlashChip::Exchange(uint8_t out) {
  if (!m_selected) return 0xFF;
  const uint32_t at = m_position++;
  if (at == 0) {
    m_command = out;
    m_address = 0;
    return 0xFF;
  }
  switch (m_command) {
    case 0x05: {
      // Taken before the countdown, so a busy count of 3 shows busy in three reads and ready in
      // the fourth. Each further byte clocked in the same selection counts as another read.
      const uint8_t status = Status();
      ++m_busyReads;
      if (m_busy > 0) --m_busy;
      return status;
    }
    case 0x03:
      if (at <= 3) {
        m_address = m_address << 8 | out;
        return 0xFF;
      }
      // Position 4 is the first data byte and gives the addressed cell; the modulo carries a long
      // read from the end of memory back to 0.
      return m_memory[(m_address + (at - 4)) % m_memory.size()];
    case 0xAB:
      return at >= 4 ? m_signature : 0xFF;
    case 216:
    case 0x02:
      if (at <= 3) {
        m_address = m_address << 8 | out;
      } else if (m_command == 0x02) {
        m_page.push_back(out);
      }
      return 0xFF;
    default:
      return 0xFF;
  }
}

uint16_t HSimSpiCore::Read(uint32_t reg) {
  switch (reg) {
    case 0:
      // Taking the byte clears the received flag, so status falls from 0xE0 to 0x60.
      m_full = false;
      return m_received;
    case 2:
      if (m_dead) return 0;
      return static_cast<uint16_t>(0x20 | 0x40 | (m_full ? 0x80 : 0));
    case 3:
      return m_control;
    case 5:
      return m_slaves;
    default:
      return 0;
  }
}

void HSimSpiCore::Write(uint32_t reg, uint16_t value) {
  if (reg == 1) {
    if (m_dead) return;
    // A transfer selects the slave for its byte even without the hold.
    const bool held = m_selected;
    // Without the hold, each byte is a whole command of its own. That is enough for write enable,
    // but an erase or program needs the hold to keep its bytes together.
    if (!held && (m_slaves & 1)) m_chip.Select(true);
    m_received = m_chip.Exchange(static_cast<uint8_t>(value));
    m_full = true;
    if (!held && (m_slaves & 1)) m_chip.Select(false);
    return;
  }
  if (reg == 3) m_control = value;
  if (reg == 5) m_slaves = value;
  UpdateSelect();
}

void HSimSpiCore::UpdateSelect() {
  const bool selected = (m_control & 0x400) && (m_slaves & 1);
  // Dropping either bit deselects the chip, and that is the moment a held erase or program takes
  // effect.
  if (selected != m_selected) m_chip.Select(selected);
  m_selected = selected;
}

HSimBackboneBoard::HSimBackboneBoard() {
  for (uint32_t base : {kDspCore, kBeamformerCore, kTransmitCore}) {
    m_flashes[base] = std::make_unique<HSimSpiFlashChip>(0x400000, 0x14);
    m_cores[base] = std::make_unique<HSimSpiCore>(*m_flashes[base]);
  }
}

HSimSpiFlashChip* HSimBackboneBoard::Flash(uint32_t base) {
  const auto at = m_flashes.find(base);
  return at == m_flashes.end() ? nullptr : at->second.get();
}

HSimSpiCore* HSimBackboneBoard::Core(uint32_t base) {
  const auto at = m_cores.find(base);
  return at == m_cores.end() ? nullptr : at->second.get();
}

void HSimBackboneBoard::LoadDmaArea(uint32_t area, std::vector<uint32_t> words) {
  std::lock_guard<std::mutex> g(m_lock);
  m_dmaAreas[area] = std::move(words);
}

int32_t HSimBackboneBoard::DmaReads() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_dmaReads;
}

bool HSimBackboneBoard::SubmitDma(uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes,
                                  uint32_t& transferred) {
  std::lock_guard<std::mutex> g(m_lock);
  if (code == kDmaRegister) {
    if (!in || inBytes != sizeof m_dmaEvent) return false;
    // The input buffer holds the event's pointer itself, so the event must outlive the reads that
    // signal it.
    std::memcpy(&m_dmaEvent, in, sizeof m_dmaEvent);
    return m_dmaEvent != nullptr;
  }
  if (code == kDmaStart) {
    if (!in || inBytes < 12 || !m_dmaEvent) return false;
    const auto* record = static_cast<const uint8_t*>(in);
    const uint32_t area = GetLE32(record), offset = GetLE32(record + 4), count = GetLE32(record + 8);
    const std::vector<uint32_t>& memory = m_dmaAreas[area];
    m_dmaReady.assign(count, 0);
    for (uint32_t i = 0; i < count; ++i) {
      // The offset is in bytes and the count in words: offset 8 begins at word 2. The 64-bit sum
      // cannot wrap, so words past the area stay 0.
      const uint64_t word = offset / 4 + static_cast<uint64_t>(i);
      if (word < memory.size()) m_dmaReady[i] = memory[static_cast<size_t>(word)];
    }
    ++m_dmaReads;
    // Signalled only after the words are in place, so a woken host can fetch at once.
    m_dmaEvent->Set();
    return true;
  }
  // The fetch: the words of the last read started.
  const size_t bytes = m_dmaReady.size() * 4;
  if (!out || outBytes < bytes) return false;
  std::memcpy(out, m_dmaReady.data(), bytes);
  transferred = static_cast<uint32_t>(bytes);
  return true;
}

int32_t HSimBackboneBoard::Submit(uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes,
                                  HBoardRequest& request) {
  bool ok = false;
  uint32_t transferred = 0;
  if (code == kDmaRegister || code == kDmaStart || code == kDmaFetch) {
    ok = SubmitDma(code, in, inBytes, out, outBytes, transferred);
  } else if ((code == kReadRegs || code == kWriteRegs) && in && inBytes >= 8) {
    const auto* record = static_cast<const uint8_t*>(in);
    const uint32_t address = GetLE32(record), count = GetLE32(record + 4);
    // The out buffer serves both directions: a read fills it, a write takes its words from it.
    auto* words = static_cast<uint32_t*>(out);
    ok = words && outBytes >= count * 4;
    std::lock_guard<std::mutex> g(m_lock);
    for (uint32_t i = 0; ok && i < count; ++i) {
      const uint32_t at = address + 4 * i;
      HSimSpiCore* core = nullptr;
      uint32_t reg = 0;
      for (auto& [base, c] : m_cores)
        if (at >= base && at < base + 0x20) {
          core = c.get();
          // Registers lie four bytes apart: 0x0240030C is 0xC above its base, hence register 3.
          reg = (at - base) / 4;
        }
      if (code == kReadRegs) {
        words[i] = core ? core->Read(reg) : m_registers[at];
      } else if (core) {
        core->Write(reg, static_cast<uint16_t>(words[i]));
      } else {
        m_registers[at] = words[i];
      }
    }
    transferred = ok && code == kReadRegs ? count * 4 : 0;
  }
  // The request is finished after the lock is released. Failure is reported through ok, as the
  // return value is the same either way.
  request.Finish(ok, transferred);
  return BOARD_DONE;
}
