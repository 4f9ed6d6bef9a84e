#pragma once
// The printing places of a terminal: each has a profile file CONF/IMP_<PLACE>.xml for its
// ESC/POS printer, and two terminal settings: its Windows printer for page printing and its
// print mode. Kitchen tickets reach a place through the printer sector of the sale item.

#include <QList>
#include <QString>
#include <optional>

namespace qvx {

struct LocalImpressao {
    QString nome;         // "BALCAO", ...: the profile's file-name part
    QString descricao;    // as the settings form shows it
    int setor;            // vendaitem.ite_013; 0 for places no sector routes to
    QString chaveImpressora;
    QString chaveModo;
};

// Print modes (the index of the settings form's option group).
enum class ModoImpressao { ModoGrafico = 0, EscPos = 1, MonitorProducao = 2 };

const QList<LocalImpressao>& LocaisImpressao();
// The place a printer sector routes to; nothing for an unknown sector.
std::optional<LocalImpressao> LocalDoSetor(int setor);

// "CONF/IMP_" + the upper-cased place + ".xml", under the base folder.
QString CaminhoPerfilImpressora(const QString& impressora);
// COLUNAS of the place's profile: 0 when the profile lacks the key, 48 without a profile.
int ColunasPerfilImpressora(const QString& impressora);

}  // namespace qvx
