/*
 * Builds the request envelope by opening and closing groups on one shared writer, so the calls
 * must follow the nesting: prepare the writer, GerarMetodo, the constructor or parameters, then
 * FinalizarMetodo. The small classes hold just a reference to the writer, which has to outlive
 * them.
 */
#include "fiscal/sat/integrador_envelope.h"

#include "fiscal/sat/escrita_sat.h"

namespace qvx {
namespace {

// A required text of the writer: over this it is still written, with an alert.
constexpr int kTamanhoMaximo = 99;

}  // namespace

void PrepararGeradorIntegrador(TGerador& Gerador)
{
    // The writer may be reused, so text and alerts of the previous request are dropped before a
    // new one starts.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.Opcoes.IdentarXML = false;
    Gerador.Opcoes.NivelIdentacao = 0;
}

void TMetodo::GerarMetodo(long long Identificador, std::string_view Componente, std::string_view Metodo)
{
    FGerador.wGrupo("Integrador");
    FGerador.wGrupo("Identificador");
    FGerador.wCampo(tcInt, "", "Valor", 1, kTamanhoMaximo, 1, Identificador);
    FGerador.wGrupo("/Identificador");
    FGerador.wGrupo("Componente" + cfe::AtributoXml("Nome", Componente));
    FGerador.wGrupo("Metodo" + cfe::AtributoXml("Nome", Metodo));
}

void TMetodo::FinalizarMetodo()
{
    // Closes in the reverse order of opening; Identificador was already closed by GerarMetodo.
    FGerador.wGrupo("/Metodo");
    FGerador.wGrupo("/Componente");
    FGerador.wGrupo("/Integrador");
}

void TParametro::GerarParametro(std::string_view Nome, const ValorCampo& Valor, TpcnTipoCampo Tipo)
{
    // Escaping would turn the section's opening bracket into an entity and the section into
    // ordinary text, so such a value is written with escaping off.
    const bool cdata = Valor.ehTexto() && Valor.AsString().find("<![CDATA[") != std::string::npos;
    FGerador.wGrupo("Parametro");
    FGerador.wCampo(tcStr, "", "Nome", 1, kTamanhoMaximo, 1, Nome);
    FGerador.wCampo(Tipo, "", "Valor", 0, kTamanhoMaximo, 1, Valor, {}, !cdata);
    FGerador.wGrupo("/Parametro");
}

void TConstrutor::GerarConstrutor(std::string_view ChaveAcessoValidador)
{
    FGerador.wGrupo("Construtor");
    FGerador.wGrupo("Parametros");
    TParametro(FGerador).GerarParametro("chaveAcessoValidador", ChaveAcessoValidador);
    FGerador.wGrupo("/Parametros");
    FGerador.wGrupo("/Construtor");
}

}  // namespace qvx
