# CMake generated Testfile for 
# Source directory: /work/main/ui
# Build directory: /work/main/build-ui/ui
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
