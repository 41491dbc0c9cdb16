#pragma once
// Hands the front-end values that the holders of each imaging mode collect
// to the images that show the mode and the cine partitions that record it.
// The display modes fill each channel's receivers when a mode is entered;
// a record then reaches all of them at once, images first.
#include <array>
#include <cstdint>

// What a receiver gets: the target mail id of a parameter (or a holder's
// block mail), 0, and the value or a pointer to the block.
struct HFeParaRecord {
  int32_t mailId = 0;
  int32_t reserved = 0;
  intptr_t data = 0;
};

class HFeParaReceiver {
 public:
  virtual ~HFeParaReceiver() = default;
  virtual void ReceiveFeParameter(const HFeParaRecord& record) = 0;
};

class HFeParaTransmitter {
 public:
  static constexpr int32_t kCapacity = 8;
  virtual ~HFeParaTransmitter() = default;

  // False, and nothing registered, for a ninth receiver of a list.
  bool AddImage(HFeParaReceiver* receiver) { return Add(m_images, m_imageCount, receiver); }
  bool AddCinePartition(HFeParaReceiver* receiver) { return Add(m_cine, m_cineCount, receiver); }
  int32_t ReceiverCount() const { return m_imageCount + m_cineCount; }
  void Reset();
  // True when at least one receiver was registered.
  bool Transmit(int32_t mailId, intptr_t data);
  bool IsBusy() const { return m_busy != 0; }

 private:
  using List = std::array<HFeParaReceiver*, kCapacity>;
  static bool Add(List& list, int32_t& count, HFeParaReceiver* receiver);

  List m_images{};
  List m_cine{};
  uint8_t m_busy = 0;
  int32_t m_imageCount = 0;
  int32_t m_cineCount = 0;
};

// The mode channels, in the order of the manager's transmitters.
enum HFeParaChannel : int32_t {
  kFeChannelBC = 0,
  kFeChannelM,
  kFeChannelPw,
  kFeChannelCw,
  kFeChannelEcg,
  kFeChannelAM,
  kFeChannelVolume,
  kFeChannelCount
};

class HFeParaTransmitterManager {
 public:
  // Made on first use; the display modes delete it at their shut-down.
  static HFeParaTransmitterManager& Instance();
  static void DeleteInstance();
  virtual ~HFeParaTransmitterManager() = default;

  void ResetAll();
  HFeParaTransmitter& Channel(int32_t channel) { return m_channels[static_cast<size_t>(channel)]; }

 private:
  HFeParaTransmitterManager() = default;
  std::array<HFeParaTransmitter, kFeChannelCount> m_channels;
};
