// The NF-e reader: layouts 2.00, 3.10 and 4.00, bare or processed, its conversions, what it
// does with missing groups, and the errors that leave the tree as it was.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "fiscal/nfe/xml/nfe_r.h"

namespace qvx {
namespace {

// The 44-digit access key shared by the tests. The Id attribute carries it with the prefix NFe and
// the protocol without it. Its digits agree with the default ide part, ending in tpEmis 1, cNF
// 87654321 and cDV 3.
const std::string kChave = "35240611222333000181550020000045671876543213";

// A small document of the given version; each part can be replaced or left out ("").
struct Documento {
    // Kept as text so that a test can put a value that is not a number into the attribute.
    std::string versao = "4.00";
    // Parts are looked up by name and the map does not keep document order; nfe() does that. The
    // three empty ones are slots: infAdic, fim for groups that close infNFe, such as cana or
    // infRespTec, and supl for what follows infNFe, such as the signature.
    std::map<std::string, std::string> partes = {
        {"ide", "<ide><cUF>35</cUF><cNF>87654321</cNF><natOp>VENDA</natOp><mod>55</mod><serie>2</serie>"
                "<nNF>4567</nNF><dhEmi>2019-03-21T12:34:56-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest>"
                "<cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>3</cDV><tpAmb>2</tpAmb>"
                "<finNFe>1</finNFe><indFinal>1</indFinal><indPres>1</indPres><procEmi>0</procEmi>"
                "<verProc>Quorvix 1.0</verProc></ide>"},
        {"emit", "<emit><CNPJ>11222333000181</CNPJ><xNome>EMPRESA TESTE LTDA</xNome><enderEmit><xLgr>Av. Paulista"
                 "</xLgr><nro>1000</nro><xBairro>Bela Vista</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun>"
                 "<UF>SP</UF><CEP>01310100</CEP></enderEmit><IE>111111111119</IE><CRT>3</CRT></emit>"},
        {"dest", "<dest><CPF>11144477735</CPF><xNome>CLIENTE</xNome><indIEDest>9</indIEDest></dest>"},
        {"retirada", "<retirada><CNPJ>11222333000181</CNPJ><xLgr>Rua do Deposito</xLgr><nro>5</nro>"
                     "<xBairro>Industrial</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF></retirada>"},
        {"det", "<det nItem=\"1\"><prod><cProd>001</cProd><cEAN>SEM GTIN</cEAN><xProd>CAFE</xProd><NCM>09012100"
                "</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>7.5000000000</vUnCom><vProd>15.00"
                "</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>2.0000</qTrib><vUnTrib>7.5000000000"
                "</vUnTrib><indTot>1</indTot></prod><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3"
                "</modBC><vBC>15.00</vBC><pICMS>18.00</pICMS><vICMS>2.70</vICMS></ICMS00></ICMS><PIS><PISAliq>"
                "<CST>01</CST><vBC>15.00</vBC><pPIS>1.65</pPIS><vPIS>0.25</vPIS></PISAliq></PIS></imposto>"
                "<infAdProd>torrado</infAdProd></det>"},
        {"total", "<total><ICMSTot><vBC>15.00</vBC><vICMS>2.70</vICMS><vProd>15.00</vProd><vNF>15.00</vNF>"
                  "</ICMSTot></total>"},
        {"transp", "<transp><modFrete>9</modFrete></transp>"},
        {"pag", "<pag><detPag><tPag>01</tPag><vPag>20.00</vPag></detPag><vTroco>5.00</vTroco></pag>"},
        {"infAdic", ""},
        {"fim", ""},
        {"supl", ""},
    };

    // Replaces a whole part, not single elements, and returns the document so that calls can be
    // chained. A name missing from the list in nfe() would be stored but never written.
    Documento& com(const std::string& parte, const std::string& texto)
    {
        partes[parte] = texto;
        return *this;
    }

    // Joins the parts in a fixed order inside infNFe and puts supl after its closing tag, still
    // inside NFe. A new part needs an entry both in the map and in the list here, since at()
    // throws for an unknown name.
    std::string nfe() const
    {
        std::string texto = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"" + versao +
                            "\" Id=\"NFe" + kChave + "\">";
        for (const char* parte : {"ide", "emit", "dest", "retirada", "det", "total", "transp", "pag", "infAdic", "fim"})
            texto += partes.at(parte);
        return texto + "</infNFe>" + partes.at("supl") + "</NFe>";
    }

    // Wraps the document with its protocol. The wrapper has its own version, so a test can make it
    // disagree with the one of infNFe.
    std::string nfeProc(const std::string& versaoProc = "4.00") const
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"" + versaoProc +
               "\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + nfe() +
               "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL</verAplic><chNFe>" + kChave +
               "</chNFe><dhRecbto>2019-03-21T12:35:10-03:00</dhRecbto><nProt>135190000000001</nProt><digVal>"
               "abc=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>"
               "</nfeProc>";
    }
};

// Reads xml into a copy of the given tree and returns the copy. Passing a tree that is already
// filled shows which fields the reader clears and which it leaves alone, while the caller's tree
// stays as it was.
TNFe lido(const std::string& xml, TNFe nfe = TNFe())
{
    TNFeR leitor(nfe);
    leitor.Leitor.Arquivo = xml;
    EXPECT_TRUE(leitor.LerXml());
    // The reader must not alter its input text, whatever it prepares internally.
    EXPECT_EQ(leitor.Leitor.Arquivo, xml);
    return nfe;
}

// ---- a whole document

TEST(NFeR, Layout400ReadsEveryGroupAndIgnoresTheOffset)
{
    const TNFe nfe = lido(Documento().nfe());
    // The ID keeps its NFe prefix.
    EXPECT_EQ(nfe.infNFe.ID, "NFe" + kChave);
    EXPECT_DOUBLE_EQ(nfe.infNFe.GetVersao(), 4.0);
    EXPECT_EQ(nfe.Ide.cNF, 87654321);
    EXPECT_EQ(nfe.Ide.modelo, 55);
    // The offset of -03:00 is ignored: the local time is stored as written, with no conversion to
    // another zone.
    EXPECT_EQ(nfe.Ide.dEmi, EncodeDateTime(2019, 3, 21, 12, 34, 56));
    EXPECT_EQ(nfe.Ide.tpAmb, taHomologacao);
    EXPECT_EQ(nfe.Ide.indPres, pcPresencial);
    EXPECT_EQ(nfe.Emit.CNPJCPF, "11222333000181");
    EXPECT_EQ(nfe.Emit.CRT, crtRegimeNormal);
    // CEP is a number in the tree, so 01310100 loses its leading zero.
    EXPECT_EQ(nfe.Emit.EnderEmit.CEP, 1310100);
    // A CPF lands in the same field as the issuer's CNPJ does.
    EXPECT_EQ(nfe.Dest.CNPJCPF, "11144477735");
    EXPECT_EQ(nfe.Dest.indIEDest, inNaoContribuinte);
    // Stops the test before an item is indexed that may not exist.
    ASSERT_EQ(nfe.Det.Count(), 1);
    const TDetCollectionItem& item = nfe.Det[0];
    EXPECT_EQ(item.Prod.xProd, "CAFE");
    EXPECT_EQ(item.Prod.CFOP, "5102");
    // Raw amounts count ten-thousandths, so 2.0000 becomes 20000. The same scale holds in the
    // checks below: 2.70 is 27000 and 15.00 is 150000.
    EXPECT_EQ(item.Prod.qCom, Amount::fromRaw(20000));
    // The unit price is a double because its ten decimals would not fit the four of an Amount.
    EXPECT_DOUBLE_EQ(item.Prod.vUnCom, 7.5);
    EXPECT_EQ(item.Prod.IndTot, itSomaTotalNFe);
    EXPECT_EQ(item.infAdProd, "torrado");
    EXPECT_EQ(item.Imposto.ICMS.modBC, dbiValorOperacao);
    EXPECT_EQ(item.Imposto.ICMS.vICMS, Amount::fromRaw(27000));
    EXPECT_EQ(item.Imposto.PIS.CST, pis01);
    EXPECT_EQ(item.Imposto.PIS.vPIS, Amount::fromRaw(2500));
    EXPECT_EQ(nfe.Total.ICMSTot.vNF, Amount::fromRaw(150000));
    EXPECT_EQ(nfe.Transp.modFrete, mfSemFrete);
    ASSERT_EQ(nfe.pag.Count(), 1);
    EXPECT_EQ(nfe.pag[0].vPag, Amount::fromRaw(200000));
    EXPECT_EQ(nfe.pag.vTroco, Amount::fromRaw(50000));
}

TEST(NFeR, Layout200HasDatesAndTimeApartAndLeavesPaymentsAlone)
{
    Documento d;
    d.versao = "2.00";
    // In this layout date and time come in separate elements, dEmi, dSaiEnt and hSaiEnt, in place
    // of dhEmi. idDest is put in to show that it is skipped.
    d.com("ide", "<ide><cUF>35</cUF><cNF>00000000</cNF><indPag>1</indPag><mod>55</mod><dEmi>2012-05-10</dEmi>"
                 "<dSaiEnt>2012-05-11</dSaiEnt><hSaiEnt>08:15:30</hSaiEnt><tpNF>0</tpNF><idDest>2</idDest></ide>")
        .com("pag", "<pag><tPag>03</tPag><vPag>1.00</vPag></pag>");
    // The tree starts with one payment of 0.0099, a value the document does not contain, so it can
    // be recognised after the reading.
    TNFe antes;
    antes.pag.New().vPag = Amount::fromRaw(99);
    const TNFe nfe = lido(d.nfe(), antes);
    EXPECT_DOUBLE_EQ(nfe.infNFe.GetVersao(), 2.0);
    // A code of zero is stored as -2, which keeps it apart from a field never filled.
    EXPECT_EQ(nfe.Ide.cNF, -2);
    EXPECT_EQ(nfe.Ide.indPag, ipPrazo);
    EXPECT_EQ(nfe.Ide.dEmi, EncodeDate(2012, 5, 10));
    EXPECT_EQ(nfe.Ide.dSaiEnt, EncodeDate(2012, 5, 11));
    // A time without a date is placed on 30 December 1899, day zero of the Delphi date type.
    EXPECT_EQ(nfe.Ide.hSaiEnt, EncodeDateTime(1899, 12, 30, 8, 15, 30));
    EXPECT_EQ(nfe.Ide.idDest, doInterna);  // not in this layout
    // The pag group in the XML is neither added to the list nor allowed to clear it: the old
    // payment is still the only one.
    ASSERT_EQ(nfe.pag.Count(), 1);
    EXPECT_EQ(nfe.pag[0].vPag, Amount::fromRaw(99));
}

TEST(NFeR, Layout310ReadsEachPagGroupAsOnePayment)
{
    Documento d;
    d.versao = "3.10";
    // In 3.10 the pag group itself repeats, once for each payment, and the card data sits inside
    // it.
    d.com("pag", "<pag><tPag>01</tPag><vPag>10.00</vPag></pag><pag><tPag>03</tPag><vPag>5.00</vPag><card><CNPJ>"
                 "11222333000181</CNPJ><tBand>02</tBand><cAut>A1</cAut></card></pag>");
    const TNFe nfe = lido(d.nfe());
    ASSERT_EQ(nfe.pag.Count(), 2);
    EXPECT_EQ(nfe.pag[0].tPag, fpDinheiro);
    EXPECT_EQ(nfe.pag[1].tPag, fpCartaoCredito);
    EXPECT_EQ(nfe.pag[1].tBand, bcMasterCard);
    EXPECT_EQ(nfe.pag[1].cAut, "A1");
    // This layout has no change element here, so vTroco stays zero.
    EXPECT_EQ(nfe.pag.vTroco, Amount());
}

TEST(NFeR, Layout400WithTwoDetPagAndChange)
{
    // In 4.00 there is a single pag group; detPag repeats inside it and vTroco stands once beside
    // them, for the whole document.
    Documento d;
    d.com("pag", "<pag><detPag><tPag>01</tPag><vPag>10.00</vPag></detPag><detPag><tPag>04</tPag><vPag>5.00</vPag>"
                 "</detPag><vTroco>0.50</vTroco></pag>");
    const TNFe nfe = lido(d.nfe());
    ASSERT_EQ(nfe.pag.Count(), 2);
    EXPECT_EQ(nfe.pag[1].tPag, fpCartaoDebito);
    // 0.50 is 5000 ten-thousandths.
    EXPECT_EQ(nfe.pag.vTroco, Amount::fromRaw(5000));
}

TEST(NFeR, ProcessedDocumentTakesTheVersionOfInfNFeAndFillsTheProtocol)
{
    // The wrapper says 9.99 and infNFe says 4.00. The layout rules must follow infNFe, or a
    // wrapper of another version would change how dates and payments are read.
    const TNFe nfe = lido(Documento().nfeProc("9.99"));
    EXPECT_DOUBLE_EQ(nfe.infNFe.GetVersao(), 4.0);
    EXPECT_EQ(nfe.Ide.dEmi, EncodeDateTime(2019, 3, 21, 12, 34, 56));
    EXPECT_EQ(nfe.procNFe.cStat, 100);
    EXPECT_EQ(nfe.procNFe.nProt, "135190000000001");
    EXPECT_EQ(nfe.procNFe.chNFe, kChave);
    // The receipt time loses its offset just as the issue date does.
    EXPECT_EQ(nfe.procNFe.dhRecbto, EncodeDateTime(2019, 3, 21, 12, 35, 10));

    // A bare document has no protNFe, and the protocol already in the tree must then survive.
    // Reading a bare NF-e into a tree therefore does not clear its authorisation data.
    TNFe antes;
    antes.procNFe.nProt = "anterior";
    EXPECT_EQ(lido(Documento().nfe(), antes).procNFe.nProt, "anterior");
}

// ---- the edge cases of single groups

TEST(NFeR, CodeOfZeroOrMissingIsKeptAsFixedZero)
{
    // A cNF of zeros and a missing one both give -2, while 00001234 is read as the plain number
    // 1234.
    for (const auto& [cNF, esperado] : std::vector<std::pair<std::string, int>>{
             {"<cNF>00000000</cNF>", -2}, {"", -2}, {"<cNF>00001234</cNF>", 1234}}) {
        Documento d;
        d.com("ide", "<ide><cUF>35</cUF>" + cNF + "<mod>65</mod></ide>");
        EXPECT_EQ(lido(d.nfe()).Ide.cNF, esperado) << cNF;
    }
}

TEST(NFeR, CountryDefaultsOnlyForIssuerAndRecipientAddresses)
{
    // Neither address in the default document carries cPais or xPais, so what is found in the tree
    // comes from the reader.
    const TNFe nfe = lido(Documento().nfe());
    EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(nfe.Emit.EnderEmit.xPais, "BRASIL");
    // The pickup address gets no such default: its country stays zero and empty although the rest
    // of the group was read.
    EXPECT_EQ(nfe.Retirada.cPais, 0);
    EXPECT_EQ(nfe.Retirada.xPais, "");
    EXPECT_EQ(nfe.Retirada.xLgr, "Rua do Deposito");
}

TEST(NFeR, NfceWithoutRecipientIsNonContributor)
{
    Documento d;
    // The document keeps the default ide with mod 55. Even so a missing dest sets indIEDest to
    // non-contributor.
    d.com("dest", "");
    TNFe antes;
    // Marks the tree to show that the other recipient fields are not cleared when dest is missing.
    antes.Dest.xNome = "fica";
    const TNFe nfe = lido(d.nfe(), antes);
    EXPECT_EQ(nfe.Dest.indIEDest, inNaoContribuinte);
    EXPECT_EQ(nfe.Dest.xNome, "fica");
}

TEST(NFeR, ItemsAreNumberedByPositionAndReadOnlyTheirOwnFields)
{
    Documento d;
    // The nItem attributes, 7 and 3, are out of order and match neither position. Only the first
    // item has vProd and a DI, so a search running past the end of an item would show up in the
    // second. The line break between the items must not disturb the split.
    d.com("det", "<det nItem=\"7\"><prod><cProd>A</cProd><vProd>1.00</vProd><DI><nDI>123</nDI><adi><nAdicao>1"
                 "</nAdicao></adi></DI></prod><imposto><ICMS><ICMS60><orig>0</orig><CST>60</CST></ICMS60></ICMS>"
                 "</imposto></det>\r\n"
                 "<det nItem=\"3\"><prod><cProd>B</cProd></prod><imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>"
                 "102</CSOSN></ICMSSN102></ICMS></imposto></det>");
    const TNFe nfe = lido(d.nfe());
    ASSERT_EQ(nfe.Det.Count(), 2);
    // The number comes from the position, 1 and 2, and not from the attribute.
    EXPECT_EQ(nfe.Det[0].Prod.nItem, 1);
    EXPECT_EQ(nfe.Det[0].Prod.cProd, "A");
    ASSERT_EQ(nfe.Det[0].Prod.DI.Count(), 1);
    EXPECT_EQ(nfe.Det[0].Prod.DI[0].adi.Count(), 1);
    EXPECT_EQ(nfe.Det[1].Prod.nItem, 2);
    EXPECT_EQ(nfe.Det[1].Prod.cProd, "B");
    // The second item has no vProd and must not take the 1.00 of the first.
    EXPECT_EQ(nfe.Det[1].Prod.vProd, Amount());
    EXPECT_EQ(nfe.Det[1].Prod.DI.Count(), 0);
    EXPECT_EQ(nfe.Det[0].Imposto.ICMS.CST, cst60);
    // An item with a CSOSN has no CST, so that field stays at its default and only CSOSN tells the
    // case.
    EXPECT_EQ(nfe.Det[1].Imposto.ICMS.CST, cst00);
    EXPECT_EQ(nfe.Det[1].Imposto.ICMS.CSOSN, csosn102);
}

TEST(NFeR, ItemsWithoutTotalAreNotRead)
{
    Documento d;
    // Items are read only when the total group exists. Without it none is read, even though det is
    // present.
    d.com("total", "");
    TNFe antes;
    // The list is cleared all the same: the item already in the tree is gone and the count is
    // zero.
    antes.Det.New();
    EXPECT_EQ(lido(d.nfe(), antes).Det.Count(), 0);
}

// Puts a tax fragment into the smallest item the tests need, so that a case states only the group
// it is about.
std::string itemComImposto(const std::string& imposto)
{
    return "<det nItem=\"1\"><prod><cProd>X</cProd></prod><imposto>" + imposto + "</imposto></det>";
}

TEST(NFeR, SharedIcmsCodesAreToldApartBySubgroup)
{
    // The CST digits alone do not identify the case. The code 60 means cst60 inside ICMS60 but
    // cstRep60 inside ICMSST, and 10 or 90 inside ICMSPart give the partition values. The reader
    // has to look at the name of the subgroup as well.
    const std::vector<std::tuple<std::string, TpcnCSTIcms>> casos = {
        {"<ICMS><ICMSPart><orig>0</orig><CST>90</CST><UFST>RJ</UFST></ICMSPart></ICMS>", cstPart90},
        {"<ICMS><ICMSPart><orig>0</orig><CST>10</CST></ICMSPart></ICMS>", cstPart10},
        {"<ICMS><ICMSST><orig>0</orig><CST>60</CST></ICMSST></ICMS>", cstRep60},
        {"<ICMS><ICMSST><orig>0</orig><CST>41</CST></ICMSST></ICMS>", cstRep41},
        {"<ICMS><ICMS60><orig>0</orig><CST>60</CST></ICMS60></ICMS>", cst60},
    };
    for (const auto& [icms, cst] : casos) {
        Documento d;
        d.com("det", itemComImposto(icms));
        EXPECT_EQ(lido(d.nfe()).Det[0].Imposto.ICMS.CST, cst) << icms;
    }
}

TEST(NFeR, IpiWithoutSubgroupTakesTheNotTaxedCodeOfTheDirection)
{
    // With no IPITrib or IPINT there is no CST to read, and the direction in tpNF supplies one: 53
    // for an outgoing document (1) and 03 for an incoming one (0). When a subgroup is present its
    // own CST is kept, as the last two rows show.
    const std::vector<std::tuple<std::string, std::string, TpcnCstIpi>> casos = {
        {"1", "<IPI><cEnq>999</cEnq></IPI>", ipi53},
        {"0", "<IPI><cEnq>999</cEnq></IPI>", ipi03},
        {"1", "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>10.00</vBC><pIPI>5.00</pIPI></IPITrib></IPI>", ipi50},
        {"1", "<IPI><cEnq>999</cEnq><IPINT><CST>52</CST></IPINT></IPI>", ipi52},
    };
    for (const auto& [tpNF, ipi, cst] : casos) {
        Documento d;
        // The ide part is replaced too, since tpNF, on which the default depends, is read from
        // there.
        d.com("ide", "<ide><cUF>35</cUF><mod>55</mod><tpNF>" + tpNF + "</tpNF></ide>").com("det", itemComImposto(ipi));
        EXPECT_EQ(lido(d.nfe()).Det[0].Imposto.IPI.CST, cst) << ipi;
    }
}

TEST(NFeR, QrCodeLosesItsCharacterDataMarkers)
{
    Documento d;
    // The address holds characters that writers wrap in CDATA. The tree must get the bare address,
    // because it is used as the content of the QR code.
    d.com("supl", "<infNFeSupl><qrCode><![CDATA[https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + kChave +
                      "|2|2|1|ABC]]></qrCode><urlChave>https://www.nfce.fazenda.sp.gov.br/consulta</urlChave>"
                      "</infNFeSupl>");
    const TNFe nfe = lido(d.nfe());
    EXPECT_EQ(nfe.infNFeSupl.qrCode, "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + kChave + "|2|2|1|ABC");
    EXPECT_EQ(nfe.infNFeSupl.urlChave, "https://www.nfce.fazenda.sp.gov.br/consulta");
}

TEST(NFeR, GroupsAndElementsWithAttributesAndLetterCase)
{
    Documento d;
    // Covers the text forms the reader must cope with: an escaped ampersand, a repeated obsCont
    // whose name is an attribute, a comma as decimal mark, a tag in other letter case and an
    // element with an attribute.
    d.com("infAdic", "<infAdic><infCpl>Obrigado &amp; volte</infCpl><obsCont xCampo=\"Pedido\"><xTexto>123</xTexto>"
                     "</obsCont><obsCont xCampo=\"Mesa\"><xTexto>7</xTexto></obsCont></infAdic>")
        .com("total", "<total><ICMSTot><vBC>1,50</vBC><VNF>2.00</VNF><vProd moeda=\"BRL\">3.00</vProd></ICMSTot>"
                      "<retTrib><vRetPIS>1.00</vRetPIS></retTrib></total>")
        .com("fim", "<Compra><xPed>P1</xPed></Compra>");
    // Filled beforehand because Compra, with a capital, is expected not to match: the old value
    // then proves that the group was skipped and not read as empty.
    TNFe antes;
    antes.compra.xPed = "anterior";
    const TNFe nfe = lido(d.nfe(), antes);
    EXPECT_EQ(nfe.InfAdic.infCpl, "Obrigado & volte");
    ASSERT_EQ(nfe.InfAdic.obsCont.Count(), 2);
    // The attribute is taken from each group's own opening tag, so the two names do not mix.
    EXPECT_EQ(nfe.InfAdic.obsCont[0].xCampo, "Pedido");
    EXPECT_EQ(nfe.InfAdic.obsCont[1].xCampo, "Mesa");
    EXPECT_EQ(nfe.InfAdic.obsCont[1].xTexto, "7");
    // The comma counts as the decimal mark: 1,50 is read as 1.50, raw 15000.
    EXPECT_EQ(nfe.Total.ICMSTot.vBC, Amount::fromRaw(15000));
    EXPECT_EQ(nfe.Total.ICMSTot.vNF, Amount::fromRaw(20000));    // element found in any case
    EXPECT_EQ(nfe.Total.ICMSTot.vProd, Amount::fromRaw(30000));  // element with attributes
    EXPECT_EQ(nfe.Total.retTrib.vRetPIS, Amount::fromRaw(10000));
    EXPECT_EQ(nfe.compra.xPed, "anterior");  // a group in other case is not found
}

TEST(NFeR, SignatureIsTakenFromTheDocument)
{
    Documento d;
    // The signature stands after infNFe, inside NFe. Digest, signature value and certificate are
    // expected as the same Base64 text, not decoded.
    d.com("supl", "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference URI=\"#NFe" + kChave +
                      "\"><DigestValue>ZGln</DigestValue></Reference></SignedInfo><SignatureValue>c2ln</SignatureValue>"
                      "<KeyInfo><X509Data><X509Certificate>Y2VydA==</X509Certificate></X509Data></KeyInfo>"
                      "</Signature>");
    const TNFe nfe = lido(d.nfe());
    // The reference keeps its leading # and the NFe prefix.
    EXPECT_EQ(nfe.signature.URI, "#NFe" + kChave);
    EXPECT_EQ(nfe.signature.DigestValue, "ZGln");
    EXPECT_EQ(nfe.signature.SignatureValue, "c2ln");
    EXPECT_EQ(nfe.signature.X509Certificate, "Y2VydA==");
}

TEST(NFeR, TransportVolumesSealsAndSugarCane)
{
    Documento d;
    // Lists nested in lists: only the first volume has seals, two of them, so the second must end
    // up with none.
    d.com("transp", "<transp><modFrete>0</modFrete><transporta><CPF>11144477735</CPF><xNome>JOSE</xNome></transporta>"
                    "<retTransp><vServ>10.00</vServ><CFOP>5353</CFOP><cMunFG>3550308</cMunFG></retTransp>"
                    "<vol><qVol>2</qVol><lacres><nLacre>L1</nLacre></lacres><lacres><nLacre>L2</nLacre></lacres></vol>"
                    "<vol><qVol>1</qVol></vol></transp>")
        .com("fim", "<cana><safra>2024/2025</safra><ref>06/2024</ref><forDia dia=\"1\"><qtde>10.1234567</qtde>"
                    "</forDia><qTotMes>10.5</qTotMes><deduc><xDed>FRETE</xDed><vDed>1.00</vDed></deduc></cana>");
    const TNFe nfe = lido(d.nfe());
    EXPECT_EQ(nfe.Transp.Transporta.CNPJCPF, "11144477735");
    EXPECT_EQ(nfe.Transp.retTransp.cMunFG, 3550308);
    ASSERT_EQ(nfe.Transp.Vol.Count(), 2);
    // Both seals belong to the first volume; the count is asserted before the second one is
    // indexed.
    ASSERT_EQ(nfe.Transp.Vol[0].Lacres.Count(), 2);
    EXPECT_EQ(nfe.Transp.Vol[0].Lacres[1].nLacre, "L2");
    EXPECT_EQ(nfe.Transp.Vol[1].Lacres.Count(), 0);
    ASSERT_EQ(nfe.cana.fordia.Count(), 1);
    EXPECT_EQ(nfe.cana.fordia[0].dia, 1);
    // The text has seven decimals and an Amount holds four, so 10.1234567 is rounded to 10.1235,
    // raw 101235.
    EXPECT_EQ(nfe.cana.fordia[0].qtde, Amount::fromRaw(101235));
    // The monthly total is a double, not an Amount.
    EXPECT_DOUBLE_EQ(nfe.cana.qTotMes, 10.5);
    EXPECT_EQ(nfe.cana.deduc[0].xDed, "FRETE");
}

TEST(NFeR, ReferencedDocumentsShareTheFirstElementsOfTheirGroup)
{
    Documento d;
    // Four references, one of each kind, where refNF and refNFP share names such as cUF, AAMM,
    // serie and nNF. Each NFref must fill only its own branch of the tree.
    d.com("ide", "<ide><cUF>35</cUF><mod>55</mod><NFref><refNFe>" + kChave + "</refNFe></NFref>"
                 "<NFref><refNF><cUF>35</cUF><AAMM>2405</AAMM><CNPJ>11222333000181</CNPJ><mod>01</mod><serie>1</serie>"
                 "<nNF>100</nNF></refNF></NFref>"
                 "<NFref><refNFP><cUF>35</cUF><AAMM>2405</AAMM><CPF>11144477735</CPF><IE>ISENTO</IE><mod>04</mod>"
                 "<serie>0</serie><nNF>55</nNF></refNFP></NFref>"
                 "<NFref><refECF><mod>2D</mod><nECF>005</nECF><nCOO>000123</nCOO></refECF></NFref></ide>");
    // The old reference must go: the list is rebuilt from the document, so the count is four and
    // not five.
    TNFe antes;
    antes.Ide.NFref.New().refNFe = "velha";
    const TNFe nfe = lido(d.nfe(), antes);
    const auto& refs = nfe.Ide.NFref;
    ASSERT_EQ(refs.Count(), 4);
    EXPECT_EQ(refs[0].refNFe, kChave);
    // A reference by key leaves the other branches at their empty defaults.
    EXPECT_EQ(refs[0].RefECF.modelo, ECFModRefVazio);
    // The model of refNF is a number, so 01 becomes 1.
    EXPECT_EQ(refs[1].RefNF.modelo, 1);
    EXPECT_EQ(refs[1].RefNF.nNF, 100);
    EXPECT_EQ(refs[1].RefNF.CNPJ, "11222333000181");
    // The model of refNFP is text and still loses its zero: 04 is stored as "4".
    EXPECT_EQ(refs[2].RefNFP.modelo, "4");
    EXPECT_EQ(refs[2].RefNFP.CNPJCPF, "11144477735");
    EXPECT_EQ(refs[2].RefNFP.IE, "ISENTO");
    // The nNF of 55 inside refNFP must not leak into RefNF, whose element has the same name.
    EXPECT_EQ(refs[2].RefNF.nNF, 0);
    EXPECT_EQ(refs[3].RefECF.modelo, ECFModRef2D);
    // nCOO stays text and keeps its leading zeros.
    EXPECT_EQ(refs[3].RefECF.nCOO, "000123");
}

TEST(NFeR, ItemDetailGroupsAndOtherTaxes)
{
    // One item carrying nearly every optional product group and tax, with cobr, exporta and
    // infRespTec around it. A single reading then shows that the groups do not disturb each other,
    // even where they repeat names such as vBC, qBCProd and CNPJ.
    Documento d;
    d.com("det",
          "<det nItem=\"1\"><prod><cProd>C1</cProd><indEscala>S</indEscala><CNPJFab>11222333000181</CNPJFab>"
          "<CFOP>5656</CFOP><indTot>0</indTot>"
          "<NVE>AA0001</NVE><NVE>AB0002</NVE>"
          "<detExport><nDraw>20190001</nDraw><exportInd><nRE>123456789012</nRE><chNFe>" + kChave +
              "</chNFe><qExport>3.5</qExport></exportInd></detExport>"
          "<rastro><nLote>L1</nLote><qLote>1.000</qLote><dFab>2019-01-02</dFab><dVal>2020-01-02</dVal></rastro>"
          "<veicProd><tpOp>1</tpOp><chassi>9BWZZZ377VT004251</chassi><cilin>1600</cilin><anoMod>2019</anoMod>"
          "<condVeic>2</condVeic><tpRest>9</tpRest></veicProd>"
          "<med><cProdANVISA>1234567890123</cProdANVISA><vPMC>12.34</vPMC></med>"
          "<arma><tpArma>1</tpArma><nSerie>S1</nSerie><descr>PISTOLA</descr></arma>"
          "<comb><cProdANP>320102001</cProdANP><descANP>GASOLINA</descANP><CODIF>0001</CODIF><UFCons>SP</UFCons>"
          "<CIDE><qBCProd>10.0000</qBCProd><vAliqProd>0.1000</vAliqProd><vCIDE>1.00</vCIDE></CIDE>"
          "<encerrante><nBico>1</nBico><nTanque>2</nTanque><vEncIni>100.000</vEncIni><vEncFin>110.000</vEncFin>"
          "</encerrante></comb></prod>"
          "<imposto><vTotTrib>1.23</vTotTrib><ICMS><ICMS00><orig>2</orig><CST>00</CST></ICMS00></ICMS>"
          "<ICMSUFDest><vBCUFDest>10.00</vBCUFDest><pICMSInter>12.00</pICMSInter></ICMSUFDest>"
          "<II><vBC>100.00</vBC><vII>10.00</vII></II>"
          "<PISST><vBC>5.00</vBC><pPIS>1.65</pPIS><vPIS>0.08</vPIS></PISST>"
          "<COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS>"
          "<COFINSST><vBC>5.00</vBC><vCOFINS>0.38</vCOFINS></COFINSST>"
          "<ISSQN><vBC>50.00</vBC><vAliq>5.00</vAliq><cMunFG>3550308</cMunFG><cListServ>14.01</cListServ>"
          "<indISS>1</indISS><indIncentivo>2</indIncentivo></ISSQN></imposto>"
          "<impostoDevol><pDevol>50.00</pDevol><IPI><vIPIDevol>2.50</vIPIDevol></IPI></impostoDevol></det>")
        .com("fim", "<exporta><UFSaidaPais>SP</UFSaidaPais><xLocExporta>SANTOS</xLocExporta></exporta>"
                    "<infRespTec><CNPJ>11222333000181</CNPJ><xContato>Fulano</xContato><idCSRT>1</idCSRT>"
                    "</infRespTec>")
        .com("transp", "<transp><modFrete>9</modFrete></transp><cobr><fat><nFat>F1</nFat><vLiq>15.00</vLiq></fat>"
                       "<dup><nDup>001</nDup><dVenc>2019-04-21</dVenc><vDup>7.50</vDup></dup><dup><nDup>002</nDup>"
                       "</dup></cobr>");
    const TNFe nfe = lido(d.nfe());
    const TProd& p = nfe.Det[0].Prod;
    EXPECT_EQ(p.indEscala, ieRelevante);
    // indTot 0 means that the item's value does not count towards the total; the other tests read
    // 1.
    EXPECT_EQ(p.IndTot, itNaoSomaTotalNFe);
    // NVE repeats as plain elements, and each one becomes an entry in the list.
    ASSERT_EQ(p.NVE.Count(), 2);
    EXPECT_EQ(p.NVE[1].NVE, "AB0002");
    ASSERT_EQ(p.detExport.Count(), 1);
    EXPECT_EQ(p.detExport[0].qExport, Amount::fromRaw(35000));
    EXPECT_EQ(p.rastro[0].dVal, EncodeDate(2020, 1, 2));
    // The cylinder capacity is text, while the model year below is a number.
    EXPECT_EQ(p.veicProd.Cilin, "1600");
    EXPECT_EQ(p.veicProd.anoMod, 2019);
    EXPECT_EQ(p.veicProd.tpRest, 9);
    EXPECT_EQ(p.med[0].vPMC, Amount::fromRaw(123400));
    EXPECT_EQ(p.arma[0].descr, "PISTOLA");
    EXPECT_EQ(p.comb.cProdANP, 320102001);
    // CODIF is text and keeps its leading zeros.
    EXPECT_EQ(p.comb.CODIF, "0001");
    EXPECT_EQ(p.comb.UFcons, "SP");
    // The single UFCons element fills two fields, the one of comb and the one of ICMSCons.
    EXPECT_EQ(p.comb.ICMSCons.UFcons, "SP");
    EXPECT_EQ(p.comb.CIDE.vCIDE, Amount::fromRaw(10000));
    EXPECT_EQ(p.comb.encerrante.nTanque, 2);
    // The meter reading 110.000 has three decimals in the XML and is raw 1100000 in the tree.
    EXPECT_EQ(p.comb.encerrante.vEncFin, Amount::fromRaw(1100000));
    const TImposto& i = nfe.Det[0].Imposto;
    EXPECT_EQ(i.vTotTrib, Amount::fromRaw(12300));
    EXPECT_EQ(i.ICMS.orig, oeEstrangeiraAdquiridaBrasil);
    EXPECT_EQ(i.ICMSUFDest.pICMSInter, Amount::fromRaw(120000));
    // The 100.00 of II, not the bases of 5.00 or 50.00 that other taxes give under the same tag.
    EXPECT_EQ(i.II.vBc, Amount::fromRaw(1000000));
    EXPECT_EQ(i.PISST.pPis, Amount::fromRaw(16500));
    EXPECT_EQ(i.COFINS.CST, cof07);
    EXPECT_EQ(i.COFINSST.vCOFINS, Amount::fromRaw(3800));
    EXPECT_EQ(i.ISSQN.cListServ, "14.01");
    EXPECT_EQ(i.ISSQN.indIncentivo, iiNao);
    // The returned-goods figures are stored on the item itself, although the IPI amount sits in an
    // IPI group inside impostoDevol.
    EXPECT_EQ(nfe.Det[0].pDevol, Amount::fromRaw(500000));
    EXPECT_EQ(nfe.Det[0].vIPIDevol, Amount::fromRaw(25000));
    EXPECT_EQ(nfe.exporta.xLocExporta, "SANTOS");
    EXPECT_EQ(nfe.infRespTec.xContato, "Fulano");
    EXPECT_EQ(nfe.infRespTec.idCSRT, 1);
    EXPECT_EQ(nfe.Cobr.Fat.vLiq, Amount::fromRaw(150000));
    // The second installment has only its number, and it still counts as an entry.
    ASSERT_EQ(nfe.Cobr.Dup.Count(), 2);
    EXPECT_EQ(nfe.Cobr.Dup[0].dVenc, EncodeDate(2019, 4, 21));
    EXPECT_EQ(nfe.Cobr.Dup[1].nDup, "002");
}

// ---- failures leave the tree as it was

TEST(NFeR, BadDocumentsFailAndLeaveTheTreeUntouched)
{
    // A version that is not a number is reported with the same message as a missing one.
    Documento semVersao;
    semVersao.versao = "quatro";
    // Has a version but no Id, so the reading must stop at the attribute.
    const std::string semId = "<NFe><infNFe versao=\"4.00\"><ide><cUF>35</cUF></ide></infNFe></NFe>";
    // Each pair is a document and a piece of the message expected. The failures come at different
    // depths: no XML at all, a missing attribute, a missing required element, a date that does not
    // exist such as 30 February, and amounts that are too large or not numbers. The first amount
    // case has a single item with nItem 2, and the message names item 2, so it quotes the
    // attribute and not the position.
    const std::vector<std::pair<std::string, std::string>> casos = {
        {semId, "Não encontrei o atributo: Id"},
        {"<html><body>página de erro</body></html>", "O arquivo não traz o grupo infNFe de uma NF-e"},
        {"", "XML mal formado"},
        {semVersao.nfe(), "Não encontrei o atributo: versao"},
        {Documento().com("transp", "<transp><retTransp><vServ>1.00</vServ></retTransp></transp>").nfe(), "cMunFG"},
        {Documento().com("fim", "<cana><safra>2024</safra><forDia><qtde>1</qtde></forDia></cana>").nfe(), "dia"},
        {Documento().com("det", "<det nItem=\"1\"><prod><cProd>A</cProd></prod></det>")
             .com("ide", "<ide><cUF>35</cUF><dhEmi>2019-02-30T10:00:00</dhEmi></ide>")
             .nfe(),
         "Data"},
        // amounts are read strictly, never taken as 0
        {Documento().com("det", "<det nItem=\"2\"><prod><cProd>A</cProd><qCom>1e308</qCom></prod></det>").nfe(),
         "Tag <qCom> com conteúdo inválido: \"1e308\" não é um valor válido no item 2"},
        {Documento().com("det", "<det nItem=\"1\"><prod><cProd>A</cProd><qCom>dez</qCom></prod></det>").nfe(),
         "<qCom> com conteúdo inválido: \"dez\""},
        {Documento().com("det", "<det nItem=\"1\"><prod><cProd>A</cProd><vUnCom>NaN</vUnCom></prod></det>").nfe(),
         "<vUnCom> com conteúdo inválido: \"NaN\""},
        {Documento().com("total", "<total><ICMSTot><vNF>12345678901234567890</vNF></ICMSTot></total>").nfe(),
         "<vNF> com conteúdo inválido: \"12345678901234567890\""},
    };
    for (const auto& [xml, mensagem] : casos) {
        // The tree is filled with marks in three places, an attribute, a simple field and a list,
        // so that a partial change in any of them would show.
        TNFe nfe;
        nfe.infNFe.ID = "NFe-anterior";
        nfe.Ide.natOp = "anterior";
        nfe.Det.New().Prod.cProd = "anterior";
        TNFeR leitor(nfe);
        leitor.Leitor.Arquivo = xml;
        try {
            leitor.LerXml();
            // Reached only when the reading returns without an error; it records the failure and
            // lets the remaining checks run.
            ADD_FAILURE() << "sem erro: " << xml;
        } catch (const std::exception& e) {
            // Looks for a piece of the message, so the wording around it may change without
            // breaking the test.
            EXPECT_NE(std::string(e.what()).find(mensagem), std::string::npos) << e.what();
        }
        // Reading is all or nothing: even a document that fails late, at the total or transp
        // group, must leave the earlier fields as they were. A caller can therefore keep using its
        // tree after an error.
        EXPECT_EQ(nfe.infNFe.ID, "NFe-anterior") << xml;
        EXPECT_EQ(nfe.Ide.natOp, "anterior");
        // The list must be neither cleared nor extended by the failed reading; the count is
        // asserted first because the next check indexes it.
        ASSERT_EQ(nfe.Det.Count(), 1);
        EXPECT_EQ(nfe.Det[0].Prod.cProd, "anterior");
        // The input text survives a failure too, so it is still there to be reported or saved.
        EXPECT_EQ(leitor.Leitor.Arquivo, xml);
    }
}

}  // namespace
}  // namespace qvx
