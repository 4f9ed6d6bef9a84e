#pragma once
// The one exception of the device layers (receipt printers, serial lines, scale, label
// splitter): a Portuguese text meant for the user, shown by the callers after their own
// lead-in ("Erro ao iniciar a impressora! ...").

#include <QString>
#include <stdexcept>

namespace qvx {

class EDispositivoErro : public std::runtime_error {
public:
    explicit EDispositivoErro(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem)
    {
    }
    const QString& mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};

}  // namespace qvx
