#pragma once
// Clips played back on the screen. A source hands out the frames of one file
// one at a time; the player advances it on the loop's tick, fits each frame
// into its box and mails the picture to whoever asked for the playback (the
// mail is sent, so the picture is the player's and lives until the next).
#include <cstdint>
#include <memory>
#include <string>

#include "src/kernel/HObject.h"

class HAviFile;
class HDIB;
class HImage;
struct HLargeBuffer;

// A source belongs to the player that plays it, not to the object tree.
class HAnimationSource : public HObject {
 public:
  HAnimationSource() : HObject(nullptr, HObject::AutoId{}) {}
  const char* GetClassName() const override { return "HAnimationSource"; }
  virtual int32_t GetFrameCount() = 0;
  virtual int32_t GetFrameRate() = 0;
  virtual int32_t GetWidth() = 0;
  virtual int32_t GetHeight() = 0;
  virtual int32_t GetBitsPerPixel() = 0;
  virtual int32_t GetPosition() = 0;
  virtual bool IsOpen() = 0;
  virtual bool IsAtEnd() = 0;
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual void Rewind() = 0;
  // The frame at the position into the DIB (of the source's size and
  // depth, with its pixels), then the next position; false when closed or
  // at the end.
  virtual bool ReadFrame(HDIB& dib) = 0;
  bool EnsureOpen() { return IsOpen() || Open(); }
  bool CloseIfOpen() {
    if (IsOpen()) Close();
    return true;
  }
};

class HAVISource : public HAnimationSource {
 public:
  explicit HAVISource(const char* path);
  ~HAVISource() override;
  const char* GetClassName() const override { return "HAVISource"; }
  int32_t GetFrameCount() override;
  int32_t GetFrameRate() override;
  int32_t GetWidth() override;
  int32_t GetHeight() override;
  int32_t GetBitsPerPixel() override;
  int32_t GetPosition() override { return m_position; }
  bool IsOpen() override { return m_open; }
  bool IsAtEnd() override { return m_position >= GetFrameCount(); }
  bool Open() override;
  void Close() override;
  void Rewind() override { m_position = 0; }
  bool ReadFrame(HDIB& dib) override;

 private:
  std::string m_path;
  std::unique_ptr<HAviFile> m_file;
  int32_t m_position = 0;
  bool m_open = false;
};

class HAnimationPlayer : public HObject {
 public:
  static constexpr int32_t kId = 1352;
  static constexpr int16_t kBoxWidth = 1368, kBoxHeight = 768;
  HAnimationPlayer(HObject* parent, int32_t id, int16_t boxWidth, int16_t boxHeight, int32_t receiverId,
                   int32_t mailId);
  ~HAnimationPlayer() override;
  const char* GetClassName() const override { return "HAnimationPlayer"; }
  void OnMail(HMessage& record) override;

  // Takes the source (the earlier one goes), opens it and shows its first
  // frame; false for a source that cannot be opened or is wider or taller
  // than the box allows.
  bool SetSource(HAnimationSource* source);
  bool IsOpen() const;
  // Pause or play; playing follows the loop's tick.
  bool SetPaused(bool pause);
  bool Stop();
  bool IsPlaying() const { return m_playing; }
  HAnimationSource* GetSource() const { return m_source.get(); }
  const HImage* GetFramePicture() const { return m_picture.get(); }

 private:
  bool ShowNextFrame();

  int16_t m_boxWidth, m_boxHeight;
  int32_t m_receiver, m_mail;
  std::unique_ptr<HAnimationSource> m_source;
  std::unique_ptr<HImage> m_picture;
  bool m_playing = false;
  int32_t m_interval = 0;  // ticks per frame: every tick shows the next one
  int32_t m_ticks = 0;
};

// The first frame of an AVI file as a still (thumbnails, review); false for
// anything that is not a readable clip.
bool ReadAviFirstFrame(const char* path, HDIB& picture, HLargeBuffer& pixels);
