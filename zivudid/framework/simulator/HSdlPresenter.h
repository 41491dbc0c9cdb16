#pragma once
// The window presenter: an SDL2 window (scaled to its size, the system
// cursor hidden because the program draws its own) that shows each presented
// frame, and turns window events into input-ring records. Create, Pump and
// the destructor run on the main thread; Present may come from any thread.
#include <cstdint>

#include "zivudid/framework/simulator/HPresenter.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

class HSdlPresenter : public HPresenter {
 public:
  HSdlPresenter() = default;
  ~HSdlPresenter() override;
  // False when the host gives no window (no display, no SDL video).
  bool Create(const char* title, int32_t width, int32_t height);
  const char* Name() const override { return "sdl"; }
  bool Pump(int32_t waitMs) override;
  void RequestMinimize() override;
  void RequestHidden(bool hidden) override;
  void RequestKeyboardGrab(bool grab) override;
  // The frames shown in the window so far.
  uint64_t ShownCount() const { return m_shown; }
  // The minimise requests the window has carried out.
  uint32_t MinimizedCount() const { return m_minimized; }
  // Whether the window is on the screen (not stepped aside); main thread.
  bool IsWindowShown() const;
  // The texture uploads so far, and the part of the frame the last one
  // carried (main thread).
  uint64_t UploadCount() const { return m_uploads; }
  // SDL's name of the renderer the window draws with ("" before Create).
  const char* RendererName() const;
  HRect LastUpload() const { return m_lastUpload; }

 protected:
  void OnFramePresented() override;
  void OnRemoteInput() override;

 private:
  void ShowLatest();
  void PushOwnEvent(int32_t code);
  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  int32_t m_texWidth = 0, m_texHeight = 0;
  uint32_t m_frameEvent = 0;
  uint64_t m_shown = 0;
  uint32_t m_minimized = 0;
  uint64_t m_uploads = 0;
  HRect m_lastUpload;
  HRect m_textureBehind;  // written to the window, not yet to the texture
  bool m_redraw = false;  // the window must be drawn again though the frame is the same
  bool m_shownWhole = false;  // the window shows the whole texture as it was last drawn
  bool m_softwareRenderer = false;
  bool m_quit = false;
};

// Turns one SDL event into input-ring records (posted with PostInputEvent);
// true when the event asks the program to close. Positions arrive in frame
// coordinates (the renderer's logical size) and are held to the frame.
bool TranslateSdlEvent(const SDL_Event& event, int32_t frameWidth, int32_t frameHeight);
// Bit 0 Shift, bit 1 Alt, bit 2 Ctrl from SDL modifier flags.
uint8_t ModifierBitsFromSdl(uint32_t sdlMod);
// The modifier bits typed text carries, from those held: Shift alone says
// anything about composed text, and Ctrl (whose keys type nothing here)
// unless Alt is held with it, a layout's third level.
uint8_t TypedModifiers(uint8_t held);
