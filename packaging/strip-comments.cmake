# Run by cpack after the files are staged and stripped: the .comment and
# .note sections (compiler version strings) go, as Debian's own dh_strip
# takes them out.
file(GLOB_RECURSE staged_programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program ${staged_programs})
  if(NOT IS_SYMLINK "${program}")
    file(READ "${program}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      execute_process(COMMAND "${CPACK_KLTT_OBJCOPY}" --remove-section=.comment --remove-section=.note "${program}"
                      RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "objcopy failed on ${program}")
      endif()
    endif()
  endif()
endforeach()
