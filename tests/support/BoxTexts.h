#pragma once
// Stands in for the message boxes while it lives: the common dialog manager
// (made under the given parent when there is none) hands every box to it; it
// notes the texts and answers as told.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HCommonDlgManager.h"

class BoxTexts : public HCommonDlgPresenter {
 public:
  explicit BoxTexts(HObject* parent) {
    auto* manager = dynamic_cast<HCommonDlgManager*>(FindObjectById(COMMON_DLG_MANAGER_ID));
    if (!manager) manager = new HCommonDlgManager(parent);
    manager->SetPresenter(this);
  }
  ~BoxTexts() override {
    if (auto* manager = dynamic_cast<HCommonDlgManager*>(FindObjectById(COMMON_DLG_MANAGER_ID)))
      manager->SetPresenter(nullptr);
  }
  BoxTexts(const BoxTexts&) = delete;
  BoxTexts& operator=(const BoxTexts&) = delete;
  intptr_t ShowBox(Kind, const char*, const char*, const MUFBoxInfo& info) override {
    texts.push_back(info.GetText() ? info.GetText() : "");
    return answer;
  }
  std::vector<std::string> texts;
  intptr_t answer = 0x4001;
};
