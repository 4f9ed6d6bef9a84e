/*
 * Gathers the data of a cash session's opening or closing slip and turns it into text for the
 * receipt printer. The load step reads the dates and users and, for a closing, the rows per
 * payment form; the caller still has to set the terminal, the counted amounts, the note and the
 * printing time before asking for the text. The text step reads no database and branches on
 * fechamento alone, so an opening slip just lacks the totals table.
 */
#include "sales/caixa/impressao_abertura_fechamento.h"

#include "platform/brformat.h"
#include "platform/escpos/pos_tags.h"
#include "sales/caixa/consultas_caixa.h"
#include "shell/db/connection.h"
#include "shell/ufuncoes.h"

namespace qvx::caixa {
namespace {

// Sets the dashed rules and the centred title only; the captions and table widths below are
// literals laid out for the same 42 columns and must be changed along with it.
constexpr int kColunas = 42;

QString valor2(double v) { return br::formatFloat(QStringLiteral("0.00"), v); }

// Names and notes of people and registers print as typed, never as printer commands.
using escpos::escaparTexto;

}  // namespace

ImpressaoAberturaFechamento CarregaImpressaoAberturaFechamento(int id_caixa, int id_empresa, bool fechamento)
{
    ImpressaoAberturaFechamento i;
    i.fechamento = fechamento;
    i.titulo = fechamento ? QStringLiteral("FECHAMENTO DE CAIXA") : QStringLiteral("ABERTURA DE CAIXA");
    // Left joins keep the session's row when a user is not found, as with the closing user of an
    // open session; coalesce then gives an empty name.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select cx.data_abertura, cx.hora_abertura, coalesce(ua.usu_002, ''), coalesce(uf.usu_002, '') "
                       "  from caixa cx "
                       "  left join usuarios ua on ua.usu_001 = cx.id_usuario "
                       "  left join usuarios uf on uf.usu_001 = cx.id_usuario_fechamento "
                       " where cx.id_empresa = :emp and cx.id_caixa = :caixa"),
        {{QStringLiteral("emp"), id_empresa}, {QStringLiteral("caixa"), id_caixa}});
    // Without a matching session the date and time stay null and both names empty; the caller gets
    // no error.
    if (r.rowCount() > 0) {
        i.data_abertura = r.value(0, 0).toDateTime().date();
        i.hora_abertura = r.value(0, 1).toTime();
        i.usuario_abertura = r.text(0, 2);
        i.usuario_fechamento = r.text(0, 3);
    }
    // An opening leaves totalizador default-built, which is fine because the text reads it only
    // under the same flag.
    if (fechamento)
        i.totalizador = AbreConsultaCaixa(ConsultaCaixa::MovimentoFormaPag, id_caixa, id_empresa);
    return i;
}

QString TextoCaixaAberturaFechamento(const ImpressaoAberturaFechamento& i)
{
    const QString fim = QStringLiteral("\r\n");
    const QString regra = ReplicarCaracter(QStringLiteral("-"), kColunas) + fim;
    QString t = QStringLiteral("</zera>") + regra;
    t += AcertaTexto(i.titulo, QStringLiteral("C"), kColunas) + fim + regra;
    t += QStringLiteral("DATA/HORA ABERTURA: ") +
         br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:mm"), QDateTime(i.data_abertura, i.hora_abertura)) + fim;
    t += QStringLiteral("USUARIO ABERTURA:   ") + escaparTexto(i.usuario_abertura) + fim;
    t += QStringLiteral("USUARIO FECHAMENTO: ") + escaparTexto(i.usuario_fechamento) + fim;
    t += QStringLiteral("TERMINAL:           ") + escaparTexto(i.terminal) + fim;
    t += regra + QStringLiteral("           VALOR INFORMADO                ") + fim + regra;
    // Labels are padded to 10 characters, so with the 18 of the amount the five figures line up at
    // column 28.
    const auto valor = [&](const char* rotulo, double v) {
        t += QLatin1String(rotulo) + AcertaTexto(valor2(v), QStringLiteral("D"), 18) + fim;
    };
    valor("DINHEIRO: ", i.valores.dinheiro);
    valor("CARTAO:   ", i.valores.cartao);
    valor("CHEQUE:   ", i.valores.cheque);
    valor("FIADOS:   ", i.valores.fiado);
    valor("OUTROS:   ", i.valores.outros);
    t += regra + QStringLiteral("OBSERVACOES                               ") + fim;
    t += escpos::escaparTextoLinhas(AcertaTexto(i.observacao, QStringLiteral("E"), 44)) + fim + regra;
    if (i.fechamento) {
        t += QStringLiteral("     TOTALIZADOR - FORMA DE PAGAMENTO     ") + fim + regra;
        t += QStringLiteral("FORMA           E/S T.VENDA          VALOR") + fim;
        t += QStringLiteral("--------------- --- ----------- ----------") + fim;
        // A table row fills the 42 columns: 15 + 1 + 3 + 1 + 11 + 11. Each text is fitted to its
        // column before it is escaped, so the widths are counted on the plain text.
        const db::Result& r = i.totalizador;
        double total = 0;
        for (int l = 0; l < r.rowCount(); ++l) {
            const double v = r.value(l, r.columnIndex(QStringLiteral("valor_total"))).toDouble();
            total += v;
            // the name within its 15 columns and the blank the heading keeps after them: a longer
            // name ran into the next column ("CARTÃO DE DÉBITO E  Delivery")
            t += escaparTexto(AcertaTexto(r.text(l, r.columnIndex(QStringLiteral("descricao_forma"))),
                                          QStringLiteral("E"), 15)) +
                 QLatin1Char(' ') +
                 escaparTexto(AcertaTexto(r.text(l, r.columnIndex(QStringLiteral("tipo_movimento"))),
                                          QStringLiteral("C"), 3)) +
                 QLatin1Char(' ') +
                 escaparTexto(AcertaTexto(r.text(l, r.columnIndex(QStringLiteral("tipo_venda"))),
                                          QStringLiteral("E"), 11)) +
                 AcertaTexto(valor2(v), QStringLiteral("D"), 11) + fim;
        }
        t += QStringLiteral("                              -----------") + fim;
        t += QStringLiteral("TOTAL:") + AcertaTexto(valor2(total), QStringLiteral("D"), 35) + fim + regra;
    }
    t += QStringLiteral("DATA: ") + br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:mm"), i.agora) + fim;
    // The tags are appended without escaping, unlike the typed texts, because here they have to
    // act as printer commands.
    t += QStringLiteral("</corte_total>") + fim;
    return t;
}

}  // namespace qvx::caixa
