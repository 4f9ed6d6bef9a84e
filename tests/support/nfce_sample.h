/*
 * Builds the XML by plain concatenation in document order, with no parser or writer behind it. The
 * issuer's CNPJ goes into both the access key and the emit group, and the item count drives the
 * det loop and the totals, so those values agree without being read back.
 */
#pragma once
// An NFC-e as the issuer writes it before signing (one line, no signature), about 6 KB with
// the default seven items: the sample of the signing tests and benchmark.

#include <string>

namespace qvx::test {

// cnpj must be 14 digits to keep the key at 44, and is inserted without XML escaping. With items
// at 0 the loop adds no det and the totals read 0.00.
inline std::string nfceSample(int items = 7, const std::string& cnpj = "11222333000181")
{
    // The literals here reappear in ide as cUF 35, mod 65, serie 1, nNF 1234, tpEmis 1, cNF
    // 12345678 and cDV 0; change both places together.
    const std::string chave = "3524" "03" + cnpj + "65" "001" "000001234" "1" "12345678" "0";
    std::string x = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe" + chave + "\">";
    x += "<ide><cUF>35</cUF><cNF>12345678</cNF><natOp>VENDA AO CONSUMIDOR</natOp><mod>65</mod><serie>1</serie>"
         "<nNF>1234</nNF><dhEmi>2024-03-14T10:15:30-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest>"
         "<cMunFG>3550308</cMunFG><tpImp>4</tpImp><tpEmis>1</tpEmis><cDV>0</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe>"
         "<indFinal>1</indFinal><indPres>1</indPres><procEmi>0</procEmi><verProc>Quorvix 0.1</verProc></ide>";
    // CRT 1 goes with the ICMSSN102 group of the items: recusaGrupoICMS answers 590 to a CST group
    // under it.
    x += "<emit><CNPJ>" + cnpj + "</CNPJ><xNome>EMPRESA TESTE LTDA</xNome><xFant>Restaurante São João</xFant>"
         "<enderEmit><xLgr>Rua das Flores</xLgr><nro>100</nro><xBairro>Centro</xBairro><cMun>3550308</cMun>"
         "<xMun>São Paulo</xMun><UF>SP</UF><CEP>01001000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais>"
         "<fone>1133334444</fone></enderEmit><IE>111111111111</IE><CRT>1</CRT></emit>";
    for (int i = 1; i <= items; ++i) {
        const std::string n = std::to_string(i);
        x += "<det nItem=\"" + n + "\"><prod><cProd>" + std::to_string(1000 + i) +
             "</cProd><cEAN>SEM GTIN</cEAN><xProd>PRODUTO DE TESTE NÚMERO " + n +
             " COM DESCRIÇÃO</xProd><NCM>21069090</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom>"
             "<vUnCom>12.5000000000</vUnCom><vProd>25.00</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib>"
             "<qTrib>2.0000</qTrib><vUnTrib>12.5000000000</vUnTrib><indTot>1</indTot></prod><imposto>"
             "<vTotTrib>3.45</vTotTrib><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"
             "<PIS><PISOutr><CST>99</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISOutr></PIS>"
             "<COFINS><COFINSOutr><CST>99</CST><vBC>0.00</vBC><pCOFINS>0.0000</pCOFINS><vCOFINS>0.00</vCOFINS>"
             "</COFINSOutr></COFINS></imposto></det>";
    }
    // Each item is worth 2 x 12.50 = 25.00, so whole-number arithmetic with ".00" appended is
    // exact: seven items give 175.00 in vProd, vNF and vPag alike.
    x += "<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>"
         "<vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>" +
         std::to_string(25 * items) + ".00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc>"
         "<vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS>"
         "<vOutro>0.00</vOutro><vNF>" + std::to_string(25 * items) + ".00</vNF></ICMSTot></total>"
         "<transp><modFrete>9</modFrete></transp><pag><detPag><tPag>01</tPag><vPag>" + std::to_string(25 * items) +
         ".00</vPag></detPag></pag><infAdic><infCpl>Obrigado pela preferência &amp; volte sempre</infCpl></infAdic>";
    x += "</infNFe></NFe>";
    return x;
}

}  // namespace qvx::test
