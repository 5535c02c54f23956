message(STATUS "packaging later")
