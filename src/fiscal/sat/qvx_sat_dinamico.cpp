/*
 * Drives a SAT device through C functions resolved by name from a shared library. LoadDLLFunctions
 * fills the FFuncoes table, and each command picks an entry by its IndiceFuncao value and calls it
 * through Chamar, which puts the session number first and turns the reply into UTF-8 text. Loading
 * must come before any command, because Chamar calls the stored address without testing it.
 * Unloading closes the library and empties the table, so the next load resolves every name again.
 */
#include "fiscal/sat/qvx_sat_dinamico.h"

#include "platform/text/win1252.h"

namespace qvx {
namespace {

extern "C" {
using FnSessao = const char* (*)(int);
using FnCodigo = const char* (*)(int, const char*);
using FnCodigoTexto = const char* (*)(int, const char*, const char*);
using FnCodigoTextoTexto = const char* (*)(int, const char*, const char*, const char*);
using FnAtivarSAT = const char* (*)(int, int, const char*, const char*, int);
using FnConsultarNumeroSessao = const char* (*)(int, const char*, int);
using FnTrocarCodigoDeAtivacao = const char* (*)(int, const char*, int, const char*, const char*);
}

// The values index both kNomes and FFuncoes, so the order here must match the order of the names
// below; a new export needs an entry in both and a larger kNumeroDeFuncoes.
enum IndiceFuncao : int {
    fAssociarAssinatura,
    fAtivarSAT,
    fAtualizarSoftwareSAT,
    fBloquearSAT,
    fCancelarUltimaVenda,
    fComunicarCertificadoICPBRASIL,
    fConfigurarInterfaceDeRede,
    fConsultarNumeroSessao,
    fConsultarSAT,
    fConsultarStatusOperacional,
    fDesbloquearSAT,
    fEnviarDadosVenda,
    fExtrairLogs,
    fTesteFimAFim,
    fTrocarCodigoDeAtivacao,
};

// These are the exact, case-sensitive symbol names given to dlsym, and they are also the names
// FuncaoCarregada accepts.
constexpr const char* kNomes[TQvxSATDinamico::kNumeroDeFuncoes] = {
    "AssociarAssinatura",
    "AtivarSAT",
    "AtualizarSoftwareSAT",
    "BloquearSAT",
    "CancelarUltimaVenda",
    "ComunicarCertificadoICPBRASIL",
    "ConfigurarInterfaceDeRede",
    "ConsultarNumeroSessao",
    "ConsultarSAT",
    "ConsultarStatusOperacional",
    "DesbloquearSAT",
    "EnviarDadosVenda",
    "ExtrairLogs",
    "TesteFimAFim",
    "TrocarCodigoDeAtivacao",
};

// Codes, CNPJs, signatures and certificates travel in the device's code page; the sale,
// cancellation and network documents travel as the UTF-8 they declare.
std::string Ansi(const std::string& texto) { return win1252::fromUtf8(texto); }

}  // namespace

TQvxSATDinamico::TQvxSATDinamico(TQvxComponent* AOwner, TQvxSATModelo AModelo) : TQvxSATClass(AOwner)
{
    // Only the text differs between the models; any value other than satDinamico_cdecl takes the
    // second one.
    FModeloStr = AModelo == satDinamico_cdecl ? "Emulador_SAT_Dinamico_cdecl" : "Emulador_SAT_Dinamico";
    for (int i = 0; i < kNumeroDeFuncoes; ++i)
        FFuncoes[i].nome = kNomes[i];
}

// The base destructor cannot reach this override, so it is called here; the base then finds its
// handle already null and closes nothing.
TQvxSATDinamico::~TQvxSATDinamico() { TQvxSATDinamico::UnLoadDLLFunctions(); }

void TQvxSATDinamico::LoadDLLFunctions()
{
    // The first entry opens the library and the rest reuse its handle. Entries already resolved
    // are skipped, so calling this again after a failure continues with those still null.
    for (Funcao& funcao : FFuncoes)
        FunctionDetectLibSAT(funcao.nome, funcao.endereco);
}

void TQvxSATDinamico::UnLoadDLLFunctions()
{
    TQvxSATClass::UnLoadDLLFunctions();
    // FunctionDetectLibSAT keeps any address that is not null, so one left here would survive a
    // reload and point into a library already closed.
    for (Funcao& funcao : FFuncoes)
        funcao.endereco = nullptr;
}

int TQvxSATDinamico::IndiceDe(const std::string& nome) const
{
    for (int i = 0; i < kNumeroDeFuncoes; ++i)
        if (nome == FFuncoes[i].nome)
            return i;
    // Marks an unknown name, which FuncaoCarregada reports as not loaded instead of indexing the
    // table with it.
    return -1;
}

bool TQvxSATDinamico::FuncaoCarregada(const std::string& nome) const
{
    const int i = IndiceDe(nome);
    return i >= 0 && FFuncoes[i].endereco != nullptr;
}

template <class Assinatura, class... Args>
std::string TQvxSATDinamico::Chamar(int indice, Args... args)
{
    // Loading resolved every address before the component lets a command run.
    const auto funcao = reinterpret_cast<Assinatura>(FFuncoes[indice].endereco);
    // The compiler checks the arguments against Assinatura, but nothing ties Assinatura to the
    // index: each caller must pair the two correctly. A null reply becomes an empty text.
    const char* resposta = funcao(GetnumeroSessao(), args...);
    // The library owns the reply: copied, never freed.
    return resposta ? win1252::toUtf8(resposta) : std::string();
}

std::string TQvxSATDinamico::AssociarAssinatura(const std::string& CNPJvalue, const std::string& assinaturaCNPJs)
{
    // The converted texts are temporaries that live until the end of the full expression, so their
    // pointers stay valid while the library runs and until the reply has been copied.
    return Chamar<FnCodigoTextoTexto>(fAssociarAssinatura, Ansi(GetcodigoDeAtivacao()).c_str(),
                                      Ansi(CNPJvalue).c_str(), Ansi(assinaturaCNPJs).c_str());
}

std::string TQvxSATDinamico::AtivarSAT(int subComando, const std::string& CNPJ, int cUF)
{
    // Here the subcommand comes between the session number and the activation code, hence a
    // signature of its own.
    return Chamar<FnAtivarSAT>(fAtivarSAT, subComando, Ansi(GetcodigoDeAtivacao()).c_str(), Ansi(CNPJ).c_str(), cUF);
}

std::string TQvxSATDinamico::AtualizarSoftwareSAT()
{
    return Chamar<FnCodigo>(fAtualizarSoftwareSAT, Ansi(GetcodigoDeAtivacao()).c_str());
}

std::string TQvxSATDinamico::BloquearSAT()
{
    return Chamar<FnCodigo>(fBloquearSAT, Ansi(GetcodigoDeAtivacao()).c_str());
}

std::string TQvxSATDinamico::CancelarUltimaVenda(const std::string& chave, const std::string& dadosCancelamento)
{
    // The key is converted to the device's code page, but the cancellation document goes byte for
    // byte, since converting it would contradict the encoding it declares.
    return Chamar<FnCodigoTextoTexto>(fCancelarUltimaVenda, Ansi(GetcodigoDeAtivacao()).c_str(), Ansi(chave).c_str(),
                                      dadosCancelamento.c_str());
}

std::string TQvxSATDinamico::ComunicarCertificadoICPBRASIL(const std::string& certificado)
{
    return Chamar<FnCodigoTexto>(fComunicarCertificadoICPBRASIL, Ansi(GetcodigoDeAtivacao()).c_str(),
                                 Ansi(certificado).c_str());
}

std::string TQvxSATDinamico::ConfigurarInterfaceDeRede(const std::string& dadosConfiguracao)
{
    return Chamar<FnCodigoTexto>(fConfigurarInterfaceDeRede, Ansi(GetcodigoDeAtivacao()).c_str(),
                                 dadosConfiguracao.c_str());
}

std::string TQvxSATDinamico::ConsultarNumeroSessao(int cNumeroDeSessao)
{
    // Two session numbers travel in this call: Chamar adds the current one in front, and
    // cNumeroDeSessao names the earlier session being asked about.
    return Chamar<FnConsultarNumeroSessao>(fConsultarNumeroSessao, Ansi(GetcodigoDeAtivacao()).c_str(),
                                           cNumeroDeSessao);
}

// The one command sent without an activation code; the session number added by Chamar is its only
// argument.
std::string TQvxSATDinamico::ConsultarSAT() { return Chamar<FnSessao>(fConsultarSAT); }

std::string TQvxSATDinamico::ConsultarStatusOperacional()
{
    return Chamar<FnCodigo>(fConsultarStatusOperacional, Ansi(GetcodigoDeAtivacao()).c_str());
}

std::string TQvxSATDinamico::DesbloquearSAT()
{
    return Chamar<FnCodigo>(fDesbloquearSAT, Ansi(GetcodigoDeAtivacao()).c_str());
}

std::string TQvxSATDinamico::EnviarDadosVenda(const std::string& dadosVenda)
{
    return Chamar<FnCodigoTexto>(fEnviarDadosVenda, Ansi(GetcodigoDeAtivacao()).c_str(), dadosVenda.c_str());
}

std::string TQvxSATDinamico::ExtrairLogs()
{
    return Chamar<FnCodigo>(fExtrairLogs, Ansi(GetcodigoDeAtivacao()).c_str());
}

std::string TQvxSATDinamico::TesteFimAFim(const std::string& dadosVenda)
{
    return Chamar<FnCodigoTexto>(fTesteFimAFim, Ansi(GetcodigoDeAtivacao()).c_str(), dadosVenda.c_str());
}

std::string TQvxSATDinamico::TrocarCodigoDeAtivacao(const std::string& codigoDeAtivacaoOuEmergencia, int opcao,
                                                    const std::string& novoCodigo)
{
    // An empty first argument means the component's current activation code. Both texts are held
    // in named variables, which lets one buffer serve for the new code and its confirmation.
    const std::string codigo =
        Ansi(codigoDeAtivacaoOuEmergencia.empty() ? GetcodigoDeAtivacao() : codigoDeAtivacaoOuEmergencia);
    const std::string novo = Ansi(novoCodigo);
    // The new code goes twice: as itself and as its confirmation.
    return Chamar<FnTrocarCodigoDeAtivacao>(fTrocarCodigoDeAtivacao, codigo.c_str(), opcao, novo.c_str(),
                                            novo.c_str());
}

}  // namespace qvx
