// The driver of the device maker's shared library, through the real dlopen of the fake
// library: loading in order and its two failures, the loader's search path, the arguments
// of every export in order under both model values, and a sale from the XML sent to the
// files saved.
#include <gtest/gtest.h>

#include "amostras_cfe.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/sat/documento_xml.h"
#include "fiscal/sat/qvx_sat_dinamico.h"
#include "sat_teste.h"

namespace qvx::test {
namespace {

// Kept in the order the driver loads the functions, because the first test reads a position here
// as "loaded before or after the failure". ExtrairLogs stands at index 12. The array also needs at
// least kNumeroDeFuncoes names, since that count bounds the loop over it.
constexpr const char* kExportacoes[] = {
    "AssociarAssinatura",  "AtivarSAT",    "AtualizarSoftwareSAT",        "BloquearSAT",
    "CancelarUltimaVenda", "ComunicarCertificadoICPBRASIL", "ConfigurarInterfaceDeRede",
    "ConsultarNumeroSessao", "ConsultarSAT", "ConsultarStatusOperacional", "DesbloquearSAT",
    "EnviarDadosVenda",    "ExtrairLogs",  "TesteFimAFim",                "TrocarCodigoDeAtivacao",
};

// The cast is to a reference, so a component whose model selects another driver ends the test with
// std::bad_cast. Call it only after SetModelo.
TQvxSATDinamico& Driver(TQvxSAT& sat) { return dynamic_cast<TQvxSATDinamico&>(sat.SAT()); }

using DriverDinamico = SATNoFake;

TEST_F(DriverDinamico, BibliotecaSemUmaDasFuncoes)
{
    // A component of the test's own, since the fixture's sat_ has already been initialised on the
    // complete library.
    TQvxSAT sat;
    sat.SetModelo(satDinamico_stdcall);
    sat.SetNomeDLL(CaminhoFakeSatSemExtrairLogs());

    EXPECT_EQ(mensagemSAT([&] { sat.Inicializar(); }),
              "Erro ao carregar a função: ExtrairLogs na Biblioteca: " + CaminhoFakeSatSemExtrairLogs());
    EXPECT_FALSE(sat.Inicializado());
    // A failed load keeps what it had resolved so far: indexes 0 to 11 are loaded, while
    // ExtrairLogs at 12 and the two names after it are not.
    for (int i = 0; i < TQvxSATDinamico::kNumeroDeFuncoes; ++i)
        EXPECT_EQ(Driver(sat).FuncaoCarregada(kExportacoes[i]), i < 12) << kExportacoes[i];
}

TEST_F(DriverDinamico, PastaSemABiblioteca)
{
    TQvxSAT sat;
    sat.SetModelo(satDinamico_cdecl);
    // The trailing slash makes this a folder, and the driver then looks for libsat.so inside it,
    // as the message below shows.
    sat.SetNomeDLL(caminho("sem-biblioteca/"));

    EXPECT_EQ(mensagemSAT([&] { sat.Inicializar(); }),
              "Arquivo não encontrado: " + caminho("sem-biblioteca/libsat.so"));
    EXPECT_FALSE(Driver(sat).FuncaoCarregada("AssociarAssinatura"));
}

TEST_F(DriverDinamico, NomeSemPastaPeloCaminhoDeBusca)
{
    // With no slash in the name, dlopen goes through the loader's search path instead of opening a
    // given path.
    criar(satDinamico_stdcall, "libfakesat.so");
    ASSERT_TRUE(sat_->Inicializado());
    // The fake puts the call's session number in place of {sessao}. criar installed a new number
    // source with an empty queue, so the first call gets 1.
    fake_.Responder("ConsultarSAT", "{sessao}|08000|SAT em operacao|0|");
    EXPECT_EQ(sat_->ConsultarSAT(), "1|08000|SAT em operacao|0|");

    // The driver object outlives this call and can still be asked; only its functions are gone.
    sat_->DesInicializar();
    for (const char* nome : kExportacoes)
        EXPECT_FALSE(Driver(*sat_).FuncaoCarregada(nome)) << nome;
}

TEST_F(DriverDinamico, ArgumentosDeCadaFuncaoNosDoisModelos)
{
    const std::string venda = fixture("venda_dados_007.xml");
    const std::string rede = "<config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan></config>";
    // The field after the name is the session number. Each call draws one, so it runs from 1 to 15
    // in call order. The CNPJ goes in punctuated and arrives as 14 digits, and the cancellation
    // XML gains the declaration it was passed without. ConsultarSAT is the one call with no
    // activation code.
    const std::vector<std::string> esperadas = {
        "AssociarAssinatura|1|12345678|08723218000186|Assinatura Açaí",
        "AtivarSAT|2|1|12345678|08723218000186|35",
        "AtualizarSoftwareSAT|3|12345678",
        "BloquearSAT|4|12345678",
        "CancelarUltimaVenda|5|12345678|CFe" + std::string(kChave1) + "|" + std::string(kDeclaracaoXmlUTF8) +
            "<CFeCanc/>",
        "ComunicarCertificadoICPBRASIL|6|12345678|MIIBcertificado",
        "ConfigurarInterfaceDeRede|7|12345678|" + rede,
        "ConsultarNumeroSessao|8|12345678|5",
        "ConsultarSAT|9",
        "ConsultarStatusOperacional|10|12345678",
        "DesbloquearSAT|11|12345678",
        "EnviarDadosVenda|12|12345678|" + venda,
        "ExtrairLogs|13|12345678",
        "TesteFimAFim|14|12345678|" + venda,
        // An empty first code sends the configured one; the new code goes twice.
        "TrocarCodigoDeAtivacao|15|12345678|1|87654321|87654321",
    };

    // criar starts the session numbers again at 1 and clears the fake, so one list of expected
    // calls serves both models.
    for (TQvxSATModelo modelo : {satDinamico_cdecl, satDinamico_stdcall}) {
        SCOPED_TRACE(modelo);
        criar(modelo);
        sat_->AssociarAssinatura("08.723.218/0001-86", "Assinatura Açaí");
        sat_->AtivarSAT(1, "08.723.218/0001-86", 35);
        sat_->AtualizarSoftwareSAT();
        sat_->BloquearSAT();
        sat_->CancelarUltimaVenda("CFe" + std::string(kChave1), "<CFeCanc/>");
        sat_->ComunicarCertificadoICPBRASIL("MIIBcertificado");
        sat_->ConfigurarInterfaceDeRede(rede);
        sat_->ConsultarNumeroSessao(5);
        sat_->ConsultarSAT();
        sat_->ConsultarStatusOperacional();
        sat_->DesbloquearSAT();
        sat_->EnviarDadosVenda(venda);
        std::vector<std::string> linhas;
        sat_->ExtrairLogs(linhas);
        sat_->TesteFimAFim(venda);
        sat_->TrocarCodigoDeAtivacao("", 1, "87654321");

        auto chamadas = fake_.Chamadas();
        ASSERT_EQ(chamadas.size(), esperadas.size());
        // Text arguments other than the documents reach the library in Windows-1252.
        EXPECT_EQ(chamadas[0], "AssociarAssinatura|1|12345678|08723218000186|Assinatura A\xE7\x61\xED");
        // The first call has just been checked byte by byte in Windows-1252. Overwriting it with
        // the UTF-8 text lets the whole list be compared in one step.
        chamadas[0] = esperadas[0];
        EXPECT_EQ(chamadas, esperadas);
    }
    EXPECT_EQ(sat_->ModeloStr(), "Emulador_SAT_Dinamico");
}

TEST_F(DriverDinamico, VendaDoXMLEnviadoAosArquivos)
{
    // The fixed clock decides the 202401 folder and the 20240115102030 in the name of the sent
    // copy.
    RelogioDFe::definir([] { return EncodeDateTime(2024, 1, 15, 10, 20, 30); });
    auto& arquivos = sat_->ConfigArquivos();
    arquivos.SalvarEnvio = true;
    arquivos.SalvarCFe = true;
    arquivos.SetSepararPorMes(true);
    arquivos.SetPastaCFeVenda(caminho("Vendas"));
    arquivos.SetPastaEnvio(caminho("Enviado"));
    VendaDinheiro007(sat_->CFe());
    sessoes_->fila = {4321};
    // The device's CF-e without its declaration; the component puts it back.
    const std::string cfe = fixture("cfe_completo_007.xml");
    // The device's time here is 10:20:35, five seconds after the fixed clock, so the file name
    // expected below can only come from the component's own clock.
    fake_.Responder("EnviarDadosVenda", "{sessao}|06000|0000|Emitido com sucesso + conteúdo notas.|0||" +
                                            EncodeBase64(SemDeclaracaoXML(cfe)) + "|20240115102035|CFe" + kChave1 +
                                            "|10.00||assinatura");

    // Without an argument, the XML is generated from the sale that VendaDinheiro007 put in CFe().
    sat_->EnviarDadosVenda();

    const std::string enviado = fixture("venda_dados_007.xml");
    EXPECT_EQ(fake_.Chamadas(), std::vector<std::string>{"EnviarDadosVenda|4321|12345678|" + enviado});
    EXPECT_EQ(sat_->Resposta().codigoDeErro, 0);
    // The reply carries the key with the prefix "CFe"; the ID is kept without it.
    EXPECT_EQ(sat_->CFe().infCFe.ID, kChave1);
    EXPECT_EQ(sat_->CFe().XMLOriginal(), cfe);

    // The received document is named after its key, the sent copy after the time and the session,
    // with 4321 padded to 004321.
    const std::string recebido = caminho("Vendas/202401/AD" + std::string(kChave1) + ".xml");
    const std::string copia = caminho("Enviado/202401/AD20240115102030-004321-env.xml");
    EXPECT_EQ(ler(recebido), cfe);
    EXPECT_EQ(ler(copia), enviado);
    EXPECT_TRUE(noLog("  Gravando XML Venda enviado: " + copia));
    EXPECT_TRUE(noLog("  Gravando XML Venda recebido: " + recebido));
}

}  // namespace
}  // namespace qvx::test
