/*
 * Builds an authorised consumer receipt (NFC-e) and holds the helpers with which the printout
 * tests read a PDF back. Text and metadata come from the report tools, bar codes from a rendered
 * page. foraDeOrdem then compares the text with the expected parts, after plano has flattened it
 * where line breaks don't matter. Tests are free to change the note they get, since each call
 * returns a new one.
 */
#include "recibo_nfce.h"

#include <QTemporaryDir>

#include "fiscal/core/data_hora.h"
#include "platform/report/report_test_tools.h"

namespace qvx::test {

TNFe nfceAutorizada()
{
    TNFe nfe;
    nfe.infNFe.ID = std::string("NFe") + kChaveRecibo;
    nfe.infNFe.SetVersao(4.00);
    nfe.Ide.cUF = 35;
    nfe.Ide.modelo = 65;
    nfe.Ide.serie = 1;
    nfe.Ide.nNF = 1234;
    nfe.Ide.dEmi = EncodeDateTime(2024, 3, 14, 10, 15, 30);
    nfe.Ide.tpAmb = taProducao;
    nfe.Ide.tpEmis = teNormal;
    nfe.Emit.CNPJCPF = "11222333000181";
    nfe.Emit.xNome = "EMPRESA TESTE LTDA";
    nfe.Emit.xFant = "Restaurante São João";
    nfe.Emit.IE = "111111111111";
    nfe.Emit.EnderEmit.xLgr = "Rua das Flores";
    nfe.Emit.EnderEmit.nro = "100";
    nfe.Emit.EnderEmit.xBairro = "Centro";
    nfe.Emit.EnderEmit.xMun = "São Paulo";
    nfe.Emit.EnderEmit.UF = "SP";
    nfe.Emit.EnderEmit.CEP = 1001000;
    nfe.Emit.EnderEmit.fone = "1133334444";
    // The products are 2 * 25,00 = 50,00 and 1 * 8,50, so the total is 58,50. It is summed in the
    // loop, and tests that expect it have to follow any change made here.
    const struct {
        const char* codigo;
        const char* descricao;
        double quantidade;
        double preco;
    } itens[] = {{"1001", "PRATO FEITO DO DIA", 2, 25}, {"1002", "SUCO DE LARANJA NATURAL", 1, 8.5}};
    int n = 0;
    Amount total;
    for (const auto& i : itens) {
        auto& det = nfe.Det.New();
        det.Prod.nItem = ++n;
        det.Prod.cProd = i.codigo;
        det.Prod.cEAN = "SEM GTIN";
        det.Prod.xProd = i.descricao;
        det.Prod.uCom = "UN";
        det.Prod.qCom = Amount::fromDouble(i.quantidade);
        det.Prod.vUnCom = i.preco;
        det.Prod.vProd = Amount::fromDouble(i.quantidade * i.preco);
        total += det.Prod.vProd;
    }
    nfe.Total.ICMSTot.vProd = total;
    nfe.Total.ICMSTot.vNF = total;
    auto& pag = nfe.pag.New();
    pag.tPag = fpDinheiro;
    // Paid in cash to the exact total, so there is no change to give.
    pag.vPag = total;
    nfe.InfAdic.infCpl = "Obrigado pela preferência;Volte sempre";
    nfe.infNFeSupl.qrCode = std::string("https://www.nfce.fazenda.sp.gov.br/qrcode?p=") + kChaveRecibo + "|2|1|1|ABCDEF";
    nfe.infNFeSupl.urlChave = "https://www.nfce.fazenda.sp.gov.br/consulta";
    nfe.procNFe.cStat = 100;
    nfe.procNFe.nProt = "135240000012345";
    nfe.procNFe.dhRecbto = EncodeDateTime(2024, 3, 14, 10, 16, 2);
    return nfe;
}

// Page 1 only; what a printout puts on later pages isn't seen here.
std::string textoDoPdf(const std::string& pdf)
{
    return report::testing::pdfPageText(QString::fromStdString(pdf), 1).toStdString();
}

std::string infoDoPdf(const std::string& pdf, bool xmp)
{
    return report::testing::pdfInfo(QString::fromStdString(pdf), xmp).toStdString();
}

QImage paginaDoPdf(const std::string& pdf, int dpi)
{
    // The folder and the picture in it are deleted on return. That does no harm, because QImage
    // reads the file into memory when it is built.
    QTemporaryDir pasta;
    const QString prefixo = pasta.filePath(QStringLiteral("pagina"));
    // With -singlefile pdftoppm adds no page number to the name, so the picture is exactly the
    // prefix plus ".png". If the tool fails there is no such file, and the returned image is null.
    report::testing::runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi),
                                                          QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                          QStringLiteral("1"), QStringLiteral("-singlefile"),
                                                          QStringLiteral("-png"), QString::fromStdString(pdf), prefixo});
    return QImage(prefixo + QStringLiteral(".png"));
}

std::vector<std::string> codigosLidos(const QImage& pagina)
{
    std::vector<std::string> codigos;
    for (const QString& c : report::testing::decodeBarcodes(pagina))
        codigos.push_back(c.toStdString());
    return codigos;
}

std::string plano(const std::string& texto)
{
    std::string out;
    for (char c : texto) {
        // Only ASCII bytes are compared, so the bytes of accented UTF-8 letters pass through
        // whole.
        const bool branco = c == ' ' || c == '\n' || c == '\r' || c == '\f' || c == '\t';
        if (!branco)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    return out;
}

// An empty result means that all parts were found in order. Otherwise the text names the first
// missing part, so a failed comparison with "" explains itself in the test's output.
std::string foraDeOrdem(const std::string& texto, const std::vector<std::string>& partes)
{
    std::size_t pos = 0;
    for (const std::string& parte : partes) {
        const std::size_t achado = texto.find(parte, pos);
        if (achado == std::string::npos)
            return "\"" + parte + "\" não aparece depois do anterior em:\n" + texto;
        // The next search starts after this match, so a part listed twice needs two occurrences:
        // in "A B A" the parts A, A are found at 0 and 4, but B, A, A fail at the last.
        pos = achado + parte.size();
    }
    return {};
}

}  // namespace qvx::test
