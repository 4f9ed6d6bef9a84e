/*
 * Hands out two CF-e extract printers, one for a POS printer and one for pages, created on first
 * use and reused afterwards. Each call sets the options again on the same object, so a reference
 * from an earlier call sees the new settings and is valid while this object lives.
 */
#include "fiscal/printouts/extratos_cfe.h"

namespace qvx::printouts {
namespace {

void aplica(TQvxSATExtratoClass& extrato, const issuing::OpcoesExtratoCFe& opcoes)
{
    extrato.ImprimeQRCode = opcoes.ImprimeQRCode;
    extrato.MsgAppQRCode = opcoes.MsgAppQRCode;
}

}  // namespace

TQvxSATExtrato& ExtratosCFeImpressos::ExtratoPOS(TQvxPosPrinter& impressora, const issuing::OpcoesExtratoCFe& opcoes)
{
    if (!pos_)
        pos_ = std::make_unique<TQvxSATExtratoESCPOS>();
    pos_->SetPosPrinter(&impressora);
    aplica(*pos_, opcoes);
    pos_->ImprimeEmUmaLinha = opcoes.ImprimeEmUmaLinha;
    pos_->Enviar = opcoes.EnviarPOS;
    return *pos_;
}

TQvxSATExtrato& ExtratosCFeImpressos::ExtratoPagina(const issuing::OpcoesExtratoCFe& opcoes)
{
    if (!pagina_)
        pagina_ = std::make_unique<TQvxSATExtratoFortes>();
    aplica(*pagina_, opcoes);
    pagina_->LarguraBobina = opcoes.LarguraBobina;
    pagina_->Filtro = opcoes.GerarPDF ? fiPDF : fiNenhum;
    return *pagina_;
}

}  // namespace qvx::printouts
