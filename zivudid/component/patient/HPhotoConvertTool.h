#pragma once
// Converts one stored file for export: a picture into another picture
// type, an own still into a picture of its cover, an own cine into an AVI
// clip, and an own file into a DICOM file. One tool serves the process: the
// caller sets the overlay texts, area, date format and font, then converts;
// a failure leaves its code until the next failure sets another.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "zivudid/framework/commontool/HDateFormat.h"
#include "zivudid/framework/simulator/HRegion.h"

class HPictureOverlayFont;
struct HPatientQueryRecord;

// Draws onto one frame of a clip before it is written: screen pixels
// (0x00RRGGBB), rows top first without gaps.
using HClipFramePainter = std::function<void(uint32_t* pixels, int32_t width, int32_t height)>;
// Writes an own multi-frame file as an AVI clip at the target path, as the
// program shows the cine, each frame through the painter; false when it
// cannot. The application installs it (it replays the cine on the screen);
// without one, clips are not converted. Called on the send's worker thread.
using HSendToClipWriter = bool (*)(const std::string& source, const std::string& target,
                                   const HClipFramePainter& paint);
void SetSendToClipWriter(HSendToClipWriter writer);
HSendToClipWriter GetSendToClipWriter();

class HPhotoConvertTool {
 public:
  // The longest path, in bytes, the tool takes.
  static constexpr size_t kMaxPathBytes = 255;

  virtual ~HPhotoConvertTool();
  static HPhotoConvertTool& Instance();

  void SetDateFormat(const HDateFormat& format);
  void SetAnnotationTexts(const std::array<std::string, 4>& texts);
  void SetArea(const HRect& area);
  // The glyphs of the overlay block; none: no block.
  void SetOverlayFont(std::shared_ptr<HPictureOverlayFont> font);

  // True when the pair is one Convert converts: two picture types, an own
  // cine to AVI, or an own still to a picture type.
  static bool Converts(const std::string& destination, const std::string& source);

  // The target is replaced only once the whole file is written. Errors: 9
  // (no source), 6 (the still's cover cannot be read), 10 (a source that
  // cannot be read), 11 (not written), 12 (a path over kMaxPathBytes, or no
  // clip writer); a pair it does not convert fails with the code unchanged.
  bool Convert(const std::string& destination, const std::string& source);
  // Errors: 9 (no source), 12 (a path over kMaxPathBytes); a file that
  // cannot be written or put in place takes the code of its file error
  // (4 -> 8, 18 -> 1, 22 -> 3, 24 -> 9, 41 -> 13, else 6), one the DICOM
  // writer refuses the code of its error (2 -> 12, 16 -> 11, 36 -> 10,
  // else 6). Any other failure of the DICOM application leaves the code
  // and says why in error.
  bool ConvertToDicom(const HPatientQueryRecord& exam, const std::string& source, const std::string& destination,
                      std::string& error);
  int32_t GetLastError() const { return m_error.load(); }

 protected:
  HPhotoConvertTool() = default;

 private:
  struct Settings {
    std::array<std::string, 4> texts;
    HRect area;
    std::optional<HDateFormat> dateFormat;
    std::shared_ptr<HPictureOverlayFont> font;
  };
  bool Fail(int32_t code);
  bool ConvertPicture(const std::string& destination, const std::string& source);
  bool ConvertOwnStill(const std::string& destination, const std::string& source, const Settings& settings);
  bool ConvertOwnClip(const std::string& destination, const std::string& source, const Settings& settings);

  mutable std::mutex m_lock;
  Settings m_settings;
  std::atomic<int32_t> m_error{0};
};
