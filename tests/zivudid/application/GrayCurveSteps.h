#pragma once
// What the whole-program cases do inside the gray curve dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "UltraSys/ImagingTreeSupport.h"
#include "src/kernel/HLoopMails.h"
#include "support/ImageArea.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/application/colormap/HGrayCurveGraphs.h"
#include "zivudid/application/colormap/HGrayTransDlg.h"

// Pixels of a rectangle of the screen's main layer brighter than a dark
// gray.
inline int32_t BrightPixelsIn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const std::vector<uint32_t> layer = ScreenArea::Layer();
  int32_t bright = 0;
  for (int32_t y = std::max(top, 0); y < std::min(bottom, 768); ++y)
    for (int32_t x = std::max(left, 0); x < std::min(right, 1368); ++x)
      if ((layer[static_cast<size_t>(y) * 1368 + static_cast<size_t>(x)] & 0xFF) > 24) ++bright;
  return bright;
}

// The B picture beside a strip, as the engine places it.
inline int32_t BrightBesidePixels() {
  HViewRect b;
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    b = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  return BrightPixelsIn(b.left, b.top, b.right, b.bottom);
}

// Each point in turn as its handle reports a click on it, then its output
// typed as 0 into the Y edit.
inline void PullEveryPointToBlack(HGrayTransDlg& dialog) {
  for (int32_t i = 0; i < 9; ++i) {
    dialog.GetGraph()->OnGraspNotice(i, GRASP_GRABBED, 0);
    dialog.GetGraph()->OnGraspNotice(i, GRASP_RELEASED, 0);
    dialog.GetGraph()->SetSelectedY(0);
  }
}

// Runs steps one after the other at the idle passes of the program's loop
// while the dialog is open; a step that returns false is tried again at the
// next pass (for at most `patience` passes). A failed or stalled step
// cancels the dialog, so that the test never stays inside its loop.
class StepsWhileOpen : public HObject {
 public:
  using Step = std::function<bool()>;
  // patienceMs: how long one step may wait for its moment.
  StepsWhileOpen(HObject* parent, int32_t dialog, std::vector<Step> steps, int32_t patienceMs)
      : HObject(parent, HObject::AutoId{}), m_dialog(dialog), m_steps(std::move(steps)), m_patience(patienceMs) {
    for (int32_t mail : kMails) SubscribeMail(mail, ANY_SENDER);
  }
  ~StepsWhileOpen() override {
    for (int32_t mail : kMails) UnsubscribeMail(mail, ANY_SENDER);
  }
  void OnMail(HMessage&) override {
    auto* dialog = dynamic_cast<HBaseDialog*>(FindObjectById(m_dialog));
    if (!dialog || !dialog->IsRunning() || done == m_steps.size()) return;
    const auto now = std::chrono::steady_clock::now();
    if (!m_waiting) {
      m_waiting = true;
      m_since = now;
    }
    if (m_steps[done]()) {
      ++done;
      m_waiting = false;
    } else if (now - m_since > std::chrono::milliseconds(m_patience)) {
      ADD_FAILURE() << "step " << done << " never came true";
      done = m_steps.size();
    }
    if (::testing::Test::HasFailure() && dialog->IsRunning()) dialog->OnCancel();
  }
  size_t done = 0;

 private:
  static constexpr int32_t kMails[] = {LOOP_MAIL_IDLE, LOOP_MAIL_IDLE_TICKS, LOOP_MAIL_LONG_IDLE};
  int32_t m_dialog;
  std::vector<Step> m_steps;
  int32_t m_patience;
  bool m_waiting = false;
  std::chrono::steady_clock::time_point m_since;
};

// What a spectrum's curve dialog is seen by: the spectrum's lit pixels on
// the screen, the map the engine draws it through, and the lit pixels of
// the B picture beside it (none: not looked at).
struct HSpectrumLook {
  std::function<int32_t()> bright;
  std::function<const uint32_t*()> engineMap;
  std::function<int32_t()> beside;
};

// A spectrum's page key opens its own dialog over its own map; every point
// pulled to black darkens the spectrum (what the map does not draw, the
// sweep's edge and the base line, stays lit) and the engine's map, while
// the B picture beside keeps its tissue; Cancel gives the spectrum's record
// back. eventually pumps the program until its argument holds.
inline void ExpectSpectrumCurveDarkens(HObject* app, const HGrayCurveMode& mode, int32_t function,
                                       const HSpectrumLook& look,
                                       const std::function<bool(const std::function<bool()>&)>& eventually) {
  ASSERT_TRUE(eventually([&] { return look.bright() > 1000; })) << "no spectrum " << look.bright();
  const int32_t lit = look.bright();
  const HGrayCurveTarget target(mode);
  HGrayCurveTarget::Record before, black;
  ASSERT_TRUE(target.Read(before));
  int32_t besideBlack = -1;
  bool engineBlack = false;
  HGrayTransDlg* dialog = nullptr;
  StepsWhileOpen steps(
      app, mode.dialogId,
      {
          [&] {
            dialog = dynamic_cast<HGrayTransDlg*>(FindObjectById(mode.dialogId));
            if (!dialog || !dialog->IsInitialised()) return false;
            EXPECT_EQ(dialog->GetGraph()->GetMap(), std::vector<uint8_t>(before.curve.begin(), before.curve.end()));
            PullEveryPointToBlack(*dialog);
            return true;
          },
          [&] {
            if (look.bright() * 4 > lit) return false;
            EXPECT_TRUE(target.Read(black));
            const uint32_t* map = look.engineMap();
            engineBlack = map && std::all_of(map, map + 256, [](uint32_t c) { return c == 0; });
            besideBlack = look.beside ? look.beside() : 1001;
            dialog->OnCancel();
            return true;
          },
      },
      // The sweep paints the strip again only after its width.
      30000);
  HObject presser;
  PressFunctionKey(presser, function);
  ASSERT_TRUE(eventually([&] { return steps.done == 2 || ::testing::Test::HasFailure(); }));
  ASSERT_FALSE(::testing::Test::HasFailure()) << look.bright() << " lit spectrum pixels of " << lit;
  EXPECT_EQ(FindObjectById(mode.dialogId), nullptr);
  EXPECT_EQ(black.curve, (std::array<uint8_t, 256>{})) << "every point at black";
  EXPECT_TRUE(engineBlack) << "the engine draws the spectrum through another map";
  EXPECT_GT(besideBlack, 1000) << "the B picture went black with the spectrum";
  HGrayCurveTarget::Record after;
  ASSERT_TRUE(target.Read(after));
  EXPECT_EQ(after.curve, before.curve);
  EXPECT_EQ(after.rejection, before.rejection);
  EXPECT_EQ(after.gamma, before.gamma);
  EXPECT_TRUE(eventually([&] { return look.bright() * 2 > lit; })) << "the spectrum is back";
}
