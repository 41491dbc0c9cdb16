# Report templates: the template reader over the XML library, the node tree
# it builds and the walkers that run a template over the exam's report items.
hal_library(hal_reporttemplate DIRS zivudid/component/report/template zivudid/component/XmlParser
            DEPS hal_arch hal_commontool hal_file XercesC::XercesC)
