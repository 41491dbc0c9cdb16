#pragma once
// Presenters put the composed frame on the host's screen. The display
// device's present (on the 10-ms timer thread) hands each frame over with
// Present; a window presenter shows it from the main thread in Pump. The
// headless presenter only keeps the frame, which can be saved as PNG.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "zivudid/framework/simulator/HRegion.h"
#include "zivudid/framework/simulator/HRemoteInput.h"
#include "zivudid/framework/simulator/HZeroedPixels.h"

class HPresenter {
 public:
  virtual ~HPresenter() = default;
  virtual const char* Name() const = 0;
  // Any thread: keeps a copy of the source rectangle of the frame.
  void Present(const uint32_t* pixels, int32_t pitch, const HRect& source);
  // A frame that stays where it was composed (a display device's back
  // buffer) is shown from there, without a copy. Its owner writes that buffer
  // only under the guard of LockFrame, ends each frame with PresentInPlace
  // (which lets the guard go), and when it lets the buffer go hands it over
  // with Withdraw: the presenter keeps it, and in it the last frame.
  // `changed` is the part of the buffer (in its own coordinates) written
  // since the last present: empty when nothing was, null when all may have
  // been. A window shows only that part anew.
  std::unique_lock<std::mutex> LockFrame() const { return std::unique_lock<std::mutex>(m_mutex); }
  void PresentInPlace(std::unique_lock<std::mutex>& guard, const uint32_t* pixels, int32_t pitch,
                      const HRect& source, const HRect* changed = nullptr);
  void Withdraw(HZeroedPixels buffer, size_t pixelCount);
  // The last presented frame; false before the first.
  bool CopyFrame(std::vector<uint32_t>& out, int32_t& width, int32_t& height) const;
  uint64_t FrameCount() const;
  // Main thread: handles window events for at most waitMs and shows a new
  // frame; false once the user asked to close.
  virtual bool Pump(int32_t waitMs) = 0;
  // Asks the window to go to the task bar; from any thread. A presenter
  // without a window has nothing to minimise.
  virtual void RequestMinimize() {}
  // Asks the window to step aside for another program, or to come back to
  // the front; from any thread. Nothing to do without a window.
  virtual void RequestHidden(bool) {}
  // Asks the window to take every key, the desktop's own combinations
  // among them (true), or to let those go to the desktop again; from any
  // thread. Nothing to do without a window.
  virtual void RequestKeyboardGrab(bool) {}
  // Writes the last frame as a PNG file at a host path; false on failure.
  bool SaveFramePng(const std::string& hostPath) const;
  // A remote viewer's key or pointer, from any thread: the main window's
  // pump takes it (TakeRemoteInput) and hands it on as the window's own
  // input. False when the queue is full and the record was dropped.
  bool PostRemoteInput(const HRemoteInputRecord& record);
  std::vector<HRemoteInputRecord> TakeRemoteInput() { return m_remoteInput.Take(); }

 protected:
  // After a present that changed what is shown (not after one that only
  // repeated the last frame).
  virtual void OnFramePresented() {}
  // After a remote viewer's record was queued: a window that waits for its
  // events wakes to take it.
  virtual void OnRemoteInput() {}
  // The part of the frame (in frame coordinates) changed by the presents
  // since the last call, which forgets it; under m_mutex.
  HRect TakeChanged();
  // The first pixel of the last frame and its pitch in pixels (null before
  // the first); under m_mutex.
  const uint32_t* FramePixels(int32_t& pitch) const;

  mutable std::mutex m_mutex;
  std::vector<uint32_t> m_frame;  // the copy, when the frame is not in place
  const uint32_t* m_inPlace = nullptr;
  HZeroedPixels m_kept;  // a withdrawn buffer the frame is still shown from
  int32_t m_inPlacePitch = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  uint64_t m_frames = 0;

 private:
  // Joins a present's changed part (in buffer coordinates, null: all) into
  // the pending one; true when it holds any pixel. Under m_mutex.
  bool NoteChanged(const uint32_t* first, int32_t pitch, const HRect& source, const HRect* changed);
  HRect m_changed;  // in frame coordinates
  const uint32_t* m_lastFirst = nullptr;
  int32_t m_lastPitch = 0;
  HRect m_lastSource;
  HRemoteInputQueue m_remoteInput;
};

class HHeadlessPresenter : public HPresenter {
 public:
  const char* Name() const override { return "headless"; }
  bool Pump(int32_t waitMs) override { return true; }
};

// Writes 0x00RRGGBB pixels as an 8-bit RGB PNG, through a temporary file
// renamed over the target.
bool WritePngFile(const std::string& hostPath, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch);
// Reads an 8-bit RGB or RGBA PNG into 0x00RRGGBB pixels; false on failure.
bool ReadPngFile(const std::string& hostPath, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height);

// The presenter chosen by HALCYRA_DISPLAY (sdl or headless); without it a
// window when the host has a display, else headless. Owned by the caller.
HPresenter* CreatePresenter(const char* title, int32_t width, int32_t height);
