# The input methods' dictionaries, made from Debian packages by a tool of
# ours into the drive tree (never committed): the pinyin dictionary, the
# WuBi dictionary, the pinyin map of single characters and the English word
# list.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(hal_ime_out ${CMAKE_BINARY_DIR}/root/C/Corbanite/res/ime)
set(hal_ime_inputs
    /usr/share/rime-data/pinyin_simp.dict.yaml
    /usr/share/rime-data/wubi86.dict.yaml
    /usr/share/unicode/Unihan_Readings.txt.bz2
    /usr/share/dict/american-english)
add_custom_command(
  OUTPUT ${hal_ime_out}/PinYin.dat ${hal_ime_out}/WuBi.dat ${hal_ime_out}/PinYinMap.txt ${hal_ime_out}/EnIndex.dat ${hal_ime_out}/EnDict.dat
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/ime_dicts/make_ime_dicts.py ${hal_ime_out}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/ime_dicts/make_ime_dicts.py
          ${CMAKE_SOURCE_DIR}/zivudid/framework/widgets/ime/HPinYinSyllable.cpp ${hal_ime_inputs}
  COMMENT "Building the input methods' dictionaries"
  VERBATIM)
hal_drive_tree_data(halcyra_ime_dicts ${hal_ime_out}/PinYin.dat)
