# The Debian package (cpack -G DEB, or scripts/package): everything the install rules put in
# place, under /usr. The dependencies of the programs and the window plugin come from
# dpkg-shlibdeps; building against the client library also needs the headers of its
# dependencies, which the package recommends.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelcommand)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(ZEL_PACKAGE_MAINTAINER "ZELCommand developers <zelcommand@localhost>" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${ZEL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "acts on a ZEL home-automation kernel: runs its scripts, sets its variables")
# The extended description; CPack puts the summary above it as the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "ZELCommand runs scripts and sets variables of a ZEL kernel from a shell, a batch
file or a desktop shortcut. zelcall calls any operation of the kernel's SOAP
services and prints the outcome as JSON; zel-kernel-sim simulates a kernel for
trying things out. The package also holds the C++ client library with its
headers and CMake package (find_package(ZELCommand)), man pages and shell
completion for bash, zsh and fish.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libpugixml-dev, libboost-dev")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
