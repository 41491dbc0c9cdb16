#pragma once
// The viewer of DICOM files: a file the review asks for (mail
// 4496) shows there, a clip of several frames played by the animation
// player on the loop's tick, a single frame as a still picture; the review's
// end closes it. Saving a DICOM file (mail 31057, save) goes on to the DICOM
// manager, which the viewer tells of the file it shows: that file is what
// a save writes.
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/application/periapp/media/HAnimationPlayer.h"
#include "src/kernel/HObject.h"

class HDcmFile;
class HImage;

// The frames of an open DICOM file for the animation player; the file stays
// its viewer's.
class HDcmSource : public HAnimationSource {
 public:
  static constexpr int32_t kDefaultRate = 25;
  explicit HDcmSource(HDcmFile* file) : m_file(file) {}
  const char* GetClassName() const override { return "HDcmSource"; }
  int32_t GetFrameCount() override;
  int32_t GetFrameRate() override;
  int32_t GetWidth() override;
  int32_t GetHeight() override;
  int32_t GetBitsPerPixel() override;
  int32_t GetPosition() override { return m_position; }
  bool IsOpen() override { return m_open; }
  bool IsAtEnd() override { return m_position >= GetFrameCount(); }
  bool Open() override;
  void Close() override { m_open = false; }
  void Rewind() override { m_position = 0; }
  // A failed decode leaves the position where it was.
  bool ReadFrame(HDIB& dib) override;
  // Another file, without a rewind.
  void SetFile(HDcmFile* file) { m_file = file; }

 private:
  HDcmFile* m_file;
  int32_t m_position = 0;
  bool m_open = false;
};

class HDcmView : public HObject {
 public:
  // Not 1360, which the touch screen's body-mark panel answers to: the two
  // would take each other's mails. The review finds the viewer by this id.
  static constexpr int32_t kId = 1359;
  explicit HDcmView(HObject* parent);
  ~HDcmView() override;
  const char* GetClassName() const override { return "HDcmView"; }
  void OnMail(HMessage& record) override;

  // Reads the file; false for none, or one without a frame to show.
  bool Open(const char* path);
  void Close();
  // The open file to the requester: played, or its one frame shown.
  bool Show(int32_t requester);
  bool SaveAsDicom(const char* path);
  HAnimationPlayer* GetPlayer() const { return m_player.get(); }
  const HImage* GetStill() const { return m_still.get(); }

 private:
  bool PlayCine(int32_t requester);
  bool ShowStill(int32_t requester);

  std::unique_ptr<HDcmFile> m_file;
  std::string m_path;  // of the open file
  std::unique_ptr<HAnimationPlayer> m_player;
  std::unique_ptr<HImage> m_still;
};
