#pragma once
// Answers the result server's request (published mail 2065, its data the
// request's tag) on the application thread: a snapshot of the groups the
// measurement's result window holds, which the server owns from then on.
// Without a result window the snapshot is empty.
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/application/shellbase/HResultServer.h"

class HResultWindow;

// The shown values of the window's groups, each group labelled by its first
// value's label.
std::unique_ptr<HResultSnapshot> MakeResultSnapshot(const HResultWindow* window);

class HResultRequestAnswer : public HObject {
 public:
  explicit HResultRequestAnswer(HObject* parent);
  ~HResultRequestAnswer() override;
  const char* GetClassName() const override { return "HResultRequestAnswer"; }
  void OnMail(HMessage& record) override;
};
