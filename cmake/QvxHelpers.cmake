# Precompiled headers: the heavy standard headers for every target, Qt's for the ones on Qt,
# GoogleTest's for the test binaries. Each kind is compiled once, by the first target of the
# kind (the first library, the first library on Qt, the first test binary of each kind), and
# the others reuse it: targets of one kind share their compiler flags.
set(QVX_PCH_STD <algorithm> <array> <chrono> <filesystem> <fstream> <functional> <map> <memory>
    <optional> <sstream> <stdexcept> <string> <string_view> <vector>)
set(QVX_PCH_QT <QByteArray> <QCoreApplication> <QDateTime> <QDialog> <QDir> <QFileInfo> <QHash> <QList>
    <QRegularExpression> <QString> <QStringList> <QVariant> <QWidget>)
set(QVX_PCH_TEST <gtest/gtest.h>)

# qvx_pch(<target> <kind> <headers>...): the target compiles the kind's header or reuses it.
function(qvx_pch target kind)
  if(NOT QVX_PCH)
    return()
  endif()
  get_property(doador GLOBAL PROPERTY QVX_PCH_${kind})
  if(doador)
    target_precompile_headers(${target} REUSE_FROM ${doador})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
    set_property(GLOBAL PROPERTY QVX_PCH_${kind} ${target})
  endif()
endfunction()

# qvx_library(<name> SOURCES ... DEPS ...)
# One static library per source folder; its include root is src/ so that headers
# are included as "shell/funcao_db.h", "platform/prompt.h", ...
# Every dependency must be a target defined before: a library is added after the ones it
# stands on (src/CMakeLists.txt lists them bottom up), so a dependency on a higher layer,
# or a name mistyped, stops the configuration here instead of linking by chance.
function(qvx_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  foreach(dep IN LISTS ARG_DEPS)
    if(NOT TARGET ${dep})
      message(FATAL_ERROR "qvx_library(${name}): a dependência \"${dep}\" não é um alvo definido antes "
                          "desta biblioteca; uma biblioteca só depende de camadas abaixo dela, "
                          "acrescentadas antes em src/CMakeLists.txt.")
    endif()
  endforeach()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  # On Qt when a dependency is (the lock above makes every dependency known here).
  set(qt FALSE)
  foreach(dep IN LISTS ARG_DEPS)
    get_target_property(dep_qt ${dep} QVX_QT)
    if(dep MATCHES "^Qt6::" OR dep_qt)
      set(qt TRUE)
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES QVX_QT ${qt})
  if(qt)
    qvx_pch(${name} LIB_QT ${QVX_PCH_STD} ${QVX_PCH_QT})
  else()
    qvx_pch(${name} LIB ${QVX_PCH_STD})
  endif()
endfunction()

# qvx_test_code(<target>): the target is test code, compiled at -O1 in the optimised builds;
# the program's libraries it tests stay at the build's level. The tests run as fast at -O1
# and compile a quarter quicker.
function(qvx_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
endfunction()

# qvx_test_library(<name> SOURCES ... DEPS ...)
# A static library of test helpers that several test binaries share, compiled once; its
# include root is tests/ (headers as "support/test_pki.h", "fiscal/sat/amostras_cfe.h").
function(qvx_test_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  qvx_test_code(${name})
endfunction()

# qvx_test(<name> [PLAIN] SOURCES ... DEPS ... LABELS ...)
# One test binary, one CTest test, labelled by area so that `ctest -L <area>` runs it alone.
# PLAIN tests (those of the libraries without Qt) link the plain test support and start no
# application object; the others link the Qt test support, whose entry point makes one.
function(qvx_test name)
  cmake_parse_arguments(ARG "PLAIN" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_PLAIN)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} qvx_test_plain GTest::gtest GTest::gmock)
    set(environment "LC_ALL=C")
    qvx_pch(${name} TEST ${QVX_PCH_STD} ${QVX_PCH_TEST})
  else()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} qvx_test_qt GTest::gtest GTest::gmock)
    set(environment "QT_QPA_PLATFORM=offscreen;LC_ALL=C")
    qvx_pch(${name} TEST_QT ${QVX_PCH_STD} ${QVX_PCH_QT} ${QVX_PCH_TEST})
  endif()
  qvx_test_code(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "${environment}"
    TIMEOUT 600)
endfunction()
