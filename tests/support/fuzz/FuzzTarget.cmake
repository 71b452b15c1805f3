# tollywump_fuzz_target(NAME SOURCES a.cpp ... LIBS lib ... [DICTIONARY file]
#                       [ENVIRONMENT K=V ...] [ENVIRONMENT_MODIFICATION K=op:value ...])
# One fuzz target, a file defining LLVMFuzzerTestOneInput, declared once for every build:
#   - always NAME_fuzz_replay, the same file with a small main that runs every input of the
#     corpus (the folder `corpus` beside the caller's CMakeLists), registered as the ctest
#     fuzz.NAME.corpus, so the sanitizer run replays each corpus and a fixed fault stays fixed;
#   - with -DTOLLYWUMP_FUZZ=ON and clang, NAME_fuzzer, the libFuzzer binary, listed with its
#     corpus and dictionary in fuzz-targets.tsv in the build folder for scripts/fuzz.
# Both land in the build's tests/ folder.

set(TOLLYWUMP_FUZZ_MANIFEST ${CMAKE_BINARY_DIR}/fuzz-targets.tsv)
file(WRITE ${TOLLYWUMP_FUZZ_MANIFEST} "")
set(TOLLYWUMP_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/ReplayCorpus.cpp)

function(tollywump_fuzz_target name)
  cmake_parse_arguments(F "" "DICTIONARY" "SOURCES;LIBS;ENVIRONMENT;ENVIRONMENT_MODIFICATION" ${ARGN})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  if(F_DICTIONARY)
    get_filename_component(F_DICTIONARY ${F_DICTIONARY} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()

  add_executable(${name}_fuzz_replay ${F_SOURCES} ${TOLLYWUMP_FUZZ_REPLAY_MAIN})
  target_include_directories(${name}_fuzz_replay PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name}_fuzz_replay PRIVATE ${F_LIBS})
  set_target_properties(${name}_fuzz_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME fuzz.${name}.corpus COMMAND ${name}_fuzz_replay ${corpus})
  set(props LABELS fuzz TIMEOUT 300)
  if(F_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${F_ENVIRONMENT}")
  endif()
  if(F_ENVIRONMENT_MODIFICATION)
    list(APPEND props ENVIRONMENT_MODIFICATION "${F_ENVIRONMENT_MODIFICATION}")
  endif()
  set_tests_properties(fuzz.${name}.corpus PROPERTIES ${props})

  if(TOLLYWUMP_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name}_fuzzer ${F_SOURCES})
    target_include_directories(${name}_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name}_fuzzer PRIVATE ${F_LIBS})
    # The sanitized build already checks everything with ASan and UBSan.
    set(sanitizers fuzzer)
    if(NOT TOLLYWUMP_SANITIZE)
      set(sanitizers fuzzer,address,undefined)
      target_compile_options(${name}_fuzzer PRIVATE -fno-sanitize-recover=undefined)
    endif()
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=${sanitizers})
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=${sanitizers})
    set_target_properties(${name}_fuzzer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # What scripts/fuzz needs: name, binary, corpus, dictionary, environment.
    # (env's form: unsets first, then settings.)
    set(environment "")
    foreach(modification ${F_ENVIRONMENT_MODIFICATION})
      if(modification MATCHES "^([A-Za-z_0-9]+)=unset:")
        list(APPEND environment "-u;${CMAKE_MATCH_1}")
      endif()
    endforeach()
    list(APPEND environment ${F_ENVIRONMENT})
    string(REPLACE ";" " " environment "${environment}")
    file(APPEND ${TOLLYWUMP_FUZZ_MANIFEST}
      "${name}\t${CMAKE_BINARY_DIR}/tests/${name}_fuzzer\t${corpus}\t${F_DICTIONARY}\t${environment}\n")
  endif()
endfunction()
