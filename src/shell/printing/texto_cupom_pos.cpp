/*
 * Builds the tagged ESC/POS text of a sale's receipt or pre-closing slip for printers of 48 or 42
 * columns. MontaTextoCupomPOS picks the layout for the width and hands it to Montagem, which
 * appends the sections to a single string in the order they print. Values are padded to their
 * columns first and escaped afterwards, while the tags of the layout are added outside them. A
 * delivery with a customer is the exception to the plain sequence: its customer section throws
 * away what was built so far and begins again.
 */
#include "shell/printing/texto_cupom_pos.h"

#include "platform/brformat.h"
#include "platform/escpos/pos_tags.h"
#include "platform/rounding.h"
#include "shell/printing/quebra_linha_item_cupom.h"
#include "shell/tipo_venda.h"
#include "shell/ufuncoes.h"

namespace qvx {
namespace {

const QString kFim = QStringLiteral("\r\n");
// Brings its own line end, so it is appended directly and not through linha(), which would add a
// blank line.
const QString kRegra = QStringLiteral("</linha_simples>\r\n");
const QString kRetirada = QStringLiteral("RETIRADA NO BALCÃO");

QString esq(const QString& x, int n) { return AcertaTexto(x, QStringLiteral("E"), n); }
QString dir(const QString& x, int n) { return AcertaTexto(x, QStringLiteral("D"), n); }
// Dots in place of blanks lead the eye from a label to its value.
QString pontos(const QString& x, int n) { return AcertaTexto(x, QStringLiteral("E"), n, QStringLiteral(".")); }
// A value of a register or typed by someone, once laid out: its "<" prints as typed. The
// terminal's own messages keep their tags.
QString cupomValor(const QString& x) { return escpos::escaparTexto(x); }
// A wrapped text or an observation: its line breaks stay.
QString cupomLinhas(const QString& x) { return escpos::escaparTextoLinhas(x); }

QString valor(double v) { return br::formatFloat(QStringLiteral("0.00"), v); }
QString quantidade(double v) { return br::formatFloat(QStringLiteral("0.000"), v); }
QString dataHora(const QDateTime& d) { return br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), d); }
// A count as the field gives it: "3", "2,5".
QString contagem(double v) { return QString::fromStdString(shortestDecimal(v)).replace(QLatin1Char('.'), QLatin1Char(',')); }

// What differs between the two layouts.
struct Layout {
    // The width at which the delivery's address lines are broken; 48 also selects the fuller sale
    // headers.
    int colunas;
    int ruaEmpresa, bairroEmpresa;
    int complementoEntrega;
    QString rotuloComplemento;
    int bairroCidadeEntrega;
    QString cabecalhoDescricaoPrimeiro, cabecalhoQuantidadePrimeiro;
    // Widths of the item's description and of an option's text, without the four blanks that
    // indent the option.
    int descricao, opcao;
    QString tituloFracionado;
    QString subtotal, descontoFechamento;
    // The charge label with its dots; the ":" and 9 columns of value come after it, as in 38 + 1 +
    // 9 = 48 and 32 + 1 + 9 = 42.
    int rotuloTaxa;
    QString tracoTotal;
    bool totalExpandido;
    // Widths of the labels that stand before a payment's value (9 columns) and the change (8
    // columns).
    int pagamento, troco;
    QString cabecalhoParcelas;
    // The last column of an instalment: 18 of document and a date of 10 characters leave 20 on 48
    // columns and 14 on 42.
    int valorParcela;
};

// The values are given by position, so a member added to Layout needs its value at the same place
// in both layouts.
const Layout kLayout48{48,
                       40,
                       48,
                       63,
                       QStringLiteral("<n>COMPL.:</n>"),
                       40,
                       QStringLiteral("Descrição do item          Valor  Qtde.    Total"),
                       QStringLiteral("Qtde.  Descrição do item          Valor    Total"),
                       23,
                       44,
                       QStringLiteral("</ce><n>---------------- Item Fracionado ---------------</n></ae>"),
                       QStringLiteral("Sub total.............................:"),
                       QStringLiteral("Desconto (-)..........................:"),
                       38,
                       AcertaTexto(QStringLiteral("_______________"), QStringLiteral("D"), 48),
                       true,
                       39,
                       16,
                       QStringLiteral("Documento         Vencimento               Valor"),
                       20};

const Layout kLayout42{42,
                       34,
                       40,
                       10,
                       QStringLiteral("<n>COMPL.: </n>"),
                       38,
                       QStringLiteral("Descrição do item   Valor   Qtde.  Total"),
                       QStringLiteral("Qtde.  Descrição do item   Valor   Total"),
                       17,
                       40,
                       QStringLiteral("</ce><n>------------- Item Fracionado ------------</n></ae>"),
                       QStringLiteral("Sub total.....................:"),
                       QStringLiteral("Desconto (-)...................:"),
                       32,
                       AcertaTexto(QStringLiteral("__________"), QStringLiteral("D"), 40),
                       false,
                       31,
                       12,
                       QStringLiteral("Documento         Vencimento         Valor"),
                       14};

constexpr int kOpcaoFracionado = 44;

// A piece of a receipt line: its text as it prints (no tags; a "<" prints as typed) and
// whether it is bold.
struct TrechoCupom {
    QString texto;
    bool negrito = false;
};

// The pieces as lines of at most `colunas` characters, broken at blanks (the blanks of a
// break dropped, a word longer than the line cut at its width, a line break of the text kept),
// with the bold tags around the bold runs across the lines; each line ends with CR LF. A line
// that fits is left as it is, its padding too.
QString LinhasQuebradasCupom(const QList<TrechoCupom>& trechos, int colunas, const QString& fimUltima = {})
{
    // The text of all the pieces together and, beside it, one bold flag per character. The breaks
    // can then be found on the plain text, with no tag counting as width, and the bold is put back
    // from the flags at the end.
    QString plano;
    QList<bool> negrito;
    for (const TrechoCupom& t : trechos) {
        for (const QChar ch : t.texto) {
            // Only the line feed marks a break, so a CR LF in the text counts once.
            if (ch == QLatin1Char('\r'))
                continue;
            plano += ch;
            negrito << t.negrito;
        }
    }
    struct Faixa {
        qsizetype inicio, fim;
    };
    QList<Faixa> linhas;
    qsizetype s = 0;
    const qsizetype n = plano.size();
    // The equality lets an empty text give one empty line, and a text that ends in a line break
    // give an empty last line.
    while (s <= n) {
        qsizetype quebra = plano.indexOf(QLatin1Char('\n'), s);
        if (quebra < 0)
            quebra = n;
        if (quebra - s <= colunas) {
            linhas.push_back({s, quebra});
            // Past the line break, or past the end when there is none, which finishes the loop.
            s = quebra + 1;
            continue;
        }
        // the last blank within the width ends the line; none: the word is cut at the width
        qsizetype e = -1;
        // The search starts one character past the width, as a blank right there lets a full line
        // stand. With 10 columns, "PIZZA GRANDE" has its blank at 5: the lines are "PIZZA" and
        // "GRANDE". The index stays inside the text because this stretch is longer than the width.
        for (qsizetype i = s + colunas; i > s; --i)
            if (plano.at(i) == QLatin1Char(' ')) {
                e = i;
                break;
            }
        // Either way `e` is beyond `s`, so each turn moves forward.
        if (e < 0)
            e = s + colunas;
        // Several blanks before the break are all dropped, not just the one found.
        qsizetype fim = e;
        while (fim > s && plano.at(fim - 1) == QLatin1Char(' '))
            --fim;
        linhas.push_back({s, fim});
        s = e;
        while (s < quebra && plano.at(s) == QLatin1Char(' '))
            ++s;
        if (s == quebra) {  // only blanks were left before the break or the end
            if (quebra == n)
                break;
            // Skips the line break that follows the dropped blanks, which would otherwise print an
            // extra empty line.
            s = quebra + 1;
        }
    }
    QString saida;
    // Carried from line to line: a bold run that crosses a break is neither closed nor reopened
    // there.
    bool aberto = false;
    for (qsizetype l = 0; l < linhas.size(); ++l) {
        QString trecho;
        for (qsizetype i = linhas[l].inicio; i < linhas[l].fim; ++i) {
            if (negrito[i] != aberto) {
                // The stretch is escaped before the tag is added, so the text's own "<" prints
                // while the tag still works.
                saida += escpos::escaparTexto(trecho);
                trecho.clear();
                saida += negrito[i] ? QStringLiteral("<n>") : QStringLiteral("</n>");
                aberto = negrito[i];
            }
            trecho += plano.at(i);
        }
        saida += escpos::escaparTexto(trecho);
        if (l + 1 == linhas.size()) {
            // Bold left open is closed here, so that it does not run into the next section.
            if (aberto)
                saida += QStringLiteral("</n>");
            // Goes before the CR LF of the last line, after the bold is closed.
            saida += fimUltima;
        }
        saida += kFim;
    }
    return saida;
}

// Builds one receipt. It keeps references to its arguments, which must outlive it, and texto() is
// meant to be called once per object, as it does not empty the string at its start.
class Montagem {
public:
    Montagem(const CupomPOS& c, const OpcoesCupomPOS& o, const CupomPOSAmbiente& a, const Layout& l)
        : c_(c), v_(c.venda), o_(o), a_(a), l_(l)
    {
    }

    QString texto()
    {
        // The sections print in this order. cliente() may clear the string, so whatever must
        // appear on a delivery has to come after it or be repeated in it.
        banner();
        if (!o_.suprimir_cabecalho_rodape_cupom)
            empresa();
        cabecalho();
        cliente();
        colunas();
        itens();
        fracionados();
        totais();
        pagamentos();
        // A pre-closing slip comes before the payment is settled: it lists the payments there are,
        // but no change, instalments or signature.
        if (!o_.Pre_Fechamento) {
            troco();
            parcelas();
        }
        mensagens();
        rodape();
        // The cut comes last of all, after a blank line, since text after it would print on the
        // next piece of paper.
        t_ += kFim + QStringLiteral("</corte_total>");
        return t_;
    }

private:
    TipoVenda tipo() const { return TipoVendaDoCodigo(v_.tipo_venda); }
    bool mesaOuComanda() const { return tipo() == TipoVenda::Mesa || tipo() == TipoVenda::Comanda; }
    bool entrega() const { return tipo() == TipoVenda::Delivery; }
    bool de48() const { return l_.colunas == 48; }
    void linha(const QString& s) { t_ += s + kFim; }
    void regra() { t_ += kRegra; }

    void banner()
    {
        linha(QStringLiteral("</zera>"));
        // The bold opened here is closed at the end of the next line, so the two lines belong
        // together.
        linha(QStringLiteral("</ce><n>*** CUPOM PARA SIMPLES CONFERENCIA ***"));
        linha(QStringLiteral("</ce>*** NAO É DOCUMENTO FISCAL *** </n>"));
    }

    void empresa()
    {
        const CupomPOSEmpresa& e = c_.empresa;
        linha(QStringLiteral("</ae>") + cupomValor(e.emp_003));
        // Padded first and escaped after, so that characters added by the escaping do not count in
        // the column width.
        linha(QStringLiteral("CNPJ: ") + cupomValor(esq(e.emp_004, 40)));
        linha(cupomValor(esq(e.cep_004, l_.ruaEmpresa) + esq(e.emp_007, 8)));
        linha(cupomValor(esq(e.cep_003, l_.bairroEmpresa)));
        linha(QStringLiteral("FONE: ") + cupomValor(esq(e.emp_013, 40)));
        regra();
    }

    void cabecalho()
    {
        const QString abertura = dataHora(v_.data_abertura);
        // The header depends on the kind of sale: a table or tab is known by its description and
        // its opening and closing times, the others by sale or receipt number. In some branches
        // the width changes the fields as well, and not just their layout.
        if (mesaOuComanda()) {
            linha(QStringLiteral("<n>") + cupomValor(v_.descricao_mesa) + QStringLiteral("</n>"));
            if (!de48()) {
                linha(QStringLiteral("Abertura: ") + abertura);
                linha(QStringLiteral("Fechamento: ") + dataHora(v_.data_atual));
            } else if (o_.Pre_Fechamento) {
                linha(QStringLiteral("Cliente:    "));
                linha(QStringLiteral("Abertura:   ") + abertura);
                linha(QStringLiteral("Fechamento: ") + dataHora(v_.data_atual));
                regra();
            } else {
                linha(QStringLiteral("Abertura: ") + abertura);
                linha(QStringLiteral("Fechamento: ") + dataHora(v_.data_atual));
                linha(QStringLiteral("Cupom: ") + v_.numero_cupom);
                operador();
                regra();
            }
        } else if (entrega()) {
            // Matters for a delivery without a customer; with one, cliente() clears this header
            // anyway.
            if (o_.suprimir_cabecalho_rodape_cupom)
                return;
            linha(QStringLiteral("Venda: ") + v_.nro_venda);
            linha(QStringLiteral("Data: ") + abertura);
            linha(QStringLiteral("Cupom: ") + v_.numero_cupom);
            if (de48()) {
                operador();
                regra();
            }
        } else if (tipo() == TipoVenda::Pdv) {
            linha(QStringLiteral("Venda:") + v_.nro_venda);
            linha(QStringLiteral("Cupom: ") + v_.numero_cupom);
            linha(QStringLiteral("Data: ") + abertura);
            operador();
            linha(QStringLiteral("Vendedor: ") + cupomValor(v_.nome_vendedor));
            regra();
        } else if (de48()) {
            linha(QStringLiteral("Venda: ") + v_.nro_venda + QStringLiteral(" Cupom: ") + v_.numero_cupom);
            linha(QStringLiteral("Data: ") + abertura);
            operador();
            regra();
        } else {
            linha(QStringLiteral("Cupom: ") + v_.numero_cupom);
            operador();
            regra();
        }
    }

    void operador() { linha(QStringLiteral("Operador: ") + cupomValor(a_.operador)); }

    void cliente()
    {
        // Without a customer the section leaves no trace, not even its rule.
        if (!c_.cliente)
            return;
        const CupomPOSCliente& k = *c_.cliente;
        if (!entrega()) {
            linha(QStringLiteral("Cliente:  ") + cupomValor(k.nome));
            linha(QStringLiteral("Endereço: ") + cupomValor(k.endereco));
            linha(QStringLiteral("Bairro:   ") + cupomValor(k.bairro));
            linha(QStringLiteral("Cidade:   ") + cupomValor(k.cidade_desc));
            linha(QStringLiteral("Telefone: ") + cupomValor(k.telefone1));
            linha(QStringLiteral("CPF:      ") + cupomValor(k.cpf));
            regra();
            return;
        }
        // A delivery starts again: banner and the customer's address, no company or sale header.
        const bool retirada = !v_.b_taxa_entrega;
        // Drops the banner, the company and the sale header already appended, whatever the header
        // option says. The banner is then printed anew, as it must be on each receipt.
        t_.clear();
        banner();
        // Added without a line end, so the alignment changes back after the centred banner with no
        // blank line.
        t_ += QStringLiteral("</ae>");
        if (retirada)
            linha(kRetirada);
        regra();
        // the address and the observation broken between words to the printer's columns, as
        // the items are: a street or a note longer than the line prints whole
        const auto campo = [this](const QString& rotulo, const QString& valor) {
            // Here `valor` is the text parameter and not the method that formats amounts. It is
            // passed unescaped, as LinhasQuebradasCupom does the escaping.
            t_ += LinhasQuebradasCupom({{rotulo, true}, {valor, false}}, l_.colunas);
        };
        campo(QStringLiteral("CLIENTE: "), v_.nome_cliente);
        campo(QStringLiteral("END.: "), v_.endereco);
        // The label of the layout carries its own bold tags. They are removed because
        // LinhasQuebradasCupom escapes its text and would print them as characters; the flag
        // beside the label makes it bold instead.
        const QString rotuloComplemento =
            QString(l_.rotuloComplemento).remove(QStringLiteral("<n>")).remove(QStringLiteral("</n>"));
        // Number and complement share one run of text: they stay on a line when they fit and are
        // broken together when they do not.
        t_ += LinhasQuebradasCupom({{QStringLiteral("NRO.: "), true},
                                    {esq(k.endereco_numero, 10), false},
                                    {rotuloComplemento, true},
                                    {esq(k.endereco_complemento, l_.complementoEntrega), false}},
                                   l_.colunas);
        campo(QStringLiteral("BAIRRO: "), esq(k.bairro, l_.bairroCidadeEntrega));
        campo(QStringLiteral("CIDADE: "), esq(k.cidade_desc, l_.bairroCidadeEntrega));
        campo(QStringLiteral("PONTO DE REFERÊNCIA: "), k.endereco_referencia);
        linha(QStringLiteral("<n>TELEFONES.: </n>"));
        t_ += LinhasQuebradasCupom({{esq(k.telefone1, 14) + QStringLiteral(" | ") + esq(k.telefone2, 14) +
                                         QStringLiteral(" | ") + k.celular1,
                                     false}},
                                   l_.colunas);
        // For a pick-up the notice goes before the note with a line feed between them, which the
        // wrapping keeps: "OBS.: RETIRADA NO BALCÃO" on one line and the note on the next. The
        // rule's tag is handed over to end the last line.
        t_ += LinhasQuebradasCupom(
            {{QStringLiteral("OBS.: ") + (retirada ? kRetirada + QLatin1Char('\n') : QString()) + v_.observacoes, true}},
            l_.colunas, QStringLiteral("</linha_simples>"));
    }

    bool descricaoPrimeiro() const { return o_.variacao_relatorio == 1; }

    void colunas()
    {
        // The heading has to follow the same test as item(), or the titles would stand over the
        // wrong columns.
        linha(descricaoPrimeiro() ? l_.cabecalhoDescricaoPrimeiro : l_.cabecalhoQuantidadePrimeiro);
        regra();
    }

    // The description in its column, broken between words ("PIZZA DE MUSSARELA (GRANDE)" keeps
    // "(GRANDE)" whole) on the pre-bill and the receipts alike.
    static QString quebra(const QString& descricao, int largura, const QString& antes, const QString& depois)
    {
        return QuebraLinhaItemCupom(descricao, largura, antes, depois);
    }

    // One item entry: the description wrapped, with price, quantity and total beside it.
    void item(const QString& descricao, double unitario, const QString& qtde, double total)
    {
        // Both orders fill the line: on 48 columns, 23 of description + 9 of price + 7 of quantity
        // + 9 of total, or 7 + 23 + 9 + 9 with the quantity first; on 42 the description has 17.
        // The wrapped text holds line breaks, so it is escaped with cupomLinhas, which keeps them.
        if (descricaoPrimeiro())
            linha(cupomLinhas(quebra(descricao, l_.descricao, QString(),
                                     dir(valor(unitario), 9) + dir(qtde, 7) + dir(valor(total), 9))));
        else
            linha(cupomLinhas(quebra(descricao, l_.descricao, esq(qtde, 7), dir(valor(unitario), 9) + dir(valor(total), 9))));
    }

    void opcoes(const QStringList& opcionais, int largura)
    {
        // The four blanks go in as the preceding text, so the further lines of a long option are
        // indented like its first. The bold tags stay outside the escaping.
        for (const QString& o : opcionais)
            linha(QStringLiteral("<n>") + cupomLinhas(quebra(o, largura, QStringLiteral("    "), QString())) +
                  QStringLiteral("</n>"));
    }

    void itens()
    {
        for (const CupomPOSItem& i : c_.itens) {
            item(i.descricao_item, i.vlrvenda, quantidade(i.qtdevenda), i.valor_total);
            opcoes(i.opcionais, l_.opcao);
        }
    }

    void fracionados()
    {
        const auto& f = c_.itensFracionados;
        if (f.isEmpty())
            return;
        regra();
        for (qsizetype i = 0; i < f.size(); ++i) {
            // A title opens each group. Entries are compared only with their neighbours, so those
            // of one fractioned item must come together in the list: for 7, 7, 9 there are a
            // title, two entries, a rule, a title and one entry.
            if (i == 0 || f[i].item_fracionado != f[i - 1].item_fracionado)
                linha(l_.tituloFracionado);
            // The quantity of a fraction is already text and prints as it comes, unlike the three
            // decimals of a whole item.
            item(f[i].descricao_item, f[i].vlrvenda, f[i].qtd_fracao, f[i].valor_total);
            opcoes(f[i].opcionais, kOpcaoFracionado);
            // Between groups only; after the last one, the rule that opens the totals does the
            // separating.
            if (i + 1 < f.size() && f[i + 1].item_fracionado != f[i].item_fracionado)
                regra();
        }
    }

    void totais()
    {
        regra();
        linha(l_.subtotal + dir(valor(v_.total_itens), 9));
        linha(QStringLiteral("    Desconto nos itens: ") + valor(v_.valor_desconto_itens));
        // Known only at the closing, so the pre-closing slip leaves the line out, while the
        // discount on the items prints on both.
        if (!o_.Pre_Fechamento)
            linha(l_.descontoFechamento + dir(valor(v_.desconto), 9));
        // The same amount, valor_tx, prints under a name that depends on the kind of sale.
        const QString rotuloTaxa = mesaOuComanda() ? QStringLiteral("Taxa de serviço (+)")
                                   : entrega()     ? QStringLiteral("Taxa de Entrega (+)")
                                                   : QStringLiteral("Acréscimos (+)");
        linha(pontos(rotuloTaxa, l_.rotuloTaxa) + QStringLiteral(":") + dir(valor(v_.valor_tx), 9));
        // The label is typed by someone, so it is escaped, and only after the dots have brought it
        // to its width.
        if (mesaOuComanda())
            linha(cupomValor(pontos(o_.mensagem_couvert, l_.rotuloTaxa)) + QStringLiteral(":") +
                  dir(valor(v_.total_couvert), 9));
        linha(l_.tracoTotal);
        // 12 characters of label and 12 of value make 24, half of a 48-column line, which leaves
        // room for expanded print there; the 42-column layout prints the total in normal width.
        const QString total =
            QStringLiteral("TOTAL PEDIDO") + dir(QStringLiteral("R$ ") + valor(v_.valor_total_venda), 12);
        linha(l_.totalExpandido ? QStringLiteral("<n><e>") + total + QStringLiteral("</e></n>")
                                : QStringLiteral("<n>") + total + QStringLiteral("</n>"));
        regra();
        linha(QStringLiteral("Qtde. de itens: ") + contagem(v_.nro_itens));
        if (mesaOuComanda()) {
            linha(QStringLiteral("Qtde. de pessoas: ") + contagem(v_.nro_pessoas));
            // Comes ready from the sale. Nothing is divided here, so zero people needs no care at
            // this point.
            linha(QStringLiteral("Total por pessoa: ") + br::money(v_.valor_pessoa));
        }
        regra();
    }

    void pagamentos()
    {
        const QString prefixo = entrega() ? QStringLiteral("TOTAL EM ") : QString();
        // The delivery's prefix is inside the padded text, so the values stay aligned with or
        // without it.
        for (const CupomPOSPagamento& p : c_.pagamentos)
            linha(cupomValor(esq(prefixo + p.desc_formapag, l_.pagamento)) + dir(valor(p.valor), 9));
    }

    void troco()
    {
        const QString rotulo = entrega() ? QStringLiteral("TROCO SOLICITADO") : QStringLiteral("TROCO");
        linha(QStringLiteral("<n><e>") + esq(rotulo, l_.troco) + dir(valor(v_.valor_troco), 8) +
              QStringLiteral("</e></n>"));
    }

    void parcelas()
    {
        // The customer's signature belongs to the instalments: a sale without them prints neither.
        if (c_.parcelasFiado.isEmpty())
            return;
        regra();
        linha(l_.cabecalhoParcelas);
        for (const CupomPOSParcela& p : c_.parcelasFiado)
            linha(cupomValor(pontos(p.documento, 18)) + br::date(p.data_vencimento) +
                  AcertaTexto(valor(p.valor), QStringLiteral("D"), l_.valorParcela, QStringLiteral(".")));
        regra();
        linha(QString());
        linha(QString());
        linha(QStringLiteral("</ce>") + QString(40, QLatin1Char('_')));
        linha(QStringLiteral("Assinatura do Cliente"));
        // Resets the print state after the centred signature, with no line end, so the messages
        // that follow do not inherit it.
        t_ += QStringLiteral("</zera>");
    }

    void mensagens()
    {
        // The rule is inside the test, so an empty message leaves no double rule before the
        // footer.
        if (!Empty(o_.mensagem_final)) {
            regra();
            linha(QStringLiteral("</ce><n>") + cupomLinhas(o_.mensagem_final) + QStringLiteral("</n>"));
        }
        if (!o_.Pre_Fechamento && !Empty(o_.entregador_delivery)) {
            regra();
            linha(QStringLiteral("Entregador: ") + cupomValor(o_.entregador_delivery));
        }
    }

    void rodape()
    {
        regra();
        if (!o_.suprimir_cabecalho_rodape_cupom) {
            // Not escaped, so tags in the system's banner take effect, unlike those in the values
            // of a sale.
            linha(QStringLiteral("</ce>") + a_.bannerSistema);
            linha(QStringLiteral("Versão ") + a_.versao);
            regra();
        }
        if (!Empty(o_.mensagem_comanda)) {
            t_ += kFim;
            linha(QStringLiteral("<ce><e><n>") + cupomLinhas(o_.mensagem_comanda));
        }
    }

    const CupomPOS& c_;
    const CupomPOSVenda& v_;
    const OpcoesCupomPOS& o_;
    const CupomPOSAmbiente& a_;
    const Layout& l_;
    // The receipt so far. The sections append to it, and cliente() may empty it for a delivery.
    QString t_;
};

}  // namespace

QString MontaTextoCupomPOS(const CupomPOS& cupom, const OpcoesCupomPOS& opcoes, const CupomPOSAmbiente& ambiente,
                           int colunas)
{
    // Just these two widths have a layout. Any other gives an empty text, including the 0 that
    // ColunasPerfilImpressora answers for a profile without COLUNAS, so a caller must be ready for
    // an empty receipt.
    if (colunas == 48)
        return Montagem(cupom, opcoes, ambiente, kLayout48).texto();
    if (colunas == 42)
        return Montagem(cupom, opcoes, ambiente, kLayout42).texto();
    return {};
}

}  // namespace qvx
