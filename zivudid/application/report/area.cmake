# The report screens: the current exam's report dialog with its preview,
# printing and RTF export, the print view, and the processor that opens them
# on the report keys.
hal_library(hal_report DIRS zivudid/application/report
            DEPS hal_reportgrowth hal_reporttemplate hal_worksheet hal_reportpresets hal_measpresets hal_report_print hal_localprint hal_media hal_opticaldisc hal_patient hal_measure hal_measruntime hal_imgcine hal_widgets hal_arch
                 hal_commontool hal_file hal_kernel hal_measresults)
