#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"

#include <atomic>

namespace {
std::atomic<HUsbTransport*> g_transport{nullptr};
}

HUsbTransport* GetUsbTransport() { return g_transport.load(std::memory_order_acquire); }
void InstallUsbTransport(HUsbTransport* transport) { g_transport.store(transport, std::memory_order_release); }
