# The suite's longest tests, each with the seconds it took in a whole run of scripts/test.sh on
# two cores (ctest prints each test's time). ctest starts the costliest tests first when it has
# the times of an earlier run in the build folder, but a new folder (a cold CI) has none: it
# starts them in the order they were added, and a test of a minute begun near the end keeps the
# whole suite waiting for it alone. A test given a cost here starts before those without one, the
# costliest first. Only the order counts: list a test that takes more than some five seconds, and
# correct a figure that is far off.
set(QVX_CUSTOS_DOS_TESTES
  test_noite_simulada 84
  test_servidor_calado 70
  test_noite_mutacoes 55
  test_janela_manda 54
  test_relatorio_ano_previa 39
  test_conexao_reaberta 23
  test_servidor_ocupado 21
  test_fila_nao_confirmada 19
  test_documentos_rigorosos_nfce 19
  test_fila_sem_espera 19
  test_relatorios_ano 19
  test_linhas_presas 16
  bancada_bench_relatorios_ano 16
  test_pg_cluster 14
  test_documento_assinado 14
  test_somente_verificado 14
  test_arquivo_do_fornecedor 13
  test_fornecedor_confiavel 13
  test_danfe_portrait 13
  test_configuracao_form 12
  test_fila_resistente 12
  test_uma_fila 12
  test_fila_uma_vez 10
  test_fila_noite_inteira 12
  test_fila_cozinha_falhas 12
  test_paineis_fiscais 11
  test_fechamento_mesa_nfce 10
  bancada_bench_painel_entrega 9
  test_main_road 9
  test_emissao_sem_perdas 8
  bancada_bench_mapa_mesas 8
  test_dfe_ssl_https 8
  test_relatorios_hub 8
  test_caixa_abertura 7
  test_resposta_autoridade_nfce 7
  test_exportacao 7
  test_corrida_de_caixa 7
  test_fechamento_venda 7
  test_envio_nota_saida 7
  test_leitores_hostis_nfe 7
  test_direito_servidor_calado 6
  test_login 6
  test_impressora_parada 6
  test_danfce 6
  bancada_bench_relatorios_longos 6
  test_servidor_fora 6
  test_pre_conta_recibo 6
  bancada_bench_relatorios 6)

# qvx_custo_do_teste(<test>): gives the test, just added in this folder, its cost from the list
# above.
function(qvx_custo_do_teste nome)
  list(FIND QVX_CUSTOS_DOS_TESTES ${nome} i)
  if(i GREATER_EQUAL 0)
    math(EXPR i "${i} + 1")
    list(GET QVX_CUSTOS_DOS_TESTES ${i} segundos)
    set_tests_properties(${nome} PROPERTIES COST ${segundos})
    set_property(GLOBAL APPEND PROPERTY QVX_TESTES_COM_CUSTO ${nome})
  endif()
endfunction()

# A name of the list that no test has any more (renamed, removed) is said at the end of the
# configure step: its test would otherwise lose its place at the start unnoticed.
function(qvx_custos_conferidos)
  get_property(com_custo GLOBAL PROPERTY QVX_TESTES_COM_CUSTO)
  if(NOT com_custo)
    return()  # no tests in this build
  endif()
  set(i 0)
  list(LENGTH QVX_CUSTOS_DOS_TESTES n)
  while(i LESS n)
    list(GET QVX_CUSTOS_DOS_TESTES ${i} nome)
    if(NOT nome IN_LIST com_custo AND NOT nome MATCHES "^bancada_")
      message(WARNING "tests/custos_dos_testes.cmake dá um custo a ${nome}, que não é um teste desta "
                      "compilação: corrija o nome ou tire-o da lista.")
    endif()
    math(EXPR i "${i} + 2")
  endwhile()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qvx_custos_conferidos)
