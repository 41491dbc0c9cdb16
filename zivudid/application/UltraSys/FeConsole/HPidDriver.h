#pragma once
// Tuned probe data reaching the hardware at once: a received parameter block
// of the connected probe replaces the block of the current probe block set,
// and the front-end computations that depend on that block run again
// between a scan stop and a restart.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"

class HPod;

class IPidDriver {
 public:
  static IPidDriver& GetInstance();

  // Copies the block into the current set; when a driver knows the block,
  // stops scanning, waits a second, reruns its computations and restarts.
  void Apply(const HPod& block);

  // The computations the last Apply ran, by name, in order (service log
  // and tests).
  const std::vector<std::string>& LastRun() const { return m_lastRun; }
  bool HasDriver(uint16_t blockId) const { return m_drivers.count(blockId) != 0; }

  // Told after a block's computations ran while the imaging is frozen: the
  // pictures on the screen were made with the old block, and whoever keeps
  // the frozen pictures' replay requests (a layer above) notes it. Null:
  // nobody is told.
  static void SetFrozenChangeHook(void (*hook)());

  // A computation of the calculator, or (fn null) a service of the
  // imaging side that the block feeds.
  struct Step {
    HFeParamCalc::UpdateFn fn;
    const char* name;
    void (*service)() = nullptr;
  };

 private:
  IPidDriver();
  std::map<uint16_t, std::vector<Step>> m_drivers;
  std::vector<std::string> m_lastRun;
};
