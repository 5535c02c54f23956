# Additional clean files
cmake_minimum_required(VERSION 3.16)

if("${CONFIG}" STREQUAL "" OR "${CONFIG}" STREQUAL "RelWithDebInfo")
  file(REMOVE_RECURSE
  "tests/ui/CMakeFiles/zel_ui_plugin_test_autogen.dir/AutogenUsed.txt"
  "tests/ui/CMakeFiles/zel_ui_plugin_test_autogen.dir/ParseCache.txt"
  "tests/ui/CMakeFiles/zel_ui_window_test_autogen.dir/AutogenUsed.txt"
  "tests/ui/CMakeFiles/zel_ui_window_test_autogen.dir/ParseCache.txt"
  "tests/ui/zel_ui_plugin_test_autogen"
  "tests/ui/zel_ui_window_test_autogen"
  "ui/CMakeFiles/zel_ui_qt_autogen.dir/AutogenUsed.txt"
  "ui/CMakeFiles/zel_ui_qt_autogen.dir/ParseCache.txt"
  "ui/zel_ui_qt_autogen"
  )
endif()
