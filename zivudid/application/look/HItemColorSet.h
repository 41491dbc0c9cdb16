#pragma once
// The row colours the item views share: gradients for selected, current and
// plain rows and the text colours that go with them, read once from the
// layout values and the dialog colour group.
#include <array>
#include <cstddef>
#include <cstdint>

class HPainter;

class HItemColorSet {
 public:
  enum Entry : int32_t { SELECTED_FOCUSED = 0, SELECTED_UNFOCUSED = 1, HIGHLIGHTED = 2, ODD_ROW = 3, PLAIN = 4 };
  struct Gradient {
    uint32_t begin, midUp, midDown, end;
  };

  // Built on first use.
  static const HItemColorSet& Instance();
  // Built again from the layout values and colour roles as they are now:
  // each start installs its own (the first program of a process kept its
  // set, frame colour and all, for every later one).
  static void Rebuild();
  // A set from the layout values and colour group 0 as they are now.
  static HItemColorSet Build();

  const Gradient& GetGradient(int32_t entry) const { return m_gradients[Clamp(entry)]; }
  uint32_t GetTextColor(int32_t entry) const { return m_texts[Clamp(entry)]; }
  uint32_t GetFrameColor() const { return m_frame; }

  // The entry's two bands over a row (right and bottom inclusive): the upper
  // band to the split row, the lower band from the row after it.
  void FillRow(HPainter& painter, int32_t entry, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
  // The same with the split row chosen by the caller.
  void FillBands(HPainter& painter, int32_t entry, int32_t x1, int32_t y1, int32_t x2, int32_t split,
                 int32_t y2) const;

 private:
  static size_t Clamp(int32_t entry) { return entry >= 0 && entry <= PLAIN ? static_cast<size_t>(entry) : size_t{PLAIN}; }
  std::array<Gradient, 5> m_gradients{};
  std::array<uint32_t, 5> m_texts{};
  uint32_t m_frame = 0;
};
