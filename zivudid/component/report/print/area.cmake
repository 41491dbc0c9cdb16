# Document layout and printing: the glyph document model and its pictures,
# formatted pages, measuring devices, the formatter with its table layout,
# the formatting walk, printing, the print preview and the RTF export.
hal_library(hal_report_print DIRS zivudid/component/report/print
            DEPS hal_dicomapp hal_localprint hal_graphics hal_commontool hal_simulator hal_widgets hal_arch hal_file hal_kernel)
