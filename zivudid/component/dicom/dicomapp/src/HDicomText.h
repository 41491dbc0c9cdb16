#pragma once
// Texts between the program's code page and the character sets DICOM peers
// name in Specific Character Set (0008,0005): what a peer answers is read
// into the program's own bytes; what goes out is named by the set the
// program's bytes are in.
#include <cstdint>
#include <string>

class DcmItem;

namespace HDicomText {
// The set the program's texts are in: "GB18030" for simplified Chinese
// (its GBK bytes are GB18030's), else "ISO_IR 100".
const char* LocalCharacterSet();
// The set texts written under a user-interface language are in: "GB18030"
// for simplified Chinese (13), else "ISO_IR 100".
const char* CharacterSetOfLanguage(int32_t languageCode);
// Writes (0008,0005) Specific Character Set of the language into the item.
void SetSpecificCharacterSet(DcmItem& item, int32_t languageCode);
// The text of a peer, in the set the term names (empty: the default
// repertoire, read as ISO_IR 100), as the program's bytes; false (and the
// text as it was) for a set this side cannot read or bytes not of that set.
bool ToLocal(const std::string& text, const std::string& term, std::string& local);
// Every text value of the item and of the items of its sequences, read by
// the item's own (0008,0005) or, without one, by the term given. Values
// that cannot be read keep their bytes.
void ItemTextsToLocal(DcmItem& item, const std::string& term = "");
}  // namespace HDicomText
