# The image-parameter records and the biopsy bracket's byte forms (the
# bracket record checked against Python's struct when python3 is there).
hal_test(test_imgrecords DIR zivudid/component/imaging/image/records LIBS hal_imgmodel LABELS imaging)
