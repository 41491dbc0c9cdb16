/*
 * Holds one configuration, built on first call, shared by all callers.
 */
#include "zivudid/component/patient/annotation/HBodyMarkPresetParam.h"

HBodyMarkConfig& BodyMarkConfig() {
  static HBodyMarkConfig config;
  return config;
}
