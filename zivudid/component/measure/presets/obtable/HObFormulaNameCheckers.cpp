/*
 * Finds out whether a name is taken by mailing another object for its list of entries and
 * comparing the names byte for byte. ListHolds does the asking and comparing; the calculator check
 * and the page checks run through it and differ in the receiver and in which ids they skip.
 * IsRepeated joins the two: the calculator is asked first, and the page only when the calculator
 * does not hold the name.
 */
#include "zivudid/component/measure/presets/obtable/HObFormulaNameCheckers.h"

#include <algorithm>
#include <cstring>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/presets/obtable/HObEditorData.h"

namespace {
// Both ends of the range are skipped: ids 72 and 10072 do not count, while 71 and 10073 do.
bool IsUserOrNoAuthor(int32_t id) { return (id >= 72 && id <= 10072) || id == kNoObAuthorId; }
bool NoneSkipped(int32_t) { return false; }
}  // namespace

bool HRepeatedFormulaNameChecker::ListHolds(int32_t receiver, int32_t mail, int32_t itemId, const char* name,
                                            bool (*skip)(int32_t)) {
  // Without a name nothing can be repeated, and no mail is sent.
  if (!name) return false;
  HObTableList list;
  list.itemId = itemId;
  HObject sender;
  // The receiver gets the address of a local list, so it has to fill it before SendMail returns;
  // itemId is set beforehand so that it can be read there.
  sender.SendMail(receiver, mail, 0, reinterpret_cast<intptr_t>(&list));
  // A receiver fills 20 entries at most, whatever count it claims; names are
  // read only within their field.
  const int32_t n = std::clamp(list.count, 0, HObTableList::kMaxEntries);
  const size_t length = std::strlen(name);
  for (int32_t i = n - 1; i >= 0; --i) {
    const HObTableList::Entry& e = list.entries[i];
    if (skip(e.tableId)) continue;
    // Equal lengths are required first, so "Ab" does not match "Abc". A name that fills its whole
    // field without a terminator still compares correctly, and upper and lower case differ.
    if (strnlen(e.name, sizeof e.name) == length && std::memcmp(e.name, name, length) == 0) return true;
  }
  return false;
}

bool HRepeatedFormulaNameChecker::IsRepeatedInCalculator(int32_t itemId, int32_t calculatorMail, int32_t, int32_t,
                                                         const char* name, const char*) {
  return ListHolds(kGACalculatorId, calculatorMail, itemId, name, IsUserOrNoAuthor);
}

bool HNewAddedFormulaNameChecker::IsRepeated(int32_t itemId, int32_t calculatorMail, int32_t pageMail,
                                             int32_t authorId, const char* name, const char* oldName) {
  return IsRepeatedInCalculator(itemId, calculatorMail, pageMail, authorId, name, oldName) ||
         IsRepeatedInPage(itemId, calculatorMail, pageMail, authorId, name, oldName);
}

bool HNewAddedFormulaNameChecker::IsRepeatedInPage(int32_t itemId, int32_t, int32_t pageMail, int32_t authorId,
                                                   const char* name, const char*) {
  // With any other author id the page is not even asked, and the calculator's answer decides
  // alone.
  return authorId == kNoObAuthorId && ListHolds(kObFormulaConfigPageId, pageMail, itemId, name, NoneSkipped);
}

bool HEditFormulaNameChecker::IsRepeated(int32_t itemId, int32_t calculatorMail, int32_t pageMail, int32_t authorId,
                                         const char* name, const char* oldName) {
  // This has to come before the lists are asked, since the formula's own entry could be found
  // there. When either name is null the check goes on to the lists.
  if (name && oldName && std::strcmp(name, oldName) == 0) return false;
  return IsRepeatedInCalculator(itemId, calculatorMail, pageMail, authorId, name, oldName) ||
         IsRepeatedInPage(itemId, calculatorMail, pageMail, authorId, name, oldName);
}

bool HEditFormulaNameChecker::IsRepeatedInPage(int32_t itemId, int32_t, int32_t pageMail, int32_t, const char* name,
                                               const char*) {
  return ListHolds(kObFormulaConfigPageId, pageMail, itemId, name, NoneSkipped);
}
