#pragma once
// The replies of the payment validator, read by element name anywhere in the reply. Each
// keeps the reply's raw text in XML and the Integrador's status block.

#include <string>

#include "fiscal/sat/integrador_resposta.h"

namespace qvx::vfpe {

class TRespostaPagamento {
public:
    TIntegradorResposta IntegradorResposta;
    int IDPagamento = 0;
    std::string Mensagem;
    std::string StatusPagamento;
    std::string Retorno;

    const std::string& XML() const { return FXML; }
    // Stores the text and reads it.
    void SetXML(const std::string& AValue);
    const std::string& AsXMLString() const { return FXML; }
    void SetAsXMLString(const std::string& AValue) { SetXML(AValue); }

private:
    std::string FXML;
};

class TRespostaStatusPagamento {
public:
    TIntegradorResposta IntegradorResposta;
    std::string Retorno;

    const std::string& XML() const { return FXML; }
    void SetXML(const std::string& AValue);
    const std::string& AsXMLString() const { return FXML; }
    void SetAsXMLString(const std::string& AValue) { SetXML(AValue); }

private:
    std::string FXML;
};

class TRespostaVerificarStatusValidador {
public:
    TIntegradorResposta IntegradorResposta;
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

    const std::string& XML() const { return FXML; }
    void SetXML(const std::string& AValue);
    const std::string& AsXMLString() const { return FXML; }
    void SetAsXMLString(const std::string& AValue) { SetXML(AValue); }

private:
    std::string FXML;
};

class TRetornoRespostaFiscal {
public:
    TIntegradorResposta IntegradorResposta;
    std::string IdRespostaFiscal;

    const std::string& XML() const { return FXML; }
    void SetXML(const std::string& AValue);
    const std::string& AsXMLString() const { return FXML; }
    void SetAsXMLString(const std::string& AValue) { SetXML(AValue); }

private:
    std::string FXML;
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
