#pragma once
// Text values between the bytes of a data set and UTF-8, by the character
// sets (0008,0005) Specific Character Set names: one set for the whole
// value ("ISO_IR 100", "ISO_IR 192", "GB18030" ...), or several switched by
// ISO 2022 escape sequences ("\ISO 2022 IR 87", "ISO 2022 IR 6\ISO 2022 IR 149" ...).
#include <functional>
#include <string>

class DcmElement;
class DcmItem;

namespace DcmCharset {

// How a value's delimiters reset the code extensions: after each value of
// a multi-valued text, after each component and group of a person name,
// and (always) after a line break or tab.
enum class TextKind { kMultiValued, kPersonName, kSingleValued };

// The value's bytes read by the set term(s) into UTF-8. What cannot be read
// (bytes outside the set, an unknown escape sequence or term) becomes
// U+FFFD, and the answer is false; the rest is read.
bool Decode(const std::string& bytes, const std::string& specificCharacterSet, TextKind kind, std::string& utf8);

// UTF-8 text written in the one set the term names ("ISO_IR 100",
// "GB18030", "ISO_IR 192" ...); false when a character is not in it (or
// the term is not one this side writes), bytes then undefined.
bool Encode(const std::string& utf8, const std::string& term, std::string& bytes);

// True when every value of the term is a set Decode reads.
bool IsReadable(const std::string& specificCharacterSet);

// Calls visit(element, value, set) for every text value (SH, LO, ST, LT,
// PN, UT) of the item and of the items of its sequences, with the set that
// applies to it: the item's own (0008,0005), else the one handed down.
using TextVisitor = std::function<void(DcmElement& element, const std::string& value, const std::string& set)>;
void ForEachText(DcmItem& item, const std::string& set, const TextVisitor& visit);

// No byte above 0x7F and no escape: the same text in every set.
bool IsAscii(const std::string& text);

// A peer's value in the program's code page: read by its set into UTF-8,
// then made the program's by fromUtf8 (which shows what the page lacks as
// "?"). False, with a line in the DICOM log, when any part is shown
// replaced; the text is then never other text than was sent.
using FromUtf8 = std::function<std::string(const std::string& utf8)>;
bool ReadText(const std::string& bytes, const std::string& set, int32_t vr, const FromUtf8& fromUtf8,
              std::string& local);
// ReadText on every text value of the item and its sequences, in place.
void ReadItemTexts(DcmItem& item, const std::string& set, const FromUtf8& fromUtf8);

// How a value of that VR resets code extensions.
TextKind KindOf(int32_t vr);

}  // namespace DcmCharset
