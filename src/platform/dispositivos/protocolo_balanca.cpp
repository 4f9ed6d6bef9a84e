/*
 * Builds the request for a scale, tells when its reply is whole and turns that reply into
 * kilograms or a reading code. The caller sends the request, tests the growing reply and then
 * interprets what it holds, even if cut short. No state passes between these steps.
 */
#include "platform/dispositivos/protocolo_balanca.h"

namespace qvx::dispositivos {
namespace {

constexpr char kEnq = 0x05;
constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;
constexpr qsizetype kTamanhoCampo = 5;
// STX, the field, ETX.
constexpr qsizetype kTamanhoQuadro = kTamanhoCampo + 2;

}  // namespace

QByteArray ProtocoloEnqStx::pedido() const { return QByteArray(1, kEnq); }

bool ProtocoloEnqStx::respostaCompleta(const QByteArray& recebido) const
{
    // An ETX closes the answer; so many bytes without one are garbage that waits for nothing.
    return recebido.contains(kEtx) || recebido.size() >= kTamanhoQuadro;
}

double ProtocoloEnqStx::interpretar(const QByteArray& recebido) const
{
    if (recebido.isEmpty())
        return kSemPeso;
    // The exact size and both end bytes are checked first, so the field taken below has five
    // characters.
    if (recebido.size() != kTamanhoQuadro || recebido.front() != kStx || recebido.back() != kEtx)
        return kErroComunicacao;
    const QByteArray campo = recebido.mid(1, kTamanhoCampo);
    if (campo == "IIIII")
        return kPesoInstavel;
    if (campo == "NNNNN")
        return kPesoNegativo;
    if (campo == "SSSSS")
        return kSobrepeso;
    if (!std::all_of(campo.begin(), campo.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return kErroComunicacao;
    // The field is in grams: "01250" becomes 1250 / 1000.0 = 1.25 kg, and "00000" gives 0, the
    // same value as kSemPeso.
    return campo.toInt() / 1000.0;
}

std::unique_ptr<ProtocoloBalanca> protocoloDaBalanca(ModeloBalanca modelo)
{
    switch (modelo) {
    case ModeloBalanca::balFilizola:
    case ModeloBalanca::balToledo:
    case ModeloBalanca::balGenerica: return std::make_unique<ProtocoloEnqStx>();
    // Ativar turns this null into an error that names the model.
    default: return nullptr;
    }
}

}  // namespace qvx::dispositivos
