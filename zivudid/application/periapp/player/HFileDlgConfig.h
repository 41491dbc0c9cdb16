#pragma once
// The options that start-up gives every file dialog: the folder they start
// in, whether the disk manager opens files, the drives they hide and the
// unlock password that shows the hidden drives in one open dialog. The
// password is kept only in its salted slow-hash form and compared in
// constant time.
#include <cstdint>
#include <string>

// The mask buffer: at most 26 letters and the terminator.
constexpr size_t MAX_DRV_MASK_LEN = 27;

class HFileDlgConfig {
 public:
  static constexpr size_t kMaxMaskLength = MAX_DRV_MASK_LEN - 1;
  static constexpr size_t kMaxFolderLength = 255;

  static HFileDlgConfig& Instance();

  // Sets the current and the default folder.
  void SetFileDlgOption(const char* folder);
  void SetDiskDlgOpenFile(int32_t flag) { m_openFile = flag ? 1 : 0; }
  // The hidden drive letters; a text longer than 26 letters is refused and
  // leaves no mask.
  bool SetFileDlgMaskDrv(const char* letters);
  // The stored form of the unlock password (as the account passwords are
  // stored); empty: no entry unlocks.
  void SetFileDlgPassword(const std::string& stored) { m_unlockHash = stored; }
  const std::string& GetFileDlgPassword() const { return m_unlockHash; }

  const std::string& GetCurrentFolder() const { return m_current; }
  const std::string& GetDefaultFolder() const { return m_default; }
  void ResetCurrentFolder() { m_current = m_default; }
  // The folder the drive choosers prefer until its drive goes.
  void SetCurrentFolder(const char* folder) { m_current = std::string(folder ? folder : "").substr(0, kMaxFolderLength); }
  int32_t GetDiskDlgOpenFile() const { return m_openFile; }
  const std::string& GetMask() const { return m_mask; }
  // Back to the state before start-up (tests).
  void Reset();

 private:
  HFileDlgConfig() = default;
  std::string m_current, m_default;
  int32_t m_openFile = 1;
  std::string m_mask;
  std::string m_unlockHash;
};
