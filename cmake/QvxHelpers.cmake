# Precompiled headers: the heavy standard headers for every target, Qt's for the ones on Qt,
# GoogleTest's for the test binaries. Each kind is compiled once, by the first target of the
# kind (the first library, the first library on Qt, the first test binary of each kind), and
# the others reuse it: targets of one kind share their compiler flags.
set(QVX_PCH_STD <algorithm> <array> <atomic> <charconv> <chrono> <cmath> <cstdint> <deque>
    <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex> <optional> <set> <span>
    <sstream> <stdexcept> <string> <string_view> <thread> <utility> <variant> <vector>)
# The Qt headers most sources include, the widgets' among them: every library on Qt links the
# widgets, and a header the precompiled one already holds costs a unit nothing to include.
set(QVX_PCH_QT <QByteArray> <QCheckBox> <QComboBox> <QCoreApplication> <QDate> <QDateTime>
    <QDialog> <QDir> <QFile> <QFileInfo> <QFormLayout> <QGridLayout> <QGroupBox> <QHBoxLayout>
    <QHash> <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QList> <QPushButton>
    <QRegularExpression> <QSpinBox> <QString> <QStringList> <QTableView> <QTableWidget>
    <QTimer> <QVBoxLayout> <QVariant> <QWidget>)
set(QVX_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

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

# qvx_moc_se_preciso(<target> <sources>...): moc runs for a target only when one of its sources
# or the header beside it declares a Qt object; for the others it would compile an empty file.
function(qvx_moc_se_preciso target)
  foreach(fonte IN LISTS ARGN)
    get_filename_component(caminho ${fonte} ABSOLUTE)
    string(REGEX REPLACE "\\.cpp$" ".h" cabecalho ${caminho})
    foreach(arquivo IN ITEMS ${caminho} ${cabecalho})
      if(EXISTS ${arquivo})
        file(STRINGS ${arquivo} declara REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(declara)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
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
  qvx_moc_se_preciso(${name} ${ARG_SOURCES})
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

# qvx_test_code(<target>): the target is test code, compiled at -Og in the optimised builds;
# the program's libraries it tests stay at the build's level. The tests spend their time in
# those libraries and the database: their own code compiles quicker at -Og than at -O1 and
# into objects a third the size of -O0's, which the links read.
function(qvx_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Og>)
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
# One CTest test, labelled by area so that `ctest -L <area>` runs it alone, in a process of its
# own. Its sources compile as the object library <name> (the test's own definitions, include
# folders and dependencies go on it) and are linked, with the other tests of its folder under
# tests/ and of its kind, into one test program: `testes_<folder>` (`testes_<folder>_plain`
# for PLAIN tests). The test runs that program with `--qvx-grupo=<name>`, which runs only the
# tests defined in its sources. One link a folder instead of one a test: each test binary's
# link read its libraries again.
# Within a program the names with external linkage of its tests must be unique: a test's
# fixtures and helpers stay in an anonymous namespace. A source two tests of one program
# list is compiled once, with the flags of the first. A test whose sources set up the whole
# process (a GoogleTest global environment, as support/cluster_privado.h does, or a main of
# their own) gets a program of its own, `<name>_programa`.
# PLAIN tests (those of the libraries without Qt) link the plain test support and start no
# application object; the others link the Qt test support, whose entry point makes one.
function(qvx_test name)
  cmake_parse_arguments(ARG "PLAIN" "" "SOURCES;DEPS;LABELS" ${ARGN})
  file(RELATIVE_PATH pasta ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" area "${pasta}")
  if(ARG_PLAIN)
    set(programa testes_${area}_plain)
  else()
    set(programa testes_${area})
  endif()
  set(fontes "")
  foreach(fonte IN LISTS ARG_SOURCES)
    get_filename_component(caminho ${fonte} ABSOLUTE)
    list(APPEND fontes ${caminho})
    file(STRINGS ${caminho} do_processo REGEX "AddGlobalTestEnvironment|support/cluster_privado\\.h|^int main\\(" LIMIT_COUNT 1)
    if(do_processo)
      set(programa ${name}_programa)
    endif()
  endforeach()

  set(compilar "")
  set(relativas "")
  foreach(caminho IN LISTS fontes)
    file(RELATIVE_PATH relativa ${PROJECT_SOURCE_DIR} ${caminho})
    list(APPEND relativas ${relativa})
    string(MAKE_C_IDENTIFIER "${programa}/${relativa}" chave)
    get_property(compilada GLOBAL PROPERTY QVX_FONTE_${chave})
    if(NOT compilada)
      set_property(GLOBAL PROPERTY QVX_FONTE_${chave} ${name})
      list(APPEND compilar ${caminho})
    endif()
  endforeach()

  add_library(${name} OBJECT ${compilar})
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
  add_test(NAME ${name} COMMAND $<TARGET_FILE:${programa}> --qvx-grupo=${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "${environment}"
    TIMEOUT 600)
  set_property(GLOBAL APPEND PROPERTY QVX_PROGRAMAS_DE_TESTE ${programa})
  set_property(GLOBAL APPEND PROPERTY QVX_TESTES_DE_${programa} ${name})
  set_property(GLOBAL PROPERTY QVX_FONTES_DE_${name} ${relativas})
endfunction()

# qvx_test_programs(): links the test programs of every qvx_test above, each with the table of
# its tests and their sources; called once, after the last qvx_test. The file
# tests/programas_de_teste.txt of the build lists each test's program, for scripts/build.sh.
function(qvx_test_programs)
  get_property(programas GLOBAL PROPERTY QVX_PROGRAMAS_DE_TESTE)
  list(REMOVE_DUPLICATES programas)
  set(mapa "")
  foreach(programa IN LISTS programas)
    get_property(testes GLOBAL PROPERTY QVX_TESTES_DE_${programa})
    set(QVX_GRUPOS "")
    foreach(teste IN LISTS testes)
      get_property(relativas GLOBAL PROPERTY QVX_FONTES_DE_${teste})
      list(JOIN relativas "\\n" linhas)
      string(APPEND QVX_GRUPOS "    {\"${teste}\", \"${linhas}\"},\n")
      string(APPEND mapa "${teste} ${programa}\n")
    endforeach()
    set(tabela ${CMAKE_CURRENT_BINARY_DIR}/programas/${programa}_grupos.cpp)
    file(CONFIGURE OUTPUT ${tabela} CONTENT [=[
// Generated by the configure step: the CTest tests this program holds and their sources.
#include "support/grupos_de_testes.h"

namespace qvx::test {

const GrupoDeTestes kGruposDoPrograma[] = {
@QVX_GRUPOS@    {nullptr, nullptr},
};

}  // namespace qvx::test
]=] @ONLY)
    add_executable(${programa} ${tabela})
    target_include_directories(${programa} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${programa} PRIVATE ${testes})
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/programas_de_teste.txt CONTENT "${mapa}")
endfunction()
