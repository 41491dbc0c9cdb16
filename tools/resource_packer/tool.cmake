# Balepress, the resource packing tool. It is built from the resource pack
# module and the drive-tree mapping alone, so it needs nothing else of the
# program's libraries.
add_executable(balepress
  ${CMAKE_SOURCE_DIR}/tools/resource_packer/BalepressMain.cpp
  ${CMAKE_SOURCE_DIR}/zivudid/peripheral/file/HResourcePack.cpp
  ${CMAKE_SOURCE_DIR}/zivudid/peripheral/file/HHostPath.cpp)
target_include_directories(balepress PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(balepress PRIVATE ${HAL_WARNINGS})

# The program's resource folder (data/resources is what lies under
# C:\Corbanite) is packed with the freshly built tool into the program folder,
# under the keys the program looks its files up by.
file(GLOB_RECURSE hal_resource_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/resources/*)
# The list itself is a dependency too: a file taken out of the folder changes
# no remaining file's time, yet the pack must lose it.
set(hal_resource_list ${CMAKE_BINARY_DIR}/packsource-files.txt)
string(REPLACE ";" "\n" _hal_resource_lines "${hal_resource_files}")
file(CONFIGURE OUTPUT ${hal_resource_list} CONTENT "${_hal_resource_lines}\n" @ONLY)
set(hal_pack_root ${CMAKE_BINARY_DIR}/packsource)
# The probe dialogs' pictures are drawn into the copy before it is packed:
# one per model of the probe code table, so the table is a dependency too.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(hal_probe_pictures_tool ${CMAKE_SOURCE_DIR}/tools/skin_pictures/make_skin_pictures.py)
set(hal_probe_code_table ${CMAKE_SOURCE_DIR}/zivudid/application/periapp/usbprobe/HProbeCodeTable.cpp)
set(hal_exe_folder ${CMAKE_BINARY_DIR}/root/C/Corbanite/app/exe)
add_custom_command(
  OUTPUT ${hal_exe_folder}/Resource.bin ${hal_exe_folder}/Reskey.bin
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${hal_pack_root}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data/resources ${hal_pack_root}/C/Corbanite
  COMMAND ${Python3_EXECUTABLE} ${hal_probe_pictures_tool} --probe-pictures ${hal_pack_root}/C/Corbanite/res/skin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${hal_exe_folder}
  COMMAND ${CMAKE_COMMAND} -E chdir ${hal_exe_folder}
          ${CMAKE_COMMAND} -E env HALCYRA_ROOT=${hal_pack_root} $<TARGET_FILE:balepress> "C:\\Corbanite"
  DEPENDS balepress ${hal_resource_files} ${hal_resource_list} ${hal_probe_pictures_tool} ${hal_probe_code_table}
  COMMENT "Packing the resource folder"
  VERBATIM)
add_custom_target(halcyra_resources ALL DEPENDS ${hal_exe_folder}/Resource.bin ${hal_exe_folder}/Reskey.bin)
if(TARGET halcyra)
  add_dependencies(halcyra halcyra_resources)
endif()
