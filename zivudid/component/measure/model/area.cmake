# The measurement model: definitions, the definition pool and manager, ids
# and UIDs, qualifiers, the built-in catalogue, gestation dates and the
# gestational-age calculator. The catalogue is the readable table
# data/measure/catalogue.tsv, compiled in as text, and so are the species'
# fetal growth tables, data/measure/growth_tables.tsv, which
# tools/growth_tables generates from the items' GA formulas.
hal_library(hal_measmodel DIRS zivudid/component/measure/model DEPS hal_kernel hal_commontool)
hal_compile_in_text(hal_measmodel ${CMAKE_SOURCE_DIR}/data/measure/catalogue.tsv MEASCAT HMeasCatalogueText MeasCatalogueText)
hal_compile_in_text(hal_measmodel ${CMAKE_SOURCE_DIR}/data/measure/growth_tables.tsv GROWTH HGrowthTablesText GrowthTablesText)
