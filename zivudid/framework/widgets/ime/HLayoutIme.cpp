/*
 * Maps a language code to its table row and builds the layout input method with that row's type.
 * The method asks for the Caps Lock state when built and stays subscribed to mail 32 until it is
 * destroyed.
 */
#include "zivudid/framework/widgets/ime/HLayoutIme.h"

namespace {
constexpr int32_t kPanelObject = 10;
// Type 13 stands in two rows, for languages 11 and 16, so a type does not identify a language.
constexpr HLayoutLanguage kLanguages[] = {
    {2, 5, "IconInputFrench", "French"},         {3, 6, "IconInputGerman", "German"},
    {4, 7, "IconInputSpanish", "Spanish"},       {5, 8, "IconInputItalian", "Italian"},
    {6, 9, "IconInputPortuguese", "Portuguese"}, {7, 4, "IconInputRussian", "Russian"},
    {8, 12, "IconInputPolish", "Polish"},        {9, 10, "IconInputCzech", "Czech"},
    {10, 11, "IconInputTurkish", "Turkish"},     {11, 13, "IconInputFinnish", "Finnish"},
    {12, 14, "IconInputDanish", "Danish"},       {14, 16, "IconInputIcelandic", "Icelandic"},
    {15, 15, "IconInputNorwegian", "Norwegian"}, {16, 13, "IconInputSwedish", "Swedish"},
};
}  // namespace

const HLayoutLanguage& LayoutLanguage(int32_t language) {
  for (const HLayoutLanguage& row : kLanguages)
    if (row.language == language) return row;
  // A code without a row, such as 13, gets the French row, so the reference is always valid.
  return kLanguages[0];
}

HLayoutIme::HLayoutIme(HObject* parent, int32_t type) : HImeBase(parent, kObjectId) {
  m_nType = type;
  // A reply of exactly 1 means on; other replies count as off.
  m_bCapsLock = SendMail(kPanelObject, 0x4082, 9, 0) == 1;
  SubscribeMail(32, ANY_SENDER);
}

HLayoutIme::~HLayoutIme() { UnsubscribeMail(32, ANY_SENDER); }

HImeBase* CreateLayoutIme(int32_t language, HObject* barCtrl) {
  return new HLayoutIme(barCtrl, LayoutLanguage(language).type);
}
