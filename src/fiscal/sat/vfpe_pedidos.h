#pragma once
// The four requests to the payment validator (component "VFP-e") hosted by the Integrador,
// with their writers: each is written on one line in the Integrador envelope, the method
// named after the request, the validator's access key in a constructor block, then the
// request's parameters in a fixed order.

#include <string>

#include "fiscal/core/xml/gerador.h"

namespace qvx::vfpe {

class TEnviarPagamento {
public:
    TEnviarPagamento() { Clear(); }

    int Identificador = 0;
    std::string ChaveAcessoValidador;
    std::string ChaveRequisicao;
    std::string Estabelecimento;
    std::string SerialPOS;
    std::string CNPJ;
    double IcmsBase = 0;
    double ValorTotalVenda = 0;
    bool HabilitarMultiplosPagamentos = false;
    bool HabilitarControleAntiFraude = false;
    std::string CodigoMoeda;
    bool EmitirCupomNFCE = false;
    std::string OrigemPagamento;
    // The validator whose access key this is takes ValorTotalVenda as a text with ","
    // ("12,5"); every other takes an amount ("12.50"). Empty: none.
    std::string ChaveAcessoValidadorEspecial;

    // Resets the identifier, the keys, the establishment data and the amounts.
    void Clear();
    std::string AsXMLString() const;
    // Cleared, then read from the XML.
    void SetAsXMLString(const std::string& AValue);
};

class TStatusPagamento {
public:
    TStatusPagamento() { Clear(); }

    int Identificador = 0;
    std::string ChaveAcessoValidador;
    std::string CodigoAutorizacao;
    std::string Bin;
    std::string DonoCartao;
    std::string DataExpiracao;
    std::string InstituicaoFinanceira;
    int Parcelas = 0;
    std::string CodigoPagamento;
    double ValorPagamento = 0;
    int IDFila = 0;
    std::string Tipo;
    int UltimosQuatroDigitos = 0;

    void Clear();
    std::string AsXMLString() const;
};

class TVerificarStatusValidador {
public:
    TVerificarStatusValidador() { Clear(); }

    int Identificador = 0;
    std::string ChaveAcessoValidador;
    int IDFila = 0;
    std::string CNPJ;

    void Clear();
    std::string AsXMLString() const;
};

class TRespostaFiscal {
public:
    TRespostaFiscal() { Clear(); }

    int Identificador = 0;
    std::string ChaveAcessoValidador;
    int IDFila = 0;
    std::string ChaveAcesso;
    std::string Nsu;
    std::string NumerodeAprovacao;
    std::string Bandeira;
    std::string Adquirente;
    std::string CNPJ;
    std::string ImpressaoFiscal;
    std::string NumeroDocumento;

    void Clear();
    std::string AsXMLString() const;
};

// ---- writers: GerarXml is true when the writer recorded no alert.

class TEnviarPagamentoW {
public:
    explicit TEnviarPagamentoW(const TEnviarPagamento& AEnviarPagamento) : FEnviarPagamento(AEnviarPagamento) {}
    bool GerarXml();
    TGerador& Gerador() { return FGerador; }

private:
    const TEnviarPagamento& FEnviarPagamento;
    TGerador FGerador;
};

class TStatusPagamentoW {
public:
    explicit TStatusPagamentoW(const TStatusPagamento& AStatusPagamento) : FStatusPagamento(AStatusPagamento) {}
    bool GerarXml();
    TGerador& Gerador() { return FGerador; }

private:
    const TStatusPagamento& FStatusPagamento;
    TGerador FGerador;
};

class TVerificarStatusValidadorW {
public:
    explicit TVerificarStatusValidadorW(const TVerificarStatusValidador& AVerificar) : FVerificar(AVerificar) {}
    bool GerarXml();
    TGerador& Gerador() { return FGerador; }

private:
    const TVerificarStatusValidador& FVerificar;
    TGerador FGerador;
};

class TRespostaFiscalW {
public:
    explicit TRespostaFiscalW(const TRespostaFiscal& ARespostaFiscal) : FRespostaFiscal(ARespostaFiscal) {}
    bool GerarXml();
    TGerador& Gerador() { return FGerador; }

private:
    const TRespostaFiscal& FRespostaFiscal;
    TGerador FGerador;
};

// Reads a payment request from its XML (fields looked up by element name).
class TEnviarPagamentoR {
public:
    explicit TEnviarPagamentoR(TEnviarPagamento& AEnviarPagamento) : FEnviarPagamento(AEnviarPagamento) {}
    bool LerXml(const std::string& XML);

private:
    TEnviarPagamento& FEnviarPagamento;
};

}  // namespace qvx::vfpe
