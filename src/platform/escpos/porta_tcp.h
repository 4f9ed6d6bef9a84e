#pragma once
// A network printer on a raw TCP port (9100 unless the name gives another). Each print job
// is one connection. An ESC/POS printer confirms the job itself (confirmaPorStatus): at its
// end the port asks the real-time status (DLE EOT 1), which the printer reads only after
// every byte before it, and the job ends with the answer, the connection closed at once.
// Only a status byte (its fixed bits right) that says on line confirms the job; an off-line
// answer, no answer within esperaStatusMs, a close without an answer, or bytes the printer
// sent by itself (dropped before the request; anything not a status is skipped) raise, so
// the caller keeps the job to print again. Without confirmaPorStatus (a text printer) the
// port shuts its sending side and waits, at most esperaFechamentoMs, for the printer to
// close its own: a printer that resets the connection (or fails it) did not print, and the
// job raises; one that stays silent counts as printed.

#include <atomic>
#include <optional>

#include "platform/escpos/descritor.h"
#include "platform/escpos/pos_erro.h"

namespace qvx::escpos {

class PortaTcp final : public PortaDescritor {
public:
    PortaTcp(QString nome, QString host, int porta);
    void abrir() override;
    void fechar() override;
    void concluirTrabalho() override;
    // A write that failed ends the connection: the next job connects again.
    void escrever(const QByteArray& dados) override;
    bool bidirecional() const override { return true; }
    // Asks the printer's status on a connection of its own that carries no job: true when it
    // answers off line, false on line, nothing when it does not answer in esperaStatusMs.
    std::optional<bool> perguntaForaDeLinha();

    const QString& host() const { return host_; }
    int porta() const { return porta_; }

    static constexpr int kPortaPadrao = 9100;
    // What a new port takes as its esperaFechamentoMs and esperaStatusMs: a test lengthens them
    // so that a wait cut short (EsperasInterrompiveis) or ended by the printer's answer cannot
    // be mistaken for one that ran out.
    static constexpr int kEsperaFechamentoMs = 2000;
    static inline std::atomic<int> esperaFechamentoPadraoMs{kEsperaFechamentoMs};
    int esperaFechamentoMs = esperaFechamentoPadraoMs.load();
    static constexpr int kEsperaStatusMs = 2000;
    static inline std::atomic<int> esperaStatusPadraoMs{kEsperaStatusMs};
    int esperaStatusMs = esperaStatusPadraoMs.load();

private:
    // The failure of a job the printer did not confirm, naming the port.
    EPosPrinterErro naoConfirmou(const QString& motivo) const;

    QString host_;
    int porta_;
    bool escreveu_ = false;   // this connection carried bytes: its end is worth waiting for
};

}  // namespace qvx::escpos
