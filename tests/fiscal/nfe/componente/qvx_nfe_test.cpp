// The NF-e component itself: the printout link, the status, the mail, the names and schemas
// of its services and the printing hooks.

#include <gtest/gtest.h>

#include "fiscal/core/component/componente_teste.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "support/fake_danfe.h"

namespace qvx::test {
namespace {

// Test fixture that gives each test a new component, created only after the base fixture's SetUp
// has run.
class ComponenteNFe : public PastaDoPrograma {
protected:
    void SetUp() override
    {
        PastaDoPrograma::SetUp();
        nfe = CriarComponente<TQvxNFe>();
    }
    // Owned through a pointer so that a test can destroy the component halfway with reset() and
    // look at what the other side still holds.
    std::unique_ptr<TQvxNFe> nfe;
};

TEST_F(ComponenteNFe, PrintoutLinkIsMutualAndClearedWhenEitherSideGoes)
{
    // Held on the heap because the test destroys it before the scope ends. The link is a plain
    // pointer on both sides, so each way of breaking it has to leave nullptr on the surviving
    // side, or that side would point to a destroyed object.
    auto danfe = std::make_unique<FakeDANFe>();
    nfe->SetDANFE(danfe.get());
    EXPECT_EQ(danfe->QvxNFe(), nfe.get());

    // Linked from the printout's side to a second component: the first forgets it.
    auto outro = CriarComponente<TQvxNFe>();
    danfe->SetQvxNFE(outro.get());
    EXPECT_EQ(nfe->DANFE(), nullptr);
    EXPECT_EQ(outro->DANFE(), danfe.get());

    danfe.reset();
    EXPECT_EQ(outro->DANFE(), nullptr);

    auto segundo = std::make_unique<FakeDANFe>();
    segundo->SetQvxNFE(nfe.get());
    EXPECT_EQ(nfe->DANFE(), segundo.get());
    // Same check in the other direction: here the component goes first and the printout has to
    // forget it.
    nfe.reset();
    EXPECT_EQ(segundo->QvxNFe(), nullptr);

    // A component of another class is refused with a message that names the required type.
    TComponenteTeste estranho;
    EXPECT_EQ(mensagemDe([&] { segundo->SetQvxNFE(&estranho); }), "QvxDANFE.NFE deve ser do tipo TQvxNFe");
}

TEST_F(ComponenteNFe, NewDocumentsTakeThePrintingFormOfTheLinkedPrintout)
{
    FakeDANFe danfe;
    // The form is set before linking, and Add() has to copy it into Ide.tpImp of the new document.
    danfe.SetTipoDANFE(tiNFCe);
    nfe->SetDANFE(&danfe);
    EXPECT_EQ(nfe->NotasFiscais().Add().NFe().Ide.tpImp, tiNFCe);
    // The fixture's component outlives this local printout, so the link is dropped before danfe
    // leaves scope.
    nfe->SetDANFE(nullptr);
}

TEST_F(ComponenteNFe, StatusChangeFiresOncePerChangeAndMailRestoresIdle)
{
    std::vector<TStatusQvxNFe> vistos;
    // The handler reads Status() itself, so the new value must already be in place when the event
    // fires.
    nfe->OnStatusChange = [&](TQvxComponent& c) { vistos.push_back(static_cast<TQvxNFe&>(c).Status()); };
    nfe->SetStatus(stNFeConsulta);
    // Repeating the current status is silent: three calls to SetStatus leave two entries in
    // vistos.
    nfe->SetStatus(stNFeConsulta);
    nfe->SetStatus(stIdle);
    EXPECT_EQ(vistos, (std::vector<TStatusQvxNFe>{stNFeConsulta, stIdle}));

    vistos.clear();
    FakeMail mail;
    nfe->SetMAIL(&mail);
    nfe->EnviarEmail("cliente@exemplo.com.br", "Sua nota");
    // EnviarEmail moves to stNFeEmail by itself and returns to stIdle, which gives exactly two
    // notifications.
    EXPECT_EQ(vistos, (std::vector<TStatusQvxNFe>{stNFeEmail, stIdle}));
    EXPECT_EQ(mail.chamadas.back(), "Send");

    // Without a mail component the send fails, and the status comes back all the same.
    vistos.clear();
    // The error leaves EnviarEmail only after the status is restored, so a failed send shows the
    // same two notifications as a good one.
    nfe->SetMAIL(nullptr);
    EXPECT_EQ(mensagemDe([&] { nfe->EnviarEmail("cliente@exemplo.com.br", "Sua nota"); }),
              "Componente QvxMail não associado");
    EXPECT_EQ(vistos, (std::vector<TStatusQvxNFe>{stNFeEmail, stIdle}));
    EXPECT_EQ(nfe->Status(), stIdle);
}

TEST_F(ComponenteNFe, AuthorisationServicesByLayoutModelAndState)
{
    // The answer depends on all three inputs. With layout 3.10, model NFC-e gives false for state
    // 13 but true for 35, while NF-e in state 13 gives true; with 4.00 the NFC-e of state 13 is
    // true as well. The 2.00 and 3.00 rows are false even for an NF-e.
    const struct {
        TpcnVersaoDF versao;
        TpcnModeloDF modelo;
        int uf;
        bool autorizacao;
    } casos[] = {
        {ve310, moNFCe, 13, false}, {ve310, moNFe, 13, true},  {ve310, moNFCe, 35, true},
        {ve400, moNFCe, 13, true},  {ve200, moNFe, 35, false}, {ve300, moNFe, 35, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TQvxNFe::EhAutorizacao(c.versao, c.modelo, c.uf), c.autorizacao)
            << c.versao << " " << c.modelo << " " << c.uf;
}

TEST_F(ComponenteNFe, SchemaOfADocumentOrEventText)
{
    // Every event text has the same envEvento wrapper, so the schema can only be told apart by the
    // content of tpEvento.
    const auto evento = [](const std::string& tipo) {
        return "<envEvento><evento><infEvento Id=\"ID1\"><tpEvento>" + tipo + "</tpEvento></infEvento></evento>"
               "</envEvento>";
    };
    // The padded " 110111 " must still be recognised as a cancellation, and a root such as
    // consStatServ, which has no schema of its own here, falls back to schNfe.
    const struct {
        std::string xml;
        TSchemaNFe schema;
    } casos[] = {
        {"<NFe><infNFe Id=\"NFe1\"></infNFe></NFe>", schNfe},
        {"<cancNFe><infCanc/></cancNFe>", schcancNFe},
        {"<inutNFe><infInut/></inutNFe>", schInutNFe},
        {"<consStatServ/>", schNfe},
        {evento(" 110111 "), schEnvEventoCancNFe},
        {evento("210240"), schEnvConfRecebto},
        {evento("110140"), schEnvEPEC},
        {evento("110110"), schEnvCCe},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TQvxNFe::IdentificaSchema(c.xml), c.schema) << c.xml;
}

TEST_F(ComponenteNFe, SchemaNamesOfServicesAndEvents)
{
    EXPECT_EQ(nfe->NomeServicoToNomeSchema("NfeAutorizacao"), "Nfe");
    EXPECT_EQ(nfe->NomeServicoToNomeSchema("NfeStatusServico"), "consStatServ");
    EXPECT_EQ(nfe->NomeServicoToNomeSchema("URL-QRCode"), "");

    nfe->Configuracoes().Arquivos().SetPathSchemas(caminho("Schemas"));
    // A second argument of 0 yields no name. With 1 the name is put together from the schema
    // folder, the event's schema code and the fixed ending, although the test has written no such
    // file.
    EXPECT_EQ(nfe->GerarNomeArqSchemaEvento(schEnvEventoCancNFe, 0), "");
    EXPECT_EQ(nfe->GerarNomeArqSchemaEvento(schEnvEPEC, 1),
              caminho("Schemas/") + SchemaEventoToStr(schEnvEPEC) + "NFe_v1.00.xsd");

    // Both services below use the Nfe schema, so the version alone picks the file: 4.0 leads to
    // nfe_v4.00.xsd and 3.1 to nfe_v3.10.xsd. Nothing is written for the status service, whose
    // name comes back empty.
    gravar("Schemas/nfe_v3.10.xsd", "<x/>");
    gravar("Schemas/nfe_v4.00.xsd", "<x/>");
    EXPECT_EQ(nfe->GerarNomeArqSchema(LayNfeAutorizacao, 4.0), caminho("Schemas/nfe_v4.00.xsd"));
    EXPECT_EQ(nfe->GerarNomeArqSchema(LayNfeRecepcao, 3.1), caminho("Schemas/nfe_v3.10.xsd"));
    EXPECT_EQ(nfe->GerarNomeArqSchema(LayNfeStatusServico, 4.0), "");
}

TEST_F(ComponenteNFe, PrintingHooksNeedALinkedPrintout)
{
    EXPECT_EQ(mensagemDe([&] { nfe->ImprimirEvento(); }), "Componente DANFE não associado.");
    EXPECT_EQ(mensagemDe([&] { nfe->ImprimirInutilizacaoPDF(); }), "Componente DANFE não associado.");
    EXPECT_EQ(mensagemDe([&] { nfe->NotasFiscais().Imprimir(); }), "Componente DANFE não associado.");
    // The configured model chooses the wording: after this line the error speaks of DANFCe instead
    // of DANFE.
    nfe->Configuracoes().Geral().SetModeloDF(moNFCe);
    EXPECT_EQ(mensagemDe([&] { nfe->NotasFiscais().Add().Imprimir(); }), "Componente DANFCe não associado.");

    // A log handler that takes the error lets the call go on without printing.
    std::string log;
    nfe->OnGerarLog = [&](const std::string& linha, bool& tratado) {
        log = linha;
        // Setting tratado is what keeps the exception from being thrown; the handler receives the
        // same message with "ERRO: " in front.
        tratado = true;
    };
    nfe->ImprimirEventoPDF();
    EXPECT_EQ(log, "ERRO: Componente DANFE não associado.");
}

TEST_F(ComponenteNFe, HooksReachThePrintoutAndTheBaseRefuses)
{
    FakeDANFe danfe;
    nfe->SetDANFE(&danfe);
    nfe->ImprimirEvento();
    nfe->ImprimirInutilizacaoPDF();
    nfe->NotasFiscais().ImprimirResumido();
    EXPECT_EQ(danfe.chamadas, (std::vector<std::string>{"ImprimirEVENTO((todos))", "ImprimirINUTILIZACAOPDF((todos))",
                                                         "ImprimirDANFEResumido((todos))"}));
    nfe->SetDANFE(nullptr);

    // The base class implements none of these hooks, and its error gives both the method called
    // and the class that lacks it.
    TQvxDFeDANFeReport base;
    EXPECT_EQ(mensagemDe([&] { base.ImprimirDANFEPDF(); }), "ImprimirDANFEPDF não implementado em: TQvxDFeDANFeReport");
    EXPECT_EQ(mensagemDe([&] { base.ImprimirINUTILIZACAO(); }),
              "ImprimirINUTILIZACAO não implementado em: TQvxDFeDANFeReport");
    EXPECT_EQ(base.PathPDF(), caminho("pdf/"));
    // Surrounding blanks are removed and a final slash is added, so "  /tmp/danfes " becomes
    // "/tmp/danfes/" and a file name can be appended directly.
    base.SetPathPDF("  /tmp/danfes ");
    EXPECT_EQ(base.PathPDF(), "/tmp/danfes/");
}

TEST_F(ComponenteNFe, EventMailAttachesTheEventPDF)
{
    FakeDANFe danfe;
    FakeMail mail;
    danfe.SetPathPDF(caminho("pdf"));
    nfe->SetDANFE(&danfe);
    nfe->SetMAIL(&mail);
    // The identifier is "ID", the six-digit event type, the 44-digit key and a two-digit sequence.
    // The PDF's name below uses it without the "ID" prefix.
    nfe->EventoNFe().Evento.New().InfEvento.id = "ID1101113524061122233300018165001000001234100012345601";
    nfe->EnviarEmailEvento("cliente@exemplo.com.br", "Cancelamento", {}, {}, {caminho("carta.pdf")});
    EXPECT_EQ(danfe.chamadas, std::vector<std::string>{"ImprimirEVENTOPDF((todos))"});
    // The last recorded call is the Send, so the two before it are the attachments: first the
    // caller's own file, then the generated PDF.
    const std::vector<std::string> anexos(mail.chamadas.end() - 3, mail.chamadas.end() - 1);
    EXPECT_EQ(anexos, (std::vector<std::string>{
                          "AddAttachment(" + caminho("carta.pdf") + ")",
                          "AddAttachment(" + caminho("pdf/") +
                              "1101113524061122233300018165001000001234100012345601-procEventoNFe.pdf)"}));
    nfe->SetDANFE(nullptr);
    nfe->SetMAIL(nullptr);
}

}  // namespace
}  // namespace qvx::test
