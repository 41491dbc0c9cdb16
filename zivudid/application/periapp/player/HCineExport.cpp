/*
 * Steps through the stored cine, captures the screen at each step and writes the pictures to an
 * AVI file. HCineSteps works out which frames to visit and at what rate the file plays,
 * HImageCapture makes the pictures, and HAviExport passes them to the file writer. HCineExporter
 * drives all three and reaches the cine, the screen and the progress bar by mail. Run borrows
 * shared things (cine position, mouse, screen exclusions, progress bar) and gives them back
 * whether or not the export succeeds.
 */
#include "zivudid/application/periapp/player/HCineExport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/imaging/cine/HCinemaState.h"
#include "zivudid/component/measure/results/HResultMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HScreen.h"

namespace {
constexpr int32_t kMouseManager = 13;
constexpr uint16_t kEveryTag = 0xFFFF;
constexpr size_t kScreenPixels = size_t(HImageCapture::kScreenWidth) * HImageCapture::kScreenHeight;

// Shared edges count as inside.
bool Within(const HRect& inner, const HRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The rectangle of a full-screen picture copied out.
std::unique_ptr<HImage> CopyOut(const HImage& screen, const HRect& r) {
  auto out = std::make_unique<HImage>(r.Width(), r.Height(), nullptr);
  const uint32_t* from = screen.GetPixels();
  uint32_t* to = out->GetPixels();
  if (!from || !to) return out;
  for (int32_t y = 0; y < r.Height(); ++y)
    std::copy_n(from + size_t(r.top + y) * size_t(screen.GetWidth()) + size_t(r.left), size_t(r.Width()),
                to + size_t(y) * size_t(r.Width()));
  return out;
}
}  // namespace

// ---------------------------------------------------------------- AVI export

bool HAviExport::Open(int32_t width, int32_t height, int32_t frames, int32_t framesPerSecond, int32_t a, int32_t b,
                      const HFourCC& code) {
  m_file = std::make_unique<HAviFile>(width, height, frames, framesPerSecond, a, b, code);
  if (!m_file->Open(m_path.c_str(), false)) return false;
  if (!m_file->WriteHeader()) {
    // Closed at once, so that the caller can delete or replace the file.
    m_file->Close();
    return false;
  }
  return true;
}

bool HAviExport::WriteFrame(const HImage& image) { return m_file && m_file->WriteFrame(image); }

bool HAviExport::Finish() {
  if (!m_file) return false;
  const bool finished = m_file->Finish();
  // Close runs even when Finish failed, which is why the two results are joined only afterwards.
  const bool closed = m_file->Close();
  return finished && closed;
}

// ---------------------------------------------------------------- capture

HImageCapture::HImageCapture(HObject* owner, const HRect* rect)
    : m_rect(rect ? *rect : HRect(0, 0, kScreenWidth, kScreenHeight)), m_owner(owner) {
  // Left and top are clamped first because they are the lower limits for right and bottom. A
  // rectangle outside the screen ends up empty, not negative.
  m_rect.left = std::clamp(m_rect.left, 0, kScreenWidth);
  m_rect.top = std::clamp(m_rect.top, 0, kScreenHeight);
  m_rect.right = std::clamp(m_rect.right, m_rect.left, kScreenWidth);
  m_rect.bottom = std::clamp(m_rect.bottom, m_rect.top, kScreenHeight);
}

HImageCapture::~HImageCapture() = default;

// Tells the screen which kinds of object to leave out of the picture. The list is a local vector
// passed by pointer, valid only until this method returns. Release must follow to lift the
// exclusions.
void HImageCapture::Prepare() {
  HObject sender;
  HObject& from = m_owner ? *m_owner : sender;
  std::vector<int32_t> hidden;
  // The child is excluded only when it lies wholly inside the captured rectangle.
  if (auto* child = dynamic_cast<HGraphObject*>(FindObjectById(kHiddenChild)); child && Within(child->GetRect(), m_rect))
    hidden.push_back(child->GetKind());
  hidden.push_back(kHiddenKind);
  from.SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_EXCLUSIONS, static_cast<uint16_t>(hidden.size()),
                reinterpret_cast<intptr_t>(hidden.data()));
  if (!m_captured) m_captured = std::make_unique<HImage>(m_rect.Width(), m_rect.Height(), nullptr);
}

void HImageCapture::Release() {
  HObject sender;
  HObject& from = m_owner ? *m_owner : sender;
  // A count of 0 clears the exclusions. This comes before the repaint mail, so that the hidden
  // objects can be drawn again.
  from.SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_EXCLUSIONS, 0, 0);
  // Pictures handed out by Capture and CaptureScreen are gone after this.
  m_captured.reset();
  m_fullScreen.reset();
  from.SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_REPAINT_TICK, 0, 0);
}

void HImageCapture::ComposeDisplay(uint32_t* pixels) {
  HDisplayDevice* display = GetDisplayDevice(0);
  // The buffer is sized for the fixed screen, so a display of another size is not composed and the
  // pixels stay as they were.
  if (display && display->IsInited() && display->GetWidth() == kScreenWidth && display->GetHeight() == kScreenHeight)
    display->ComposeScreen(pixels, kScreenWidth, nullptr);
}

bool HImageCapture::DrawScreen(std::unique_ptr<HImage>& into, int32_t mode) {
  HObject sender;
  HObject& from = m_owner ? *m_owner : sender;
  std::vector<uint32_t> pixels(kScreenPixels, 0);
  // Mode 0 draws the screen over the imaging; any other mode takes what the display composes.
  if (mode == 0)
    DrawScreenOverImaging(from, pixels.data(), kScreenWidth, kScreenHeight);
  else
    ComposeDisplay(pixels.data());
  into = std::make_unique<HImage>(kScreenWidth, kScreenHeight, pixels.data());
  return into->GetPixels() != nullptr;
}

HImage* HImageCapture::Capture(int32_t mode) {
  std::unique_ptr<HImage> screen;
  DrawScreen(screen, mode);
  // A full-screen rectangle takes the picture over without copying it. The capture keeps
  // ownership, and the returned pointer lasts until the next Capture or Release.
  if (m_rect.left == 0 && m_rect.top == 0 && m_rect.Width() == kScreenWidth && m_rect.Height() == kScreenHeight)
    m_captured = std::move(screen);
  else
    m_captured = CopyOut(*screen, m_rect);
  return m_captured.get();
}

HImage* HImageCapture::CaptureScreen(int32_t) {
  std::vector<uint32_t> pixels(kScreenPixels, 0);
  HDisplayDevice* display = GetDisplayDevice(0);
  if (display && display->IsInited() && display->GetWidth() == kScreenWidth && display->GetHeight() == kScreenHeight)
    display->CaptureScreen(false, pixels.data(), kScreenWidth, nullptr);
  m_fullScreen = std::make_unique<HImage>(kScreenWidth, kScreenHeight, pixels.data());
  return m_fullScreen.get();
}

HImage* HImageCapture::CaptureRegion(const HRect& rect) {
  HRect r(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, int32_t(kScreenWidth)),
          std::min(rect.bottom, int32_t(kScreenHeight)));
  // A rectangle right of the screen has its right edge cut below its left; raising it again gives
  // width 0.
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  // This also replaces the picture that an earlier CaptureScreen returned.
  m_region = CopyOut(*CaptureScreen(0), r);
  return m_region.get();
}

// ---------------------------------------------------------------- stepping

bool HCineSteps::Plan(int32_t frames, int32_t durationMs, bool limitRate) {
  if (frames <= 0 || durationMs <= 0) return false;
  frameCount = frames;
  limit = limitRate;
  // Rounded to the nearest, whereas outputRate below is cut down: 7 frames in 2000 ms without a
  // limit give a cineRate of 4 and an outputRate of 3.
  cineRate = static_cast<int32_t>(double(frames) * 1000.0 / double(durationMs) + 0.5);
  const double f = double(frames) / (double(durationMs) / 1000.0);
  // A cine faster than the limit is thinned out by stepping over frames, so it still plays at its
  // own speed.
  const double g = limitRate && f > kMaxOutputRate ? f / kMaxOutputRate : 1.0;
  if (std::fabs(step - g) > 0.01) step = g;
  integerStep = static_cast<int32_t>(step);
  // f / g is the output rate exactly; the rounding of the division must not
  // take a whole frame per second off it.
  outputRate = std::max(1, static_cast<int32_t>(f / g + 1e-9));
  fraction = accumulator = step - std::floor(step);
  // The 0.01 keeps a frame that rounding would lose. With 11 frames and a step of 2.5 this gives
  // 10 / 2.5 + 1 = 5 output frames; a single frame gives 1.
  outputFrames = static_cast<int32_t>(double(frames - 1) / step + 0.01) + 1;
  current = 1;
  return true;
}

// Spreads a fractional step over whole ones. With a step of 2.5 the accumulator starts at 0.5 and
// the strides are 2, 2, 3, 2, so the frames shown are 1, 3, 5, 8 and 10.
int32_t HCineSteps::NextIntegerStep() {
  accumulator += fraction;
  if (accumulator > 1.0) {
    accumulator -= 1.0;
    return static_cast<int32_t>(step) + 1;
  }
  return static_cast<int32_t>(step);
}

// ---------------------------------------------------------------- exporter

bool HCineExporter::SetUp(HObject& sender, bool limit) {
  m_steps = HCineSteps{};
  m_steps.savedPosition = static_cast<int32_t>(sender.SendMail(CHIEF_CTRL_ID, HCineMail::kCurrent, 0, 0));
  const auto frames = static_cast<int32_t>(sender.SendMail(CHIEF_CTRL_ID, HCineMail::kFrameCount, 0, 0));
  if (frames <= 0) return false;
  const auto duration = static_cast<int32_t>(sender.SendMail(CHIEF_CTRL_ID, HCineMail::kTotalTime, 0, 0));
  if (!m_steps.Plan(frames, duration, limit)) return false;
  // The cine is moved only after every check has passed, so a refused export leaves the position
  // alone.
  if (m_steps.savedPosition != 1) sender.SendMail(CHIEF_CTRL_ID, HCineMail::kFirst, 0, 0);
  return true;
}

bool HCineExporter::Advance(HObject& sender) {
  m_steps.current += m_steps.integerStep;
  // Past the last frame no mail is sent and the step counts as failed.
  bool ok = m_steps.current <= m_steps.frameCount &&
            sender.SendMail(CHIEF_CTRL_ID, HCineMail::kGoToFrame, 0, m_steps.current) != 0;
  m_steps.integerStep = m_steps.NextIntegerStep();
  return ok;
}

bool HCineExporter::CaptureAndWrite(HObject& sender, int32_t captureMode) {
  // Sent before the capture, so that the measurement layer can settle its layout before the
  // picture is taken.
  sender.SendMail(MEAS_LAYER_ID, RESULT_MAIL_RELAYOUT_PENDING, 0, 0);
  HImage* picture = m_capture->Capture(captureMode);
  if (!picture || !m_storage->WriteFrame(*picture)) return false;
  ++m_written;
  return true;
}

bool HCineExporter::ExportFrames(HObject& sender, int32_t captureMode) {
  const HRect& r = m_capture->GetRect();
  if (!m_storage->Prepare(&m_steps.cineRate) ||
      !m_storage->Open(r.Width(), r.Height(), m_steps.outputFrames, m_steps.outputRate, 0, 0, HFourCC("MJPG")))
    return false;
  // The first picture needs no step, since SetUp has put the cine on frame 1. The loop therefore
  // starts at 1.
  bool going = CaptureAndWrite(sender, captureMode);
  for (int32_t n = 1; going && n < m_steps.outputFrames; ++n) {
    const bool advanced = Advance(sender);
    const bool written = CaptureAndWrite(sender, captureMode);
    sender.SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_STEP, 1, 0);
    sender.SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_REPAINT_TICK, 0, 0);
    going = advanced && written;
  }
  // Finish refuses a file with fewer frames than it announced.
  return m_storage->Finish();
}

bool HCineExporter::Run(bool limit, int32_t captureMode) {
  if (!m_capture || !m_storage) return false;
  HObject sender;
  m_written = 0;
  if (!SetUp(sender, limit)) return false;
  HMouseResApplicant mouse(&sender, kMouseManager);
  mouse.Apply(true, true, 0, 2, false, nullptr, true, nullptr, 0);
  m_capture->Prepare();
  // The bar's range is the number of output frames, and each pass of the export loop moves it by
  // one.
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_APPLY, 0, m_steps.outputFrames);
  // The result is kept rather than returned at once, because the releases below must also follow a
  // failed export.
  const bool ok = ExportFrames(sender, captureMode);
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  m_capture->Release();
  // Puts the cine back on the frame the user was viewing.
  sender.SendMail(CHIEF_CTRL_ID, HCineMail::kGoToFrame, 0, m_steps.savedPosition);
  mouse.Release(kEveryTag);
  return ok;
}
