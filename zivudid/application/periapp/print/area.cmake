# Print services' screens: the printer job monitor, whose worker collects the
# spooler's jobs, and the print job manager dialog that lists, deletes and
# restarts them.
hal_library(hal_periprint DIRS zivudid/application/periapp/print DEPS hal_localprint hal_widgets hal_arch hal_commontool hal_kernel hal_pal)
