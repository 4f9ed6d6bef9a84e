#pragma once
// The night's description: which act families and faults a night is made of, and how often
// each is drawn in a uniform night. Each act family is one routine of the night
// (`QString Noite::<rotina>(Terminal&)`, in a file atos_*.cpp of its own, with what it expects
// and the ledger it keeps); each fault before an act is one routine too
// (`QString Noite::<rotina>(Terminal&)`, in falhas*.cpp: it strikes, says its name, or returns
// nothing when it finds nothing to strike, and `encerraFalha` ends it in a known state).
// Adding a family or a fault is its file and one line here.
//
// A swarm night (Parametros::enxame) draws from its own stream of the seed which of these are
// on and at what weight, so that a seed reaches states a uniform mix never does.

// ATO(rotina, "nome no relatório", peso)
#define QVX_NOITE_ATOS(ATO)                                              \
    ATO(vende, "venda", 40)                                              \
    ATO(suprimento, "suprimento", 5)                                     \
    ATO(retirada, "retirada", 8)                                         \
    ATO(cancelaVenda, "cancelamento", 7)                                 \
    ATO(devolve, "devolução", 8)                                         \
    ATO(recebeFiado, "recebimento", 8)                                   \
    ATO(pagaConta, "conta a pagar", 6)                                   \
    ATO(fechaCaixa, "fechamento de caixa", 2)                            \
    ATO(quedaNaVenda, "terminal desligado na venda", 4)                  \
    ATO(vendeComNFCe, "venda com NFC-e", 12)                             \
    ATO(pedeNaMesa, "pedido na mesa", 12)                                \
    ATO(passeCozinha, "passe da cozinha", 6)                             \
    ATO(preConta, "pré-conta", 2)                                        \
    ATO(transfereOuJunta, "transferência ou junção", 3)                  \
    ATO(antecipa, "pagamento antecipado", 3)                             \
    ATO(fechaMesa, "fechamento de mesa", 5)                              \
    ATO(importaNota, "nota do fornecedor em dois terminais", 2)          \
    ATO(vendeNoBalcao, "venda balcão", 8)                                \
    ATO(preContaImpressa, "pré-conta impressa", 3)                       \
    ATO(vendeComRespostaInteira, "venda com NFC-e e a resposta inteira da SEFAZ", 3) \
    ATO(mexeNaVendaPendente, "venda aguardando a SEFAZ alterada", 2)    \
    ATO(fechaCaixaComMovimentoNoMeio, "fechamento de caixa com movimento depois da contagem", 1) \
    ATO(impressoraCompartilhada, "lugares na mesma impressora", 2)      \
    ATO(passeComSessaoCortada, "passe da cozinha com a sessão cortada na espera", 2)

// Acts of two terminals at the same moment, each in a process of its own, interleaved at
// statement level by the scheduler (agenda_ao_mesmo_tempo.cpp): drawn after an act, from a
// stream of their own of the seed, so the acts and faults above keep their draws.
// ATO(rotina, "nome no relatório", chance em mil atos)
#define QVX_NOITE_ATOS_JUNTOS(ATO)                                       \
    ATO(duasVendasNoFiado, "duas vendas no fiado ao mesmo tempo", 40)                   \
    ATO(retiradaECancelamento, "retirada e cancelamento na mesma gaveta ao mesmo tempo", 40) \
    ATO(terminalParadoNoFechamento, "terminal parado com o fechamento da venda", 10)

// The faults of the session and the rows, one of which strikes one act in QVX_NOITE_CHANCE_FALHA
// a thousand (the restarts of the server, rarer, are drawn before them).
// FALHA(rotina, "nome no relatório", peso)
#define QVX_NOITE_FALHAS(FALHA)                                          \
    FALHA(cortaSessao, "sessão cortada", 1)                              \
    FALHA(prendeCaixa, "caixa preso por outra sessão", 1)                \
    FALHA(esgotaConexoes, "servidor sem conexões livres", 1)             \
    FALHA(prendeVenda, "venda presa por outra sessão", 1)
#define QVX_NOITE_CHANCE_FALHA 120
