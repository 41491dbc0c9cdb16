# The report presets: report template records with their item trees, the
# template and item tables they are stored in, the report template store and
# the services that write a template list to a file and read it. The shipped
# templates are the readable table data/report/templates.tsv, compiled in as
# text.
hal_library(hal_reportpresets DIRS zivudid/component/report/presets DEPS hal_presetframework hal_measmodel hal_commontool hal_file)
hal_compile_in_text(hal_reportpresets ${CMAKE_SOURCE_DIR}/data/report/templates.tsv RPTTPL HReportTemplatesText ReportTemplatesText)
