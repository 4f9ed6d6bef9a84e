/*
 * Flattens the tokens of a receipt to plain text, gives every line the same ending and converts
 * the result to the configured code page. Both public encoding paths pass through comFinsDeLinha
 * before conversion.
 */
#include "platform/escpos/texto_codificador.h"

#include <algorithm>

namespace qvx::escpos {
namespace {

const QString kFimDeLinha = QStringLiteral("\r\n");

// CR LF is reduced to LF first, or the last step would double its CR. A lone CR is dropped:
// "a\r\nb\nc\rd" becomes "a\r\nb\r\ncd".
QString comFinsDeLinha(QString t)
{
    t.replace(kFimDeLinha, QStringLiteral("\n"));
    t.remove(QLatin1Char('\r'));
    t.replace(QLatin1Char('\n'), kFimDeLinha);
    return t;
}

}  // namespace

QString TextoCodificador::texto(const QList<PosToken>& tokens) const
{
    // A negative setting counts as 0.
    const int colunas = std::max(config_.colunasNormal, 0);
    const QString linhasEntreCupons = kFimDeLinha.repeated(std::max(config_.linhasEntreCupons, 0));
    QString out;
    for (const PosToken& t : tokens) {
        if (t.tipo == PosToken::Tipo::Texto) {
            out += t.texto;
            continue;
        }
        switch (t.tag) {
        case PosTag::LinhaSimples: out += QString(colunas, QLatin1Char('-')); break;
        case PosTag::LinhaDupla: out += QString(colunas, QLatin1Char('=')); break;
        case PosTag::PularLinhas:
        case PosTag::CorteParcial:
        case PosTag::CorteTotal: out += linhasEntreCupons; break;
        default:
            if (tagComConteudoVisivel(t.tag))
                out += t.conteudo;
            break;
        }
    }
    // Done once over the joined text, so line ends inside barcode content are covered too.
    return comFinsDeLinha(out);
}

QByteArray TextoCodificador::codificar(const QList<PosToken>& tokens) const
{
    return converterTexto(texto(tokens), config_.paginaCodigo);
}

QByteArray TextoCodificador::codificarTexto(const QString& t) const
{
    return converterTexto(comFinsDeLinha(t), config_.paginaCodigo);
}

}  // namespace qvx::escpos
