# Text input in other languages: the input methods and their manager, the
# Chinese engines with their system and user dictionaries, the pinyin tools
# and the word finders of the edit boxes.
hal_library(hal_ime DIRS zivudid/framework/widgets/ime
            DEPS hal_widgets hal_database hal_file hal_kernel hal_commontool hal_arch)
# File-local helpers of the same name as a folder-mate's: compiled on their own.
hal_compile_alone(hal_ime HEnglishIme.cpp HEuropeanIme.cpp)
