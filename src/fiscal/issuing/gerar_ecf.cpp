#include "fiscal/issuing/gerar_ecf.h"

#include "sales/ecf/configuracao_ecf_terminal.h"
#include "shell/funcao_db.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx::issuing {

GerarECF::GerarECF() : FQvxECF(ecf::NovoECF()), FQvxTef(ecf::NovoTEFD())
{
    ecf::ConfiguraECFTerminal(*FQvxECF);
    ecf::ConfiguraLinhaECFTerminal(*FQvxECF);
    FQvxECF->BloqueiaMouseTeclado = false;
    FQvxECF.forma_pag_duas_casas = LerBooleanConfig(QStringLiteral("CKECFINDICEFORMAPAGDUASCASAS"),
                                                    settings::caminhoConfiguracaoTerminal(), false);
    ecf::ConfiguraTEFTerminal(*FQvxTef);
    FQvxTef.tipo_tef = ecf::GerenciadorTEFTerminal();
    FQvxECF->Ativar();
}

GerarECF::~GerarECF()
{
    if (FQvxECF->Ativo())
        FQvxECF->Desativar();
}

bool GerarECF::Cancelar(int venda, int empresa)
{
    id_venda = venda;
    id_empresa = empresa;
    int cupom = 0;
    BuscaCampo(cupom, QStringLiteral("select numero_cupom from venda where ven_001 = :venda and emp_001 = :empresa"),
               {}, false, {{QStringLiteral("venda"), venda}, {QStringLiteral("empresa"), empresa}});
    int cooAtual = 0;
    try {
        cooAtual = FQvxECF->NumCupom().trimmed().toInt();
    } catch (const std::exception&) {
        cooAtual = 0;
    }
    if (cupom == 0 || cupom != cooAtual) {
        mensagem = QStringLiteral(
            "Não é possível cancelar pois o ECF permite apenas o cancelamento do último cupom emitido, porém, esta "
            "venda não foi o último movimento no ECF.");
        return false;
    }
    FQvxECF->CancelaCupom();
    ExecutaComandoSQL(QStringLiteral("update venda set ven_034 = :coo where ven_001 = :venda and emp_001 = :empresa"),
                      Params{{QStringLiteral("coo"), QString::number(cooAtual)},
                             {QStringLiteral("venda"), venda},
                             {QStringLiteral("empresa"), empresa}});
    return true;
}

}  // namespace qvx::issuing
