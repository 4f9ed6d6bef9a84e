#pragma once
// A receipt-printer port that keeps what it is sent, one entry per print job, for tests
// that check what reached the printer. It can be told to refuse opening or writing.

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <thread>

#include "platform/escpos/qvx_pos_printer.h"

namespace qvx::test {

struct FakePrinterLog {
    QList<QByteArray> jobs;   // one entry per concluded job
    QList<std::thread::id> jobThreads;  // the thread that concluded each job
    QByteArray pending;       // written, job not concluded yet
    QStringList openedPorts;  // port names, each time a port was created
    int opens = 0;
    int closes = 0;
    bool refuseOpen = false;
    bool refuseWrite = false;
    bool failForeign = false;  // the write raises something other than the printer's error

    QByteArray all() const;
};

class FakePrinterPort final : public escpos::PortaImpressora {
public:
    FakePrinterPort(QString name, std::shared_ptr<FakePrinterLog> log);
    void abrir() override;
    void fechar() override;
    bool aberta() const override { return open_; }
    void escrever(const QByteArray& dados) override;
    void concluirTrabalho() override;

private:
    std::shared_ptr<FakePrinterLog> log_;
    bool open_ = false;
};

// Makes every port of `printer` a fake one sharing the returned log.
std::shared_ptr<FakePrinterLog> useFakePort(TQvxPosPrinter& printer);

}  // namespace qvx::test
