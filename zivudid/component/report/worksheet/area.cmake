# The worksheet engine: a template walk cut into fixed-size pages of rows
# whose cells show and edit the exam's values through a data handler.
hal_library(hal_worksheet DIRS zivudid/component/report/worksheet
            DEPS hal_reporttemplate hal_widgets hal_commontool hal_kernel)
