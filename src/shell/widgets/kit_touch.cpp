/*
 * Shows a scrolling grid of touch pads and gives on-screen keys their effect on text fields.
 * setPads() rebuilds the buttons, monta() places them in as many columns as fit, and estiliza()
 * wraps the names and marks the current pad. Taps and paging move the current pad through
 * setAtual(), and taps leave as signals with the pad's index. pads_ and botoes_ run in parallel,
 * so an index means the same in both. The numeric key works out a new text, cursor and value
 * without touching a widget, while the letter keyboard edits the widget it is pointed at.
 */
#include "shell/widgets/kit_touch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHash>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QContextMenuEvent>
#include <QMouseEvent>

#include "platform/brformat.h"

namespace qvx {
namespace {

constexpr int kKitTouchLarguraImagem = 64;
// The room a button keeps around its text, and the smallest type a pad's name shrinks to.
constexpr int kKitTouchMargemTexto = 10;
constexpr int kKitTouchMenorPonto = 6;
// These captions are also what TecladoLetrasTouch::tecla() compares to tell the special keys from
// the letters, so button and comparison must share the same constant.
const QString kKitTouchBackspace = QStringLiteral("⬅ BACKSPACE");
const QString kKitTouchLimpar = QStringLiteral("LIMPAR");
const QString kKitTouchEspaco = QStringLiteral("ESPAÇO");
const QString kKitTouchEnter = QStringLiteral("ENTER");

}  // namespace

// A cell size below 1 is raised to 1, which keeps the division in colunas() from dividing by zero.
// The single-shot timer is started by a press in eventFilter() and stopped by the release, so its
// timeout means the pad was held for kToqueLongoMs.
GradePadsTouch::GradePadsTouch(const char* nome, int larguraCelula, int alturaCelula, QWidget* parent)
    : QWidget(parent), largura_(std::max(1, larguraCelula)), altura_(std::max(1, alturaCelula))
{
    setObjectName(QString::fromLatin1(nome));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    rolagem_ = new QScrollArea(this);
    rolagem_->setWidgetResizable(true);
    rolagem_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolagem_->setFrameShape(QFrame::NoFrame);
    area_ = new QWidget(rolagem_);
    grade_ = new QGridLayout(area_);
    grade_->setSpacing(2);
    grade_->setContentsMargins(0, 0, 0, 0);
    grade_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    rolagem_->setWidget(area_);
    l->addWidget(rolagem_);
    temporizador_ = new QTimer(this);
    temporizador_->setSingleShot(true);
    temporizador_->setInterval(kToqueLongoMs);
    connect(temporizador_, &QTimer::timeout, this, [this] {
        // The list may have been replaced by a shorter one during the press, so the index is
        // checked again before use.
        if (pressionado_ < 0 || pressionado_ >= botoes_.size())
            return;
        toqueLongo_ = true;
        QPushButton* b = botoes_[pressionado_];
        // The release that follows is swallowed by eventFilter(), so the button must be raised
        // here or it would stay drawn as pressed.
        b->setDown(false);
        setAtual(pressionado_);
        Q_EMIT menuPedido(pressionado_, b->mapToGlobal(b->rect().center()));
    });
}

// Insets are in pixels on each side of a pad's drawing. A negative `atual` switches them off:
// estiliza() then leaves the icon size as it stands.
void GradePadsTouch::setRecuoDesenho(int atual, int outros)
{
    recuoAtual_ = atual;
    recuoOutros_ = outros;
    estiliza();
}

// 0 or less goes back to counting columns from the width.
void GradePadsTouch::setColunasFixas(int colunas)
{
    colunasFixas_ = std::max(0, colunas);
    monta();
}

int GradePadsTouch::colunas() const
{
    if (colunasFixas_ > 0)
        return colunasFixas_;
    // Never below 1, since monta() divides by it: 350 pixels with cells of 100 give 3 columns, and
    // 60 pixels still give 1.
    return std::max(1, width() / largura_);
}

// The width that holds `colunas` cells, the gaps between them, the vertical scroll bar and the
// frames. With cells of 100 and a spacing of 2, four columns take 400 + 6 pixels before the bar
// and margins are added.
int GradePadsTouch::larguraParaColunas(int colunas) const
{
    const int n = std::max(1, colunas);
    const QMargins m = contentsMargins();
    return n * largura_ + (n - 1) * grade_->horizontalSpacing() + rolagem_->verticalScrollBar()->sizeHint().width() +
           2 * rolagem_->frameWidth() + m.left() + m.right();
}

QPixmap GradePadsTouch::imagemPad(const QString& arquivo)
{
    // A pad repaints on every refresh of its list; the file is read and scaled once.
    static QHash<QString, QPixmap> lidas;
    if (arquivo.trimmed().isEmpty())
        return {};
    const auto it = lidas.constFind(arquivo);
    if (it != lidas.constEnd())
        return *it;
    QPixmap p(arquivo);
    // Only wider pictures are scaled, keeping their proportions: 256x128 becomes 64x32, while one
    // 48 wide stays as it is.
    if (!p.isNull() && p.width() > kKitTouchLarguraImagem)
        p = p.scaledToWidth(kKitTouchLarguraImagem, Qt::SmoothTransformation);
    // A file that could not be read is kept too, as a null pixmap, so it is not tried again on
    // each repaint. A picture changed on disk under the same path keeps its old look while the
    // program runs.
    lidas.insert(arquivo, p);
    return p;
}

void GradePadsTouch::setPads(const QList<PadTouch>& pads)
{
    pads_ = pads;
    // The current index survives a refresh while it still exists. Otherwise it falls to the first
    // pad, or to -1 for an empty list: index 7 with a new list of 5 becomes 0.
    if (atual_ >= pads_.size())
        atual_ = pads_.isEmpty() ? -1 : 0;
    if (atual_ < 0 && !pads_.isEmpty())
        atual_ = 0;
    qDeleteAll(botoes_);
    botoes_.clear();
    for (int i = 0; i < pads_.size(); ++i) {
        auto* b = new QPushButton(area_);
        b->setObjectName(QStringLiteral("%1_%2").arg(objectName()).arg(i));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setFixedSize(largura_ - 2, altura_ - 2);
        // A picture file wins over a drawing, and a drawing over plain text. The two image forms
        // carry the name as a tooltip, because the button shows no text.
        const QPixmap img = imagemPad(pads_[i].imagem);
        if (!img.isNull()) {
            b->setIcon(QIcon(img));
            b->setIconSize(img.size());
            b->setToolTip(pads_[i].texto);
        } else if (!pads_[i].desenho.isNull()) {
            b->setIcon(QIcon(pads_[i].desenho));
            b->setIconSize(b->size());
            b->setToolTip(pads_[i].texto);
        } else {
            b->setText(pads_[i].texto);
        }
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, [this, i] { toca(i); });
        botoes_ << b;
    }
    // colunas() is never below 1, so -1 forces monta() to place the new buttons even when the
    // column count has not changed.
    colunasMontadas_ = -1;
    monta();
}

void GradePadsTouch::monta()
{
    const int n = colunas();
    // Runs on each resize, so the buttons are moved only when the column count changes. The
    // styling below is done either way.
    if (n != colunasMontadas_) {
        for (QPushButton* b : botoes_)
            grade_->removeWidget(b);
        // Row by row: with 4 columns, pad 6 goes to row 1, column 2.
        for (int i = 0; i < botoes_.size(); ++i)
            grade_->addWidget(botoes_[i], i / n, i % n);
        colunasMontadas_ = n;
    }
    estiliza();
}

namespace {

// A pad's text broken between words into lines that fit `largura` in `fonte`; empty when a
// word alone is wider.
QString kitTouchLinhasNoPad(const QString& texto, const QFont& fonte, int largura)
{
    const QFontMetrics metricas(fonte);
    QStringList linhas;
    for (const QString& paragrafo : texto.split(QLatin1Char('\n'))) {
        QString linha;
        for (const QString& palavra : paragrafo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (metricas.horizontalAdvance(palavra) > largura)
                return {};
            const QString junto = linha.isEmpty() ? palavra : linha + QLatin1Char(' ') + palavra;
            // The line is closed before the word that would overflow it. The first word of a line
            // is taken without this test, having passed the width check alone.
            if (!linha.isEmpty() && metricas.horizontalAdvance(junto) > largura) {
                linhas << linha;
                linha = palavra;
            } else {
                linha = junto;
            }
        }
        linhas << linha;
    }
    return linhas.join(QLatin1Char('\n'));
}

}  // namespace

void GradePadsTouch::estiliza()
{
    for (int i = 0; i < botoes_.size(); ++i) {
        QFont f = font();  // the grid's: a smaller type of an earlier pass starts again
        f.setBold(i == atual_);
        if (pads_[i].pontos > 0)
            f.setPointSize(pads_[i].pontos);
        if (pads_[i].desenho.isNull() && imagemPad(pads_[i].imagem).isNull()) {
            // A name wider than its pad goes on more lines, in smaller type only when a word
            // alone is wider (the current pad is bold, so wider): it never shows cut.
            const int largura = botoes_[i]->width() - kKitTouchMargemTexto;
            QString linhas = kitTouchLinhasNoPad(pads_[i].texto, f, largura);
            // Each pass takes one point off and wraps again from the full name. If a word is still
            // too wide at the smallest size, the name is set unbroken.
            while (linhas.isEmpty() && f.pointSize() > kKitTouchMenorPonto) {
                f.setPointSize(f.pointSize() - 1);
                linhas = kitTouchLinhasNoPad(pads_[i].texto, f, largura);
            }
            botoes_[i]->setText(linhas.isEmpty() ? pads_[i].texto : linhas);
            botoes_[i]->setToolTip(pads_[i].texto);
        }
        botoes_[i]->setFont(f);
        botoes_[i]->setStyleSheet(pads_[i].destaque ? QStringLiteral("border: 3px solid #1565c0;") : QString());
        if (!pads_[i].desenho.isNull() && imagemPad(pads_[i].imagem).isNull() && recuoAtual_ >= 0) {
            const int recuo = i == atual_ ? recuoAtual_ : recuoOutros_;
            // An inset of 4 on a 98x58 button gives a 90x50 drawing; an inset larger than half the
            // button is held at 1x1 rather than going negative.
            const QSize lado = botoes_[i]->size() - QSize(2 * recuo, 2 * recuo);
            botoes_[i]->setIconSize(lado.expandedTo(QSize(1, 1)));
        }
    }
    // Scrolls just far enough to show the current pad, which paging may have moved out of view.
    if (atual_ >= 0 && atual_ < botoes_.size())
        rolagem_->ensureWidgetVisible(botoes_[atual_], 0, 0);
}

// An index outside the list is ignored, so the current pad stays valid. No signal is sent, so
// paging and a program's own selection do not count as a touch.
void GradePadsTouch::setAtual(int indice)
{
    if (indice < 0 || indice >= pads_.size())
        return;
    atual_ = indice;
    estiliza();
}

void GradePadsTouch::voltaPagina()
{
    // Stops at the first pad instead of wrapping round: from pad 3 with a step of 10 it lands on
    // 0.
    if (!pads_.isEmpty())
        setAtual(std::max(0, atual_ - passo_));
}

void GradePadsTouch::avancaPagina()
{
    if (!pads_.isEmpty())
        setAtual(std::min(int(pads_.size()) - 1, atual_ + passo_));
}

void GradePadsTouch::toca(int indice)
{
    if (indice < 0 || indice >= pads_.size())
        return;
    // The pad becomes current before the signal, so a listener that asks for the current pad gets
    // the one touched.
    setAtual(indice);
    Q_EMIT tocado(indice);
}

void GradePadsTouch::tocaDuplo(int indice)
{
    if (indice < 0 || indice >= pads_.size())
        return;
    setAtual(indice);
    Q_EMIT duploToque(indice);
}

QPushButton* GradePadsTouch::botao(int indice) const
{
    return indice >= 0 && indice < botoes_.size() ? botoes_[indice] : nullptr;
}

void GradePadsTouch::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    monta();
}

void GradePadsTouch::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    monta();
}

bool GradePadsTouch::eventFilter(QObject* obj, QEvent* event)
{
    const int pad = botoes_.indexOf(qobject_cast<QPushButton*>(obj));
    if (pad >= 0) {
        switch (event->type()) {
        case QEvent::ContextMenu:
            setAtual(pad);
            Q_EMIT menuPedido(pad, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                pressionado_ = pad;
                toqueLongo_ = false;
                temporizador_->start();
            }
            break;
        case QEvent::MouseButtonRelease:
            // Letting go before the timeout makes it an ordinary touch: the event passes on and
            // the button emits clicked.
            temporizador_->stop();
            pressionado_ = -1;
            if (toqueLongo_) {
                toqueLongo_ = false;
                return true;  // the menu's press, not a touch
            }
            break;
        default:
            break;
        }
    }
    // Qt sends this in place of the second press, after the first click has already emitted
    // tocado. A double touch therefore gives tocado and then duploToque, and consuming the event
    // keeps the button from clicking a second time.
    if (event->type() == QEvent::MouseButtonDblClick) {
        const int i = botoes_.indexOf(qobject_cast<QPushButton*>(obj));
        if (i >= 0) {
            tocaDuplo(i);
            return true;
        }
    }
    return QWidget::eventFilter(obj, event);
}

// Works out what one key does to a numeric field. A refused key returns before aceita is set, and
// the caller's field is only read.
TeclaTouch TeclaNumericaTouch(const CampoTouch& campo, QChar tecla, RegraDigitoTouch regra, int decimais)
{
    TeclaTouch r;
    const QString& t = campo.texto;
    const int cursor = std::clamp(campo.cursor, 0, int(t.size()));
    if (tecla == QLatin1Char(',')) {
        const int virgula = t.indexOf(QLatin1Char(','));
        // The comma is accepted only when the text has one at or after the cursor; from inside the
        // decimals it does nothing.
        if (virgula < 0 || cursor > virgula)
            return r;
        // the comma key only moves into the decimals: the text must already be a number
        const std::optional<double> valor = br::parseNumber(QString(t).remove(QLatin1Char('.')));
        if (!valor)
            return r;
        r.aceita = true;
        r.texto = t;
        // With "12,50" and the cursor at 1, SubstituiSelecao jumps past the comma to 3, while the
        // other rule advances one step to 2.
        r.cursor = regra == RegraDigitoTouch::SubstituiSelecao ? virgula + 1 : cursor + 1;
        r.valor = *valor;
        return r;
    }
    if (!tecla.isDigit())
        return r;
    int inicio = cursor;
    QString novo = t;
    if (campo.selecaoTamanho > 0) {
        inicio = std::clamp(campo.selecaoInicio, 0, int(t.size()));
        // With "12,50", the "12" selected and 7 typed, SubstituiAteOFim drops the rest and gives
        // "7", shown as "7,00" at two decimals. The other rule replaces the selection alone and
        // gives "7,50".
        const int fim = regra == RegraDigitoTouch::SubstituiAteOFim
                            ? int(t.size())
                            : std::min(int(t.size()), inicio + campo.selecaoTamanho);
        novo = t.left(inicio) + tecla + t.mid(fim);
    } else {
        novo = t.left(inicio) + tecla + t.mid(inicio);
    }
    // Thousands points are the format's, not the staff's: the typed text is read without them.
    const std::optional<double> valor = br::parseNumber(QString(novo).remove(QLatin1Char('.')));
    if (!valor)
        return r;
    r.aceita = true;
    r.valor = *valor;
    // Formatting again holds the text at `decimais` places: 7 typed at cursor 3 of "12,50" makes
    // "12,750", which comes back as "12,75" with the cursor at 4.
    r.texto = br::number(*valor, decimais).remove(QLatin1Char('.'));
    r.cursor = std::min(int(r.texto.size()), inicio + 1);
    return r;
}

// `alvo` is called at each key rather than once, so one keyboard can serve whichever field is
// current. It may return null, and the key then does nothing.
TecladoLetrasTouch::TecladoLetrasTouch(std::function<QWidget*()> alvo, QWidget* parent, bool comDigitos)
    : QWidget(parent), alvo_(std::move(alvo))
{
    setObjectName(QStringLiteral("tecladoLetras"));
    QStringList linhas = {QStringLiteral("QWERTYUIOP"), QStringLiteral("ASDFGHJKLÇ"), QStringLiteral("ZXCVBNM,.;")};
    if (comDigitos)
        linhas.prepend(QStringLiteral("1234567890"));
    auto* grade = new QGridLayout(this);
    grade->setSpacing(2);
    grade->setContentsMargins(0, 0, 0, 0);
    auto adiciona = [this, grade](const QString& texto, int linha, int coluna, int largura) {
        auto* b = new QPushButton(texto, this);
        b->setFocusPolicy(Qt::NoFocus);  // the field being typed keeps the focus
        b->setAutoDefault(false);
        b->setMinimumSize(38 * largura, 36);
        grade->addWidget(b, linha, coluna, 1, largura);
        connect(b, &QPushButton::clicked, this, [this, texto] { tecla(texto); });
    };
    for (int l = 0; l < linhas.size(); ++l)
        for (int c = 0; c < linhas[l].size(); ++c)
            adiciona(linhas[l].mid(c, 1), l, c, 1);
    const int ultima = int(linhas.size());
    // The last row fills the same ten columns as the letters: 2 + 3 + 3 + 2 with the digits and
    // ENTER, 2 + 5 + 3 without them.
    adiciona(kKitTouchLimpar, ultima, 0, 2);
    adiciona(kKitTouchEspaco, ultima, 2, comDigitos ? 3 : 5);
    adiciona(kKitTouchBackspace, ultima, comDigitos ? 5 : 7, 3);
    if (comDigitos)
        adiciona(kKitTouchEnter, ultima, 8, 2);
}

void TecladoLetrasTouch::tecla(const QString& tecla)
{
    QWidget* alvo = alvo_ ? alvo_() : nullptr;
    if (!alvo)
        return;
    // ENTER goes as a real key press and release, so the field reacts as it does to the physical
    // keyboard; the other keys change the text directly.
    if (tecla == kKitTouchEnter) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(alvo, &press);
        QCoreApplication::sendEvent(alvo, &release);
    } else if (tecla == kKitTouchBackspace)
        ApagaAntesDoCursorTouch(alvo);
    else if (tecla == kKitTouchLimpar)
        LimpaCampoTouch(alvo);
    else
        InsereNoCursorTouch(alvo, tecla == kKitTouchEspaco ? QStringLiteral(" ") : tecla);
}

// Inserts at the cursor and does not replace a selection: the selected text stays and only its
// highlight goes. Widgets other than these three editors are left alone.
void InsereNoCursorTouch(QWidget* alvo, const QString& texto)
{
    if (auto* e = qobject_cast<QLineEdit*>(alvo)) {
        const int p = e->cursorPosition();
        const QString t = e->text();
        // Checked beforehand because setText() would cut the end of the text to make room; a key
        // that does not fit is dropped instead.
        if (e->maxLength() > 0 && t.size() + texto.size() > e->maxLength())
            return;
        e->setText(t.left(p) + texto + t.mid(p));
        // setText() leaves the cursor at the end, so it is put back after the inserted text: "C"
        // at position 2 of "ABD" gives "ABCD" with the cursor at 3.
        e->setCursorPosition(p + int(texto.size()));
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(alvo)) {
        QTextCursor c = m->textCursor();
        c.clearSelection();
        c.insertText(texto);
        m->setTextCursor(c);
    } else if (auto* x = qobject_cast<QTextEdit*>(alvo)) {
        QTextCursor c = x->textCursor();
        c.clearSelection();
        c.insertText(texto);
        x->setTextCursor(c);
    }
}

// Takes out one character before the cursor even when a selection exists, and does nothing at the
// start of the text.
void ApagaAntesDoCursorTouch(QWidget* alvo)
{
    if (auto* e = qobject_cast<QLineEdit*>(alvo)) {
        const int p = e->cursorPosition();
        if (p <= 0)
            return;
        const QString t = e->text();
        e->setText(t.left(p - 1) + t.mid(p));
        e->setCursorPosition(p - 1);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(alvo)) {
        QTextCursor c = m->textCursor();
        c.clearSelection();
        c.deletePreviousChar();
        m->setTextCursor(c);
    } else if (auto* x = qobject_cast<QTextEdit*>(alvo)) {
        QTextCursor c = x->textCursor();
        c.clearSelection();
        c.deletePreviousChar();
        x->setTextCursor(c);
    }
}

void LimpaCampoTouch(QWidget* alvo)
{
    if (auto* e = qobject_cast<QLineEdit*>(alvo))
        e->clear();
    else if (auto* m = qobject_cast<QPlainTextEdit*>(alvo))
        m->clear();
    else if (auto* x = qobject_cast<QTextEdit*>(alvo))
        x->clear();
}

}  // namespace qvx
