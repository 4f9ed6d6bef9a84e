// The number-voiding form: the model and series it opens with, its checks in order (each
// with its message and the edit it focuses, nothing sent), the range it sends, and what it
// shows for a refusal and for an edit that is not a number.

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

#include "fiscal/issuing/frm_inutilizacao_nfce.h"
#include "platform/environment.h"
#include "support/dados_negocio.h"
#include "support/find_control.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx::issuing {
namespace {

using test::controle;

// Drives the form with a recording callback in place of an authority, so what it sends and what it
// shows can be compared directly. abre() builds the form around a lambda that stores the request
// in pedidos, then throws if falha is set or else returns resposta. Those members are read at the
// moment of the call, so a test can change them between two clicks on one form. SetUp fixes the
// clock and the company's series first, because the form takes its opening year and series from
// them.
class InutilizacaoNFCe : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        test::execSql(QStringLiteral("update empresas set serie_nfce = 3, serie_nfe = 7 where emp_001 = 1"));
        environment::setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(10, 0)); });
    }
    void TearDown() override { environment::resetClock(); }

    // The form on the voiding that records what it was asked and answers `resposta`.
    std::unique_ptr<TfrmInutilizacaoNFCe> abre(const QString& tipo = QStringLiteral("NFCE"))
    {
        // The lambda reaches the fixture through this, so the form must not outlive the test; the
        // forms here are local to the test bodies.
        auto form = std::make_unique<TfrmInutilizacaoNFCe>(nullptr, tipo, [this](const PedidoInutilizacao& p) {
            // Recorded before the throw, so a voiding that fails still counts as sent.
            pedidos.push_back(p);
            if (falha)
                throw std::runtime_error(falha);
            return resposta;
        });
        // Shown because the tests ask whether the form is still visible and which edit has the
        // focus.
        form->show();
        return form;
    }

    // Leaves year, model and series as they are, so a value changed in one of them survives a
    // second call.
    static void preenche(TfrmInutilizacaoNFCe& f, const QString& inicial, const QString& final,
                         const QString& justificativa)
    {
        f.edNroInicial->setText(inicial);
        f.edNroFinal->setText(final);
        f.edJustificativa->setText(justificativa);
    }

    test::PromptScope prompt;
    std::vector<PedidoInutilizacao> pedidos;
    ResultadoInutilizacao resposta{.inutilizado = true, .codigoRet = 0, .mensagem = {}};
    // While null, the callback answers with resposta; otherwise it throws this text, which the
    // form shows as the error's details.
    const char* falha = nullptr;
};

TEST_F(InutilizacaoNFCe, OpensOnTheModelAndSeriesOfTheKindOfDocument)
{
    auto nfce = abre();
    EXPECT_EQ(nfce->windowTitle(), QStringLiteral("Inutilizacao de NFe / NFCe"));
    EXPECT_EQ(nfce->edAno->text(), QStringLiteral("2026"));
    EXPECT_EQ(nfce->edModelo->text(), QStringLiteral("65"));
    EXPECT_EQ(nfce->edSerie->text(), QStringLiteral("3"));
    EXPECT_TRUE(nfce->edNroInicial->text().isEmpty());

    auto nfe = abre(QStringLiteral("NFE"));
    EXPECT_EQ(nfe->edModelo->text(), QStringLiteral("55"));
    EXPECT_EQ(nfe->edSerie->text(), QStringLiteral("7"));
}

TEST_F(InutilizacaoNFCe, EachCheckStopsWithItsMessageOnItsEditBeforeAnythingIsSent)
{
    struct Caso {
        const char* edit;  // the edit changed from a valid form, then focused by the refusal
        QString valor;
        QString mensagem;
    };
    const QString justa = QStringLiteral("Numeracao pulada por falha no sistema");
    // Each case spoils one edit of an otherwise valid form, so the message can only come from the
    // check on that edit. Two blanks count as an empty year. The final number 9 against the
    // initial 10 is smaller as a number though larger as text, so the comparison has to be
    // numeric.
    const std::vector<Caso> casos = {
        {"edAno", QStringLiteral("  "), QStringLiteral("Preencha o ano!")},
        {"edModelo", QString(), QStringLiteral("Preencha o modelo!")},
        {"edSerie", QString(), QStringLiteral("Preencha a série!")},
        {"edNroInicial", QString(), QStringLiteral("Preencha o número inicial!")},
        {"edNroFinal", QString(), QStringLiteral("Preencha o número final!")},
        {"edNroFinal", QStringLiteral("9"), QStringLiteral("O número final não pode ser menor que o núemro inicial!")},
        // 14 characters once the blanks around them go
        {"edJustificativa", QStringLiteral("   Falha sistema1   "),
         QStringLiteral("A justificativa deve ter ao menos 15 caracteres!")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mensagem.toStdString());
        auto form = abre();
        preenche(*form, QStringLiteral("10"), QStringLiteral("12"), justa);
        controle<QLineEdit>(*form, caso.edit)->setText(caso.valor);
        prompt->clear();
        form->btConfirma->click();
        ASSERT_EQ(prompt->calls().size(), 1);
        EXPECT_EQ(prompt->calls()[0].text, caso.mensagem);
        EXPECT_EQ(prompt->calls()[0].title, QStringLiteral("Atenção"));
        EXPECT_EQ(form->focusWidget(), controle<QLineEdit>(*form, caso.edit));
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_TRUE(pedidos.empty());
}

TEST_F(InutilizacaoNFCe, OneNumberIsSentWithTheJustificationAsTypedAndTheFormCloses)
{
    auto form = abre(QStringLiteral("NFE"));
    // Without its outer blanks the justification has exactly 15 characters, the shortest that
    // passes; 14 are refused in the test above. The blanks do not count in the check, yet they are
    // kept in the request.
    preenche(*form, QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("  Falha sistema12  "));
    form->btConfirma->click();

    ASSERT_EQ(pedidos.size(), 1u);
    const PedidoInutilizacao& p = pedidos[0];
    EXPECT_EQ(p.justificativa, QStringLiteral("  Falha sistema12  "));
    EXPECT_EQ(p.ano, 2026);
    EXPECT_EQ(p.modelo, 55);
    EXPECT_EQ(p.serie, 7);
    EXPECT_EQ(p.numeroInicial, 10);
    EXPECT_EQ(p.numeroFinal, 10);
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Inutilização efetuada com sucesso!")});
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(InutilizacaoNFCe, RefusalAndErrorsAreShownAndTheFormStaysOpen)
{
    auto form = abre();
    preenche(*form, QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("Numeracao pulada por falha"));

    resposta = {.inutilizado = false,
                .codigoRet = -1,
                .mensagem = QStringLiteral("Rejeição: Um número da faixa já foi utilizado")};
    form->btConfirma->click();
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].text, QStringLiteral("Erro ao inutilizar! Código erro NFe: -1\r\n"
                                                      "Rejeição: Um número da faixa já foi utilizado"));
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Aviso);

    // Takes precedence over resposta, which still holds the refusal. The icon tells the two apart:
    // Aviso for an answer that refuses, Erro for an exception.
    falha = "Falha na conexão com o servidor";
    prompt->clear();
    form->btConfirma->click();
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].text,
              QStringLiteral("Erro ao inutilizar NFe! Detalhes do erro:\r\nFalha na conexão com o servidor"));
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Erro);
    // One request was refused and one threw; the same form could send again after the refusal.
    EXPECT_EQ(pedidos.size(), 2u);

    // A number that is not one is told with the field's name, and nothing goes.
    for (const char* nome : {"edSerie", "edNroInicial"}) {
        SCOPED_TRACE(nome);
        preenche(*form, QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("Numeracao pulada por falha"));
        // preenche does not touch the series, so the 1a of the first pass would stay there and the
        // second pass would no longer test the initial number alone.
        form->edSerie->setText(QStringLiteral("3"));
        controle<QLineEdit>(*form, nome)->setText(QStringLiteral("1a"));
        prompt->clear();
        form->btConfirma->click();
        ASSERT_EQ(prompt->calls().size(), 1);
        EXPECT_TRUE(prompt->calls()[0].text.startsWith(
            QStringLiteral("Erro ao inutilizar NFe! Detalhes do erro:\r\n\"1a\" não é um número inteiro válido")))
            << prompt->calls()[0].text.toStdString();
        EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Erro);
    }
    // Still two: the conversion failed before the callback was reached, although falha is still
    // set and would have thrown its own text.
    EXPECT_EQ(pedidos.size(), 2u);
    EXPECT_TRUE(form->isVisible());
}

}  // namespace
}  // namespace qvx::issuing
