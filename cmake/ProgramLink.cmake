# How the installed programs are linked on Linux, for a start-up near an empty C program's:
# every function and datum in a section of its own (compile options, set for the whole build),
# so that the linker drops what no program reaches (--gc-sections); the relative relocations
# packed into a bitmap table (DT_RELR) where the toolchain and the C library have it, which
# shrinks the table the loader reads at every start from pages to a few hundred bytes. PIE,
# RELRO and the stack protector stay as the toolchain sets them. A Windows build is linked
# statically anyway (the MinGW toolchain file) and gets none of this.
include(CheckLinkerFlag)
if(NOT WIN32)
  add_compile_options(-ffunction-sections -fdata-sections)
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" ZEL_HAVE_PACK_RELATIVE_RELOCS)
endif()

function(zel_program_link target)
  if(WIN32)
    return()
  endif()
  target_link_options(${target} PRIVATE -Wl,--gc-sections)
  if(ZEL_HAVE_PACK_RELATIVE_RELOCS)
    target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
  endif()
endfunction()
