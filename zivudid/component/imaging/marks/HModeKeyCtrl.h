#pragma once
// The mode keys' controller (object 3804). The B and Update keys publish
// their mails; this controller hears them through the chief controller and
// lets the cursor over the B picture answer first: an Update key the cursor
// does not take goes to the display modes (it swaps the active side of a
// B + spectrum display, which starts the spectrum), the B key reaches the
// cursor and then the colour controller, which returns to plain B. Either
// key can be blocked by its function item while a screen wants it ignored.
// The other mode keys go to the cursor (or, for colour, the colour
// controller), except where the volume channels in use leave no room for
// them; the tissue key needs a probe that allows CW.
#include <array>
#include <cstdint>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/image/HColorModeCtrl.h"

class HModeKeyCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = 3804;
  static constexpr int32_t kBlockMail = 25248;
  static constexpr int32_t kUpdateKey = UPDATE_MODE_KEY_MAIL, kBKey = HColorModeCtrl::kBKey;
  static constexpr int32_t kUpdateItem = 53251, kBItem = 53280;
  static constexpr int32_t kMKey = 25040, kPwKey = 25042, kColourKey = HColorModeCtrl::kColourKey;
  // The frozen contrast picture turned to its time-intensity review and
  // back: the "TIC" tab of the soft-key bar, handed to the display modes.
  static constexpr int32_t kTicReviewMail = 24968, kTicReviewItem = 53513;
  // The service trigger that dumps the front end's FPGA memory to a file.
  static constexpr int32_t kMemoryDump = 25045;
  // The same number is the CW key where the cursor over the B picture takes
  // it: the key's function item goes there, not here.
  static constexpr int32_t kCwKey = kMemoryDump;
  // Only the phased array (probe type 2) sends CW.
  static constexpr uint8_t kCwProbeType = 2;
  // Its answer: 1 when every file was written; else 0 and this text on the
  // help bar.
  static constexpr const char* kDumpFailedText = "Dump failed.";

  explicit HModeKeyCtrl(HObject* parent, int32_t id = kObjectId);
  ~HModeKeyCtrl() override;
  const char* GetClassName() const override { return "HModeKeyCtrl"; }
  void OnMail(HMessage& record) override;

 private:
  struct Key {
    int32_t item;
    int32_t mail;
    bool blocked;
  };
  Key* Find(int32_t mail);
  intptr_t ToMarking(const HMessage& record);
  std::array<Key, 3> m_keys{{{0, kBlockMail, false}, {kUpdateItem, kUpdateKey, false}, {kBItem, kBKey, false}}};
};
