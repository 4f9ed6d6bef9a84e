#pragma once
// TNotaFiscal: the in-process SAT adapter. One JSON request in (authorise a sale, cancel the
// last sale, query a session), one JSON reply out. Each call makes its own SAT component
// from the SAT settings (const_sat), starts the device, checks its date against the
// computer's, runs the operation, keeps the returned CF-e file and logs to the day's
// "ServerSAT_" log; nothing is kept between calls.
//
// Error reply: "tipo_fiscal", "numeroSessao" null, "codigoDeRetorno" null, "Chave" null,
// "mensagem", "serieSAT", "XML" null. Transmission reply: "tipo_fiscal", "numeroSessao",
// "codigoDeRetorno", "mensagem", "serieSAT", "XML", ("XML_Aut" after a cancellation,)
// "Chave".

#include <QDate>
#include <QString>
#include <memory>

#include "fiscal/issuing/pedido_sat.h"
#include "fiscal/sat/qvx_integrador.h"
#include "fiscal/sat/qvx_sat.h"

namespace qvx::issuing {

enum Enum_Operacao : int { opAutorizar, opCancelar, opConsultar };
enum Enum_TipoRetorno : int { trErro, trRetornoTransmissao };

class TNotaFiscal {
public:
    // The reply. A library that does not load, a device that does not start or a month
    // folder that cannot be made leaves as an exception.
    static Json Transmitir(Enum_Operacao operacao, const Json& dadosNota);

    ~TNotaFiscal();
    TNotaFiscal(const TNotaFiscal&) = delete;
    TNotaFiscal& operator=(const TNotaFiscal&) = delete;

private:
    TNotaFiscal();

    bool DataConfere();
    Json autorizarSAT(const Json& dados);
    Json cancelarSAT(const Json& dados);
    Json consultarSessaoSAT(const Json& dados);

    void LerEmitente(const Json& dados);
    void LerProdutos(const Json& dados);
    void LerTotais(const Json& dados);
    void LerPagamentos(const Json& dados);
    void ObterNumeroEquipamento();

    Json Retorno(Enum_TipoRetorno tipo);
    std::string CopiaMensagem();
    // The cancelled sale's file: in its own month's folder, which its key names.
    std::string XMLVendaCancelada();

    // The MF-e's exchange; declared before the component, which it outlives.
    std::unique_ptr<TQvxIntegrador> integrador_;
    TQvxSAT FQvxSat;
    QString mensagemErro;
    QString caminhoAut;
    QString caminhoCanc;
    QDate dataSAT;
    int codigoStatus_ = 0;
    std::string mensagemStatus_;
};

}  // namespace qvx::issuing
