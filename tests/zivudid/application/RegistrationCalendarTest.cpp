// The birth date's calendar in the registration dialog (Ctrl+I), by clicks:
// it opens on a face of its own, its month and year lists open and close
// leaving the calendar as it was, a press beside it closes it, and the
// screen then shows the form exactly as before it opened, where the
// calendar and its lists lay.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "AppFixture.h"
#include "PointerClick.h"
#include "TypedRegistration.h"
#include "zivudid/application/patient/HPatientInfoForm.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/widgets/HCalendar.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"

namespace {

constexpr int32_t kScreenW = 1368, kScreenH = 768;

class RegistrationCalendar : public AppFixture {
 protected:
  RegistrationCalendar() : AppFixture(&WithShippedDriveC) {}
  ~RegistrationCalendar() override {
    app->ReleaseUiSources();
    StopDisplay();
  }
  // The whole screen once every change is drawn.
  static std::vector<uint32_t> Screen() {
    HMsgManager::Instance()->GetScreen()->Repaint();
    std::vector<uint32_t> frame(size_t(kScreenW) * kScreenH);
    if (HFrameDevice* device = GetFrameDeviceRegistry().Get(0))
      device->ReadBlockEx(0, 0, kScreenW, kScreenH, frame.data(), kScreenW);
    return frame;
  }
  static HRect RectOf(const HGraphObject* g) {
    return HRect(g->GetX(), g->GetY(), g->GetX() + g->GetWidth(), g->GetY() + g->GetHeight());
  }
  static HRect Intersection(const HRect& a, const HRect& b) {
    return HRect(std::max(a.left, b.left), std::max(a.top, b.top), std::max(std::min(a.right, b.right), a.left),
                 std::max(std::min(a.bottom, b.bottom), a.top));
  }
  static bool Intersects(const HRect& a, const HRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  }
  // Pixels inside r that differ between the two screens.
  static int32_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const HRect& r) {
    int32_t n = 0;
    for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, kScreenH); ++y)
      for (int32_t x = std::max(r.left, 0); x < std::min(r.right, kScreenW); ++x)
        n += (a[size_t(y) * kScreenW + size_t(x)] & 0xFFFFFF) != (b[size_t(y) * kScreenW + size_t(x)] & 0xFFFFFF);
    return n;
  }
};

TEST_F(RegistrationCalendar, ItDrawsItsOwnFaceAndLeavesTheFormAsItWasWhenItCloses) {
  std::vector<uint32_t> before, open;
  HRect calendarRect, monthRect, yearRect;
  HCalendar* calendar = nullptr;
  const auto birth = [](HPatientInfoInputDialog* d) { return d->GetForm().birth; };
  // The pointer rests on the dialog's corner whenever the screen is read,
  // and the press there is the one beside the calendar that closes it.
  const auto corner = [](HPatientInfoInputDialog* d) {
    return HRect(d->GetX() + 4, d->GetY() + 4, d->GetX() + 7, d->GetY() + 7);
  };
  // A drop-down of the calendar opened by a click on its box and closed by
  // another click there. Where the list lay the form shows as it was and,
  // when the list left its box clear (so the click picked nothing), the
  // calendar too.
  const auto openAndClose = [&](HComboBox* (HCalendar::*box)() const, HRect& shown) {
    return std::vector<RegistrationUser::Step>{
        [&, box](HPatientInfoInputDialog*) {
          ClickOn((calendar->*box)());
          return true;
        },
        [&, box](HPatientInfoInputDialog*) {
          if (!(calendar->*box)()->IsDropDownOpen()) return false;
          shown = RectOf((calendar->*box)()->GetDropDownFrame());
          ClickOn((calendar->*box)());
          return true;
        },
        [&, box](HPatientInfoInputDialog*) {
          if ((calendar->*box)()->IsDropDownOpen()) return false;
          const std::vector<uint32_t> now = Screen();
          const int32_t inside = Differing(open, now, Intersection(shown, calendarRect));
          EXPECT_EQ(Differing(open, now, shown) - inside, 0) << "the list's pixels stayed on the form";
          if (!Intersects(shown, RectOf((calendar->*box)()))) {
            EXPECT_EQ(inside, 0) << "the list's pixels stayed on the calendar";
          }
          return true;
        },
    };
  };
  std::vector<RegistrationUser::Step> steps{
      [&](HPatientInfoInputDialog* d) {
        if (!birth(d) || !birth(d)->IsShown()) return false;
        ClickOn(corner(d));
        return true;
      },
      [&](HPatientInfoInputDialog* d) {
        const HRect at = corner(d);
        const HCursor* pointer = HMsgManager::Instance()->GetScreen()->GetCursor();
        if (pointer->GetX() != (at.left + at.right) / 2 || pointer->GetY() != (at.top + at.bottom) / 2) return false;
        before = Screen();
        ClickOn(dynamic_cast<HGraphObject*>(birth(d)->FindChildById(HDateEditCtrl::kPartId)));
        return true;
      },
      [&](HPatientInfoInputDialog* d) {
        calendar = birth(d)->GetCalendar();
        if (!calendar || !calendar->IsShown()) return false;
        calendarRect = RectOf(calendar);
        open = Screen();
        return true;
      },
  };
  for (const auto& step : openAndClose(&HCalendar::GetMonthBox, monthRect)) steps.push_back(step);
  for (const auto& step : openAndClose(&HCalendar::GetYearBox, yearRect)) steps.push_back(step);
  steps.push_back([&](HPatientInfoInputDialog* d) {
    ClickOn(corner(d));
    return true;
  });
  steps.push_back([&](HPatientInfoInputDialog* d) {
    if (birth(d)->GetCalendar()) return false;
    const std::vector<uint32_t> after = Screen();
    EXPECT_EQ(Differing(before, after, calendarRect), 0) << "where the calendar lay";
    d->OnCancel();
    return true;
  });
  RegistrationUser user(std::move(steps));
  Key(SDLK_i, kCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
  ASSERT_FALSE(open.empty());
  // Open, the calendar covers the form with a face of its own: most of its
  // pixels differ from the form beneath.
  const int32_t area = calendarRect.Width() * calendarRect.Height();
  EXPECT_GT(Differing(before, open, calendarRect), area * 9 / 10) << "of " << area;
  EXPECT_GT(monthRect.Height(), 0);
  EXPECT_GT(yearRect.Height(), 0);
}

}  // namespace
