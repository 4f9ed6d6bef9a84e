/*
 * Ends a counter sale, either on request or because the screen is closing. Both ways go through
 * cancelaVendaAtual, which picks deletion or authorised cancellation by whether item rows exist.
 * Its result decides whether the closing goes on, so it must be false whenever the sale still
 * stands.
 */
#include "sales/balcao/tela_venda_balcao.h"

#include <utility>

#include "platform/prompt.h"
#include "sales/tela_venda/passos_venda.h"
#include "sales/venda.h"
#include "shell/db/connection.h"
#include "shell/postings/cancela_venda.h"
#include "shell/rec_proj.h"

namespace qvx::balcao {

TelaVendaBalcao::TelaVendaBalcao(QWidget* owner, const char* nome, const QString& titulo,
                                 const tela_venda::ConfigTelaVenda& config, CancelamentoBalcao cancelamento)
    : TelaVenda(owner, nome, titulo, config),
      exigeSenhaCancelamento_(config.exigeSenhaCancelamentoVenda), cancelamento_(std::move(cancelamento))
{
}

bool TelaVendaBalcao::possuiLinhasItem() const
{
    return db::mainConnection()
               .exec(QStringLiteral("select 1 from vendaitem where ven_001 = :venda and emp_001 = :emp limit 1"),
                     {{QStringLiteral("venda"), id_venda_}, {QStringLiteral("emp"), RecProj.iEmp}})
               .rowCount() > 0;
}

bool TelaVendaBalcao::cancelaVendaAtual()
{
    if (!possuiLinhasItem()) {
        // With no items there is nothing to authorise or justify, so neither the right nor a
        // reason is asked for.
        ExcluiVendaSemItens(id_venda_);
        informar(QStringLiteral("Venda cancelada com sucesso!"));
        fechaVenda();
        return true;
    }
    int usuario = 0;
    if (!tela_venda::AutorizaCancelamentoVenda(this, exigeSenhaCancelamento_, cancelamento_.permissao, usuario))
        return false;
    if (!CancelaVenda(id_venda_, usuario, cancelamento_.justificativa, true, true, true))
        return false;
    // The old sale leaves the screen before NovoRegistro puts another there.
    fechaVenda();
    NovoRegistro();
    return true;
}

void TelaVendaBalcao::CancelarVenda()
{
    if (id_venda_ == 0)
        return;
    cancelaVendaAtual();
}

void TelaVendaBalcao::done(int result)
{
    if (id_venda_ > 0) {
        // The deletion doubles as the test: false means the sale was kept, and only then is the
        // question asked.
        if (ExcluiVendaSemItens(id_venda_)) {
            fechaVenda();
        } else {
            if (!perguntarSimNao(QStringLiteral("A venda atual está em aberto, gostaria de cancelar?")))
                return;
            // Kept before the attempt, so that a refusal puts this same sale back on the screen.
            const int venda = id_venda_;
            if (!cancelaVendaAtual()) {
                abreVenda(venda);
                return;
            }
        }
    }
    QDialog::done(result);
}

}  // namespace qvx::balcao
