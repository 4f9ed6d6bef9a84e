#pragma once
// The scale of the point of sale: set up once from the terminal's scale profile, read for
// each weighed product.

#include <QString>
#include <memory>

namespace qvx::dispositivos {
class TQvxBAL;
}

namespace qvx::pdv {

struct LeituraBalanca {
    double quantidade = 0;  // net of the tare; 0 when no weight came
    QString erro;           // what to show when no weight came
};

class BalancaPdv {
public:
    // Model, line settings, port, time-out and the day's log from the terminal's settings.
    BalancaPdv();
    ~BalancaPdv();

    // Activates the scale anew, reads one weight and deactivates it.
    LeituraBalanca Le(double tara);

private:
    // An exception of the scale: its message and class name after the lead-in.
    LeituraBalanca falha(const QString& mensagem, const QString& classe);

    std::unique_ptr<dispositivos::TQvxBAL> balanca_;
    int timeOutMs_ = 0;
};

}  // namespace qvx::pdv
