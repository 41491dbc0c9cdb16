#include "zivudid/component/imaging/image/HBackendControllers.h"

#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"

HBackendControllers::HBackendControllers(HObject* parent) : HObject(parent, kObjectId) {
  new HFeHolderManager(this);
}
