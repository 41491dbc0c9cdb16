#pragma once
// The one-key optimisation of the spectral display, between the time-line
// thread, which measures the spectrum and works out a proposal, and the
// application, which applies it: a one-slot box that keeps the newest
// proposal, and the mail that tells the application one is waiting.
#include <cstdint>
#include <mutex>

// Posted to the application thread when a proposal was put in the box.
constexpr int32_t MAIL_SPEC_OPTIMISED = 2413;

struct HSpecOptimiseProposal {
  // The spectrum had no quiet bin (flow or noise everywhere): no scale.
  uint8_t noQuietBin = 0;
  // Scale and base line come from the flow's edges.
  uint8_t fromEdges = 0;
  // The proposed scale in thousandths of the scale value it was worked out
  // for (1000: keep it), and the base-line bin 0..255 for it.
  float scale = 0;
  int32_t baseLine = 0;
  // The proposed gain, never below 0.
  int32_t gain = 0;
  // The flow lies nearer the upper edge.
  uint8_t upperSide = 0;
  // No bin of the mean spectrum stands above the signal threshold: there is
  // no flow in the gate, and nothing should change.
  uint8_t noFlow = 0;
};

class HSpecOptimiseBox {
 public:
  static HSpecOptimiseBox& GetInstance();
  // Replaces what is waiting.
  void Put(const HSpecOptimiseProposal& proposal);
  // The waiting proposal, which leaves the box; false when there is none.
  bool Take(HSpecOptimiseProposal& proposal);
  void Clear();

 private:
  std::mutex m_lock;
  bool m_full = false;
  HSpecOptimiseProposal m_proposal;
};
