#pragma once
// The scale of the point of sale: set up once from the terminal's scale profile, read for
// each weighed product.

#include <QString>
#include <QStringList>
#include <memory>

namespace qvx::dispositivos {
class TQvxBAL;
}

namespace qvx::pdv {

struct LeituraBalanca {
    double quantidade = 0;  // net of the tare; 0 when no weight came
    QString erro;           // what to show when no weight came
};

// The scale test's reading: the weight, the device's answer, and what went wrong.
struct LeituraTesteBalanca {
    double peso = 0;
    QString resposta;
    QString erro;  // empty when the reading ran
};

// The scale test waits at least 2 000 ms: a configured time-out of 1 000 ms or less is
// too short for a device being checked.
int TimeOutTesteBalanca(int configuradoMs);

class BalancaPdv {
public:
    // Model, line settings, port, time-out and the day's log from the terminal's settings.
    BalancaPdv();
    ~BalancaPdv();

    // A missing or non-numeric CBBALANCADATABITS or CBBALANCABAUD, one message per key
    // naming it and its text; the scale then takes 8 data bits or 9600 baud. Screens that
    // cannot work on a guessed line refuse to open while there is any.
    const QStringList& avisosConfiguracao() const { return avisos_; }
    bool configuracaoValida() const { return avisos_.isEmpty(); }

    // Activates the scale anew, reads one weight and deactivates it.
    LeituraBalanca Le(double tara);
    // One reading for the scale test, with the test's time-out.
    LeituraTesteBalanca LeTeste();
    int timeOutMs() const { return timeOutMs_; }

private:
    // An exception of the scale: its message and class name after the lead-in.
    LeituraBalanca falha(const QString& mensagem, const QString& classe);

    std::unique_ptr<dispositivos::TQvxBAL> balanca_;
    int timeOutMs_ = 0;
    QStringList avisos_;
};

}  // namespace qvx::pdv
