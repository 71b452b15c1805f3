# Helpers that keep each folder's CMakeLists short.

# tollywump_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l] [ENVIRONMENT K=V ...]
#                [ENVIRONMENT_MODIFICATION K=op:value ...])
# A GoogleTest binary registered with CTest, test by test. ENVIRONMENT_MODIFICATION takes
# CTest's operations, e.g. DISPLAY=unset: for a test that must run without a display. With the
# label `display` its tests run with an X display (the caller's, or an Xvfb the `display`
# fixture starts; see tests/CMakeLists.txt), one such test at a time.
function(tollywump_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT;ENVIRONMENT_MODIFICATION" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TOLLYWUMP_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TOLLYWUMP_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(props TIMEOUT 120)
  if(T_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  if(T_ENVIRONMENT_MODIFICATION)
    list(APPEND props ENVIRONMENT_MODIFICATION "${T_ENVIRONMENT_MODIFICATION}")
  endif()
  if("display" IN_LIST T_LABELS)
    # CTest runs each test through the emulator, which gives it the display.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
      "${CMAKE_SOURCE_DIR}/tests/support/test-display;run;${CMAKE_BINARY_DIR}/tests/display")
    # One at a time: windows on a shared screen cover each other, take each other's focus
    # and spoil each other's screen grabs and synthetic clicks.
    list(APPEND props FIXTURES_REQUIRED display RESOURCE_LOCK x-display)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
  if(T_LABELS)
    # Labels are set on the discovered tests afterwards: passed along with the other
    # properties, a list of them would be flattened and only the first would stay a label.
    set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${labels_file}"
      "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
  endif()
endfunction()

# tollywump_benchmark(NAME SOURCES a.cpp LIBS lib1)
function(tollywump_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
