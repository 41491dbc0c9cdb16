/*
 * Collects raw packages per channel in memory and writes them out as files. Dump appends to the
 * buffer of the channel that the mode value maps to; when a package no longer fits, WriteChannel
 * saves what was collected and filling starts again at the front. FlushAll saves the rest, frees
 * the buffers and resets the file counts, and SetEnabled runs it on switching on as well as off.
 */
#include "zivudid/component/ultrasys/src/algorithm/HSaveCine.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "pal/HMonotonicClock.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/ultrasys/src/algorithm/HModeNames.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {
// Bytes per channel, indexed by the result of ChannelOf: mode value 129 gives channel 7 and so
// 83886080 bytes (80 MiB).
constexpr int32_t kCapacities[HSaveCine::kChannels] = {10485760, 10485760, 10485760, 20971520, 10485760,
                                                       10485760, 10485760, 83886080, 62914560};
}

HSaveCine::HSaveCine() {
  for (int32_t c = 0; c < kChannels; ++c) {
    m_channels[c].capacity = kCapacities[c];
    m_channels[c].name = NewName(c);
  }
}

int32_t HSaveCine::ChannelOf(int32_t modeValue) {
  switch (modeValue) {
    case 2: return 1;
    case 16: return 2;
    case 32: return 3;
    case 4: return 4;
    case 8: return 5;
    case 64: return 6;
    case 129: return 7;
    case 128: return 8;
    default: return 0;
  }
}

const char* HSaveCine::Folder() { return HEnvironmentConfig::Instance().GetValue("PresetTempDir"); }

// The date stamp counts whole seconds, so the monotonic milliseconds behind it keep apart files of
// one channel made within the same second.
std::string HSaveCine::NewName(int32_t c) const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
  char name[96];
  std::snprintf(name, sizeof name, "%s_%s%lld%s", g_CineDumpModeNames[c], stamp,
                static_cast<long long>(HOperationSystem::GetMonotonicClock().NowMs()), g_CineDumpExtension);
  return name;
}

void HSaveCine::SetEnabled(bool on) {
  m_enabled = on;
  FlushAll();
}

void HSaveCine::Dump(const uint8_t* data, int32_t length, int32_t modeValue) {
  if (!m_enabled || !data || length <= 0) return;
  Channel& ch = m_channels[ChannelOf(modeValue)];
  // Allocated on first use, so a mode that sends nothing costs no memory.
  if (ch.buffer.empty()) ch.buffer.assign(static_cast<size_t>(ch.capacity), 0);
  if (ch.fill >= ch.capacity) return;
  // Subtracting avoids an overflow of fill + length. With capacity 100 and fill 90, a package of
  // 20 makes the 90 bytes go out.
  if (ch.capacity - ch.fill < length) {
    WriteChannel(ChannelOf(modeValue));
    return;
  }
  std::memcpy(ch.buffer.data() + ch.fill, data, static_cast<size_t>(length));
  ch.fill += length;
}

void HSaveCine::WriteChannel(int32_t c) {
  Channel& ch = m_channels[c];
  if (ch.buffer.empty() || ch.files >= kMaxFiles) return;
  ch.name = NewName(c);
  // Without the setting there is nowhere to write: the bytes are dropped so
  // that collecting goes on.
  if (const char* folder = Folder()) {
    std::string path = std::string(folder) + ch.name;
    HFile file;
    if (file.Open(path.c_str(), HFile::MODE_CREATE_TRUNCATE)) {
      file.Write(ch.buffer.data(), ch.fill);
      file.Close();
    }
  }
  // Counts attempts: a missing folder or a failed open uses up one of the kMaxFiles too.
  ++ch.files;
  ch.fill = 0;
}

void HSaveCine::FlushAll() {
  for (int32_t c = 0; c < kChannels; ++c) {
    Channel& ch = m_channels[c];
    if (ch.buffer.empty()) continue;
    if (ch.files < kMaxFiles) WriteChannel(c);
    ch.buffer.clear();
    // Clearing alone would keep the memory; the empty buffer also makes Dump allocate anew.
    ch.buffer.shrink_to_fit();
    ch.fill = 0;
    ch.files = 0;
  }
}
