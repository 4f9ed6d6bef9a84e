/*
 * Gathers what a printed quote needs from the database and turns it into tag text for the receipt
 * printer. The loaded structure also feeds the A4 report, so both printouts show the same figures.
 * The text layout is written for 48 columns; the number of columns a printer lacks is worked out
 * from its profile and taken off the paddings and the description width. Text from the registers
 * is escaped while the layout's own tags are not.
 */
#include "sales/orcamentos/texto_termico_orcamento.h"

#include <QFileInfo>

#include "platform/brformat.h"
#include "platform/escpos/pos_tags.h"
#include "sales/orcamentos/orcamento.h"
#include "shell/db/connection.h"
#include "shell/printing/empresa_cupom_pos.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/printing/quebra_linha_item_cupom.h"
#include "shell/ufuncoes.h"

namespace qvx::orcamentos {

namespace {

const QString kE = QStringLiteral("E");
const QString kLinha = QStringLiteral("</linha_simples>");

// No thousands separator, unlike the A4 report: 123456,78 just fills the nine columns an amount
// has.
QString dinheiroTermico(double valor) { return br::formatFloat(QStringLiteral("0.00"), valor); }
// The registers' and people's text, once laid out: a "<" in it prints as typed.
QString orcamentoValor(const QString& texto) { return escpos::escaparTexto(texto); }
// A wrapped text or a note: its line breaks stay.
QString orcamentoLinhas(const QString& texto) { return escpos::escaparTextoLinhas(texto); }

// Pads but does not cut: a longer text comes out whole and pushes the rest of the line to the
// right.
QString aDireita(const QString& texto, int largura) { return texto.rightJustified(largura, QLatin1Char(' ')); }

// The first column of the first row, or an empty string without rows, so a quote without a
// matching customer or seller prints a blank name.
QString primeiroTexto(const QString& sql, const db::Params& params)
{
    const db::Result r = db::mainConnection().exec(sql, params);
    return r.rowCount() ? r.text(0, 0) : QString();
}

}  // namespace

ImpressaoOrcamento CarregaImpressaoOrcamento(int idOrcamento, int idEmpresa, bool comEmpresa)
{
    ImpressaoOrcamento o;
    const db::Result r = CarregaOrcamento(idOrcamento, idEmpresa);
    // A quote that is not found returns the defaults, recognisable by id_orcamento 0.
    if (r.rowCount() == 0)
        return o;
    const auto valor = [&r](const char* coluna) { return r.value(0, r.columnIndex(QLatin1String(coluna))); };
    o.id_orcamento = idOrcamento;
    o.data = valor("data").toDateTime();
    o.valor_total = valor("valor_total").toDouble();
    o.valor_desconto = valor("valor_desconto").toDouble();
    o.valor_acrescimo = valor("valor_acrescimo").toDouble();
    o.data_validade = valor("data_validade").toDate();
    o.observacao = valor("observacao").toString();
    o.nome_cliente =
        primeiroTexto(QStringLiteral("select cli_002 from clientes where cli_001 = :id and emp_001 = :empresa"),
                      {{QStringLiteral("id"), valor("id_cliente")}, {QStringLiteral("empresa"), idEmpresa}});
    o.nome_vendedor = primeiroTexto(QStringLiteral("select usu_002 from usuarios where usu_001 = :id"),
                                    {{QStringLiteral("id"), valor("id_usuario")}});
    // The values go in by position, so they must follow the field order of ItemImpressaoOrcamento.
    // The item's own surcharge is not carried over.
    for (const ItemOrcamento& item : ItensOrcamento(idOrcamento, idEmpresa))
        o.itens << ItemImpressaoOrcamento{item.codigo,         item.descricao,      item.quantidade,
                                          item.valor_unitario, item.valor_desconto, item.valor_total};
    // Left unset otherwise, which makes TextoTermicoOrcamento skip the company block.
    if (comEmpresa)
        o.empresa = CarregaEmpresaCupomPOS(db::mainConnection(), idEmpresa);
    return o;
}

int CorrecaoColunasOrcamento(const QString& caminhoPerfil)
{
    if (!QFileInfo::exists(caminhoPerfil))
        return 0;
    try {
        PerfilImpressora padroes;
        padroes.COLUNAS = 48;
        // A 40-column profile gives 48 - 40 = 8. One of 64 gives -16, returned as 0, so a wider
        // printer keeps the 48-column layout.
        const int correcao = 48 - LerPerfilImpressora(caminhoPerfil, QStringLiteral("CAIXA"), padroes).COLUNAS;
        return correcao < 0 ? 0 : correcao;
    } catch (const std::exception&) {
        return 0;
    }
}

QString TextoTermicoOrcamento(const ImpressaoOrcamento& o, int c)
{
    QStringList linhas{kLinha, QStringLiteral("</ce>ORÇAMENTO"), QStringLiteral("</ae>") + kLinha};
    if (o.empresa) {
        // Each field is fitted to its width first and escaped last, so that the width counts the
        // characters that print and not the escapes.
        linhas << QStringLiteral("</ae>") + orcamentoValor(o.empresa->emp_003)
               << orcamentoValor(AcertaTexto(o.empresa->cep_004, kE, 40 - c) + AcertaTexto(o.empresa->emp_007, kE, 8))
               << orcamentoValor(AcertaTexto(o.empresa->cep_003, kE, 48 - c))
               << QStringLiteral("FONE: ") + orcamentoValor(AcertaTexto(o.empresa->emp_013, kE, 40)) << kLinha;
    }
    // The item heading is 17 + (10 - c) + 21 characters: 48 for c = 0 and 40 for c = 8. From c =
    // 10 on the gap is gone and the heading stays at 38.
    linhas << QStringLiteral("</ae>Nro.: ") + QString::number(o.id_orcamento) + QStringLiteral(" Data: ") +
                  o.data.toString(QStringLiteral("dd/MM/yyyy"))
           << QStringLiteral("Cliente: ") + orcamentoValor(o.nome_cliente)
           << QStringLiteral("Vendedor: ") + orcamentoValor(o.nome_vendedor)
           << QStringLiteral("Valor Total: R$") + dinheiroTermico(o.valor_total)
           << QStringLiteral("Desconto: R$") + dinheiroTermico(o.valor_desconto)
           << QStringLiteral("Acréscimo: R$") + dinheiroTermico(o.valor_acrescimo) << kLinha
           << QStringLiteral("Descrição do item") + QString(qMax(0, 10 - c), QLatin1Char(' ')) +
                  QStringLiteral("Valor  Qtde.    Total")
           << kLinha;
    // The amounts take 9 + 7 + 9 = 25 columns, so the description gets 48 - 25 = 23 less the
    // missing ones: with c = 8, 15 + 25 = 40.
    const int larguraDescricao = qMax(1, 23 - c);
    for (const ItemImpressaoOrcamento& item : o.itens) {
        const QString valores = aDireita(dinheiroTermico(item.valor_unitario), 9) +
                                aDireita(br::formatFloat(QStringLiteral("0.000"), item.quantidade), 7) +
                                aDireita(dinheiroTermico(item.valor_total), 9);
        linhas << orcamentoLinhas(QuebraLinhaItemCupom(item.descricao, larguraDescricao, QString(), valores));
    }
    linhas << kLinha << QStringLiteral("Validade do orçamento: ") + o.data_validade.toString(QStringLiteral("dd/MM/yyyy"))
           << kLinha;
    // A note of blanks alone prints neither its title nor the rule after it.
    if (!o.observacao.trimmed().isEmpty())
        linhas << QStringLiteral("Observações: ") << orcamentoLinhas(o.observacao) << kLinha;
    linhas << QStringLiteral("</corte_total>");
    return linhas.join(QStringLiteral("\r\n"));
}

}  // namespace qvx::orcamentos
