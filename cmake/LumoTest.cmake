# lumo_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [GL] [LOGS] [TIMEOUT s] [ENV VAR=value ...])
# Every test runs through tests/isolated.sh, which points HOME and the XDG folders at a fresh
# temporary folder. The libraries' debug lines are off, as in a normal run, so a test's log shows
# its failures; LOGS turns them on for a test that checks them. GL tests get an X display of
# their own (tests/xdisplay.sh, Xvfb); the others run on Qt's offscreen platform.
function(lumo_add_test name)
  cmake_parse_arguments(T "GL;LOGS" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE lumo_testsupport Qt5::Test ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(env "LUMO_PLUGIN_DIR=${LUMO_PLUGIN_DIR}" "LUMO_BIN_DIR=${LUMO_BIN_DIR}" ${T_ENV})
  if(T_LOGS)
    list(APPEND env "QT_LOGGING_RULES=lumo.*.debug=true")
  else()
    list(APPEND env "QT_LOGGING_RULES=lumo.*.debug=false")
  endif()
  if(T_GL)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/isolated.sh
      ${CMAKE_SOURCE_DIR}/tests/xdisplay.sh $<TARGET_FILE:${name}>)
    # Mesa's llvmpipe keeps allocations alive until process exit that LeakSanitizer reports
    # as leaks; leak detection is off for GL tests only.
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0" "QT_QPA_PLATFORM=xcb")
    set_tests_properties(${name} PROPERTIES LABELS gl)
  else()
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/isolated.sh $<TARGET_FILE:${name}>)
    # Qt 5.15's offscreen platform never frees its screen objects at exit.
    list(APPEND env "QT_QPA_PLATFORM=offscreen"
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan-offscreen.supp")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
endfunction()
