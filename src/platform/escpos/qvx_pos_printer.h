#pragma once
// TQvxPosPrinter: the receipt-printer component every ESC/POS print of the system goes
// through. It is configured from a printer profile, activated (which opens its port), and
// then prints texts in the tag language of platform/escpos/pos_tags.h, turned into the
// commands of its model (platform/escpos/escpos_codificador.h for the ESC/POS models,
// platform/escpos/texto_codificador.h for ppTexto) and into its code page.
//
// Tag handling: with IgnorarTags every tag is removed and the text printed plain; otherwise
// TraduzirTags turns tags into commands, and with it off the tags print as they are written.

#include <QFlags>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/escpos/pos_configuracao.h"
#include "platform/escpos/porta_impressora.h"

namespace qvx {

// The port the component writes to and its serial parameters.
struct TQvxPosDevice {
    QString Porta;
    escpos::ParametrosSerial Parametros;

    QString ParamsString() const { return Parametros.paraTexto(); }
    void SetParamsString(const QString& texto) { Parametros = escpos::ParametrosSerial::deTexto(texto); }
    static QStringList AcharPortasSeriais() { return escpos::portasSeriaisDaMaquina(); }
};

enum TQvxPosStatus : unsigned {
    stErro = 1u << 0,
    stNaoSerial = 1u << 1,
    stPoucoPapel = 1u << 2,
    stSemPapel = 1u << 3,
    stGavetaAberta = 1u << 4,
    stImprimindo = 1u << 5,
    stOffLine = 1u << 6,
    stTampaAberta = 1u << 7,
    stErroLeitura = 1u << 8,
};
Q_DECLARE_FLAGS(TQvxPosStatusSet, TQvxPosStatus)
Q_DECLARE_OPERATORS_FOR_FLAGS(TQvxPosStatusSet)

// "stErro", "stNaoSerial", ... for each flag set, in the order of the enumeration.
QStringList NomesStatus(TQvxPosStatusSet status);

class TQvxPosPrinter {
public:
    using FabricaPorta = std::function<std::unique_ptr<escpos::PortaImpressora>(
        const QString& porta, const escpos::ParametrosSerial& parametros)>;

    TQvxPosPrinter();
    ~TQvxPosPrinter();
    TQvxPosPrinter(const TQvxPosPrinter&) = delete;
    TQvxPosPrinter& operator=(const TQvxPosPrinter&) = delete;

    // Model and port cannot change while the component is active (EPosPrinterErro).
    escpos::PosModelo Modelo() const { return modelo_; }
    void SetModelo(escpos::PosModelo modelo);
    const QString& Porta() const { return Device.Porta; }
    void SetPorta(const QString& porta);

    // 0 derives them from the normal columns: half for expanded, four thirds for condensed.
    int ColunasFonteExpandida() const;
    void SetColunasFonteExpandida(int colunas) { colunasExpandida_ = colunas; }
    int ColunasFonteCondensada() const;
    void SetColunasFonteCondensada(int colunas) { colunasCondensada_ = colunas; }

    QString ArqLog;             // log file, relative to the base folder; empty for none
    int LinhasBuffer = 0;       // lines sent at a time; 0 sends a print at once
    int LinhasEntreCupons = 0;  // lines fed before a cut and by </pular_linhas>
    int EspacoEntreLinhas = 0;  // dots between lines; 0 the printer's default
    int ColunasFonteNormal = 48;
    // Kept with the profile; the port is open only for each job, whatever it says, so no
    // component holds a printer that another place, or another component, prints on.
    bool ControlePorta = false;
    bool TraduzirTags = true;
    bool IgnorarTags = false;
    bool CortaPapel = true;
    escpos::PosPaginaCodigo PaginaDeCodigo = escpos::PosPaginaCodigo::pc850;
    escpos::PosConfigBarras ConfigBarras;
    escpos::PosConfigQRCode ConfigQRCode;
    escpos::PosConfigLogo ConfigLogo;
    TQvxPosDevice Device;

    // Lines gathered by a printout and printed together by Imprimir().
    QStringList Buffer;
    int NumCopias = 1;

    std::function<void(const QString&)> OnGravarLog;

    bool Ativo() const { return ativo_; }
    // Opens the port and closes it again at once: each job opens it for itself, in the
    // printer's turn (escpos::VezDaPorta). Throws EPosPrinterErro naming the port when it
    // cannot be opened.
    void Ativar();
    void Desativar();

    // Each copy is one job. Everything is encoded before the first byte goes out, so a text
    // the model cannot encode prints nothing; 0 copies print nothing.
    void Imprimir(const QString& texto, bool pularLinha = false, bool decodificarTags = true,
                  bool codificarPagina = true, int copias = 1);
    // The buffer, NumCopias times; the buffer is emptied once printed.
    void Imprimir();
    void ImprimirLinha(const QString& linha) { Imprimir(linha, true); }
    // The bytes one copy of the text becomes.
    QByteArray Codificar(const QString& texto, bool decodificarTags = true, bool codificarPagina = true) const;

    void AbrirGaveta(int gaveta = 1);
    TQvxPosStatusSet LerStatusImpressora();
    // A network ESC/POS printer asked, with no job, whether it is off line; false when it says
    // on line, does not answer or cannot be asked.
    bool ForaDeLinha();
    // Runs before each job's first byte, its port open (and throws to send nothing): a caller
    // whose right to print may lapse checks it there, as close to the bytes as it can.
    std::function<void()> AntesDeEnviar;
    // Runs once each copy's last byte was written, before the printer is asked to confirm it
    // (and throws to end the job there): a caller that records what was sent records it as
    // soon as it left, so a wait for the printer's answer cut short never sends it again.
    std::function<void()> AoEnviar;
    // Off: the printer's confirmation is not waited for (a printer that was late before in a
    // run of jobs); each job ends at its last byte with EImpressaoNaoConfirmada.
    bool AguardaConfirmacao = true;
    QString LerInfoImpressora();

    QStringList RetornarTags() const;
    QStringList TagsNaoSuportadas() const;
    // Heights in dots, for page-mode regions: of `linhas` text lines and of a QR code.
    int CalcularAlturaTexto(int linhas) const;
    int CalcularAlturaQRCode(const QString& texto) const;

    // Where ports come from; tests put their own in.
    void SetFabricaPorta(FabricaPorta fabrica) { fabrica_ = std::move(fabrica); }
    const FabricaPorta& FabricaDePorta() const { return fabrica_; }

private:
    escpos::PosConfiguracao configuracao() const;
    void exigirAtivo() const;
    void abrirPorta();
    void liberarPorta();
    void enviar(const QByteArray& dados);
    // Sends a query and gathers the answer, up to `maximo` bytes or the terminator.
    QByteArray perguntar(const QByteArray& comando, int maximo, std::optional<char> terminador);
    void gravarLog(const QString& linha) const;

    escpos::PosModelo modelo_ = escpos::PosModelo::ppTexto;
    int colunasExpandida_ = 0;
    int colunasCondensada_ = 0;
    bool ativo_ = false;
    FabricaPorta fabrica_;
    std::unique_ptr<escpos::PortaImpressora> porta_;
    QString identidade_;  // the printer its port reaches (escpos::identidadeDaPorta)
};

}  // namespace qvx
