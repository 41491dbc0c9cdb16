#pragma once
// Stands in for the program's message boxes: keeps what was shown, as
// "caption: text".
#include <string>
#include <vector>

#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"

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
