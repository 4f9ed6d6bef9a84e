// A point of sale that died inside a sale's closing (its NFC-e maybe at the authority) holds
// no cash session: "Fechar caixa" on another terminal names the sale and its terminal and, on
// the cashier's word, finishes or undoes that closing through the point of sale's own
// recovery; an undone closing took its cash line out of the list the count was made on, so
// the list is loaded again and the next confirmation closes the session.

#include <QLineEdit>

#include "sales/caixa/frm_caixa_abertura_fechamento.h"
#include "sales/fechamento/fechamento_fixture.h"
#include "sales/fechamento/gravacao_fechamento.h"
#include "sales/seletores/rota_fiscal.h"
#include "shell/situacoes.h"
#include "support/emissor_falso.h"

namespace qvx::fechamento::test {
namespace {

using qvx::test::texto;

class CaixaVendaPendente : public FechamentoFixture {
protected:
    void SetUp() override
    {
        FechamentoFixture::SetUp();
        RecProj.iCupomNotaFiscal = kModoComDocumentoFiscal;
        qvx::test::execSql(QStringLiteral("update usuarios set b_acesso_abertura_caixa = true, b_acesso_caixa = true, "
                                          "  b_acesso_mov_caixa = true where usu_001 = 7"));
        qvx::test::papelUsuarioLogado(RecProj.isUsuarioMaster, true);
    }

    // closings | cash lines | sale state
    static QString rastro(int venda)
    {
        return texto("select concat_ws('|', (select count(*) from encerravenda where ven_001 = :v),"
                     " (select count(*) from caixaitem where id_venda = :v), (select sit_001 from venda where ven_001 = :v))",
                     {{"v", venda}});
    }
    static int situacaoCaixa() { return qvx::test::inteiro(QStringLiteral("select id_situacao from caixa where id_caixa = 1")); }

    // "Fechar caixa" confirmed on this terminal; its Tag.
    int fechaCaixa()
    {
        auto f = caixa::TfrmCaixaAberturaFechamento::Cria(nullptr, QStringLiteral("F"));
        EXPECT_TRUE(f) << prompt_->texts().join(QLatin1Char('|')).toStdString();
        if (!f)
            return -1;
        f->btConfirmaClick();
        return f->Tag;
    }
    // What the cashier was told about the sales (the printer's settings aside).
    QStringList ditos()
    {
        QStringList t = prompt_->texts();
        t.removeAll(QStringLiteral("O caminho da impressora do caixa não está definido!"));
        return t;
    }

    RegistroEmissor emissor_;
    EmissorRegistrado registrado_{kRotaNfce, emissor_};
};

QString pergunta(int venda)
{
    return QStringLiteral("A venda %1, do terminal PDV02, tem o fechamento gravado neste caixa e não concluído; o "
                          "documento fiscal dela pode estar na SEFAZ.\r\n\r\nDeseja retomar agora o fechamento desta "
                          "venda? Ele será concluído se o documento fiscal existir, ou desfeito se não existir.")
        .arg(venda);
}

TEST_F(CaixaVendaPendente, TheCashClosingNamesTheSaleAndFinishesOrUndoesItsClosing)
{
    // the point of sale sent the NFC-e and died before the answer
    const int enviada = novaVenda(TipoVenda::Pdv, {{4, 1, 100}});
    // the point of sale died after recording the closing, before sending anything
    const int gravada = novaVenda(TipoVenda::Pdv, {{1, 2, 21.15}});
    qvx::test::execSql(QStringLiteral("update venda set terminal_abertura = 'PDV02'"));
    emissor_.resposta = RegistroEmissor::Resposta::SemResposta;
    {
        auto pdv = abre(enviada);
        pagamento(*pdv, 0, kDinheiro, 100);
        pdv->Confirma();
    }
    ASSERT_EQ(emissor_.estados.value(enviada), EstadoEmissao::Pendente);
    DadosFechamento d;
    d.id_venda = gravada;
    d.nro_venda = gravada;
    d.id_caixa = 1;
    d.rota = kRotaNfce;
    d.valor_venda = 42.30;
    d.linhas[0] = {kDinheiro, 42.30, true, false};
    GravaFechamento(d);
    ASSERT_EQ(rastro(enviada), "1|1|0");
    ASSERT_EQ(rastro(gravada), "1|1|0");
    prompt_->clear();

    // the cashier declines: nothing changes, the session stays open
    prompt_->answer(PromptAnswer::Nao);
    EXPECT_EQ(fechaCaixa(), 0);
    EXPECT_EQ(ditos(), QStringList{pergunta(enviada)});
    EXPECT_EQ(situacaoCaixa(), situacao::kAtivo);
    EXPECT_EQ(rastro(enviada), "1|1|0");

    // the authority answers now: the first is finished on its one document, the second undone
    prompt_->clear();
    emissor_.resposta = RegistroEmissor::Resposta::Autoriza;
    prompt_->answer(PromptAnswer::Sim);
    prompt_->answer(PromptAnswer::Sim);
    modal_.answer([](QDialog&) { return int(QDialog::Rejected); });  // the closed session's printout, previewed
    EXPECT_EQ(fechaCaixa(), 0) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    const QStringList t = ditos();
    ASSERT_EQ(t.size(), 5) << t.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(t[4], caixa::MovimentosAlteradosNoFechamento().texto());
    EXPECT_EQ(situacaoCaixa(), situacao::kAtivo) << "not closed on the list that held the undone line";
    prompt_->clear();
    EXPECT_EQ(fechaCaixa(), 1) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(t[0], pergunta(enviada));
    EXPECT_EQ(t[1], QStringLiteral("O fechamento da venda %1 foi concluído.").arg(enviada));
    EXPECT_EQ(t[2], pergunta(gravada));
    EXPECT_EQ(t[3], QStringLiteral("O fechamento da venda %1 foi desfeito: a venda voltou a ficar em aberto.").arg(gravada));
    EXPECT_EQ(rastro(enviada), "1|1|1") << "closed on its document";
    EXPECT_EQ(emissor_.documentos, 1) << "the document sent once, never again under another key";
    EXPECT_EQ(rastro(gravada), "0|0|0") << "its closing and its cash line gone, the sale open";
    EXPECT_EQ(situacaoCaixa(), situacao::kFechado);
}

}  // namespace
}  // namespace qvx::fechamento::test
