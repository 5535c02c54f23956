# The Debian packages (cpack -G DEB, or scripts/package), one per install component, under /usr:
#   zelcommand         (component Programs): ZELCommand, zelcall, zel-kernel-sim, zel-mqtt, the
#                      window plugin, the man pages, the shell completions and zel-mqtt's unit;
#   libzelcommand-dev  (component Development): the client library, its headers, the CMake
#                      package and the pkg-config file.
# Every install() rule names one of the two components; the package test checks that the two
# packages together hold everything `cmake --install` puts in place. The programs' dependencies
# come from dpkg-shlibdeps; the development package's from zel_library_dependency
# (cmake/LibraryDependency.cmake), the list the installed CMake package finds.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Programs Development)
set(ZEL_DEBIAN_PACKAGE_Programs zelcommand)
set(ZEL_DEBIAN_PACKAGE_Development libzelcommand-dev)

# The source package, as Debian would build both: its name, and a Debian revision after the
# upstream version (the first packaging of 1.0.0 is 1.0.0-1).
set(CPACK_PACKAGE_NAME zelcommand)
set(CPACK_DEBIAN_PACKAGE_SOURCE zelcommand)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(ZEL_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(ZEL_DEBIAN_MAINTAINER "ZELCommand developers <zelcommand@example.org>" CACHE STRING
    "The Maintainer field of the Debian packages, and the signature of their changelog")
set(CPACK_PACKAGE_CONTACT "${ZEL_DEBIAN_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Stripped as Debian strips: the programs and the plugin of their symbols (CPACK_STRIP_FILES),
# then every ELF file of the compiler's notes and the archives of their debugging sections.
set(CPACK_STRIP_FILES ON)
set(CPACK_ZEL_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianStrip.cmake)
# Directories as Debian wants them, whatever the umask of the one who packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Each description's first line is the synopsis; the rest is wrapped to 80 columns, an empty
# line between paragraphs. CPACK_PACKAGE_DESCRIPTION_SUMMARY stays unset: CPack would put it
# above both descriptions.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME ${ZEL_DEBIAN_PACKAGE_Programs})
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION
    "acts on a ZEL home-automation kernel: runs its scripts, sets its variables
ZELCommand runs scripts and sets variables of a ZEL kernel from a shell, a
batch file or a desktop shortcut; with -DEBUG it ends in a window that lists
every action and its outcome. zelcall calls any operation of the kernel's 13
SOAP services and prints the outcome as JSON; zel-kernel-sim simulates a whole
kernel for trying things out and for tests; zel-mqtt publishes the kernel's
variables and scripts on an MQTT broker, found by Home Assistant by itself.

This package holds the four programs, the Qt window plugin, their man pages,
completion for bash, zsh and fish, and the systemd unit zel-mqtt.service (not
enabled). The C++ client library is in libzelcommand-dev.")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SHLIBDEPS ON)
# Programs with packed relative relocations (cmake/ProgramLink.cmake) need a loader that reads
# them: glibc 2.36, which provides the version GLIBC_ABI_DT_RELR they require. dpkg-shlibdeps
# goes by the symbols a program imports and misses that version, so the package names it.
if(ZEL_HAVE_PACK_RELATIVE_RELOCS)
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "libc6 (>= 2.36)")
endif()
# The bash completion is loaded by bash-completion's loader, when that is installed.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SUGGESTS bash-completion)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${ZEL_DEBIAN_PACKAGE_Development})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "C++ client library for the SOAP services of a ZEL home-automation kernel
A client for all 13 SOAP 1.1 web services of a ZEL kernel: a facade with one
proxy per service, the services' records and enumerations, every operation
callable as a C++ method, every wait on the network bounded, and the kernel's
faults and transport failures as typed exceptions.

This package holds the static library, its headers under
/usr/include/zelcommand, the CMake package (find_package(ZELCommand)), the
pkg-config file (zelcommand) and an example program.")
get_property(zel_dev_depends GLOBAL PROPERTY ZEL_DEBIAN_DEV_DEPENDS)
list(JOIN zel_dev_depends ", " CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS)

# The Debian documents of each package, in the packages only (EXCLUDE_FROM_ALL: CPack installs
# one component at a time, which includes them; a plain `cmake --install` leaves them out):
# /usr/share/doc/<package>/copyright in the machine-readable format, written from LICENSE;
# changelog.Debian.gz; lintian's overrides, each with the reason why.
set(debian_dir ${PROJECT_BINARY_DIR}/packaging/debian)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "^MIT License\n")
  message(FATAL_ERROR "LICENSE is no longer the MIT License: update License: in packaging/debian/copyright.in")
endif()
string(REGEX MATCHALL "Copyright \\(c\\) [^\n]*" holders "${license}")
list(TRANSFORM holders REPLACE "^Copyright \\(c\\) " "")
list(JOIN holders "\n " ZEL_COPYRIGHT_HOLDERS)
# The text after the last copyright line, each line indented by one space, an empty line as " .".
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n+" "" body "${license}")
string(STRIP "${body}" body)
string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" body "${body}")
string(REPLACE "\n" "\n " ZEL_LICENSE_BODY " ${body}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${debian_dir}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${debian_dir}/changelog.Debian @ONLY)
find_program(ZEL_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${debian_dir}/changelog.Debian.gz
  COMMAND ${ZEL_GZIP} -9n -c ${debian_dir}/changelog.Debian > ${debian_dir}/changelog.Debian.gz
  DEPENDS ${debian_dir}/changelog.Debian VERBATIM)
add_custom_target(zel-debian-docs ALL DEPENDS ${debian_dir}/changelog.Debian.gz)

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  set(package ${ZEL_DEBIAN_PACKAGE_${component}})
  install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  set(overrides ${PROJECT_SOURCE_DIR}/packaging/debian/${package}.lintian-overrides)
  if(EXISTS ${overrides})
    install(FILES ${overrides} DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package}
            COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/kernel-info
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${ZEL_DEBIAN_PACKAGE_Development}/examples
        COMPONENT Development EXCLUDE_FROM_ALL)
include(CPack)
