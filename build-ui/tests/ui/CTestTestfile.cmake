# CMake generated Testfile for 
# Source directory: /work/main/tests/ui
# Build directory: /work/main/build-ui/tests/ui
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/main/build-ui/tests/ui/zel_ui_headless_test[1]_include.cmake")
add_test([=[zel_ui_window_test]=] "/work/main/build-ui/tests/ui/zel_ui_window_test")
set_tests_properties([=[zel_ui_window_test]=] PROPERTIES  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" _BACKTRACE_TRIPLES "/work/main/tests/ui/CMakeLists.txt;31;add_test;/work/main/tests/ui/CMakeLists.txt;0;")
add_test([=[zel_ui_plugin_test]=] "/work/main/build-ui/tests/ui/zel_ui_plugin_test")
set_tests_properties([=[zel_ui_plugin_test]=] PROPERTIES  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" _BACKTRACE_TRIPLES "/work/main/tests/ui/CMakeLists.txt;38;add_test;/work/main/tests/ui/CMakeLists.txt;0;")
