# The DICOM library: data model, encodings, files, media and the parts of the
# job framework it needs. It reaches the operating system only through its own
# platform interfaces (src/DcmPAL), so it depends on no other area.
hal_library(hal_dicombase DIRS zivudid/component/dicom/dicombase)

# The built-in data dictionary is generated from the public dictionary that
# Debian's DCMTK packages ship.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(HAL_DICOM_DIC "/usr/share/libdcmtk17/dicom.dic" CACHE FILEPATH "Public DICOM data dictionary")
set(_dict_dir ${CMAKE_BINARY_DIR}/generated/zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData)
set(_dict_out ${_dict_dir}/DcmDictTable.inc)
set(_dict_tool ${CMAKE_SOURCE_DIR}/zivudid/component/dicom/dicombase/tools/make_dcmdict.py)
add_custom_command(OUTPUT ${_dict_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_dict_dir}
  COMMAND ${Python3_EXECUTABLE} ${_dict_tool} ${HAL_DICOM_DIC} ${_dict_out}
  DEPENDS ${_dict_tool} ${HAL_DICOM_DIC}
  COMMENT "Generating the DICOM data dictionary")
target_sources(hal_dicombase PRIVATE ${_dict_out})
target_include_directories(hal_dicombase PRIVATE ${CMAKE_BINARY_DIR}/generated)
