#pragma once
// Texts between the program's code page and the character sets DICOM peers
// name in Specific Character Set (0008,0005): what a peer sends is read
// into the program's own bytes by the set each data set names; what goes
// out is written in the set its label names, the label chosen so that it
// holds every text of the data set.
#include <cstdint>
#include <string>

class DcmItem;

namespace HDicomText {
// The set the program's texts are in: "GB18030" for simplified Chinese
// (the code page itself), else "ISO_IR 100".
const char* LocalCharacterSet();
// The label of a data set written under a user-interface language:
// "GB18030" for simplified Chinese (13), else "ISO_IR 100".
const char* CharacterSetOfLanguage(int32_t languageCode);
// Writes (0008,0005) Specific Character Set of the language into the item.
void SetSpecificCharacterSet(DcmItem& item, int32_t languageCode);
// The text of a peer, in the set(s) the term names (empty: the default
// repertoire, high bytes read as ISO_IR 100), as the program's bytes. What
// cannot be read, or what the program's code page lacks, is shown as "?"
// and logged; the answer is then false. `vr` tells how delimiters reset
// code extensions (person names at each component).
bool ToLocal(const std::string& text, const std::string& term, std::string& local, int32_t vr = 0);
// Every text value of the item and of the items of its sequences, read by
// the item's own (0008,0005) or, without one, by the term given.
void ItemTextsToLocal(DcmItem& item, const std::string& term = "");
// The texts of a data set the program made (in its own bytes) written for
// a peer: under the language's label when it holds them all, else under
// "ISO_IR 192" in UTF-8; (0008,0005) then names what the bytes are.
// `labelAscii`: whether a data set of ASCII texts alone gets the label too
// (an instance does); without, such a data set is left as it is.
// `shared`: a label the data set is to share with an earlier one of the
// same object at the peer, taken first when it holds every text.
void ItemTextsToPeer(DcmItem& item, int32_t languageCode, bool labelAscii = true, const std::string& shared = "");
// A query's keys (typed in the program's bytes) for a peer: asking for
// (0008,0005) in any case, so that each answer names the set of its texts,
// and naming the keys' own set when they need one.
void KeysToPeer(DcmItem& keys);
}  // namespace HDicomText
