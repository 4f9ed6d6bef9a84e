/*
 * Collects the bytes of a caller-ID modem into whole announcements and extracts the caller's
 * number from one. Configurar only checks and stores the settings, so it has to run before Abrir,
 * which opens the line with them. Each piece received goes to DadosRecebidos, which restarts the
 * quiet timer; when that expires, TempoDeSilencio emits the gathered text. Listeners pass that
 * text to InterpretaChamada, which the class does not call itself.
 */
#include "platform/dispositivos/identificador_chamada.h"

#include <algorithm>

#include "platform/dispositivo_erro.h"

namespace qvx::dispositivos {

ChamadaIdentificada InterpretaChamada(const QString& recebido, bool ignorarDDD)
{
    const QString texto = recebido.trimmed();
    const qsizetype fim = texto.indexOf(QLatin1Char('E'));
    const qsizetype inicio = ignorarDDD ? 2 : 0;
    // "11987654321E" has its "E" at 11, so dropping the area code takes 9 characters from index 2:
    // "987654321". A missing "E" (-1), or one within the skipped part, leaves the number empty.
    const QString numero = fim > inicio ? texto.mid(inicio, fim - inicio).trimmed() : QString();
    const qsizetype digitosDe = numero.startsWith(QLatin1Char('+')) ? 1 : 0;
    // The size test is needed because all_of is true for an empty range; it refuses both an empty
    // text and a lone "+".
    const bool soDigitos = numero.size() > digitosDe && std::all_of(numero.begin() + digitosDe, numero.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (!soDigitos)
        return {kNumeroPrivado, false};
    return {numero, true};
}

LinhaIdentificadorChamada::LinhaIdentificadorChamada(QObject* parent) : QObject(parent)
{
    silencio_.setSingleShot(true);
    silencio_.setInterval(kSilencioMs);
    connect(&silencio_, &QTimer::timeout, this, &LinhaIdentificadorChamada::TempoDeSilencio);
    connect(&linha_, &serial::LinhaSerial::dadosRecebidos, this, &LinhaIdentificadorChamada::DadosRecebidos);
}

void LinhaIdentificadorChamada::DadosRecebidos(const QByteArray& dados)
{
    pendente_ += dados;
    // The newest bytes are kept: 1000 pending plus 100 new lose the oldest 76.
    if (pendente_.size() > kMaximoPendente)
        pendente_ = pendente_.right(kMaximoPendente);
    silencio_.start();
}

void LinhaIdentificadorChamada::TempoDeSilencio()
{
    silencio_.stop();
    if (pendente_.isEmpty())
        return;
    const QString texto = QString::fromLatin1(pendente_);
    // Emptied before the signal, so bytes arriving while a listener runs begin a new announcement.
    pendente_.clear();
    Q_EMIT Recebido(texto);
}

void LinhaIdentificadorChamada::Configurar(const QString& porta, const QString& baud, const QString& bitsDados,
                                           const QString& bitsParada, const QString& paridade, const QString& fluxo)
{
    // Filled in a local and stored only at the end, so a setting that throws leaves the previous
    // port and parameters in force.
    serial::ParametrosSerial p;
    bool ok = false;
    p.velocidade = baud.trimmed().toInt(&ok);
    if (!ok || !serial::ParametrosSerial::velocidades().contains(p.velocidade))
        throw EDispositivoErro(QStringLiteral("Velocidade da porta serial inválida: \"%1\"").arg(baud));

    const int bits = bitsDados.trimmed().toInt(&ok);
    p.bitsDados = ok && bits >= 5 && bits <= 7 ? bits : 8;

    const QString parada = bitsParada.trimmed();
    p.bitsParada = parada == QLatin1String("2")     ? serial::BitsParada::Dois
                   : parada == QLatin1String("1.5") ? serial::BitsParada::UmEMeio
                                                    : serial::BitsParada::Um;

    const QStringList nomesParidade = serial::ParametrosSerial::nomesParidade();
    const auto nomeParidade = std::find_if(nomesParidade.begin(), nomesParidade.end(), [&](const QString& n) {
        return n.compare(paridade.trimmed(), Qt::CaseInsensitive) == 0;
    });
    if (nomeParidade == nomesParidade.end())
        throw EDispositivoErro(QStringLiteral("Paridade da porta serial inválida: \"%1\"").arg(paridade));
    // The position in the name list is cast to the enum, so nomesParidade() must keep the order of
    // the values of serial::Paridade.
    p.paridade = serial::Paridade(nomeParidade - nomesParidade.begin());

    const QString f = fluxo.trimmed();
    if (f.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0)
        throw EDispositivoErro(
            QStringLiteral("Controle de fluxo \"%1\" não é suportado pela porta serial \"%2\"").arg(f, porta.trimmed()));
    if (f.compare(QLatin1String("Hardware"), Qt::CaseInsensitive) == 0)
        p.setHandshake(serial::Handshake::RtsCts);
    else if (f.compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        p.setHandshake(serial::Handshake::XonXoff);
    else if (f.compare(QLatin1String("None"), Qt::CaseInsensitive) != 0)
        throw EDispositivoErro(QStringLiteral("Controle de fluxo da porta serial inválido: \"%1\"").arg(fluxo));

    porta_ = porta.trimmed();
    parametros_ = p;
}

void LinhaIdentificadorChamada::Abrir() { linha_.abrir(porta_, parametros_); }

}  // namespace qvx::dispositivos
