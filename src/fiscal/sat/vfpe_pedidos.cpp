/*
 * Builds the XML requests of the payment validator and reads a payment request back from XML. Each
 * writer opens a common envelope, adds its parameters in a fixed order and closes the envelope,
 * all on one generator. The AsXMLString methods run the matching writer on the object and return
 * the generator's text. Only the payment request has a reader here, reached through
 * SetAsXMLString.
 */
#include "fiscal/sat/vfpe_pedidos.h"

#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/sat/integrador_envelope.h"

namespace qvx::vfpe {
namespace {

constexpr std::string_view kComponente = "VFP-e";

// Opens the envelope of the request `metodo` up to its parameters.
void AbrirPedido(TGerador& Gerador, int Identificador, std::string_view metodo, std::string_view chave)
{
    // The generator is prepared before anything is written. The method, the constructor carrying
    // the access key and the parameter group then follow in that order, and the group stays open
    // for the caller, who must end with FecharPedido.
    PrepararGeradorIntegrador(Gerador);
    TMetodo(Gerador).GerarMetodo(Identificador, kComponente, metodo);
    TConstrutor(Gerador).GerarConstrutor(chave);
    Gerador.wGrupo("Parametros");
}

bool FecharPedido(TGerador& Gerador)
{
    Gerador.wGrupo("/Parametros");
    // Groups close in the reverse order of opening. This is a different TMetodo object from the
    // one that opened the method, so the two calls are linked only through the generator they
    // share.
    TMetodo(Gerador).FinalizarMetodo();
    return Gerador.ListaDeAlertas.empty();
}

// Escritor must be constructible from the request and offer GerarXml and Gerador(). The result of
// GerarXml is not passed on: a caller that needs to know about alerts must use the writer
// directly.
template <class Escritor, class Pedido>
std::string XMLDe(const Pedido& pedido)
{
    Escritor escritor(pedido);
    escritor.GerarXml();
    return escritor.Gerador().ArquivoFormatoXML;
}

// The amount as the validator with the special key reads it: shortest form, "," before
// the decimals.
std::string ValorComVirgula(double valor)
{
    // An amount of 12.5 becomes "12.5" and then "12,5"; a whole amount has no point to replace and
    // gets no decimals added.
    std::string texto = DecimalMaisCurto(valor);
    for (char& c : texto)
        if (c == '.')
            c = ',';
    return texto;
}

}  // namespace

// The special key, the currency, the payment origin and the three switches are not reset here, so
// they keep their values when the object is reused or read from XML.
void TEnviarPagamento::Clear()
{
    Identificador = 0;
    ChaveAcessoValidador.clear();
    ChaveRequisicao.clear();
    Estabelecimento.clear();
    SerialPOS.clear();
    CNPJ.clear();
    IcmsBase = 0;
    ValorTotalVenda = 0;
}

std::string TEnviarPagamento::AsXMLString() const { return XMLDe<TEnviarPagamentoW>(*this); }

// The temporary reader works directly on this object, so the fields are changed in place.
void TEnviarPagamento::SetAsXMLString(const std::string& AValue) { TEnviarPagamentoR(*this).LerXml(AValue); }

void TStatusPagamento::Clear()
{
    Identificador = 0;
    ChaveAcessoValidador.clear();
    CodigoAutorizacao.clear();
    Bin.clear();
    DonoCartao.clear();
    DataExpiracao.clear();
    InstituicaoFinanceira.clear();
    Parcelas = 0;
    CodigoPagamento.clear();
    ValorPagamento = 0;
    IDFila = 0;
    Tipo.clear();
    UltimosQuatroDigitos = 0;
}

std::string TStatusPagamento::AsXMLString() const { return XMLDe<TStatusPagamentoW>(*this); }

void TVerificarStatusValidador::Clear()
{
    Identificador = 0;
    ChaveAcessoValidador.clear();
    IDFila = 0;
    CNPJ.clear();
}

std::string TVerificarStatusValidador::AsXMLString() const { return XMLDe<TVerificarStatusValidadorW>(*this); }

void TRespostaFiscal::Clear()
{
    Identificador = 0;
    ChaveAcessoValidador.clear();
    IDFila = 0;
    ChaveAcesso.clear();
    Nsu.clear();
    NumerodeAprovacao.clear();
    Bandeira.clear();
    Adquirente.clear();
    CNPJ.clear();
    ImpressaoFiscal.clear();
    NumeroDocumento.clear();
}

std::string TRespostaFiscal::AsXMLString() const { return XMLDe<TRespostaFiscalW>(*this); }

bool TEnviarPagamentoW::GerarXml()
{
    const TEnviarPagamento& p = FEnviarPagamento;
    AbrirPedido(FGerador, p.Identificador, "EnviarPagamento", p.ChaveAcessoValidador);
    TParametro parametro(FGerador);
    parametro.GerarParametro("ChaveRequisicao", p.ChaveRequisicao);
    parametro.GerarParametro("Estabelecimento", p.Estabelecimento);
    parametro.GerarParametro("SerialPos", p.SerialPOS);
    parametro.GerarParametro("Cnpj", p.CNPJ);
    parametro.GerarParametro("IcmsBase", p.IcmsBase, tcDe2);
    // The special key must be set before it is compared; otherwise two empty keys would match and
    // select the comma form. That form is already text and goes out without the two-decimal type
    // used for other keys.
    if (!p.ChaveAcessoValidadorEspecial.empty() && p.ChaveAcessoValidador == p.ChaveAcessoValidadorEspecial)
        parametro.GerarParametro("ValorTotalVenda", ValorComVirgula(p.ValorTotalVenda));
    else
        parametro.GerarParametro("ValorTotalVenda", p.ValorTotalVenda, tcDe2);
    parametro.GerarParametro("HabilitarMultiplosPagamentos", p.HabilitarMultiplosPagamentos, tcBoolStr);
    parametro.GerarParametro("HabilitarControleAntiFraude", p.HabilitarControleAntiFraude, tcBoolStr);
    parametro.GerarParametro("CodigoMoeda", p.CodigoMoeda);
    parametro.GerarParametro("EmitirCupomNFCE", p.EmitirCupomNFCE, tcBoolStr);
    parametro.GerarParametro("OrigemPagamento", p.OrigemPagamento);
    return FecharPedido(FGerador);
}

// Text parameters use the default type, while counts, the queue number and the last four digits go
// out as integers and the amount with two decimals.
bool TStatusPagamentoW::GerarXml()
{
    const TStatusPagamento& s = FStatusPagamento;
    AbrirPedido(FGerador, s.Identificador, "EnviarStatusPagamento", s.ChaveAcessoValidador);
    TParametro parametro(FGerador);
    parametro.GerarParametro("CodigoAutorizacao", s.CodigoAutorizacao);
    parametro.GerarParametro("Bin", s.Bin);
    parametro.GerarParametro("DonoCartao", s.DonoCartao);
    parametro.GerarParametro("DataExpiracao", s.DataExpiracao);
    parametro.GerarParametro("InstituicaoFinanceira", s.InstituicaoFinanceira);
    parametro.GerarParametro("Parcelas", s.Parcelas, tcInt);
    parametro.GerarParametro("CodigoPagamento", s.CodigoPagamento);
    // Unlike the sale total of EnviarPagamento, this amount has no special-key form and takes the
    // same type whatever the access key.
    parametro.GerarParametro("ValorPagamento", s.ValorPagamento, tcDe2);
    parametro.GerarParametro("idFila", s.IDFila, tcInt);
    parametro.GerarParametro("Tipo", s.Tipo);
    parametro.GerarParametro("UltimosQuatroDigitos", s.UltimosQuatroDigitos, tcInt);
    return FecharPedido(FGerador);
}

bool TVerificarStatusValidadorW::GerarXml()
{
    const TVerificarStatusValidador& v = FVerificar;
    AbrirPedido(FGerador, v.Identificador, "VerificarStatusValidador", v.ChaveAcessoValidador);
    TParametro parametro(FGerador);
    // IDFila goes out as an integer even when it is still the 0 left by Clear; no check is made
    // here.
    parametro.GerarParametro("idFila", v.IDFila, tcInt);
    parametro.GerarParametro("cnpj", v.CNPJ);
    return FecharPedido(FGerador);
}

// Apart from the queue number, the parameters are texts, so document and approval numbers are not
// converted to numbers on the way.
bool TRespostaFiscalW::GerarXml()
{
    const TRespostaFiscal& r = FRespostaFiscal;
    AbrirPedido(FGerador, r.Identificador, "RespostaFiscal", r.ChaveAcessoValidador);
    TParametro parametro(FGerador);
    parametro.GerarParametro("idFila", r.IDFila, tcInt);
    parametro.GerarParametro("ChaveAcesso", r.ChaveAcesso);
    parametro.GerarParametro("Nsu", r.Nsu);
    parametro.GerarParametro("NumerodeAprovacao", r.NumerodeAprovacao);
    parametro.GerarParametro("Bandeira", r.Bandeira);
    parametro.GerarParametro("Adquirente", r.Adquirente);
    parametro.GerarParametro("CNPJ", r.CNPJ);
    parametro.GerarParametro("ImpressaoFiscal", r.ImpressaoFiscal);
    parametro.GerarParametro("NumeroDocumento", r.NumeroDocumento);
    return FecharPedido(FGerador);
}

bool TEnviarPagamentoR::LerXml(const std::string& XML)
{
    TEnviarPagamento& p = FEnviarPagamento;
    // Clearing first removes the previous request's data, but the fields that Clear leaves alone
    // are not read below either and keep their values.
    p.Clear();
    TLeitor leitor;
    leitor.Arquivo = XML;
    // The whole text serves as the group to read from, so the fields are looked up without first
    // extracting an enclosing element.
    leitor.Grupo = XML;
    p.Identificador = leitor.rInteiro("identificador");
    p.ChaveAcessoValidador = leitor.rCampo(tcStr, "chaveAcessoValidador").AsString();
    p.ChaveRequisicao = leitor.rCampo(tcStr, "chaveRequisicao").AsString();
    p.Estabelecimento = leitor.rCampo(tcStr, "Estabelecimento").AsString();
    p.CNPJ = leitor.rCampo(tcStr, "CNPJ").AsString();
    p.SerialPOS = leitor.rCampo(tcStr, "SerialPOS").AsString();
    p.IcmsBase = leitor.rCampo(tcDe2, "IcmsBase").AsFloat();
    p.ValorTotalVenda = leitor.rCampo(tcDe2, "ValorTotalVenda").AsFloat();
    // The result is true whatever was found, so it does not tell a complete request from one with
    // absent fields.
    return true;
}

}  // namespace qvx::vfpe
