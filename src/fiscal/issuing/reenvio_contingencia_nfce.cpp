#include "fiscal/issuing/reenvio_contingencia_nfce.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QUrl>

#include "fiscal/issuing/gerar_nfce.h"
#include "sales/fechamento/trava_venda.h"
#include "platform/environment.h"
#include "platform/files/whole_file.h"
#include "platform/prompt.h"
#include "shell/rec_proj.h"

namespace qvx::issuing {

ResultadoReenvioContingencia EnviaNFCeContingencia(const QVector<VendaContingencia>& vendas)
{
    ResultadoReenvioContingencia resultado;
    QStringList linhas;
    int falhas = 0;
    for (const VendaContingencia& v : vendas) {
        if (v.status_envio_sefaz != 3 || v.sat_cancelado)
            continue;
        GerarNFCe gerador;
        bool ok = false;
        try {
            // the sale's lock: a closing finishing it on another terminal goes first
            const fechamento::TravaVenda trava(v.id_venda, RecProj.iEmp);
            ok = gerador.TransmitirContingencia(v.id_venda, RecProj.iEmp);
        } catch (const std::exception& e) {
            gerador.mensagem = QString::fromUtf8(e.what());
        }
        if (ok && !gerador.chaveAnteriorAdotada.isEmpty())
            linhas << QStringLiteral("Venda %1, Chave %2 . OK! %3").arg(v.id_venda).arg(v.chave_acesso, gerador.mensagem);
        else if (ok)
            linhas << QStringLiteral("Venda %1, Chave %2 . OK!").arg(v.id_venda).arg(v.chave_acesso);
        else
            linhas << QStringLiteral("Venda %1, Chave %2 . Erro : %3").arg(v.id_venda).arg(v.chave_acesso, gerador.mensagem);
        falhas += ok ? 0 : 1;
        ++resultado.qtdeNotas;
    }
    resultado.semFalhas = falhas == 0;
    if (resultado.qtdeNotas == 0)
        return resultado;

    // seconds in the name: two resends in one minute keep both logs
    const QString pasta = environment::pathUnderBase(QStringLiteral("NFCe/NFCeContingencia"));
    QDir().mkpath(pasta);
    const QString log = pasta + QStringLiteral("/log_transmissao")
                        + environment::now().toString(QStringLiteral("dd_MM_yyyy_HH_mm_ss")) + QStringLiteral(".txt");
    QByteArray texto;
    for (const QString& linha : linhas)
        texto += linha.toUtf8() + '\n';
    try {
        files::writeWholeFile(log.toStdString(), std::string_view(texto.constData(), texto.size()));
    } catch (const files::WholeFileError& e) {
        // the cashier is told what failed, never pointed at a log that is not there
        prompt().show(QStringLiteral("Não foi possível gravar o arquivo de log da transmissão das NFCe's (%1): %2\r\n\r\n")
                              .arg(log, QString::fromStdString(e.reason()))
                          + linhas.join(QStringLiteral("\r\n")),
                      kTituloAtencao, PromptIcon::Aviso);
        return resultado;
    }
    if (falhas > 0
        && prompt().ask(QStringLiteral("Erros ao transmitir NFCe's. Foi criado um arquivo  de log contendo os erros "
                                       "encontrados. Gostaria de abrir o arquivo a seguir?\r\n")
                            + log,
                        kTituloAtencao, PromptButtons::SimNao, PromptAnswer::Nao, PromptIcon::Aviso)
               == PromptAnswer::Sim)
        QDesktopServices::openUrl(QUrl::fromLocalFile(log));
    return resultado;
}

void RegistraReenvioContingenciaNFCe()
{
    RegistraReenvioContingencia([](const QVector<VendaContingencia>& vendas) { return issuing::EnviaNFCeContingencia(vendas); });
}

}  // namespace qvx::issuing
