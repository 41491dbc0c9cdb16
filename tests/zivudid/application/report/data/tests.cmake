hal_test(test_report_data DIR zivudid/application/report/data LIBS hal_report LABELS report)
