# The OB table editor's data: column units, typed-GA filters, the editor
# cells and the checks run before a user table is taken, and the export files.
hal_library(hal_obtableedit DIRS zivudid/component/measure/presets/obtable DEPS hal_widgets hal_measpresets hal_measmodel hal_arch hal_commontasks hal_commontool hal_file hal_kernel)
