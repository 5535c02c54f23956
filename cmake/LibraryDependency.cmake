# A package that a program linking the installed client library needs as well. Declared once
# here, it is found for this build, found again by the installed CMake package
# (find_dependency in ZELCommandConfig.cmake), with PKGCONFIG required by the pkg-config file
# (Requires.private in zelcommand.pc) and with DEBIAN named in the Depends of the Debian
# development package (cmake/Packaging.cmake): they cannot drift apart.
#   zel_library_dependency(<find_package arguments>... [PKGCONFIG <module>]
#                          [DEBIAN "<package> [(<version>)]"])
# A macro, so that what find_package sets (Boost_VERSION, ...) stays visible to the caller.
macro(zel_library_dependency)
  cmake_parse_arguments(_zel_dependency "" "PKGCONFIG;DEBIAN" "" ${ARGN})
  find_package(${_zel_dependency_UNPARSED_ARGUMENTS} REQUIRED)
  list(JOIN _zel_dependency_UNPARSED_ARGUMENTS " " _zel_dependency_arguments)
  set_property(GLOBAL APPEND_STRING PROPERTY ZEL_FIND_DEPENDENCIES
               "find_dependency(${_zel_dependency_arguments})\n")
  if(_zel_dependency_PKGCONFIG)
    set_property(GLOBAL APPEND PROPERTY ZEL_PKGCONFIG_REQUIRES "${_zel_dependency_PKGCONFIG}")
  endif()
  if(_zel_dependency_DEBIAN)
    set_property(GLOBAL APPEND PROPERTY ZEL_DEBIAN_DEV_DEPENDS "${_zel_dependency_DEBIAN}")
  endif()
endmacro()
