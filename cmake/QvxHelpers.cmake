# The long tests' costs, so that a new build folder starts them first.
include(${CMAKE_CURRENT_LIST_DIR}/../tests/custos_dos_testes.cmake)
# The tests whose outcome hangs on the order of events, labelled `concorrente`.
include(${CMAKE_CURRENT_LIST_DIR}/../tests/testes_concorrentes.cmake)

# Precompiled headers: the heavy standard headers for every target, Qt's for the ones on Qt,
# GoogleTest's for the test code. Each kind is compiled once, by the first target of the kind
# (the first library, the first library on Qt; for the test code, a target `qvx_pch_<kind>` of
# its own), and the others reuse it: targets of one kind share their compiler flags.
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
# No test includes GoogleMock: precompiled, its templates would cost every test unit their time.
set(QVX_PCH_TEST <gtest/gtest.h>)

# qvx_pch(<target> <kind> <headers>...): the target compiles the kind's header or reuses it.
function(qvx_pch target kind)
  if(NOT QVX_PCH)
    return()
  endif()
  get_property(doador GLOBAL PROPERTY QVX_PCH_${kind})
  if(NOT doador AND kind MATCHES "^TEST")
    # The tests' header is compiled by a target of its own, so that it stays compiled when the
    # test that came first is compiled in a batch of its program (see qvx_test_programs).
    set(doador qvx_pch_${kind})
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/tests/${doador}.cpp
         CONTENT "// Generated: the test code's precompiled header is compiled with this file.\n")
    add_library(${doador} OBJECT ${PROJECT_BINARY_DIR}/tests/${doador}.cpp)
    if(kind STREQUAL "TEST_QT")
      target_link_libraries(${doador} PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
    else()
      target_link_libraries(${doador} PRIVATE GTest::gtest GTest::gmock)
    endif()
    qvx_test_code(${doador})
    target_precompile_headers(${doador} PRIVATE ${ARGN})
    set_property(GLOBAL PROPERTY QVX_PCH_${kind} ${doador})
  endif()
  if(doador)
    target_precompile_headers(${target} REUSE_FROM ${doador})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
    set_property(GLOBAL PROPERTY QVX_PCH_${kind} ${target})
  endif()
endfunction()

# qvx_moc_da_biblioteca(<library>): called at the end of the library's folder, once the folder
# has added all its sources (folders add theirs after qvx_library). moc runs for a library only
# when one of its sources or the header beside it declares a Qt object; for the others it would
# compile an empty file.
# moc reads every header such a header includes, Qt's own among them (some 400 files, two
# thirds of a second a header), only to expand the macros it meets there. The project's Qt
# classes need no macro of Qt's expanded (moc knows its keywords itself): moc runs with the
# project's include folders only, unless one of the library's headers that declare a Qt object
# has a preprocessor condition, which could read a macro of Qt's (AUTOMOC then, on the whole
# path).
# Where only headers declare Qt objects, as in every library so far, moc's outputs are sources of
# the library (qvx_moc_nos_lotes) and join its unity batches: AUTOMOC would compile them apart,
# one more compiler run a library that reads the precompiled header and instantiates the
# templates at its end again, for a few hundred lines of code.
function(qvx_moc_da_biblioteca biblioteca)
  get_target_property(fontes ${biblioteca} SOURCES)
  get_target_property(pasta ${biblioteca} SOURCE_DIR)
  set(declara_algum FALSE)
  set(condicional FALSE)
  set(fonte_declara FALSE)
  set(cabecalhos_qt "")
  foreach(fonte IN LISTS fontes)
    get_filename_component(caminho ${fonte} ABSOLUTE BASE_DIR ${pasta})
    string(REGEX REPLACE "\\.cpp$" ".h" cabecalho ${caminho})
    foreach(arquivo IN ITEMS ${caminho} ${cabecalho})
      if(EXISTS ${arquivo})
        file(STRINGS ${arquivo} declara ENCODING UTF-8 REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(declara)
          set(declara_algum TRUE)
          file(STRINGS ${arquivo} condicao ENCODING UTF-8 REGEX "^ *# *(if|elif)" LIMIT_COUNT 1)
          if(condicao)
            set(condicional TRUE)
          endif()
          if(arquivo MATCHES "\\.h$")
            list(APPEND cabecalhos_qt ${arquivo})
          else()
            set(fonte_declara TRUE)
          endif()
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES cabecalhos_qt)
  if(NOT declara_algum)
    set_target_properties(${biblioteca} PROPERTIES AUTOMOC OFF)
  elseif(NOT condicional AND NOT fonte_declara AND QVX_MOC)
    set_target_properties(${biblioteca} PROPERTIES AUTOMOC OFF)
    qvx_moc_nos_lotes(${biblioteca} ${cabecalhos_qt})
  elseif(NOT condicional AND QVX_MOC)
    # a source that declares a Qt object includes its moc output, which AUTOMOC looks after
    set_target_properties(${biblioteca} PROPERTIES AUTOMOC_EXECUTABLE ${QVX_MOC})
  endif()
endfunction()

# qvx_moc_nos_lotes(<library> <headers>...): moc's output for each header, a source of the
# library, made again when the header or a project header it includes changes.
function(qvx_moc_nos_lotes biblioteca)
  foreach(cabecalho IN LISTS ARGN)
    file(RELATIVE_PATH relativo ${PROJECT_SOURCE_DIR}/src ${cabecalho})
    string(REGEX REPLACE "\\.h$" "" nome "${relativo}")
    string(MAKE_C_IDENTIFIER "${nome}" nome)
    set(saida ${CMAKE_CURRENT_BINARY_DIR}/${biblioteca}_moc/moc_${nome}.cpp)
    add_custom_command(OUTPUT ${saida}
      COMMAND ${QVX_MOC_DO_QT} -I${PROJECT_SOURCE_DIR}/src --output-dep-file -o ${saida} ${cabecalho}
      DEPENDS ${cabecalho} ${QVX_MOC_DO_QT}
      DEPFILE ${saida}.d
      COMMENT "moc ${relativo}"
      VERBATIM)
    target_sources(${biblioteca} PRIVATE ${saida})
  endforeach()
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
  qvx_pch_da_biblioteca(${name} ${qt})
  # moc's rules at the end of the library's folder: the folder adds its sources after this call,
  # and a rule is seen only by the targets of the folder that writes it.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL qvx_moc_da_biblioteca [[${name}]])")
endfunction()

# qvx_pch_da_biblioteca(<target> <on Qt>): the libraries' precompiled header, with Qt's headers
# or without.
function(qvx_pch_da_biblioteca target qt)
  if(qt)
    qvx_pch(${target} LIB_QT ${QVX_PCH_STD} ${QVX_PCH_QT})
  else()
    qvx_pch(${target} LIB ${QVX_PCH_STD})
  endif()
endfunction()

# qvx_pch_de_programa(<target>): an executable compiled with the libraries' options (the
# program, its tools, the benchmarks) reuses their precompiled header, the one with Qt's
# headers when it links Qt, directly or through a library.
function(qvx_pch_de_programa target)
  get_target_property(tipo ${target} TYPE)
  if(NOT tipo STREQUAL "EXECUTABLE")
    return()
  endif()
  get_target_property(deps ${target} LINK_LIBRARIES)
  set(qt FALSE)
  foreach(dep IN LISTS deps)
    set(dep_qt FALSE)
    if(TARGET ${dep})
      get_target_property(dep_qt ${dep} QVX_QT)
    endif()
    if(dep MATCHES "^Qt6::" OR dep_qt)
      set(qt TRUE)
    endif()
  endforeach()
  qvx_pch_da_biblioteca(${target} ${qt})
endfunction()

# qvx_test_code(<target>): the target is test code, compiled at -Og in the optimised builds;
# the program's libraries it tests stay at the build's level. The tests spend their time in
# those libraries and the database: their own code compiles quicker at -Og than at -O1 and
# into objects a third the size of -O0's, which the links read.
function(qvx_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Og>)
endfunction()

# qvx_test_pch(<target>): a library of test helpers reuses the tests' precompiled header, the
# one with Qt's headers when it links Qt (directly or through a library on Qt).
function(qvx_test_pch target)
  get_target_property(deps ${target} LINK_LIBRARIES)
  set(qt FALSE)
  set(gtest FALSE)
  foreach(dep IN LISTS deps)
    set(dep_qt FALSE)
    set(dep_gtest FALSE)
    if(TARGET ${dep})
      get_target_property(dep_qt ${dep} QVX_QT)
      get_target_property(dep_gtest ${dep} QVX_GTEST)
    endif()
    if(dep MATCHES "^Qt6::" OR dep_qt)
      set(qt TRUE)
    endif()
    if(dep MATCHES "^GTest::" OR dep_gtest)
      set(gtest TRUE)
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES QVX_QT ${qt} QVX_GTEST ${gtest})
  # The header was compiled with GoogleTest's definitions: a library without them cannot use it.
  if(NOT gtest)
    return()
  endif()
  if(qt)
    qvx_pch(${target} TEST_QT ${QVX_PCH_STD} ${QVX_PCH_QT} ${QVX_PCH_TEST})
  else()
    qvx_pch(${target} TEST ${QVX_PCH_STD} ${QVX_PCH_TEST})
  endif()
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
  qvx_test_pch(${name})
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
    file(STRINGS ${caminho} do_processo ENCODING UTF-8 REGEX "AddGlobalTestEnvironment|support/cluster_privado\\.h|^int main\\(" LIMIT_COUNT 1)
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
  qvx_custo_do_teste(${name})
  qvx_rotulo_concorrente(${name})
  set_property(GLOBAL PROPERTY QVX_COMPILA_${name} ${compilar})
  if(ARG_PLAIN)
    set_property(GLOBAL PROPERTY QVX_PCH_DE_${name} TEST)
  else()
    set_property(GLOBAL PROPERTY QVX_PCH_DE_${name} TEST_QT)
  endif()
  set_property(GLOBAL APPEND PROPERTY QVX_PROGRAMAS_DE_TESTE ${programa})
  set_property(GLOBAL APPEND PROPERTY QVX_TESTES_DE_${programa} ${name})
  set_property(GLOBAL PROPERTY QVX_FONTES_DE_${name} ${relativas})
endfunction()

# Test batches. Every test compiled on its own paid the same fixed cost: the standard, Qt and
# GoogleTest templates its headers use are instantiated at the end of each translation unit,
# some seconds a unit whatever its size, most of a small test's compile. So the test sources of
# one program whose compile options and precompiled header are alike are compiled together, up
# to QVX_TEST_BATCH sources a unit, in a target `<program>_lote_<n>` that links what they link
# and looks in the include folders of them all. Each unit is a generated file that includes
# them in turn; a test's own definitions are defined before its sources there and undefined
# after them, so that two tests' QVX_GOLDEN_DIR each reach their own sources. A definition a
# test header of the test reads (a header is compiled once a unit, with the first test's
# value) is a setting of its own instead: the test shares units only with tests of the same
# value. A source joins a unit only if none of its file-scope names (classes, functions,
# constants, macros, at the start of a line, in anonymous namespaces or not) is already there,
# so that two tests' `kEmpresa` or `fixture()` go to different units.
# The test's own target stays, with its settings, out of the default build.
# 24 sources a unit: the tests of two folders compiled side by side in units of 12 and of 24
# took an eighth less CPU at 24, each unit loading the header and instantiating the templates
# once for twice the sources.
set(QVX_TEST_BATCH 24 CACHE STRING "Test sources of one program compiled in one translation unit")

# qvx_cabecalhos_de_teste(<var> <source>): the test headers the source includes, directly or
# through other test headers, found beside the including file or under tests/.
function(qvx_cabecalhos_de_teste var fonte)
  set(vistos "")
  set(pendentes ${fonte})
  while(pendentes)
    list(POP_FRONT pendentes arquivo)
    get_filename_component(pasta ${arquivo} DIRECTORY)
    file(STRINGS ${arquivo} incluidos ENCODING UTF-8 REGEX "^#include \"")
    foreach(incluido IN LISTS incluidos)
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" incluido "${incluido}")
      foreach(cabecalho IN ITEMS ${pasta}/${incluido} ${PROJECT_SOURCE_DIR}/tests/${incluido})
        if(EXISTS ${cabecalho})
          get_filename_component(cabecalho ${cabecalho} REALPATH)
          if(NOT cabecalho IN_LIST vistos AND cabecalho MATCHES "^${PROJECT_SOURCE_DIR}/tests/")
            list(APPEND vistos ${cabecalho})
            list(APPEND pendentes ${cabecalho})
          endif()
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${var} "${vistos}" PARENT_SCOPE)
endfunction()

# qvx_nomes_de_arquivo(<var> <sources>...): the names the sources declare at file scope, and
# marks of the namespaces they use and open (theirs and their test headers'):
#   "@usa:<B>"     a file-scope `using namespace B` (or qvx::B);
#   "@abre:<B>:<C>" a namespace three deep, qvx::B::C (such as qvx::caixa::test);
#   "@ns:<C>"      a namespace two deep, qvx::C;
#   "@usando:<N>"  a using-declaration of N (the same N in two sources is taken as one thing,
#                  which another source may not declare again).
# After a `using namespace caixa`, a later `test::` would name both qvx::test and
# qvx::caixa::test: such sources go to different units.
function(qvx_nomes_de_arquivo var)
  set(nomes "")
  foreach(fonte IN LISTS ARGN)
    qvx_cabecalhos_de_teste(cabecalhos ${fonte})
    foreach(arquivo IN ITEMS ${fonte} ${cabecalhos})
      file(STRINGS ${arquivo} espacos ENCODING UTF-8 REGEX "^namespace [A-Za-z_0-9:]+ *{")
      foreach(linha IN LISTS espacos)
        if(linha MATCHES "^namespace [A-Za-z_0-9]+::([A-Za-z_0-9]+)::([A-Za-z_0-9]+)")
          list(APPEND nomes "@abre:${CMAKE_MATCH_1}:${CMAKE_MATCH_2}")
        elseif(linha MATCHES "^namespace qvx::([A-Za-z_0-9]+) *{")
          list(APPEND nomes "@ns:${CMAKE_MATCH_1}")
        endif()
      endforeach()
    endforeach()
    # The lines of raw string literals (SQL, XML) are text, whatever they start with.
    file(STRINGS ${fonte} linhas ENCODING UTF-8 REGEX "^[A-Za-z_#]|R\"[A-Za-z_0-9]*\\(|\\)[A-Za-z_0-9]*\"")
    set(no_texto FALSE)
    foreach(linha IN LISTS linhas)
      if(no_texto)
        if(linha MATCHES "\\)[A-Za-z_0-9]*\"")
          set(no_texto FALSE)
        endif()
        continue()
      endif()
      if(linha MATCHES "R\"[A-Za-z_0-9]*\\(" AND NOT linha MATCHES "R\"[A-Za-z_0-9]*\\(.*\\)[A-Za-z_0-9]*\"")
        set(no_texto TRUE)
      endif()
      if(NOT linha MATCHES "^[A-Za-z_#]")
      elseif(linha MATCHES "^using namespace (qvx::)?([A-Za-z_0-9:]+) *;")
        list(APPEND nomes "@usa:${CMAKE_MATCH_2}")
      elseif(linha MATCHES "^namespace ")
      elseif(linha MATCHES "^(INSTANTIATE_TEST_SUITE_P|INSTANTIATE_TYPED_TEST_SUITE_P|TYPED_TEST_SUITE) *\\( *([A-Za-z_0-9]+)")
        list(APPEND nomes "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
      elseif(linha MATCHES "^using +([A-Za-z_][A-Za-z_0-9]*) *=")
        list(APPEND nomes "${CMAKE_MATCH_1}")
      elseif(linha MATCHES "^using +[A-Za-z_0-9:]*::([A-Za-z_][A-Za-z_0-9]*) *;")
        list(APPEND nomes "@usando:${CMAKE_MATCH_1}")
      elseif(linha MATCHES "^(return|template|using|TEST|TYPED_TEST|extern \"C\" {)")
      elseif(linha MATCHES "^# *define +([A-Za-z_0-9]+)")
        list(APPEND nomes "#${CMAKE_MATCH_1}")
      elseif(linha MATCHES "^(class|struct|union|enum|enum class|enum struct) +([A-Za-z_][A-Za-z_0-9]*)")
        list(APPEND nomes "${CMAKE_MATCH_2}")
      elseif(linha MATCHES "^typedef .*[^A-Za-z_0-9]([A-Za-z_][A-Za-z_0-9]*) *$")
        list(APPEND nomes "${CMAKE_MATCH_1}")
      elseif(linha MATCHES "^[A-Za-z_][^=(;{]*[ *&]([A-Za-z_~][A-Za-z_0-9:~]*) *([[][^=(;{]*)? *([(=[{]|$)")
        list(APPEND nomes "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES nomes)
  set(${var} "${nomes}" PARENT_SCOPE)
endfunction()

# qvx_nomes_em_conflito(<var> <names of a unit> <names of a source>): TRUE when the source
# cannot join the unit (see qvx_nomes_de_arquivo).
function(qvx_nomes_em_conflito var unidade fonte)
  set(todos ${unidade} ${fonte})
  set(${var} TRUE PARENT_SCOPE)
  foreach(nome IN LISTS fonte)
    if(nome MATCHES "^@usa:(.*)")
      set(abertos ${unidade})
      list(FILTER abertos INCLUDE REGEX "^@abre:${CMAKE_MATCH_1}:")
      foreach(aberto IN LISTS abertos)
        string(REGEX REPLACE "^@abre:[^:]*:" "@ns:" ns "${aberto}")
        if(ns IN_LIST todos)
          return()
        endif()
      endforeach()
    elseif(nome MATCHES "^@abre:([^:]*):(.*)")
      set(usa "@usa:${CMAKE_MATCH_1}")
      set(ns "@ns:${CMAKE_MATCH_2}")
      if(usa IN_LIST unidade AND ns IN_LIST todos)
        return()
      endif()
    elseif(nome MATCHES "^@usando:(.*)")
      if(CMAKE_MATCH_1 IN_LIST unidade)
        return()
      endif()
    elseif(NOT nome MATCHES "^@")
      if(nome IN_LIST unidade OR "@usando:${nome}" IN_LIST unidade)
        return()
      endif()
    endif()
  endforeach()
  set(${var} FALSE PARENT_SCOPE)
endfunction()

# qvx_definicoes_dos_cabecalhos(<var> <test>): of the test's own definitions, those a test
# header its sources include reads.
function(qvx_definicoes_dos_cabecalhos var teste)
  get_target_property(definicoes ${teste} COMPILE_DEFINITIONS)
  get_property(compila GLOBAL PROPERTY QVX_COMPILA_${teste})
  set(lidas "")
  if(definicoes)
    set(cabecalhos "")
    foreach(fonte IN LISTS compila)
      qvx_cabecalhos_de_teste(deste ${fonte})
      list(APPEND cabecalhos ${deste})
    endforeach()
    foreach(definicao IN LISTS definicoes)
      string(REGEX REPLACE "=.*" "" macro "${definicao}")
      foreach(cabecalho IN LISTS cabecalhos)
        file(STRINGS ${cabecalho} usa ENCODING UTF-8 REGEX "(^|[^A-Za-z_0-9])${macro}([^A-Za-z_0-9]|$)" LIMIT_COUNT 1)
        if(usa)
          list(APPEND lidas "${definicao}")
          break()
        endif()
      endforeach()
    endforeach()
  endif()
  set(${var} "${lidas}" PARENT_SCOPE)
endfunction()

# qvx_cabecalho_ambiguo(<var> <folders>...): a header path ("x.h", "sub/y.h") two of the
# folders hold, which a unit looking in all of them could find in the wrong one; empty if none.
function(qvx_cabecalho_ambiguo var)
  set(vistos "")
  foreach(pasta IN LISTS ARGN)
    file(GLOB_RECURSE cabecalhos RELATIVE ${pasta} ${pasta}/*.h)
    foreach(cabecalho IN LISTS cabecalhos)
      if(cabecalho IN_LIST vistos)
        set(${var} "${pasta}/${cabecalho}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
    list(APPEND vistos ${cabecalhos})
  endforeach()
  set(${var} "" PARENT_SCOPE)
endfunction()

# qvx_test_batches(<program> <tests>...): sets QVX_LIGA to what the program links: the batch
# targets and the tests compiled by themselves.
function(qvx_test_batches programa)
  set(liga "")
  set(chaves "")
  foreach(teste IN LISTS ARGN)
    get_property(kind GLOBAL PROPERTY QVX_PCH_DE_${teste})
    get_property(compila GLOBAL PROPERTY QVX_COMPILA_${teste})
    get_target_property(fontes ${teste} SOURCES)
    list(LENGTH compila n_compila)
    list(LENGTH fontes n_fontes)
    # Sources added to the target after qvx_test, or none, or batches turned off: the test stays
    # by itself.
    if(NOT n_compila EQUAL n_fontes OR n_compila EQUAL 0 OR NOT CMAKE_UNITY_BUILD OR QVX_TEST_BATCH LESS 2)
      list(APPEND liga ${teste})
      continue()
    endif()
    qvx_definicoes_dos_cabecalhos(lidas ${teste})
    set(chave "${kind}|${lidas}|")
    foreach(propriedade IN ITEMS COMPILE_OPTIONS COMPILE_FLAGS DISABLE_PRECOMPILE_HEADERS UNITY_BUILD)
      get_target_property(valor ${teste} ${propriedade})
      string(APPEND chave "${propriedade}=${valor}|")
    endforeach()
    string(MD5 hash "${chave}")
    if(NOT hash IN_LIST chaves)
      list(APPEND chaves ${hash})
      set(grupo_${hash} "")
      set(kind_${hash} ${kind})
    endif()
    list(APPEND grupo_${hash} ${teste})
  endforeach()

  get_property(n_lote GLOBAL PROPERTY QVX_LOTES_${programa})
  if(NOT n_lote)
    set(n_lote 0)
  endif()
  foreach(hash IN LISTS chaves)
    list(LENGTH grupo_${hash} n)
    if(n LESS 2)
      list(APPEND liga ${grupo_${hash}})
      continue()
    endif()
    math(EXPR n_lote "${n_lote} + 1")
    set(lote ${programa}_lote_${n_lote})

    # What every test of the batch defines goes on its command line; the rest, test by test,
    # into the units.
    set(comuns "")
    set(primeiro TRUE)
    set(pastas "")
    foreach(teste IN LISTS grupo_${hash})
      get_target_property(definicoes ${teste} COMPILE_DEFINITIONS)
      if(NOT definicoes)
        set(definicoes "")
      endif()
      if(primeiro)
        set(comuns ${definicoes})
        set(primeiro FALSE)
      else()
        set(restam "")
        foreach(definicao IN LISTS comuns)
          if(definicao IN_LIST definicoes)
            list(APPEND restam "${definicao}")
          endif()
        endforeach()
        set(comuns ${restam})
      endif()
      get_target_property(deste ${teste} INCLUDE_DIRECTORIES)
      if(deste)
        list(APPEND pastas ${deste})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES pastas)
    qvx_cabecalho_ambiguo(ambiguo ${pastas} ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
    if(ambiguo)
      message(FATAL_ERROR "Os testes de ${programa} compilam juntos e procuram cabeçalhos nas mesmas "
                          "pastas: ${ambiguo} tem o nome de outro cabeçalho delas; dê-lhe um nome só seu.")
    endif()

    # First fit: each source goes to the first unit with room and none of its names.
    set(unidades 0)
    set(deps "")
    set(manuais "")
    foreach(teste IN LISTS grupo_${hash})
      get_property(compila GLOBAL PROPERTY QVX_COMPILA_${teste})
      get_target_property(definicoes ${teste} COMPILE_DEFINITIONS)
      if(NOT definicoes)
        set(definicoes "")
      endif()
      set(proprias "")
      foreach(definicao IN LISTS definicoes)
        if(NOT definicao IN_LIST comuns)
          string(REGEX REPLACE "^([A-Za-z_0-9]+)=?(.*)$" "#define \\1 \\2" define "${definicao}")
          string(REGEX REPLACE "^(#define [A-Za-z_0-9]+) $" "\\1 1" define "${define}")
          list(APPEND proprias "${define}")
        endif()
      endforeach()
      foreach(fonte IN LISTS compila)
        qvx_nomes_de_arquivo(nomes ${fonte})
        set(escolhida "")
        set(candidatas "")
        if(unidades GREATER 0)
          set(candidatas RANGE 1 ${unidades})
        endif()
        foreach(u ${candidatas})
          list(LENGTH fontes_u${u} cheia)
          if(cheia GREATER_EQUAL QVX_TEST_BATCH)
            continue()
          endif()
          qvx_nomes_em_conflito(conflito "${nomes_u${u}}" "${nomes}")
          if(NOT conflito)
            set(escolhida ${u})
            break()
          endif()
        endforeach()
        if(NOT escolhida)
          math(EXPR unidades "${unidades} + 1")
          set(escolhida ${unidades})
          set(fontes_u${escolhida} "")
          set(nomes_u${escolhida} "")
          set(texto_u${escolhida} "// Generated by the configure step: test sources compiled as one unit.\n")
        endif()
        list(APPEND fontes_u${escolhida} ${fonte})
        list(APPEND nomes_u${escolhida} ${nomes})
        set(antes "")
        set(depois "")
        foreach(define IN LISTS proprias)
          string(APPEND antes "${define}\n")
          string(REGEX REPLACE "^#define ([A-Za-z_0-9]+).*" "#undef \\1" undef "${define}")
          string(APPEND depois "${undef}\n")
        endforeach()
        string(APPEND texto_u${escolhida} "${antes}#include \"${fonte}\"\n${depois}")
      endforeach()
      get_target_property(d ${teste} LINK_LIBRARIES)
      list(APPEND deps ${d})
      get_target_property(m ${teste} MANUALLY_ADDED_DEPENDENCIES)
      if(m)
        list(APPEND manuais ${m})
      endif()
      # Its own target keeps its settings for whoever builds it by name.
      set_target_properties(${teste} PROPERTIES EXCLUDE_FROM_ALL ON)
    endforeach()

    set(arquivos "")
    foreach(u RANGE 1 ${unidades})
      set(arquivo ${CMAKE_CURRENT_BINARY_DIR}/lotes/${lote}_${u}.cpp)
      # Generated, as the definitions may name targets' files.
      file(GENERATE OUTPUT ${arquivo} CONTENT "${texto_u${u}}")
      list(APPEND arquivos ${arquivo})
    endforeach()
    set_source_files_properties(${arquivos} PROPERTIES GENERATED ON)
    list(REMOVE_DUPLICATES deps)
    list(GET grupo_${hash} 0 modelo)
    add_library(${lote} OBJECT ${arquivos})
    set_target_properties(${lote} PROPERTIES UNITY_BUILD OFF INCLUDE_DIRECTORIES "${pastas}")
    if(comuns)
      set_property(TARGET ${lote} PROPERTY COMPILE_DEFINITIONS "${comuns}")
    endif()
    get_target_property(opcoes ${modelo} COMPILE_OPTIONS)
    if(opcoes)
      set_property(TARGET ${lote} PROPERTY COMPILE_OPTIONS "${opcoes}")
    endif()
    target_link_libraries(${lote} PRIVATE ${deps})
    if(manuais)
      list(REMOVE_DUPLICATES manuais)
      add_dependencies(${lote} ${manuais})
    endif()
    get_target_property(sem_pch ${modelo} DISABLE_PRECOMPILE_HEADERS)
    if(NOT sem_pch)
      if(kind_${hash} STREQUAL "TEST")
        qvx_pch(${lote} TEST ${QVX_PCH_STD} ${QVX_PCH_TEST})
      else()
        qvx_pch(${lote} TEST_QT ${QVX_PCH_STD} ${QVX_PCH_QT} ${QVX_PCH_TEST})
      endif()
    endif()
    list(APPEND liga ${lote})
  endforeach()
  set_property(GLOBAL PROPERTY QVX_LOTES_${programa} ${n_lote})
  set(QVX_LIGA ${liga} PARENT_SCOPE)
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
    qvx_test_batches(${programa} ${testes})
    target_link_libraries(${programa} PRIVATE ${QVX_LIGA})
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/programas_de_teste.txt CONTENT "${mapa}")
endfunction()
