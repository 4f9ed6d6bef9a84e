# qvx_library(<name> SOURCES ... [QT] DEPS ...)
# One static library per source folder; its include root is src/ so that headers
# are included as "shell/funcao_db.h", "platform/prompt.h", ...
function(qvx_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# qvx_test(<name> SOURCES ... DEPS ... LABELS ...)
# One test binary, one CTest test, labelled by area so that `ctest -L <area>` runs it alone.
function(qvx_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} qvx_test_support GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C"
    TIMEOUT 600)
endfunction()
