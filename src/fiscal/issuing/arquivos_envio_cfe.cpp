/*
 * Turns a document kind, a year and a month into the folders, summary names, archive names and
 * report numbers of that month. One fixed table holds a row of patterns per kind;
 * TiposFiscaisEnvio lists the kinds from it and ArquivosDoMes fills in the patterns of the
 * matching row. Nothing here touches the disk, so a returned path says nothing about the folder or
 * file existing.
 */
#include "fiscal/issuing/arquivos_envio_cfe.h"

#include "platform/environment.h"

namespace qvx::issuing {
namespace {

struct TipoEnvio {
    QString tipo;
    // Relative to the base folder; %1 the year, %2 the month in two digits.
    QString venda;
    QString cancelamento;
    // Empty for a kind without correction letters, which leaves both the folder and its archive
    // empty in the result.
    QString correcao;
    QString nomeResumoVendas;  // %1 the month, %2 the year
    // True puts the summary of cancellations in the sales folder; its zip still goes to the
    // cancellation folder.
    bool resumoCancelamentosNaVenda;
    QString nomeResumoCancelamentos;
    int relatorioVendas;
    int relatorioCancelamentos;
};

const QList<TipoEnvio>& tipos()
{
    static const QList<TipoEnvio> lista{
        {QStringLiteral("SAT"), QStringLiteral("CFeVenda/%1/%2/"), QStringLiteral("CFeCanc/%1/%2/"), {},
         QStringLiteral("Enviados_%1_%2.pdf"), false, QStringLiteral("Cancelados_%1_%2.pdf"), 6, 7},
        {QStringLiteral("NFCE"), QStringLiteral("NFCe/NFCeVenda/%1%2/"), QStringLiteral("NFCe/NFCeCancelamento/%1%2/"),
         {}, QStringLiteral("Enviados_%1_%2.pdf"), false, QStringLiteral("Cancelados_%1_%2.pdf"), 8, 9},
        {QStringLiteral("NFE"), QStringLiteral("NFe/NFeVenda/%1%2/"), QStringLiteral("NFe/NFeCancelamento/%1%2/"),
         QStringLiteral("NFe/NFeCorrecao/%1%2/"), QStringLiteral("NFeVenda_%1_%2.pdf"), true,
         QStringLiteral("NFeCancelamento_%1_%2.pdf"), 15, 16},
        {QStringLiteral("MFE"), QStringLiteral("MFE/MFEVenda/%1/%2/"), QStringLiteral("MFE/MFECancelamento/%1/%2/"), {},
         QStringLiteral("Enviados_%1_%2.pdf"), false, QStringLiteral("Cancelados_%1_%2.pdf"), 23, 24},
    };
    return lista;
}

}  // namespace

const QStringList& TiposFiscaisEnvio()
{
    // Taken from the table, so a kind added there is offered here too, in the same order.
    static const QStringList nomes = [] {
        QStringList n;
        for (const TipoEnvio& t : tipos())
            n << t.tipo;
        return n;
    }();
    return nomes;
}

std::optional<ArquivosEnvioCFe> ArquivosDoMes(const QString& tipoFiscal, int ano, int mes)
{
    for (const TipoEnvio& t : tipos()) {
        if (t.tipo != tipoFiscal)
            continue;
        const QString anoTexto = QString::number(ano);
        const QString mesTexto = QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'));
        // Folders take the year first: March 2024 gives "CFeVenda/2024/03/" for SAT and
        // "NFCe/NFCeVenda/202403/" for NFCE.
        const auto pasta = [&](const QString& formato) {
            return formato.isEmpty() ? QString() : environment::pathUnderBase(formato.arg(anoTexto, mesTexto));
        };
        // File names take the month first, the reverse of the folders: "Enviados_03_2024.pdf".
        const auto nome = [&](const QString& formato) { return formato.arg(mesTexto, anoTexto); };

        ArquivosEnvioCFe a;
        a.pastaVenda = pasta(t.venda);
        a.pastaCancelamento = pasta(t.cancelamento);
        a.pastaCorrecao = pasta(t.correcao);
        a.resumoVendas = a.pastaVenda + nome(t.nomeResumoVendas);
        a.resumoCancelamentos =
            (t.resumoCancelamentosNaVenda ? a.pastaVenda : a.pastaCancelamento) + nome(t.nomeResumoCancelamentos);
        a.arquivoVendas = a.pastaVenda + nome(QStringLiteral("Enviados_%1_%2.zip"));
        a.arquivoCancelamentos = a.pastaCancelamento + nome(QStringLiteral("Cancelados_%1_%2.zip"));
        if (!a.pastaCorrecao.isEmpty())
            a.arquivoCorrecao = a.pastaCorrecao + nome(QStringLiteral("Correcao_%1_%2.zip"));
        a.relatorioVendas = t.relatorioVendas;
        a.relatorioCancelamentos = t.relatorioCancelamentos;
        return a;
    }
    return std::nullopt;
}

}  // namespace qvx::issuing
