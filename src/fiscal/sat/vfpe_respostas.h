#pragma once
// The replies of the payment validator, read by element name anywhere in the reply. Each
// keeps the reply's raw text in XML and the Integrador's status block.

#include <string>

#include "fiscal/sat/integrador_resposta.h"

namespace qvx::vfpe {

class TRespostaPagamentoR;
class TRespostaStatusPagamentoR;
class TRespostaVerificarStatusValidadorR;
class TRetornoRespostaFiscalR;

// What every reply holds and does: the Integrador's status block, and the raw text, which is
// stored and read into the reply by its reader when it is set.
template <typename Resposta, typename Leitor>
class RespostaVfpe {
public:
    TIntegradorResposta IntegradorResposta;

    const std::string& XML() const { return FXML; }
    // Stores the text and reads it.
    void SetXML(const std::string& AValue)
    {
        FXML = AValue;
        Leitor(static_cast<Resposta&>(*this)).LerXml(AValue);
    }
    const std::string& AsXMLString() const { return FXML; }
    void SetAsXMLString(const std::string& AValue) { SetXML(AValue); }

private:
    std::string FXML;
};

class TRespostaPagamento : public RespostaVfpe<TRespostaPagamento, TRespostaPagamentoR> {
public:
    int IDPagamento = 0;
    std::string Mensagem;
    std::string StatusPagamento;
    std::string Retorno;
};

class TRespostaStatusPagamento : public RespostaVfpe<TRespostaStatusPagamento, TRespostaStatusPagamentoR> {
public:
    std::string Retorno;
};

class TRespostaVerificarStatusValidador
    : public RespostaVfpe<TRespostaVerificarStatusValidador, TRespostaVerificarStatusValidadorR> {
public:
    std::string CodigoAutorizacao;
    std::string Bin;
    std::string DonoCartao;
    std::string DataExpiracao;
    std::string InstituicaoFinanceira;
    int Parcelas = 0;
    int UltimosQuatroDigitos = 0;
    std::string CodigoPagamento;
    double ValorPagamento = 0;
    int IDFila = 0;
    std::string Tipo;
    std::string Retorno;
};

class TRetornoRespostaFiscal : public RespostaVfpe<TRetornoRespostaFiscal, TRetornoRespostaFiscalR> {
public:
    std::string IdRespostaFiscal;
};

// ---- readers: LerXml reads the reply's text into the message.

class TRespostaPagamentoR {
public:
    explicit TRespostaPagamentoR(TRespostaPagamento& AResposta) : FResposta(AResposta) {}
    bool LerXml(const std::string& XML);

private:
    TRespostaPagamento& FResposta;
};

class TRespostaStatusPagamentoR {
public:
    explicit TRespostaStatusPagamentoR(TRespostaStatusPagamento& AResposta) : FResposta(AResposta) {}
    bool LerXml(const std::string& XML);

private:
    TRespostaStatusPagamento& FResposta;
};

class TRespostaVerificarStatusValidadorR {
public:
    explicit TRespostaVerificarStatusValidadorR(TRespostaVerificarStatusValidador& AResposta) : FResposta(AResposta) {}
    bool LerXml(const std::string& XML);

private:
    TRespostaVerificarStatusValidador& FResposta;
};

class TRetornoRespostaFiscalR {
public:
    explicit TRetornoRespostaFiscalR(TRetornoRespostaFiscal& AResposta) : FResposta(AResposta) {}
    bool LerXml(const std::string& XML);

private:
    TRetornoRespostaFiscal& FResposta;
};

}  // namespace qvx::vfpe
