#pragma once
// Picture files: one class per format (BMP, JPEG, TIFF, PNG, GIF), each
// holding one picture and the pixel buffer behind it, chosen by extension;
// and the registry of image factories that load a file by its type code.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "src/kernel/HResManager.h"

// Error codes set by the picture files themselves (others are the file layer's).
enum HPhotoFileError : int32_t {
  PHOTO_ERR_NO_LOAD_PATH = 1,
  // A file that holds no picture of a kind the reader shows.
  PHOTO_ERR_NOT_SUPPORTED = 4,
  PHOTO_ERR_NO_SAVE_PATH = 18,
  PHOTO_ERR_NO_SPACE = 22,
};

class HPhotoFileNotify {
 public:
  virtual ~HPhotoFileNotify() = default;
  virtual void Begin(int32_t total) = 0;
  virtual void Step(int32_t value) = 0;
  virtual void End() = 0;
};

class HPhotoFileNullNotify : public HPhotoFileNotify {
 public:
  void Begin(int32_t) override {}
  void Step(int32_t) override {}
  void End() override {}
};

// Progress to the progress-bar manager (object 21).
class HPhotoFileProgressNotify : public HPhotoFileNotify {
 public:
  static constexpr int32_t kProgressBarId = PROGRESS_BAR_MANAGER_ID;
  void Begin(int32_t total) override { m_sender.SendMail(kProgressBarId, RES_MAIL_APPLY, 0, total); }
  void Step(int32_t value) override { m_sender.SendMail(kProgressBarId, PROGRESS_MAIL_STEP, static_cast<uint16_t>(value), 0); }
  void End() override { m_sender.SendMail(kProgressBarId, RES_MAIL_RELEASE, 0, 0); }

 private:
  HObject m_sender;
};

// Byte buffer of encoded file data.
using HPhotoBuffer = std::vector<uint8_t>;

class HPhotoFile {
 public:
  HPhotoFile();
  virtual ~HPhotoFile();
  HPhotoFile(const HPhotoFile&) = delete;
  HPhotoFile& operator=(const HPhotoFile&) = delete;

  virtual bool Save(const char* path);
  virtual bool Load(const char* path);
  virtual bool Encode(HPhotoBuffer& buffer) = 0;
  virtual bool Decode(HPhotoBuffer& buffer) = 0;
  virtual bool ReadFile(const char* path, HPhotoBuffer& buffer) = 0;
  virtual bool WriteFile(const char* path, HPhotoBuffer& buffer) = 0;

  // The picture's description with the file object's pixel pointer.
  void GetDib(HDIB& out) const;
  bool SetDib(const HDIB& picture);
  bool SetPixels(int32_t width, int32_t height, int32_t bits, const uint8_t* data);
  void SetNotify(HPhotoFileNotify* notify) { m_notify = notify ? notify : &m_nullNotify; }
  int32_t GetErrorCode() const { return m_errorCode; }
  void SetErrorCode(int32_t code) { m_errorCode = code; }
  const char* GetErrorText() const;
  // The held picture encoded into memory by the format's encoder; false
  // for a picture without pixels. (Two names for the one step: the image
  // list's and the report export's.)
  bool SaveToMemory(HPhotoBuffer& buffer);
  bool EncodeToBuffer(HPhotoBuffer& buffer) { return SaveToMemory(buffer); }
  bool DecodeFromMemory(const uint8_t* data, uint32_t length);
  bool CheckDiskSpace(const char* path, int64_t bytes);

 protected:
  // The pixel buffer holds at least size bytes afterwards (false when it cannot).
  bool ReservePixels(int64_t size);
  int64_t PictureSize() const { return m_dib.ImageSize(); }
  // Writes bytes to path through a temporary file that replaces it only when
  // complete; a failure records the file layer's code and leaves no file.
  // openFailCode: the code for a file that cannot be created (-1: the file layer's).
  bool WriteWhole(const char* path, const uint8_t* data, int64_t size, bool chunkProgress, int32_t openFailCode = -1);
  bool ReadWhole(const char* path, HPhotoBuffer& buffer);

  HDIB m_dib;
  int32_t m_errorCode = 0;
  HLargeBuffer m_pixels;
  int64_t m_pixelCapacity = 0;
  HPhotoFileNotify* m_notify;
  HPhotoFileNullNotify m_nullNotify;
};

class HBmpFile : public HPhotoFile {
 public:
  static constexpr int32_t kChunk = 61440;
  static constexpr int32_t kHeaderSize = 1078;

  bool Encode(HPhotoBuffer& buffer) override;
  bool Decode(HPhotoBuffer& buffer) override;
  bool ReadFile(const char* path, HPhotoBuffer& buffer) override;
  bool WriteFile(const char* path, HPhotoBuffer& buffer) override;
  bool FirstPaletteEntryBlack() const { return m_firstBlack; }

 private:
  uint8_t m_info[40] = {};
  bool m_firstBlack = false;
};

// Process-wide JPEG quality level (1: 100, 2: 80, other: 70); 0 until set.
void SetJpegQualityLevel(int32_t level);
int32_t GetJpegQualityLevel();

class HJpgFile : public HPhotoFile {
 public:
  static constexpr int32_t kMaxWidth = 1368;
  static constexpr int32_t kMaxHeight = 768;

  HJpgFile();
  bool Encode(HPhotoBuffer& buffer) override;
  bool Decode(HPhotoBuffer& buffer) override;
  bool ReadFile(const char* path, HPhotoBuffer& buffer) override;
  bool WriteFile(const char* path, HPhotoBuffer& buffer) override;
  void SetQuality(int32_t quality) { m_quality = quality; }
  int32_t GetQuality() const { return m_quality; }
  uint32_t GetCompressedLength() const { return m_compressedLength; }

 protected:
  friend class HPhotoFile;
  uint32_t m_compressedLength = 0;
  int32_t m_quality;
};

// In-memory coding only (thumbnails).
class HJpgFileInRam : public HJpgFile {
 public:
  ~HJpgFileInRam() override = default;
};

class HTiffFile : public HPhotoFile {
 public:
  bool Encode(HPhotoBuffer& buffer) override;
  bool Decode(HPhotoBuffer& buffer) override;
  bool ReadFile(const char* path, HPhotoBuffer& buffer) override;
  bool WriteFile(const char* path, HPhotoBuffer& buffer) override;

 private:
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  uint16_t m_bitsPerSample = 8;
  uint16_t m_samplesPerPixel = 3;
};

class HPngFile : public HPhotoFile {
 public:
  bool Encode(HPhotoBuffer& buffer) override;
  bool Decode(HPhotoBuffer& buffer) override;
  bool ReadFile(const char* path, HPhotoBuffer& buffer) override;
  bool WriteFile(const char* path, HPhotoBuffer& buffer) override;
  uint8_t GetChannels() const { return m_channels; }
  const std::vector<uint8_t>& GetAlpha() const { return m_alpha; }

 private:
  uint8_t m_channels = 0;
  std::vector<uint8_t> m_alpha;
};

// A decoded GIF: the logical screen, the frames' places in the file and the
// palette and index buffer of the current frame.
struct HGifImage;

class HGifFile : public HPhotoFile {
 public:
  HGifFile();
  ~HGifFile() override;
  bool Encode(HPhotoBuffer& buffer) override;
  bool Decode(HPhotoBuffer& buffer) override;
  bool ReadFile(const char* path, HPhotoBuffer& buffer) override;
  bool WriteFile(const char* path, HPhotoBuffer& buffer) override;
  int32_t ShowNextFrame();
  int32_t GetFrameCount() const;
  int32_t GetTransparentIndex() const;
  const std::vector<uint8_t>& GetIndices() const;

 private:
  bool RenderFrame(int32_t frame, HPhotoBuffer& buffer);

  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_indexWidth = 0;
  int32_t m_indexHeight = 0;
  std::unique_ptr<HGifImage> m_gif;
};

// The file object for a path's extension (BMP, JPG, JPEG, TIF, PNG, GIF), none otherwise.
HPhotoFile* CreatePhotoFileByExtension(const char* path);

// --- image factories ---

class HAbstractImageFactory {
 public:
  virtual bool Load(const char* path, HDIB& picture, HLargeBuffer& pixels) = 0;
  virtual const char* GetName() = 0;
  virtual ~HAbstractImageFactory() = default;
};

class HPhotoImageFactory : public HAbstractImageFactory {
 public:
  bool Load(const char* path, HDIB& picture, HLargeBuffer& pixels) override;
  const char* GetName() override { return "UPhotoImage"; }
};

struct ImageFuncMap {
  int32_t type;
  std::unique_ptr<HAbstractImageFactory> factory;
};

class HImageFactoryRegistry {
 public:
  void Register(int32_t type, HAbstractImageFactory* factory);
  void Clear() { m_maps.clear(); }
  HAbstractImageFactory* Find(int32_t type) const;
  size_t Count() const { return m_maps.size(); }

 private:
  std::vector<ImageFuncMap> m_maps;
};

HImageFactoryRegistry& GetImageFactoryRegistry();
int32_t FileTypeOfPath(const char* path);
bool LoadImage(const char* path, HDIB& picture, HLargeBuffer& pixels);
