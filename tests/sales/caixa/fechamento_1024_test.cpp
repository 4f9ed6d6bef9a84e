// The cash closing as the cashier meets it: the page printout names the session's opening
// under "DATA DE ABERTURA", and a count typed in "Informe os valores" and confirmed without
// Enter is kept; the cash status shows its report buttons whole on a 1024x768 terminal.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "platform/report/report_job.h"
#include "platform/report/report_test_tools.h"
#include "sales/caixa/frm_caixa_abertura_fechamento.h"
#include "sales/caixa/frm_caixa_digita_valor.h"
#include "sales/caixa/frm_caixa_status.h"
#include "sales/caixa/impressao_abertura_fechamento.h"
#include "sales/caixa/rep_caixa_abertura_fechamento.h"
#include "sessao_fixture.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::caixa {
namespace {

// The row of the cash form in the closing's list, -1 when it is not listed.
int linhaDinheiro(const TfrmCaixaAberturaFechamento& f)
{
    for (int l = 0; l < f.grMovimentosForma->rowCount(); ++l)
        if (f.grMovimentosForma->item(l, 0) && f.grMovimentosForma->item(l, 0)->text() == QLatin1String("DINHEIRO"))
            return l;
    return -1;
}

// "Informe os valores" shown and typed into key by key: each of `comEnter` added with Enter,
// then `semEnter` left in the field.
void digitaValores(TfrmCaixaDigitaValor& d, const QStringList& comEnter, const char* semEnter)
{
    d.show();
    QApplication::setActiveWindow(&d);
    d.edValor->setFocus();
    for (const QString& v : comEnter) {
        QTest::keyClicks(d.edValor, v);
        QTest::keyClick(d.edValor, Qt::Key_Return);
    }
    QTest::keyClicks(d.edValor, QString::fromUtf8(semEnter));
}

class Fechamento1024 : public test::SessaoCaixaTest {
protected:
    void SetUp() override
    {
        SessaoCaixaTest::SetUp();
        // a session opened the evening before, closed the next morning
        qvx::test::execSql(QStringLiteral(
            "insert into caixa (id_caixa, id_empresa, data_abertura, hora_abertura, valor_inicial, id_usuario, "
            "  id_situacao, terminal) values (1, 1, '2026-03-09 18:45', '18:45', 100, 7, 4, 'CAIXA01');"
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, observacao) "
            "  values (1, 1, 1, 'E', 100, 'ABERTURA');"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009) values (1, 1, 'B', 1, 30);"
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda, "
            "  classificacao) values (1, 1, 2, 'E', 30, 1, 1, 'V')"));
        relogio(QTime(7, 10), QDate(2026, 3, 10));
    }
};

TEST_F(Fechamento1024, ThePagePrintoutShowsTheSessionsOpeningNotTheMomentOfPrinting)
{
    ImpressaoAberturaFechamento i = CarregaImpressaoAberturaFechamento(1, 1, true);
    i.titulo = QStringLiteral("FECHAMENTO DE CAIXA");
    i.agora = QDateTime(QDate(2026, 3, 10), QTime(7, 10));
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("fechamento.pdf"));
    report::ReportJob job(QStringLiteral("caixa"));
    job.add(RepCaixaAberturaFechamento(i));
    job.writePdf(arquivo);
    const QString texto = report::testing::pdfPageText(arquivo, 1);
    const QString linha = texto.section(QStringLiteral("DATA DE ABERTURA"), 1).section(QLatin1Char('\n'), 0, 0);
    EXPECT_EQ(linha.trimmed(), QStringLiteral("09/03/2026 18:45")) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("07:10"))) << texto.toStdString();
}

TEST_F(Fechamento1024, AValueTypedAndConfirmedWithoutEnterIsKept)
{
    struct Caso {
        const char* nome;
        QStringList comEnter;  // typed and added with Enter first
        const char* semEnter;  // typed last, then "Confirma"
        const char* linha;     // the row's total afterwards
        double dinheiro;
    };
    const QList<Caso> casos = {
        {"one value", {}, "12,50", "R$ 12,50", 12.5},
        {"after an Enter", {QStringLiteral("10")}, "5,50", "R$ 15,50", 15.5},
        {"nothing after the Enter", {QStringLiteral("1.234,56")}, "", "R$ 1.234,56", 1234.56},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto f = TfrmCaixaAberturaFechamento::Cria(nullptr, QStringLiteral("F"));
        ASSERT_TRUE(f) << prompt->texts().join(QLatin1Char('|')).toStdString();
        const int dinheiro = linhaDinheiro(*f);
        ASSERT_GE(dinheiro, 0);
        modal.answerAs<TfrmCaixaDigitaValor>([&c](TfrmCaixaDigitaValor& d) {
            digitaValores(d, c.comEnter, c.semEnter);
            // the focus goes to the button, as a click gives it: what the field shows then is added once
            d.btConfirma->setFocus();
            QApplication::processEvents();
            d.btConfirma->click();
        });
        f->DigitaValorLinha(dinheiro);
        EXPECT_EQ(f->grMovimentosForma->item(dinheiro, 1)->text(), QString::fromUtf8(c.linha));
        EXPECT_DOUBLE_EQ(f->edValorDinheiro->value(), c.dinheiro);
    }
}

TEST_F(Fechamento1024, ABadValueAtConfirmaIsToldAndKeptInTheOpenDialog)
{
    auto f = TfrmCaixaAberturaFechamento::Cria(nullptr, QStringLiteral("F"));
    ASSERT_TRUE(f);
    const int dinheiro = linhaDinheiro(*f);
    ASSERT_GE(dinheiro, 0);
    const double antes = f->edValorDinheiro->value();
    prompt->clear();
    bool aberto = false;
    QString mantido;
    modal.answerAs<TfrmCaixaDigitaValor>([&](TfrmCaixaDigitaValor& d) {
        d.show();
        // the editor holds a lone "." while it is typed, and it is no amount
        QTest::keyClicks(d.edValor, QStringLiteral("."));
        d.btConfirma->click();
        aberto = d.isVisible() && d.Tag == 0;
        mantido = d.edValor->lineEdit()->text();
        d.btCancelar->click();
    });
    f->DigitaValorLinha(dinheiro);
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("O campo \"DINHEIRO\" não aceita \".\": a vírgula separa os "
                                                          "decimais (2,50) e o ponto só os milhares (1.234,56).")});
    EXPECT_TRUE(aberto);
    EXPECT_EQ(mantido, QStringLiteral("."));
    EXPECT_DOUBLE_EQ(f->edValorDinheiro->value(), antes);
}

// A count the closing cannot keep, typed in the list's cell or summed in "Informe os valores",
// is refused naming the form: the row, the cash field and the stored session keep what they
// had, nothing cut to the limit.
TEST_F(Fechamento1024, ACountTheClosingCannotKeepIsRefusedNeverCut)
{
    const QString acima = QStringLiteral("O campo \"DINHEIRO\" comporta no máximo 999.999.999,99.");
    const struct {
        const char* nome;
        const char* celula;        // typed in the row's cell; nullptr: through the dialog
        QStringList comEnter;      // the dialog's values added with Enter
        const char* semEnter;      // the dialog's last value, then "Confirma"
        QStringList mensagens;
    } casos[] = {
        {"a cell of 14 digits", "12.345.678.901.234,00", {}, "", {acima}},
        {"a cell of the column's limit", "9.999.999.999.999,99", {}, "", {acima}},
        {"a cell with a blank", "1 000", {}, "", {QStringLiteral("O campo \"DINHEIRO\" aceita só números, como 1.234,56.")}},
        {"a cell with a sign", "-5", {}, "", {QStringLiteral("O campo \"DINHEIRO\" não aceita números negativos.")}},
        {"the dialog's sum", nullptr, {QStringLiteral("999.999.999,99")}, "1", {acima}},
        // refused at its Enter, and again at "Confirma", which adds what the field holds
        {"the dialog's sum by Enter", nullptr, {QStringLiteral("600.000.000,00"), QStringLiteral("600.000.000,00")}, "",
         {acima, acima}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto f = TfrmCaixaAberturaFechamento::Cria(nullptr, QStringLiteral("F"));
        ASSERT_TRUE(f) << prompt->texts().join(QLatin1Char('|')).toStdString();
        const int dinheiro = linhaDinheiro(*f);
        ASSERT_GE(dinheiro, 0);
        const QString linhaAntes = f->grMovimentosForma->item(dinheiro, 1)->text();
        const double antes = f->edValorDinheiro->value();
        const double contagem = f->cdsMovimentosForma()[dinheiro].total_forma;
        prompt->clear();
        bool aberto = false;
        if (c.celula) {
            f->grMovimentosForma->item(dinheiro, 1)->setText(QString::fromUtf8(c.celula));
        } else {
            modal.answerAs<TfrmCaixaDigitaValor>([&](TfrmCaixaDigitaValor& d) {
                digitaValores(d, c.comEnter, c.semEnter);
                d.btConfirma->click();
                aberto = d.isVisible() && d.Tag == 0;
                d.btCancelar->click();
            });
            f->DigitaValorLinha(dinheiro);
            EXPECT_TRUE(aberto);
        }
        EXPECT_EQ(prompt->texts(), c.mensagens);
        EXPECT_EQ(f->grMovimentosForma->item(dinheiro, 1)->text(), linhaAntes);
        EXPECT_DOUBLE_EQ(f->edValorDinheiro->value(), antes);
        EXPECT_DOUBLE_EQ(f->cdsMovimentosForma()[dinheiro].total_forma, contagem);
    }
    EXPECT_TRUE(qvx::test::nulo(QStringLiteral("select valor_informado_dinheiro from caixa where id_caixa = 1")));
}

TEST_F(Fechamento1024, TheCashStatusShowsItsReportButtonsWholeWithoutScrollingSideways)
{
    auto tela = TfrmCaixaStatus::Cria(nullptr);
    ASSERT_TRUE(tela) << prompt->texts().join(QLatin1Char('|')).toStdString();
    tela->show();
    QApplication::processEvents();
    EXPECT_LE(tela->frameGeometry().width(), 1024);
    EXPECT_LE(tela->frameGeometry().height(), 768);
    auto* rolagem = tela->findChild<QScrollArea*>(QStringLiteral("sbCaixaStatus"));
    ASSERT_TRUE(rolagem);
    EXPECT_FALSE(rolagem->horizontalScrollBar()->isVisible())
        << rolagem->widget()->width() << " in " << rolagem->viewport()->width();
    int botoes = 0;
    for (QToolButton* b : rolagem->widget()->findChildren<QToolButton*>()) {
        if (!b->isVisibleTo(tela.get()))
            continue;
        ++botoes;
        SCOPED_TRACE(b->objectName().toStdString());
        const QRect r(b->mapTo(rolagem->viewport(), QPoint(0, 0)), b->size());
        EXPECT_LE(r.right(), rolagem->viewport()->width());
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    }
    EXPECT_GE(botoes, 17);
}

}  // namespace
}  // namespace qvx::caixa
