# The tests with a thread, a child process, a port, a server of their own (a cluster, the
# loopback authority, a mail server, a printer on the loopback, a serial device on a
# pseudo-terminal, a forwarder) or another terminal's session or a count of the server's sessions:
# the tests whose outcome could hang on the order things happen in. Each gets the label
# `concorrente` beside its own, so that `scripts/test.sh --repeat-flaky N` (ctest -L concorrente
# --repeat until-fail:N) runs them over and over, on two cores and beside a busy machine, before
# a change that touches them goes in. A new test of that kind goes here; a name of the list that
# no test has any more is said when cmake configures.
set(QVX_TESTES_CONCORRENTES
  test_abertura_touch
  test_arquivo_do_fornecedor
  test_balanca_touch
  test_balcao_touch
  test_caixa_abertura
  test_chave_enviada_nfce
  test_conexao_reaberta
  test_configuracao_outro_terminal
  test_configuracao_paineis
  test_console_fiscal
  test_consultas_preparadas
  test_contas_outro_terminal
  test_contas_pagar
  test_contas_receber
  test_corrida_de_caixa
  test_cupom_fechamento
  test_cupom_impressora_parada
  test_dataaccess
  test_demo_restaurante
  test_devolucoes
  test_dfe_ssl_https
  test_dfe_webservice
  test_dinheiro_certo
  test_dispositivos_serial
  test_documento_assinado
  test_documento_fiel_nfce
  test_documentos_aceitos
  test_documentos_exatos
  test_documentos_rigorosos_nfce
  test_email
  test_emissao_nfce
  test_emissao_sem_perdas
  test_entrega_fechamento
  test_entrega_nfce
  test_entrega_telas
  test_envio_cfe
  test_envio_mesa
  test_envio_nota_saida
  test_escpos
  test_estados_mesa
  test_estoque_movimento
  test_estoque_transferencia
  test_exportacao
  test_fechamento_entrada
  test_fechamento_forma_outro_terminal
  test_fechamento_mesa
  test_fechamento_mesa_nfce
  test_fechamento_mesa_no_momento_do_ato
  test_fechamento_tela
  test_fechamento_venda
  test_fila_cozinha
  test_fila_cozinha_falhas
  test_fila_nao_confirmada
  test_fila_noite_inteira
  test_fila_resistente
  test_fila_sem_espera
  test_fornecedor_confiavel
  test_fracionado_touch
  test_importacao_orcamento_nfe
  test_impressora_parada
  test_insercao_touch
  test_integrador
  test_item_fracionado
  test_itens_acoes
  test_janela_manda
  test_juncao_comandas
  test_juntar_transferir
  test_lancado_e_devolvido
  test_leitores_hostis_arquivo
  test_leitores_hostis_sat
  test_linhas_presas
  test_main_road
  test_mapa_mesas
  test_monitor_preparo
  test_nfce_pagamento_outros
  test_nfce_pendente_mesa
  test_nfe_autorizacao
  test_nfe_cadastro_csc
  test_nfe_consulta
  test_nfe_distribuicao
  test_nfe_evento_servico
  test_nfe_inutilizacao
  test_nfe_model
  test_nfe_perfil
  test_nfe_saida_item
  test_nfe_taxes
  test_noite_inteira_mesa
  test_noite_mutacoes
  test_noite_simulada
  test_nota_entrada_lancamento
  test_nota_entrada_xml
  test_nota_saida_editor
  test_orcamentos
  test_pagamento_antecipado
  test_painel_entrega
  test_pdv_cancelamento_outro_terminal
  test_pdv_itens
  test_pdv_tela
  test_pedido_entrega
  test_pedido_entrega_tela
  test_pedidos_mesa
  test_pg_cluster
  test_porta_tcp_fechamento
  test_pre_conta_nao_impressa
  test_pre_conta_recibo
  test_produto_outro_terminal
  test_receipt
  test_reimpressao_cupom
  test_relatorio_ano_previa
  test_relatorio_cfe_emitidos
  test_relatorios_abc_cliente
  test_relatorios_ano
  test_relatorios_estoque
  test_relatorios_hub
  test_relatorios_longos
  test_report_engine
  test_resposta_autoridade_nfce
  test_restaurante_registros
  test_salao_sem_perdas
  test_servidor_calado
  test_servidor_fora
  test_servidor_ocupado
  test_settings_escrita_concorrente
  test_somente_verificado
  test_telas_do_dia
  test_telas_toque_1024
  test_terminal_parado
  test_usuario_outro_terminal
  test_utilitarios_mesa
  test_venda_balcao
  test_venda_touch
  test_venda_uma_vez
  test_vfpe
)

function(qvx_rotulo_concorrente nome)
  if(nome IN_LIST QVX_TESTES_CONCORRENTES)
    set_property(TEST ${nome} APPEND PROPERTY LABELS concorrente)
    set_property(GLOBAL APPEND PROPERTY QVX_TESTES_CONCORRENTES_VISTOS ${nome})
  endif()
endfunction()

function(qvx_concorrentes_conferidos)
  get_property(vistos GLOBAL PROPERTY QVX_TESTES_CONCORRENTES_VISTOS)
  if(NOT vistos)
    return()  # no tests in this build
  endif()
  foreach(nome IN LISTS QVX_TESTES_CONCORRENTES)
    if(NOT nome IN_LIST vistos)
      message(WARNING "tests/testes_concorrentes.cmake lista ${nome}, que não é um teste desta compilação: "
                      "corrija o nome ou tire-o da lista.")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qvx_concorrentes_conferidos)
