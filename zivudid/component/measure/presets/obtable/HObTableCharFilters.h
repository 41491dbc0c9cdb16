/*
 * Splits the typing repairs into small filter objects that share one call, Filter, and change both
 * text and caret in place. The sets of accepted characters are objects of their own, handed to the
 * filters that drop foreign characters. A cell sees only the strategy interface, and the strategy
 * behind it owns the chains and picks one by unit.
 */
#pragma once
// The repairs made to a gestational-age text while it is typed, so that it
// always stays a well-formed beginning of "87d" or "12w3d". Each filter of a
// chain fixes one thing and keeps the caret on the character being typed.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "zivudid/component/measure/presets/obtable/HObTableUnits.h"

// Derived sets only fill m_chars in their constructors. They can therefore be passed by value as
// this base type: the copy keeps the characters, and Accepts is not virtual.
class HAcceptCharSetManager {
 public:
  HAcceptCharSetManager() = default;
  HAcceptCharSetManager(const HAcceptCharSetManager&) = default;
  HAcceptCharSetManager& operator=(const HAcceptCharSetManager&) = default;
  virtual ~HAcceptCharSetManager() = default;
  bool Accepts(char c) const { return m_chars.count(c) != 0; }

 protected:
  std::set<char> m_chars;
};
class HDayCharSet : public HAcceptCharSetManager {
 public:
  HDayCharSet();
};
class HWeekDayCharSet : public HAcceptCharSetManager {
 public:
  HWeekDayCharSet();
};

class HCharFilter {
 public:
  virtual ~HCharFilter() = default;
  // The caret is an index into the text, read and written; a filter that removes characters before
  // it has to move it back.
  virtual void Filter(std::string& text, int32_t& caret) = 0;
  // Does nothing unless overridden, so a filter that needs no character set can ignore it.
  virtual void FilterByCharSet(HAcceptCharSetManager accepted, std::string& text, int32_t& caret) {}
};

class HFilterUnAcceptCharForDate : public HCharFilter {
 public:
  void FilterByCharSet(HAcceptCharSetManager accepted, std::string& text, int32_t& caret) override;
};
class HFilterUnAcceptCharForD : public HFilterUnAcceptCharForDate {
 public:
  void Filter(std::string& text, int32_t& caret) override { FilterByCharSet(HDayCharSet(), text, caret); }
};
class HFilterUnAcceptCharForWD : public HFilterUnAcceptCharForDate {
 public:
  void Filter(std::string& text, int32_t& caret) override { FilterByCharSet(HWeekDayCharSet(), text, caret); }
};
// Declares a filter with nothing but Filter, whose body is in the .cpp. A new filter needs a line
// below, a body, and a place in a chain, where its position decides what text it sees.
#define HAL_OB_CHAR_FILTER(Name)                              \
  class Name : public HCharFilter {                           \
   public:                                                    \
    void Filter(std::string& text, int32_t& caret) override; \
  };
HAL_OB_CHAR_FILTER(HFilterRedanduntDChar)
HAL_OB_CHAR_FILTER(HFilterRedundantWChar)
HAL_OB_CHAR_FILTER(HNoCharAfterDChar)
HAL_OB_CHAR_FILTER(HWantValueBeforeDChar)
HAL_OB_CHAR_FILTER(HLessThanLimitDays)
HAL_OB_CHAR_FILTER(HNoValueBetweenWandD)
HAL_OB_CHAR_FILTER(HTwoCharBeforeW)
HAL_OB_CHAR_FILTER(HLessLimitWeeks)
HAL_OB_CHAR_FILTER(HLessLimitDays)
HAL_OB_CHAR_FILTER(HOneCharBetweenWandD)
HAL_OB_CHAR_FILTER(HCheckFinalValue)
#undef HAL_OB_CHAR_FILTER

class HOBTableCharFilterStrategy {
 public:
  virtual ~HOBTableCharFilterStrategy() = default;
  virtual void Filter(std::string& text, UnitType unit, int32_t& caret) = 0;
  // True when the text was changed.
  virtual bool Complete(std::string& text, UnitType unit, int32_t& caret) = 0;
};

// The days chain for 21000, the week-and-day chain for 21004.
class HWeekDayCharFilter : public HOBTableCharFilterStrategy {
 public:
  HWeekDayCharFilter();
  ~HWeekDayCharFilter() override;
  // The chains hold raw pointers that the destructor deletes, so a copy would delete the same
  // filters twice.
  HWeekDayCharFilter(const HWeekDayCharFilter&) = delete;
  HWeekDayCharFilter& operator=(const HWeekDayCharFilter&) = delete;
  void Filter(std::string& text, UnitType unit, int32_t& caret) override;
  bool Complete(std::string& text, UnitType unit, int32_t& caret) override;

 private:
  std::vector<HCharFilter*> m_weekDayChain;
  std::vector<HCharFilter*> m_daysChain;
};
