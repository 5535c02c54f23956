# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged files, before it packs them: strips them
# as Debian's dh_strip does. CPack has stripped the programs and the plugin of their symbols
# already (CPACK_STRIP_FILES); here every ELF file also loses the compiler's notes (.comment,
# .note), and every archive its debugging sections, keeping the symbols a program links against.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 8 HEX)
  if(magic MATCHES "^7f454c46")  # "\177ELF"
    set(options)
  elseif(magic STREQUAL "213c617263683e0a")  # "!<arch>\n"
    set(options --strip-debug --enable-deterministic-archives)
  else()
    continue()
  endif()
  execute_process(COMMAND "${CPACK_ZEL_STRIP}" ${options} --remove-section=.comment --remove-section=.note "${file}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
