#pragma once
// The user in the registration dialog, on the keys: the animal's ID and its
// last name typed through the window's text input, then Ctrl+I.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "PcKeyboard.h"
#include "PointerClick.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/patient/HPatientInfoForm.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/widgets/HEditText.h"

// The user in the registration dialog's loop: a step is tried on each idle
// pass and is done when it answers true. One not done within its limit fails
// the case and cancels the dialog, so that the case never stays inside it.
class RegistrationUser : public HObject {
 public:
  using Step = std::function<bool(HPatientInfoInputDialog*)>;
  explicit RegistrationUser(std::vector<Step> steps) : HObject(nullptr, HObject::AutoId{}), m_steps(std::move(steps)) {
    SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  }
  ~RegistrationUser() override { UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    auto* d = dynamic_cast<HPatientInfoInputDialog*>(FindObjectById(HPatientInfoInputDialog::kObjectId));
    if (r.mailId != LOOP_MAIL_IDLE || !d || !d->IsRunning() || Done()) return;
    const auto now = std::chrono::steady_clock::now();
    if (m_timed != m_next) {
      m_timed = m_next;
      m_since = now;
    }
    if (m_steps[m_next](d)) {
      ++m_next;
    } else if (now - m_since > std::chrono::seconds(60)) {
      ADD_FAILURE() << "registration step " << m_next + 1 << " did not come about";
      m_next = m_steps.size();
      d->OnCancel();
    }
  }
  bool Done() const { return m_next == m_steps.size(); }

 private:
  std::vector<Step> m_steps;
  size_t m_next = 0, m_timed = SIZE_MAX;
  std::chrono::steady_clock::time_point m_since{};
};

// Clicks the ID field, types the ID, clicks Last Name, types the name (as
// a layout types it, or as the host's input method commits it), and once
// shown() agrees accepts with Ctrl+I.
inline std::vector<RegistrationUser::Step> TypedRegistrationSteps(std::string id, std::string name, bool composed,
                                                                  std::function<bool(HPatientInfoInputDialog*)> shown) {
  return {
      [](HPatientInfoInputDialog* d) {
        ClickOn(d->GetForm().animalId);
        return true;
      },
      [id](HPatientInfoInputDialog* d) {
        if (!d->GetForm().animalId->IsFocused()) return false;
        TypeOnPcKeyboard(id);
        return true;
      },
      [id](HPatientInfoInputDialog* d) {
        if (d->GetForm().animalId->GetText() != id) return false;
        ClickOn(d->GetForm().lastName);
        return true;
      },
      [name, composed](HPatientInfoInputDialog* d) {
        if (!d->GetForm().lastName->IsFocused()) return false;
        composed ? TypeComposedText(name) : TypeLayoutText(name);
        return true;
      },
      [shown](HPatientInfoInputDialog* d) {
        if (!shown(d)) return false;
        WindowInputCapture().KeyDown(SDLK_i, 4, false, false);  // Ctrl+I: accept
        return true;
      },
  };
}
