/*
 * Encodes receipt texts and runs each exchange with the printer as a short job: take the printer's
 * turn (VezDaPorta), open the port, write, then close it as the scope ends. Ativar comes first: it
 * tries the port and keeps the port object that later jobs open again. Printing goes from
 * Codificar to enviar, while status and information queries go through perguntar. The public
 * settings are read afresh at each encoding, so a change counts from the next print.
 */
#include "platform/escpos/qvx_pos_printer.h"

#include <QFile>
#include <QDir>
#include <qrencode.h>

#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/escpos/escpos_bytes.h"
#include "platform/escpos/escpos_codificador.h"
#include "platform/escpos/porta_tcp.h"
#include "platform/escpos/pos_erro.h"
#include "platform/escpos/pos_tags.h"
#include "platform/escpos/texto_codificador.h"
#include "platform/scope_guard.h"

namespace qvx {

using namespace escpos;

namespace {

constexpr int kAlturaLinhaPadrao = 30;  // dots of the default 1/6" spacing
constexpr int kModuloQRCodePadrao = 4;
constexpr int kEsperaRespostaMs = 500;

// The same bit means different things in each answer: 0x04 is the drawer for n = 1 and the cover
// for n = 2. For n = 4, r = 0x72 has no bit of 0x0C but both of 0x60, so it gives stSemPapel
// alone. Any other n gives an empty set.
TQvxPosStatusSet statusDaResposta(int n, unsigned char r)
{
    TQvxPosStatusSet s;
    switch (n) {
    case 1:  // printer
        if (r & 0x04) s |= stGavetaAberta;
        if (r & 0x08) s |= stOffLine;
        break;
    case 2:  // off-line cause
        if (r & 0x04) s |= stTampaAberta;
        if (r & 0x20) s |= stSemPapel;
        if (r & 0x40) s |= stErro;
        break;
    case 3:  // errors
        if (r & 0x68) s |= stErro;
        break;
    case 4:  // paper sensors
        if (r & 0x0C) s |= stPoucoPapel;
        if (r & 0x60) s |= stSemPapel;
        break;
    }
    return s;
}

}  // namespace

QStringList NomesStatus(TQvxPosStatusSet status)
{
    // A flag without a row here is left out of the names, so a new status needs one, placed in
    // enumeration order.
    static const std::pair<TQvxPosStatus, const char*> kNomes[] = {
        {stErro, "stErro"},           {stNaoSerial, "stNaoSerial"},       {stPoucoPapel, "stPoucoPapel"},
        {stSemPapel, "stSemPapel"},   {stGavetaAberta, "stGavetaAberta"}, {stImprimindo, "stImprimindo"},
        {stOffLine, "stOffLine"},     {stTampaAberta, "stTampaAberta"},   {stErroLeitura, "stErroLeitura"},
    };
    QStringList nomes;
    for (const auto& [flag, nome] : kNomes)
        if (status.testFlag(flag))
            nomes << QString::fromLatin1(nome);
    return nomes;
}

// A factory set later with SetFabricaPorta counts from the next Ativar, which is where the port
// object is made.
TQvxPosPrinter::TQvxPosPrinter() : fabrica_(criarPorta) {}

TQvxPosPrinter::~TQvxPosPrinter() = default;

void TQvxPosPrinter::SetModelo(PosModelo modelo)
{
    // Compared before the active check, so applying the same profile again to an active printer
    // does not throw.
    if (modelo == modelo_)
        return;
    if (ativo_)
        throw EPosPrinterErro(QStringLiteral("Não é possível mudar o modelo com a impressora ativa"));
    modelo_ = modelo;
}

void TQvxPosPrinter::SetPorta(const QString& porta)
{
    if (porta == Device.Porta)
        return;
    if (ativo_)
        throw EPosPrinterErro(QStringLiteral("Não é possível mudar a porta com a impressora ativa"));
    Device.Porta = porta;
}

int TQvxPosPrinter::ColunasFonteExpandida() const
{
    // With 48 normal columns and nothing set, this gives 24.
    return colunasExpandida_ > 0 ? colunasExpandida_ : ColunasFonteNormal / 2;
}

int TQvxPosPrinter::ColunasFonteCondensada() const
{
    // Multiplies before dividing, since 4 / 3 alone would be 1 in integers: 48 gives 64, and 40
    // gives 53, rounded down.
    return colunasCondensada_ > 0 ? colunasCondensada_ : ColunasFonteNormal * 4 / 3;
}

PosConfiguracao TQvxPosPrinter::configuracao() const
{
    PosConfiguracao c;
    c.modelo = modelo_;
    c.paginaCodigo = PaginaDeCodigo;
    c.colunasNormal = ColunasFonteNormal;
    // Taken through the methods, so the encoders get the derived widths and not the 0 that asks
    // for them.
    c.colunasExpandida = ColunasFonteExpandida();
    c.colunasCondensada = ColunasFonteCondensada();
    c.espacoEntreLinhas = EspacoEntreLinhas;
    c.linhasEntreCupons = LinhasEntreCupons;
    c.cortaPapel = CortaPapel;
    c.barras = ConfigBarras;
    c.qrcode = ConfigQRCode;
    c.logo = ConfigLogo;
    return c;
}

// The new port stays in a local until it has opened and closed; if either throws, the component
// remains inactive. While active this does nothing, so changed serial parameters need a Desativar
// first.
void TQvxPosPrinter::Ativar()
{
    if (ativo_)
        return;
    auto porta = fabrica_(Device.Porta, Device.Parametros);
    const QString identidade = identidadeDaPorta(Device.Porta);
    {
        // The turn covers only this trial, but it is needed: another component may be printing on
        // the same printer.
        const VezDaPorta vez(identidade);
        porta->abrir();
        porta->fechar();
    }
    porta_ = std::move(porta);
    identidade_ = identidade;
    ativo_ = true;
    gravarLog(QStringLiteral("Ativar - Modelo: %1, Porta: %2")
                  .arg(nomesModelos().value(int(modelo_)), Device.Porta));
}

void TQvxPosPrinter::Desativar()
{
    if (!ativo_)
        return;
    porta_.reset();
    ativo_ = false;
    gravarLog(QStringLiteral("Desativar"));
}

void TQvxPosPrinter::exigirAtivo() const
{
    if (!ativo_)
        throw EPosPrinterErro(QStringLiteral("A impressora não está ativa"));
}

// Imprimir calls enviar once per copy and closes only at the end, so a port still open from the
// copy before is used as it is.
void TQvxPosPrinter::abrirPorta()
{
    if (!porta_->aberta())
        porta_->abrir();
}

void TQvxPosPrinter::liberarPorta()
{
    // Runs as a scope ends: the job's outcome was known when it ended (concluirTrabalho),
    // and a second failure while another one leaves must not end the program.
    try {
        porta_->fechar();
    } catch (const EPosPrinterErro& e) {
        gravarLog(QStringLiteral("Erro - %1").arg(e.mensagem()));
    }
}

// Needs no active printer. IgnorarTags wins over TraduzirTags, and decodificarTags = false
// overrides both. "<n>Total</n>" becomes a bold Total, a plain "Total" with IgnorarTags, or the
// tags as written with TraduzirTags off.
QByteArray TQvxPosPrinter::Codificar(const QString& texto, bool decodificarTags, bool codificarPagina) const
{
    PosConfiguracao c = configuracao();
    // Changes only the local copy; PaginaDeCodigo stays as set.
    if (!codificarPagina)
        c.paginaCodigo = PosPaginaCodigo::pcUTF8;
    const bool modeloTexto = modelo_ == PosModelo::ppTexto;
    const bool traduzir = decodificarTags && TraduzirTags && !IgnorarTags;
    const QString plano = decodificarTags && IgnorarTags ? removerTags(texto) : texto;
    // TextoCodificador keeps a reference to its configuration, so c must outlive it.
    if (modeloTexto)
        return traduzir ? TextoCodificador(c).codificar(separarTags(plano)) : TextoCodificador(c).codificarTexto(plano);
    EscPosCodificador esc(c);
    return traduzir ? esc.codificar(separarTags(plano)) : esc.codificarTexto(plano);
}

// Sends one copy. The order matters: AntesDeEnviar can still stop the job with none of its data
// written, and AoEnviar must run before concluirTrabalho, which may throw though the bytes have
// left. The caller holds the turn and closes the port.
void TQvxPosPrinter::enviar(const QByteArray& dados)
{
    abrirPorta();
    if (AntesDeEnviar)
        AntesDeEnviar();
    if (LinhasBuffer <= 0) {
        porta_->escrever(dados);
    } else {
        // Each write ends after LinhasBuffer line feeds, or at the end of the data: with 2,
        // "a\nb\nc" goes out as "a\nb\n" and "c". A 0x0A inside command data counts as a line too,
        // which only moves the cut between writes; the bytes and their order stay the same.
        qsizetype inicio = 0;
        while (inicio < dados.size()) {
            qsizetype fim = inicio;
            for (int linhas = 0; linhas < LinhasBuffer && fim < dados.size(); ++linhas) {
                const qsizetype lf = dados.indexOf('\n', fim);
                fim = lf < 0 ? dados.size() : lf + 1;
            }
            porta_->escrever(dados.mid(inicio, fim - inicio));
            inicio = fim;
        }
    }
    if (AoEnviar)
        AoEnviar();
    // an ESC/POS printer on a port that answers confirms the job by its status
    porta_->confirmaPorStatus = modelo_ != PosModelo::ppTexto;
    // Set for each job, because the port object is kept between jobs and AguardaConfirmacao may
    // change.
    porta_->aguardaConfirmacao = AguardaConfirmacao;
    porta_->concluirTrabalho();
}

void TQvxPosPrinter::Imprimir(const QString& texto, bool pularLinha, bool decodificarTags, bool codificarPagina,
                              int copias)
{
    exigirAtivo();
    // Encoded before the turn is taken, so a text that fails here neither holds up other jobs nor
    // opens the port.
    const QByteArray dados =
        Codificar(pularLinha ? texto + QStringLiteral("\r\n") : texto, decodificarTags, codificarPagina);
    // whatever leaves the loop, the port is given back for the next printout
    const VezDaPorta vez(identidade_);
    // Declared after the turn and so destroyed first: the port is closed before another job may
    // open it.
    const ScopeExit libera([this] { liberarPorta(); });
    try {
        // Every copy sends the same bytes. A failure ends the loop, so copies already sent stay
        // printed and the rest are not tried.
        for (int i = 0; i < copias; ++i) {
            enviar(dados);
            gravarLog(QStringLiteral("Imprimir - %1 bytes").arg(dados.size()));
        }
    } catch (const EPosPrinterErro& e) {
        gravarLog(QStringLiteral("Erro - %1").arg(e.mensagem()));
        throw;
    }
}

void TQvxPosPrinter::Imprimir()
{
    // Every line gets its own ending: "A" and "B" become "A\r\nB\r\n". An empty buffer stays an
    // empty text instead of becoming a blank line.
    const QString texto = Buffer.join(QStringLiteral("\r\n")) + (Buffer.isEmpty() ? QString() : QStringLiteral("\r\n"));
    Imprimir(texto, false, true, true, NumCopias);
    // Reached only when no copy threw. After a failure the lines remain, and another call prints
    // all copies again.
    Buffer.clear();
}

// Writes straight to the port, not through enviar, so AntesDeEnviar and AoEnviar do not run for a
// drawer.
void TQvxPosPrinter::AbrirGaveta(int gaveta)
{
    exigirAtivo();
    if (modelo_ == PosModelo::ppTexto)
        throw EPosPrinterErro(QStringLiteral("O modelo ppTexto não aciona gaveta; escolha um modelo ESC/POS"));
    const VezDaPorta vez(identidade_);
    const ScopeExit libera([this] { liberarPorta(); });
    abrirPorta();
    porta_->escrever(EscPosCodificador::comandoGaveta(gaveta));
    // the kick confirmed as a job is, where the printer can answer
    porta_->confirmaPorStatus = true;
    porta_->aguardaConfirmacao = AguardaConfirmacao;
    porta_->concluirTrabalho();
    gravarLog(QStringLiteral("AbrirGaveta - %1").arg(gaveta));
}

// Needs the port open and the turn held. The wait applies to each read, so an answer arriving in
// pieces gets a new one after each piece. An empty result means no answer; the terminator, when
// found, stays in the result.
QByteArray TQvxPosPrinter::perguntar(const QByteArray& comando, int maximo, std::optional<char> terminador)
{
    porta_->escrever(comando);
    QByteArray resposta;
    while (resposta.size() < maximo) {
        const QByteArray parte = porta_->ler(maximo - int(resposta.size()), kEsperaRespostaMs);
        if (parte.isEmpty())
            break;
        resposta += parte;
        if (terminador && resposta.contains(*terminador))
            break;
    }
    return resposta;
}

TQvxPosStatusSet TQvxPosPrinter::LerStatusImpressora()
{
    exigirAtivo();
    // Answered before the turn is taken or the port opened, as no reply could be read.
    if (modelo_ == PosModelo::ppTexto || !porta_->bidirecional())
        return stNaoSerial;
    TQvxPosStatusSet status;
    const VezDaPorta vez(identidade_);
    const ScopeExit libera([this] { liberarPorta(); });
    abrirPorta();
    for (int n = 1; n <= 4; ++n) {
        QByteArray r = perguntar(QByteArray(1, DLE) + EOT + char(n), 1, std::nullopt);
        while (!r.isEmpty() && !EscPosCodificador::ehRespostaDeStatus(static_cast<unsigned char>(r[0])))
            r = porta_->ler(1, kEsperaRespostaMs);  // a byte the printer sent by itself, no answer
        if (r.isEmpty()) {
            // Flags from earlier answers are kept beside this one. Stopping here spares a silent
            // printer's caller the waits of the remaining queries.
            status |= stErroLeitura;
            break;
        }
        status |= statusDaResposta(n, static_cast<unsigned char>(r[0]));
    }
    return status;
}

// Takes the turn but does not open porta_ here; the question is left to PortaTcp. No answer
// becomes false, so false does not prove that the printer is on line.
bool TQvxPosPrinter::ForaDeLinha()
{
    exigirAtivo();
    auto* tcp = dynamic_cast<PortaTcp*>(porta_.get());
    if (modelo_ == PosModelo::ppTexto || !tcp)
        return false;
    const VezDaPorta vez(identidade_);
    return tcp->perguntaForaDeLinha().value_or(false);
}

QString TQvxPosPrinter::LerInfoImpressora()
{
    exigirAtivo();
    if (modelo_ == PosModelo::ppTexto || !porta_->bidirecional())
        throw EPosPrinterErro(
            QStringLiteral("A porta \"%1\" não permite ler informações da impressora").arg(Device.Porta));
    static const std::pair<char, const char*> kPerguntas[] = {
        {66, "Fabricante"}, {67, "Modelo"}, {65, "Firmware"}, {68, "Número de série"}};
    QStringList linhas;
    const VezDaPorta vez(identidade_);
    const ScopeExit libera([this] { liberarPorta(); });
    abrirPorta();
    // A query without an answer fills its line with "sem resposta" and the next is still asked,
    // unlike in LerStatusImpressora.
    for (const auto& [n, rotulo] : kPerguntas) {
        QByteArray r = perguntar(QByteArray(1, GS) + 'I' + n, 80, '\0');
        // Strips the framing of the answer: "_ABC" followed by a zero byte becomes "ABC".
        r.replace('\0', QByteArray());
        if (r.startsWith('_'))
            r.remove(0, 1);
        linhas << QString::fromUtf8(rotulo) + QStringLiteral(": ") +
                      (r.isEmpty() ? QStringLiteral("sem resposta") : QString::fromLatin1(r).trimmed());
    }
    return linhas.join(QLatin1Char('\n'));
}

QStringList TQvxPosPrinter::RetornarTags() const { return listaDeTags(); }

QStringList TQvxPosPrinter::TagsNaoSuportadas() const { return tagsNaoSuportadas(modelo_); }

// Three lines take 90 dots at the default spacing, 72 with EspacoEntreLinhas = 24.
int TQvxPosPrinter::CalcularAlturaTexto(int linhas) const
{
    return linhas * (EspacoEntreLinhas > 0 ? EspacoEntreLinhas : kAlturaLinhaPadrao);
}

// Version 0 lets the library pick the smallest symbol that fits at level M. "ABC" needs 21
// modules, so 84 dots at the default width of 4; the quiet zone is not counted. A text too long
// for a QR code gives 0.
int TQvxPosPrinter::CalcularAlturaQRCode(const QString& texto) const
{
    const QByteArray dados = texto.toUtf8();
    QRcode* qr = QRcode_encodeString(dados.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!qr)
        return 0;
    const int modulos = qr->width;
    QRcode_free(qr);
    const int modulo = ConfigQRCode.LarguraModulo > 0 ? ConfigQRCode.LarguraModulo : kModuloQRCodePadrao;
    return modulos * modulo;
}

void TQvxPosPrinter::gravarLog(const QString& linha) const
{
    const QString texto = br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), environment::now()) +
                          QStringLiteral(" - ") + linha;
    // Called even when no log file is set.
    if (OnGravarLog)
        OnGravarLog(texto);
    if (ArqLog.trimmed().isEmpty())
        return;
    // The log helps find a printer fault; failing to write it never stops a print.
    QFile arquivo(QDir::isAbsolutePath(ArqLog) ? ArqLog : environment::pathUnderBase(ArqLog));
    if (arquivo.open(QIODevice::Append | QIODevice::Text))
        arquivo.write((texto + QLatin1Char('\n')).toUtf8());
}

}  // namespace qvx
