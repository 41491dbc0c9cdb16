#pragma once
// The drive chooser of every file-manager screen: "X:" entries for the
// mounted drives of the drive table that its mask does not hide. It follows
// drives coming and going and the optical drive being taken by an erase,
// choosing another drive when its own goes, and tells its dialog through
// the drives-changed child mail (data: the letter before, parameter: the
// letter now; 0 for none). The helpers below reconcile a dialog's folder
// with its chooser and reveal the hidden drives with the unlock password.
#include <cstdint>
#include <string>

#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HStockDialogs.h"

class HDrvComboBox : public HComboBox {
 public:
  static constexpr int32_t kDrivesChangedNotify = 64;
  static constexpr size_t kMaskBytes = 32;

  HDrvComboBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int16_t dropHeight,
               int32_t style, const char* mask, HCtrlAbstractFactory* factory = nullptr);
  ~HDrvComboBox() override;
  const char* GetClassName() const override { return "HDrvComboBox"; }
  void OnMail(HMessage& record) override;

  // Hides the letters (upper-cased); a current folder on a hidden drive goes
  // back to the default folder.
  void SetMask(const char* text);
  const char* GetMask() const { return m_mask; }
  bool IsMasked(char letter) const;
  // Lists the mounted drives anew and selects PickDrive's choice of the
  // current folder's drive; empty and disabled when there is none.
  virtual void Refill();
  // letters: 0-based drive indices (0 = A).
  virtual void OnDrivesChanged(bool insert, int32_t count, const uint8_t* letters);
  // "X:" of the given drive when it is offered, else of the current
  // folder's drive, else of the first other drive offered; empty for none.
  std::string PickDrive(const char* letter) const;
  // The selected entry's letter, 0 for none.
  char GetSelectedLetter() const;
  int16_t FindLetter(char letter) const;
  // The entry of a mounted drive the chooser's owner starts on, taking its
  // place in letter order when the list lacks it (the mask hides drives
  // from browsing, not from the owner's own path); -1 when not mounted.
  int16_t OfferDrive(char letter);

 private:
  bool IsOffered(char letter) const;
  void TellParent(char before);
  char m_mask[kMaskBytes] = {};
};

// The drive table's mounted test for one letter (either case).
bool IsDriveMounted(char letter);
// The translated text of a drive kind; null for kinds without one.
const char* GetDriveKindText(int32_t kind);
// At most 255 characters, trailing backslashes gone, the drive letter upper
// case.
std::string NormalizeFolderPath(const char* text);
// Reconciles the folder with the chooser: a folder on another mounted,
// offered drive selects that drive; a folder that is empty, names no folder
// or lies on a drive not offered becomes the selected entry's text. Answers
// the selected index.
int16_t SyncDriveSelection(HDrvComboBox* box, std::string& folder);
// Asks for the unlock password; when it is right the chooser offers every
// mounted drive (this chooser only). True when it unlocked.
bool UnlockMaskedDrives(HDrvComboBox* box);

// The masked password entry.
class HPWDDlg : public HInputDlg {
 public:
  static constexpr int32_t kId = 267;
  static constexpr uint16_t kMaxLength = 16;
  HPWDDlg();
  const char* GetClassName() const override { return "HPWDDlg"; }
  // Whether the dialog ended with OK and the entry matches the stored
  // (salted, slow-hash) password; an empty stored form matches nothing.
  bool CheckPassword(const std::string& stored);
};
