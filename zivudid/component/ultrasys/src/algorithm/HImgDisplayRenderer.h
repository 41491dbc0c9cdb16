#pragma once
// Draws the 8-bit B/colour pictures of the 2-D thread into the 32-bit
// display frame: the picture's zoom window, through the area's palette
// (gray levels and colour codes share its 256 entries), scaled onto the
// area's screen rectangle. The frame's owner installs it as the target.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "pal/HLock.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

// The frame the pictures go into. The renderer runs on the 2-D thread while
// the screen is composed on another one, so the owner lends its pixels for
// one rectangle at a time under its own lock and learns what changed.
class HImgDisplayTarget {
 public:
  virtual ~HImgDisplayTarget() = default;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  // The pixel at the rectangle's top left, with the row pitch in pixels;
  // null when the frame cannot be had now (then Unlock is not called).
  virtual uint32_t* Lock(const HViewRect& rect, int32_t* pitch) = 0;
  virtual void Unlock(const HViewRect& rect) = 0;
  // How many times the frame's pixels were written so far, asked while it
  // is lent; 0 when the frame cannot tell (every picture is then drawn
  // whole).
  virtual uint64_t WritesSoFar() const { return 0; }
  // Unlock, told that row rect.top + i changed only in [left[i], right[i])
  // (nothing when left[i] >= right[i]); what WritesSoFar says right after.
  virtual uint64_t UnlockRows(const HViewRect& rect, const int32_t* left, const int32_t* right) {
    (void)left;
    (void)right;
    Unlock(rect);
    return 0;
  }
};

class HImgDisplayRenderer {
 public:
  static HImgDisplayRenderer* GetInstance();

  // The frame drawn into (width x height pixels, rows of width); null draws
  // nothing. The caller keeps the pixels alive until it sets another.
  void SetTarget(uint32_t* pixels, int32_t width, int32_t height);
  // A frame with a lock of its own (not owned); null draws nothing. Once
  // this returns, no picture is being drawn into the previous target.
  void SetTarget(HImgDisplayTarget* target);
  // Whether a frame is lent to draw into now.
  bool HasTarget();
  // Runs draw, the caller's own way to the screen, while no frame is lent;
  // false, drawing nothing, when one is. Lending a frame waits for such a
  // drawing, so what it left can be cleared from the lent frame at once.
  template <class Draw>
  bool DrawWithoutTarget(Draw draw) {
    HOperationSystem::HLockGuard guard(m_lock);
    if (m_target) return false;
    draw();
    return true;
  }
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  bool IsEnabled() const { return m_enabled; }

  // picture holds 480 rows of pitch bytes. The zoom window is cut to the
  // picture and the screen rectangle to the frame; each screen pixel takes
  // the nearest picture pixel, mirrored left to right (flipH) or top to
  // bottom (flipV) within the window, then turned by quarterTurns (a
  // quarter clockwise on the screen each) about the window's middle at the
  // same scale: what a turn takes beyond the window is cut, what it leaves
  // empty is the palette's first colour. The factor and mode values are the
  // display's options that this renderer does not use yet.
  void Render(const uint8_t* picture, const HViewRect& zoom, const HViewRect& screen, const uint32_t* palette,
              int32_t pitch, bool flipH, bool flipV, float factor, bool mMode, bool area4, int32_t quarterTurns = 0);
  // A picture already in colour (rows of rowLength pixels) onto the screen
  // rectangle, cut to the frame (the wide view's views).
  void Blit(const uint32_t* pixels, const HViewRect& screen, int32_t rowLength);
  // Blackens the pixels of rect that lie outside keep (both cut to the
  // frame): where a picture was before its window moved.
  void Clear(const HViewRect& rect, const HViewRect& keep);
  // Pictures drawn so far.
  int64_t RenderedCount() const { return m_rendered; }
  // What the frame holds now, read into out (rows of width pixels, as much
  // of width x height as the frame has; the rest left as it is); false,
  // reading nothing, without a frame to lend.
  bool CopyFrame(uint32_t* out, int32_t width, int32_t height);

 private:
  // The window a quarter turned (clockwise on the screen, or the other way)
  // into the drawn part of the locked frame.
  static void DrawQuarterTurned(const uint8_t* picture, int32_t pitch, const uint32_t* palette, const HViewRect& screen,
                                const HViewRect& drawn, const HViewRect& zoom, bool flipH, bool flipV, bool clockwise,
                                uint32_t* pixels, int32_t framePitch);
  // Plain memory lent by a caller that needs no lock of its own.
  class MemoryTarget : public HImgDisplayTarget {
   public:
    int32_t Width() const override { return width; }
    int32_t Height() const override { return height; }
    uint32_t* Lock(const HViewRect& rect, int32_t* pitch) override {
      *pitch = width;
      return pixels + static_cast<size_t>(rect.top) * width + rect.left;
    }
    void Unlock(const HViewRect&) override {}
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
  };

  HImgDisplayRenderer() = default;
  // Runs fill(pixels, pitch, cut) on the part of rect that lies on the lent
  // frame, under the lock; false when nothing of it could be had.
  template <class Fill>
  bool Lend(const HViewRect& rect, Fill fill);
  HOperationSystem::HLock m_lock;
  MemoryTarget m_memory;
  HImgDisplayTarget* m_target = nullptr;
  std::atomic<bool> m_enabled{true};
  std::atomic<int64_t> m_rendered{0};
  std::vector<int32_t> m_columns;  // the picture column of each drawn one; under m_lock
  // What the frame holds from the pictures drawn before, so that a picture
  // redraws only what can have changed: the live fan changes every frame,
  // while the black around it (picture bytes 0, drawn as the palette's
  // first colour) stays. For each frame row, the stretch outside which the
  // last picture drawn there left only that colour (`m_left`, `m_right`),
  // good while the frame's write count is the one the last drawing left
  // (nobody else wrote it), the same frame, the same columns drawn and the
  // same first colour; under m_lock.
  std::vector<int32_t> m_left, m_right, m_changedLeft, m_changedRight;
  std::vector<uint8_t> m_rowKnown;
  const HImgDisplayTarget* m_knownTarget = nullptr;
  uint64_t m_knownWrites = 0;
  int32_t m_knownFrom = 0, m_knownTo = 0;
  uint32_t m_knownColour = 0;
  // The gray levels of the last palette drawn through, when it was all grays;
  // under m_lock.
  std::array<uint8_t, 256> m_gray{};
};
