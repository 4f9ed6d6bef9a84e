// The rules of the INI form on the document-level sections: names without regard to case,
// alternative sections and keys with their precedence, the lists' ends, the value forms,
// the change of the payments, the export's key check and the collection's operations.

#include <cctype>
#include <functional>

#include <gtest/gtest.h>

#include "documentos_ini.h"
#include "fiscal/nfe/ini/nfe_ini.h"
#include "fiscal/nfe/xml/documentos_teste.h"

namespace qvx::test {
namespace {

// Reads straight through LerNFeIni with a default context, so the component's settings play no
// part. A tree passed in is read over, which lets a test see which values survive when a key is
// absent.
TNFe lerTextoForma(const std::string& texto, TNFe nfe = {})
{
    DocumentoIni ini;
    ini.Carregar(texto);
    LerNFeIni(ini, nfe, ContextoIni());
    return nfe;
}

Amount valorForma(std::string_view texto) { return Amount::parse(texto).value(); }

// Section and key names turned by `trocar`, values untouched.
std::string comNomes(const std::string& ini, int (*trocar)(int))
{
    std::string resultado;
    std::size_t inicio = 0;
    // The input must be text as the export writes it: every line non-empty and closed by a
    // carriage return and line feed. The first character of each line is looked at, and the next
    // start is counted from the line end found.
    while (inicio < ini.size()) {
        const auto fim = ini.find("\r\n", inicio);
        std::string linha = ini.substr(inicio, fim - inicio);
        // A section line is converted whole, a key line only up to its equals sign. With toupper,
        // [Emitente] becomes [EMITENTE] and natOp=Venda becomes NATOP=Venda.
        const auto igual = linha.front() == '[' ? linha.size() : linha.find('=');
        // The character goes through unsigned char because toupper and tolower are undefined for
        // negative values, which accented bytes can be where char is signed.
        for (std::size_t i = 0; i < igual; ++i)
            linha[i] = static_cast<char>(trocar(static_cast<unsigned char>(linha[i])));
        resultado += linha + "\r\n";
        inicio = fim + 2;
    }
    return resultado;
}

using FormaIni = ComponenteIni;

// The altered text is read and exported again. Equality with the original shows that all exported
// values were found and that the export uses its own spelling of the names.
TEST_F(FormaIni, NamesDifferingOnlyInCaseReadAlike)
{
    const std::string ini = iniDe(nfeComItensCompletos());
    for (auto trocar : {&toupper, &tolower}) {
        const std::string trocado = comNomes(ini, trocar);
        // Without this guard the test would pass even if comNomes changed nothing.
        ASSERT_NE(trocado, ini);
        EXPECT_EQ(lida(trocado).GerarNFeIni(), ini);
    }
}

TEST_F(FormaIni, AlternativeSectionsAndKeysFollowTheirPrecedence)
{
    // The preset number tells two cases apart: with neither key present SEM NUMERO stays, while an
    // empty Numero replaces it with an empty text and hides nro=12.
    TNFe comNumero;
    comNumero.Emit.EnderEmit.nro = "SEM NUMERO";
    struct Caso {
        const char* nome;
        std::string ini;
        std::function<void(const TNFe&)> confere;
    };
    // Text and numeric keys differ in when the second name is consulted. An empty NaturezaOperacao
    // still wins over natOp, whereas Codigo=cinco is not a number and lets cNF=7 through.
    const Caso casos[] = {
        {"[Identificacao] vence [ide]", "[ide]\nnatOp=B\n[Identificacao]\nnatOp=A\n",
         [](const TNFe& n) { EXPECT_EQ(n.Ide.natOp, "A"); }},
        {"só [ide]", "[ide]\nnatOp=B\n", [](const TNFe& n) { EXPECT_EQ(n.Ide.natOp, "B"); }},
        {"Codigo antes de cNF", "[Identificacao]\nCodigo=5\ncNF=7\n", [](const TNFe& n) { EXPECT_EQ(n.Ide.cNF, 5); }},
        {"Codigo que não é número", "[Identificacao]\nCodigo=cinco\ncNF=7\n",
         [](const TNFe& n) { EXPECT_EQ(n.Ide.cNF, 7); }},
        {"chave antiga vazia vence", "[Identificacao]\nNaturezaOperacao=\nnatOp=VENDA\n",
         [](const TNFe& n) { EXPECT_EQ(n.Ide.natOp, ""); }},
        {"sem Numero nem nro", "[Emitente]\nxLgr=Rua\n",
         [](const TNFe& n) { EXPECT_EQ(n.Emit.EnderEmit.nro, "SEM NUMERO"); }},
        {"Numero vazio e nro dado", "[Emitente]\nNumero=\nnro=12\n",
         [](const TNFe& n) { EXPECT_EQ(n.Emit.EnderEmit.nro, ""); }},
        {"estado e município do emitente",
         "[Identificacao]\ncUF=41\ncMunFG=4106902\n[Emitente]\nUF=SP\ncMun=3550308\n",
         [](const TNFe& n) {
             // The issuer's address overrides the identification section: UF=SP turns cUF 41 into
             // 35, and the issuer's city replaces cMunFG.
             EXPECT_EQ(n.Ide.cUF, 35);
             EXPECT_EQ(n.Ide.cMunFG, 3550308);
         }},
        {"ISSQNtot pelos nomes antigos de [Total]", "[Total]\nValorServicos=10\n[ISSQNtot]\nvServ=20\nvBC=3\n",
         [](const TNFe& n) {
             // The old key in [Total] beats vServ=20 in the section itself. vBC has no rival here,
             // so its 3 is taken from [ISSQNtot].
             EXPECT_EQ(n.Total.ISSQNtot.vServ, valorForma("10"));
             EXPECT_EQ(n.Total.ISSQNtot.vBC, valorForma("3"));
         }},
        {"código desconhecido", "[Identificacao]\ntpNF=7\nindPres=1\n",
         [](const TNFe& n) {
             // The expected value is whatever the converter returns for an unknown code, so the
             // test does not fix which one that is. ok starts as true to show that the failure
             // clears it, and indPres shows that reading goes on.
             bool ok = true;
             EXPECT_EQ(n.Ide.tpNF, StrToTpNF(ok, "7"));
             EXPECT_FALSE(ok);
             EXPECT_EQ(n.Ide.indPres, pcPresencial);
         }},
        {"padrões de uma seção ausente", "[infNFe]\nversao=3.10\n",
         [](const TNFe& n) {
             // Only the version is given, so everything else checked here is filled by the reader
             // for sections the text does not have.
             EXPECT_EQ(n.infNFe.GetVersao(), 3.1);
             EXPECT_EQ(n.Ide.modelo, 65);
             EXPECT_EQ(n.Ide.serie, 1);
             EXPECT_EQ(n.Ide.verProc, "QvxNFe");
             EXPECT_EQ(n.Emit.CRT, crtRegimeNormal);
             EXPECT_EQ(n.Dest.EnderDest.cPais, 1058);
             EXPECT_EQ(n.Dest.EnderDest.xPais, "BRASIL");
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The preset tree is passed by value, so what one case reads does not carry over to the
        // next.
        caso.confere(lerTextoForma(caso.ini, comNumero));
    }
}

TEST_F(FormaIni, ListsEndAtTheFirstMissingPosition)
{
    struct Caso {
        const char* nome;
        std::string ini;
        std::function<void(const TNFe&)> confere;
    };
    // Positions count from 001 and a gap closes the list: a lone 002 gives nothing, and with 001,
    // 002 and 004 present two are read. The alternative section name is tried at each position, so
    // Duplicata001 and dup002 belong to one list.
    const Caso casos[] = {
        {"referência 002 sem a 001", "[NFRef002]\nTipo=NFe\nrefNFe=35240511222333000181550010000000991135724685\n",
         [](const TNFe& n) { EXPECT_EQ(n.Ide.NFref.Count(), 0); }},
        {"referência só com CNPJ é NF", "[NFRef001]\nCNPJ=11222333000181\nnNF=10\n",
         [](const TNFe& n) {
             // A failed ASSERT leaves just this lambda, which protects the indexing below while
             // the remaining cases still run.
             ASSERT_EQ(n.Ide.NFref.Count(), 1);
             EXPECT_EQ(n.Ide.NFref[0].RefNF.CNPJ, "11222333000181");
             EXPECT_EQ(n.Ide.NFref[0].RefNF.nNF, 10);
         }},
        {"referência só com IE é de produtor", "[NFRef001]\nIE=ISENTO\nnNF=11\n",
         [](const TNFe& n) {
             // Without Tipo the kind is inferred from the keys present. IE alone leads to RefNFP,
             // and the zero in RefNF shows that the number did not land in both.
             ASSERT_EQ(n.Ide.NFref.Count(), 1);
             EXPECT_EQ(n.Ide.NFref[0].RefNFP.IE, "ISENTO");
             EXPECT_EQ(n.Ide.NFref[0].RefNFP.nNF, 11);
             EXPECT_EQ(n.Ide.NFref[0].RefNF.nNF, 0);
         }},
        {"tipo desconhecido dá referência vazia", "[NFRef001]\nTipo=XYZ\nrefNFe=1\n[NFRef002]\nrefCTe=2\n",
         [](const TNFe& n) {
             // An unknown Tipo still takes up its position, so the list goes on to 002. Its refNFe
             // is ignored, since the stated type decides what is read.
             ASSERT_EQ(n.Ide.NFref.Count(), 2);
             EXPECT_EQ(n.Ide.NFref[0].refNFe, "");
             EXPECT_EQ(n.Ide.NFref[1].refCTe, "2");
         }},
        {"duplicata 003 ausente e 004 presente",
         "[Duplicata001]\nnDup=1\n[dup002]\nNumero=2\n[Duplicata004]\nnDup=4\n",
         [](const TNFe& n) {
             ASSERT_EQ(n.Cobr.Dup.Count(), 2);
             EXPECT_EQ(n.Cobr.Dup[1].nDup, "2");
         }},
        {"FIM conta como ausente", "[Duplicata001]\nnDup=FIM\n",
         [](const TNFe& n) { EXPECT_EQ(n.Cobr.Dup.Count(), 0); }},
        {"troco só no primeiro pagamento", "[pag001]\ntpag=01\nvPag=10\nvTroco=5\n[pag002]\ntpag=03\nvPag=5\n",
         [](const TNFe& n) {
             // Both payments are read but the change of 5 is dropped, because it is looked for in
             // the last payment and stands in the first.
             EXPECT_EQ(n.pag.Count(), 2);
             EXPECT_EQ(n.pag.vTroco, Amount());
         }},
        {"lacres antes de Lacre", "[Volume001]\nqVol=1\n[Lacre001001]\nnLacre=A\n[lacres001001]\nnLacre=B\n",
         [](const TNFe& n) {
             // The section number joins two positions of three digits, the volume and then the
             // seal. When both spellings exist for the same position, lacres wins and Lacre adds
             // no second entry.
             ASSERT_EQ(n.Transp.Vol.Count(), 1);
             ASSERT_EQ(n.Transp.Vol[0].Lacres.Count(), 1);
             EXPECT_EQ(n.Transp.Vol[0].Lacres[0].nLacre, "B");
         }},
        {"autorizados pelos dígitos", "[autXML001]\nCPF=123.456.789-09\n[autXML002]\nCNPJ=--\n",
         [](const TNFe& n) {
             // Punctuation is removed, so 123.456.789-09 becomes 12345678909. The value -- leaves
             // no digits and therefore produces no entry.
             ASSERT_EQ(n.autXML.Count(), 1);
             EXPECT_EQ(n.autXML[0].CNPJCPF, "12345678909");
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        caso.confere(lerTextoForma(caso.ini));
    }
}

// One text holds all the forms, and each value is checked on its own below.
TEST_F(FormaIni, NumbersAndDatesReadInEitherForm)
{
    const TNFe n = lerTextoForma(
        "[Fatura]\nvOrig=12.5\nvDesc=12,5\nvLiq=1.234,5\n"
        "[cana]\nqTotMes=12.5\nqTotAnt= 12,5 \nqTotGer=1.234,5\n"
        "[Identificacao]\nEmissao=0\ndEmi=10/06/2024\nSaida=14-06-2024 10:30\n"
        "dhCont=2024-06-14T10:30:00-03:00\nhSaiEnt=08:15\n"
        "[Emitente]\nCEP=0x10\nCidadeCod=abc\n");
    EXPECT_EQ(n.Cobr.Fat.vOrig, valorForma("12.5"));
    EXPECT_EQ(n.Cobr.Fat.vDesc, valorForma("12.5"));
    // Point and comma each work as the decimal mark, but 1.234,5 with both is not a number and
    // reads as zero, not as 1234.5. The double qTotGer behaves the same way.
    EXPECT_EQ(n.Cobr.Fat.vLiq, Amount());
    EXPECT_EQ(n.cana.qTotMes, 12.5);
    EXPECT_EQ(n.cana.qTotAnt, 12.5);
    EXPECT_EQ(n.cana.qTotGer, 0);
    // Emissao=0 is a valid value meaning the date origin, so it wins and dEmi=10/06/2024 is not
    // consulted.
    EXPECT_EQ(n.Ide.dEmi, DataHoraOrigem);
    EXPECT_EQ(n.Ide.dSaiEnt, EncodeDateTime(2024, 6, 14, 10, 30));
    // The offset -03:00 does not shift the time: the clock reading 10:30 is kept as written.
    EXPECT_EQ(n.Ide.dhCont, EncodeDateTime(2024, 6, 14, 10, 30));
    // A time without a date falls on 30 December 1899, the day zero of this date type.
    EXPECT_EQ(n.Ide.hSaiEnt, EncodeDateTime(1899, 12, 30, 8, 15));
    // The 0x prefix is read as hexadecimal, so 0x10 is 16, while letters that form no number give
    // 0.
    EXPECT_EQ(n.Emit.EnderEmit.CEP, 16);
    EXPECT_EQ(n.Emit.EnderEmit.cMun, 0);
    // An impossible date is refused with an error naming section, key and value, unlike an
    // unreadable number, which quietly becomes zero.
    EXPECT_EQ(mensagemDe([] { lerTextoForma("[Identificacao]\nEmissao=31/02/2024\n"); }),
              "Valor inválido na seção [Identificacao], chave Emissao: 31/02/2024.");
}

TEST_F(FormaIni, ReferencesOfEveryKindRoundTripButTheECFModel)
{
    TNFe documento;
    preencherNFe400(documento);
    documento.procNFe = TProcNFe();
    const std::string ini = iniDe(documento);
    EXPECT_NE(ini.find("[NFRef005]\r\nTipo=ECF\r\nmodelo=2D\r\nnECF=5\r\nnCOO=123\r\n"), std::string::npos) << ini;

    const TNFe& relido = lida(ini).NFe();
    ASSERT_EQ(relido.Ide.NFref.Count(), 5);
    // The first four references are compared on fields of several kinds, including those that
    // should be empty, so one read back as the wrong kind would be noticed.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(relido.Ide.NFref[i].refNFe, documento.Ide.NFref[i].refNFe);
        EXPECT_EQ(relido.Ide.NFref[i].RefNF.CNPJ, documento.Ide.NFref[i].RefNF.CNPJ);
        EXPECT_EQ(relido.Ide.NFref[i].RefNFP.CNPJCPF, documento.Ide.NFref[i].RefNFP.CNPJCPF);
        EXPECT_EQ(relido.Ide.NFref[i].RefNFP.modelo, documento.Ide.NFref[i].RefNFP.modelo);
    }
    EXPECT_EQ(relido.Ide.NFref[3].refCTe, "35240533000167000101570010000003211111122228");
    // The text carries modelo=2D, yet the model comes back as the value for an empty code. Both
    // numbers of the reference survive.
    const TRefECF& ecf = relido.Ide.NFref[4].RefECF;
    bool ok = false;
    EXPECT_EQ(ecf.modelo, StrToECFModRef(ok, ""));
    EXPECT_EQ(ecf.nECF, "5");
    EXPECT_EQ(ecf.nCOO, "123");
}

TEST_F(FormaIni, ChangeGoesWithTheLastPaymentOnly)
{
    TNFe documento = nfceParaIni();
    documento.pag.vTroco = valorForma("5");
    const std::string ini = iniDe(documento);
    // Equal first and last positions mean that the key occurs at most once. The next check proves
    // that it is there, in the section of the second and last payment.
    EXPECT_EQ(ini.find("vTroco"), ini.rfind("vTroco"));
    EXPECT_NE(ini.find("[pag002]\r\ntPag=04\r\nvPag=9,5\r\nindPag=\r\ntpIntegra=2\r\nCNPJ=\r\ntBand=01\r\ncAut=\r\n"
                       "vTroco=5\r\n"),
              std::string::npos)
        << ini;
    EXPECT_EQ(lida(ini).NFe().pag.vTroco, valorForma("5"));

    // Without payments there is no payment section to hold the change, so the key must vanish
    // altogether.
    documento.pag.Clear();
    EXPECT_EQ(iniDe(documento).find("vTroco"), std::string::npos);
}

TEST_F(FormaIni, RenderedTextHasOneLinePerKeyInFixedFormats)
{
    TNFe documento = nfeComItensCompletos();
    // The time of day is added to show that it is dropped: the line reads dhCont=14/06/2024, and
    // reading it back gives midnight.
    documento.Ide.dhCont = EncodeDateTime(2024, 6, 14, 10, 45, 30);
    const std::string ini = iniDe(documento);
    EXPECT_TRUE(ini.starts_with("[infNFe]\r\nID=NFe35"));
    EXPECT_TRUE(ini.ends_with("\r\n"));
    // Two line ends in a row would be an empty line, so sections follow one another without a gap.
    // comNomes depends on this.
    EXPECT_EQ(ini.find("\r\n\r\n"), std::string::npos);
    EXPECT_EQ(ini.find("\n"), ini.find("\r\n") + 1);
    // The line ends on both sides make each text match a whole line. Numbers drop trailing zeros
    // and use a decimal comma: version 4.0 is written as 4, and 10.5 as 10,5.
    for (const char* linha : {"\r\nVersao=4\r\n", "\r\ndEmi=14/06/2024 09:00:00\r\n", "\r\ndhCont=14/06/2024\r\n",
                              "\r\nvUnCom=10\r\n", "\r\npICMSInterPart=100\r\n", "\r\nqtde=10,5\r\n",
                              "\r\nqTotAnt=2,25\r\n", "\r\ntpemis=2\r\n", "\r\nIndTot=1\r\n"})
        EXPECT_NE(ini.find(linha), std::string::npos) << linha;
    EXPECT_EQ(lida(ini).NFe().Ide.dhCont, EncodeDate(2024, 6, 14));

    documento.infNFe.SetVersao(3.1);
    EXPECT_NE(iniDe(documento).find("\r\nVersao=3,1\r\n"), std::string::npos);
    EXPECT_EQ(lida(iniDe(documento)).NFe().infNFe.GetVersao(), 3.1);
}

// A new document has no key at all and is refused.
TEST_F(FormaIni, ExportNeedsAValidKeyNamedAfterTheConfiguredModel)
{
    NotaFiscal& nota = notas().Add();
    EXPECT_EQ(mensagemDe([&] { nota.GerarNFeIni(); }), "NFe Inconsistente para gerar INI. Chave Inválida.");
    // This key has the full 44 digits but a wrong last one. The modulo 11 sum over the first 43 is
    // 657, remainder 8, which calls for 3 where the key has 0.
    nota.NFe().infNFe.ID = "NFe35240611222333000181550020000045671876543210";
    EXPECT_EQ(mensagemDe([&] { notas().GerarIni(); }), "NFe Inconsistente para gerar INI. Chave Inválida.");
    // The document stays the same and only the configured model changes, so the name in the
    // message comes from the settings and not from the tree.
    nfe->Configuracoes().Geral().SetModeloDF(moNFCe);
    EXPECT_EQ(mensagemDe([&] { nota.GerarNFeIni(); }), "NFCe Inconsistente para gerar INI. Chave Inválida.");
}

TEST_F(FormaIni, CollectionGivesTheFirstDocumentsText)
{
    EXPECT_EQ(notas().GerarIni(), "");
    // iniDe removes its temporary document, so the collection is empty again and the first text
    // loaded really is its first document.
    const std::string primeira = iniDe(nfeParaIni());
    ASSERT_TRUE(notas().LoadFromIni(primeira));
    ASSERT_TRUE(notas().LoadFromIni(iniDe(nfceParaIni())));
    ASSERT_TRUE(notas().LoadFromIni(iniDe(nfeComItensCompletos())));
    ASSERT_EQ(notas().Count(), 3);
    EXPECT_EQ(notas().GerarIni(), primeira);
}

TEST_F(FormaIni, DefaultsComeFromTheComponentsSettings)
{
    // The settings must change before the text is read, as they supply what it lacks. Version and
    // emission form come from here, the environment from SetUp.
    nfe->Configuracoes().Geral().VersaoDF = ve310;
    nfe->Configuracoes().Geral().SetFormaEmissao(teSVCAN);
    const TNFe& n = lida("[Emitente]\nUF=SP\n").NFe();
    EXPECT_EQ(n.infNFe.GetVersao(), 3.1);
    EXPECT_EQ(n.Ide.tpAmb, taHomologacao);
    EXPECT_EQ(n.Ide.tpEmis, teSVCAN);
}

}  // namespace
}  // namespace qvx::test
