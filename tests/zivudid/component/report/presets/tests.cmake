# Report item trees and the report template store through its preset file,
# against golden dumps (xxd).
hal_test(test_report_presets DIR zivudid/component/report/presets LIBS hal_reportpresets hal_presetframework LABELS report)
