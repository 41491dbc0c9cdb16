hal_test(test_report_diagnosis DIR zivudid/application/report/diagnosis LIBS hal_report LABELS report)
