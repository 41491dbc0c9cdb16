// What the input verifiers and the integer field validator accept and
// refuse, case by case.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditTextField.h"

namespace {

// Two separate verdicts on a text: verify is the expected result of Verify, input that of
// IsTextValid. They can differ: "11" may be typed into a 0..10 field but does not verify.
struct Verdict {
  const char* text;
  bool verify;
  bool input;
};

// Each case is also put to a fresh clone, so a Clone that loses the range or the settings of its
// verifier fails here.
void Check(HEditCtrlVerifier& v, std::initializer_list<Verdict> cases, const char* name) {
  for (const Verdict& c : cases) {
    EXPECT_EQ(v.Verify(c.text), c.verify) << name << " Verify '" << c.text << "'";
    EXPECT_EQ(v.IsTextValid(c.text), c.input) << name << " IsTextValid '" << c.text << "'";
    std::unique_ptr<HEditCtrlVerifier> clone(v.Clone());
    EXPECT_EQ(clone->Verify(c.text), c.verify) << name << " clone '" << c.text << "'";
  }
}

TEST(Verifiers, IntegersInclusiveRangeAndSignOnlyAtTheStart) {
  HIntVerifier zeroToTen(0, 10);
  // A range without negative numbers refuses the minus sign itself, while a number that is merely
  // too large is refused only by Verify.
  Check(zeroToTen, {{"10", true, true}, {"11", false, true}, {"-1", false, false}, {"", true, true}, {"0", true, true}},
        "0..10");
  zeroToTen.SetAllowEmpty(false);
  EXPECT_FALSE(zeroToTen.Verify(""));
  HIntVerifier around(-5, 5);
  // Once the range reaches below zero a lone "-" passes both checks, but a sign after a digit
  // passes neither.
  Check(around, {{"-", true, true}, {"5-", false, false}, {"-5", true, true}, {"-6", false, true}}, "-5..5");
  EXPECT_FALSE(around.Verify(nullptr));
}

TEST(Verifiers, LongIntegersDoNotWrapIntoTheRange) {
  HIntVerifier any;  // the whole 32-bit range
  EXPECT_TRUE(any.Verify("2147483647"));
  EXPECT_TRUE(any.Verify("-2147483648"));
  EXPECT_FALSE(any.Verify("2147483648"));
  EXPECT_FALSE(any.Verify("4294967301"));  // 2^32 + 5 would wrap to 5
  HIntVerifier small(0, 10);
  // Here the wrapped value 5 would lie inside 0..10, so the number must be judged before it is cut
  // to 32 bits. The next text is too long even for 64 bits.
  EXPECT_FALSE(small.Verify("4294967301"));
  EXPECT_FALSE(small.Verify("99999999999999999999"));
}

TEST(Verifiers, DecimalsHaveAnExclusiveUpperBoundAndOneSeparator) {
  HFloatVerifier percent(0.0f, 100.0f);
  // Zero is accepted and 100 is not, so only the lower bound belongs to the range. Unfinished
  // forms such as "1." and "." verify too.
  Check(percent,
        {{"100", false, true}, {"99.99", true, true}, {"0", true, true}, {"1.5.2", false, false}, {"-1", false, false},
         {"1.", true, true}, {".", true, true}, {"", true, true}},
        "0..100");
  HFloatVerifier signedRange(-10.0f, 10.0f);
  Check(signedRange, {{"-", true, true}, {"-.", true, true}, {"1-2", false, false}, {"-9.5", true, true}}, "-10..10");
  signedRange.SetAllowEmpty(false);
  EXPECT_FALSE(signedRange.Verify(""));
}

TEST(Verifiers, CharacterClasses) {
  H0to9Verifier digits;
  // A letter is refused by Verify alone here; the telephone verifier below refuses it in
  // IsTextValid as well.
  Check(digits, {{"12a", false, true}, {"0123", true, true}, {"", true, true}}, "digits");
  HAtoZVerifier letters;
  Check(letters, {{"AbZ", true, true}, {"a1", false, true}}, "letters");
  HEngVerifier single;
  // The last accepted byte is 0xA0; 0xA1 is already refused.
  Check(single, {{"abc\xA0", true, true}, {"ab\xA1", false, true}, {"\xFF", false, true}}, "single-byte");
  HTelephoneNumVerifier phone;
  Check(phone, {{"+1 (555) 123-4567", true, true}, {"1+2", false, false}, {"", true, true}, {"12a", false, false}},
        "telephone");
  EXPECT_FALSE(phone.Verify(nullptr));
  HSpeCharOutVerifier noBackslash("\\", true);
  // The roles are reversed for this verifier: Verify lets the excluded character through and
  // IsTextValid stops it. The second constructor argument decides whether an empty text is valid.
  Check(noBackslash, {{"", true, true}, {"a\\b", true, false}, {"ab", true, true}}, "no backslash");
  HSpeCharOutVerifier noEmpty("/", false);
  EXPECT_FALSE(noEmpty.IsTextValid(""));
  HEditCtrlVerifier base;
  Check(base, {{"anything \xFF", true, true}}, "base");
}

TEST(Verifiers, AClonedVerifierOutlivesItsOriginal) {
  auto* original = new HIntVerifier(1, 3);
  std::unique_ptr<HEditCtrlVerifier> clone(original->Clone());
  // The clone must hold its own copy of the bounds 1 and 3, since the original is gone before it
  // is asked.
  delete original;
  EXPECT_TRUE(clone->Verify("2"));
  EXPECT_FALSE(clone->Verify("4"));
}

TEST(IntValidator, MonthFieldJudgesEveryPrefix) {
  HIntValidator month(1, 12);
  struct Case {
    const char* text;
    int32_t state;
  };
  // State 0 is refused, 1 is unfinished and 2 is acceptable. "1m" can still become 10, 11 or 12,
  // but "2m" would be at least 20 and is refused at once. In "m5" the gap comes before the digit,
  // and "123" is longer than the placeholder.
  for (const Case& c : {Case{"mm", 1}, Case{"1m", 1}, Case{"2m", 0}, Case{"12", 2}, Case{"13", 0}, Case{"00", 0},
                        Case{"m5", 0}, Case{"", 1}, Case{"123", 0}, Case{"1", 2}}) {
    EXPECT_EQ(month.Validate(c.text, "mm"), c.state) << c.text;
  }
  EXPECT_EQ(month.Validate(nullptr, "mm"), 0);
  // Unfinished text counts as acceptable input, otherwise no two-digit month could be typed.
  EXPECT_TRUE(month.IsAcceptableInput("1m", "mm"));
  EXPECT_FALSE(month.IsAcceptableInput("a", "mm"));
  EXPECT_TRUE(month.IsAcceptableInput("", "mm"));
}

TEST(IntValidator, SignedRangeWithASignPlaceholder) {
  HIntValidator v(-5, 5);
  EXPECT_EQ(v.Validate("-3", "--"), 2);
  EXPECT_EQ(v.Validate("-6", "--"), 0);
  EXPECT_EQ(v.Validate("-", "--"), 2);  // the sign alone reads as 0
  // A '-' is taken only at the start: a partly typed value shows the
  // placeholder's '-' elsewhere and is refused while typing.
  EXPECT_TRUE(v.IsAcceptableInput("-3", "--"));
  EXPECT_FALSE(v.IsAcceptableInput("3-", "--"));
  HIntValidator positive(0, 52);
  EXPECT_FALSE(positive.IsAcceptableInput("-1", "--"));
}

TEST(EditTextField, PlaceholderFieldOverwritesAndPutsThePlaceholderBack) {
  HEditTextField field(2, "mm", false);
  field.SetValidator(new HIntValidator(1, 12));
  ASSERT_TRUE(field.SetCursor(0));
  // The validator sees the text as it would become, "am", and the refusal leaves the field
  // untouched.
  EXPECT_FALSE(field.InsertChar('a'));
  EXPECT_EQ(field.GetText(), "mm");
  EXPECT_TRUE(field.InsertChar('1'));
  EXPECT_EQ(field.GetText(), "1m");
  EXPECT_EQ(field.GetCursor(), 1);
  // Deleting restores the placeholder character, so the text stays two characters long.
  field.DeleteBackward();
  EXPECT_EQ(field.GetText(), "mm");
  EXPECT_EQ(field.GetCursor(), 0);
}

TEST(EditTextField, PlainFieldInsertsSelectsAndDeletes) {
  HEditTextField full(2, "12", false);
  full.SetCursorDirect(2);
  // Without a placeholder to overwrite, a full field refuses the character.
  EXPECT_FALSE(full.InsertChar('3'));
  EXPECT_FALSE(full.HasRoom());
  EXPECT_TRUE(full.IsFull());

  HEditTextField field(3, "", false);
  field.SetCursorDirect(0);
  EXPECT_TRUE(field.InsertText("123"));
  field.SetCursorDirect(0);
  // Each extending move adds one character to the selection. Deleting it leaves "3" with the
  // cursor where the selection began.
  field.MoveRight(true);
  field.MoveRight(true);
  EXPECT_EQ(field.GetSelectedText(), "12");
  EXPECT_TRUE(field.DeleteSelection());
  EXPECT_EQ(field.GetText(), "3");
  EXPECT_EQ(field.GetCursor(), 0);

  HEditTextField literal(1, "w", true);
  literal.SetSelectable(false);
  EXPECT_FALSE(literal.SetCursor(0));
  // SetCursor refuses a field that is not selectable, so the cursor is set directly before the
  // edits are tried; the literal text must withstand both.
  literal.SetCursorDirect(0);
  EXPECT_FALSE(literal.InsertChar('1'));
  literal.DeleteForward();
  EXPECT_EQ(literal.GetText(), "w");
}

}  // namespace
