/*
 * Reads the scale of the point of sale. The constructor copies the line settings of the terminal
 * into one device object, which the readings then share. A reading closes the scale if it was left
 * active, opens it, takes one weight and closes it again. An exception raised on the way becomes a
 * zero weight with a text to show, and unusable line settings are collected as warnings instead of
 * stopping the construction.
 */
#include "sales/pdv/balanca_pdv.h"

#include <QDate>
#include <typeinfo>

#include "platform/dispositivo_erro.h"
#include "platform/dispositivos/qvx_bal.h"
#include "platform/environment.h"
#include "sales/pdv/regras_item_pdv.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx::pdv {

BalancaPdv::BalancaPdv() : balanca_(std::make_unique<dispositivos::TQvxBAL>())
{
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    // These settings are asked for with 0 as their default and add no warning; just the two read
    // through numero below do.
    balanca_->Modelo = LerIntegerConfig(QStringLiteral("CBBALANCAMODELO"), arquivo, 0);
    balanca_->HandShaking = LerIntegerConfig(QStringLiteral("CBBALANCAHANDSHAKING"), arquivo, 0);
    balanca_->Parity = LerIntegerConfig(QStringLiteral("CBBALANCAPARITY"), arquivo, 0);
    balanca_->StopBits = LerIntegerConfig(QStringLiteral("CBBALANCASTOPBITS"), arquivo, 0);
    // Reads the setting as text so that a missing or unreadable one can be reported with what it
    // holds. " 9600 " gives 9600; "96x" gives the default and adds a warning.
    const auto numero = [&](const char* chave, int padrao) {
        const QString nome = QString::fromLatin1(chave);
        const QString texto = LerStringConfig(nome, arquivo, QString());
        bool ok = false;
        const int valor = texto.trimmed().toInt(&ok);
        if (ok && valor > 0)
            return valor;
        avisos_ << QStringLiteral("A configuração da balança %1 está %2; será usado o valor %3.")
                       .arg(nome,
                            texto.isEmpty() ? QStringLiteral("vazia")
                                            : QStringLiteral("com o valor \"%1\", que não é um número").arg(texto))
                       .arg(padrao);
        return padrao;
    };
    balanca_->DataBits = numero("CBBALANCADATABITS", 8);
    balanca_->BaudRate = numero("CBBALANCABAUD", 9600);
    balanca_->Porta = LerStringConfig(QStringLiteral("CBBALANCAPORTASERIAL"), arquivo, QString());
    // The log's name takes the date of the construction; the readings do not renew it.
    balanca_->ArqLOG = dispositivos::TQvxBAL::ArquivoLogDoDia(environment::now().date());
    timeOutMs_ = LerIntegerConfig(QStringLiteral("EDBALANCATIMEOUT"), arquivo, 0);
}

BalancaPdv::~BalancaPdv() = default;

LeituraBalanca BalancaPdv::Le(double tara)
{
    try {
        // An earlier reading may have ended with the scale still active, so the cycle starts from
        // a closed one.
        if (balanca_->Ativo())
            balanca_->Desativar();
        balanca_->Ativar();
        const double peso = balanca_->LePeso(timeOutMs_);
        balanca_->Desativar();
        // Zero and negative weights both count as no weight. The last weight the device reported
        // then picks the message.
        if (peso > 0)
            return {QuantidadeLiquidaBalanca(peso, tara), {}};
        return {0, TextoSemPesoBalanca(balanca_->UltimoPesoLido())};
    } catch (const EDispositivoErro& e) {
        return falha(e.mensagem(), QStringLiteral("EDispositivoErro"));
    } catch (const std::exception& e) {
        return falha(QString::fromUtf8(e.what()), QString::fromLatin1(typeid(e).name()));
    }
}

// 1000 gives 2000, while 1001 is kept as configured.
int TimeOutTesteBalanca(int configuradoMs) { return configuradoMs <= 1000 ? 2000 : configuradoMs; }

LeituraTesteBalanca BalancaPdv::LeTeste()
{
    const QString lead = QStringLiteral("Erro ao executar o teste, verifique as configurações! Detalhes do erro:\r\n");
    try {
        if (balanca_->Ativo())
            balanca_->Desativar();
        balanca_->Ativar();
        LeituraTesteBalanca r;
        r.peso = balanca_->LePeso(TimeOutTesteBalanca(timeOutMs_));
        r.resposta = balanca_->UltimaResposta();
        balanca_->Desativar();
        return r;
    } catch (const EDispositivoErro& e) {
        // Closed here too, because the exception skipped the Desativar of the normal path. The
        // device's answer still goes back with the error, to show what arrived before the failure.
        if (balanca_->Ativo())
            balanca_->Desativar();
        return {0, balanca_->UltimaResposta(), lead + e.mensagem()};
    } catch (const std::exception& e) {
        if (balanca_->Ativo())
            balanca_->Desativar();
        return {0, balanca_->UltimaResposta(), lead + QString::fromUtf8(e.what())};
    }
}

LeituraBalanca BalancaPdv::falha(const QString& mensagem, const QString& classe)
{
    // Both catch branches of Le end here, so a failed reading also leaves the scale deactivated.
    if (balanca_->Ativo())
        balanca_->Desativar();
    return {0, QStringLiteral("Erro ao obter o peso da balança! Verifique se a balança está ligada e conectada ao "
                              "computador e se as configurações estão corretas.\r\n") +
                   mensagem + QStringLiteral(" (") + classe + QStringLiteral(")")};
}

}  // namespace qvx::pdv
