# The display modes: the context, its state tree, cine links and the
# single-B states, seen through the mails and the image and cine calls they
# make (golden traces under golden/). Stored images' steering is read with
# the probe data of the probe they were made with.
hal_test(test_dispmode DIR zivudid/component/imaging/dispmode LIBS hal_dispmode hal_probedata_writer LABELS imaging)
