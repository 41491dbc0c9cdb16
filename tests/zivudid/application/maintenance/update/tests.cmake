# The update objects of the boards and devices on their simulated hardware:
# the FPGA images in the simulated flashes, checked by a Python reference.
hal_test(test_updateobjects DIR zivudid/application/maintenance/update LIBS hal_application)
