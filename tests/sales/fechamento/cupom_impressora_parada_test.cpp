// The point of sale's closing at a cash printer that takes no byte: the sale is closed and the
// window goes on while the printer holds the printing thread; once its bound is reached the
// receipt is named with the password ticket that waited behind it.
#include <QCheckBox>

#include "platform/scope_guard.h"
#include "sales/fechamento/fechamento_fixture.h"
#include "sales/fechamento/impressora_caixa_falsa.h"
#include "support/impressoes_ao_lado.h"
#include "support/porta_calada.h"

namespace qvx::fechamento::test {
namespace {

class CupomImpressoraParada : public FechamentoFixture {};

TEST_F(CupomImpressoraParada, TheClosingEndsWhileTheStoppedPrinterHoldsItsOwnThread)
{
    configura("CKUTILIZAPAINELSENHABALCAO", true);
    impressoraCaixaFalsa();
    const auto estado = qvx::test::usaPortaCalada(QvxPosPrinter1(), qvx::test::PortaCalada::Onde::NaoRecebe);
    const ScopeExit volta([] {
        QvxPosPrinter1().SetFabricaPorta({});
        QvxPosPrinter1().Desativar();
    });
    const int venda = novaVenda(TipoVenda::Balcao, {{1, 1, 21.15}}, 1);
    const int numero = qvx::test::inteiro("select ven_029 from venda where ven_001 = :v", {{"v", venda}});
    auto f = abre(venda);
    f->ckImprimirCupom->setChecked(true);
    pagamento(*f, 0, kDinheiro, 21.15);
    f->Confirma();
    ASSERT_EQ(f->Tag(), 1) << "closed without waiting for the printer";

    ASSERT_TRUE(estado->aguardaSegurar()) << "the receipt reached the printer";
    {
        std::lock_guard l(estado->mutex);
        EXPECT_NE(*estado->thread, std::this_thread::get_id()) << "the printer holds the printing thread";
    }
    EXPECT_EQ(prompt_->texts(), QStringList{});
    estado->libera();
    ASSERT_TRUE(AguardaImpressoesAoLado());
    const QStringList m = prompt_->texts();
    ASSERT_EQ(m.size(), 1) << m.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Erro ao imprimir! Detalhes:"))) << m[0].toStdString();
    EXPECT_TRUE(m[0].contains(QStringLiteral("não recebeu os dados"))) << m[0].toStdString();
    // the receipt named with what the reprint screen lists its sale by (its code and its receipt
    // number) beside the counter's number the password shows
    const int cupom = qvx::test::inteiro("select numero_cupom from venda where ven_001 = :v", {{"v", venda}});
    EXPECT_TRUE(m[0].contains(QStringLiteral("Não impresso na impressora CAIXA: Cupom da venda %1 (Cód. Venda %2, Nº Cupom %3).")
                                  .arg(numero)
                                  .arg(venda)
                                  .arg(cupom)))
        << m[0].toStdString();
    EXPECT_TRUE(m[0].contains(
        QStringLiteral("Também não impressos, pois aguardavam esta impressora: Senha da venda %1.").arg(numero)))
        << m[0].toStdString();
    EXPECT_EQ(qvx::test::inteiro("select count(*) from encerravenda where ven_001 = :v", {{"v", venda}}), 1);
}

}  // namespace
}  // namespace qvx::fechamento::test
