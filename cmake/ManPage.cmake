# A man page installed as Debian's policy wants it: compressed by gzip -9n (no file name and no
# time stamp in its header, so that the same page always gives the same bytes), in section 1,
# with the programs. <out_var> names the compressed file, for a target that builds it.
function(zel_install_man_page page out_var)
  find_program(ZEL_GZIP gzip REQUIRED)
  set(compressed ${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${ZEL_GZIP} -9n -c ${page} > ${compressed}
    DEPENDS ${page} VERBATIM)
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Programs)
  set(${out_var} ${compressed} PARENT_SCOPE)
endfunction()
