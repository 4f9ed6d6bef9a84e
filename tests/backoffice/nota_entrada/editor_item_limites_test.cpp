// The incoming item editor offscreen on the real database: a number its column cannot hold is
// refused as it is typed, naming the field; a save the database refuses is told in Portuguese
// naming the field, writing nothing; and the line stored always carries the total its
// quantity and price give.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "backoffice/nota_entrada/frm_detalhe_nota_entrada_filhos.h"
#include "backoffice/nota_entrada/frm_detalhe_nota_fiscal_entrada.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_numero.h"
#include "support/dados_negocio.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx::test {
namespace {

using namespace backoffice;

class EditorItemLimites : public ::testing::Test {
protected:
    void SetUp() override
    {
        testConnection();
        empresasLimpas();
        execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002) values (7, 'CAIXA') on conflict do nothing;"
            "insert into fornecedor (id_fornecedor, id_empresa, razao_social) values (3, 1, 'DISTRIBUIDORA');"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001) values (1, 1, 'UM', 'P1', 1);"));
        RecProj.iEmp = 1;
        RecProj.iUsuario = 7;
    }

    // An invoice saved with its header, ready for items.
    static void cabecalho(TfrmDetalheNotaFiscalEntrada& tela, ScriptedPrompt& prompt)
    {
        tela.edFornecedor->setText(QStringLiteral("3"));
        Q_EMIT tela.edFornecedor->editingFinished();
        tela.edNumero->setText(QStringLiteral("55"));
        tela.edCFOP->setText(QStringLiteral("5102"));
        Q_EMIT tela.edCFOP->editingFinished();
        prompt.answer(PromptAnswer::Sim);
    }

    static void digita(CampoNumero* campo, const QString& texto)
    {
        campo->setFocus();
        campo->lineEdit()->clear();
        QTest::keyClicks(campo, texto);
    }
};

TEST_F(EditorItemLimites, ANumberItsColumnCannotHoldIsRefusedAsTypedNamingTheField)
{
    PromptScope prompt;
    ModalScope modal;
    TfrmDetalheNotaFiscalEntrada tela(nullptr, 7, 0);
    cabecalho(tela, *prompt);
    struct Caso {
        const char* campo;
        QString digitado;
        QString fica;  // the text the field keeps once the last key is refused
        QString mensagem;
    };
    const QList<Caso> casos{
        // a rate is at most the whole
        {"edIcmsAliq", QStringLiteral("1800"), QStringLiteral("18"), QStringLiteral("O campo \"Alíquota ICMS %\" comporta no máximo 100,00.")},
        {"edIpiAliq", QStringLiteral("100000"), QStringLiteral("100"), QStringLiteral("O campo \"Alíquota IPI %\" comporta no máximo 100,00.")},
        {"edPisAliq", QStringLiteral("1000"), QStringLiteral("100"), QStringLiteral("O campo \"Alíquota PIS %\" comporta no máximo 100,0000.")},
        {"edMvast", QStringLiteral("100000"), QStringLiteral("10000"), QStringLiteral("O campo \"MVA ST %\" comporta no máximo 99.999,99.")},
    };
    bool aberto = false;
    modal.answerAs<TfrmDetalheNotaEntradaItem>([&](TfrmDetalheNotaEntradaItem& f) {
        aberto = true;
        for (const Caso& c : casos) {
            auto* campo = f.findChild<CampoNumero*>(QLatin1String(c.campo));
            ASSERT_NE(campo, nullptr) << c.campo;
            digita(campo, c.digitado);
            EXPECT_EQ(campo->lineEdit()->text(), c.fica) << c.campo;
            EXPECT_EQ(campo->mensagemRecusa(), c.mensagem) << c.campo;
            // while the refusal stands the field gives the form no number, only the refusal
            EXPECT_FALSE(campo->valor().has_value()) << c.campo;
            try {
                (void)campo->value();
                ADD_FAILURE() << c.campo << ": a refused field gave a number";
            } catch (const RecusaNumero& e) {
                EXPECT_EQ(e.mensagem(), c.mensagem) << c.campo;
            }
        }
        f.reject();
    });
    tela.Adicionar(QStringLiteral("nota_entrada_item"));
    EXPECT_TRUE(aberto);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_entrada_item")), 0);
}

TEST_F(EditorItemLimites, ARefusedSaveIsToldInPortugueseAndTheStoredTotalIsAlwaysQuantityTimesPrice)
{
    PromptScope prompt;
    ModalScope modal;
    TfrmDetalheNotaFiscalEntrada tela(nullptr, 7, 0);
    cabecalho(tela, *prompt);
    modal.answerAs<TfrmDetalheNotaEntradaItem>([&](TfrmDetalheNotaEntradaItem& f) {
        f.edMaterial->setText(QStringLiteral("1"));
        Q_EMIT f.edMaterial->editingFinished();
        // 100.000.000 × 1.000.000,00 fits each field but not the line's total
        f.edQuantidade->setValue(100000000);
        f.edValorUnitario->setValue(1000000);
        Q_EMIT f.edValorUnitario->editingFinished();
        f.btSalvar->click();
        // the quantity and price changed without leaving the fields: the save computes again
        f.edQuantidade->setValue(5);
        f.edValorUnitario->setValue(2);
        f.btSalvar->click();
    });
    tela.Adicionar(QStringLiteral("nota_entrada_item"));
    const QStringList textos = prompt->texts();
    ASSERT_GE(textos.size(), 2);
    // the field named is the first the total does not fit (the total, or the bases it makes)
    const QRegularExpression recusa(
        QStringLiteral("^O valor do campo \"(Valor Total|Base ICMS|Base PIS/COFINS)\" excede o tamanho permitido[.]\r\n"
                       "Detalhes do erro:"));
    EXPECT_TRUE(recusa.match(textos[1]).hasMatch()) << textos[1].toStdString();
    EXPECT_EQ(texto(QStringLiteral("select string_agg(quantidade || ' x ' || valor_unitario::numeric(15,2) || ' = ' ||"
                                   " valor_total, ', ') from nota_entrada_item")),
              QStringLiteral("5.000 x 2.00 = 10.00"));
}

// The transporter chosen on the header was removed at another terminal before the save:
// the refusal names it in Portuguese, without the server's text, and no invoice is written.
TEST_F(EditorItemLimites, ATransporterRemovedAtAnotherTerminalIsNamedInPortugueseAndNothingIsWritten)
{
    execSql(QStringLiteral("insert into fornecedor (id_fornecedor, id_empresa, razao_social, nome_fantasia) "
                           "values (4, 1, 'TRANSPORTES SUL', 'TRANSPORTES SUL')"));
    PromptScope prompt;
    TfrmDetalheNotaFiscalEntrada tela(nullptr, 7, 0);
    cabecalho(tela, *prompt);
    tela.edTransportador->setText(QStringLiteral("4"));
    Q_EMIT tela.edTransportador->editingFinished();
    db::Connection outro;
    outro.open(testDatabaseSettings());
    outro.exec(QStringLiteral("delete from fornecedor where id_fornecedor = 4"));
    EXPECT_FALSE(tela.SalvaCabecalho());
    EXPECT_EQ(prompt->texts().value(prompt->texts().size() - 1),
              QStringLiteral("Não foi possível gravar.\r\nO registro de \"Transportador\" informado não existe mais: foi "
                             "excluído em outro terminal."));
    EXPECT_EQ(testConnection().exec(QStringLiteral("select count(*) from nota_entrada")).value(0, 0).toInt(), 0);
}

}  // namespace
}  // namespace qvx::test
