// The point of sale on two real connections: the unit-price right read from the user's row
// when the price field opens and again when a typed price is recorded; a quote whose product
// another terminal deactivated refused at the import.
#include "sales/orcamentos/frm_consulta_orcamento.h"
#include "sales/orcamentos/telas_orcamentos.h"
#include "shell/screens/screen_registry.h"
#include "sales/pdv/pdv_fixture.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::pdv::teste {
namespace {

class PdvNoMomentoDoAto : public PdvFixture {
protected:
    void SetUp() override
    {
        PdvFixture::SetUp();
        RecProj.iUsuario = 7;
        RecProj.sUsuario = QStringLiteral("CAIXA");
        liga("CKALTERARVALORUNITARIOPDV");
        orcamentos::registrarTelas(ScreenRegistry::instance());
        execSql(QStringLiteral("insert into clientes (cli_001, emp_001, cli_002, cli_003) values "
                               "  (1, 1, 'MARIA SILVA', 'MARIA SILVA')"));
        outro_.open(test::testDatabaseSettings());
    }
    db::Connection outro_;
};

const char* const kPerdas[] = {
    "update usuarios set b_alteracao_precou_venda = false where usu_001 = 7",
    "update usuarios set sit_001 = 3 where usu_001 = 7",
    "update usuarios set dat_001_3 = current_date where usu_001 = 7",
};

TEST_F(PdvNoMomentoDoAto, TheUnitPriceRightIsReadAtTheFieldAndAtTheTypedPrice)
{
    for (const char* perda : kPerdas) {
        SCOPED_TRACE(perda);
        execSql(QStringLiteral("update venda set sit_001 = 1;"
                               "update usuarios set b_alteracao_precou_venda = true, sit_001 = 4, dat_001_3 = null "
                               "where usu_001 = 7"));
        auto f = abre();
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->edValorUnitario->isEnabled());

        // lost while the price field is open: the typed price is refused, nothing written
        digita(*f, QStringLiteral("1234"));
        ASSERT_TRUE(f->edValorUnitario->isEnabled());
        outro_.exec(QString::fromLatin1(perda));
        f->edValorUnitario->setValue(1);
        f->EntraValorUnitario();
        EXPECT_EQ(mensagens(), QStringList{"Acesso negado para o usuário CAIXA!"});
        EXPECT_EQ(itens(f->id_venda()), "") << "no item at 1,00";

        // the next product: the field does not open, the list price is sold
        digita(*f, QStringLiteral("1234"));
        EXPECT_FALSE(f->edValorUnitario->isEnabled());
        EXPECT_EQ(itens(f->id_venda()), "1:1:10:10");
    }
}

TEST_F(PdvNoMomentoDoAto, AQuoteWithAProductDeactivatedElsewhereIsRefusedAtTheImport)
{
    testConnection().exec(
        QStringLiteral("insert into orcamento (id_orcamento, id_empresa, id_cliente, id_usuario, id_situacao, "
                       "  tipo_fechamento, valor_desconto, valor_acrescimo, valor_total, data) "
                       "values (40, 1, 1, 7, 11, 'P', 0, 0, 28, localtimestamp)"));
    execSql(QStringLiteral("insert into orcamento_item (id_orcamento, id_empresa, item, id_material, quantidade, "
                           "  valor_unitario, valor_desconto, valor_total) values "
                           "  (40, 1, 1, 1, 2, 10, 0, 20), (40, 1, 2, 2, 1, 8, 0, 8)"));
    auto f = abre();
    ASSERT_TRUE(f);
    outro_.exec(QStringLiteral("update materiais set sit_001 = 3 where mat_001 = 2"));
    modal_.answerAs<orcamentos::TfrmConsultaorcamento>([](orcamentos::TfrmConsultaorcamento& lista) {
        lista.SetLinhaAtual(0);
        lista.acAlterarExecute();
    });
    f->ImportaOrcamento();
    EXPECT_EQ(mensagens(), QStringList{"O orçamento não foi importado. Item 2 - FEIJAO: Não foi possível fazer a venda "
                                       "desse produto, pois se encontra inativo!"});
    EXPECT_EQ(f->id_venda(), 0);
    EXPECT_EQ(inteiro("select count(*) from venda"), 0) << "nothing written";
}

}  // namespace
}  // namespace qvx::pdv::teste
