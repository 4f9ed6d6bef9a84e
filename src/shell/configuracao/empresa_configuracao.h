#pragma once
// The company row of the settings form: its read with the joined names, its one update,
// the lookups of its address and default account, and the delivery-platform price
// recalculation. Every value is bound; the statements are fixed texts.

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "shell/db/result.h"
#include "shell/forms/gravacao_alteracoes.h"

namespace qvx::configuracao {

// The columns the update writes, the key included; the joined columns of leEmpresa
// (inclusao, edicao, cid_002, cod_ibge, est_003, pai_002, situacao) are read only.
const QStringList& colunasEmpresa();

// The company's row with the joined names; no row when the company does not exist.
db::Result leEmpresa(int idEmpresa);

// Writes to the row whose key was `chaveAntiga` only the stored columns whose value in
// `valores` differs from the one read (`lidos`), so what another terminal changed meanwhile
// (a series, the fiscal mode, the last NFC-e number) stays; a column changed both here and
// there is written only when the user says so (gravacao_alteracoes.h). Raises db::DbError
// (02000 when no row had that key).
ResultadoGravacao gravaEmpresa(const QVariantMap& lidos, const QVariantMap& valores, int chaveAntiga,
                               const QHash<QString, QString>& legendas = {});
// The same save as a row to settle first (conflitosAgora, perguntaConflitos) and then write.
LinhaEditada linhaEmpresa(const QVariantMap& lidos, const QVariantMap& valores, int chaveAntiga,
                          const QHash<QString, QString>& legendas = {});
ResultadoGravacao gravaEmpresa(const LinhaEditada& linha);

// The first postal code whose digits are those of `cep`: its city and street.
struct EnderecoDoCep {
    QVariant cid_001;  // null when the code names no city
    QString cid_002;
    QString cep_004;
};
std::optional<EnderecoDoCep> enderecoDoCepEmpresa(const QString& cep);

struct CidadeEmpresa {
    QString cid_002;
    QString est_003;
    QString pai_002;
    QString cod_ibge;
};
std::optional<CidadeEmpresa> cidadeEmpresa(int idCidade);

// The description of a payable account of the company.
std::optional<QString> contaAPagar(int idConta, int idEmpresa);

// Every product of the company that follows the percentage gets valor_ifood = mat_008
// plus `porcentagem` percent. Returns the products changed.
int recalculaPrecoIfood(int idEmpresa, double porcentagem);

}  // namespace qvx::configuracao
