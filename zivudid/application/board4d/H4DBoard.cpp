#include "zivudid/application/board4d/H4DBoard.h"

#include <cstring>

#include "zivudid/application/periapp/driver/HBoardDevices.h"

namespace {

constexpr uint32_t kBaudRate = 38400;

}  // namespace

uint8_t Crc8OneWire(const uint8_t* bytes, int32_t count) {
  uint8_t crc = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    for (int bit = 0; bit < 8; ++bit) {
      uint8_t mix = (crc ^ b) & 1;
      crc >>= 1;
      if (mix) crc ^= 0x8C;
      b >>= 1;
    }
  }
  return crc;
}

std::vector<uint8_t> Make4DFrame(uint8_t type, uint8_t subType, const uint8_t* data, int32_t length) {
  std::vector<uint8_t> f;
  // Room for the whole frame first: header, data and check byte.
  f.reserve(5 + static_cast<size_t>(length > 0 ? length : 0));
  f.push_back(H4D_SYNC);
  f.push_back(static_cast<uint8_t>(type & 0x7F));
  f.push_back(static_cast<uint8_t>(subType & 0x7F));
  f.push_back(static_cast<uint8_t>(length));
  if (data && length > 0) f.insert(f.end(), data, data + length);
  f.push_back(static_cast<uint8_t>(Crc8OneWire(data, data ? length : 0) & 0x7F));
  return f;
}

H4DParse Parse4DFrame(const uint8_t* bytes, int32_t n, PortAppDataType& record, int32_t& consumed) {
  consumed = 0;
  if (n <= 0) return H4DParse::NeedMore;
  int32_t i = 0;
  while (i < n && bytes[i] != H4D_SYNC) ++i;
  if (i == n) return H4DParse::NoFrame;
  if (n - i < 2) return H4DParse::NeedMore;
  if (bytes[i + 1] & 0x80) {
    consumed = i + 1;
    return H4DParse::BadType;
  }
  if (n - i < 3) return H4DParse::NeedMore;
  if (bytes[i + 2] & 0x80) {
    consumed = i + 2;
    return H4DParse::BadSubType;
  }
  if (n - i < 4) return H4DParse::NeedMore;
  const int32_t length = bytes[i + 3];
  if (length & 0x80) {
    consumed = i + 3;
    return H4DParse::BadLength;
  }
  if (length > H4D_MAX_DATA) {
    consumed = n;
    return H4DParse::BadLength;
  }
  if (n - i < 4 + length) return H4DParse::NeedMore;
  record = PortAppDataType{};
  record.sync = H4D_SYNC;
  record.type = bytes[i + 1];
  record.subType = bytes[i + 2];
  record.length = length;
  std::memcpy(record.data, bytes + i + 4, static_cast<size_t>(length));
  consumed = i + 4 + length;
  return H4DParse::Complete;
}

// ---------------------------------------------------------------- the line

H4DPort& H4DPort::Instance() {
  static H4DPort device;
  return device;
}

bool H4DPort::Acquire() {
  if (m_busy) return false;
  m_busy = true;
  return true;
}

bool H4DPort::Release() {
  m_busy = false;
  return true;
}

bool H4DPort::WritePower(uint32_t value) {
  // Nothing else opens the DSP board: the line opens it for the power
  // register, so that the board can be powered at all.
  HDspPci& dsp = HDspPci::Instance();
  if (!dsp.IsOpen()) dsp.Open();
  uint8_t word[4];
  std::memcpy(word, &value, sizeof word);
  return dsp.WriteReg(H4D_POWER_REGISTER, word, sizeof word);
}

bool H4DPort::RouteOn() {
  m_routed = true;
  return WritePower(2);
}

bool H4DPort::RouteOff() {
  m_routed = false;
  return WritePower(0);
}

HGeneralPort* H4DPort::GetPort() const { return HPeriPortManager::Instance().GetPort(PORT_SLOT_4D_BOARD); }

bool H4DPort::Open() {
  HGeneralPort* port = GetPort();
  if (port && port->IsOpen()) return true;
  HSerialConfig config;
  config.baudRate = kBaudRate;
  config.byteSize = 8;
  return HPeriPortManager::Instance().OpenPort(PORT_SLOT_4D_BOARD, H4D_APP_ID, config) != nullptr;
}

bool H4DPort::WriteBytes(const uint8_t* bytes, int32_t count) {
  HGeneralPort* port = GetPort();
  if (!port || !bytes) return false;
  int32_t queued = 0;
  while (queued < count && port->SendRing().Push(bytes[queued])) ++queued;
  port->Send();
  return queued == count;
}

// ---------------------------------------------------------------- the port application

H4DApp* H4DApp::GetInstance() {
  static H4DApp* app = new H4DApp;
  return app;
}

H4DApp::H4DApp()
    : HProtocolPort(nullptr, H4D_APP_ID), m_dataMail(HPeriPortManager::Instance().GetPortMails(PORT_SLOT_4D_BOARD).data) {}

bool H4DApp::OpenPort() {
  H4DPort& line = H4DPort::Instance();
  if (!line.Acquire() || !line.RouteOn() || !line.Open()) return false;
  Attach(line.GetPort());
  return true;
}

void H4DApp::ReleasePort() {
  Attach(nullptr);
  H4DPort::Instance().Release();
}

bool H4DApp::Send4DBoardCommandFrame() {
  const uint8_t data = 2;
  std::vector<uint8_t> frame = Make4DFrame(7, 2, &data, 1);
  return H4DPort::Instance().WriteBytes(frame.data(), static_cast<int32_t>(frame.size()));
}

void H4DApp::OnMail(HMessage& record) {
  if (record.mailId == m_dataMail) {
    PullBytes();
    ParseBytes();
    return;
  }
  HProtocolPort::OnMail(record);
}

void H4DApp::PullBytes() {
  HGeneralPort* channel = GetChannel();
  if (!channel) return;
  uint8_t b;
  while (!m_bytes.IsFull() && channel->ReceiveRing().Pop(b)) m_bytes.Push(b);
}

void H4DApp::ParseBytes() {
  while (!m_bytes.IsEmpty() && !m_records.IsFull()) {
    std::vector<uint8_t> work;
    uint8_t b;
    while (m_bytes.Pop(b)) work.push_back(b);
    const int32_t n = static_cast<int32_t>(work.size());
    int32_t at = 0;
    bool waiting = false;
    while (at < n) {
      PortAppDataType record;
      int32_t consumed = 0;
      H4DParse r = Parse4DFrame(work.data() + at, n - at, record, consumed);
      if (r == H4DParse::Complete) {
        if (!m_records.IsFull()) m_records.Push(record);
        at += consumed;
      } else if (r == H4DParse::NeedMore) {
        // The start of a frame waits for the rest; junk before its sync
        // byte is never a frame and stays behind.
        if (!m_records.IsFull()) {
          int32_t from = at;
          while (from < n && work[static_cast<size_t>(from)] != H4D_SYNC) ++from;
          for (int32_t k = from; k < n; ++k) m_bytes.Push(work[static_cast<size_t>(k)]);
        }
        waiting = true;
        break;
      } else if (r == H4DParse::NoFrame) {
        break;
      } else {
        at += consumed;
      }
    }
    if (waiting) break;
  }
}

int32_t H4DApp::ReadPacket(int32_t, int32_t takeAny, PortAppDataType& record) {
  if (takeAny == 0) {
    PullBytes();
    ParseBytes();
  }
  if (m_records.IsEmpty()) return 0;
  if (takeAny) {
    m_records.Pop(record);
    return 1;
  }
  // The oldest record of the caller's type and sub-type; the others keep
  // their order.
  std::vector<PortAppDataType> all;
  PortAppDataType r;
  while (m_records.Pop(r)) all.push_back(r);
  bool found = false;
  for (const PortAppDataType& e : all) {
    if (!found && e.type == record.type && e.subType == record.subType) {
      record = e;
      found = true;
      continue;
    }
    m_records.Push(e);
  }
  return found ? 1 : 0;
}
