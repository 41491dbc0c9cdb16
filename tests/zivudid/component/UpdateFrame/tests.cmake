# The update files' checkers, the component tables, the packed files'
# unpacking (against files written by tests/tools/update_files.py) and the
# text helpers.
hal_test(test_updateframe DIR zivudid/component/UpdateFrame LIBS hal_updateframe hal_kernel)
