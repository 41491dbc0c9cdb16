hal_test(test_report_presets DIR zivudid/component/report/presets LIBS hal_reportpresets LABELS report)
