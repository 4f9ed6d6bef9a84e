#pragma once
// Where one month's fiscal documents of a kind lie on this terminal and what the monthly
// archive makes of them: the month folders the issuing left the XML files in, the names of
// the two summaries and of the archives, and the report numbers of the summaries. Every
// path is under the base folder; folders end with "/".

#include <QString>
#include <QStringList>
#include <optional>

namespace qvx::issuing {

// The kinds the archive sends, in the order the form offers them.
const QStringList& TiposFiscaisEnvio();

struct ArquivosEnvioCFe {
    QString pastaVenda;
    QString pastaCancelamento;
    QString pastaCorrecao;  // NF-e correction letters; empty for the other kinds
    QString resumoVendas;
    QString resumoCancelamentos;
    QString arquivoVendas;
    QString arquivoCancelamentos;
    QString arquivoCorrecao;  // empty without a correction folder
    int relatorioVendas = 0;
    int relatorioCancelamentos = 0;
};

// Nothing for a kind not in TiposFiscaisEnvio().
std::optional<ArquivosEnvioCFe> ArquivosDoMes(const QString& tipoFiscal, int ano, int mes);

}  // namespace qvx::issuing
