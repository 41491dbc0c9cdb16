#pragma once
// A frozen cine leaves frame by frame: the exporter steps the cine player
// (by mail to the imaging chief), lets the capture grab the screen area for
// each step and hands every picture to a storage export; the AVI export
// writes them to an AVI file. Application thread only; the mails are
// synchronous sends.
#include <cstdint>
#include <memory>
#include <string>

#include "src/kernel/HObject.h"
#include "zivudid/application/periapp/media/HAviFile.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HRegion.h"

class HStorageExport {
 public:
  virtual ~HStorageExport() = default;
  virtual bool Prepare(const int32_t* /*cineFramesPerSecond*/) { return true; }
  virtual bool Open(int32_t width, int32_t height, int32_t frames, int32_t framesPerSecond, int32_t, int32_t,
                    const HFourCC& code) = 0;
  virtual bool WriteFrame(const HImage& image) = 0;
  virtual bool Finish() = 0;
  virtual int32_t GetError() const { return 0; }
};

class HAviExport : public HStorageExport {
 public:
  explicit HAviExport(const char* path) : m_path(path ? path : "") {}
  bool Open(int32_t width, int32_t height, int32_t frames, int32_t framesPerSecond, int32_t, int32_t,
            const HFourCC& code) override;
  bool WriteFrame(const HImage& image) override;
  bool Finish() override;
  int32_t GetError() const override { return m_file ? m_file->GetError() : 0; }

 private:
  std::string m_path;
  std::unique_ptr<HAviFile> m_file;
};

// Grabs the screen as the user sees it: the drawn screen, with the imaging
// layers beneath showing through where it is transparent, less the overlays
// that do not belong in a capture (the progress bar among them).
class HImageCapture {
 public:
  static constexpr int32_t kScreenWidth = 1368, kScreenHeight = 768;
  // Overlay kinds a capture always leaves out.
  static constexpr int32_t kHiddenKind = 15;
  static constexpr int32_t kHiddenChild = 20;

  HImageCapture(HObject* owner, const HRect* rect);
  virtual ~HImageCapture();
  HImageCapture(const HImageCapture&) = delete;
  HImageCapture& operator=(const HImageCapture&) = delete;

  void Prepare();
  HImage* Capture(int32_t mode);
  void Release();
  HImage* CaptureRegion(const HRect& rect);
  HImage* CaptureScreen(int32_t mode);
  const HRect& GetRect() const { return m_rect; }

 protected:
  // The whole display composed from its top, without the drawn tree.
  virtual void ComposeDisplay(uint32_t* pixels);

 private:
  // The whole screen as drawn now, 1368 x 768.
  bool DrawScreen(std::unique_ptr<HImage>& into, int32_t mode);

  std::unique_ptr<HImage> m_captured;
  std::unique_ptr<HImage> m_fullScreen;
  std::unique_ptr<HImage> m_region;
  HRect m_rect;
  HObject* m_owner;
};

// Cine stepping for one run: how many cine frames each written frame moves
// on, at which rate the file plays, how many frames it holds.
struct HCineSteps {
  static constexpr int32_t kMaxOutputRate = 35;
  int32_t current = 1;
  int32_t outputFrames = 0;
  int32_t frameCount = 0;
  int32_t savedPosition = 0;
  double step = 1.0;
  double fraction = 0.0;
  int32_t integerStep = 1;
  double accumulator = 0.0;
  int32_t outputRate = kMaxOutputRate;
  int32_t cineRate = 0;
  bool limit = false;
  // From the frame count and the duration in milliseconds; false for an
  // empty cine or a duration that is not positive.
  bool Plan(int32_t frames, int32_t durationMs, bool limitRate);
  // The next advance in whole frames, with the fractions carried.
  int32_t NextIntegerStep();
};

class HCineExporter {
 public:
  HCineExporter(HImageCapture* capture, HStorageExport* storage) : m_capture(capture), m_storage(storage) {}
  bool Run(bool limit, int32_t captureMode);
  const HCineSteps& GetSteps() const { return m_steps; }
  int32_t GetFramesWritten() const { return m_written; }

 private:
  bool SetUp(HObject& sender, bool limit);
  bool Advance(HObject& sender);
  bool ExportFrames(HObject& sender, int32_t captureMode);
  bool CaptureAndWrite(HObject& sender, int32_t captureMode);

  HImageCapture* m_capture;
  HStorageExport* m_storage;
  HCineSteps m_steps;
  int32_t m_written = 0;
};
