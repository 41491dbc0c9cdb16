#pragma once
// Whether an author name of a user OB formula or table is already taken:
// among the authors the GA calculator stores for the item (built-in ones,
// not the user's) or among those the OB preset page lists.
#include <cstdint>

struct HObTableList;

constexpr int32_t kNoObAuthorId = 10374;

class HRepeatedFormulaNameChecker {
 public:
  virtual ~HRepeatedFormulaNameChecker() = default;
  virtual bool IsRepeated(int32_t itemId, int32_t calculatorMail, int32_t pageMail, int32_t authorId,
                          const char* name, const char* oldName) = 0;
  virtual bool IsRepeatedInCalculator(int32_t itemId, int32_t calculatorMail, int32_t pageMail, int32_t authorId,
                                      const char* name, const char* oldName);
  virtual bool IsRepeatedInPage(int32_t itemId, int32_t calculatorMail, int32_t pageMail, int32_t authorId,
                                const char* name, const char* oldName) = 0;

 protected:
  // Walks the filled entries last to first; skip tells which ids do not count.
  static bool ListHolds(int32_t receiver, int32_t mail, int32_t itemId, const char* name, bool (*skip)(int32_t));
};

class HNewAddedFormulaNameChecker : public HRepeatedFormulaNameChecker {
 public:
  bool IsRepeated(int32_t itemId, int32_t calculatorMail, int32_t pageMail, int32_t authorId, const char* name,
                  const char* oldName) override;
  // Only for a formula without an author yet.
  bool IsRepeatedInPage(int32_t itemId, int32_t calculatorMail, int32_t pageMail, int32_t authorId, const char* name,
                        const char* oldName) override;
};

class HEditFormulaNameChecker : public HRepeatedFormulaNameChecker {
 public:
  // Keeping the old name is never a repetition.
  bool IsRepeated(int32_t itemId, int32_t calculatorMail, int32_t pageMail, int32_t authorId, const char* name,
                  const char* oldName) override;
  bool IsRepeatedInPage(int32_t itemId, int32_t calculatorMail, int32_t pageMail, int32_t authorId, const char* name,
                        const char* oldName) override;
};
