hal_test(test_report_pages DIR zivudid/application/report/pages LIBS hal_report LABELS report)
