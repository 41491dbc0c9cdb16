# The measurement model: definitions, the definition pool and manager, ids
# and UIDs, qualifiers, the built-in catalogue, gestation dates and the
# gestational-age calculator. The catalogue is the readable table
# data/measure/catalogue.tsv, compiled in as text.
hal_library(hal_measmodel DIRS zivudid/component/measure/model DEPS hal_kernel hal_commontool)
set(hal_meas_catalogue ${CMAKE_SOURCE_DIR}/data/measure/catalogue.tsv)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${hal_meas_catalogue})
file(READ ${hal_meas_catalogue} hal_meas_catalogue_text)
string(FIND "${hal_meas_catalogue_text}" ")MEASCAT\"" hal_meas_catalogue_clash)
if(NOT hal_meas_catalogue_clash EQUAL -1)
  message(FATAL_ERROR "data/measure/catalogue.tsv holds the text that ends its literal")
endif()
file(WRITE ${CMAKE_BINARY_DIR}/generated/HMeasCatalogueText.cpp.new
     "// Made by the build from data/measure/catalogue.tsv.\n#include \"zivudid/component/measure/model/HMeasCatalogue.h\"\n"
     "namespace {\nconst char kText[] = R\"MEASCAT(${hal_meas_catalogue_text})MEASCAT\";\n}\n"
     "const char* MeasCatalogueText() { return kText; }\nsize_t MeasCatalogueTextSize() { return sizeof kText - 1; }\n")
configure_file(${CMAKE_BINARY_DIR}/generated/HMeasCatalogueText.cpp.new
               ${CMAKE_BINARY_DIR}/generated/HMeasCatalogueText.cpp COPYONLY)
target_sources(hal_measmodel PRIVATE ${CMAKE_BINARY_DIR}/generated/HMeasCatalogueText.cpp)
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/HMeasCatalogueText.cpp TARGET_DIRECTORY hal_measmodel
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
