# The language files, written from the tables beside the tool into the
# drive tree's language folder (never committed).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(hal_nls_out ${CMAKE_BINARY_DIR}/root/C/T7/app/exe/nls)
add_custom_command(
  OUTPUT ${hal_nls_out}/ustrlib_english.nls
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/language_files/make_language_files.py ${hal_nls_out}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/language_files/make_language_files.py
          ${CMAKE_SOURCE_DIR}/tools/language_files/english.txt
  COMMENT "Writing the language files"
  VERBATIM)
hal_drive_tree_data(halcyra_language_files ${hal_nls_out}/ustrlib_english.nls)
