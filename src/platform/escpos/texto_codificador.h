#pragma once
// The plain-text model (ppTexto): for line printers and text files. Lines end in CR LF;
// rules become "-" or "=" across the normal columns; </pular_linhas> and the cuts become
// the lines between receipts as empty lines; barcodes and QR codes print their content;
// every other tag is left out. Text goes out in the code page (UTF-8 for pcUTF8).

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/escpos/pos_configuracao.h"
#include "platform/escpos/pos_tags.h"

namespace qvx::escpos {

class TextoCodificador {
public:
    explicit TextoCodificador(const PosConfiguracao& config) : config_(config) {}

    QString texto(const QList<PosToken>& tokens) const;
    QByteArray codificar(const QList<PosToken>& tokens) const;
    // Text printed as it stands (tags not translated).
    QByteArray codificarTexto(const QString& texto) const;

private:
    const PosConfiguracao& config_;
};

}  // namespace qvx::escpos
