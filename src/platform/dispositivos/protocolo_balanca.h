#pragma once
// How one scale model is spoken to: what the program sends to ask for a weight, when an
// answer is whole, and how it becomes a weight in kg or one of the reading codes. A new
// protocol is one more class here and one more line in protocoloDaBalanca.

#include <QByteArray>
#include <memory>

#include "platform/dispositivos/modelo_balanca.h"

namespace qvx::dispositivos {

// Reading codes of TQvxBAL::UltimoPesoLido when no weight came.
inline constexpr double kSemPeso = 0;
inline constexpr double kPesoInstavel = -1;
inline constexpr double kPesoNegativo = -2;
inline constexpr double kErroComunicacao = -9;
inline constexpr double kSobrepeso = -10;

class ProtocoloBalanca {
public:
    virtual ~ProtocoloBalanca() = default;
    virtual QByteArray pedido() const = 0;
    virtual bool respostaCompleta(const QByteArray& recebido) const = 0;
    // The weight in kg, or a reading code; what came when time ran out, maybe nothing.
    virtual double interpretar(const QByteArray& recebido) const = 0;
};

// The request-reply exchange of most Brazilian retail scales: ENQ asks, the scale answers
// STX, five characters, ETX. Five digits are the weight in grams; "IIIII" unstable,
// "NNNNN" negative, "SSSSS" overweight.
class ProtocoloEnqStx final : public ProtocoloBalanca {
public:
    QByteArray pedido() const override;
    bool respostaCompleta(const QByteArray& recebido) const override;
    double interpretar(const QByteArray& recebido) const override;
};

// The protocol of a model; null for the models this version does not drive.
std::unique_ptr<ProtocoloBalanca> protocoloDaBalanca(ModeloBalanca modelo);

}  // namespace qvx::dispositivos
