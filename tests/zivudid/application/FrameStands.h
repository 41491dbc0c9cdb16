#pragma once
// Whether a dialog's area has stood still: the screen is composed on the
// display's tick, not in the loop's pass, and the live picture a dialog
// covers never stands still.
#include <cstdint>
#include <vector>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HObject.h"
#include "support/ImageArea.h"
#include "support/StillFrame.h"
#include "zivudid/framework/arch/HInputResManager.h"

// The pointer hides after three seconds without a move, on the wall clock:
// on a loaded machine a screen stood only after that, without the pointer its
// golden frame shows. A trackball step off and back brings it again where it
// was (the host's own pointer would hide it).
inline void KeepPointerShown() {
  auto* pointers = dynamic_cast<HMouseResManager*>(FindObjectById(MOUSE_MANAGER_ID));
  if (pointers && pointers->GetIdleTicks() > 200) {
    HObject trackball;
    for (int16_t dx : {1, -1})
      trackball.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, static_cast<intptr_t>(static_cast<uint16_t>(dx)));
  }
}

class LookStands {
 public:
  using Look = std::vector<uint32_t> (*)();
  explicit LookStands(Look look) : m_look(look) {}
  bool operator()() {
    KeepPointerShown();
    return m_still.Stands(m_look());
  }
  const std::vector<uint32_t>& Frame() const { return m_still.Frame(); }

 private:
  Look m_look;
  StillFrame m_still;
};

// The screen's main layer has stood still: a frozen picture is drawn again
// after a change by the 2-D thread in its own time, not by the loop's pass.
inline LookStands MainLayerStands() { return LookStands(&ScreenArea::Layer); }
