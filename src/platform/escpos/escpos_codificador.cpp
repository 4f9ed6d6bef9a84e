/*
 * Turns the tokens of a receipt into one run of ESC/POS bytes. Each job opens with the code page
 * and line spacing; then text is converted and each tag either adds its command or changes the
 * wanted font. The encoder remembers the font mode it last sent, so that only changes go out, and
 * this memory must agree with the printer's real state. Bar codes, QR codes and the logo take
 * their sizes from the configuration, though tags may change the QR settings on the way.
 */
#include "platform/escpos/escpos_codificador.h"

#include <algorithm>
#include <initializer_list>

#include "platform/escpos/escpos_bytes.h"
#include "platform/escpos/pos_erro.h"

namespace qvx::escpos {
namespace {

QByteArray cmd(std::initializer_list<int> bytes)
{
    QByteArray out;
    out.reserve(qsizetype(bytes.size()));
    for (int b : bytes)
        out += char(b);
    return out;
}

// Holds a setting to what one byte carries: 300 becomes 255, where a plain cast would wrap to 44.
char byte(int v) { return char(std::clamp(v, 0, 255)); }

void doisBytes(QByteArray& out, int v)
{
    // Low byte first, as the printer reads its numbers: 576 is 0x0240 and goes out as 40 02. Only
    // the lower 16 bits are kept.
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

int codigoDeBarras(PosTag tag)
{
    // These are the numbers of the GS k form that gives the data length up front; 0 makes barras
    // print the code as text.
    switch (tag) {
    case PosTag::BarrasUpcA: return 65;
    case PosTag::BarrasEan13: return 67;
    case PosTag::BarrasEan8: return 68;
    case PosTag::BarrasCode39: return 69;
    case PosTag::BarrasInter25: return 70;
    case PosTag::BarrasCodabar: return 71;
    case PosTag::BarrasCode93: return 72;
    case PosTag::BarrasCode128:
    case PosTag::BarrasCode128C: return 73;
    default: return 0;  // no standard command
    }
}

QByteArray dadosCode128(const QString& codigo)
{
    QByteArray dados = codigo.toLatin1();
    if (dados.startsWith('{'))
        return dados;  // the caller chose the code sets
    // A brace opens a code-set mark in this data, so a literal one is doubled: "A{1" becomes
    // "{BA{{1".
    dados.replace("{", "{{");
    return "{B" + dados;
}

QByteArray dadosCode128C(const QString& codigo)
{
    QString digitos;
    for (QChar c : codigo)
        if (c.isDigit())
            digitos += c;
    // Set C packs two digits in a byte, and an odd last digit moves to set B: "12345" gives "{C",
    // the bytes 12 and 34, then "{B5". Characters that are not digits were dropped above.
    QByteArray dados("{C");
    qsizetype i = 0;
    for (; i + 1 < digitos.size(); i += 2)
        dados += char(digitos.mid(i, 2).toInt());
    if (i < digitos.size())
        dados += "{B" + digitos.mid(i).toLatin1();
    return dados;
}

}  // namespace

// The QR settings are copied because tags change them; config_ keeps the values that Zera returns
// to.
EscPosCodificador::EscPosCodificador(const PosConfiguracao& config) : config_(config), qrcode_(config.qrcode) {}

QByteArray EscPosCodificador::comandoGaveta(int gaveta)
{
    // Drawer 2 takes the second connector pin, any other number the first. The pulse times count
    // in units of 2 ms: 100 ms on and 500 ms off.
    return cmd({ESC, 'p', char(gaveta == 2 ? 1 : 0), char(50), char(250)});
}

QByteArray EscPosCodificador::codificar(const QList<PosToken>& tokens)
{
    // Only the output starts empty. Font state and QR settings carry over from the call before, as
    // the printer too keeps its mode until it is reset.
    out_.clear();
    inicioDoTrabalho();
    for (const PosToken& t : tokens) {
        if (t.tipo == PosToken::Tipo::Texto)
            texto(t.texto);
        else
            tag(t);
    }
    return out_;
}

QByteArray EscPosCodificador::codificarTexto(const QString& t)
{
    out_.clear();
    inicioDoTrabalho();
    texto(t);
    return out_;
}

void EscPosCodificador::inicioDoTrabalho()
{
    if (const auto tabela = tabelaEscPos(config_.paginaCodigo))
        out_ += cmd({ESC, 't', char(*tabela)});
    // Zero or less asks for the printer's default spacing.
    if (config_.espacoEntreLinhas > 0)
        out_ += cmd({ESC, '3', byte(config_.espacoEntreLinhas)});
    else
        out_ += cmd({ESC, '2'});
}

void EscPosCodificador::texto(const QString& t)
{
    QString linhas = t;
    linhas.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    linhas.remove(QLatin1Char('\r'));
    out_ += converterTexto(linhas, config_.paginaCodigo);
}

void EscPosCodificador::tag(const PosToken& t)
{
    // A case that returns has done its work; one that breaks has only changed fonte_, and
    // fonteMudou at the end sends the difference.
    switch (t.tag) {
    case PosTag::Zera:
        // The reset makes the printer forget its mode, code table and spacing. The remembered
        // state is cleared to match, and the opening commands are sent again; otherwise later font
        // changes would be compared with a mode no longer in force.
        out_ += cmd({ESC, '@'});
        fonte_ = {};
        modoEnviado_ = 0;
        invertidoEnviado_ = false;
        qrcode_ = config_.qrcode;
        inicioDoTrabalho();
        return;
    case PosTag::AlinhaEsquerda: out_ += cmd({ESC, 'a', 0}); return;
    case PosTag::AlinhaCentro: out_ += cmd({ESC, 'a', 1}); return;
    case PosTag::AlinhaDireita: out_ += cmd({ESC, 'a', 2}); return;
    case PosTag::NegritoLiga: fonte_.negrito = true; break;
    case PosTag::NegritoDesliga: fonte_.negrito = false; break;
    case PosTag::ExpandidoLiga: fonte_.expandido = true; break;
    case PosTag::ExpandidoDesliga: fonte_.expandido = false; break;
    case PosTag::CondensadoLiga: fonte_.condensado = true; break;
    case PosTag::CondensadoDesliga: fonte_.condensado = false; break;
    case PosTag::AltoLiga: fonte_.alto = true; break;
    case PosTag::AltoDesliga: fonte_.alto = false; break;
    case PosTag::SublinhadoLiga: fonte_.sublinhado = true; break;
    case PosTag::SublinhadoDesliga: fonte_.sublinhado = false; break;
    case PosTag::InvertidoLiga: fonte_.invertido = true; break;
    case PosTag::InvertidoDesliga: fonte_.invertido = false; break;
    case PosTag::FonteNormal: fonte_ = {}; break;
    case PosTag::FonteA: fonte_.fonteB = false; break;
    case PosTag::FonteB: fonte_.fonteB = true; break;
    case PosTag::ItalicoLiga:
    case PosTag::ItalicoDesliga: return;
    case PosTag::LinhaSimples: regra('-'); return;
    case PosTag::LinhaDupla: regra('='); return;
    case PosTag::PularLinhas: avanco(); return;
    case PosTag::CorteParcial: corte(false); return;
    case PosTag::CorteTotal: corte(true); return;
    case PosTag::Logo: logo(); return;
    // Page mode starts with printing from left to right; the form feed of the closing tag prints
    // the page and returns to standard mode.
    case PosTag::ModoPaginaInicio: out_ += cmd({ESC, 'L', ESC, 'T', 0}); return;
    case PosTag::ModoPaginaFim: out_ += FF; return;
    case PosTag::ModoPaginaRegiao: regiaoModoPagina(t.conteudo); return;
    case PosTag::QRCode: qrcode(t.conteudo); return;
    // Text that is no number gives 0, which qrcode() later turns into model 2, here and likewise
    // module size 4 or the lowest error level below.
    case PosTag::QRCodeTipo: qrcode_.Tipo = t.conteudo.trimmed().toInt(); return;
    case PosTag::QRCodeLargura: qrcode_.LarguraModulo = t.conteudo.trimmed().toInt(); return;
    case PosTag::QRCodeErro: qrcode_.ErrorLevel = t.conteudo.trimmed().toInt(); return;
    // Every tag without a case of its own ends up here, so a new one is printed as a bar code or
    // as its bare content.
    default: barras(t.tag, t.conteudo); return;
    }
    fonteMudou();
}

void EscPosCodificador::fonteMudou()
{
    // ESC ! sets all these attributes in one byte, so the whole mask is rebuilt: bold and expanded
    // give 0x08 + 0x20 = 0x28. Condensed and font B share a bit, and the small font lasts until
    // both are off.
    const int modo = ((fonte_.condensado || fonte_.fonteB) ? 0x01 : 0) | (fonte_.negrito ? 0x08 : 0) |
                     (fonte_.alto ? 0x10 : 0) | (fonte_.expandido ? 0x20 : 0) | (fonte_.sublinhado ? 0x80 : 0);
    if (modo != modoEnviado_) {
        out_ += cmd({ESC, '!', char(modo)});
        modoEnviado_ = modo;
    }
    // Inverted print has no bit in that byte and needs its own command and its own memory.
    if (fonte_.invertido != invertidoEnviado_) {
        out_ += cmd({GS, 'B', char(fonte_.invertido ? 1 : 0)});
        invertidoEnviado_ = fonte_.invertido;
    }
}

int EscPosCodificador::colunasDaFonte() const
{
    const bool pequena = fonte_.condensado || fonte_.fonteB;
    if (!fonte_.expandido)
        return pequena ? config_.colunasCondensada : config_.colunasNormal;
    // Expanded letters are twice as wide, so 64 small columns leave 32.
    return pequena ? config_.colunasCondensada / 2 : config_.colunasExpandida;
}

void EscPosCodificador::regra(char c) { out_ += QByteArray(std::max(colunasDaFonte(), 0), c); }

void EscPosCodificador::avanco()
{
    if (config_.linhasEntreCupons > 0)
        out_ += cmd({ESC, 'd', byte(config_.linhasEntreCupons)});
}

void EscPosCodificador::corte(bool total)
{
    // The paper is fed first so that the last lines pass the cutter, and it is fed even when
    // cutting is switched off.
    avanco();
    if (config_.cortaPapel)
        out_ += cmd({GS, 'V', char(total ? 0 : 1)});
}

void EscPosCodificador::logo()
{
    const PosConfigLogo& l = config_.logo;
    if (l.IgnorarLogo)
        return;
    // Zero or less means not configured and takes the default; larger values are held to 255.
    auto ou = [](int v, int padrao) { return char(v > 0 ? std::clamp(v, 0, 255) : padrao); };
    // The 6 counts the bytes after it: 48, 69, the two key codes and the two scales. It must
    // change if a parameter is added.
    out_ += cmd({GS, '(', 'L', 6, 0, 48, 69});
    out_ += ou(l.KeyCode1, 32);
    out_ += ou(l.KeyCode2, 32);
    out_ += ou(l.FatorX, 1);
    out_ += ou(l.FatorY, 1);
}

void EscPosCodificador::regiaoModoPagina(const QString& conteudo)
{
    const QStringList partes = conteudo.split(QLatin1Char(','));
    QList<int> valores;
    for (const QString& p : partes) {
        bool ok = false;
        const int v = p.trimmed().toInt(&ok);
        if (!ok || v < 0 || v > 0xFFFF)
            break;
        valores << v;
    }
    // A bad number stops the loop and leaves too few values; counting the parts as well refuses
    // "1,2,3,4,x", whose first four are good.
    if (partes.size() != 4 || valores.size() != 4)
        throw EPosPrinterErro(QStringLiteral("Região do modo página inválida: \"%1\"").arg(conteudo));
    out_ += cmd({ESC, 'W'});
    for (int v : valores)
        doisBytes(out_, v);
    // Puts the vertical and then the horizontal position at the start of the new region.
    out_ += cmd({GS, '$', 0, 0, ESC, '$', 0, 0});
}

void EscPosCodificador::barras(PosTag tag, const QString& codigo)
{
    const int m = codigoDeBarras(tag);
    if (m == 0) {
        texto(codigo);
        return;
    }
    const PosConfigBarras& b = config_.barras;
    out_ += cmd({GS, 'H', char(b.MostrarCodigo ? 2 : 0)});
    // A height or width of zero or less is not sent, so the printer keeps the one it has.
    if (b.Altura > 0)
        out_ += cmd({GS, 'h', byte(b.Altura)});
    if (b.LarguraLinha > 0)
        out_ += cmd({GS, 'w', byte(b.LarguraLinha)});
    QByteArray dados = tag == PosTag::BarrasCode128C ? dadosCode128C(codigo)
                       : tag == PosTag::BarrasCode128 ? dadosCode128(codigo)
                                                       : converterTexto(codigo, PosPaginaCodigo::pcNone);
    // The length travels in one byte, so the data is cut before its size is written and the two
    // agree.
    dados.truncate(255);
    out_ += cmd({GS, 'k', char(m), char(dados.size())});
    out_ += dados;
}

void EscPosCodificador::qrcode(const QString& conteudo)
{
    // Model, module size and error level must reach the printer before the symbol is printed.
    // Out-of-range values are held in bounds: level 5 becomes 3 and is sent as 51.
    const int modelo = qrcode_.Tipo == 1 ? 49 : 50;
    const int modulo = qrcode_.LarguraModulo > 0 ? std::clamp(qrcode_.LarguraModulo, 1, 16) : 4;
    const int erro = 48 + std::clamp(qrcode_.ErrorLevel, 0, 3);
    const QByteArray dados = conteudo.toUtf8();
    out_ += cmd({GS, '(', 'k', 4, 0, 49, 65, char(modelo), 0});
    out_ += cmd({GS, '(', 'k', 3, 0, 49, 67, char(modulo)});
    out_ += cmd({GS, '(', 'k', 3, 0, 49, 69, char(erro)});
    out_ += cmd({GS, '(', 'k'});
    // The length also counts the three bytes 49, 80, 48 before the data: 300 bytes give 303, sent
    // as 2F 01.
    doisBytes(out_, int(dados.size()) + 3);
    out_ += cmd({49, 80, 48});
    out_ += dados;
    // The data was only stored until now; this command prints it.
    out_ += cmd({GS, '(', 'k', 3, 0, 49, 81, 48});
}

}  // namespace qvx::escpos
