// The change of a table closing given back out of a drawer: advances of 20,00 and 15,00 taken
// on terminal 1, an item cancelled so the bill drops to 30,00, the table closed on terminal 2
// whose drawer is empty. The 5,00 of change is money out like any other: refused while the
// drawer lacks it, nothing written, the drawer never below zero; taken once a supply covers it.

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "platform/environment.h"
#include "restaurant/fechamento/frm_controle_mesa_fechamento.h"
#include "restaurant/restaurante_fixture.h"
#include "sales/seletores/rota_fiscal.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;
using test::numero;
using test::texto;

constexpr int kVendaTroco = 60;

class TrocoDaGaveta : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        acessoAsVendas();
        execSql(QStringLiteral(
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao, bandeira_cartao) "
            "  values (11, 1, 'DINHEIRO', 1, false, false, 'O');"
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
            "  (1, 1, 0, 8, 4, 'CAIXA01'), (2, 1, 0, 7, 4, 'CAIXA02');"));
        RecProj.iCupomNotaFiscal = kModoSemDocumentoFiscal;
        venda(kVendaTroco, QStringLiteral("M"));
        for (const auto& [produto, preco] : {std::pair{1, 30.0}, std::pair{2, 20.0}}) {
            NovoItemVenda n;
            n.id_venda = kVendaTroco;
            n.mat_001 = produto;
            n.quantidade = 1;
            n.valor_unitario = preco;
            n.valor_total = preco;
            InsereItemVenda(n);
        }
        // the advances in cash, on terminal 1's drawer
        execSql(QStringLiteral(
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda, "
            "  antecipado, classificacao) values (1, 1, 1, 'E', 20, 11, 60, true, 'V'), "
            "  (1, 1, 2, 'E', 15, 11, 60, true, 'V');"
            "insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_caixa, id_caixaitem) "
            "  values (60, 1, 11, 20, 1, 1), (60, 1, 11, 15, 1, 2);"
            // the 20,00 item cancelled: the bill is 30,00 against 35,00 paid
            "update vendaitem set sit_001 = 2 where ven_001 = 60 and mat_001 = 2;"));
        AtualizaTotalVenda(kVendaTroco);
        environment::setComputerName(QStringLiteral("CAIXA02"));
    }
    void TearDown() override { environment::resetComputerName(); }

    static double gaveta(int caixa)
    {
        return numero(QStringLiteral("select fn_dinheiro_caixa(%1, 1)").arg(caixa));
    }
};

TEST_F(TrocoDaGaveta, TheChangeOfAdvancesAboveTheBillLeavesOnlyADrawerThatHoldsIt)
{
    std::unique_ptr<TfrmControleMesaFechamento> f(TfrmControleMesaFechamento::Cria(nullptr, kVendaTroco, false));
    ASSERT_TRUE(f) << mensagens().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(RecProj.iIDCaixa, 2) << "closed on terminal 2's session";
    f->show();
    mensagens();
    QTest::mouseClick(f->btConfirma, Qt::LeftButton);
    const QStringList ditos = mensagens();
    ASSERT_EQ(ditos.size(), 1);
    EXPECT_EQ(ditos[0], QStringLiteral("O caixa não tem dinheiro suficiente para o troco desta venda!\r\n"
                                       "Dinheiro no caixa: R$ 0,00\r\nTroco: R$ 5,00\r\nNada foi gravado: faça um "
                                       "suprimento no caixa ou feche a venda em um caixa que tenha o troco."));
    EXPECT_EQ(f->Tag(), 0);
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', sit_001, (select count(*) from encerravenda), "
                                   "(select count(*) from caixaitem where id_caixa = 2)) from venda where ven_001 = 60")),
              QStringLiteral("8|0|0"));
    EXPECT_EQ(gaveta(2), 0) << "never below zero";
    EXPECT_EQ(gaveta(1), 35);

    // a supply of 10,00 on terminal 2: the same screen closes, the change out of that drawer
    execSql(QStringLiteral("insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, "
                           "  classificacao) values (2, 1, 1, 'E', 10, 11, 'S')"));
    QTest::mouseClick(f->btConfirma, Qt::LeftButton);
    EXPECT_EQ(f->Tag(), 1) << mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texto(QStringLiteral("select sit_001 from venda where ven_001 = 60")), QStringLiteral("1"));
    EXPECT_EQ(gaveta(2), 5);
    EXPECT_EQ(gaveta(1), 35);
}

}  // namespace
}  // namespace qvx::teste
