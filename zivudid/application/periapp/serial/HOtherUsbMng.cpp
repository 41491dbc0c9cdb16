/*
 * Finds serial adapters by their product text and tells the users of the foot switch and ECG ports
 * when one comes or goes. Device mails lead through OnDeviceInterface to Report, while the two ask
 * mails are answered from a fresh device listing by FindPort. Both paths fill m_seen, keyed by
 * lower-case device path, so that a removed device can still be identified once the listing no
 * longer has it.
 */
#include "zivudid/application/periapp/serial/HOtherUsbMng.h"

#include <cctype>
#include <cstring>
#include <memory>

#include "src/kernel/HDeviceMails.h"
#include "zivudid/application/periapp/serial/HPeriPortManager.h"
#include "zivudid/application/periapp/usbwatch/HDeviceChange.h"

namespace {

// Indexed by adapter kind, so the order must match the ADAPTER_ values.
const char* const kProductTexts[] = {
    "CP2102 USB to UART Bridge Controller(switch on foot)",
    "CP2102 USB to UART Bridge Controller(ECG)",
    "CP2102 USB to UART Bridge Controller(power manager)",
    "CP2102 USB to UART Bridge Controller(mouse)",
};

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string Lower(std::string s) {
  // The cast matters because tolower is undefined for negative char values.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

const char* AdapterProductText(int32_t kind) {
  if (kind < 0 || kind > ADAPTER_MOUSE) return nullptr;
  return kProductTexts[kind];
}

HOtherUsbMng::HOtherUsbMng(HObject* parent) : HObject(parent, kId) {
  SubscribeMail(DEVICE_MAIL_PORT_ARRIVAL, ANY_SENDER);
  SubscribeMail(DEVICE_MAIL_PORT_REMOVAL, ANY_SENDER);
}

HOtherUsbMng::~HOtherUsbMng() {
  UnsubscribeMail(DEVICE_MAIL_PORT_ARRIVAL, ANY_SENDER);
  UnsubscribeMail(DEVICE_MAIL_PORT_REMOVAL, ANY_SENDER);
}

// Returns whether the adapter is present and leaves its port in m_foundPort. A device without a
// port number gives 1 with port 0.
int32_t HOtherUsbMng::FindPort(int32_t kind) {
  m_foundPort = 0;
  const char* text = AdapterProductText(kind);
  if (!text) return 0;
  int32_t error = 0;
  HDeviceInfoSet set(kPortsClass, &error);
  if (error != kDeviceErrorNone) return 0;
  for (const HDeviceInterfaceEntry& device : set.Devices()) {
    if (device.description != text) continue;
    m_seen[Lower(device.path)] = device;
    m_foundPort = device.portNumber > 0 ? device.portNumber : 0;
    return 1;
  }
  return 0;
}

// Drops a repeat of the last port and direction: two arrivals of port 5 send one mail, but
// arrival, removal, arrival send three. The memory is shared by both adapter kinds.
void HOtherUsbMng::Report(int32_t receiver, int32_t arrival, int32_t port, intptr_t data) {
  if (port == m_lastPort && arrival == m_lastArrival) return;
  m_lastPort = port;
  m_lastArrival = arrival;
  SendMail(receiver, HPeriPortConfig::kMailAdapterChange, static_cast<uint16_t>(arrival), data);
}

void HOtherUsbMng::OnDeviceInterface(const HDeviceRecord& record, int32_t arrival) {
  // Only serial lines are adapters; optical drives and the probes are the
  // USB device manager's.
  if (!(record.interfaceClass == kPortsClass)) return;
  const std::string name = Lower(record.name);
  if (name.empty()) return;
  HDeviceInterfaceEntry entry;
  bool found = false;
  int32_t error = 0;
  HDeviceInfoSet set(kPortsClass, &error);
  if (error == kDeviceErrorNone)
    for (const HDeviceInterfaceEntry& device : set.Devices())
      if (Lower(device.path) == name) {
        entry = device;
        found = true;
        break;
      }
  if (found) {
    m_seen[name] = entry;
  } else {
    auto seen = m_seen.find(name);
    // Neither listed nor seen before, so its kind and port are unknown and there is nothing to
    // report.
    if (seen == m_seen.end()) return;
    entry = seen->second;
  }
  if (!arrival) m_seen.erase(name);
  // The port must fit 16 bits because the foot switch mail packs the slot above it; port 5 is read
  // back as data & 0xFFFF.
  if (entry.portNumber <= 0 || entry.portNumber > 0xFFFF) return;
  const int32_t port = entry.portNumber;
  if (StartsWith(entry.description, kProductTexts[ADAPTER_FOOT_SWITCH])) {
    Report(HPeriPortConfig::kId, arrival, port, static_cast<intptr_t>(port | (PORT_SLOT_CP210X << 16)));
  } else if (StartsWith(entry.description, kProductTexts[ADAPTER_ECG])) {
    Report(kEcgPortUserId, arrival, port, port);
  }
}

void HOtherUsbMng::OnMail(HMessage& record) {
  switch (record.mailId) {
    case DEVICE_MAIL_PORT_ARRIVAL:
    case DEVICE_MAIL_PORT_REMOVAL: {
      // The record is this handler's own copy.
      std::unique_ptr<HDeviceRecord> device(reinterpret_cast<HDeviceRecord*>(record.data));
      // Cleared because the record is deleted on return and the pointer must not be used again.
      record.data = 0;
      if (device && device->type == DEVICE_RECORD_INTERFACE)
        OnDeviceInterface(*device, record.mailId == DEVICE_MAIL_PORT_ARRIVAL ? 1 : 0);
      return;
    }
    case kMailAskEcgPort:
    case HPeriPortConfig::kMailAskAdapterPort: {
      const bool ecg = record.mailId == kMailAskEcgPort;
      const int32_t answer = FindPort(ecg ? ADAPTER_ECG : ADAPTER_FOOT_SWITCH);
      (ecg ? m_ecgPort : m_footSwitchPort) = m_foundPort;
      // The asker may pass no place for the port; the result still tells whether the adapter was
      // found.
      if (auto* out = reinterpret_cast<int32_t*>(record.data)) *out = m_foundPort;
      record.result = answer;
      return;
    }
    default:
      return;
  }
}
