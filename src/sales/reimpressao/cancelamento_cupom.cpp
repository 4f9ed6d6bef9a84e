/*
 * Holds the decisions and wording around cancelling a listed sale, working only on the row's
 * values. DecideCancelamento runs first and yields either the permission flag to ask for or a
 * refusal; the two notices are meant for after the cancellation. Nothing here reads or writes the
 * database.
 */
#include "sales/reimpressao/cancelamento_cupom.h"

#include "shell/situacoes.h"

namespace qvx::reimpressao {

std::optional<QString> ColunaPermissaoCancelamento(const QString& tipo_venda)
{
    // Upper-casing lets a stored m or M reach the same flag.
    const QString tipo = tipo_venda.toUpper();
    if (tipo == QLatin1String("M") || tipo == QLatin1String("C"))
        return QStringLiteral("b_cancelamento_mesa");
    if (tipo == QLatin1String("D"))
        return QStringLiteral("b_cancelamento_delivery");
    if (tipo == QLatin1String("P"))
        return QStringLiteral("b_cancelamento_pdv");
    if (tipo == QLatin1String("B"))
        return QStringLiteral("b_cancelamento_balcao");
    return std::nullopt;
}

// Exactly one of `coluna` and `recusa` is filled, so a caller can test `coluna` for emptiness to
// know whether the sale was refused.
DecisaoCancelamento DecideCancelamento(const VendaListada& venda)
{
    if (venda.cancelada)
        return {{}, QStringLiteral("Esta venda já foi cancelada!")};
    if (venda.situacao_caixa != situacao::kAtivo)
        return {{}, QStringLiteral("O caixa desta venda não encontra-se aberto!")};
    const std::optional<QString> coluna = ColunaPermissaoCancelamento(venda.tipo_venda);
    // This refusal alone carries the warning icon; the earlier ones keep the default information
    // icon.
    if (!coluna)
        return {{}, QStringLiteral("Sem permissão para cancelar esse tipo de venda!"), PromptIcon::Aviso};
    return {*coluna, {}};
}

QString AvisoCancelamentoEcf()
{
    return QStringLiteral("Esta venda foi emitida por meio de ECF. O ECF permite apenas o cancelamento do último "
                          "cupom emitido, se este for o caso, para cancelar o cupom, entre nas configurações do "
                          "Sistema, na aba ECF e acione o botão \"Cancelar Cupom\"");
}

QString AvisoDocumentoFiscalACancelar(const VendaListada& venda)
{
    const QString tipo = venda.tipofiscal.toUpper();
    // A document counts as live when it has an access key and no cancellation key. Both are
    // trimmed first, so a field holding only blanks counts as empty.
    if (venda.chave_acesso.trimmed().isEmpty() || !venda.chave_cancelamento.trimmed().isEmpty())
        return {};
    QString documento;
    if (tipo == QLatin1String("NFCE"))
        documento = QStringLiteral("A NFC-e de chave %1 ainda deve ser cancelada");
    else if (tipo == QLatin1String("SAT") || tipo == QLatin1String("MFE"))
        documento = QStringLiteral("O CF-e de chave %1 ainda deve ser cancelado");
    else
        return {};
    // The key is put into the chosen sentence before the parts are joined, with its surrounding
    // blanks removed.
    return QStringLiteral("A venda foi cancelada, mas o documento fiscal continua válido: ") +
           documento.arg(venda.chave_acesso.trimmed()) +
           QStringLiteral(" em \"Notas Emitidas\" (Consulta de vendas Fiscais, \"Cancelar Cupom\").");
}

}  // namespace qvx::reimpressao
