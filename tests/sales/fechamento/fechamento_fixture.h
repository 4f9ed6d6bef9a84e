/*
 * Prepares the store that the closing tests start from and the short steps they share. SetUp runs
 * carregaLoja before a test body, so the rows and ids it writes are there when novaVenda records a
 * sale under cash session 1. The usual path is then abre to open the window on that sale,
 * pagamento to fill its lines, and the test's own call to Confirma. The ids are fixed on purpose:
 * tests compare database rows and form codes against them literally.
 */
#pragma once
// A company with an open shared cash session, payment forms (cash, card, store credit, return
// credit), products, a customer with a credit limit, and sales built item by item.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <memory>

#include "platform/rounding.h"

#include "sales/fechamento/frm_pdv_fechamento.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/dados_negocio.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::fechamento::test {

// These codes repeat the for_001 values inserted by carregaLoja, so a change on one side needs the
// other.
inline constexpr int kDinheiro = 1;
inline constexpr int kCartao = 2;
inline constexpr int kFiado = 3;
inline constexpr int kPix = 4;
inline constexpr int kCreditoDevolucao = 9;

// The tables are emptied before the inserts because the ids are fixed, and a second test would
// otherwise collide with the first one's rows.
inline void carregaLoja()
{
    qvx::test::testConnection();
    qvx::test::empresasLimpas();
    qvx::test::execSql(QStringLiteral(
        "delete from usuarios;"
        "insert into usuarios (usu_001, usu_002, usu_003) values (7, 'CAIXA', 'CAIXA'), (8, 'JOAO VENDEDOR', 'JOAO');"
        "update empresas set b_pdv_coletivo = true, emp_003 = 'LOJA EXEMPLO', emp_004 = '11.222.333/0001-81', "
        "  cep_004 = 'RUA DO COMERCIO', emp_007 = '100', emp_013 = '1133334444' where emp_001 = 1;"
        "insert into conta (id_conta, id_empresa, descricao) values (20, 1, 'VENDAS A PRAZO');"
        "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao, id_conta) values "
        "  (1, 1, 'DINHEIRO', 1, false, false, null), (2, 1, 'CARTAO', 3, false, false, null),"
        "  (3, 1, 'FIADO', 5, true, false, 20), (4, 1, 'PIX', 10, false, false, null),"
        "  (9, 1, 'CREDITO DEVOLUCAO', 10, false, true, null);"
        "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, id_setor) values "
        "  (1, 1, 'ARROZ', '001', 21.15, null), (2, 1, 'PIZZA CALABRESA', '002', 40, null),"
        "  (3, 1, 'PIZZA MUSSARELA', '003', 36, null), (4, 1, 'CAMISETA', '004', 100, null);"
        "insert into clientes (cli_001, emp_001, cli_002, cli_003, saldo_atual, limite_credito, b_limite_fiado, "
        "  cli_004, cep_004, cli_008, cep_003, cidade_desc, cli_012) values "
        "  (1, 1, 'MARIA SILVA', 'MARIA SILVA', 0, 500, true, '123.456.789-09', 'RUA DAS FLORES', '10', 'CENTRO', "
        "   'SAO PAULO', '11 1111-1111');"
        "insert into condicaopagamento (id_condicaopagamento, id_empresa, descricao, periodicidade_inicio) values "
        "  (1, 1, '30/60/90', 0), (2, 1, 'SEM PRAZOS', 0);"
        "insert into condicaopagamentoparcela (id_condicaopagamento, id_empresa, nro_parcela, dias_prazo) values "
        "  (1, 1, 1, 30), (1, 1, 2, 60), (1, 1, 3, 90);"
        "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
        "  (1, 1, 0, 7, 4, 'CAIXA01');"));
    // Must name the caixa row inserted above, which novaVenda also uses as id_caixa.
    RecProj.iIDCaixa = 1;
    RecProj.sEmpFantasia = QStringLiteral("LOJA EXEMPLO");
}

struct Item {
    int mat_001;
    double quantidade;
    double preco;
    int item_fracionado = 0;
};

// The sale's total is refreshed after the last item, so it covers them all; each line is rounded
// to cents first, as in 2 x 21.15 = 42.30.
inline int novaVenda(TipoVenda tipo, const QList<Item>& itens, int cliente = 0)
{
    NovaVenda v;
    v.tipo = tipo;
    v.id_caixa = 1;
    v.cli_001 = cliente;
    const int id = InsereVenda(v);
    for (const Item& i : itens) {
        NovoItemVenda n;
        n.id_venda = id;
        n.mat_001 = i.mat_001;
        n.quantidade = i.quantidade;
        n.valor_unitario = i.preco;
        n.valor_total = roundCents(i.quantidade * i.preco);
        n.item_fracionado = i.item_fracionado;
        InsereItemVenda(n);
    }
    AtualizaTotalVenda(id);
    return id;
}

// The form is found by its code, not by its position in the list. The value is set directly, which
// skips the parsing of typed text.
inline void pagamento(TfrmPDVFechamento& f, int linha, int forma, double valor)
{
    f.cbFormaPag[linha]->setCurrentIndex(f.cbFormaPag[linha]->findData(forma));
    f.edValorPag[linha]->setValue(valor);
}

inline void configura(const char* chave, bool valor)
{
    GravaBooelanConfig(QLatin1String(chave), valor, settings::caminhoConfiguracaoTerminal());
}

class FechamentoFixture : public ::testing::Test {
protected:
    void SetUp() override { carregaLoja(); }

    // Gives null when Cria refuses the sale, so a test that expects a window should check it
    // before use. The caller owns the window.
    std::unique_ptr<TfrmPDVFechamento> abre(int id_venda, bool devolucao = false, double credito = 0)
    {
        return std::unique_ptr<TfrmPDVFechamento>(
            TfrmPDVFechamento::Cria(nullptr, id_venda, devolucao, credito, 0, false, false));
    }

    // As members these exist before SetUp and outlive a window held by the test body.
    qvx::test::TempTerminal terminal_;
    qvx::test::PromptScope prompt_;
    qvx::test::ModalScope modal_;
};

}  // namespace qvx::fechamento::test
