#include "zivudid/application/preset/HExamModeStore.h"

#include <string>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/appstores/HAppPresetStores.h"

namespace {

std::string CurrentPresetFolder() {
  const char* v = HEnvironmentConfig::Instance().GetValue("PRESET_CURRENT_PATH");
  std::string folder = (v && *v) ? v : "D:\\T7\\Preset\\Current\\";
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace

HExammodeCommonDataMng::HExammodeCommonDataMng(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("EXAM_COMMON_DATA");
  SetRootFolder(true);
  SetFolderName((CurrentPresetFolder() + PresetFolderAlias("CommonData\\")).c_str());
  m_podMap = new HExamPodMapCommonServer(this, EXAM_POD_MAP_COMMON_STORE_ID, 1104);
  m_appTemp = new HAppPresetSvr4tmpData(this, APP_TEMP_STORE_ID, 2057);
}
