# The Windows packages (scripts/package builds both): target installer makes
# ZELCommand-<version>-windows-x64-setup.exe with makensis from packaging/windows/ZELCommand.nsi.in,
# target portable-zip makes ZELCommand-<version>-windows-x64.zip. Both hold the three programs,
# stripped, with README.txt and LICENSE.txt.
set(ZEL_PACKAGE_BASENAME ZELCommand-${PROJECT_VERSION}-windows-x64)
set(ZEL_INSTALLER_NAME ${ZEL_PACKAGE_BASENAME}-setup.exe)
set(ZEL_INSTALLER ${PROJECT_BINARY_DIR}/${ZEL_INSTALLER_NAME})
set(ZEL_PORTABLE_ZIP ${PROJECT_BINARY_DIR}/${ZEL_PACKAGE_BASENAME}.zip)
set(package_dir ${PROJECT_BINARY_DIR}/package-windows)
# Named as the zip's one top folder, so that unpacking it puts nothing loose beside the archive.
set(ZEL_WINDOWS_STAGE ${package_dir}/${ZEL_PACKAGE_BASENAME})

# The texts with CRLF line ends and a .txt name: Notepad before Windows 10 shows LF-only text as
# one long line, and a .txt file opens on a double click. The sources are configure
# dependencies, so an edit reaches the packages; a text is written only when it changes, so that
# a reconfigure alone repacks nothing.
foreach(text README.md:README.txt LICENSE:LICENSE.txt)
  string(REPLACE ":" ";" text ${text})
  list(GET text 0 source)
  list(GET text 1 target)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${source})
  file(READ ${PROJECT_SOURCE_DIR}/${source} content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  # Compared by hash: file(READ) gives CRLF back as LF.
  string(SHA256 wanted "${content}")
  set(written "")
  if(EXISTS ${package_dir}/text/${target})
    file(SHA256 ${package_dir}/text/${target} written)
  endif()
  if(NOT written STREQUAL wanted)
    file(WRITE ${package_dir}/text/${target} "${content}")
  endif()
endforeach()

# The stage: what both packages hold, made afresh so that nothing stale rides along.
set(programs ZELCommand zelcall zel-kernel-sim)
set(staged ${ZEL_WINDOWS_STAGE}/README.txt ${ZEL_WINDOWS_STAGE}/LICENSE.txt)
set(strip_commands)
foreach(program IN LISTS programs)
  list(APPEND staged ${ZEL_WINDOWS_STAGE}/${program}.exe)
  list(APPEND strip_commands COMMAND ${CMAKE_STRIP} -o ${ZEL_WINDOWS_STAGE}/${program}.exe
       $<TARGET_FILE:${program}>)
endforeach()
add_custom_command(OUTPUT ${staged}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZEL_WINDOWS_STAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEL_WINDOWS_STAGE}
  ${strip_commands}
  COMMAND ${CMAKE_COMMAND} -E copy ${package_dir}/text/README.txt ${package_dir}/text/LICENSE.txt
          ${ZEL_WINDOWS_STAGE}
  DEPENDS ${programs} ${package_dir}/text/README.txt ${package_dir}/text/LICENSE.txt
  COMMENT "Staging the Windows packages' files"
  VERBATIM)
add_custom_target(windows-package-stage DEPENDS ${staged})

add_custom_command(OUTPUT ${ZEL_PORTABLE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${ZEL_PORTABLE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${ZEL_PORTABLE_ZIP} --format=zip ${ZEL_PACKAGE_BASENAME}
  WORKING_DIRECTORY ${package_dir}
  DEPENDS ${staged}
  COMMENT "Packing ${ZEL_PACKAGE_BASENAME}.zip"
  VERBATIM)
add_custom_target(portable-zip DEPENDS ${ZEL_PORTABLE_ZIP})
add_dependencies(portable-zip windows-package-stage)

find_program(ZEL_MAKENSIS makensis DOC "NSIS's compiler (Debian package nsis), for the installer")
if(ZEL_MAKENSIS)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/ZELCommand.nsi.in ${package_dir}/ZELCommand.nsi @ONLY)
  add_custom_command(OUTPUT ${ZEL_INSTALLER}
    # Warnings are errors: a missing file or a mistyped name in the script must not ship.
    COMMAND ${ZEL_MAKENSIS} -V2 -WX ${package_dir}/ZELCommand.nsi
    DEPENDS ${staged} ${package_dir}/ZELCommand.nsi
    COMMENT "Making ${ZEL_INSTALLER_NAME}"
    VERBATIM)
  add_custom_target(installer DEPENDS ${ZEL_INSTALLER})
  add_dependencies(installer windows-package-stage)
else()
  add_custom_target(installer
    COMMAND ${CMAKE_COMMAND} -E echo "No makensis: install Debian's nsis (scripts/setup does)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
