/*
 * Gathers the program's start-up wiring into one function, which main calls once, after the
 * application object exists and before iniciarPrograma. It passes what ScreenRegistry::instance()
 * returns to library after library, so that each can add its own entries; a few of the calls take
 * no registry. It ends by giving the fiscal issuing code the factories that build its printouts.
 */
#include "app/telas.h"

#include "backoffice/relatorios/relatorio_cfe_emitidos.h"
#include "backoffice/telas_backoffice.h"
#include "fiscal/issuing/acoes_fiscais.h"
#include "fiscal/issuing/emissor_ecf.h"
#include "fiscal/issuing/frm_envio_cfe.h"
#include "fiscal/issuing/gerador_sat.h"
#include "fiscal/issuing/gerar_nfce.h"
#include "fiscal/issuing/telas_consulta_fiscal.h"
#include "fiscal/printouts/extratos_cfe.h"
#include "fiscal/printouts/qvx_danfce_fortes.h"
#include "registers/telas_registros.h"
#include "restaurant/servicos.h"
#include "restaurant/telas_restaurante.h"
#include "sales/balcao/telas_balcao.h"
#include "sales/caixa/telas_caixa.h"
#include "sales/devolucoes/telas_devolucoes.h"
#include "sales/ecf/telas_ecf.h"
#include "sales/fechamento/telas_fechamento.h"
#include "sales/orcamentos/telas_orcamentos.h"
#include "sales/pdv/telas_pdv.h"
#include "sales/reimpressao/telas_reimpressao.h"
#include "shell/configuracao/frm_configuracao.h"
#include "shell/exportacao/acoes_exportacao.h"
#include "shell/login/servicos_login.h"
#include "shell/screens/screen_registry.h"
#include "shell/users/frm_cons_usuarios.h"

namespace qvx {

void registrarTelas()
{
    // Each library that builds screens adds its registration call here; the ribbon's other
    // commands tell the user that their screen is not available.
    registrarServicosLogin();
    registrarTelasUsuarios(ScreenRegistry::instance());
    cadastros::registrarTelas(ScreenRegistry::instance());
    registrarAcoesExportacao(ScreenRegistry::instance());
    configuracao::registrarTelasConfiguracao(ScreenRegistry::instance());
    issuing::instalaAcoesFiscaisConfiguracao();
    orcamentos::registrarTelas(ScreenRegistry::instance());
    devolucoes::registrarTelas(ScreenRegistry::instance());
    caixa::registrarTelas(ScreenRegistry::instance());
    pdv::registrarTelas(ScreenRegistry::instance());
    balcao::registrarTelas(ScreenRegistry::instance());
    fechamento::registrarTelas(ScreenRegistry::instance());
    reimpressao::registrarTelas(ScreenRegistry::instance());
    ecf::registrarTelas(ScreenRegistry::instance());
    restaurante::registrarServicos();
    restaurante::registrarTelas(ScreenRegistry::instance());
    issuing::registrarTelaConsultaFiscal(ScreenRegistry::instance());
    issuing::registrarTelaEnvioCFe(ScreenRegistry::instance());
    backoffice::registrarRelatoriosCFe();
    backoffice::registrarTelas(ScreenRegistry::instance());

    // The fiscal issuers of the closings, each with the printouts it hands its documents to.
    issuing::RegistraEmissaoNFCe([] {
        // The factory builds a new printout at each call and hands its ownership over through the
        // unique_ptr. It captures nothing, so it stays valid after this function has returned.
        auto danfce = std::make_unique<TQvxNFeDANFCeFortes>();
        // Set while the pointer still has its concrete type, so that each printout leaves the
        // factory with the same width.
        danfce->LarguraBobina = 280;
        return danfce;
    });
    // Nothing to set here, so the object is returned as soon as it is made; again each call gives
    // a separate one.
    issuing::RegistraEmissaoCFe([] { return std::make_unique<printouts::ExtratosCFeImpressos>(); });
    issuing::RegistraEmissorECF();
}

}  // namespace qvx
