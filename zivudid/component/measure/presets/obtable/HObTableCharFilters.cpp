/*
 * Repairs a gestational-age text by passing it through an ordered chain of small filters, one
 * chain for days and one for weeks and days, picked by the unit. The filters change text and caret
 * in place, so each one sees what the ones before it left, and their order matters. Complete is a
 * separate step for after the filters, adding the letter that the typed digits call for.
 */
#include "zivudid/component/measure/presets/obtable/HObTableCharFilters.h"

namespace {
constexpr size_t npos = std::string::npos;

int32_t Pos(size_t p) { return static_cast<int32_t>(p); }

// Keeps the text up to its first letter, then drops every further one.
void DropRepeatedLetter(char letter, std::string& text, int32_t& caret) {
  // The caret moves back by the number of dropped letters to its left: "12w3w" with the caret at 5
  // becomes "12w3" with the caret at 4.
  size_t first = text.find(letter);
  if (first == npos || text.find(letter, first + 1) == npos) return;
  std::string kept = text.substr(0, first + 1);
  int32_t before = 0;
  for (size_t i = first + 1; i < text.size(); ++i) {
    if (text[i] == letter) {
      if (Pos(i) < caret) ++before;
    } else {
      kept += text[i];
    }
  }
  if (kept != text) {
    text = kept;
    caret -= before;
  }
}
}  // namespace

HDayCharSet::HDayCharSet() {
  m_chars.clear();
  for (char c = '0'; c <= '9'; ++c) m_chars.insert(c);
  m_chars.insert('d');
}
HWeekDayCharSet::HWeekDayCharSet() {
  for (char c = '0'; c <= '9'; ++c) m_chars.insert(c);
  m_chars.insert('d');
  m_chars.insert('w');
}

void HFilterUnAcceptCharForDate::FilterByCharSet(HAcceptCharSetManager accepted, std::string& text, int32_t& caret) {
  std::string kept;
  // Counts the dropped characters left of the caret: "1a2" with the caret at 2 becomes "12" with
  // the caret at 1.
  int32_t before = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (accepted.Accepts(text[i]))
      kept += text[i];
    else if (Pos(i) < caret)
      ++before;
  }
  text = kept;
  caret -= before;
}

void HFilterRedanduntDChar::Filter(std::string& text, int32_t& caret) { DropRepeatedLetter('d', text, caret); }
void HFilterRedundantWChar::Filter(std::string& text, int32_t& caret) { DropRepeatedLetter('w', text, caret); }

void HNoCharAfterDChar::Filter(std::string& text, int32_t& caret) {
  size_t d = text.find('d');
  if (d == npos || d + 1 >= text.size()) return;
  text.resize(d + 1);
  if (caret > Pos(text.size())) caret = Pos(text.size());
}

void HWantValueBeforeDChar::Filter(std::string& text, int32_t&) {
  // The caret is left alone here; the cell brings it back into range after the filters.
  if (!text.empty() && text[0] == 'd') text.clear();
}

void HLessThanLimitDays::Filter(std::string& text, int32_t& caret) {
  size_t d = text.find('d');
  int32_t days = LeadingInt((d == npos ? text : text.substr(0, d)).c_str());
  // "400d" becomes "365d", with the caret before the "d"; 365 itself is kept.
  if (days > 365) {
    text = "365d";
    caret = 3;
  }
}

void HNoValueBetweenWandD::Filter(std::string& text, int32_t& caret) {
  size_t w = text.find('w'), d = text.find('d');
  // Deleting the day digit of "12w3d" leaves "12wd", which loses its last character and becomes
  // "12w".
  if (w == npos || d == npos || d != w + 1) return;
  int32_t oldEnd = Pos(text.size());
  text.pop_back();
  if (caret == oldEnd) --caret;
}

void HTwoCharBeforeW::Filter(std::string& text, int32_t& caret) {
  size_t w = text.find('w');
  if (w == npos || w <= 2) return;
  // Keeps the first two digits: "123w" becomes "12w", and a caret at 4 moves to 3.
  text.erase(2, w - 2);
  if (caret > 2) caret -= Pos(w) - 2;
}

void HLessLimitWeeks::Filter(std::string& text, int32_t& caret) {
  size_t w = text.find('w');
  size_t end = w;
  // Without a "w" the whole text counts as weeks, so "60" becomes "52"; a text with only a "d" is
  // a number of days and is left alone.
  if (w == npos) {
    if (text.find('d') != npos) return;
    end = text.size();
  }
  if (LeadingInt(text.substr(0, end).c_str()) > 52) text.replace(0, end, "52");
  if (end > 2 && caret > 2 && caret <= Pos(end)) caret = 2;
}

void HLessLimitDays::Filter(std::string& text, int32_t& caret) {
  size_t w = text.find('w'), d = text.find('d');
  if (w == npos || d == npos || d < w + 3 || caret <= 0) return;
  // The digit just typed stands before the caret.
  char digit = caret == 1 ? '0' : text[static_cast<size_t>(caret - 1)];
  --caret;
  // The digit just typed replaces the old one if it is a possible day, and is dropped if not. With
  // the caret at 5, "12w34d" becomes "12w4", to which Complete adds the "d" again, and "12w38d"
  // becomes "12w3d".
  if (digit >= '7') {
    text.erase(static_cast<size_t>(caret), 1);
  } else {
    text = text.substr(0, w + 1) + digit;
  }
}

void HOneCharBetweenWandD::Filter(std::string& text, int32_t& caret) {
  size_t w = text.find('w'), d = text.find('d');
  if (w == npos || d == npos || d < w + 2) return;
  // Keeps the first character after the "w" and nothing behind the "d".
  text = text.substr(0, w + 2) + "d";
  if (caret > Pos(w) + 2) caret = caret + Pos(w) - Pos(d) + 1;
}

void HCheckFinalValue::Filter(std::string& text, int32_t&) {
  size_t w = text.find('w');
  if (w == npos) return;
  size_t d = text.find('d', w + 1);
  int64_t weeks = LeadingInt(text.substr(0, w).c_str());
  int64_t days = LeadingInt(text.substr(w + 1, d == npos ? npos : d - w - 1).c_str());
  // Limits on weeks and days taken singly still let 52w6d through, which is 370 days. So "52w3d",
  // 364 + 3 = 367, becomes "52w1d", exactly 365.
  if (weeks * 7 + days > 365) text = "52w1d";
}

HWeekDayCharFilter::HWeekDayCharFilter() {
  // HLessLimitDays must stand before HOneCharBetweenWandD: it finds the newest digit by the caret,
  // while the other keeps the first one and would turn "12w34d" into "12w3d". HCheckFinalValue is
  // last because it judges the whole value.
  m_weekDayChain = {new HNoValueBetweenWandD, new HFilterUnAcceptCharForWD, new HFilterRedundantWChar,
                    new HTwoCharBeforeW,      new HLessLimitWeeks,          new HLessLimitDays,
                    new HOneCharBetweenWandD, new HFilterRedanduntDChar,    new HNoCharAfterDChar,
                    new HCheckFinalValue};
  m_daysChain = {new HFilterUnAcceptCharForD, new HFilterRedanduntDChar, new HNoCharAfterDChar,
                 new HWantValueBeforeDChar, new HLessThanLimitDays};
}

HWeekDayCharFilter::~HWeekDayCharFilter() {
  for (HCharFilter* f : m_weekDayChain) delete f;
  for (HCharFilter* f : m_daysChain) delete f;
}

void HWeekDayCharFilter::Filter(std::string& text, UnitType unit, int32_t& caret) {
  if (text.empty()) return;
  const std::vector<HCharFilter*>* chain = unit == OB_UNIT_GA_DAYS      ? &m_daysChain
                                           : unit == OB_UNIT_GA_WEEK_DAY ? &m_weekDayChain
                                                                         : nullptr;
  // A text in any other unit passes through unchanged.
  if (!chain) return;
  for (HCharFilter* f : *chain) f->Filter(text, caret);
}

bool HWeekDayCharFilter::Complete(std::string& text, UnitType unit, int32_t& caret) {
  // A days text gets no letter added.
  if (unit == OB_UNIT_GA_DAYS) return false;
  size_t w = text.find('w');
  bool hasD = text.find('d') != npos;
  if (w == npos && !hasD) {
    text += 'w';
    ++caret;
    return true;
  }
  if (hasD) return false;
  std::string after = text.substr(w + 1, w + 2);
  if (after.empty()) return false;
  double v = LeadingDouble(after.c_str());
  // Days run from 0 to 6, so "12w7" falls back to "12w". The caret advances in both cases, and the
  // cell limits it to the text afterwards.
  if (v < 0 || v > 6.0)
    text.pop_back();
  else
    text += 'd';
  ++caret;
  return true;
}
