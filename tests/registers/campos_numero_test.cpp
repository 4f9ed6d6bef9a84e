// A number typed key by key into a register's number field is stored as the person meant it
// or refused naming the field: a dot is a thousands dot only, a letter or a sign is never
// dropped to make another number, a rate is at most 100 %, and no server text is shown.

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "formularios.h"
#include "produtos/cadastros_fixture.h"
#include "registers/localidades/frm_detalhe_bairro.h"
#include "registers/produtos/frm_detalhe_produto.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::texto;

struct Digitado {
    const char* teclas;
    const char* guardado;  // the column afterwards
    QString mensagem;      // empty: saved with no message
};

// `teclas` typed over the whole text of `campo`, as a person does on entering it.
void digita(CampoNumero* campo, const char* teclas)
{
    campo->setFocus();
    campo->lineEdit()->selectAll();
    QTest::keyClicks(campo, QString::fromUtf8(teclas));
}

const QString kMilhares = QStringLiteral("\": a vírgula separa os decimais (2,50) e o ponto só os milhares (1.234,56).");

using CampoDeCadastro = teste::Formulario;

TEST_F(CampoDeCadastro, TheDistrictFeeIsStoredAsTypedOrRefusedNamingTheField)
{
    execSql(QStringLiteral("insert into bairro (bai_001, emp_001, bai_002, bai_003) values (1, 1, 'CENTRO', 5)"));
    const Digitado casos[] = {
        {"2.50", "5.00", QStringLiteral("O campo \"Taxa\" não aceita \"2.50") + kMilhares},
        {"1.5", "5.00", QStringLiteral("O campo \"Taxa\" não aceita \"1.5") + kMilhares},
        {"1e3", "5.00", QStringLiteral("O campo \"Taxa\" aceita só números, como 1.234,56.")},
        {"-5", "5.00", QStringLiteral("O campo \"Taxa\" não aceita números negativos.")},
        {"1.234,5", "1234.50", {}},
        {"12345678901234", "1234.50", QStringLiteral("O campo \"Taxa\" comporta no máximo 999.999.999,99.")},
        {"1800", "1800.00", {}},
        {"2,50", "2.50", {}},
    };
    TfrmDetalheBairro frm(nullptr, 1);
    for (const Digitado& c : casos) {
        SCOPED_TRACE(c.teclas);
        prompt_->clear();
        frm.btEditar->click();
        digita(frm.edTaxa, c.teclas);
        frm.btSalvar->click();
        EXPECT_EQ(prompt_->texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        EXPECT_EQ(texto(QStringLiteral("select bai_003::text from bairro where bai_001 = 1 and emp_001 = 1")),
                  QString::fromUtf8(c.guardado));
        if (!c.mensagem.isEmpty()) {
            // a key refused stays refused while keys are only added ("1e3" is not 13), and the
            // refusal goes once the field shows the stored value again
            if (!frm.edTaxa->mensagemRecusa().isEmpty()) {
                QTest::keyClick(frm.edTaxa, Qt::Key_0);
                EXPECT_EQ(frm.edTaxa->mensagemRecusa(), c.mensagem);
            }
            frm.btCancelar->click();
            EXPECT_TRUE(frm.edTaxa->mensagemRecusa().isEmpty());
        }
    }
}

using CampoDeTaxa = test::CadastrosProduto;

TEST_F(CampoDeTaxa, AProductsTaxRateAboveTheWholeIsRefusedNamingTheField)
{
    produto(1, QStringLiteral("P1"), QStringLiteral("PIZZA"));
    std::unique_ptr<TfrmDetalheProduto> f(TfrmDetalheProduto::Create(nullptr, 0, 1));
    ASSERT_TRUE(f);
    f->show();
    auto* icms = f->findChild<CampoNumero*>(QStringLiteral("edIcms"));
    ASSERT_NE(icms, nullptr);
    const Digitado casos[] = {
        {"1800", "", QStringLiteral("O campo \"Alíquota ICMS %\" comporta no máximo 100,00.")},
        {"18", "18.00", {}},
        {"2.50", "18.00", QStringLiteral("O campo \"Alíquota ICMS %\" não aceita \"2.50") + kMilhares},
        {"1e3", "18.00", QStringLiteral("O campo \"Alíquota ICMS %\" aceita só números, como 1.234,56.")},
        {"-5", "18.00", QStringLiteral("O campo \"Alíquota ICMS %\" não aceita números negativos.")},
        {"1.234,5", "18.00", QStringLiteral("O campo \"Alíquota ICMS %\" comporta no máximo 100,00.")},
        {"12345678901234", "18.00", QStringLiteral("O campo \"Alíquota ICMS %\" comporta no máximo 100,00.")},
        {"1,5", "1.50", {}},
    };
    for (const Digitado& c : casos) {
        SCOPED_TRACE(c.teclas);
        prompt_->clear();
        f->btEditarClick();
        digita(icms, c.teclas);
        f->btSalvarClick();
        EXPECT_EQ(prompt_->texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        EXPECT_EQ(texto(QStringLiteral("select coalesce(icms::text, '') from materiais where mat_001 = 1")),
                  QString::fromUtf8(c.guardado));
        if (!c.mensagem.isEmpty())
            f->btCancelarClick();
    }
}

}  // namespace
}  // namespace qvx::cadastros
