hal_test(test_report_template DIR zivudid/component/report/template LIBS hal_reporttemplate LABELS report)
