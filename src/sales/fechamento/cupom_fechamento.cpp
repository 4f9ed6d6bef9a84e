/*
 * Builds the closing receipt in two stages. MontaCupomFechamento gathers the content: totals and
 * payments come from the closing held in memory, while items, customer and instalments are read
 * from the database. RelatorioCupomFechamento then lays that content out without further queries,
 * using LinhasItensCupom to flatten items, options and group headers into uniform rows. The
 * counter ticket is separate and needs just a name and the sale number. Band heights are worked
 * out by hand from rows 4 units high, so adding a row means raising the height of its band too.
 */
#include "sales/fechamento/cupom_fechamento.h"

#include <memory>

#include "platform/brformat.h"
#include "platform/escpos/pos_tags.h"
#include "platform/report/report_fonts.h"
#include "platform/rounding.h"
#include "shell/funcao_db.h"
#include "shell/printing/empresa_cupom_pos.h"
#include "shell/rec_proj.h"

namespace qvx::fechamento {

namespace {

// Named parameters shared by the queries that go by sale; the company goes with the sale number in
// each of them.
Params daVenda(int id_venda) { return {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}}; }

QString dinheiro(double valor) { return br::formatFloat(QStringLiteral("#,##0.00"), valor); }

// Live items (state outside 0 to 3) with their options (an observation first), whole or
// of a fraction group.
struct ItemLido {
    int ite_001 = 0;
    // 0 for a whole item (a null is read as 0); a positive number is shared by the fractions of
    // one group.
    int item_fracionado = 0;
    QString descricao;
    double quantidade = 0;
    double preco = 0;
    double total = 0;
    QStringList opcionais;
};

// Reads items and options with one query each and matches them in memory by ite_001, instead of
// running a query per item. The order by ite_001 is also the printing order, and it decides which
// member of a fraction group counts as its last. The inner join leaves out an item that has no
// materiais row in the same company.
QList<ItemLido> itensDaVenda(int id_venda)
{
    Connection& c = db::mainConnection();
    const db::Result r = c.exec(
        QStringLiteral("select i.ite_001, coalesce(i.item_fracionado, 0), m.mat_003, i.tamanho, i.b_venda_tamanho, "
                       "  i.ite_002, i.ite_003, i.ite_005, i.ite_006 "
                       "from vendaitem i join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001 "
                       "where i.ven_001 = :venda and i.emp_001 = :emp and i.sit_001 not between 0 and 3 "
                       "order by i.ite_001"),
        daVenda(id_venda));
    const db::Result o = c.exec(
        QStringLiteral("select vo.id_vendaitem, op.descricao, op.valor from vendaitemopcional vo "
                       "join opcional op on op.id_opcional = vo.id_opcional and op.id_empresa = vo.id_empresa "
                       "where vo.id_venda = :venda and vo.id_empresa = :emp order by vo.id_vendaitem, op.descricao"),
        daVenda(id_venda));
    QList<ItemLido> itens;
    for (int i = 0; i < r.rowCount(); ++i) {
        ItemLido item;
        item.ite_001 = r.value(i, 0).toInt();
        item.item_fracionado = r.value(i, 1).toInt();
        item.descricao = r.text(i, 2);
        // The size is added only for an item flagged as sold by size that also has a size text, so
        // no empty brackets are printed.
        if (r.value(i, 4).toBool() && !r.text(i, 3).isEmpty())
            item.descricao += QStringLiteral(" (") + r.text(i, 3) + QLatin1Char(')');
        item.quantidade = r.value(i, 5).toDouble();
        item.preco = r.value(i, 6).toDouble();
        item.total = r.value(i, 7).toDouble();
        // Added before the options are matched, which keeps the observation at the top of the
        // list.
        if (!r.text(i, 8).trimmed().isEmpty())
            item.opcionais << QStringLiteral("Obs: ") + r.text(i, 8);
        // The amount shown is the option's price times the item's quantity, rounded to cents: an
        // option of 2.50 on a quantity of 3 prints 7.50, and on a half portion 1.25.
        for (int k = 0; k < o.rowCount(); ++k)
            if (o.value(k, 0).toInt() == item.ite_001)
                item.opcionais << QStringLiteral("Opcional: %1 (Valor: %2)")
                                      .arg(o.text(k, 1),
                                           br::formatFloat(QStringLiteral("0.00"),
                                                           roundCents(o.value(k, 2).toDouble() * item.quantidade)));
        itens.append(item);
    }
    return itens;
}

}  // namespace

std::optional<CupomPOSCliente> ClienteCupom(int id_cliente)
{
    // The result is read by position into the fields of CupomPOSCliente, so the column order here
    // and the values listed below must change together. concat_ws skips null parts, which avoids a
    // stray space in the address.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select cli_002, concat_ws(' ', cep_004, cli_008), cep_003, cidade_desc, cli_012, cli_004, "
                       "  cli_008, cli_009, cli_007, cli_013, celular1 "
                       "from clientes where cli_001 = :cliente and emp_001 = :emp"),
        {{QStringLiteral("cliente"), id_cliente}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (!r.rowCount())
        return std::nullopt;
    return CupomPOSCliente{r.text(0, 0), r.text(0, 1), r.text(0, 2), r.text(0, 3), r.text(0, 4), r.text(0, 5),
                           r.text(0, 6), r.text(0, 7), r.text(0, 8), r.text(0, 9), r.text(0, 10)};
}

// Instalments due on the same day fall back to id_creceber, so their order is the same on each
// print.
QList<CupomPOSParcela> ParcelasFiadoCupom(int id_venda)
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select documento, data_vencimento, valor from creceber "
                       "where id_venda = :venda and id_empresa = :emp order by data_vencimento, id_creceber"),
        daVenda(id_venda));
    QList<CupomPOSParcela> parcelas;
    for (int i = 0; i < r.rowCount(); ++i)
        parcelas.append({r.text(i, 0), r.value(i, 1).toDate(), r.value(i, 2).toDouble()});
    return parcelas;
}

void AcrescentaParcelasFiado(report::Document& doc, const QList<CupomPOSParcela>& parcelas)
{
    if (parcelas.isEmpty())
        return;
    using report::font;
    const double w = doc.contentWidth();
    // One row of 4 for the headings, one per instalment, and 16 for the signature. With two
    // instalments the height is 28: the rows start at 5 and 9, y ends at 13, the signature line is
    // drawn at 21 and its caption takes 22 to 26.
    report::Band& banda = doc.addSummary(4.0 * (parcelas.size() + 1) + 16);
    banda.rule(0.5);
    banda.text(QRectF(0, 1, w / 3, 4), QStringLiteral("Documento")).font(font(7, true));
    banda.text(QRectF(w / 3, 1, w / 3, 4), QStringLiteral("Vencimento")).font(font(7, true));
    banda.text(QRectF(2 * w / 3, 1, w / 3, 4), QStringLiteral("Valor")).font(font(7, true)).align(Qt::AlignRight);
    double y = 5;
    for (const CupomPOSParcela& p : parcelas) {
        banda.text(QRectF(0, y, w / 3, 4), p.documento).font(font(7));
        banda.text(QRectF(w / 3, y, w / 3, 4), br::date(p.data_vencimento)).font(font(7));
        banda.text(QRectF(2 * w / 3, y, w / 3, 4), dinheiro(p.valor)).font(font(7)).align(Qt::AlignRight);
        y += 4;
    }
    // The gap of 8 above the line is the room for signing.
    banda.line(QLineF(10, y + 8, w - 10, y + 8));
    banda.text(QRectF(0, y + 9, w, 4), QStringLiteral("Assinatura do Cliente"))
        .font(font(7))
        .align(Qt::AlignHCenter | Qt::AlignVCenter);
}

// Turns the nested content into flat rows, because the detail band prints one row per index. With
// porGrupo, fractions of groups 1, 1, 2 give a header, two items, a dashed line, a header, one
// item and a dashed line; without it, one header comes before the three items. Option rows follow
// their item and leave the price columns empty.
QList<LinhaItemCupom> LinhasItensCupom(const CupomPOS& cupom, bool porGrupo)
{
    QList<LinhaItemCupom> linhas;
    const auto item = [&](const QString& descricao, double qtde, const QString& qtdeTexto, double valor, double total,
                          const QStringList& opcoes) {
        // An empty qtdeTexto means a whole item, whose number is formatted here. Fractions bring
        // their quantity as ready text, and the 0 passed as their qtde is not used.
        linhas.append({descricao, qtdeTexto.isEmpty() ? br::formatFloat(QStringLiteral("0.###"), qtde) : qtdeTexto,
                       dinheiro(valor), dinheiro(total)});
        for (const QString& o : opcoes)
            linhas.append({QStringLiteral("  ") + o, {}, {}, {}});
    };
    for (const CupomPOSItem& i : cupom.itens)
        item(i.descricao_item, i.qtdevenda, {}, i.vlrvenda, i.valor_total, i.opcionais);
    if (!porGrupo && !cupom.itensFracionados.isEmpty())
        linhas.append({kCabecalhoItemFracionado, {}, {}, {}, true});
    for (int k = 0; k < cupom.itensFracionados.size(); ++k) {
        const CupomPOSItemFracionado& i = cupom.itensFracionados[k];
        // A group's limits are found by comparing neighbours, so its members must be adjacent in
        // itensFracionados; a group split by another would get a second header and footer.
        const bool novoGrupo = k == 0 || cupom.itensFracionados[k - 1].item_fracionado != i.item_fracionado;
        if (porGrupo && novoGrupo)
            linhas.append({kCabecalhoItemFracionado, {}, {}, {}, true});
        item(i.descricao_item, 0, i.qtd_fracao, i.vlrvenda, i.valor_total, i.opcionais);
        const bool fimGrupo = k + 1 == cupom.itensFracionados.size() ||
                              cupom.itensFracionados[k + 1].item_fracionado != i.item_fracionado;
        if (porGrupo && fimGrupo)
            linhas.append({QStringLiteral("- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -"), {},
                           {}, {}, true});
    }
    return linhas;
}

// Takes the totals as they stand in v and does not recompute them from the items read here, so v
// must already hold the final figures of the closing.
CupomPOS MontaCupomFechamento(const VendaFechamento& v, const ParcelasPagamentos& pagamentos)
{
    CupomPOS c;
    c.empresa = CarregaEmpresaCupomPOS(db::mainConnection(), RecProj.iEmp);
    c.venda.tipo_venda = v.tipo_venda;
    c.venda.descricao_mesa = v.descricao_mesa;
    c.venda.data_abertura = v.data_abertura;
    // The moment of assembly, not of the sale: a receipt built again later carries the later time.
    c.venda.data_atual = QDateTime::currentDateTime();
    c.venda.nro_venda = QString::number(v.nro_venda);
    // A sale without a coupon number gets an empty text rather than a printed 0.
    c.venda.numero_cupom = v.numero_cupom > 0 ? QString::number(v.numero_cupom) : QString();
    c.venda.id_venda = v.id_venda;
    c.venda.nome_vendedor = v.nome_vendedor;
    c.venda.nome_cliente = v.nome_cliente;
    c.venda.observacoes = v.obs_mesa;
    c.venda.total_itens = v.total_itens;
    c.venda.valor_desconto_itens = v.valor_desconto_itens;
    c.venda.desconto = v.desconto;
    c.venda.valor_total_venda = v.valor_total_venda;
    c.venda.nro_itens = v.nro_itens;
    c.venda.valor_troco = v.valor_troco;
    // Without a customer, or when ClienteCupom finds no row, the optional stays empty and the
    // layout leaves out the customer section.
    if (v.cli_001 > 0)
        c.cliente = ClienteCupom(v.cli_001);

    const QList<ItemLido> itens = itensDaVenda(v.id_venda);
    for (int i = 0; i < itens.size(); ++i) {
        const ItemLido& item = itens[i];
        if (item.item_fracionado <= 0) {
            c.itens.append({item.descricao, item.preco, item.quantidade, item.total, item.opcionais});
            continue;
        }
        // Added with no options of its own; those of the whole group are attached further down,
        // once its last member is reached.
        CupomPOSItemFracionado f{item.item_fracionado, item.descricao, item.preco, TextoFracao(item.quantidade),
                                 item.total, {}};
        c.itensFracionados.append(f);
        // the group's options, summed per option, go with its last item
        const bool ultimoDoGrupo = std::none_of(itens.begin() + i + 1, itens.end(), [&](const ItemLido& outro) {
            return outro.item_fracionado == item.item_fracionado;
        });
        if (ultimoDoGrupo) {
            QStringList opcoes;
            // Goes through the sale's whole item list, so options of earlier members are found
            // even if other items stand between them.
            for (const ItemLido& membro : itens)
                if (membro.item_fracionado == item.item_fracionado)
                    for (const QString& o : membro.opcionais)
                        if (!opcoes.contains(o))
                            opcoes << o;
            c.itensFracionados.last().opcionais = opcoes;
        }
    }
    for (const ParcelaPagamento& p : pagamentos.linhas())
        c.pagamentos.append({p.desc_formapag, p.valor});
    // Read from creceber, so the instalments must have been posted before this call to appear on
    // the receipt.
    c.parcelasFiado = ParcelasFiadoCupom(v.id_venda);
    return c;
}

// Adds the bands from top to bottom: title, column headings, item rows, totals, payments,
// customer, instalments and closing lines. The customer and instalment bands depend on the
// content; the others are added in both layouts. relatorio2 drops the two notice lines, the
// operator and the seller, and moves the quantity to the left.
report::Document RelatorioCupomFechamento(const CupomPOS& cupom, const VariaveisCupom& variaveis, bool relatorio2)
{
    using report::font;
    // The cell functions below are stored in the document and run after this function has
    // returned, so they share ownership of the rows through copies of this pointer. A reference to
    // a local list would dangle.
    const auto linhas = std::make_shared<const QList<LinhaItemCupom>>(LinhasItensCupom(cupom));

    report::Document doc(report::PageFormat::roll(80));
    doc.setMargins({3, 3, 3, 3});
    const double w = doc.contentWidth();
    // Places a full-width text row and returns the element, so that a caller can still adjust it,
    // as the last row of the receipt does.
    const auto linhaTexto = [&](report::Band& b, double y, const QString& texto, bool negrito = false,
                                Qt::Alignment a = Qt::AlignLeft) -> report::TextElement& {
        return b.text(QRectF(0, y, w, 4), texto).font(font(7, negrito)).align(a | Qt::AlignVCenter);
    };

    const CupomPOSVenda& v = cupom.venda;
    // The rows of layout 1 run from 0 to 36 and end at 40, within 50; those of layout 2 run from 0
    // to 20 and end at 24, within 30.
    report::Band& titulo = doc.addTitle(relatorio2 ? 30 : 50);
    double y = 0;
    if (!relatorio2) {
        linhaTexto(titulo, y, QStringLiteral("*** CUPOM PARA SIMPLES CONFERENCIA *** "), true, Qt::AlignHCenter);
        linhaTexto(titulo, y += 4, QStringLiteral("*** NAO É DOCUMENTO FISCAL ***"), true, Qt::AlignHCenter);
        // Moves past the second notice line, so the company name starts at 8 in layout 1 and at 0
        // in layout 2.
        y += 4;
    }
    linhaTexto(titulo, y, cupom.empresa.emp_003, true, Qt::AlignHCenter);
    linhaTexto(titulo, y += 4, QStringList{cupom.empresa.cep_004, cupom.empresa.emp_007, cupom.empresa.cep_003}.join(
                                   QStringLiteral(", ")));
    linhaTexto(titulo, y += 4, QStringLiteral("Fone.: ") + cupom.empresa.emp_013);
    linhaTexto(titulo, y += 4, QStringLiteral("CNPJ: ") + cupom.empresa.emp_004);
    linhaTexto(titulo, y += 4, QStringLiteral("Venda: ") + v.nro_venda + QStringLiteral("   Cupom: ") + v.numero_cupom);
    linhaTexto(titulo, y += 4, QStringLiteral("Data: ") + br::dateTime(v.data_atual));
    if (!relatorio2) {
        linhaTexto(titulo, y += 4, QStringLiteral("Operador: ") + variaveis.sNomeOperador);
        linhaTexto(titulo, y += 4, QStringLiteral("Vendedor: ") + v.nome_vendedor);
    }

    report::Band& colunas = doc.addColumnHeader(5);
    // With a content width of 74, wd is 32. Layout 1 has the description at 0 to 32 and the
    // quantity at 32 to 42; layout 2 has the quantity at 0 to 10 and the description at 10 to 32.
    // Value and total take 42 to 58 and 58 to 74 in both. The detail cells reuse these figures to
    // stay under their headings.
    const double cq = relatorio2 ? 0 : w - 42, cd = relatorio2 ? 10 : 0, wd = w - 42;
    colunas.text(QRectF(cd, 0, wd - cd, 4), QStringLiteral("Descrição")).font(font(7, true));
    colunas.text(QRectF(cq, 0, 10, 4), QStringLiteral("Qtde.")).font(font(7, true));
    colunas.text(QRectF(w - 32, 0, 16, 4), QStringLiteral("Valor")).font(font(7, true)).align(Qt::AlignRight);
    colunas.text(QRectF(w - 16, 0, 16, 4), QStringLiteral("Total")).font(font(7, true)).align(Qt::AlignRight);
    colunas.rule(4.5);

    report::DetailBand& detalhe = doc.addDetail(4, int(linhas->size()));
    // Rows count from 0, so the breaks fall before rows 35, 70 and so on; row > 0 prevents one
    // before the first. Option, header and dashed rows count towards the 35 as well, and an item
    // can be parted from its options.
    detalhe.newPageBefore([](const report::Context& c) { return c.row > 0 && c.row % kLinhasItensPorPagina == 0; });
    detalhe.text(QRectF(cd, 0, wd - cd, 4), [linhas](const report::Context& c) { return linhas->at(c.row).descricao; })
        .font(font(7));
    detalhe.text(QRectF(cq, 0, 10, 4), [linhas](const report::Context& c) { return linhas->at(c.row).quantidade; })
        .font(font(7));
    detalhe.text(QRectF(w - 32, 0, 16, 4), [linhas](const report::Context& c) { return linhas->at(c.row).valor; })
        .font(font(7))
        .align(Qt::AlignRight);
    detalhe.text(QRectF(w - 16, 0, 16, 4), [linhas](const report::Context& c) { return linhas->at(c.row).total; })
        .font(font(7))
        .align(Qt::AlignRight);

    // Writes a right-aligned label with its amount in the last 25 units; the totals and the
    // payments share it so that their figures line up.
    const auto valor = [&](report::Band& b, double yy, const QString& rotulo, double numero) {
        b.text(QRectF(0, yy, w - 25, 4), rotulo).font(font(7, true)).align(Qt::AlignRight | Qt::AlignVCenter);
        b.text(QRectF(w - 25, yy, 25, 4), dinheiro(numero)).font(font(7)).align(Qt::AlignRight | Qt::AlignVCenter);
    };
    report::Band& totais = doc.addSummary(26);
    totais.rule(0.5);
    valor(totais, 1, QStringLiteral("Sub Total:"), v.total_itens);
    valor(totais, 5, QStringLiteral("Desconto nos itens:"), v.valor_desconto_itens);
    valor(totais, 9, QStringLiteral("Desconto (-)"), v.desconto);
    // The surcharge comes from variaveis because MontaCupomFechamento does not place it in the
    // content. A caller that leaves it out prints 0,00 here, while the total below already
    // includes it.
    valor(totais, 13, QStringLiteral("Acréscimo (+)"), variaveis.acrescimo);
    valor(totais, 17, QStringLiteral("Total:"), v.valor_total_venda);

    // One row per payment plus one for the change. Two payments give a height of 14, with rows at
    // 0 and 4 and the change at 8, ending at 12. The change row is printed even when it is zero.
    report::Band& pagamentos = doc.addSummary(4.0 * (cupom.pagamentos.size() + 1) + 2);
    double yp = 0;
    for (const CupomPOSPagamento& p : cupom.pagamentos) {
        valor(pagamentos, yp, p.desc_formapag, p.valor);
        yp += 4;
    }
    valor(pagamentos, yp, QStringLiteral("Troco"), v.valor_troco);

    if (cupom.cliente) {
        const CupomPOSCliente& c = *cupom.cliente;
        report::Band& cliente = doc.addSummary(26);
        cliente.rule(0.5);
        const QStringList textos{QStringLiteral("Cliente: ") + c.nome, QStringLiteral("Endereço: ") + c.endereco,
                                 QStringLiteral("Bairro: ") + c.bairro, QStringLiteral("Cidade: ") + c.cidade_desc,
                                 QStringLiteral("Telefone: ") + c.telefone1, QStringLiteral("CPF: ") + c.cpf};
        // Six rows starting at 1; the last starts at 21 and ends at 25, inside the band's 26.
        for (int k = 0; k < textos.size(); ++k)
            linhaTexto(cliente, 1 + 4 * k, textos[k]);
    }
    AcrescentaParcelasFiado(doc, cupom.parcelasFiado);
    report::Band& final = doc.addSummary(10);
    linhaTexto(final, 1, variaveis.sNroComanda, true, Qt::AlignHCenter);
    linhaTexto(final, 5, variaveis.sMensagemTxServico, false, Qt::AlignHCenter).grow();
    return doc;
}

// Shared with the text ticket below, so the panel line and the ticket show the sale number in the
// same form.
QString LinhaComanda(int nro_venda) { return QStringLiteral("COMANDA: ") + QString::number(nro_venda); }

QString TextoPainelSenha(const QString& nomeFantasia, int nro_venda)
{
    // The name is free text and goes through escaparTexto, so that characters in it are not taken
    // for printer tags; the number is plain digits and needs no escaping. The tags around them are
    // part of the ticket's format, and the cut comes last, after the text has been printed.
    return QStringLiteral("</zera>\r\n</linha_dupla>\r\n</fn></ce><n>") + escpos::escaparTexto(nomeFantasia) +
           QStringLiteral("\r\n\r\n") +
           QStringLiteral("<e>") + LinhaComanda(nro_venda) + QStringLiteral("\r\n\r\n") +
           QStringLiteral("</n></e></ae></linha_dupla>\r\n</corte_total>");
}

report::Document RelatorioPainelSenha(const QString& nomeFantasia, int nro_venda)
{
    using report::font;
    report::Document doc(report::PageFormat::roll(80));
    doc.setMargins({3, 3, 3, 3});
    const double w = doc.contentWidth();
    // Name, label and number fill 0 to 30 and the code takes 32 to 68, within the height of 70.
    // The code is centred from its side of 36: with a width of 74 it starts at 19. A change to its
    // size has to be made in both the position and the rectangle.
    report::Band& b = doc.addTitle(70);
    b.text(QRectF(0, 0, w, 7), nomeFantasia).font(font(11, true)).align(Qt::AlignCenter);
    b.text(QRectF(0, 9, w, 9), QStringLiteral("COMANDA:")).font(font(14, true)).align(Qt::AlignCenter);
    b.text(QRectF(0, 18, w, 12), QString::number(nro_venda)).font(font(22, true)).align(Qt::AlignCenter);
    b.qrCode(QRectF((w - 36) / 2, 32, 36, 36), QString::number(nro_venda));
    return doc;
}

}  // namespace qvx::fechamento
