# quorlin_automoc_follows(<target> <sources>...)
# When the target's list of files changes (a file arrives with a pull or a rebase), its moc step runs again at the
# next build: Ninja's moc rule does not follow the list, so an existing build tree would keep the old moc output
# and the link would miss the new file's signals.
function(quorlin_automoc_follows target)
  string(SHA1 sources_hash "${ARGN}")
  set(known ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}_sources.sha1)
  set(old "")
  if(EXISTS ${known})
    file(READ ${known} old)
  endif()
  if(NOT old STREQUAL sources_hash)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${known} ${sources_hash})
  endif()
endfunction()

# quorlin_library(NAME <target> DIR <folder> [EXCLUDE <subfolder>...] [PUBLIC_LIBS ...])
# A static library from every .cpp/.h below DIR (recursively), minus the excluded subfolders.
# Headers are included as "<Module>/<File>.h" relative to Sources/.
function(quorlin_library)
  cmake_parse_arguments(Q "" "NAME;DIR" "EXCLUDE;PUBLIC_LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${Q_DIR}/*.cpp ${Q_DIR}/*.h ${Q_DIR}/*.qrc)
  foreach(ex ${Q_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${Q_DIR}/${ex}/")
  endforeach()
  add_library(${Q_NAME} STATIC ${srcs})
  quorlin_automoc_follows(${Q_NAME} ${srcs})
  target_include_directories(${Q_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/Sources)
  target_link_libraries(${Q_NAME} PUBLIC ${Q_PUBLIC_LIBS})
endfunction()

# quorlin_tests(NAME <target> DIR <folder> LIBS ... [X11] [LABELLED_CASES])
# One GoogleTest executable from every .cpp in DIR; tests are discovered at test time.
# X11 tests run each executable under its own virtual display (scripts/with-xvfb).
function(quorlin_tests)
  cmake_parse_arguments(Q "X11;LABELLED_CASES" "NAME;DIR" "LIBS" ${ARGN})
  # LABELLED_CASES: value-parameterised cases are named by their name generator (Support/CaseLabel.h), not by
  # their printed values (JSON documents make poor ctest names).
  set(q_pretty "")
  if(Q_LABELLED_CASES)
    set(q_pretty NO_PRETTY_VALUES)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${Q_DIR}/*.cpp ${Q_DIR}/*.h)
  add_executable(${Q_NAME} ${srcs})
  quorlin_automoc_follows(${Q_NAME} ${srcs})
  target_link_libraries(${Q_NAME} PRIVATE ${Q_LIBS} QuorlinTestSupport QuorlinTestMain GTest::gmock)
  # gtest_discover_tests cannot pass more than one environment variable; folders come as definitions.
  target_compile_definitions(${Q_NAME} PRIVATE
    QUORLIN_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QUORLIN_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(Q_X11)
    set_target_properties(${Q_NAME} PROPERTIES CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/with-xvfb)
    gtest_discover_tests(${Q_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${q_pretty}
      PROPERTIES LABELS "x11" TIMEOUT 300)
  else()
    gtest_discover_tests(${Q_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${q_pretty}
      PROPERTIES TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# quorlin_core_resources(<target>)
# Copies Sources/HaldenCore/Resources beside the target's executable as "Quorlin_HaldenCore.bundle".
function(quorlin_core_resources target)
  set(src ${CMAKE_SOURCE_DIR}/Sources/HaldenCore/Resources)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${src}/*)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_core_resources.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E remove_directory $<TARGET_FILE_DIR:${target}>/Quorlin_HaldenCore.bundle
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${src} $<TARGET_FILE_DIR:${target}>/Quorlin_HaldenCore.bundle
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files} VERBATIM)
  add_custom_target(${target}_core_resources DEPENDS ${stamp})
  add_dependencies(${target} ${target}_core_resources)
endfunction()

# Sanitizers: QUORLIN_SANITIZER_FLAGS for the sanitizer test executables of the normal build (ctest label
# "sanitizer"), and the build type "Sanitize" that builds the whole tree with them (cmake -DCMAKE_BUILD_TYPE=Sanitize).
set(QUORLIN_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
string(JOIN " " _quorlin_sanitizer_flags ${QUORLIN_SANITIZER_FLAGS})
# project() has already made these cache entries, empty: fill them unless the user set them. Line tables only, as
# in RelWithDebInfo: reports keep their files and lines.
foreach(kind CXX_FLAGS C_FLAGS EXE_LINKER_FLAGS SHARED_LINKER_FLAGS MODULE_LINKER_FLAGS)
  if(NOT CMAKE_${kind}_SANITIZE)
    if(kind MATCHES "LINKER")
      set(_quorlin_value "${_quorlin_sanitizer_flags}")
    else()
      set(_quorlin_value "-O1 -g1 ${_quorlin_sanitizer_flags}")
    endif()
    set(CMAKE_${kind}_SANITIZE "${_quorlin_value}" CACHE STRING "${kind} of the Sanitize build type" FORCE)
  endif()
endforeach()
