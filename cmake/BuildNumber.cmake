# The build number of a build from a git checkout: `git describe --always --dirty` of the source folder, read at
# configure time (no network) and again after each commit or checkout. Empty when the folder is not the top of a
# git work tree (a source archive, also one unpacked inside another repository) or git is missing.
function(quorlin_build_number out source_dir)
  set(number "")
  find_program(QUORLIN_GIT git)
  if(QUORLIN_GIT)
    execute_process(COMMAND ${QUORLIN_GIT} -C ${source_dir} rev-parse --show-toplevel
                    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0)
      file(REAL_PATH "${top}" top)
      file(REAL_PATH "${source_dir}" source)
      if(top STREQUAL source)
        execute_process(COMMAND ${QUORLIN_GIT} -C ${source_dir} describe --always --dirty
                        OUTPUT_VARIABLE number OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
        if(NOT status EQUAL 0)
          set(number "")
        endif()
        # A commit, checkout or reset moves HEAD's log: the next build configures again and takes the new number.
        execute_process(COMMAND ${QUORLIN_GIT} -C ${source_dir} rev-parse --absolute-git-dir
                        OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
        if(status EQUAL 0 AND NOT CMAKE_SCRIPT_MODE_FILE)
          foreach(moved HEAD logs/HEAD)
            if(EXISTS "${git_dir}/${moved}")
              set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/${moved}")
            endif()
          endforeach()
        endif()
      endif()
    endif()
  endif()
  set(${out} "${number}" PARENT_SCOPE)
endfunction()
