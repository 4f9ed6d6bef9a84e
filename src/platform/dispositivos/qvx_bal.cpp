/*
 * Drives one scale over a serial line, from checked settings to a weight. Activation picks the
 * protocol for the model and opens the port; each reading then clears old input, sends the
 * request, waits for the protocol to call the reply whole and has it interpreted. The line and the
 * protocol are set and dropped together, and a reading needs both. The last weight and raw reply
 * stay in the object until the next reading.
 */
#include "platform/dispositivos/qvx_bal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/dispositivo_erro.h"
#include "platform/environment.h"
#include "platform/resposta_balanca.h"

namespace qvx::dispositivos {
namespace {

constexpr int kEsperaEscritaMs = 1000;

// `mensagem` holds "%1" for the position refused.
int posicaoNaLista(int posicao, const QStringList& lista, const QString& mensagem)
{
    // Callers cast the position straight to an enum, so a value outside the list has to stop here.
    if (posicao < 0 || posicao >= lista.size())
        throw EDispositivoErro(mensagem.arg(posicao));
    return posicao;
}

}  // namespace

TQvxBAL::TQvxBAL(QObject* parent) : QObject(parent) {}

TQvxBAL::~TQvxBAL() = default;

// Checks each setting before the port is touched. The name lists must keep the order of their
// enums, because a position is checked against the list and then cast to the enum.
serial::ParametrosSerial TQvxBAL::parametros() const
{
    serial::ParametrosSerial p;
    p.velocidade = BaudRate;
    if (BaudRate <= 0)
        throw EDispositivoErro(QStringLiteral("Velocidade da balança inválida: %1").arg(BaudRate));
    p.bitsDados = DataBits;
    if (DataBits < 5 || DataBits > 8)
        throw EDispositivoErro(QStringLiteral("Bits de dados da balança inválidos: %1").arg(DataBits));
    p.paridade = serial::Paridade(posicaoNaLista(Parity, serial::ParametrosSerial::nomesParidade(), QStringLiteral("Paridade da balança inválida: %1")));
    p.bitsParada = serial::BitsParada(
        posicaoNaLista(StopBits, serial::ParametrosSerial::nomesBitsParada(), QStringLiteral("Bits de parada da balança inválidos: %1")));
    p.setHandshake(serial::Handshake(
        posicaoNaLista(HandShaking, serial::ParametrosSerial::nomesHandshake(), QStringLiteral("Controle de fluxo da balança inválido: %1"))));
    return p;
}

void TQvxBAL::Ativar()
{
    // Closing first means that a refused model or setting leaves the scale inactive, not running
    // on its former settings.
    Desativar();
    const QStringList& modelos = NomesModelosBalanca();
    if (Modelo < 0 || Modelo >= modelos.size())
        throw EDispositivoErro(QStringLiteral("Modelo de balança inválido: %1").arg(Modelo));
    auto protocolo = protocoloDaBalanca(ModeloBalanca(Modelo));
    if (!protocolo)
        throw EDispositivoErro(
            QStringLiteral("O modelo de balança \"%1\" não é suportado nesta versão do sistema.").arg(modelos[Modelo]));
    linha_.abrir(Porta, parametros());
    // Stored only once the port is open: if opening throws, protocolo_ stays null and LePeso
    // refuses to run.
    protocolo_ = std::move(protocolo);
}

void TQvxBAL::Desativar()
{
    linha_.fechar();
    protocolo_.reset();
}

double TQvxBAL::LePeso(int timeOutMs)
{
    if (!Ativo() || !protocolo_)
        throw EDispositivoErro(QStringLiteral("A balança não está ativa."));
    const int espera = timeOutMs > 0 ? timeOutMs : kTimeOutPadraoMs;
    // Set before any exchange, so that if writing or waiting throws, UltimoPesoLido gives -9 and
    // not the weight of an earlier reading.
    ultimoPesoLido_ = kErroComunicacao;
    ultimaResposta_.clear();

    // An answer left over from an earlier request must not pass for this one.
    linha_.descartarRecebido();
    const QByteArray pedido = protocolo_->pedido();
    gravarLog(QStringLiteral("Envio"), pedido);
    linha_.escrever(pedido, kEsperaEscritaMs);
    const QByteArray resposta =
        linha_.lerAte([this](const QByteArray& r) { return protocolo_->respostaCompleta(r); }, espera);
    // Logged before it is interpreted, so a reply that ends as an error code can still be seen as
    // it came.
    gravarLog(QStringLiteral("Resposta"), resposta);

    ultimaResposta_ = QString::fromLatin1(resposta);
    ultimoPesoLido_ = protocolo_->interpretar(resposta);
    // Both results are stored before the signal, so a directly connected slot can also read them
    // from the object.
    Q_EMIT OnLePeso(ultimoPesoLido_, ultimaResposta_);
    return ultimoPesoLido_;
}

void TQvxBAL::gravarLog(const QString& direcao, const QByteArray& dados) const
{
    if (ArqLOG.isEmpty())
        return;
    QFile arquivo(ArqLOG);
    // A log that cannot be written never stops a reading.
    if (!arquivo.open(QIODevice::Append | QIODevice::Text))
        return;
    const QString linha = QStringLiteral("%1 - %2: %3\n")
                              .arg(environment::now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz")), direcao,
                                   ConverteRespostaBalanca(QString::fromLatin1(dados)));
    arquivo.write(linha.toUtf8());
}

QString TQvxBAL::ArquivoLogDoDia(const QDate& dia)
{
    const QString pasta = environment::pathUnderBase(QStringLiteral("Log/Balanca"));
    QDir().mkpath(pasta);
    return QDir(pasta).filePath(QStringLiteral("Balanca_%1.log").arg(dia.toString(QStringLiteral("ddMMyyyy"))));
}

}  // namespace qvx::dispositivos
