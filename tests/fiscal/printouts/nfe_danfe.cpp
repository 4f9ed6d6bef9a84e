/*
 * Builds one authorised NF-e in memory and offers two readers for the PDFs printed from it.
 * Parties, dates and protocol are constant, while the number of items is up to the caller, so a
 * test can fill as many pages as it needs. The totals are summed from the items and stay in step
 * with them. The readers get their raw text from the report test tools, and the page text is
 * flattened by plano, so line breaks don't matter when searching it.
 */
#include "nfe_danfe.h"

#include <QRegularExpression>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/texto_util.h"
#include "platform/report/report_test_tools.h"
#include "recibo_nfce.h"

namespace qvx::test {

TNFe nfeAutorizada(int itens)
{
    TNFe nfe;
    // The key repeats fields set below: 35, 2405, the issuer's number, 55, 001, 000000123 and
    // 12345678. They agree only while both are changed together.
    nfe.infNFe.ID = std::string("NFe") + kChaveDanfe;
    nfe.infNFe.SetVersao(4.00);
    nfe.Ide.cUF = 35;
    nfe.Ide.cNF = 12345678;
    nfe.Ide.natOp = "VENDA DE MERCADORIA";
    nfe.Ide.modelo = 55;
    nfe.Ide.serie = 1;
    nfe.Ide.nNF = 123;
    nfe.Ide.dEmi = EncodeDateTime(2024, 5, 20, 9, 30, 0);
    nfe.Ide.dSaiEnt = EncodeDateTime(2024, 5, 20, 14, 45, 0);
    nfe.Ide.tpNF = tnSaida;
    nfe.Ide.tpAmb = taProducao;
    nfe.Ide.tpEmis = teNormal;
    nfe.Emit.CNPJCPF = "11222333000181";
    nfe.Emit.xNome = "EMPRESA TESTE LTDA";
    nfe.Emit.xFant = "Loja Teste";
    nfe.Emit.IE = "111111111111";
    nfe.Emit.CRT = crtRegimeNormal;
    nfe.Emit.EnderEmit.xLgr = "Rua das Flores";
    nfe.Emit.EnderEmit.nro = "100";
    nfe.Emit.EnderEmit.xBairro = "Centro";
    nfe.Emit.EnderEmit.xMun = "São Paulo";
    nfe.Emit.EnderEmit.UF = "SP";
    // The postal code is a number, so 01001-000 loses its leading zero. Written with the zero, C++
    // would read it as an octal literal.
    nfe.Emit.EnderEmit.CEP = 1001000;
    nfe.Emit.EnderEmit.fone = "1133334444";
    nfe.Dest.CNPJCPF = "99888777000166";
    nfe.Dest.xNome = "CLIENTE EXEMPLO S.A.";
    nfe.Dest.IE = "222222222222";
    nfe.Dest.EnderDest.xLgr = "Avenida Brasil";
    nfe.Dest.EnderDest.nro = "2000";
    nfe.Dest.EnderDest.xBairro = "Jardins";
    nfe.Dest.EnderDest.xMun = "Campinas";
    nfe.Dest.EnderDest.UF = "SP";
    nfe.Dest.EnderDest.CEP = 13010000;
    Amount total;
    // Item 1 becomes code "P001" and "PRODUTO 001". With itens at zero the loop adds nothing.
    for (int i = 1; i <= itens; ++i) {
        auto& det = nfe.Det.New();
        const std::string codigo = Poem_Zeros(i, 3);
        det.Prod.nItem = i;
        det.Prod.cProd = std::string("P") + codigo;
        det.Prod.cEAN = "SEM GTIN";
        det.Prod.xProd = std::string("PRODUTO ") + codigo;
        det.Prod.NCM = "61091000";
        det.Prod.CFOP = "5102";
        det.Prod.uCom = "UN";
        det.Prod.qCom = Amount::fromDouble(1);
        det.Prod.vUnCom = 10;
        det.Prod.uTrib = "UN";
        det.Prod.qTrib = Amount::fromDouble(1);
        det.Prod.vUnTrib = 10;
        det.Prod.vProd = Amount::fromDouble(10);
        det.Imposto.ICMS.CST = cst00;
        det.Imposto.ICMS.vBC = Amount::fromDouble(10);
        det.Imposto.ICMS.pICMS = Amount::fromDouble(18);
        // 18% of the item's base of 10,00.
        det.Imposto.ICMS.vICMS = Amount::fromDouble(1.8);
        total += det.Prod.vProd;
    }
    // Each item adds 10,00, so three items make 30,00 in all three totals.
    nfe.Total.ICMSTot.vProd = total;
    nfe.Total.ICMSTot.vNF = total;
    nfe.Total.ICMSTot.vBC = total;
    nfe.procNFe.cStat = 100;
    nfe.procNFe.xMotivo = "Autorizado o uso da NF-e";
    nfe.procNFe.nProt = "135240000054321";
    nfe.procNFe.dhRecbto = EncodeDateTime(2024, 5, 20, 9, 31, 5);
    return nfe;
}

int paginasDoPdf(const std::string& pdf)
{
    const QString info = report::testing::pdfInfo(QString::fromStdString(pdf));
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // Without a "Pages:" line in the output the count is 0, so a PDF that can't be read fails the
    // test's comparison.
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

std::string paginaPlana(const std::string& pdf, int pagina)
{
    return plano(report::testing::pdfPageText(QString::fromStdString(pdf), pagina).toStdString());
}

}  // namespace qvx::test
