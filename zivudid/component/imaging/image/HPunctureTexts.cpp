/*
 * Turns the values behind menus and dialogs into short texts, each a fresh heap copy made by Copy
 * so that the caller can release it with delete[]. The channel texts keep no bracket of their own:
 * CurrentImageBracket asks the B image again at each conversion, and OneChannelValue decides from
 * the answer whether an angle or position may be shown at all.
 */
#include "zivudid/component/imaging/image/HPunctureTexts.h"

#include <cstdio>
#include <cstring>

#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/presets/HPunctureSpec.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "src/kernel/HObject.h"

namespace {

char* Copy(const char* text) {
  const size_t n = std::strlen(text);
  char* out = new char[n + 1];
  std::memcpy(out, text, n + 1);
  return out;
}

// The bracket of the current B image, asked from a sender of its own.
const HPunctureShelfSpec* CurrentImageBracket() {
  HObject asker;
  // The mail answers a plain integer, so the cast back is unchecked; dynamic_cast then yields null
  // when the proxy is not of the B/C kind, or when the answer was 0.
  const auto* proxy = dynamic_cast<const HBCImgQueryProxy*>(
      reinterpret_cast<const HImgQueryProxy*>(asker.SendMail(B_TRANSMITTER_ID, IMG_MAIL_QUERY_PROXY, 0, 0)));
  return proxy ? proxy->GetBracket() : nullptr;
}

// A single channel's value means something: one chosen, or only one there.
bool OneChannelValue() {
  const HPunctureShelfSpec* bracket = CurrentImageBracket();
  if (!bracket) return false;
  const auto n = static_cast<int32_t>(bracket->thimbles.size());
  // A selection equal to the count stands for "All": 3 of 3 channels gives false, 1 of 3 gives
  // true. With a single channel "All" is still that one.
  return bracket->selectedChannel != n || n == 1;
}

// At most 11 characters, as the menus' cells hold.
char* Bounded(const char* format, double v, const char* unit) {
  char text[12];
  std::snprintf(text, sizeof text, format, v, unit);
  return Copy(text);
}

}  // namespace

char* HPunctureShelfModelIndexToStr::Convert(intptr_t value) const {
  if (value < 0 || static_cast<size_t>(value) >= m_names.size()) return nullptr;
  return Copy(m_names[static_cast<size_t>(value)].name.c_str());
}

char* HPunctureThimbleSelectionMenuStr::Convert(intptr_t value) const {
  const HPunctureShelfSpec* bracket = CurrentImageBracket();
  const intptr_t n = bracket ? static_cast<intptr_t>(bracket->thimbles.size()) : 0;
  // Tested before the range, since the count itself is valid here. With 3 channels 0 to 2 give "A"
  // to "C", 3 gives "All" and 4 an empty text.
  if (value == n) return Copy(Translate("All"));
  if (value < 0 || value > n || value >= 26) return Copy("");
  const char letter[2] = {static_cast<char>('A' + value), 0};
  return Copy(letter);
}

char* HPunctureThimbleAngleMenuStr::Convert(intptr_t value) const {
  if (!value || !OneChannelValue()) return Copy("");
  return Bounded("%0.1f%s", *reinterpret_cast<const float*>(value), Translate("\x0C"));
}

char* HPunctureThimbleLocationMenuStr::Convert(intptr_t value) const {
  if (!value || !OneChannelValue()) return Copy("");
  return Bounded("%0.1f%s", *reinterpret_cast<const float*>(value) * 10.0f, "mm");
}

char* HPuncturePilotSpec::HLineStyleToStr::Convert(intptr_t value) const {
  static const char* const kTexts[] = {"Thin", "Medium", "Thick"};
  if (value < 0 || value > 2) return nullptr;
  return Copy(Translate(kTexts[value]));
}
