#pragma once
// Which kind of own file the imaging system shows for review, for the
// parts that behave differently then (savers, cinema states, display
// modes): kind 0 none (live or an ordinary freeze), 1 a single-frame file,
// 2 a cine file; and whether a load is running. One per process.
#include <atomic>
#include <cstdint>

class HReviewFileState {
 public:
  static constexpr int16_t kNone = 0, kSingleFrame = 1, kCine = 2;
  bool IsReviewing() const { return m_kind.load() != kNone; }
  bool IsKind1() const { return m_kind.load() == kSingleFrame; }
  bool IsKind2() const { return m_kind.load() == kCine; }
  int16_t GetKind() const { return m_kind.load(); }
  void SetKind(int16_t kind) { m_kind.store(kind); }
  uint8_t GetLoading() const { return m_loading.load(); }
  void SetLoading(uint8_t loading) { m_loading.store(loading); }

 private:
  std::atomic<int16_t> m_kind{kNone};
  std::atomic<uint8_t> m_loading{0};
};

HReviewFileState& GetReviewFileState();
