#include "zivudid/component/measure/HMeasConverters.h"

#include <memory>

#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
const char* const kLocConverterWords[] = {"Far", "Mid", "Prox"};
const char* const kSideConverterWords[] = {"Left", "Right"};
const char* const kWallConverterWords[] = {"Near", "Far#2"};
}  // namespace

HLocToStr::HLocToStr() : HStrArrayToStr(3, kLocConverterWords, 1) {}
HSideToStr::HSideToStr() : HStrArrayToStr(2, kSideConverterWords, 1) {}
HWallToStr::HWallToStr() : HStrArrayToStr(2, kWallConverterWords, 1) {}

char* HSeekScreenToStr::Convert(intptr_t) const { return new char[1](); }

const HMeasConverters& MeasConverters() {
  static const HMeasConverters converters;
  return converters;
}

std::string ConvertedText(const HParamToStr& converter, intptr_t value) {
  const std::unique_ptr<char[]> text(converter.Convert(value));
  return text ? std::string(text.get()) : std::string();
}

namespace {
void AddWord(std::string& words, const std::string& word) {
  if (word.empty()) return;
  if (!words.empty()) words += ", ";
  words += word;
}
}  // namespace

std::string QualifierPlaceWords(const HMeasQualifier& q) {
  const HMeasConverters& c = MeasConverters();
  std::string words;
  if (q.HasLoc()) AddWord(words, ConvertedText(c.side, q.GetLoc()));
  if (q.HasDist()) AddWord(words, ConvertedText(c.location, q.GetDist()));
  if (q.HasWall()) AddWord(words, ConvertedText(c.wall, q.GetWall()));
  return words;
}

std::string QualifierDisplayText(const std::string& stored) {
  HMeasQualifier q;
  q.SetText(stored);
  std::string words;
  if (q.HasFetus() && *HMeasQualifier::ValueName(QUALIFIER_FETUS, q.GetFetus()))
    AddWord(words, std::string(Translate("Fetus")) + " " + HMeasQualifier::ValueName(QUALIFIER_FETUS, q.GetFetus()));
  AddWord(words, QualifierPlaceWords(q));
  if (q.HasAngle()) AddWord(words, Translate(HMeasQualifier::ValueName(QUALIFIER_ANGLE, q.GetAngle())));
  return words.empty() ? stored : words;
}
