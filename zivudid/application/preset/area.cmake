# The preset stores: the preset manager at the root of the preset tree, its
# stores and their transfers, with the key-preset stores beside them.
hal_library(hal_preset DIRS zivudid/application/preset
  DEPS hal_presetframework hal_imgcore hal_file hal_kernel hal_commontool hal_arch hal_simulator hal_pal
       hal_measpresets hal_measmodel hal_reportpresets hal_annotation hal_imagingpresets hal_volumeimaging hal_probedata hal_brightness hal_dicombase
       hal_widgets hal_commonui hal_opticaldisc hal_obtableedit)
# File-local helpers of the same name as a folder-mate's: compiled on their own.
hal_compile_alone(hal_preset HLocalePresetServer.cpp HNetAdapter.cpp)
# The network storage passwords are kept encrypted with the machine's key.
target_link_libraries(hal_preset PUBLIC OpenSSL::Crypto)
# The network storage shares are reached on real file servers through the
# system's client library; only this library speaks to it. Its headers only:
# the library is opened by the first connection, not at the program's start.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SMBCLIENT REQUIRED smbclient)
target_include_directories(hal_preset SYSTEM PRIVATE ${SMBCLIENT_INCLUDE_DIRS})
