// The stock transfer between sectors offscreen, on a real database: opening, the checks of
// a new row, the confirm with its two legs and one time, all rows or none, the receipt at
// the cash printer's width, the history, and two terminals moving the last units at once.

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <thread>

#include "registers/estoque/estoque_fixture.h"
#include "registers/estoque/frm_transferencia_estoque.h"
#include "registers/estoque/itens_estoque.h"
#include "shell/printing/frm_visualiza_relatorio_texto.h"
#include "shell/printing/locais_impressao.h"
#include "shell/settings/config_routines.h"
#include "shell/widgets/campo_numero.h"
#include "support/dados_negocio.h"
#include "support/sessoes_servidor.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::inteiro;
using test::texto;

// Checks the transfer of stock between sectors, both through the screen and by calling
// confirmaTransferencia and textoTransferencia directly. The fixture stocks sector 1 and gives the
// logged user a role that opens the screen without a password. Screen tests press Novo, pick a
// destination, insert rows and confirm. A confirm that succeeds opens the receipt modally, so its
// answer must be queued first. This fixed moment, down to its 250 milliseconds, is the time
// expected back from the database.
const QDateTime kMomento(QDate(2026, 3, 4), QTime(10, 15, 30, 250));

class TransferenciaEstoque : public teste::Estoque {
protected:
    // The base has to run first, because the balances added here refer to products and sectors it
    // creates. REF gets 5 and SUCO 3, both in sector 1, even though SUCO's own sector is 2;
    // ingredient 1 gets 2.
    void SetUp() override
    {
        Estoque::SetUp();
        saldo(1, 1, 5);
        saldo(2, 1, 3);
        test::execSql(QStringLiteral("insert into setor_estoque_composicao (id_composicao, id_setor, id_empresa, quantidade) "
                                     "values (1, 1, 1, 2)"));
        // With this role the screen opens without asking for a password. A test that wants the
        // dialog must switch it off before calling abre().
        qvx::test::papelUsuarioLogado(RecProj.isUsuarioMaster, true);
    }

    std::unique_ptr<TfrmTransferenciaestoque> abre()
    {
        // Null when the user did not confirm, so a test of the refusal compares with nullptr.
        return std::unique_ptr<TfrmTransferenciaestoque>(TfrmTransferenciaestoque::create(nullptr));
    }

    // Novo, with the destination moved to COZINHA.
    std::unique_ptr<TfrmTransferenciaestoque> abreNova()
    {
        // Novo has to come first, as the sector boxes are disabled before it. It leaves both on
        // the same sector, and inserting is refused until they differ.
        auto f = abre();
        f->btNovo->click();
        f->cbEstoqueDestino->setCurrentIndex(f->cbEstoqueDestino->findText(QStringLiteral("COZINHA")));
        return f;
    }

    // Unlike the adjustment's helper this one does not leave the code edit: the screen follows the
    // code as soon as its text changes.
    static void insere(TfrmTransferenciaestoque& f, const QString& codigo, const QString& quantidade)
    {
        f.edCodigo->setText(codigo);
        f.edQuantidade->clear();
        QTest::keyClicks(f.edQuantidade, quantidade);  // as the cashier types it
        f.btInserir->click();
    }

    // The receipt preview, recording what it shows.
    void respondeRecibo(QString* visivel = nullptr)
    {
        // The window is rejected after its text has been copied, so that the confirm waiting on it
        // can go on. The pointer must stay valid until then; without one the receipt is just
        // closed.
        modal_.answerAs<TfrmVisualizaRelatorioTexto>([visivel](TfrmVisualizaRelatorioTexto& v) {
            if (visivel)
                *visivel = v.findChild<QPlainTextEdit*>(QStringLiteral("mmVisualizacao"))->toPlainText();
            v.reject();
        });
    }

    // A row for tests that go past the screen. It sets the ids, the quantity, the description and
    // the kind, and leaves the sector names to the test that prints them.
    static LinhaTransferencia linha(int produto, const QString& descricao, double quantidade, int origem = 1,
                                    int destino = 2)
    {
        LinhaTransferencia l;
        l.descricao = descricao;
        l.id_produto = produto;
        l.qtd_estoque_transferido = quantidade;
        l.id_estoque_origem = origem;
        l.id_estoque_destino = destino;
        l.tipo_material = QStringLiteral("M");
        return l;
    }
};

TEST_F(TransferenciaEstoque, OpensIdleForTheConfirmedUserAtTheCashPrintersWidth)
{
    // Removes the role given in SetUp, so the next two openings ask for a user.
    qvx::test::papelUsuarioLogado(RecProj.isUsuarioMaster, false);
    modal_.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) { c.reject(); });
    EXPECT_EQ(abre(), nullptr);
    gerenteConfirma();
    auto f = abre();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("TRANSFERÊNCIA DE ESTOQUE"));
    EXPECT_EQ(f->Responsavel(), QStringLiteral("GERENTE"));
    EXPECT_EQ(f->Colunas(), 48) << "no profile of the cash printer";
    EXPECT_EQ(f->pcTransferencia->currentIndex(), 0);
    EXPECT_TRUE(f->btNovo->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{f->cbEstoqueOrigem, f->cbEstoqueDestino, f->rgTipoEstoque, f->dtpData,
                                                      f->dtpHora, f->edCodigo, f->btInserir, f->btConfirmar, f->btCancelar})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    qvx::test::papelUsuarioLogado(RecProj.isUsuarioMaster, true);
    // Gives the cash printer a profile 80 columns wide. The width is read when the screen opens,
    // so the one opened next has it.
    GravaIntegerConfig(QStringLiteral("COLUNAS"), 80, CaminhoPerfilImpressora(QStringLiteral("CAIXA")));
    auto admin = abre();
    EXPECT_EQ(admin->Responsavel(), QStringLiteral("CAIXA")) << "the logged user acts as himself";
    EXPECT_EQ(admin->Colunas(), 80);
    // Both dialogs come from the first half; the administrator was not asked.
    EXPECT_EQ(modal_.opened().size(), 2);
}

TEST_F(TransferenciaEstoque, InsertChecksInTheirOrder)
{
    auto f = abre();
    f->btNovo->click();
    EXPECT_EQ(f->cbEstoqueOrigem->currentText(), f->cbEstoqueDestino->currentText());
    // Only REF and SUCO: AGUA and CHA have no balance in the origin sector and are not offered.
    EXPECT_EQ(f->gdProdutosOrigem->rowCount(), 2) << "the products with a balance in the origin";
    insere(*f, QStringLiteral("REF"), QStringLiteral("1"));
    f->cbEstoqueDestino->setCurrentIndex(f->cbEstoqueDestino->findText(QStringLiteral("COZINHA")));
    insere(*f, QStringLiteral("ref"), QStringLiteral("1"));
    insere(*f, QStringLiteral("  "), QStringLiteral("1"));
    insere(*f, QStringLiteral("REF"), QString());
    insere(*f, QStringLiteral("REF"), QStringLiteral("5,001"));
    // One message per insert, in order: same sector on both sides, a code in the wrong case, a
    // blank code, no quantity, and 5,001 against a balance of 5.
    EXPECT_EQ(prompt_->texts(),
              (QStringList{QStringLiteral("O SETOR ORIGEM NÃO PODE SER O MESMO DO SETOR DESTINO, POR FAVOR VERIFIQUE OS SETORES"),
                           QStringLiteral("PRODUTO NÃO ENCONTRADO!"),
                           QStringLiteral("PRODUTO NÃO ENCONTRADO, POR FAVOR INFORME UM PRODUTO!"),
                           QStringLiteral("QUANTIDADE INVÁLIDA!"),
                           QStringLiteral("A QUANTIDADE A SER TRANSFERIDA É MAIOR QUE O ESTOQUE ATUAL DO PRODUTO!")}));
    EXPECT_EQ(prompt_->calls()[0].title, QStringLiteral("ALERTA"));
    EXPECT_TRUE(f->lista().isEmpty());
    EXPECT_FALSE(f->btConfirmar->isEnabled());

    // the typed code filters the origin's list
    f->edCodigo->setText(QStringLiteral("SUCO"));
    EXPECT_EQ(f->lbDescricao->text(), QStringLiteral("SUCO DE UVA"));
    // The filter hides rows and does not remove them, so the visible ones have to be counted.
    int visiveis = 0;
    for (int i = 0; i < f->gdProdutosOrigem->rowCount(); ++i)
        visiveis += f->gdProdutosOrigem->isRowHidden(i) ? 0 : 1;
    EXPECT_EQ(visiveis, 1);

    prompt_->clear();
    // Exactly the whole balance is allowed; only more than that is refused.
    insere(*f, QStringLiteral("REF"), QStringLiteral("5"));
    insere(*f, QStringLiteral("REF"), QStringLiteral("1"));
    f->rbIngredientes->click();
    insere(*f, QStringLiteral("QJ"), QStringLiteral("1"));
    // The second REF is refused as a repeat, and QJ because the list already holds products, so a
    // single row remains.
    EXPECT_EQ(prompt_->texts(),
              (QStringList{kItemJaNaLista,
                           QStringLiteral("O TIPO DE PRODUTO QUE VOCÊ ESTA TENTANDO INSERIR, É DIFERENTE DOS PRODUTOS JÁ "
                                          "SELECIONADAS PARA TRANSFERÊNCIA\r\nSÓ É POSSÍVEL INSERIR UM TIPO DE MATERIAL "
                                          "POR TRANSFERÊNCIA!")}));
    ASSERT_EQ(f->lista().size(), 1);
    EXPECT_DOUBLE_EQ(f->lista()[0].valor_total_produto, 20.0) << "5 at the cost of 4";
    EXPECT_EQ(f->gdItens->item(0, 2)->text(), QStringLiteral("ESTOQUE PRINCIPAL"));
    EXPECT_EQ(f->gdItens->item(0, 3)->text(), QStringLiteral("COZINHA"));
    EXPECT_TRUE(f->btConfirmar->isEnabled());

    f->edQuantidade->clear();
    QTest::keyClicks(f->edQuantidade, QStringLiteral("10000"));
    // The fifth digit would pass the maximum of 9.999 and is dropped.
    EXPECT_EQ(f->edQuantidade->text(), QStringLiteral("1000")) << "more than 9.999 cannot be typed";
    EXPECT_EQ(f->edQuantidade->mensagemRecusa(), QStringLiteral("O campo \"Quantidade\" comporta no máximo 9.999,000."));
}

TEST_F(TransferenciaEstoque, ConfirmPostsBothLegsAtOneTimeAndShowsTheReceipt)
{
    // Queued before the screen is created, because the dialog opens during creation. The role is
    // taken away on the next line so that it does appear.
    gerenteConfirma();
    qvx::test::papelUsuarioLogado(RecProj.isUsuarioMaster, false);
    auto f = abreNova();
    insere(*f, QStringLiteral("REF"), QStringLiteral("5"));
    insere(*f, QStringLiteral("SUCO"), QStringLiteral("2,5"));
    // Date and time come from two fields and must end up as one moment in the database.
    f->dtpData->setDate(kMomento.date());
    f->dtpHora->setTime(kMomento.time());
    QString visivel;
    respondeRecibo(&visivel);
    f->btConfirmar->click();
    EXPECT_EQ(modal_.pending(), 0) << "the receipt was shown";
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("PRODUTOS TRANSFERIDOS COM SUCESSO!")});
    // REF goes from 5 to 0 and SUCO from 3 to 3 - 2.5 = 0.5. Sector 2 held neither product before,
    // so its balances are just what arrived.
    EXPECT_DOUBLE_EQ(saldoDe(1, 1), 0.0);
    EXPECT_DOUBLE_EQ(saldoDe(1, 2), 5.0);
    EXPECT_DOUBLE_EQ(saldoDe(2, 1), 0.5);
    EXPECT_DOUBLE_EQ(saldoDe(2, 2), 2.5);
    // Each row posts an exit from sector 1 and then an entry into sector 2. Only the exit carries
    // the destination. The entry's is null and turned into 0 here, since concat_ws would otherwise
    // skip it and shift the columns.
    EXPECT_EQ(texto(QStringLiteral(
                  "select string_agg(concat_ws(':', id_material, tipo_movimento, quantidade, id_setor, "
                  "coalesce(id_setor_destino, 0), id_usuario, valor_custo, valor_venda), ',' order by id_movimento) "
                  "from movimentoestoque")),
              QStringLiteral("1:S:5:1:2:8:0:0,1:E:5:2:0:8:0:0,2:S:2.5:1:2:8:0:0,2:E:2.5:2:0:8:0:0"));
    // All four postings must share one time, because the history shows one line for each time.
    EXPECT_EQ(inteiro(QStringLiteral("select count(distinct data) from movimentoestoque")), 1);
    EXPECT_EQ(test::momento(QStringLiteral("select min(data) from movimentoestoque")), kMomento);
    EXPECT_EQ(texto(QStringLiteral("select mat_008 || '|' || mat_012 from materiais where mat_001 = 1")),
              QStringLiteral("6|4"));

    EXPECT_TRUE(visivel.contains(QStringLiteral("RESPONSÁVEL: GERENTE\nDATA: 04/03/2026 10:15\n")));
    // The heading fills the paper exactly: 4 + 34 + 10 = 48 columns. The preview gives plain \n
    // line ends, while the receipt itself uses \r\n.
    EXPECT_TRUE(visivel.contains(QStringLiteral("\nITEM") + QString(34, QLatin1Char(' ')) + QStringLiteral("QUANTIDADE\n")));
    EXPECT_TRUE(f->lista().isEmpty());
    EXPECT_TRUE(f->btNovo->isEnabled());
    EXPECT_FALSE(f->btInserir->isEnabled());
}

TEST_F(TransferenciaEstoque, AnEmptyListOrATimeOfMidnightIsRefused)
{
    auto f = abreNova();
    insere(*f, QStringLiteral("REF"), QStringLiteral("1"));
    // A time of 00:00 counts as not filled in, so a transfer at midnight sharp cannot be
    // confirmed.
    f->dtpHora->setTime(QTime(0, 0));
    f->btConfirmar->click();
    // Answers the question that ExcluirLinha asks, which is the second of the three prompts
    // counted below.
    prompt_->answer(PromptAnswer::Sim);
    f->ExcluirLinha(0);
    // The time is still midnight, yet the message is about the empty list, so the list is checked
    // before the time.
    f->btConfirmar->click();
    ASSERT_EQ(prompt_->calls().size(), 3);
    EXPECT_EQ(prompt_->calls()[0].text,
              QStringLiteral("O CAMPO HORARIO NÃO PODE SER VAZIO,POR FAVOR PREENCHA O HORÁRIO DA TRANSFERÊNCIA"));
    EXPECT_EQ(prompt_->calls()[0].icon, PromptIcon::Aviso);
    EXPECT_EQ(prompt_->calls()[2].text, QStringLiteral("NÃO EXISTE PRODUTOS A SEREM TRANSFERIDOS"));
    EXPECT_EQ(prompt_->calls()[2].title, QString());
    EXPECT_EQ(prompt_->calls()[2].icon, PromptIcon::Informacao);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from movimentoestoque")), 0);
    // A refused confirm must not show a receipt.
    EXPECT_TRUE(modal_.opened().isEmpty());
}

TEST_F(TransferenciaEstoque, ReceiptFollowsThePaperWidth)
{
    // The second description has 56 characters: more than a whole line of 48 columns, but within
    // the 69 left for it on a line of 80.
    const QList<LinhaTransferencia> lista{
        [] {
            auto l = linha(1, QStringLiteral("REFRIGERANTE"), 5);
            l.estoque_origem = QStringLiteral("ESTOQUE PRINCIPAL");
            l.estoque_destino = QStringLiteral("COZINHA");
            return l;
        }(),
        linha(2, QStringLiteral("SUCO DE UVA INTEGRAL DA SERRA GAUCHA EM GARRAFA DE VIDRO"), 12.5)};
    for (int colunas : {48, 80}) {
        const QString recibo = textoTransferencia(lista, 0, QStringLiteral("GERENTE"), kMomento, colunas);
        // The file is opened without text conversion, so its line ends are compared too and must
        // stay \r\n. If it cannot be opened, the failure prints the receipt.
        QFile golden(QStringLiteral(QVX_GOLDEN_DIR "/transferencia_%1.txt").arg(colunas));
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << recibo.toStdString();
        EXPECT_EQ(recibo, QString::fromUtf8(golden.readAll())) << recibo.toStdString();
    }
    const QStringList linhas = textoTransferencia(lista, 0, QString(), kMomento, 80).split(QStringLiteral("\r\n"));
    // 4 + 66 + 10 = 80 columns.
    EXPECT_EQ(linhas[8], QStringLiteral("ITEM") + QString(66, QLatin1Char(' ')) + QStringLiteral("QUANTIDADE"));
    // The item fits on one full line: 69 columns hold the description uncut and the last 11 are
    // left for the quantity.
    EXPECT_EQ(linhas[11].size(), 80);
    EXPECT_EQ(linhas[11].left(69).trimmed(), lista[1].descricao);
}

TEST_F(TransferenciaEstoque, HistoryShowsOneLinePerTimeWithItsItems)
{
    const QDateTime outra = kMomento.addSecs(3600);
    // Two items at one moment make one history line. The third transfer can take REF out of sector
    // 2 only because this one put 2 there.
    confirmaTransferencia({linha(1, QStringLiteral("REFRIGERANTE"), 2), linha(2, QStringLiteral("SUCO"), 1)}, 8, kMomento);
    confirmaTransferencia({linha(1, QStringLiteral("REFRIGERANTE"), 1, 1, 3)}, 7, outra);
    confirmaTransferencia({linha(1, QStringLiteral("REFRIGERANTE"), 1, 2, 3)}, 7, outra.addSecs(60));  // out of sector 2
    // The cost is raised after the transfers to tell the two possible values apart: 2 x 4.5 = 9,00
    // at today's cost, against 8,00 at the old one.
    execSql(QStringLiteral("update materiais set mat_012 = 4.5 where mat_001 = 1"));

    auto f = abre();
    f->pcTransferencia->setCurrentIndex(1);
    f->btPesquisarHistorico->click();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("SETOR NÃO INFORMADO!")});
    f->cbSetorHistorico->setCurrentIndex(f->cbSetorHistorico->findText(QStringLiteral("ESTOQUE PRINCIPAL")));
    f->dtpDataHistorico->setDate(kMomento.date());
    f->btPesquisarHistorico->click();
    // The day had three transfers, but the one out of sector 2 is left out because the search goes
    // by the origin sector.
    ASSERT_EQ(f->gdHistorico->rowCount(), 2);
    const auto linhaHistorico = [&](int i) {
        QStringList l;
        for (int c = 0; c < 5; ++c)
            l << f->gdHistorico->item(i, c)->text();
        return l.join(QLatin1Char('|'));
    };
    EXPECT_EQ(linhaHistorico(0), QStringLiteral("04/03/2026|10:15:30|ESTOQUE PRINCIPAL|COZINHA|GERENTE"));
    EXPECT_EQ(linhaHistorico(1), QStringLiteral("04/03/2026|11:15:30|ESTOQUE PRINCIPAL|BAR|CAIXA"));
    // The items belong to the first history line, which has two products; the second has only one.
    ASSERT_EQ(f->gdHistoricoItens->rowCount(), 2);
    EXPECT_EQ(f->gdHistoricoItens->item(0, 0)->text() + "|" + f->gdHistoricoItens->item(0, 2)->text() + "|" +
                  f->gdHistoricoItens->item(0, 3)->text(),
              QStringLiteral("REF|2,000|9,00"))
        << "at the product's current cost";

    f->dtpDataHistorico->setDate(kMomento.date().addDays(1));
    f->btPesquisarHistorico->click();
    EXPECT_EQ(f->gdHistorico->rowCount(), 0);
    f->rbIngredientesHistorico->setChecked(true);
    // The date goes back to the day with transfers, so only the choice of ingredients can explain
    // the empty result.
    f->dtpDataHistorico->setDate(kMomento.date());
    f->btPesquisarHistorico->click();
    EXPECT_EQ(f->gdHistorico->rowCount(), 0) << "the ingredients' transfers only";
}

TEST_F(TransferenciaEstoque, AFailurePostsNothingKeepsTheListAndARetryPostsOnce)
{
    auto f = abreNova();
    insere(*f, QStringLiteral("REF"), QStringLiteral("2"));
    insere(*f, QStringLiteral("SUCO"), QStringLiteral("1"));
    // The entry of SUCO is the last of four postings, so three have already been made when the
    // error comes and all of them must be undone.
    falhaMovimentoQuando(QStringLiteral("new.id_material = 2 and new.tipo_movimento = 'E'"));
    f->btConfirmar->click();
    semFalha();
    ASSERT_EQ(prompt_->calls().size(), 1);
    EXPECT_EQ(prompt_->calls()[0].icon, PromptIcon::Erro);
    EXPECT_TRUE(prompt_->texts()[0].contains(QStringLiteral("disco cheio"))) << prompt_->texts()[0].toStdString();
    EXPECT_TRUE(modal_.opened().isEmpty()) << "no receipt before the commit";
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from movimentoestoque")), 0);
    EXPECT_DOUBLE_EQ(saldoDe(1, 1), 5.0);
    // The rows stay in the list and the confirm stays enabled, so the user can simply try again.
    EXPECT_EQ(f->lista().size(), 2);
    EXPECT_TRUE(f->btConfirmar->isEnabled());

    // Queued only now, because the failed confirm was not to open a receipt.
    respondeRecibo();
    f->btConfirmar->click();
    // Two rows with two postings each make four, with nothing left over from the failed try. REF
    // is then at 5 - 2 = 3 in the origin.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from movimentoestoque")), 4);
    EXPECT_DOUBLE_EQ(saldoDe(1, 1), 3.0);
    EXPECT_DOUBLE_EQ(saldoDe(1, 2), 2.0);
}

TEST_F(TransferenciaEstoque, CancelAsksBeforeDiscardingTheList)
{
    auto f = abreNova();
    insere(*f, QStringLiteral("REF"), QStringLiteral("1"));
    // Answering No keeps the rows but still ends the entry, so Novo has to be pressed again before
    // going on.
    prompt_->answer(PromptAnswer::Nao);
    f->btCancelar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("DESEJA DESCARTAR A TRANSFERÊNCIA DOS ITENS SELECIONADOS?")});
    EXPECT_EQ(prompt_->calls()[0].title, QStringLiteral("ATENÇÃO"));
    EXPECT_EQ(f->lista().size(), 1) << "kept for the next Novo";
    EXPECT_TRUE(f->btNovo->isEnabled());
    f->btNovo->click();
    prompt_->answer(PromptAnswer::Sim);
    f->btCancelar->click();
    EXPECT_TRUE(f->lista().isEmpty());
    EXPECT_TRUE(f->rbProdutos->isChecked());
}

TEST_F(TransferenciaEstoque, TwoTerminalsMovingTheLastUnitsMakeOneTransfer)
{
    // Both terminals ask for all 5 units of REF, so only one of them can succeed.
    const QList<LinhaTransferencia> lista{linha(1, QStringLiteral("REFRIGERANTE"), 5)};
    // this terminal has posted and not yet committed when the other confirms
    db::Connection este;
    este.open(test::testDatabaseSettings());
    // The transaction is opened out here, so what confirmaTransferencia posts stays uncommitted,
    // and its lock held, until the commit further down.
    auto transacao = std::make_unique<db::Transaction>(este);
    confirmaTransferencia(lista, 7, kMomento, este);
    // Stays empty if the other terminal is not refused, which the test tells apart from a refusal
    // with any text.
    std::optional<QString> recusa;
    // The second terminal needs its own thread and connection: it stops at the first one's lock,
    // and on this thread the commit that frees it would never be reached.
    std::thread outroTerminal([&] {
        db::Connection outro;
        outro.open(test::testDatabaseSettings());
        try {
            confirmaTransferencia(lista, 7, kMomento.addSecs(1), outro);
        } catch (const TransferenciaRecusada& e) {
            recusa = e.mensagem();
        }
    });
    // the other terminal waits on this one's lock before this one commits
    EXPECT_TRUE(test::sessoesEsperandoTrava(1, este)) << "o outro terminal não chegou a esperar por este";
    // Committing before the other is seen waiting would let it simply read a balance of 0, and the
    // wait would go untested. The check above does not stop the test, because leaving with the
    // thread not joined would end the process.
    transacao->commit();
    // The refusal is written by the other thread, so it may be read only after this join.
    outroTerminal.join();
    ASSERT_TRUE(recusa.has_value());
    // The product's description follows on a second line, so the user can see which row was
    // refused.
    EXPECT_EQ(*recusa, QStringLiteral("A QUANTIDADE A SER TRANSFERIDA É MAIOR QUE O ESTOQUE ATUAL DO PRODUTO!\r\nREFRIGERANTE"));
    // One transfer makes two postings: the exit and the entry. The refused one added nothing.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from movimentoestoque")), 2);
    EXPECT_DOUBLE_EQ(saldoDe(1, 1), 0.0);
    EXPECT_DOUBLE_EQ(saldoDe(1, 2), 5.0);
}

}  // namespace
}  // namespace qvx::cadastros
