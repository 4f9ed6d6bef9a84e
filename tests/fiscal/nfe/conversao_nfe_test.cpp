// Code strings of the NF-e enumerations: every pair reads back what it writes, unknown and
// differently cased texts behave as the tables say, and the fixed texts of the DANFE.
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "fiscal/core/texto_util.h"
#include "fiscal/core/tipo_evento.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"

namespace qvx {
namespace {

// Every member from 0 to `ultimo` written and read back, in the code's own letter case and
// in upper and lower case; `lidoComo` names the members whose code another member shares
// (the later row wins). A text in no row reads as the first member with ok False.
template <class E>
void verificaIdaEVolta(const char* nome, std::string (*paraTexto)(E), E (*deTexto)(bool&, std::string_view),
                       E ultimo, const std::map<E, E>& lidoComo = {})
{
    SCOPED_TRACE(nome);
    // The enumeration must run from 0 to ultimo without gaps, since each number in between is cast
    // to a member.
    for (int i = 0; i <= static_cast<int>(ultimo); ++i) {
        const E membro = static_cast<E>(i);
        const auto achado = lidoComo.find(membro);
        // For a code shared by several members the reader can return only one of them, so the
        // expected value comes from lidoComo instead of the member written.
        const E esperado = achado == lidoComo.end() ? membro : achado->second;
        const std::string codigo = paraTexto(membro);
        for (const std::string& texto : {codigo, UpperCaseAscii(codigo), LowerCaseAscii(codigo)}) {
            // Starts false so that the reader has to set it on success; the unknown text further
            // down starts from true for the opposite reason.
            bool ok = false;
            EXPECT_EQ(deTexto(ok, texto), esperado) << "membro " << i << ", texto \"" << texto << "\"";
            EXPECT_TRUE(ok) << "membro " << i << ", texto \"" << texto << "\"";
        }
    }
    bool ok = true;
    // Since the fallback is also a real member, only ok tells an unknown text from the code of the
    // first member.
    EXPECT_EQ(deTexto(ok, "sem linha"), static_cast<E>(0));
    EXPECT_FALSE(ok);
}

TEST(ConversaoNFe, CadaParDeConversoresLeDeVoltaOQueEscreve)
{
    // The last argument of each call is the last member to be tried. A member added after it in
    // the enumeration stays untested until this argument is moved on.
    verificaIdaEVolta("finNFe", FinNFeToStr, StrToFinNFe, fnDevolucao);
    verificaIdaEVolta("ModeloDF", ModeloDFToStr, StrToModeloDF, moNFCe);
    verificaIdaEVolta("tpOp", tpOPToStr, StrTotpOP, toOutros);
    verificaIdaEVolta("condVeic", condVeicToStr, StrTocondVeic, cvSemiAcabado);
    verificaIdaEVolta("tpArma", tpArmaToStr, StrTotpArma, taUsoRestrito);
    verificaIdaEVolta("indEscala", IndEscalaToStr, StrToIndEscala, ieNenhum);
    verificaIdaEVolta("modFrete", modFreteToStr, StrTomodFrete, mfSemFrete);
    // LayNFeCCe, LayNFeEvento and LayNFeEventoAN write the same service name, which reads back as
    // LayNFeEventoAN, so the first two need an entry in the map.
    verificaIdaEVolta("LayOut", LayOutToServico, ServicoToLayOut, LayNFCeEPEC,
                      {{LayNFeCCe, LayNFeEventoAN}, {LayNFeEvento, LayNFeEventoAN}});
}

TEST(ConversaoNFe, CodigosQueOsDocumentosCarregam)
{
    bool ok = false;
    EXPECT_EQ(StrToModeloDF(ok, "65"), moNFCe);
    EXPECT_TRUE(ok);
    // Model 57 is not in the table: the caller gets moNFe, the first member, and has to look at ok
    // to notice.
    EXPECT_EQ(StrToModeloDF(ok, "57"), moNFe);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ModeloDFToStr(moNFe), "55");
    EXPECT_EQ(ModeloDFToPrefixo(moNFCe), "NFCe");
    EXPECT_EQ(ModeloDFToPrefixo(moNFe), "NFe");
    // A value outside the enumeration takes the NF-e prefix.
    EXPECT_EQ(ModeloDFToPrefixo(static_cast<TpcnModeloDF>(7)), "NFe");

    EXPECT_EQ(IndEscalaToStr(ieNenhum), "");
    // Here the empty text is a proper code, the one of ieNenhum, so ok is true and an absent
    // indicator is not an error.
    EXPECT_EQ(StrToIndEscala(ok, ""), ieNenhum);
    EXPECT_TRUE(ok);
    EXPECT_EQ(tpOPToStr(toOutros), "0");
    EXPECT_EQ(modFreteToStr(mfSemFrete), "9");

    // The service name is matched without regard to letter case.
    EXPECT_EQ(ServicoToLayOut(ok, "recepcaoevento"), LayNFeEventoAN);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ServicoToLayOut(ok, "NfeConsultaInexistente"), LayNfeRecepcao);
    EXPECT_FALSE(ok);
}

TEST(ConversaoNFe, VersaoDoLayoutPorFaixas)
{
    const std::string textos[] = {"2.00", "3.00", "3.10", "4.00"};
    // The enumeration value doubles as the index into textos, so the array must keep the order of
    // the versions and start at ve200.
    for (int i = ve200; i <= ve400; ++i) {
        const auto versao = static_cast<TpcnVersaoDF>(i);
        EXPECT_EQ(VersaoDFToStr(versao), textos[i]);
        double lido = 0;
        // from_chars does not depend on the locale and yields the double nearest to the text,
        // which allows an exact comparison with VersaoDFToDbl, for instance for 3.10.
        std::from_chars(textos[i].data(), textos[i].data() + textos[i].size(), lido);
        EXPECT_EQ(VersaoDFToDbl(versao), lido) << textos[i];
        bool ok = false;
        EXPECT_EQ(DblToVersaoDF(ok, VersaoDFToDbl(versao)), versao) << textos[i];
        EXPECT_TRUE(ok);
    }
    // A version outside the enumeration has no number and gives 0.
    EXPECT_EQ(VersaoDFToDbl(static_cast<TpcnVersaoDF>(9)), 0.0);

    // Each version covers the values from its own number up to just below the next: 2.9999 is
    // still ve200, 3.0 is ve300, 3.0999 is still ve300 and 3.1 is ve310. Both ends are open, so
    // 1.10 reads as ve200 and 5.0 as ve400, and ok is true in all these cases.
    const std::pair<double, TpcnVersaoDF> faixas[] = {
        {1.10, ve200}, {2.5, ve200}, {2.9999, ve200}, {3.0, ve300}, {3.0999, ve300},
        {3.1, ve310},  {3.99, ve310}, {4.0, ve400},  {4.01, ve400}, {5.0, ve400},
    };
    for (const auto& [valor, esperado] : faixas) {
        bool ok = false;
        EXPECT_EQ(DblToVersaoDF(ok, valor), esperado) << valor;
        EXPECT_TRUE(ok) << valor;
    }
    bool ok = true;
    // NaN fails every comparison and thus fits no range; the result is ve310 with ok false.
    EXPECT_EQ(DblToVersaoDF(ok, std::nan("")), ve310);
    EXPECT_FALSE(ok);

    // For the QR code the text is the bare number without decimals, and veqr000 gives 0.0.
    EXPECT_EQ(VersaoQrCodeToStr(veqr000), "0");
    EXPECT_EQ(VersaoQrCodeToStr(veqr200), "2");
    EXPECT_EQ(VersaoQrCodeToDbl(veqr100), 1.0);
    EXPECT_EQ(VersaoQrCodeToDbl(veqr200), 2.0);
    EXPECT_EQ(VersaoQrCodeToDbl(veqr000), 0.0);
}

TEST(ConversaoNFe, TiposDeEventoDaNFe)
{
    // Each code the NF-e knows names the member whose shared code is that same code.
    const char* codigos[] = {"-99999", "110110", "110111", "110112", "110140", "111500", "111501", "111502",
                             "111503", "210200", "210210", "210220", "210240", "610600", "610614", "790700"};
    for (const char* codigo : codigos) {
        bool ok = false;
        // The code is compared after a full trip, text to member to text, so a member whose shared
        // code differs from the NF-e's would show up here.
        EXPECT_EQ(TpEventoToStr(StrToTpEventoNFe(ok, codigo)), codigo);
        EXPECT_TRUE(ok) << codigo;
    }
    bool ok = false;
    EXPECT_EQ(StrToTpEventoNFe(ok, "110111"), teCancelamento);
    // The code "-99999" belongs to teNaoMapeado and is accepted, while "999999" gives the same
    // member with ok false. The member alone therefore does not say whether the code was known.
    EXPECT_EQ(StrToTpEventoNFe(ok, "-99999"), teNaoMapeado);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTpEventoNFe(ok, "999999"), teNaoMapeado);
    EXPECT_FALSE(ok);

    // Registered when the program started: the shared reader resolves NF-e codes.
    ok = false;
    // The lower-case "nfe" selects the document type whose registered reader is asked.
    EXPECT_EQ(StrToTpEventoDFe(ok, "210210", "nfe"), teManifDestCiencia);
    EXPECT_TRUE(ok);
}

TEST(ConversaoNFe, SchemasDosServicosEDosEventos)
{
    // Service name to schema name, as the component finds the schema of a request.
    const std::pair<const char*, const char*> servicos[] = {
        {"NfeAutorizacao", "Nfe"},          {"NfeRecepcao", "Nfe"},
        {"NfeStatusServico", "consStatServ"}, {"RecepcaoEvento", "envEvento"},
        {"NFeDistribuicaoDFe", "distDFeInt"}, {"EventoEPEC", "eventoEPEC"},
        {"NfeRetAutorizacao", "retEnviNFe"},  {"AdministrarCSCNFCe", "admCscNFCe"},
    };
    for (const auto& [servico, schema] : servicos) {
        bool ok = false;
        // Three steps in a row: the service name gives the layout, the layout gives the schema and
        // the schema gives its name. NfeAutorizacao and NfeRecepcao end at the same name, Nfe.
        EXPECT_EQ(SchemaNFeToStr(LayOutToSchema(ServicoToLayOut(ok, servico))), schema) << servico;
        EXPECT_TRUE(ok);
    }
    // A layout outside the table becomes schErro, which has a printable name of its own.
    EXPECT_EQ(LayOutToSchema(static_cast<TLayOut>(40)), schErro);
    EXPECT_EQ(SchemaNFeToStr(schErro), "Erro");
    EXPECT_EQ(SchemaNFeToStr(schManifDestOperNaoRealizada), "ManifDestOperNaoRealizada");

    // An event schema is named by "e" and the code of the event, so the cancellation gives
    // e110111.
    EXPECT_EQ(SchemaEventoToStr(schcancNFe), "e110111");
    EXPECT_EQ(SchemaEventoToStr(schEnvCCe), "e110110");
    EXPECT_EQ(SchemaEventoToStr(schManifDestOperNaoRealizada), "e210240");
    // Schemas that stand for no single event, the generic envEvento among them, give an empty
    // text.
    EXPECT_EQ(SchemaEventoToStr(schNfe), "");
    EXPECT_EQ(SchemaEventoToStr(schenvEvento), "");
}

TEST(ConversaoNFe, TextosDoDanfe)
{
    // Each case is wrapped in a lambda because the functions take different arguments. The freight
    // texts change with layout 4.00: code 1 is "DEST/REM" in 3.10 and "DESTINATARIO" in 4.00. An
    // unknown value is followed by the undefined text with no hyphen, as in "5NÃO DEFINIDO",
    // except for VeiculosVinStr, which leaves the value out. Known numbers are padded, so 5 prints
    // as "05-TRAÇÃO", but the unknown 8 stays "8".
    const std::pair<std::function<std::string()>, const char*> casos[] = {
        {[] { return modFreteToDesStr(mfContaDestinatario, ve310); }, "1 - DEST/REM"},
        {[] { return modFreteToDesStr(mfContaDestinatario, ve400); }, "1 - DESTINATARIO"},
        {[] { return modFreteToDesStr(mfContaEmitente, ve300); }, "0 - EMITENTE"},
        {[] { return modFreteToDesStr(mfContaEmitente, ve400); }, "0 - REMETENTE"},
        {[] { return modFreteToDesStr(mfSemFrete, ve200); }, "9 - SEM FRETE"},
        {[] { return VeiculosRestricaoStr(0); }, "0-NÃO HÁ"},
        {[] { return VeiculosRestricaoStr(9); }, "9-OUTRAS"},
        {[] { return VeiculosRestricaoStr(5); }, "5NÃO DEFINIDO"},
        {[] { return VeiculosCorDENATRANStr("07"); }, "07-GRENÁ"},
        {[] { return VeiculosCorDENATRANStr("16"); }, "16-FANTASIA"},
        {[] { return VeiculosCorDENATRANStr("azul"); }, "azulNÃO DEFINIDA"},
        {[] { return VeiculosCondicaoStr(cvSemiAcabado); }, "3-SEMI-ACABADO"},
        {[] { return VeiculosVinStr("R"); }, "R-REMARCADO"},
        {[] { return VeiculosVinStr("N"); }, "N-NORMAL"},
        {[] { return VeiculosVinStr("r"); }, "NÃO DEFINIDA"},
        {[] { return VeiculosEspecieStr(5); }, "05-TRAÇÃO"},
        {[] { return VeiculosEspecieStr(8); }, "8NÃO DEFINIDA"},
        {[] { return VeiculosTipoStr(6); }, "06-AUTOMÓVEL"},
        {[] { return VeiculosTipoStr(26); }, "26-MOTOR-CASA"},
        {[] { return VeiculosTipoStr(27); }, "27NÃO DEFINIDO"},
        {[] { return VeiculosCombustivelStr("18"); }, "18-GASOLINA/ELÉTRICO"},
        {[] { return VeiculosCombustivelStr("01"); }, "01-ÁLCOOL"},
        {[] { return VeiculosCombustivelStr(""); }, "NÃO DEFINIDO"},
        {[] { return VeiculosTipoOperStr(toFaturamentoDireto); }, "2-FAT. DIRETO CONS. FINAL"},
        {[] { return VeiculosTipoOperStr(toOutros); }, "0-OUTROS"},
        {[] { return ArmaTipoStr(taUsoRestrito); }, "1-USO RESTRITO"},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(texto(), esperado);
}

}  // namespace
}  // namespace qvx
