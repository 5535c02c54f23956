# CMake generated Testfile for 
# Source directory: /tmp/uibuild
# Build directory: /work/main/build-ui
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("ui")
subdirs("tests/ui")
