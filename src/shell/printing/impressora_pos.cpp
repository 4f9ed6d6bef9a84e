/*
 * Loads a place's profile into a printer component, builds receipt text for that place and opens
 * the cash drawer. Loading goes through CarregaImpressoraPOS, which returns a failure as text;
 * ConfiguraImpressoraPOS adds the message box. Receipt text is made on the calling thread, then
 * shown in the preview or handed to the queue of the place's printer. The drawer's kick takes such
 * a queue too, unless the caller needs its outcome or the queue refuses it; it then runs at once
 * on a component of its own.
 */
#include "shell/printing/impressora_pos.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/escpos/pos_erro.h"
#include "platform/prompt.h"
#include "shell/modal_dialog.h"
#include "platform/scope_guard.h"
#include "shell/printing/frm_visualiza_relatorio_texto.h"
#include "shell/printing/impressao_ao_lado.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/printing/texto_cupom_pos.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/ufuncoes.h"

namespace qvx {

TQvxPosPrinter& QvxPosPrinter1()
{
    static TQvxPosPrinter impressora;
    return impressora;
}

QString CarregaImpressoraPOS(TQvxPosPrinter& impressora, const QString& nomeImpressora)
{
    const QString lugar = nomeImpressora.toUpper();
    // The component may still be active on another place's port, so it is closed before its
    // properties change.
    impressora.Desativar();
    try {
        const PerfilImpressora perfil = LerPerfilImpressora(CaminhoPerfilImpressora(lugar), lugar);
        // Set before the profile is applied, so a value left by an earlier place does not stay,
        // while one the profile assigns wins.
        impressora.CortaPapel = true;
        AplicaPerfilImpressora(perfil, impressora);
        impressora.Ativar();
        return {};
    } catch (const std::exception& e) {
        // Ativar can throw after the properties are in; this keeps the rule that a non-empty
        // result means an inactive printer.
        impressora.Desativar();
        return QStringLiteral("Erro ao iniciar a impressora! Detalhes:\r\n") + QString::fromUtf8(e.what());
    }
}

QString CarregaLayoutImpressoraPOS(TQvxPosPrinter& impressora, const QString& nomeImpressora)
{
    const QString lugar = nomeImpressora.toUpper();
    impressora.Desativar();
    try {
        const PerfilImpressora perfil = LerPerfilImpressora(CaminhoPerfilImpressora(lugar), lugar);
        impressora.CortaPapel = true;
        AplicaPerfilImpressora(perfil, impressora);
        return {};
    } catch (const std::exception& e) {
        return QStringLiteral("Erro ao iniciar a impressora! Detalhes:\r\n") + QString::fromUtf8(e.what());
    }
}

bool ConfiguraImpressoraPOS(TQvxPosPrinter& impressora, const QString& nomeImpressora)
{
    const QString erro = CarregaImpressoraPOS(impressora, nomeImpressora);
    if (erro.isEmpty())
        return true;
    mostrarErro(erro);
    return false;
}

CupomPOSAmbiente AmbienteCupomPOS()
{
    return {RecProj.sUsuario, RecProj.sInfoDevSistema2, GetFileVersion(QCoreApplication::applicationFilePath())};
}

QString TextoCupomPOSDoLugar(const CupomPOS& cupom, const OpcoesCupomPOS& opcoes, const QString& impressora)
{
    const int colunas = LerIntegerConfig(QStringLiteral("COLUNAS"), CaminhoPerfilImpressora(impressora), 48);
    return MontaTextoCupomPOS(cupom, opcoes, AmbienteCupomPOS(), colunas);
}

bool ImprimeCupomPOS(const CupomPOS& cupom, const OpcoesCupomPOS& opcoes, const QString& impressora,
                     int numero_vias, bool pre_visualizar_relatorio, const QString& documento)
{
    if (pre_visualizar_relatorio) {
        TfrmVisualizaRelatorioTexto visualizacao(nullptr, impressora, TextoCupomPOSDoLugar(cupom, opcoes, impressora));
        executarModal(visualizacao);
        // False only says that this call queued nothing: the preview's own button may have sent
        // the text, as one copy whatever numero_vias asks.
        return false;
    }
    return ImprimeCupomPOSAoLado(
        cupom, opcoes, impressora, numero_vias,
        documento.isEmpty() ? NomeDoCupomPOS(cupom.venda, QStringLiteral("Cupom da venda %1").arg(cupom.venda.nro_venda)) : documento);
}

bool AbrirGaveta(bool abortar_a_erro)
{
    const QString terminal = settings::caminhoConfiguracaoTerminal();
    return AbrirGaveta(LerIntegerConfig(QStringLiteral("CBMODELOIMPGAVETA"), terminal, 0),
                       LerStringConfig(QStringLiteral("CBPORTAIMPGAVETA"), terminal, QString()), abortar_a_erro);
}

namespace {

const QString kFalhaGaveta = QStringLiteral("Erro ao abrir a gaveta, verifique as configurações! Detalhes do erro:\r\n");

// The kick on a printer component of its own, open for the kick only.
void chutaGaveta(int modelo, const QString& porta, TQvxPosPrinter& impressora)
{
    impressora.Desativar();
    // Runs on a throw as well, so a failed Ativar or kick does not leave the port held for the
    // next job.
    const ScopeExit desativa([&impressora] { impressora.Desativar(); });
    impressora.SetModelo(escpos::modeloDoIndice(modelo));
    impressora.SetPorta(porta);
    impressora.Ativar();
    impressora.AbrirGaveta(1);
}

}  // namespace

bool AbrirGaveta(int modelo, const QString& porta, bool abortar_a_erro)
{
    if (!abortar_a_erro) {
        // nobody waits for its outcome: the kick goes beside the window, so a silent cash
        // printer holds no screen, and a failure is told when it comes
        auto fabrica = QvxPosPrinter1().FabricaDePorta();
        // A false answer means the program is ending or no application object exists, and the kick
        // falls through to the direct path below.
        if (ExecutaNaImpressoraAoLado(QStringLiteral("GAVETA"), porta, QStringLiteral("abertura da gaveta"),
                                      kFalhaGaveta, [modelo, porta, fabrica] {
                                          // This runs on the worker thread, possibly after the
                                          // call has returned, so what it needs is captured by
                                          // value and the shared component is not touched there.
                                          TQvxPosPrinter impressora;
                                          if (fabrica)
                                              impressora.SetFabricaPorta(fabrica);
                                          chutaGaveta(modelo, porta, impressora);
                                      }))
            return true;
    }
    try {
        // a component of its own, open for the kick only, in the printer's turn
        TQvxPosPrinter impressora;
        if (QvxPosPrinter1().FabricaDePorta())
            impressora.SetFabricaPorta(QvxPosPrinter1().FabricaDePorta());
        chutaGaveta(modelo, porta, impressora);
        return true;
    } catch (const std::exception& e) {
        avisar(kFalhaGaveta + QString::fromUtf8(e.what()));
        // After the warning, only a caller that asked to abort gets false; otherwise a failed
        // direct kick still answers true.
        return !abortar_a_erro;
    }
}

}  // namespace qvx
