// The parties: when the recipient is written and how, the state registrations, the street
// number, the municipality adjustment with and without the municipality tables, the pick-up
// and delivery places and their own alerts.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "documentos_teste.h"
#include "xml_teste.h"

namespace qvx::test {
namespace {

// Adds no members of its own: EscritorNFeTeste fixes the clock and the time zone before a case and
// gives it escrever, which runs a tree through the writer. The separate name groups the party
// cases in one suite.
class ParticipantesNFe : public EscritorNFeTeste {};

// An NFC-e 4.00 in production whose recipient the case fills.
void nfceSemDestinatario(TNFe& nfe)
{
    preencherNFCe400(nfe);
    // In homologação the writer replaces the recipient's name with a fixed text, which would hide
    // the name a case sets.
    nfe.Ide.tpAmb = taProducao;
    // Without a protocol number the writer leaves out the nfeProc wrapper, so the document is a
    // bare NFe.
    nfe.procNFe.nProt.clear();
}

// Compares the whole recipient element, not a fragment, so an extra or misplaced child fails the
// case. An empty expectation means the element is absent, because elemento returns an empty string
// when it finds no such tag.
TEST_F(ParticipantesNFe, DestinatarioDaNFCe)
{
    struct Caso {
        const char* nome;
        std::function<void(TNFe&)> preencher;
        std::string dest;
    };
    const Caso casos[] = {
        {"consumidor não identificado", [](TNFe&) {}, ""},
        {"CPF sem endereço, IE em branco",
         [](TNFe& n) {
             // The punctuation is dropped on the way out: 123.456.789-09 is written as
             // 12345678909.
             n.Dest.CNPJCPF = "123.456.789-09";
             n.Dest.indIEDest = inNaoContribuinte;
             // Blanks count as no value here and leave no IE element, unlike the contribuinte NF-e
             // further down, where a blank IE still gives an empty element.
             n.Dest.IE = "   ";
         },
         "<dest><CPF>12345678909</CPF><indIEDest>9</indIEDest></dest>"},
        {"CPF com nome e endereço",
         [](TNFe& n) {
             n.Dest.CNPJCPF = "12345678909";
             n.Dest.xNome = "Joana";
             n.Dest.indIEDest = inNaoContribuinte;
             n.Dest.EnderDest.xLgr = "Rua A";
             // The number comes out as 001, padded under the writer's default options. The case
             // doesn't touch cPais, yet 1058 and BRASIL are expected in the address.
             n.Dest.EnderDest.nro = "1";
             n.Dest.EnderDest.xBairro = "Centro";
             n.Dest.EnderDest.cMun = 3550308;
             n.Dest.EnderDest.xMun = "Sao Paulo";
             n.Dest.EnderDest.UF = "SP";
         },
         "<dest><CPF>12345678909</CPF><xNome>Joana</xNome><enderDest><xLgr>Rua A</xLgr><nro>001</nro>"
         "<xBairro>Centro</xBairro><cMun>3550308</cMun><xMun>Sao Paulo</xMun><UF>SP</UF><cPais>1058</cPais>"
         "<xPais>BRASIL</xPais></enderDest><indIEDest>9</indIEDest></dest>"},
        {"estado EX sem documento",
         [](TNFe& n) {
             // The state alone does not bring in an address, and on this NFC-e a recipient without
             // a document gets no empty idEstrangeiro, as the 3.10 NF-e below does.
             n.Dest.EnderDest.UF = "EX";
             n.Dest.indIEDest = inNaoContribuinte;
         },
         "<dest><indIEDest>9</indIEDest></dest>"},
        {"estrangeiro",
         [](TNFe& n) {
             n.Dest.idEstrangeiro = "P-778899";
             n.Dest.indIEDest = inNaoContribuinte;
         },
         "<dest><idEstrangeiro>P-778899</idEstrangeiro><indIEDest>9</indIEDest></dest>"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The tree is built anew for each case because the writer changes it, for instance the ID,
        // the check digit and, in old layouts, the indicator.
        TNFe nfe;
        nfceSemDestinatario(nfe);
        caso.preencher(nfe);
        const Escrita e = escrever(nfe);
        EXPECT_EQ(elemento(e.xml, "dest"), caso.dest);
    }
}

// Outside production the recipient's real name must not reach the XML, for model 55 or 65.
// Matching up to the opening of enderDest also shows that the address is still written right after
// the replaced name.
TEST_F(ParticipantesNFe, NomeDoDestinatarioEmHomologacaoNosDoisModelos)
{
    for (const int modelo : {55, 65}) {
        TNFe nfe;
        preencherNFe400(nfe);
        nfe.Ide.modelo = modelo;
        nfe.Ide.tpAmb = taHomologacao;
        EXPECT_NE(escrever(nfe).xml.find(
                      "<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome><enderDest>"),
                  std::string::npos)
            << modelo;
    }
}

TEST_F(ParticipantesNFe, InscricaoEstadualDoDestinatario)
{
    struct Caso {
        const char* nome;
        double versao;
        TpcnindIEDest indIEDest;
        std::string IE;
        // The text expected between the end of the address and the end of the recipient, with
        // nothing before or after it.
        std::string depoisDoEndereco;
    };
    // The rows cover three ways to treat the IE. In 4.00 inIsento drops it even when 12345678 is
    // filled in, and inContribuinte writes it, keeping ISENTO or reducing 12.345.678-9 to its
    // digits. The 3.00 and 2.00 rows expect no indIEDest, and the 2.00 row keeps an empty IE
    // element.
    const Caso casos[] = {
        {"ISENTO como está", 4.00, inContribuinte, "ISENTO", "<indIEDest>1</indIEDest><IE>ISENTO</IE>"},
        {"só os dígitos", 4.00, inContribuinte, "12.345.678-9", "<indIEDest>1</indIEDest><IE>123456789</IE>"},
        {"isento não leva IE", 4.00, inIsento, "12345678", "<indIEDest>2</indIEDest>"},
        {"vazia em 4.00 fica de fora", 4.00, inNaoContribuinte, "", "<indIEDest>9</indIEDest>"},
        {"em branco numa NF-e é elemento vazio", 4.00, inContribuinte, "  ", "<indIEDest>1</indIEDest><IE/>"},
        {"3.00 sem indicador", 3.00, inNaoContribuinte, "12345678", "<IE>12345678</IE>"},
        {"2.00 vazia é elemento vazio", 2.00, inIsento, "", "<IE/>"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNFe nfe;
        preencherNFe400(nfe);
        nfe.infNFe.SetVersao(caso.versao);
        nfe.Dest.indIEDest = caso.indIEDest;
        nfe.Dest.IE = caso.IE;
        // The e-mail would be written between the IE and the end of the recipient and break the
        // match below.
        nfe.Dest.Email.clear();
        const Escrita e = escrever(nfe);
        EXPECT_NE(e.xml.find("</enderDest>" + caso.depoisDoEndereco + "</dest>"), std::string::npos);
        // Below 3.10 the writer keeps the tree's indicator at contribuinte.
        if (caso.versao < 3.10) {
            // The 3.00 row starts from inNaoContribuinte and the 2.00 row from inIsento, so this
            // holds only if the writer has changed the caller's tree.
            EXPECT_EQ(nfe.Dest.indIEDest, inContribuinte);
        }
    }
}

// The country decides that a recipient is abroad, not the city or the state. The case puts São
// Paulo's code and SP into an address whose country stays 5860, and the writer must override both
// with 9999999, EXTERIOR and EX. The missing document is written as an empty idEstrangeiro and is
// no error.
TEST_F(ParticipantesNFe, EstrangeiroSemDocumentoLevaElementoVazioEEnderecoDoExterior)
{
    TNFe nfe;
    preencherNFe310(nfe);
    nfe.Dest.idEstrangeiro.clear();
    nfe.Dest.EnderDest.cMun = 3550308;
    nfe.Dest.EnderDest.UF = "SP";
    const Escrita e = escrever(nfe);
    EXPECT_TRUE(e.ok);
    EXPECT_NE(e.xml.find("<dest><idEstrangeiro/><xNome>"), std::string::npos);
    EXPECT_NE(e.xml.find("<cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF><cPais>5860</cPais>"),
              std::string::npos);
}

// Numbers of fewer than three digits are padded with zeros to three, after trimming, so " 7 "
// becomes 007. A text such as S/N passes unchanged, and with AjustarTagNro off the 7 stays a 7.
TEST_F(ParticipantesNFe, NumeroDoEndereco)
{
    struct Caso {
        std::string nro;
        bool ajustar;
        std::string escrito;
    };
    const Caso casos[] = {
        {"7", true, "007"}, {"12", true, "012"}, {"123", true, "123"}, {"S/N", true, "S/N"},
        {" 7 ", true, "007"}, {"7", false, "7"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nro);
        TNFe nfe;
        preencherNFe400(nfe);
        // The same number goes into three addresses, and each is then looked up inside its own
        // element, so a correct one cannot hide a wrong one.
        nfe.Emit.EnderEmit.nro = caso.nro;
        nfe.Dest.EnderDest.nro = caso.nro;
        nfe.Retirada.nro = caso.nro;
        const Escrita e = escrever(nfe, [&caso](TNFeW& w) { w.Opcoes.AjustarTagNro = caso.ajustar; });
        const std::string nro = "<nro>" + caso.escrito + "</nro>";
        EXPECT_NE(elemento(e.xml, "enderEmit").find(nro), std::string::npos);
        EXPECT_NE(elemento(e.xml, "enderDest").find(nro), std::string::npos);
        EXPECT_NE(elemento(e.xml, "retirada").find(nro), std::string::npos);
    }
}

// The issuer's country is written as 1058 whatever the tree says, while state and CEP still come
// from the tree.
TEST_F(ParticipantesNFe, EmitenteSempreNoBrasil)
{
    TNFe nfe;
    preencherNFe310(nfe);
    nfe.Emit.EnderEmit.cPais = 5860;
    EXPECT_NE(elemento(escrever(nfe).xml, "enderEmit").find("<UF>RS</UF><CEP>90020000</CEP><cPais>1058</cPais>"),
              std::string::npos);
}

// The two places follow different rules. The pick-up municipality is replaced by the EXTERIOR
// values when the issuer's country is not Brazil, although the issuer's own address is still
// written with 1058. The delivery municipality is written as filled in, even with 5860 as its
// country.
TEST_F(ParticipantesNFe, MunicipioDaRetiradaPeloPaisDoEmitenteEDaEntregaComoEsta)
{
    TNFe nfe;
    preencherNFe400(nfe);
    nfe.Emit.EnderEmit.cPais = 0;  // a country other than Brazil in the tree
    nfe.Entrega.cPais = 5860;
    const Escrita e = escrever(nfe);
    EXPECT_NE(elemento(e.xml, "retirada").find("<cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF>"),
              std::string::npos);
    EXPECT_NE(elemento(e.xml, "entrega").find("<cMun>3304557</cMun><xMun>Rio de Janeiro</xMun><UF>RJ</UF>"),
              std::string::npos);
}

// The street decides whether a place is written: blank or empty, it drops the whole group without
// an alert or a false result.
TEST_F(ParticipantesNFe, LocalSemLogradouroNaoEEscrito)
{
    TNFe nfe;
    preencherNFe400(nfe);
    nfe.Retirada.xLgr = "  ";
    nfe.Entrega.xLgr.clear();
    const Escrita e = escrever(nfe);
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.xml.find("<retirada>"), std::string::npos);
    EXPECT_EQ(e.xml.find("<entrega>"), std::string::npos);
    // The authorised parties follow the recipient directly, so neither place has left even an
    // empty element behind.
    EXPECT_NE(e.xml.find("</dest><autXML>"), std::string::npos);
}

// The issuer's nine digits are padded with zeros to eleven, the pick-up CPF is written as it
// stands, and both are reported. The pick-up place gets two alerts, one for the CPF field and one
// for the combined CNPJ/CPF check. The list is compared in order, so the issuer's alert must come
// first.
TEST_F(ParticipantesNFe, CPFCurtoNaRetiradaNaoEPreenchidoENoEmitenteE)
{
    TNFe nfe;
    preencherNFe400(nfe);
    nfe.Retirada.CNPJCPF = "123456789";
    nfe.Emit.CNPJCPF = "123456789";
    const Escrita e = escrever(nfe);
    EXPECT_NE(elemento(e.xml, "retirada").find("<CPF>123456789</CPF>"), std::string::npos);
    EXPECT_NE(elemento(e.xml, "emit").find("<CPF>00123456789</CPF>"), std::string::npos);
    EXPECT_EQ(e.alertas, (std::vector<std::string>{
                             "TAG:<emit> ID:C02a/CPF(CPF) - Conteúdo inválido.",
                             "TAG:<retirada> ID:F02a/CPF(CPF) - Conteúdo inválido.",
                             "TAG:<retirada> ID:F02-F02a/CNPJ-CPF(CNPJ/CPF) - Conteúdo inválido.",
                         }));
}

// The ID in an alert names the field within its own group, so the same kind of field has a
// different ID in each: cMun is C10 for the issuer and G07 for the delivery place.
TEST_F(ParticipantesNFe, AlertasDosEnderecosComSeusIDs)
{
    struct Caso {
        const char* nome;
        std::function<void(TNFe&)> alterar;
        std::vector<std::string> alertas;
    };
    // Each row spoils one field and lists all the alerts it may cause. An empty state causes two,
    // first for the missing value and then for the invalid content.
    const Caso casos[] = {
        {"município da entrega", [](TNFe& n) { n.Entrega.cMun = 3304550; },
         {"TAG:<entrega> ID:G07/cMun(Código do Município) - Conteúdo inválido."}},
        {"estado da retirada", [](TNFe& n) { n.Retirada.UF = "XX"; },
         {"TAG:<retirada> ID:F09/UF(Sigla da UF) - Conteúdo inválido."}},
        {"país da entrega", [](TNFe& n) { n.Entrega.cPais = 1234; },
         {"TAG:<entrega> ID:G11/cPais(Código do País) - Conteúdo inválido."}},
        {"país do destinatário", [](TNFe& n) { n.Dest.EnderDest.cPais = 1059; },
         {"TAG:<dest><enderDest> ID:E14/cPais(Código do País) - Conteúdo inválido."}},
        {"município do emitente", [](TNFe& n) { n.Emit.EnderEmit.cMun = 0; },
         {"TAG:<emit><enderEmit> ID:C10/cMun(Código do Município) - Conteúdo inválido."}},
        {"estado do destinatário vazio", [](TNFe& n) { n.Dest.EnderDest.UF.clear(); },
         {"TAG:<dest><enderDest> ID:E12/UF(Sigla da UF) - Nenhum valor informado.",
          "TAG:<dest><enderDest> ID:E12/UF(Sigla da UF) - Conteúdo inválido."}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNFe nfe;
        // This tree raises no alerts unaltered, as the golden case for nfe_400.xml shows, so
        // whatever appears in the list comes from the change.
        preencherNFe400(nfe);
        caso.alterar(nfe);
        EXPECT_EQ(escrever(nfe).alertas, caso.alertas);
    }
}

// Runs with ValidarInscricoes on. The first row changes nothing and expects no alerts, which
// proves the two base registrations valid, so an alert in a later row comes from that row's
// change.
TEST_F(ParticipantesNFe, ValidacaoDasInscricoes)
{
    struct Caso {
        const char* nome;
        std::function<void(TNFe&)> alterar;
        std::vector<std::string> alertas;
    };
    const Caso casos[] = {
        {"válidas", [](TNFe&) {}, {}},
        {"IE do emitente vazia", [](TNFe& n) { n.Emit.IE.clear(); },
         {"TAG:<emit> ID:C17/IE(Inscrição Estadual) - Nenhum valor informado."}},
        {"IE do emitente inválida", [](TNFe& n) { n.Emit.IE = "111.111.111.110"; },
         {"TAG:<emit> ID:C17/IE(Inscrição Estadual) - Conteúdo inválido."}},
        {"nota do fisco não confere o emitente",
         [](TNFe& n) {
             n.Emit.IE.clear();
             // With this procEmi the empty issuer IE raises no alert, although the same empty IE
             // does in the second row.
             n.Ide.procEmi = peAvulsaFisco;
         },
         {}},
        {"IE do destinatário inválida no seu estado", [](TNFe& n) { n.Dest.IE = "111111111119"; },
         {"TAG:<dest> ID:E17/IE(Inscrição Estadual) - Conteúdo inválido."}},
        {"SUFRAMA inválida", [](TNFe& n) { n.Dest.ISUF = "123456780"; },
         {"TAG:<dest> ID:E18/ISUF(Inscrição na SUFRAMA) - Conteúdo inválido."}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNFe nfe;
        preencherNFe400(nfe);
        nfe.Emit.IE = "110.042.490.114";  // valid in SP
        nfe.Dest.IE = "85.345.036";       // valid in RJ
        // Must come after the two valid registrations are set, or they would overwrite the one the
        // case has just spoiled.
        caso.alterar(nfe);
        EXPECT_EQ(escrever(nfe, [](TNFeW& w) { w.Opcoes.ValidarInscricoes = true; }).alertas, caso.alertas);
    }
}

// Sets up a folder holding a municipality table for one state, SP, and removes it after each case.
class MunicipiosNormatizados : public ParticipantesNFe {
protected:
    void SetUp() override
    {
        ParticipantesNFe::SetUp();
        // The process number in the name keeps test programs that run at the same time out of each
        // other's folder.
        pasta_ = std::filesystem::temp_directory_path() / ("qvx-munibge-" + std::to_string(getpid()));
        std::filesystem::create_directories(pasta_);
        // The table is named after the state's IBGE code, 35, and has one municipality per line,
        // code first. The unnamed stream is closed at the end of this statement, so the file is
        // complete before the writer reads it.
        std::ofstream(pasta_ / "MunIBGE-UF35.txt") << "3550308 SAO PAULO\n3509502 CAMPINAS\n";
    }
    void TearDown() override
    {
        std::filesystem::remove_all(pasta_);
        ParticipantesNFe::TearDown();
    }
    std::filesystem::path pasta_;
};

// The lookup works both ways: Campinas with code 0 gets 3509502, and code 3550308 with no name
// gets SAO PAULO. The name matches whatever its case, and the tree's own spelling is kept, so the
// output says Campinas and not CAMPINAS.
TEST_F(MunicipiosNormatizados, CodigoOuNomeQueFaltaVemDaTabelaDoEstado)
{
    TNFe nfe;
    preencherNFe400(nfe);
    nfe.Emit.EnderEmit.cMun = 0;
    nfe.Emit.EnderEmit.xMun = "Campinas";
    nfe.Retirada.xMun.clear();
    nfe.Dest.EnderDest.cPais = 5860;  // abroad: never looked up
    const std::string pasta = pasta_.string();
    const Escrita e = escrever(nfe, [&pasta](TNFeW& w) {
        w.Opcoes.NormatizarMunicipios = true;
        w.Opcoes.PathArquivoMunicipios = pasta;
    });
    EXPECT_NE(elemento(e.xml, "enderEmit").find("<cMun>3509502</cMun><xMun>Campinas</xMun>"), std::string::npos);
    EXPECT_NE(elemento(e.xml, "retirada").find("<cMun>3550308</cMun><xMun>SAO PAULO</xMun>"), std::string::npos);
    EXPECT_NE(elemento(e.xml, "enderDest").find("<cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF>"),
              std::string::npos);
}

// Covers the two ways of getting no lookup: the option off with the table in place, and the option
// on with a folder that has no table. Both must leave the code at 0 and report it as invalid, and
// the missing table adds no alert of its own.
TEST_F(MunicipiosNormatizados, SemAOpcaoOuSemTabelaNadaEPreenchido)
{
    for (const bool normatizar : {false, true}) {
        TNFe nfe;
        preencherNFe400(nfe);
        nfe.Emit.EnderEmit.cMun = 0;
        nfe.Emit.EnderEmit.UF = "SP";
        // Nothing creates the vazia folder, so in the second round the path leads nowhere.
        const std::string pasta = normatizar ? (pasta_ / "vazia").string() : pasta_.string();
        const Escrita e = escrever(nfe, [&](TNFeW& w) {
            w.Opcoes.NormatizarMunicipios = normatizar;
            w.Opcoes.PathArquivoMunicipios = pasta;
        });
        EXPECT_NE(elemento(e.xml, "enderEmit").find("<cMun>0</cMun>"), std::string::npos) << normatizar;
        EXPECT_EQ(e.alertas, std::vector<std::string>{
                                 "TAG:<emit><enderEmit> ID:C10/cMun(Código do Município) - Conteúdo inválido."});
    }
}

}  // namespace
}  // namespace qvx::test
