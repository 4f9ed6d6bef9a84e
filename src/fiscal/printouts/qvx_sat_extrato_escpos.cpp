/*
 * Prints the extract on a receipt printer by filling the printer's buffer with lines of tagged
 * text, block by block. The printing operations let the base class choose the documents, activate
 * the printer unless an Enviar callback is set, build the blocks in paper order and then hand over
 * the buffer. Style tags stay in force from one line to the next, so the order of the lines
 * matters. When page mode is available, logo and QR code can share the width with text, and the
 * other blocks leave out what that side text carries. The buffer is shared state and is emptied
 * after success and failure alike.
 */
#include "fiscal/printouts/qvx_sat_extrato_escpos.h"

#include <algorithm>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/documentos_formatados.h"
#include "fiscal/core/estados.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfe_canc.h"
#include "fiscal/sat/qvx_sat_erro.h"
#include "platform/escpos/pos_tags.h"
#include "platform/escpos/qvx_pos_printer.h"
#include "platform/scope_guard.h"
#include "platform/text/colunas.h"
#include "platform/text/number_mask.h"
#include "platform/text/utf8.h"

namespace qvx {
namespace {

// Page-mode geometry of the extract, in dots: the left region and the right one beside it.
constexpr int kLarguraEsquerda = 290;
// The right region starts where the left one ends, so both together span 290 + 325 = 615 dots.
constexpr int kLarguraDireita = 325;
constexpr int kAlturaMinimaLogo = 230;

const std::string kQuebra = "\r\n";
const std::string kNotaTributosItem = "*Valor aproximado dos tributos do item";

// The tag takes left, top, width and height in that order: 290, 0, 325 and 230 give
// "<mp_regiao>290,0,325,230</mp_regiao>".
std::string regiao(int esquerda, int topo, int largura, int altura)
{
    return "<mp_regiao>" + std::to_string(esquerda) + "," + std::to_string(topo) + "," + std::to_string(largura) +
           "," + std::to_string(altura) + "</mp_regiao>";
}

// Breaks go between the lines and none after the last, so a closing tag can follow the text
// directly.
std::string juntar(const std::vector<std::string>& linhas)
{
    std::string out;
    for (std::size_t i = 0; i < linhas.size(); ++i)
        out += (i ? kQuebra : "") + linhas[i];
    return out;
}

std::string trocar(std::string texto, const std::string& de, const std::string& para)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, since an empty one matches
    // everywhere.
    for (std::size_t pos = 0; (pos = texto.find(de, pos)) != std::string::npos; pos += para.size())
        texto.replace(pos, de.size(), para);
    return texto;
}

// Counts characters instead of bytes, since each takes one printed column: "NÃO" is 3 wide
// although it has 4 bytes in UTF-8.
int largura(const std::string& texto) { return int(utf8::length(texto)); }

// The text cut or padded with blanks on its right to `colunas` characters.
std::string ajustar(const std::string& texto, int colunas)
{
    // Works on decoded characters so that a cut cannot split an accented letter. A negative width
    // counts as 0 and gives an empty text.
    std::u32string t = utf8::decode(texto);
    t.resize(std::size_t(std::max(0, colunas)), U' ');
    return utf8::encode(t);
}

// A blank number stays empty instead of being formatted, which lets callers test the result for an
// unidentified consumer.
std::string consumidorFormatado(const std::string& CNPJCPF)
{
    const std::string numero = Trim(CNPJCPF);
    return numero.empty() ? std::string() : FormatarCNPJouCPF(numero);
}

// A value of the document (names, products, addresses, notes) as it enters the tag text:
// printed as written, never taken for a tag or a printer command.
std::string dado(const std::string& texto)
{
    return escpos::escaparTexto(QString::fromStdString(texto)).toStdString();
}

// Meant for lines already wrapped: escaping first would make the wrapping count the escape marks
// as printed columns.
std::vector<std::string> dados(std::vector<std::string> linhas)
{
    for (std::string& l : linhas)
        l = dado(l);
    return linhas;
}

std::string comandosQRCode(const std::string& conteudo)
{
    return "<qrcode_tipo>2</qrcode_tipo><qrcode_error>0</qrcode_error><qrcode>" + conteudo + "</qrcode>";
}

}  // namespace

// Throws instead of handing out a null reference. The operations call it before their guards are
// set up, which is why those guards can use FPosPrinter directly.
TQvxPosPrinter& TQvxSATExtratoESCPOS::Impressora() const
{
    if (!FPosPrinter)
        throw EQvxSATErro("Componente PosPrinter não associado");
    return *FPosPrinter;
}

namespace {

QString chaveDoExtrato(const cfe::TCFe* cupom)
{
    return cupom ? QString::fromStdString(Trim(cupom->infCFe.ID)) : QString();
}

}  // namespace

// With Enviar set the text goes to the callback and the printer is not activated, but it must
// still be assigned, because its buffer and column widths are used.
void TQvxSATExtratoESCPOS::AtivarPosPrinter()
{
    TQvxPosPrinter& impressora = Impressora();
    if (!Enviar)
        impressora.Ativar();
}

// The printer lists the tags it lacks, so a tag missing from that list counts as supported. Letter
// case is ignored.
bool TQvxSATExtratoESCPOS::SuportaTag(const char* ATag) const
{
    return !Impressora().TagsNaoSuportadas().contains(QString::fromLatin1(ATag), Qt::CaseInsensitive);
}

// Needs page mode, and the printer's setting to ignore the logo wins over the option of the
// extract.
bool TQvxSATExtratoESCPOS::LogoLateral() const
{
    return !Impressora().ConfigLogo.IgnorarLogo && ImprimeLogoLateral && SuportaTag("<mp>");
}

// Header, taxpayer notes, footer and cancellation data all ask this, and they must get the same
// answer within one extract: when it is true, the consumer, the SAT number and the time move from
// their own lines to the text beside the QR code.
bool TQvxSATExtratoESCPOS::QRCodeLateral() const
{
    return ImprimeQRCode && ImprimeQRCodeLateral && SuportaTag("<mp>");
}

int TQvxSATExtratoESCPOS::ColunasCondensada() const { return Impressora().ColunasFonteCondensada(); }
int TQvxSATExtratoESCPOS::ColunasNormal() const { return Impressora().ColunasFonteNormal; }
int TQvxSATExtratoESCPOS::ColunasExpandida() const { return Impressora().ColunasFonteExpandida(); }

void TQvxSATExtratoESCPOS::Linha(const std::string& ALinha) { Impressora().Buffer << QString::fromStdString(ALinha); }

// The prefix goes on the first line, and its tags hold for the rest. An empty list writes nothing,
// not even the prefix.
void TQvxSATExtratoESCPOS::Linhas(const std::string& APrefixo, const std::vector<std::string>& ALinhas)
{
    for (std::size_t i = 0; i < ALinhas.size(); ++i)
        Linha((i == 0 ? APrefixo : std::string()) + ALinhas[i]);
}

// ---- printing operations

void TQvxSATExtratoESCPOS::ImprimirExtrato(cfe::TCFe* ACFe)
{
    // The base class settles the document first, because the blocks and the name of the print job
    // read it through CFe().
    TQvxSATExtratoClass::ImprimirExtrato(ACFe);
    AtivarPosPrinter();
    MontarExtrato(false);
    ImprimirBuffer(QStringLiteral("Extrato do CF-e ") + chaveDoExtrato(CFe()));
}

void TQvxSATExtratoESCPOS::ImprimirExtratoResumido(cfe::TCFe* ACFe)
{
    TQvxSATExtratoClass::ImprimirExtratoResumido(ACFe);
    AtivarPosPrinter();
    MontarExtrato(true);
    ImprimirBuffer(QStringLiteral("Extrato resumido do CF-e ") + chaveDoExtrato(CFe()));
}

void TQvxSATExtratoESCPOS::ImprimirExtratoCancelamento(cfe::TCFe* ACFe, cfecanc::TCFeCanc* ACFeCanc)
{
    TQvxSATExtratoClass::ImprimirExtratoCancelamento(ACFe, ACFeCanc);
    AtivarPosPrinter();
    // Drops the half-built text if a block throws, so it does not end up in front of the next
    // print.
    const ScopeFail descarta([this] { FPosPrinter->Buffer.clear(); });
    // The cancelled sale comes first with its total and its own codes, followed by the data of the
    // cancellation. Items, payments and notes are left out.
    GerarCabecalho(true);
    GerarTotais(true);
    GerarRodape(true);
    GerarDadosCancelamento();
    GerarFechamento();
    ImprimirBuffer(QStringLiteral("Extrato do cancelamento do CF-e ") + chaveDoExtrato(CFe()));
}

// Builds the full extract in the printer's buffer but returns it as text with the tags removed
// instead of printing it. The printer is not activated here, though it must be assigned for its
// buffer and widths.
std::string TQvxSATExtratoESCPOS::GerarImpressaoFiscalMFe(cfe::TCFe* ACFe)
{
    TQvxSATExtratoClass::ImprimirExtrato(ACFe);
    // A document with a blank ID is treated as not loaded.
    if (!CFe() || Trim(CFe()->infCFe.ID).empty())
        throw EQvxSATErro("Nenhum CFe carregado na memória");
    TQvxPosPrinter& impressora = Impressora();
    const bool qrCode = ImprimeQRCode;
    // Runs on every way out, exceptions included. The returned text is built before the guard
    // clears the buffer, so the result is not affected.
    const ScopeExit restaura([&] {
        impressora.Buffer.clear();
        ImprimeQRCode = qrCode;
    });
    // Turning the option off also makes QRCodeLateral false, so the consumer and the SAT number
    // are written as ordinary lines.
    ImprimeQRCode = false;
    MontarExtrato(false);
    return escpos::removerTags(impressora.Buffer.join(QString::fromStdString(kQuebra))).toStdString();
}

// The calls are in paper order. The summary skips the items and tells GerarObsContribuinte, which
// then drops the note that explains the item taxes.
void TQvxSATExtratoESCPOS::MontarExtrato(bool AResumido)
{
    const ScopeFail descarta([this] { FPosPrinter->Buffer.clear(); });
    GerarCabecalho(false);
    if (!AResumido)
        GerarItens();
    GerarTotais(false);
    GerarPagamentos();
    GerarObsFisco();
    GerarDadosEntrega();
    GerarObsContribuinte(AResumido);
    GerarRodape(false);
    GerarFechamento();
}

void TQvxSATExtratoESCPOS::ImprimirBuffer(const QString& documento)
{
    TQvxPosPrinter& impressora = Impressora();
    if (Enviar) {
        // Empties the buffer even when the callback throws, so the same text is not sent again
        // with the next document.
        const ScopeExit esvazia([&] { impressora.Buffer.clear(); });
        // The text ends with a line break so that its last line is complete; an empty buffer stays
        // an empty text.
        const QString texto = impressora.Buffer.join(QStringLiteral("\r\n")) +
                              (impressora.Buffer.isEmpty() ? QString() : QStringLiteral("\r\n"));
        Enviar(texto, NumCopias(), documento);
        return;
    }
    // The buffer never outlives this print, printed or not, so a failed print is not
    // printed again in front of the next one; the printer's own copies are left as they were.
    const int copias = impressora.NumCopias;
    const ScopeExit restaura([&] {
        impressora.Buffer.clear();
        impressora.NumCopias = copias;
    });
    impressora.NumCopias = NumCopias();
    impressora.Imprimir();
}

// ---- blocks

void TQvxSATExtratoESCPOS::GerarCabecalho(bool ACancelamento)
{
    const cfe::TCFe& cupom = *CFe();
    const cfe::TEmit& emissor = cupom.Emit;
    const cfe::TenderEmit& end = emissor.EnderEmit;

    // Each optional part brings its own separator, so a missing one leaves no stray comma or
    // double blank: "RUA A", "10" and no complement or district give "RUA A, 10 " with the
    // municipality right after it.
    std::string endereco = Trim(end.xLgr);
    if (!Trim(end.nro).empty())
        endereco += ", " + Trim(end.nro);
    endereco += " ";
    if (!Trim(end.xCpl).empty())
        endereco += Trim(end.xCpl) + " ";
    if (!Trim(end.xBairro).empty())
        endereco += Trim(end.xBairro) + " ";
    endereco += Trim(end.xMun) + "-" + CUFtoUF(cupom.ide.cUF) + " " + FormatarCEP(end.CEP);

    if (LogoLateral()) {
        const bool temFantasia = !Trim(emissor.xFant).empty();
        const std::string texto =
            (temFantasia ? Trim(emissor.xFant) + "\n" : std::string()) + Trim(emissor.xNome) + "\n" + endereco;
        // Half the condensed columns less 2 is the room in the right region: 64 columns leave 30
        // per line. Wrapping comes before escaping, so escape marks do not use up columns.
        const std::vector<std::string> linhas = dados(QuebraLinhas(texto, ColunasCondensada() / 2 - 2));
        // Escaped like the lines it is searched in; otherwise a name with a special character
        // would not be found.
        const std::string destaque = dado(temFantasia ? Trim(emissor.xFant) : Trim(emissor.xNome));
        // Only the first occurrence: the legal name often repeats the trade name.
        std::string emitente = juntar(linhas);
        // A name that was wrapped over two lines is not found and stays in normal weight.
        if (const auto pos = emitente.find(destaque); pos != std::string::npos && !destaque.empty())
            emitente = emitente.substr(0, pos) + "<n>" + destaque + "</n>" + emitente.substr(pos + destaque.size());
        // Both regions get the same height, the larger of the text's and the logo's minimum, so a
        // short address does not cut the logo.
        const int altura = std::max(Impressora().CalcularAlturaTexto(int(linhas.size())), kAlturaMinimaLogo);
        std::string avancos;
        // Five text lines put four breaks ahead of the logo, so its position follows the length of
        // the text beside it.
        for (std::size_t i = 1; i < linhas.size(); ++i)
            avancos += kQuebra;
        // Page mode opens here and closes at the end of the next line, so nothing may be written
        // between the two.
        Linha("</zera><mp>" + regiao(0, 0, kLarguraEsquerda, altura) + avancos + "</logo>");
        Linha(regiao(kLarguraEsquerda, 0, kLarguraDireita, altura) + "</ae><c>" + emitente + "</mp>");
    } else {
        Linha("</zera></ce></logo>");
        Linha("<n>" + dado(Trim(emissor.xFant)) + "</n>");
        Linha("<c>" + dado(Trim(emissor.xNome)));
        Linhas("", dados(QuebraLinhas(endereco, ColunasCondensada())));
    }

    std::string documentos = "</ce><c>CNPJ:" + FormatarCNPJ(emissor.CNPJ) + " IE:" + dado(Trim(emissor.IE));
    // A municipal registration of "0" counts as not filled in.
    if (!Trim(emissor.IM).empty() && Trim(emissor.IM) != "0")
        documentos += " IM:" + dado(Trim(emissor.IM));
    Linha(documentos);

    const bool homologacao = cupom.ide.tpAmb == taHomologacao;
    // A cancellation shows its own number, not that of the sale. In the test environment six zeros
    // take the place of either.
    const int numero = ACancelamento ? CFeCanc()->ide.nCFe : cupom.ide.nCFe;
    Linha("</ce><c><n>EXTRATO No. <e>" + (homologacao ? std::string("000000") : Poem_Zeros(numero, 6)) +
          "</e> do CUPOM FISCAL ELETRÔNICO - SAT</n>");

    if (ACancelamento) {
        Linha("</ce></fn><n>CANCELAMENTO</n>");
        Linha("<c><n>DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO</n>");
    }

    if (homologacao) {
        Linha("</ce></fn>");
        Linha(" = T E S T E =");
        Linha(" ");
        // The lower limit matters because a negative width cast to size_t would become a huge
        // length.
        for (int i = 0; i < 3; ++i)
            Linha(std::string(std::size_t(std::max(0, ColunasNormal())), '>'));
        Linha(" ");
    }

    // With the QR code at the side, GerarRodape writes the consumer next to it, so printing it
    // here would repeat it.
    if (QRCodeLateral())
        return;
    bool impresso = false;
    const std::string documento = consumidorFormatado(cupom.Dest.CNPJCPF);
    if (ImprimeCPFNaoInformado || !documento.empty()) {
        Linha("</ae><c></linha_simples>");
        Linha("CPF/CNPJ do Consumidor: " +
              (documento.empty() ? std::string("CONSUMIDOR NÃO IDENTIFICADO") : documento));
        impresso = true;
    }
    if (!Trim(cupom.Dest.xNome).empty()) {
        Linha("Razão Social/Nome: " + dado(Trim(cupom.Dest.xNome)));
        impresso = true;
    }
    // The closing rule is drawn if something was written above it. A cancellation goes straight on
    // to its total without one.
    if (impresso && !ACancelamento)
        Linha("</linha_simples>");
}

// Writes the headings, then for each item its one or two lines and its adjustments. The "|" in a
// text marks where PadSpace puts the blanks that fill the line.
void TQvxSATExtratoESCPOS::GerarItens()
{
    const cfe::TCFe& cupom = *CFe();
    const int colunas = ColunasCondensada();
    Linha("</ae><c>" + PadSpace("#|COD|DESC|QTD|UN|VL UN R$|(VL TR R$)*|VL ITEM R$", colunas));
    Linha("</linha_simples>");

    for (int i = 0; i < cupom.Det.Count(); ++i) {
        const cfe::TDetCollectionItem& det = cupom.Det[i];
        const cfe::TProd& p = det.Prod;
        const std::string numero = Poem_Zeros(det.nItem, 3);
        // The EAN is used when the option asks for it and the product has one; otherwise the
        // product's own code is printed.
        const std::string codigo = dado(ImprimeCodigoEan && !Trim(p.cEAN).empty() ? Trim(p.cEAN) : Trim(p.cProd));
        const std::string descricao = Trim(p.xProd);
        const double qCom = p.qCom.toDouble();
        const std::string quantidade = FormatarQuantidade(qCom, false);
        const std::string unidade = Trim(p.uCom);  // escaped as it is laid out
        // Fuel is priced to three decimals, so 5.899 prints as 5,899; other products use the
        // configured format for unit prices.
        const std::string unitario =
            p.EhCombustivel ? text::formatNumberMask(",0.000", p.vUnCom, ',', '.') : FormatarValorUnitario(p.vUnCom);
        // Without a tax amount one blank remains, which keeps the unit price apart from the item's
        // value.
        const std::string tributos =
            det.Imposto.vItem12741 > Amount() ? " (" + ValorExtrato(det.Imposto.vItem12741) + ") " : std::string(" ");
        const std::string bruto = ValorExtrato(p.vProd);

        if (ImprimeEmUmaLinha) {
            // The description gets the columns left by the other parts: of 64, with 10 before and
            // 30 after, it has 24. The room is measured with the unit as written and the line
            // printed with the escaped one, so its escape marks take nothing from the description.
            // With no room left the description comes out empty.
            const std::string antes = numero + " " + codigo + " ";
            const std::string largo = " " + quantidade + " " + unidade + " X " + unitario + tributos + bruto;
            const std::string depois = " " + quantidade + " " + dado(unidade) + " X " + unitario + tributos + bruto;
            Linha("</ae><c>" + antes + dado(ajustar(descricao, colunas - largura(antes) - largura(largo))) + depois);
        } else {
            // In this form the description has its own line and is not cut; the figures follow in
            // fixed widths, so they line up from item to item.
            Linha("</ae><c>" + numero + " " + codigo + " " + dado(descricao));
            Linha("</ae><c>" + PadSpace(PadLeft(quantidade, 15) + " " + dado(ajustar(unidade, 6)) + " X " +
                                            PadLeft(unitario, 13) + "|" + tributos + bruto,
                                        colunas));
        }

        // Collected before printing, because whether there are any also decides on the blank line
        // after the item.
        std::vector<std::string> extras;
        if (ImprimeDescAcrescItem) {
            // The amounts are positive and the sign comes from the mask: a discount of 2.50 prints
            // as -2,50.
            if (p.vDesc > Amount())
                extras.push_back("desconto sobre item|" + ValorExtrato(p.vDesc, "-,0.00"));
            if (p.vOutro > Amount())
                extras.push_back("acréscimo sobre item|" + ValorExtrato(p.vOutro, "+,0.00"));
            if (p.vRatDesc > Amount())
                extras.push_back("rateio de desconto sobre subtotal|" + ValorExtrato(p.vRatDesc, "-,0.00"));
            if (p.vRatAcr > Amount())
                extras.push_back("rateio de acréscimo sobre subtotal|" + ValorExtrato(p.vRatAcr, "+,0.00"));
        }
        // Shown whatever ImprimeDescAcrescItem says, and the tax base comes with it, as the
        // deduction changes that base.
        if (det.Imposto.ISSQN.vDeducISSQN > Amount()) {
            extras.push_back("dedução para ISSQN|" + ValorExtrato(det.Imposto.ISSQN.vDeducISSQN, "-,0.00"));
            extras.push_back("base de cálculo ISSQN|" + ValorExtrato(det.Imposto.ISSQN.vBC));
        }
        for (const std::string& extra : extras)
            Linha("</ae><c>" + PadSpace(extra, colunas));
        // Sets an item with adjustments apart from the next one, so the last item gets no blank
        // line.
        if (!extras.empty() && i < cupom.Det.Count() - 1)
            Linha(" ");
    }
}

void TQvxSATExtratoESCPOS::GerarTotais(bool ACancelamento)
{
    const cfe::TTotal& total = CFe()->Total;
    // A cancellation shows just the total of the cancelled sale.
    if (ACancelamento) {
        Linha("</ae></fn><n>TOTAL R$</n> " + ValorExtrato(total.vCFe));
        return;
    }
    const int colunas = ColunasCondensada();
    // Additions less discounts in one figure: 1.00 added and 3.00 taken off give -2.00. The
    // negative value is turned positive before formatting because the mask already supplies the
    // minus. If both are equal, no line is printed.
    const Amount ajustes = total.ICMSTot.vOutro - total.ICMSTot.vDesc;
    const Amount descontoSubtotal = total.DescAcrEntr.vDescSubtot;
    const Amount acrescimoSubtotal = total.DescAcrEntr.vAcresSubtot;
    Linha("</ae><c> ");
    if (!ajustes.isZero() || !descontoSubtotal.isZero() || !acrescimoSubtotal.isZero())
        Linha(PadSpace("Total Bruto de Itens|" + ValorExtrato(total.ICMSTot.vProd), colunas));
    if (!ajustes.isZero())
        Linha(PadSpace("Total de descontos/acréscimos sobre item|" +
                           (ajustes < Amount() ? ValorExtrato(-ajustes, "-,0.00") : ValorExtrato(ajustes, "+,0.00")),
                       colunas));
    if (descontoSubtotal > Amount())
        Linha(PadSpace("Desconto sobre subtotal|" + ValorExtrato(descontoSubtotal, "-,0.00"), colunas));
    if (acrescimoSubtotal > Amount())
        Linha(PadSpace("Acréscimo sobre subtotal|" + ValorExtrato(acrescimoSubtotal, "+,0.00"), colunas));
    // The expanded font fits fewer characters on a line, so the total is laid out with its own
    // column count.
    Linha("</ae></fn><e>" + PadSpace("TOTAL R$|" + ValorExtrato(total.vCFe), ColunasExpandida()) + "</e>");
}

void TQvxSATExtratoESCPOS::GerarPagamentos()
{
    const cfe::TMPCollection& pagamentos = CFe()->Pagto;
    // This blank line also returns to the normal font, which the widths of the lines below are
    // based on.
    Linha("</ae></fn> ");
    for (int i = 0; i < pagamentos.Count(); ++i)
        Linha(PadSpace(CodigoMPToDescricao(pagamentos[i].cMP) + "|" + ValorExtrato(pagamentos[i].vMP), ColunasNormal()));
    if (pagamentos.vTroco > Amount())
        Linha(PadSpace("Troco R$|" + ValorExtrato(pagamentos.vTroco), ColunasNormal()));
}

void TQvxSATExtratoESCPOS::GerarObsFisco()
{
    const cfe::TCFe& cupom = *CFe();
    const cfe::TobsFiscoCollection& observacoes = ObservacoesFisco(cupom);
    const bool simples = cupom.Emit.cRegTrib == RTSimplesNacional;
    // A Simples Nacional issuer gets the legal line even without observations; for others an empty
    // list prints nothing, not even the spacing line.
    if (observacoes.Count() == 0 && !simples)
        return;
    Linha("</ae><c> ");
    if (simples)
        Linha("ICMS a ser recolhido conforme LC 123/2006 - Simples Nacional");
    for (int i = 0; i < observacoes.Count(); ++i)
        Linha(dado(observacoes[i].xCampo) + "-" + dado(observacoes[i].xTexto));
}

void TQvxSATExtratoESCPOS::GerarDadosEntrega()
{
    const cfe::TEntrega& e = CFe()->Entrega;
    const std::string xLgr = Trim(e.xLgr), nro = Trim(e.nro), xCpl = Trim(e.xCpl), xBairro = Trim(e.xBairro),
                      xMun = Trim(e.xMun);
    // The delivery address counts as missing when all five parts are blank; a UF alone does not
    // bring up the block.
    if ((xLgr + nro + xCpl + xBairro + xMun).empty())
        return;
    const std::string titulo = "ENDEREÇO DE ENTREGA:";
    std::string texto = titulo + " " + xLgr + " ";
    if (!nro.empty())
        texto += ", " + nro;
    texto += " ";
    if (!xCpl.empty())
        texto += xCpl + " ";
    if (!xBairro.empty())
        texto += xBairro + " ";
    texto += xMun + "-" + Trim(e.UF);
    Linha("</ae><c> ");
    // The title is wrapped together with the address so that its columns count, and made bold
    // afterwards, since the tag would otherwise be counted as text.
    Linha(AplicarAtributoTexto(juntar(dados(QuebraLinhas(texto, ColunasCondensada()))), titulo, "<n>"));
}

void TQvxSATExtratoESCPOS::GerarObsContribuinte(bool AResumido)
{
    const cfe::TCFe& cupom = *CFe();
    const std::string infCpl = Trim(cupom.InfAdic.infCpl);
    const Amount tributos = cupom.Total.vCFeLei12741;
    const bool olhoNoImposto = ImprimeMsgOlhoNoImposto && tributos > Amount();
    if (infCpl.empty() && !olhoNoImposto)
        return;
    Linha("</ae></fn> ");
    Linha("OBSERVAÇÕES DO CONTRIBUINTE");
    // A ";" in the notes stands for a line break: "A;B" prints on two lines.
    if (!infCpl.empty())
        Linhas("<c>", dados(QuebraLinhas(trocar(infCpl, ";", "\n"), ColunasCondensada())));
    // This explains the asterisk in the item headings, so the summary, which has no items, does
    // without it. With the QR code at the side, GerarRodape adds it to the side text instead.
    if (!AResumido && !QRCodeLateral())
        Linha("<c>" + kNotaTributosItem);
    if (olhoNoImposto) {
        Linha("<c>" + PadSpace("Valor aproximado dos tributos deste cupom R$|<n>" + ValorExtrato(tributos) + "</n>",
                               ColunasCondensada()));
        Linha("(conforme Lei Fed. 12.741/2012)");
    }
}

void TQvxSATExtratoESCPOS::GerarRodape(bool ACancelamento)
{
    const cfe::TCFe& cupom = *CFe();
    const bool lateral = QRCodeLateral();
    // With the QR code at the side, a blank line is enough here, as the SAT number and the time
    // are added to the side text below.
    if (lateral) {
        Linha(" ");
    } else {
        if (!ACancelamento)
            Linha("</fn></linha_simples>");
        Linha("</ce></fn>SAT No. <n>" + FormatarSerieSAT(cupom.ide.nserieSAT) + "</n>");
        Linha(FormatarDataHoraExtrato(cupom.ide.dhEmi));
    }

    const std::string chave = FormatarChaveAcesso(cupom.infCFe.ID);
    // If the formatted key is wider than the condensed line, the plain ID is printed: a key of 54
    // characters does not fit in 48 columns.
    Linha("</ce><c>" + (largura(chave) > ColunasCondensada() ? cupom.infCFe.ID : chave));
    GerarCodigoBarras(cupom.infCFe.ID, false);

    if (!ImprimeQRCode)
        return;
    const std::string conteudo = CalcularConteudoQRCode(cupom.infCFe.ID, cupom.ide.dhEmi, cupom.Total.vCFe,
                                                        cupom.Dest.CNPJCPF, cupom.ide.assinaturaQRCODE);
    if (!lateral) {
        Linha(comandosQRCode(conteudo));
        if (!ACancelamento && !MsgAppQRCode.empty())
            Linhas("</ce><c>", QuebraLinhas(MsgAppQRCode, ColunasCondensada()));
        return;
    }

    std::string lateralTexto;
    const std::string documento = consumidorFormatado(cupom.Dest.CNPJCPF);
    std::string nome = dado(Trim(cupom.Dest.xNome));
    // The unidentified text needs both the document and the name to be missing, so a consumer
    // known by name alone is still shown by name.
    if (nome.empty() && ImprimeCPFNaoInformado && documento.empty())
        nome = "CONSUMIDOR NÃO IDENTIFICADO";
    if (!documento.empty() || !nome.empty())
        lateralTexto += "Consumidor: " + documento + (!documento.empty() && !nome.empty() ? " - " : "") + nome + "\n";
    lateralTexto += "No.Série do SAT:" + FormatarSerieSAT(cupom.ide.nserieSAT) + "\n" +
                    FormatarDataHoraExtrato(cupom.ide.dhEmi) + "\n";
    if (!MsgAppQRCode.empty())
        lateralTexto += "\n" + MsgAppQRCode + "\n";
    if (!ACancelamento)
        lateralTexto += "\n" + kNotaTributosItem;
    // The titles must match the text built above letter for letter, because they are searched for
    // in it to be made bold.
    GerarQRCodeLateral(conteudo, lateralTexto, {"Consumidor:", "No.Série do SAT:"});
}

// Follows the same steps as GerarRodape, but for the cancellation's own document: its key,
// signature and SAT number, with the time taken from infCFe rather than ide.
void TQvxSATExtratoESCPOS::GerarDadosCancelamento()
{
    const cfecanc::TCFeCanc& canc = *CFeCanc();
    const bool lateral = QRCodeLateral();
    Linha("</fn></linha_simples>");
    Linha("</ce><n>DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO</n>");
    if (!lateral) {
        Linha("SAT No. <n>" + FormatarSerieSAT(canc.ide.nserieSAT) + "</n>");
        Linha(FormatarDataHoraExtrato(canc.infCFe.dhEmi));
    }
    const std::string chave = FormatarChaveAcesso(canc.infCFe.ID);
    Linha("</ce><c>" + (largura(chave) > ColunasCondensada() ? canc.infCFe.ID : chave));
    // Passing true skips the width check, so in automatic mode the key stays in one barcode
    // whenever code128c is supported.
    GerarCodigoBarras(canc.infCFe.ID, true);

    if (!ImprimeQRCode)
        return;
    const std::string conteudo = CalcularConteudoQRCode(canc.infCFe.ID, canc.infCFe.dhEmi, canc.Total.vCFe,
                                                        canc.Dest.CNPJCPF, canc.ide.assinaturaQRCODE);
    if (lateral) {
        const std::string lateralTexto =
            "No.Série do SAT:" + FormatarSerieSAT(canc.ide.nserieSAT) + "\n" + FormatarDataHoraExtrato(canc.infCFe.dhEmi);
        GerarQRCodeLateral(conteudo, lateralTexto, {"No.Série do SAT:"});
        return;
    }
    Linha(comandosQRCode(conteudo));
    if (!MsgAppQRCode.empty())
        Linhas("</ce><c>", QuebraLinhas(MsgAppQRCode, ColunasCondensada()));
}

void TQvxSATExtratoESCPOS::GerarFechamento()
{
    const std::string sistema = Trim(Sistema);
    const std::string site = Trim(Site);
    if (!sistema.empty() || !site.empty()) {
        Linha("</linha_simples>");
        Linhas("</ce><c>", QuebraLinhas(sistema + (!sistema.empty() && !site.empty() ? " - " : "") + site,
                                        ColunasCondensada()));
    }
    // Must be the last line written, since it cuts the paper or feeds it past the text.
    Linha(Impressora().CortaPapel ? "</corte>" : "</pular_linhas>");
}

void TQvxSATExtratoESCPOS::GerarCodigoBarras(const std::string& AChave, bool ASempreUmaLinhaComCode128C)
{
    const bool code128c = SuportaTag("<code128c>");
    const std::string tag = code128c ? "code128c" : "code128";
    // Two columns are kept free: a key of 44 digits fits on 48 columns, where the limit is 46, but
    // not on 42.
    const bool cabe = ASempreUmaLinhaComCode128C || largura(AChave) <= ColunasNormal() - 2;
    // An explicit yes wins over everything. Automatic mode needs both code128c and enough room,
    // and any other setting splits the key.
    const bool umaLinha = ImprimeChaveEmUmaLinha == rSim || (ImprimeChaveEmUmaLinha == rAuto && code128c && cabe);
    auto barras = [&](const std::string& codigo) { return "<" + tag + ">" + codigo + "</" + tag + ">"; };
    if (umaLinha) {
        Linha(barras(AChave));
        return;
    }
    // A key of 44 digits is split 22 + 22. Both halves have an even count, which suits Code 128 C,
    // as it encodes digits in pairs.
    Linha(barras(AChave.substr(0, 22)));
    // The length is checked because substr throws when it starts past the end of the text.
    Linha(barras(AChave.size() > 22 ? AChave.substr(22, 22) : std::string()));
}

void TQvxSATExtratoESCPOS::GerarQRCodeLateral(const std::string& AConteudo, const std::string& ATextoLateral,
                                               const std::vector<std::string>& ATitulos)
{
    // Wrapped to half the condensed width to fit the right region, and before the titles are made
    // bold, so the tags do not count as columns.
    const std::vector<std::string> linhas = QuebraLinhas(ATextoLateral, ColunasCondensada() / 2 - 2);
    std::string texto = juntar(linhas);
    for (const std::string& titulo : ATitulos)
        texto = AplicarAtributoTexto(texto, titulo, "<n>");
    const TQvxPosPrinter& impressora = Impressora();
    const int alturaQRCode = impressora.CalcularAlturaQRCode(QString::fromStdString(AConteudo));
    // Both regions share the larger height, so neither the text nor the QR code is cut off.
    const int altura = std::max(impressora.CalcularAlturaTexto(int(linhas.size())), alturaQRCode);
    // Moves the code towards the middle of the left region, taking half its height as its width: a
    // height of 300 gives (290 - 150) / 2 = 70 dots, and the region then keeps 220. From 580 up
    // the margin is 0.
    const int esquerda = std::max(0, kLarguraEsquerda - alturaQRCode / 2) / 2;
    // Opens page mode, which the next line closes, so these two lines must stay together.
    Linha("<mp>" + regiao(esquerda, 0, kLarguraEsquerda - esquerda, altura) + comandosQRCode(AConteudo));
    Linha(regiao(kLarguraEsquerda, 0, kLarguraDireita, altura) + "</ce><c>" + texto + "</mp>");
}

}  // namespace qvx
