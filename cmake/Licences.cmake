# The licence texts of every library the shipped programs load, from their Debian packages
# (/usr/share/doc/<package>/copyright): copied into the build's licences folder whenever a program is linked
# again, and installed beside the notices. Included after every module, so the programs' targets exist.
set(quorlin_licences_dir ${CMAKE_BINARY_DIR}/share/quorlin/Licenses)
set(quorlin_shipped "")
foreach(program Quorlin QuorlinTasksMCP pennet-helper ondel
                QuorlinTesseract QuorlinDdcutil QuorlinEds QuorlinAnswerEngine QuorlinPdf)
  if(TARGET ${program})
    list(APPEND quorlin_shipped ${program})
  endif()
endforeach()
set(quorlin_shipped_files "")
foreach(program IN LISTS quorlin_shipped)
  list(APPEND quorlin_shipped_files "$<TARGET_FILE:${program}>")
endforeach()
# "|" between the files: a ";" would split the argument.
list(JOIN quorlin_shipped_files "|" quorlin_shipped_joined)
add_custom_command(OUTPUT ${quorlin_licences_dir}/.collected
  COMMAND ${CMAKE_COMMAND} "-DBINARIES=${quorlin_shipped_joined}" -DOUT=${quorlin_licences_dir}
          -P ${CMAKE_SOURCE_DIR}/cmake/CollectLicences.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${quorlin_licences_dir}/.collected
  DEPENDS ${quorlin_shipped} ${CMAKE_SOURCE_DIR}/cmake/CollectLicences.cmake
  COMMENT "Collecting the licence texts of the libraries Quorlin loads" VERBATIM)
add_custom_target(QuorlinLicences ALL DEPENDS ${quorlin_licences_dir}/.collected)
install(DIRECTORY ${quorlin_licences_dir}/ DESTINATION share/quorlin/Licenses FILES_MATCHING PATTERN "*.copyright")
