#pragma once
// Stands in for the program's message boxes: keeps what was shown, as
// "caption: text".
#include <string>
#include <vector>

#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"

class MessageBoxes : public HInfoHandlerStrategy {
 public:
  void ShowMessage(const char* text, const char* caption) override {
    shown.push_back(std::string(caption) + ": " + text);
  }
  // Questions are kept apart from the boxes shown, each answered with
  // the answer set.
  bool Confirm(const char* text, const char* caption, const char*, const char*) override {
    questions.push_back(std::string(caption) + ": " + text);
    return answer;
  }
  // Error boxes, kept apart as well.
  void ShowError(const char* text) override { errors.push_back(text ? text : ""); }
  std::vector<std::string> shown;
  std::vector<std::string> questions;
  std::vector<std::string> errors;
  bool answer = true;
};

// Stands in for the program's process-wide boxes while it lives, so that a
// test of the whole program sees what they would show instead of waiting
// for a user. Stand-ins nest: the one before is put back.
class BoxStandIn : public MessageBoxes {
 public:
  BoxStandIn() : m_previous(GetInfoHandlerBox().SetStandIn(this)) {}
  ~BoxStandIn() override { GetInfoHandlerBox().SetStandIn(m_previous); }
  BoxStandIn(const BoxStandIn&) = delete;
  BoxStandIn& operator=(const BoxStandIn&) = delete;

 private:
  HInfoHandlerStrategy* m_previous;
};

// Stands in for the common-dialog manager's boxes (the calls that go to it
// straight from the application thread) and keeps them in the same lists:
// a whole-program test has no user to close the modal box they would open.
class DialogBoxStandIn : public HCommonDlgPresenter {
 public:
  explicit DialogBoxStandIn(MessageBoxes& into) : m_into(into) {}
  intptr_t ShowBox(Kind kind, const char*, const char* caption, const MUFBoxInfo& info) override {
    const std::string text = info.GetText() ? info.GetText() : "";
    if (kind == BOX_ERROR) {
      m_into.errors.push_back(text);
      return DLG_RESULT_OK;
    }
    const std::string shown = std::string(caption ? caption : "") + ": " + text;
    if (kind == BOX_WARNING) {
      m_into.shown.push_back(shown);
      return DLG_RESULT_OK;
    }
    m_into.questions.push_back(shown);
    return m_into.answer ? DLG_RESULT_OK : DLG_RESULT_CANCEL;
  }

 private:
  MessageBoxes& m_into;
};
