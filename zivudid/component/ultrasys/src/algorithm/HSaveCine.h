#pragma once
// A diagnostic dump of the raw packages the parser receives: while it is on,
// packages are collected per imaging mode in memory and written as binary
// files (the packages back to back, as received) into the folder of the
// setting "PresetTempDir". At most ten files per mode between two flushes.
#include <cstdint>
#include <string>
#include <vector>

class HSaveCine {
 public:
  static constexpr int32_t kChannels = 9;
  static constexpr int32_t kMaxFiles = 10;

  HSaveCine();
  virtual ~HSaveCine() = default;
  void SetEnabled(bool on);
  bool IsEnabled() const { return m_enabled; }
  void Dump(const uint8_t* data, int32_t length, int32_t modeValue);
  void FlushAll();
  // The channel of a package mode value (0 for values not listed).
  static int32_t ChannelOf(int32_t modeValue);
  // The dump folder: null when the setting is missing (nothing is written).
  static const char* Folder();
  const std::string& CurrentName(int32_t channel) const { return m_channels[channel].name; }
  int32_t FilesWritten(int32_t channel) const { return m_channels[channel].files; }
  int32_t Fill(int32_t channel) const { return m_channels[channel].fill; }
  bool HasBuffer(int32_t channel) const { return !m_channels[channel].buffer.empty(); }
  // Capacity of a channel (tests use small ones).
  void SetCapacity(int32_t channel, int32_t bytes) { m_channels[channel].capacity = bytes; }

 private:
  struct Channel {
    std::vector<uint8_t> buffer;
    int32_t capacity = 0;
    int32_t fill = 0;
    int32_t files = 0;
    std::string name;
  };
  void WriteChannel(int32_t c);
  std::string NewName(int32_t c) const;

  bool m_enabled = false;
  Channel m_channels[kChannels];
};
