/*
 * Loads the terminal's SAT settings into process-wide variables and hands a SAT component its
 * model. iniciarModulo calls lerDadosConfig once per process; that sets the base paths, reads the
 * settings, picks the model and ends in criarDiretoriosBase. The order counts, because the steps
 * build on globals written before them: the settings file is found through PATH_EXE, and the
 * folders depend on the model. DefineModeloSAT reads the Integrador globals, so the settings must
 * be loaded before it is called for the MF-e.
 */
#include "fiscal/issuing/const_sat.h"

#include <QFileInfo>

#include "fiscal/sat/qvx_integrador.h"
#include "fiscal/sat/qvx_sat.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "shell/settings/config_routines.h"
#include "shell/ufuncoes.h"

namespace qvx::const_sat {
namespace {

QString comBarra(const QString& pasta) { return FormatarCaminhoDir(pasta); }

void definePastasBase()
{
    PATH_EXE = comBarra(environment::baseFolder());
    NOME_ARQ_INI = PATH_EXE + QStringLiteral("CONF/CONFIGURACAO.XML");
    PATH_LOG_QVX = comBarra(PATH_EXE + QStringLiteral("Log/LogQvx"));
}

}  // namespace

void lerDadosConfig()
{
    definePastasBase();
    if (!QFileInfo::exists(NOME_ARQ_INI)) {
        avisar(QStringLiteral("Arquivo de configuração não encontrado!"));
        return;
    }
    const auto texto = [](const char* chave, const QString& padrao = {}) {
        return LerStringConfig(QString::fromLatin1(chave), NOME_ARQ_INI, padrao);
    };
    const auto inteiro = [](const char* chave, int padrao = 0) {
        return LerIntegerConfig(QString::fromLatin1(chave), NOME_ARQ_INI, padrao);
    };
    CNPJ_SOFTHOUSE = texto("EDSWHCNPJ");
    NOME_DLL = texto("EDCAMINHODLLSAT");
    TIPOINTERFACE = inteiro("RGSATREDETIPOINTER");
    TIPOLAN = inteiro("RGSATREDETIPOLAN");
    SSID = texto("EDSATREDESSID");
    SEG = inteiro("CBSATREDESEG");
    CODIGO = texto("EDSATREDECODIGO");
    LANIP = texto("EDSATREDEIP");
    LANMASK = texto("EDSATREDEMASK");
    LANGW = texto("EDSATREDEGW");
    LANDNS1 = texto("EDSATREDEDNS1");
    LANDNS2 = texto("EDSATREDEDNS2");
    USUARIO = texto("EDSATREDEUSUARIO");
    SENHA = texto("EDSATREDESENHA");
    PROXY = inteiro("CBSATREDEPROXY");
    PROXY_IP = texto("EDSATREDEPROXYIP");
    PROXY_PORTA = inteiro("EDSATREDEPROXYPORTA");
    PROXY_USER = texto("EDSATREDEPROXYUSER");
    PROXY_SENHA = texto("EDSATREDEPROXYSENHA");
    VERSAO_LAYOUT = texto("EDSATVERSAOLAYOUT");
    CODIGO_ATIVACAO_SAT = texto("EDSATCODATIVACAO");
    ASSINATURA_AC_SAT = texto("EDASSSWH");
    // Only 1 selects the MF-e; the default 0 and other numbers select satDinamico_stdcall.
    const bool mfe = inteiro("RGTIPOSISSAT") == 1;
    MODELO_SAT = mfe ? mfe_Integrador_XML : satDinamico_stdcall;
    MFE_INTEGRADOR_INPUT = texto("EDMFEINPUT", PATH_EXE + QStringLiteral("Integrador/Input/"));
    MFE_INTEGRADOR_OUTPUT = texto("EDMFEOUTPUT", PATH_EXE + QStringLiteral("Integrador/Output/"));
    MFE_TIMEOUT = inteiro("EDMFETIMEOUT", 30);

    PATH_CFE_VENDA = PATH_EXE + (mfe ? QStringLiteral("MFE/MFEVenda") : QStringLiteral("CFeVenda"));
    PATH_CFE_CANC = PATH_EXE + (mfe ? QStringLiteral("MFE/MFECancelamento") : QStringLiteral("CFeCanc"));
    PATH_LOG = PATH_EXE + (mfe ? QStringLiteral("Log/MFE") : QStringLiteral("Log/SAT"));
    criarDiretoriosBase();
}

bool criarDiretoriosBase()
{
    bool criados = true;
    try {
        // The first folder that throws ends the loop, so those after it in the list are not tried
        // in this call.
        for (const QString* pasta : {&PATH_LOG, &PATH_CFE_VENDA, &PATH_CFE_CANC, &PATH_LOG_QVX})
            criarDiretorio(*pasta);
    } catch (const std::exception& e) {
        avisar(QString::fromUtf8(e.what()));
        criados = false;
    }
    // Outside the try, so the paths get their final slash even after a failure; the pointers let
    // the loop rewrite the globals themselves.
    for (QString* pasta : {&PATH_LOG, &PATH_CFE_VENDA, &PATH_CFE_CANC, &PATH_LOG_QVX})
        *pasta = comBarra(*pasta);
    return criados;
}

void iniciarModulo()
{
    static bool iniciado = false;
    if (iniciado)
        return;
    // Set before loading, so a start that found no settings file is not repeated by later calls.
    iniciado = true;
    NUM_SERIE_EQUIP.clear();
    lerDadosConfig();
}

void DefineModeloSAT(TQvxSAT& sat, TQvxSATModelo modelo, std::unique_ptr<TQvxIntegrador>& integrador)
{
    if (modelo != mfe_Integrador_XML) {
        sat.SetModelo(modelo);
        // The component lets go of the exchange before reset destroys it; the other order would
        // leave it with a dangling pointer.
        sat.SetIntegrador(nullptr);
        integrador.reset();
        return;
    }
    // the MF-e driver holds the exchange it was made with: it goes before the exchange does
    sat.SetModelo(satNenhum);
    auto novo = std::make_unique<TQvxIntegrador>();
    novo->SetPastaInput(MFE_INTEGRADOR_INPUT.toStdString());
    novo->SetPastaOutput(MFE_INTEGRADOR_OUTPUT.toStdString());
    novo->SetTimeout(MFE_TIMEOUT);
    sat.SetIntegrador(novo.get());
    sat.SetModelo(mfe_Integrador_XML);
    // The old exchange is destroyed only here, when the component already points to the new one.
    integrador = std::move(novo);
}

}  // namespace qvx::const_sat
