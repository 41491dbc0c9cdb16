/*
 * Creates the input manager and hands the dictionary images of the system data registry to the
 * input engines and the word finder, then in a separate later step passes the locale's language on
 * by mail.
 */
#include "zivudid/application/HImeStartup.h"

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/Maintenance/HSystemDataRegistry.h"
#include "zivudid/framework/widgets/HVocabularyFinder.h"
#include "zivudid/framework/widgets/ime/HChnVocabularyFinder.h"
#include "zivudid/framework/widgets/ime/HDictManager.h"
#include "zivudid/framework/widgets/ime/HImeManager.h"
#include "zivudid/framework/widgets/ime/HPinYinInput.h"

void StartInputMethods(HObject* architecture) {
  // Created only while no object has this id, so a repeated call adds no second manager.
  if (!FindObjectById(HImeManager::kObjectId)) new HImeManager(architecture);
  HSystemDataManager& registry = HSystemDataManager::Instance();
  SetPinYinDictData(registry.GetData(kPinYinDictDataId), registry.GetSize(kPinYinDictDataId));
  // The edit texts find Chinese words in the same dictionary.
  HVocabularyFinder::SetDictionaryImage(registry.GetData(kPinYinDictDataId), registry.GetSize(kPinYinDictDataId));
  InstallChineseWordFinder();
  SetWuBiDictData(registry.GetData(kWuBiDictDataId), registry.GetSize(kWuBiDictDataId));
}

void SetInputLanguageFromLocale(HObject* sender) {
  // The locale store's answer is passed on unchanged as the last argument of the next mail, so
  // this request has to come first.
  const intptr_t language = sender->SendMail(LOCALE_STORE_ID, MAIL_LOCALE_LANGUAGE_FIELD, 24, 0);
  sender->SendMail(HImeManager::kObjectId, IME_MAIL_SET_LANGUAGE, 0, language);
}
