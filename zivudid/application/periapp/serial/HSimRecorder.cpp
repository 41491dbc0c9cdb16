/*
 * Plays the recorder's end of the line, so that the PC's commands get answers without a device.
 * OnBytes cuts the incoming bytes into frames, or takes each byte as a command for a VCR, and logs
 * them under the lock. The answers are sent after the lock is released, so callers of Received or
 * SetKind do not wait for them.
 */
#include "zivudid/application/periapp/serial/HSimRecorder.h"

#include <cstring>

#include "zivudid/application/periapp/serial/HDvrLink.h"
#include "zivudid/application/periapp/serial/HVcrTables.h"

namespace {
// A frame of the PC begins so.
constexpr uint8_t kPcLead = 0xFD;
constexpr uint8_t kFromPc = 0x01;

// Keeps the last decimal digit only, so hour 12 passed whole gives 0x32.
uint8_t TimeDigit(uint32_t d) { return static_cast<uint8_t>(0x30 + d % 10); }
}  // namespace

HSimRecorder& HSimRecorder::Instance() {
  static HSimRecorder recorder;
  return recorder;
}

HSimRecorder::~HSimRecorder() { Stop(); }

void HSimRecorder::SetKind(HRecorderKind kind) {
  std::lock_guard<std::mutex> g(m_lock);
  m_kind = kind;
  // Half a frame left from the former kind would otherwise run into the next bytes.
  m_partial.clear();
}

std::vector<std::vector<uint8_t>> HSimRecorder::Received() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_received;
}

bool HSimRecorder::SendReport(uint8_t code, const std::vector<uint8_t>& payload) {
  return Send(DvrReportFrame(code, payload, 0));
}

void HSimRecorder::OnBytes(const uint8_t* bytes, size_t count) {
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint8_t> singles;
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_kind == RECORDER_VCR) {
      singles.assign(bytes, bytes + count);
      for (uint8_t b : singles) m_received.push_back({b});
    } else {
      m_partial.insert(m_partial.end(), bytes, bytes + count);
      // FD 01 code, a 16-bit length, that many bytes, the check byte.
      size_t at = 0;
      // Six bytes is a frame without payload; fewer wait for the next call.
      while (m_partial.size() - at >= 6) {
        if (m_partial[at] != kPcLead || m_partial[at + 1] != kFromPc) {
          ++at;
          continue;
        }
        // The length is low byte first: 01 00 means one payload byte, 7 bytes in all.
        const size_t whole = 6 + (m_partial[at + 3] | static_cast<size_t>(m_partial[at + 4]) << 8);
        if (m_partial.size() - at < whole) break;
        frames.emplace_back(m_partial.begin() + static_cast<long>(at),
                            m_partial.begin() + static_cast<long>(at + whole));
        at += whole;
      }
      m_partial.erase(m_partial.begin(), m_partial.begin() + static_cast<long>(at));
      m_received.insert(m_received.end(), frames.begin(), frames.end());
    }
  }
  for (const std::vector<uint8_t>& f : frames) AnswerFrame(f);
  for (uint8_t b : singles) AnswerByte(b);
}

void HSimRecorder::AnswerFrame(const std::vector<uint8_t>& frame) {
  const uint8_t command = frame[2];
  // This command is logged but gets no reply.
  if (command == 252) return;
  if (command == 17) {
    // A get: the item's value, as the result byte, a count and the data.
    const uint8_t item = frame.size() > 5 ? frame[5] : 0;
    std::vector<uint8_t> data;
    if (item == 19) data = {'D', 'V', 'D'};
    if (item == 27) data = {0x10, 0, 0, 0, 0x20, 0, 0, 0};
    if (data.empty()) data = {0};
    // For item 19 the payload is 19, 3, 0 and then the three letters.
    std::vector<uint8_t> payload = {item, static_cast<uint8_t>(data.size()), 0};
    payload.insert(payload.end(), data.begin(), data.end());
    Send(DvrReplyFrame(command, 0, payload));
    return;
  }
  // Done (1) for the commands whose completion the screens wait for.
  const bool done = command == 11 || command == 15 || command == 16 || command == 18;
  Send(DvrReplyFrame(command, done ? 1 : 0, {}));
}

void HSimRecorder::AnswerByte(uint8_t b) {
  const HVcrReply* row = FindVcrReply(b);
  if (!row) return;
  if (b == 0x67 || b == 0xD7) {
    Send({0x00, 0, 0, 0, 0});
  } else if (b == 0xA0) {
    // The clock advances one second per request, not with time: 3725 is sent as the digits 010205
    // and two zero bytes.
    const uint32_t s = m_seconds++;
    const uint32_t h = s / 3600, m = s / 60 % 60, sec = s % 60;
    Send({TimeDigit(h / 10), TimeDigit(h), TimeDigit(m / 10), TimeDigit(m), TimeDigit(sec / 10), TimeDigit(sec), 0, 0});
  } else {
    Send(std::vector<uint8_t>(row->expected, row->expected + row->replyBytes));
  }
}
