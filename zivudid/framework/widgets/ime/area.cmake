# Text input in other languages: the input methods and their manager, the
# Chinese engines with their system and user dictionaries, the pinyin tools
# and the word finders of the edit boxes.
hal_library(hal_ime DIRS zivudid/framework/widgets/ime
            DEPS hal_widgets hal_database hal_file hal_kernel hal_commontool hal_arch)
