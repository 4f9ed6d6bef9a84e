// A point-of-sale closing whose NFC-e was sent and whose answer was lost, confirmed again
// while the authority is down with the offline issue enabled, in a state that refuses offline
// NFC-e: no offline question and no offline call, the sale waits with its message; once the
// authority answers the closing ends on the one document sent. (Where the state admits it, the
// waiting sale may go offline under its own number: the NFC-e closings' own tests.)

#include "sales/fechamento/fechamento_fixture.h"
#include "sales/seletores/rota_fiscal.h"
#include "support/emissor_falso.h"

namespace qvx::fechamento::test {
namespace {

using qvx::test::texto;

class NFCePendentePdv : public FechamentoFixture {
protected:
    void SetUp() override
    {
        FechamentoFixture::SetUp();
        RecProj.iCupomNotaFiscal = kModoComDocumentoFiscal;
    }

    static QString rastro(int venda)
    {
        return texto("select concat_ws('|', (select count(*) from encerravenda where ven_001 = :v),"
                     " (select count(*) from caixaitem where id_venda = :v), (select sit_001 from venda where ven_001 = :v))",
                     {{"v", venda}});
    }

    RegistroEmissor emissor_;
    EmissorRegistrado registrado_{kRotaNfce, emissor_};
};

TEST_F(NFCePendentePdv, APendingDocumentIsNeverIssuedOfflineWhereTheStateRefusesItAndTheSaleWaitsForItsAnswer)
{
    struct Caso {
        const char* nome;
        bool sugerir, sempreContingencia;
    };
    for (const Caso& c : {Caso{"contingência sugerida", true, false}, Caso{"sempre em contingência", false, true}}) {
        SCOPED_TRACE(c.nome);
        configura("CKNFCESUGERIRCONTINGENCIA", false);
        configura("CKNFCEEMITIREMCONTINGENCIA", false);
        emissor_ = RegistroEmissor{};
        emissor_.admiteOffline = false;
        const int venda = novaVenda(TipoVenda::Pdv, {{4, 1, 100}});
        emissor_.resposta = RegistroEmissor::Resposta::SemResposta;
        auto f = abre(venda);
        pagamento(*f, 0, kDinheiro, 100);
        f->Confirma();
        ASSERT_EQ(emissor_.estados.value(venda), EstadoEmissao::Pendente);
        EXPECT_EQ(rastro(venda), "1|1|0");

        // the authority down, the offline issue enabled
        configura("CKNFCESUGERIRCONTINGENCIA", c.sugerir);
        configura("CKNFCEEMITIREMCONTINGENCIA", c.sempreContingencia);
        emissor_.resposta = RegistroEmissor::Resposta::Lanca;
        prompt_->clear();  // an offline question would be unscripted
        auto g = abre(venda);
        pagamento(*g, 0, kDinheiro, 100);
        g->Confirma();
        EXPECT_EQ(prompt_->texts(),
                  QStringList{"A NFC-e desta venda foi enviada e aguarda a resposta da SEFAZ; tente novamente."});
        EXPECT_EQ(g->Tag(), 0);
        EXPECT_TRUE(g->btConfirma->isEnabled());
        EXPECT_EQ(emissor_.estados.value(venda), EstadoEmissao::Pendente);
        EXPECT_EQ(rastro(venda), "1|1|0");

        emissor_.resposta = RegistroEmissor::Resposta::Autoriza;
        prompt_->clear();
        g->Confirma();
        EXPECT_EQ(prompt_->texts(), QStringList{});
        EXPECT_EQ(g->Tag(), 1);
        EXPECT_EQ(rastro(venda), "1|1|1");
        EXPECT_EQ(emissor_.documentos, 1);
        EXPECT_EQ(emissor_.contingencias, (QList<bool>{false, false, false}));
        EXPECT_EQ(emissor_.estados.value(venda), EstadoEmissao::Autorizada);
    }
}

}  // namespace
}  // namespace qvx::fechamento::test
