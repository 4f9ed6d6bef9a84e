/*
 * Edits the stored profile of one ESC/POS printing place and tries it out on a printer component
 * owned by the form. The constructor builds the controls, loads the profile into them and applies
 * them to the component; later changes to model, port, code page and numbers go to the component
 * at once. Sample buttons append tagged text to a memo that is sent on printing, while the status,
 * information, drawer and line by line buttons call the component directly. Activation applies all
 * the controls again and saves the profile if it succeeds; closing the form saves it too.
 */
#include "shell/printing/frm_pos_printer_config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/escpos/pos_erro.h"
#include "platform/prompt.h"
#include "shell/modal_dialog.h"
#include "shell/printing/fr_configura_serial.h"
#include "shell/printing/locais_impressao.h"
#include "shell/settings/settings_error.h"
#include "shell/settings/settings_store.h"

namespace qvx {

using escpos::EPosPrinterErro;

namespace {

// Samples and printer text separate lines with CR LF, while the memo works with a bare LF;
// acrescentar and imprimir convert between the two.
const QString kFimLinhaImpressora = QStringLiteral("\r\n");

// "....+....1....+....2": a ruler of `colunas` characters.
QString regua(int colunas)
{
    QString r;
    // Multiples of ten show a digit, other multiples of five a plus sign, the rest a dot. With 48
    // columns, position 40 gives '4', 45 gives '+' and 46 to 48 are dots. Position 100 gives '0',
    // as only the last digit of 100 / 10 is kept.
    for (int i = 1; i <= colunas; ++i)
        r += i % 10 == 0 ? QChar(u'0' + (i / 10) % 10) : i % 5 == 0 ? QChar(u'+') : QChar(u'.');
    return r;
}

QPushButton* botao(QWidget* parent, const char* nome, const QString& texto)
{
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

QCheckBox* caixa(QWidget* parent, const char* nome, const QString& texto)
{
    auto* c = new QCheckBox(texto, parent);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

}  // namespace

// Callers must be ready for a null pointer. The constructor is private, so std::make_unique cannot
// reach it and new is used instead.
std::unique_ptr<TFrmPosPrinterConfig> TFrmPosPrinterConfig::Create(QWidget* owner, const QString& nome_impressora)
{
    if (nome_impressora.trimmed().isEmpty())
        return nullptr;
    return std::unique_ptr<TFrmPosPrinterConfig>(new TFrmPosPrinterConfig(owner, nome_impressora));
}

TFrmPosPrinterConfig::TFrmPosPrinterConfig(QWidget* owner, const QString& nome)
    : QDialog(owner), nome_(nome), caminho_(CaminhoPerfilImpressora(nome))
{
    setObjectName(QStringLiteral("FrmPosPrinterConfig"));
    setWindowTitle(QStringLiteral("Configuração de impressora ESC/POS") + QStringLiteral(" - ") + nome_);
    // The lambda reads mLog only when a line is logged, so the component must not log before
    // montarTela has created the memo. On destruction the component goes first, as a member; the
    // memo lives until the QDialog base deletes its children.
    impressora_.OnGravarLog = [this](const QString& linha) { mLog->appendPlainText(linha); };
    montarTela();

    QDir().mkpath(QFileInfo(caminho_).absolutePath());
    // Holds the editor's defaults, which are passed to the read as its starting values. If the
    // read throws, the assignment never happens and these defaults are what the form shows.
    PerfilImpressora perfil = PadraoEditorPerfilImpressora();
    try {
        if (!QFileInfo::exists(caminho_))
            settings::SettingsStore(caminho_).save();
        perfil = LerPerfilImpressora(caminho_, nome_.toUpper(), perfil);
    } catch (const std::exception& e) {
        // An unreadable profile was kept aside by the settings layer: the editor starts anew.
        mostrarErro(QString::fromUtf8(e.what()));
    }
    // Handlers do nothing while the profile is being shown, so the component gets the values only
    // from the AplicaPerfilImpressora call below. That call reads the controls and not perfil, so
    // it passes on the values as clamped on screen.
    mostrarPerfil(perfil);
    // The component mirrors the controls from the start, as every later change keeps it.
    AplicaPerfilImpressora(PerfilDosControles(), impressora_);
}

TFrmPosPrinterConfig::~TFrmPosPrinterConfig() = default;

// Ties a spin box to one profile field and one printer property. Through its entry in spins_,
// mostrarPerfil loads it and PerfilDosControles collects it without naming it, so a new numeric
// field needs no extra line in either.
QSpinBox* TFrmPosPrinterConfig::novoSpin(const char* nome, int PerfilImpressora::*campo, int minimo, int maximo,
                                         std::function<void(TQvxPosPrinter&, int)> aplicar)
{
    auto* s = new QSpinBox(this);
    s->setObjectName(QString::fromLatin1(nome));
    // The range comes before the connection: a minimum of 32 moves the value from 0 to 32, and
    // that change would otherwise run spinMudou during construction.
    s->setRange(minimo, maximo);
    spins_.push_back({s, campo, std::move(aplicar)});
    // The lambda keeps its own copy, because a reference into spins_ would dangle once a later
    // push_back makes the list move its storage.
    const Spin registro = spins_.back();
    connect(s, &QSpinBox::valueChanged, this, [this, registro] { spinMudou(registro); });
    return s;
}

void TFrmPosPrinterConfig::montarTela()
{
    cbxModelo = new QComboBox(this);
    cbxModelo->setObjectName(QStringLiteral("cbxModelo"));
    cbxModelo->addItems(escpos::nomesModelos());
    cbxPorta = new QComboBox(this);
    cbxPorta->setObjectName(QStringLiteral("cbxPorta"));
    cbxPorta->setEditable(true);
    // At most 64 detected ports come first. The blank entry is added in every case, so the list
    // has an item 0, the place where mostrarPerfil puts the stored port.
    QStringList portas = TQvxPosDevice::AcharPortasSeriais().mid(0, 64);
    portas << QString() << QStringLiteral("LPT1") << QStringLiteral("LPT2");
    for (int i = 1; i <= 5; ++i)
        portas << QStringLiteral("COM%1").arg(i);
    cbxPorta->addItems(portas);
    cbxPagCodigo = new QComboBox(this);
    cbxPagCodigo->setObjectName(QStringLiteral("cbxPagCodigo"));
    cbxPagCodigo->addItems(escpos::nomesPaginasCodigo());
    // Never shown: this box only carries the log file name from loading to saving. Its initial
    // text remains when the profile has none.
    edLog = new QLineEdit(QStringLiteral("PosPrinter.log"), this);
    edLog->setObjectName(QStringLiteral("edLog"));
    edLog->hide();
    cbControlePorta = caixa(this, "cbControlePorta", QStringLiteral("Controle de porta"));
    cbTraduzirTags = caixa(this, "cbTraduzirTags", QStringLiteral("Traduzir tags"));
    cbIgnorarTags = caixa(this, "cbIgnorarTags", QStringLiteral("Ignorar tags"));
    cbHRI = caixa(this, "cbHRI", QStringLiteral("Exibe Numero"));

    auto* config = new QFormLayout;
    config->addRow(QStringLiteral("Modelo"), cbxModelo);
    config->addRow(QStringLiteral("Porta"), cbxPorta);
    // The limits given to each novoSpin call also bound what the form can save, since the stored
    // number passes through the control on its way in and out.
    config->addRow(QStringLiteral("Colunas"), novoSpin("seColunas", &PerfilImpressora::COLUNAS, 1, 999,
                            [](TQvxPosPrinter& i, int v) { i.ColunasFonteNormal = v; }));
    config->addRow(QStringLiteral("Espaço entre linhas"),
                   novoSpin("seEspLinhas", &PerfilImpressora::ESPACOENTRELINHAS, 0, 255,
                            [](TQvxPosPrinter& i, int v) { i.EspacoEntreLinhas = v; }));
    config->addRow(QStringLiteral("Linhas do buffer"),
                   novoSpin("seLinhasBuffer", &PerfilImpressora::LINHASBUFFER, 0, 255,
                            [](TQvxPosPrinter& i, int v) { i.LinhasBuffer = v; }));
    config->addRow(QStringLiteral("Linhas a pular"), novoSpin("seLinhasPular", &PerfilImpressora::LINHASPULAR, 0, 255,
                            [](TQvxPosPrinter& i, int v) { i.LinhasEntreCupons = v; }));
    config->addRow(QStringLiteral("Página de código"), cbxPagCodigo);
    config->addRow(cbControlePorta);
    config->addRow(cbTraduzirTags);
    config->addRow(cbIgnorarTags);
    config->addRow(QStringLiteral("Código de barras"), cbHRI);
    config->addRow(QStringLiteral("Largura"), novoSpin("seBarrasLargura", &PerfilImpressora::LARGURA, 0, 5,
                            [](TQvxPosPrinter& i, int v) { i.ConfigBarras.LarguraLinha = v; }));
    config->addRow(QStringLiteral("Altura"), novoSpin("seBarrasAltura", &PerfilImpressora::ALTURA, 0, 255,
                            [](TQvxPosPrinter& i, int v) { i.ConfigBarras.Altura = v; }));
    config->addRow(QStringLiteral("QR Code tipo"), novoSpin("seQRCodeTipo", &PerfilImpressora::TIPO, 1, 2,
                            [](TQvxPosPrinter& i, int v) { i.ConfigQRCode.Tipo = v; }));
    config->addRow(QStringLiteral("Largura do módulo"),
                   novoSpin("seQRCodeLarguraModulo", &PerfilImpressora::LARGURAMODULO, 1, 16,
                            [](TQvxPosPrinter& i, int v) { i.ConfigQRCode.LarguraModulo = v; }));
    config->addRow(QStringLiteral("Nível de erro"),
                   novoSpin("seQRCodeErrorLevel", &PerfilImpressora::ERRORLEVEL, 0, 3,
                            [](TQvxPosPrinter& i, int v) { i.ConfigQRCode.ErrorLevel = v; }));
    config->addRow(QStringLiteral("Logo KC1"), novoSpin("seLogoKC1", &PerfilImpressora::KC1, 32, 126,
                            [](TQvxPosPrinter& i, int v) { i.ConfigLogo.KeyCode1 = v; }));
    config->addRow(QStringLiteral("Logo KC2"), novoSpin("seLogoKC2", &PerfilImpressora::KC2, 32, 126,
                            [](TQvxPosPrinter& i, int v) { i.ConfigLogo.KeyCode2 = v; }));
    config->addRow(QStringLiteral("Fator X"), novoSpin("seLogoFatorX", &PerfilImpressora::FATORX, 1, 4,
                            [](TQvxPosPrinter& i, int v) { i.ConfigLogo.FatorX = v; }));
    config->addRow(QStringLiteral("Fator Y"), novoSpin("seLogoFatorY", &PerfilImpressora::FATORY, 1, 4,
                            [](TQvxPosPrinter& i, int v) { i.ConfigLogo.FatorY = v; }));

    // The caption doubles as state: imprimir compares it with "Ativar" to decide whether to
    // activate first. This text and the ones set in ativarOuDesativar must change together with
    // that test.
    btAtivar = botao(this, "btAtivar", QStringLiteral("Ativar"));
    btConfiguraPorta = botao(this, "btConfiguraPorta", QStringLiteral("Configura Porta"));
    config->addRow(btAtivar, btConfiguraPorta);

    mImp = new QPlainTextEdit(this);
    mImp->setObjectName(QStringLiteral("mImp"));
    QFont fonte(QStringLiteral("Lucida Console"));
    // If the named font is not installed, the hint asks for a fixed-width substitute, without
    // which the column rulers in the samples would not line up with the text.
    fonte.setStyleHint(QFont::TypeWriter);
    mImp->setFont(fonte);
    mLog = new QPlainTextEdit(this);
    mLog->setObjectName(QStringLiteral("mLog"));
    mLog->setReadOnly(true);
    auto* paginas = new QTabWidget(this);
    paginas->setObjectName(QStringLiteral("pgPaginas"));
    paginas->addTab(mImp, QStringLiteral("Impressão"));
    paginas->addTab(mLog, QStringLiteral("Eventos Log"));

    // One row of the button table: object name, caption and action. Captions contain accents and
    // are therefore decoded as UTF-8 below, while botao reads the object names as Latin-1.
    struct Teste {
        const char* nome;
        const char* texto;
        std::function<void()> acao;
    };
    const Teste testes[] = {
        {"btTagsFormatacao", "Tags de Formatação de Caracter", [this] { acrescentar(AmostraFormatacao()); }},
        {"btTagsAlinhamento", "Tags de Alinhamento", [this] { acrescentar(AmostraAlinhamento()); }},
        {"btTagsCodBarras", "Tags de Codigo de Barras", [this] { acrescentar(AmostraCodigoBarras()); }},
        {"btTagsQRCode", "Tags de QRCode", [this] { acrescentar(AmostraQRCode()); }},
        {"btTagsLogo", "Tags de Logotipo", [this] { acrescentar(AmostraLogotipo()); }},
        {"btTagsInvalidas", "Teste de Tags Invalidas", [this] { acrescentar(AmostraTagsInvalidas()); }},
        {"btPaginaCodigo", "Teste de página de código", [this] { acrescentar(AmostraPaginaCodigo()); }},
        {"btLinhaLinha", "Teste Impressão Linha a Linha", [this] { imprimirLinhaALinha(); }},
        {"btAjudaTags", "Ajuda - Tags Validas", [this] { acrescentar(impressora_.RetornarTags().join(kFimLinhaImpressora)); }},
        {"btLerInfo", "Leitura de Informações", [this] { lerInformacoes(); }},
        {"btLerStatus", "Leitura de Status", [this] { lerStatus(); }},
        {"btGaveta", "Abrir Gaveta", [this] { abrirGaveta(); }},
        {"btLimpar", "Limpar", [this] { mImp->clear(); }},
        {"btImprimir", "Imprimir", [this] { imprimir(); }},
    };
    auto* grade = new QGridLayout;
    int n = 0;
    for (const Teste& t : testes) {
        auto* b = botao(this, t.nome, QString::fromUtf8(t.texto));
        // connect copies the action, so the buttons keep working after the local table is gone.
        connect(b, &QPushButton::clicked, this, t.acao);
        // Two buttons per row, in table order: the ninth entry has n = 8 and lands in row 4,
        // column 0, and the fourteenth has n = 13 and lands in row 6, column 1.
        grade->addWidget(b, n / 2, n % 2);
        ++n;
    }

    auto* direita = new QVBoxLayout;
    direita->addLayout(grade);
    direita->addWidget(paginas, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(config);
    layout->addLayout(direita, 1);
    resize(900, 640);

    // Filling the combos above already emitted index changes; connecting this late keeps those
    // from reaching the component. The check boxes have no handler: their state is read through
    // PerfilDosControles on activation and on saving.
    connect(cbxModelo, &QComboBox::currentIndexChanged, this, &TFrmPosPrinterConfig::modeloMudou);
    connect(cbxPorta, &QComboBox::currentTextChanged, this, &TFrmPosPrinterConfig::portaMudou);
    connect(cbxPagCodigo, &QComboBox::currentIndexChanged, this, &TFrmPosPrinterConfig::paginaMudou);
    connect(btAtivar, &QPushButton::clicked, this, &TFrmPosPrinterConfig::ativarOuDesativar);
    connect(btConfiguraPorta, &QPushButton::clicked, this, &TFrmPosPrinterConfig::configurarPorta);
}

void TFrmPosPrinterConfig::mostrarPerfil(const PerfilImpressora& p)
{
    // Keeps the model, port, page and spin handlers from passing a half-loaded profile to the
    // component, one value at a time.
    carregando_ = true;
    // An index outside the lists (a hand-edited file) shows the editor's default.
    const PerfilImpressora padrao = PadraoEditorPerfilImpressora();
    cbxModelo->setCurrentIndex(p.MODELO >= 0 && p.MODELO < cbxModelo->count() ? p.MODELO : padrao.MODELO);
    // Remembers the last accepted model, to which modeloMudou returns when the component refuses a
    // new one.
    modeloMostrado_ = cbxModelo->currentIndex();
    cbxPagCodigo->setCurrentIndex(p.PAGINADECODIGO >= 0 && p.PAGINADECODIGO < cbxPagCodigo->count()
                                      ? p.PAGINADECODIGO
                                      : padrao.PAGINADECODIGO);
    // An empty name leaves the box as it is, so the initial name is written back on the next save.
    if (!p.ARQLOG.isEmpty())
        edLog->setText(p.ARQLOG);
    cbControlePorta->setChecked(p.CONTROLEPORTA);
    cbTraduzirTags->setChecked(p.TRADUZIRTAGS);
    cbIgnorarTags->setChecked(p.IGNORARTAGS);
    cbHRI->setChecked(p.HRI);
    // A stored FATORX of 9 appears as 4, because its range is 1 to 4, and 4 is then what the next
    // save writes.
    for (const Spin& s : spins_)
        s.controle->setValue(p.*s.campo);  // the control's range clamps the stored value
    // The stored port need not be among the listed ones, so it is written into item 0 and selected
    // there instead of being searched for.
    cbxPorta->setItemText(0, p.PORTA);
    cbxPorta->setCurrentIndex(0);
    carregando_ = false;
}

// Single source for what is saved and what is applied to the component. The port comes from the
// edit text, so a typed name that is not in the list counts as well.
PerfilImpressora TFrmPosPrinterConfig::PerfilDosControles() const
{
    PerfilImpressora p;
    p.MODELO = cbxModelo->currentIndex();
    p.PORTA = cbxPorta->currentText();
    p.ARQLOG = edLog->text();
    p.PAGINADECODIGO = cbxPagCodigo->currentIndex();
    p.CONTROLEPORTA = cbControlePorta->isChecked();
    p.TRADUZIRTAGS = cbTraduzirTags->isChecked();
    p.IGNORARTAGS = cbIgnorarTags->isChecked();
    p.HRI = cbHRI->isChecked();
    for (const Spin& s : spins_)
        p.*s.campo = s.controle->value();
    return p;
}

void TFrmPosPrinterConfig::salvarPerfil()
{
    // A settings failure is reported and goes no further, so a profile that cannot be written does
    // not stop done from closing the form or ativarOuDesativar from finishing.
    try {
        GravaPerfilImpressora(caminho_, PerfilDosControles());
    } catch (const settings::SettingsError& e) {
        mostrarErro(QString::fromUtf8(e.what()));
    }
}

// QDialog sends accept, reject, Escape and the close button through done, so leaving the form in
// any of these ways saves the profile; there is no way to discard changes. The printer is
// deactivated before the dialog finishes.
void TFrmPosPrinterConfig::done(int resultado)
{
    salvarPerfil();
    impressora_.Desativar();
    QDialog::done(resultado);
}

// Copies model and port from the component back to the screen, in case they differ after an
// activation attempt. The blockers stop the boxes from sending the same values back through
// modeloMudou and portaMudou.
void TFrmPosPrinterConfig::mostrarModeloEPorta()
{
    const QSignalBlocker b1(cbxModelo), b2(cbxPorta);
    cbxModelo->setCurrentIndex(int(impressora_.Modelo()));
    modeloMostrado_ = cbxModelo->currentIndex();
    cbxPorta->setCurrentText(impressora_.Porta());
}

void TFrmPosPrinterConfig::ativarOuDesativar()
{
    // The component's own state, not the caption, decides the direction. Deactivating only updates
    // the two buttons and returns: nothing is applied or saved.
    if (impressora_.Ativo()) {
        impressora_.Desativar();
        btAtivar->setText(QStringLiteral("Ativar"));
        btConfiguraPorta->setEnabled(true);
        return;
    }
    // The whole form is disabled during activation, so a second click cannot start another one or
    // change a control halfway.
    setEnabled(false);
    try {
        // Order matters: the controls are applied before the port is opened, and the caption and
        // the save follow only if Ativar did not throw. After a printer error the button still
        // reads "Ativar" and this step saves nothing.
        AplicaPerfilImpressora(PerfilDosControles(), impressora_);
        impressora_.Ativar();
        // The serial dialog stays out of reach while the printer is active; deactivating enables
        // it again.
        btConfiguraPorta->setEnabled(false);
        btAtivar->setText(QStringLiteral("Desativar"));
        salvarPerfil();
    } catch (const EPosPrinterErro& e) {
        mostrarErro(QStringLiteral("Erro ao ativar a porta da impressora, verifique a porta!!! Detalhe do erro:\r\n") +
                    e.mensagem());
    }
    setEnabled(true);
    mostrarModeloEPorta();
}

void TFrmPosPrinterConfig::configurarPorta()
{
    // The dialog works on copies: port and parameters go in before it is shown and come back only
    // when Tag is 1, so cancelling leaves the component unchanged.
    TfrConfiguraSerial dialogo(this);
    dialogo.Device.Porta = impressora_.Porta();
    dialogo.Device.Parametros = impressora_.Device.Parametros;
    executarModal(dialogo);
    if (dialogo.Tag != 1)
        return;
    // Changing the box runs portaMudou, which hands the port to the component. The parameters are
    // assigned after it, so the values chosen in the dialog are the last ones written.
    cbxPorta->setCurrentText(dialogo.Device.Porta);
    impressora_.Device.Parametros = dialogo.Device.Parametros;
}

void TFrmPosPrinterConfig::modeloMudou(int indice)
{
    if (carregando_ || indice < 0)
        return;
    // SetModelo may refuse by throwing. If index 2 is in force and the user picks 5, a refusal
    // puts the box back on 2, with signals blocked so that the return does not call this handler
    // again; modeloMostrado_ moves on only after success.
    try {
        impressora_.SetModelo(escpos::modeloDoIndice(indice));
        modeloMostrado_ = indice;
    } catch (const EPosPrinterErro& e) {
        const QSignalBlocker bloqueio(cbxModelo);
        cbxModelo->setCurrentIndex(modeloMostrado_);
        mostrarErro(e.mensagem());
    }
}

// Runs on each change of the text, so also on each key typed in the editable box.
void TFrmPosPrinterConfig::portaMudou()
{
    if (carregando_)
        return;
    try {
        impressora_.SetPorta(cbxPorta->currentText());
    } catch (const EPosPrinterErro&) {
        // The box shows back the port the component holds.
    }
    // Covers both a refused port and one the component stores in another form. When the texts
    // agree the box is left alone, since setting the text again would move the cursor to the end
    // while the user types.
    if (cbxPorta->currentText() != impressora_.Porta()) {
        const QSignalBlocker bloqueio(cbxPorta);
        cbxPorta->setCurrentText(impressora_.Porta());
    }
}

void TFrmPosPrinterConfig::paginaMudou(int indice)
{
    if (!carregando_ && indice >= 0)
        impressora_.PaginaDeCodigo = escpos::paginaCodigoDoIndice(indice);
}

void TFrmPosPrinterConfig::spinMudou(const Spin& s)
{
    // The new number takes effect without activation: after seColunas changes to 48, the next
    // AmostraFormatacao already draws its normal ruler with 48 columns.
    if (!carregando_)
        s.aplicar(impressora_, s.controle->value());
}

void TFrmPosPrinterConfig::acrescentar(const QString& texto)
{
    QString t = texto;
    // Works on a copy, turning "A\r\nB" into "A\nB" so that the memo holds a single kind of line
    // break for imprimir to convert back.
    t.replace(kFimLinhaImpressora, QStringLiteral("\n"));
    mImp->appendPlainText(t);
}

// Catches EPosPrinterErro only; other exceptions pass through. The template body lives in this
// source file, so it can be used only from here.
template <class F>
void TFrmPosPrinterConfig::comImpressora(F&& operacao)
{
    try {
        operacao();
    } catch (const EPosPrinterErro& e) {
        mostrarErro(e.mensagem());
    }
}

void TFrmPosPrinterConfig::imprimir()
{
    // Uses the same path as the button, so printing from an inactive form also applies the
    // controls and, on success, saves the profile.
    if (btAtivar->text() == QLatin1String("Ativar"))
        ativarOuDesativar();
    comImpressora([this] { impressora_.Imprimir(mImp->toPlainText().replace(QLatin1Char('\n'), kFimLinhaImpressora)); });
}

void TFrmPosPrinterConfig::imprimirLinhaALinha()
{
    // Sends the formatting sample with one ImprimirLinha call per line, bypassing the memo. Unlike
    // imprimir it does not activate the printer first, and an error on one line skips the
    // remaining ones.
    comImpressora([this] {
        for (const QString& linha : AmostraFormatacao().split(kFimLinhaImpressora))
            impressora_.ImprimirLinha(linha);
    });
}

void TFrmPosPrinterConfig::lerStatus()
{
    comImpressora([this] {
        const QStringList nomes = NomesStatus(impressora_.LerStatusImpressora());
        QString texto;
        // Each name is followed by a comma and a space, the last one included, so two states read
        // "A, B, ". An empty list gives the fixed message instead.
        for (const QString& n : nomes)
            texto += n + QStringLiteral(", ");
        acrescentar(nomes.isEmpty() ? QStringLiteral("Nennhum Erro encontrado") : texto);
    });
}

void TFrmPosPrinterConfig::lerInformacoes()
{
    comImpressora([this] { acrescentar(impressora_.LerInfoImpressora()); });
}

void TFrmPosPrinterConfig::abrirGaveta()
{
    comImpressora([this] { impressora_.AbrirGaveta(1); });
}

QString TFrmPosPrinterConfig::AmostraFormatacao() const
{
    // The widths come from the component, so the rulers follow the column setting and show whether
    // each font really fits the number of columns announced above it.
    const int normal = impressora_.ColunasFonteNormal;
    const int expandida = impressora_.ColunasFonteExpandida();
    const int condensada = impressora_.ColunasFonteCondensada();
    QStringList l;
    // The + binds tighter than <<, so a closing tag joins the ruler in the same list entry: <e>
    // opens on the caption line and </e> ends the ruler line below. The combined font uses a fixed
    // 32 columns, whatever the settings.
    l << QStringLiteral("</zera>")
      << QStringLiteral("</linha_dupla>")
      << QStringLiteral("FONTE NORMAL: %1 Colunas").arg(normal) << regua(normal)
      << QStringLiteral("<e>EXPANDIDO: %1 Colunas").arg(expandida) << regua(expandida) + QStringLiteral("</e>")
      << QStringLiteral("<c>CONDENSADO: %1 Colunas").arg(condensada) << regua(condensada) + QStringLiteral("</c>")
      << QStringLiteral("<e><c>EXP.+COND.: 32 Colunas") << regua(32) + QStringLiteral("</c></e>")
      << QStringLiteral("</linha_dupla>")
      << QStringLiteral("TEXTO NORMAL")
      << QStringLiteral("<n>TEXTO EM NEGRITO</n>")
      << QStringLiteral("<in>TEXTO INVERTIDO</in>")
      << QStringLiteral("<s>TEXTO SUBLINHADO</s>")
      << QStringLiteral("<i>TEXTO ITÁLICO</i>")
      << QStringLiteral("<c>CONDENSADO <n>LIGA NEGRITO <e>LIGA EXPANDIDO</e> DESLIGA EXPANDIDO</n> DESLIGA "
                        "NEGRITO</c>")
      << QStringLiteral("<a>ALTURA DUPLA</a></fn>")
      << QStringLiteral("</fa>FONTE TIPO A")
      << QStringLiteral("</fb>FONTE TIPO B")
      << QStringLiteral("</fa></fn>FONTE NORMAL")
      << QStringLiteral("</corte_total>");
    return l.join(kFimLinhaImpressora);
}

QString TFrmPosPrinterConfig::AmostraAlinhamento() const
{
    QStringList l;
    // Three fonts by three alignments give nine lines, plus the closing one. The second pass
    // yields, for example, "</ce><e>EXPANDIDO - CENTRO</e>": alignment first, then the font tags
    // around the text.
    for (const auto& [abre, fecha, fonte] :
         {std::tuple{"", "", "NORMAL"}, std::tuple{"<e>", "</e>", "EXPANDIDO"}, std::tuple{"<c>", "</c>", "CONDENSADO"}}) {
        const QString a = QString::fromLatin1(abre), f = QString::fromLatin1(fecha), n = QString::fromLatin1(fonte);
        l << QStringLiteral("</ae>") + a + n + QStringLiteral(" - ESQUERDA") + f
          << QStringLiteral("</ce>") + a + n + QStringLiteral(" - CENTRO") + f
          << QStringLiteral("</ad>") + a + n + QStringLiteral(" - DIREITA") + f;
    }
    l << QStringLiteral("</ae></corte>");
    return l.join(kFimLinhaImpressora);
}

QString TFrmPosPrinterConfig::AmostraCodigoBarras()
{
    // EAN 8, EAN 13 and UPC-A carry 7, 12 and 11 digits, the lengths without the check digit. The
    // interleaved code encodes digits in pairs, so its sample must keep an even count, here 10.
    const std::pair<const char*, const char*> codigos[] = {
        {"EAN 8", "<ean8>1234567</ean8>"},
        {"EAN 13", "<ean13>789123456789</ean13>"},
        {"2 de 5 padrão", "<std>0123456789</std>"},
        {"2 de 5 intercalado", "<inter>0123456789</inter>"},
        {"Code 11", "<code11>0123456789</code11>"},
        {"Code 39", "<code39>ABCDE12345</code39>"},
        {"Code 93", "<code93>ABCDE12345</code93>"},
        {"Code 128", "<code128>ABCabc12345</code128>"},
        {"UPC-A", "<upca>12345678901</upca>"},
        {"Codabar", "<codabar>A1234567890B</codabar>"},
        {"MSI", "<msi>0123456789</msi>"},
    };
    QStringList l{QStringLiteral("</zera></ce>")};
    // Puts each caption on the line above its code. Captions need UTF-8 for their accents; the
    // tags are plain ASCII.
    for (const auto& [legenda, tag] : codigos)
        l << QString::fromUtf8(legenda) << QString::fromLatin1(tag);
    l << QStringLiteral("</ae></corte>");
    return l.join(kFimLinhaImpressora);
}

QString TFrmPosPrinterConfig::AmostraQRCode()
{
    // The same code is repeated under the three alignments, each preceded by a caption with the
    // same alignment tag, so a misplaced code is easy to spot on paper.
    const QString qr = QStringLiteral("<qrcode>https://www.quorvix.com.br</qrcode>");
    return QStringList{QStringLiteral("</zera></ae>QR Code à esquerda"), QStringLiteral("</ae>") + qr,
                       QStringLiteral("</ce>QR Code centralizado"), QStringLiteral("</ce>") + qr,
                       QStringLiteral("</ad>QR Code à direita"), QStringLiteral("</ad>") + qr,
                       QStringLiteral("</ae></corte>")}
        .join(kFimLinhaImpressora);
}

QString TFrmPosPrinterConfig::AmostraLogotipo() const
{
    // Reads the live settings, so the print records which values produced the logo. With both key
    // codes at 32 and both factors at 1 the line is "Logo: 32,32 - FatorX: 1 - FatorY: 1".
    const escpos::PosConfigLogo& l = impressora_.ConfigLogo;
    return QStringList{QStringLiteral("</zera></ce></logo>"),
                       QStringLiteral("Logo: %1,%2").arg(l.KeyCode1).arg(l.KeyCode2) +
                           QStringLiteral(" - FatorX: %1").arg(l.FatorX) + QStringLiteral(" - FatorY: %1").arg(l.FatorY),
                       QStringLiteral("</ae></corte>")}
        .join(kFimLinhaImpressora);
}

QString TFrmPosPrinterConfig::AmostraTagsInvalidas()
{
    // Malformed on purpose: an empty tag, stray brackets, the unknown <xyz>, and <n> and <ean13>
    // left open. Correcting these strings would defeat the test.
    return QStringList{QStringLiteral("</zera>*** TESTE DE TAGS INVÁLIDAS ***"),
                       QStringLiteral("<ce> <>tags inválidas no texto\">\">><<<"),
                       QStringLiteral("<ae>Tag indefinida: <xyz> e </xyz>"),
                       QStringLiteral("<n>Negrito sem fechamento <ean13>789 sem fechamento"),
                       QStringLiteral("</fn></ae></corte>")}
        .join(kFimLinhaImpressora);
}

QString TFrmPosPrinterConfig::AmostraPaginaCodigo()
{
    // Accented capitals and small letters; how they come out depends on the code page selected in
    // the form, so the same sample can be compared from one page to another.
    return QStringList{QStringLiteral("</zera></linha_dupla>"), QStringLiteral("ÁÉÍÓÚ ÀÈÌÒÙ ÂÊÎÔÛ ÃÕ ÄËÏÖÜ Ç"),
                       QStringLiteral("áéíóú àèìòù âêîôû ãõ äëïöü ç"), QStringLiteral("</linha_dupla>"),
                       QStringLiteral("</corte>")}
        .join(kFimLinhaImpressora);
}

}  // namespace qvx
