/*
 * Reads label templates from XML and builds a printable document from a template and a list of
 * records. The parser walks the file once, turning elements into label items and stopping at the
 * first error with a message naming the template. The document then gets one detail band whose
 * rows hold as many labels side by side as the template has columns. Field placeholders stay in
 * the items' content and are replaced only when a label is drawn, from the record that its row and
 * column select.
 */
#include "platform/report/label_template.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <memory>

#include "platform/report/report_error.h"
#include "platform/report/report_fonts.h"

namespace qvx::report {
namespace {

const QRegularExpression& fieldPattern()
{
    // Built once and shared. A field is a pair of braces with at least one character and no other
    // brace between them, so {} stays plain text.
    static const QRegularExpression pattern(QStringLiteral("\\{([^{}]+)\\}"));
    return pattern;
}

// Copies the text between matches and puts the record's value in place of each field: "Cod. {
// Codigo }" with Codigo 123 gives "Cod. 123". Values are not searched again, so braces inside a
// value print as they are.
QString fillFields(const QString& text, const LabelRecord& record)
{
    QString result;
    qsizetype last = 0;
    for (auto it = fieldPattern().globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        result += text.mid(last, match.capturedStart() - last);
        result += record.value(match.captured(1).trimmed());
        last = match.capturedEnd();
    }
    return result + text.mid(last);
}

// All methods share one forward-only reader. Attributes belong to the start tag it stands on, so
// they must be read before the element's content. Each read method must also consume its element
// up to the end tag, through content() or skipContent(); otherwise the next nextElement() would
// meet that end tag and run() would stop as if the root had closed.
class Parser {
public:
    Parser(const QByteArray& content, QString source) : xml_(content), source_(std::move(source)) {}

    LabelTemplate run()
    {
        LabelTemplate result;
        result.source = source_;
        if (!nextElement())
            fail(QStringLiteral("o arquivo não tem o elemento <etiqueta>."));
        if (xml_.name() != QLatin1String("etiqueta"))
            fail(QStringLiteral("o elemento principal deve ser <etiqueta>, não <%1>.").arg(xml_.name()));
        // A missing or blank version is accepted like version 1.
        const QString version = xml_.attributes().value(QLatin1String("versao")).toString().trimmed();
        if (!version.isEmpty() && version != QLatin1String("1"))
            fail(QStringLiteral("versão \"%1\" do modelo não suportada (use versao=\"1\").").arg(version));
        // The page and label elements are required but may come in any position, even after the
        // items. If one is repeated, the last replaces the earlier values.
        bool page = false, label = false;
        while (nextElement()) {
            const QString name = xml_.name().toString();
            if (name == QLatin1String("pagina")) {
                readPage(result);
                page = true;
            } else if (name == QLatin1String("rotulo")) {
                readLabel(result);
                label = true;
            } else if (name == QLatin1String("texto")) {
                result.items.push_back(readText());
            } else if (name == QLatin1String("codigo-barras")) {
                result.items.push_back(readBarcode());
            } else if (name == QLatin1String("qrcode")) {
                result.items.push_back(readQrCode());
            } else if (name == QLatin1String("linha")) {
                result.items.push_back(readLine());
            } else if (name == QLatin1String("moldura")) {
                result.items.push_back(readFrame());
            } else {
                fail(QStringLiteral("elemento <%1> desconhecido.").arg(name));
            }
        }
        if (!page)
            fail(QStringLiteral("falta o elemento <pagina>."));
        if (!label)
            fail(QStringLiteral("falta o elemento <rotulo>."));
        // Waits until the end because it needs both page and label sizes, whichever came first.
        checkFits(result);
        return result;
    }

private:
    // The line reported is where the reader stands at the time of the call. Being noreturn, it
    // lets functions that return a value end in a call to it.
    [[noreturn]] void fail(const QString& what) const
    {
        throw ReportError(QStringLiteral("Modelo de etiqueta \"%1\" inválido, linha %2: %3")
                              .arg(source_)
                              .arg(xml_.lineNumber())
                              .arg(what));
    }

    // The next start element among the children of the current one; false at its end.
    bool nextElement()
    {
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::StartElement: return true;
            case QXmlStreamReader::EndElement: return false;
            // Refusing the DTD means a template cannot define entities of its own.
            case QXmlStreamReader::DTD: fail(QStringLiteral("o modelo não pode declarar DTD nem entidades."));
            case QXmlStreamReader::Characters:
                // Indentation between elements is let through; any other loose text is an error.
                // Comments fall to the default case and are skipped.
                if (!xml_.isWhitespace())
                    fail(QStringLiteral("texto \"%1\" fora de um elemento.").arg(xml_.text().trimmed()));
                break;
            default: break;
            }
        }
        // Tested before the general error, since a truncated file also sets hasError() and
        // deserves the clearer message.
        if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            fail(QStringLiteral("o arquivo termina antes de fechar todos os elementos."));
        if (xml_.hasError())
            fail(QStringLiteral("o XML está malformado (%1, coluna %2).").arg(xml_.errorString()).arg(xml_.columnNumber()));
        return false;
    }

    // A missing attribute and a blank one both come back empty, so callers treat them alike.
    QString attribute(const char* name) const { return xml_.attributes().value(QLatin1String(name)).toString().trimmed(); }

    // Without a fallback the attribute is mandatory. The fallback is returned as it is, not
    // compared with the minimum.
    double number(const char* name, std::optional<double> fallback, double minimum = 0) const
    {
        const QString text = attribute(name);
        if (text.isEmpty()) {
            if (!fallback)
                fail(QStringLiteral("o atributo \"%1\" é obrigatório em <%2>.").arg(QLatin1String(name), xml_.name()));
            return *fallback;
        }
        bool ok = false;
        // Both decimal marks work: "2,5" and "2.5" give 2.5. Thousands separators do not, as
        // "1.234,5" turns into "1.234.5" and fails to convert.
        const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || value < minimum)
            fail(QStringLiteral("valor \"%1\" inválido no atributo \"%2\" de <%3> (use um número%4).")
                     .arg(text, QLatin1String(name), xml_.name(),
                          minimum == 0 ? QStringLiteral(" a partir de zero")
                                       : QStringLiteral(" a partir de %1").arg(minimum)));
        return value;
    }

    double positive(const char* name, std::optional<double> fallback = std::nullopt) const
    {
        const double value = number(name, fallback, 0);
        // number() lets zero through, so it is refused here; a fallback passes through the same
        // test.
        if (value <= 0)
            fail(QStringLiteral("o atributo \"%1\" de <%2> deve ser maior que zero.").arg(QLatin1String(name), xml_.name()));
        return value;
    }

    bool flag(const char* name, bool fallback) const
    {
        // Lowercased first, so "Sim" and "NÃO" are understood.
        const QString text = attribute(name).toLower();
        if (text.isEmpty())
            return fallback;
        if (text == QLatin1String("sim"))
            return true;
        if (text == QLatin1String("nao") || text == QStringLiteral("não"))
            return false;
        fail(QStringLiteral("valor \"%1\" inválido no atributo \"%2\" de <%3> (use sim ou não).")
                 .arg(text, QLatin1String(name), xml_.name()));
    }

    // Maps an attribute's word to a value. The text is lowercased before comparing, so option
    // names must be given in lower case; an unknown word fails with the options listed in their
    // given order.
    template <class T>
    T choice(const char* name, const std::vector<std::pair<const char*, T>>& options, T fallback) const
    {
        const QString text = attribute(name).toLower();
        if (text.isEmpty())
            return fallback;
        QStringList names;
        for (const auto& [option, value] : options) {
            if (text == QString::fromUtf8(option))
                return value;
            names << QString::fromUtf8(option);
        }
        fail(QStringLiteral("valor \"%1\" inválido no atributo \"%2\" de <%3> (use %4).")
                 .arg(text, QLatin1String(name), xml_.name(), names.join(QStringLiteral(", "))));
    }

    QRectF box() const { return QRectF(number("x", 0), number("y", 0), positive("largura"), positive("altura")); }

    QString content()
    {
        // The name is taken first because reading the text moves the reader on to the end tag.
        const QString name = xml_.name().toString();
        const QString text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError())
            fail(QStringLiteral("<%1> deve conter apenas texto.").arg(name));
        return text.trimmed();
    }

    // For elements that carry attributes alone: a child element is an error here, loose text is
    // one inside nextElement(), and otherwise the end tag is consumed.
    void skipContent()
    {
        if (nextElement())
            fail(QStringLiteral("elemento <%1> inesperado aqui.").arg(xml_.name()));
    }

    void readPage(LabelTemplate& t)
    {
        t.pageWidth = positive("largura");
        t.pageHeight = positive("altura");
        t.margins = Margins{number("margem-esquerda", 0), number("margem-superior", 0), number("margem-direita", 0),
                            number("margem-inferior", 0)};
        skipContent();
    }

    void readLabel(LabelTemplate& t)
    {
        t.labelWidth = positive("largura");
        t.labelHeight = positive("altura");
        // Read as a decimal so that "2,5" is refused instead of being cut to 2; positive() has
        // already excluded 0.
        const double columns = positive("colunas", 1);
        if (columns != std::floor(columns) || columns > 50)
            fail(QStringLiteral("o atributo \"colunas\" de <rotulo> deve ser um número inteiro de 1 a 50."));
        t.columns = int(columns);
        t.columnGap = number("espaco-colunas", 0);
        t.rowGap = number("espaco-linhas", 0);
        skipContent();
    }

    // Call this before content(), so that the line kept is that of the start tag.
    LabelItem item(LabelItem::Kind kind) const
    {
        LabelItem i;
        i.kind = kind;
        i.sourceLine = int(xml_.lineNumber());
        return i;
    }

    LabelItem readText()
    {
        LabelItem i = item(LabelItem::Kind::Text);
        i.rect = box();
        const QString family = attribute("fonte");
        i.font = report::font(family.isEmpty() ? kSans : family, positive("tamanho", 8), flag("negrito", false),
                              flag("italico", false));
        const QString color = attribute("cor");
        if (!color.isEmpty()) {
            // A blank colour leaves the item's default in place.
            i.color = QColor(color);
            if (!i.color.isValid())
                fail(QStringLiteral("cor \"%1\" inválida (use #RRGGBB).").arg(color));
        }
        const Qt::Alignment horizontal = choice<Qt::Alignment>(
            "alinhamento", {{"esquerda", Qt::AlignLeft}, {"centro", Qt::AlignHCenter}, {"direita", Qt::AlignRight}},
            Qt::AlignLeft);
        const Qt::Alignment vertical = choice<Qt::Alignment>(
            "vertical", {{"topo", Qt::AlignTop}, {"meio", Qt::AlignVCenter}, {"base", Qt::AlignBottom}}, Qt::AlignVCenter);
        i.align = horizontal | vertical;
        i.wrap = flag("quebra", false);
        i.fit = choice<Fit>("ajuste", {{"nenhum", Fit::None}, {"reduzir", Fit::Shrink}, {"preencher", Fit::Fill}}, Fit::None);
        // Takes effect only with the shrink or fill choice above; addItem() ignores it otherwise.
        i.minimumPoints = positive("tamanho-minimo", 4);
        // The lower bound of -360 admits negative angles, so -90 is valid.
        i.rotation = number("rotacao", 0, -360);
        // Comes last, since it moves the reader off the start tag and its attributes.
        i.content = content();
        return i;
    }

    LabelItem readBarcode()
    {
        LabelItem i = item(LabelItem::Kind::Barcode);
        i.rect = box();
        i.symbology = choice<Symbology>("tipo", {{"ean13", Symbology::Ean13}, {"code128", Symbology::Code128}},
                                        Symbology::Ean13);
        i.showText = flag("legenda", true);
        i.font = report::font(kSans, positive("tamanho", 7));
        i.content = content();
        // Catches content that is empty in the template itself. A field that turns out empty in
        // some record is not noticed here.
        if (i.content.isEmpty())
            fail(QStringLiteral("<codigo-barras> sem conteúdo (por exemplo {Codigo})."));
        return i;
    }

    LabelItem readQrCode()
    {
        LabelItem i = item(LabelItem::Kind::QrCode);
        i.rect = box();
        i.content = content();
        if (i.content.isEmpty())
            fail(QStringLiteral("<qrcode> sem conteúdo."));
        return i;
    }

    LabelItem readLine()
    {
        LabelItem i = item(LabelItem::Kind::Line);
        // None of the four coordinates has a default: a line missing one is rejected.
        i.line = QLineF(number("x1", std::nullopt), number("y1", std::nullopt), number("x2", std::nullopt),
                        number("y2", std::nullopt));
        i.penWidth = positive("espessura", 0.2);
        skipContent();
        return i;
    }

    LabelItem readFrame()
    {
        LabelItem i = item(LabelItem::Kind::Frame);
        i.rect = box();
        i.penWidth = positive("espessura", 0.2);
        skipContent();
        return i;
    }

    // Three columns of 60 mm with 3 mm gaps take 3·60 + 2·3 = 186 mm, which fits a 210 mm page
    // with 10 mm side margins (190 mm). The errors are thrown directly, without fail(), because no
    // single line of the file is to blame.
    void checkFits(const LabelTemplate& t) const
    {
        constexpr double tolerance = 0.01;
        const double width = t.columns * t.labelWidth + (t.columns - 1) * t.columnGap;
        const double room = t.pageWidth - t.margins.left - t.margins.right;
        if (width > room + tolerance)
            throw ReportError(QStringLiteral("Modelo de etiqueta \"%1\" inválido: %2 coluna(s) de rótulos ocupam "
                                             "%3 mm e a página tem %4 mm entre as margens.")
                                  .arg(source_)
                                  .arg(t.columns)
                                  .arg(width)
                                  .arg(room));
        const double height = t.pageHeight - t.margins.top - t.margins.bottom;
        if (t.labelHeight > height + tolerance)
            throw ReportError(QStringLiteral("Modelo de etiqueta \"%1\" inválido: o rótulo tem %2 mm de altura e a "
                                             "página tem %3 mm entre as margens.")
                                  .arg(source_)
                                  .arg(t.labelHeight)
                                  .arg(height));
    }

    QXmlStreamReader xml_;
    QString source_;
};

// Adds one template item to the band for one column: the offset shifts it to that column, and the
// condition hides it where no record is left.
void addItem(Band& band, const LabelItem& item, QPointF offset, const TextSource& text, const Condition& present)
{
    using Kind = LabelItem::Kind;
    switch (item.kind) {
    case Kind::Text: {
        TextElement& e = band.text(item.rect.translated(offset), text)
                             .font(item.font)
                             .color(item.color)
                             .align(item.align)
                             .wrap(item.wrap)
                             .rotate(item.rotation)
                             .visibleWhen(present);
        // Without either choice the text keeps the template's size.
        if (item.fit == Fit::Shrink)
            e.shrinkToFit(item.minimumPoints);
        else if (item.fit == Fit::Fill)
            e.fillBox(item.minimumPoints);
        break;
    }
    case Kind::Barcode:
        band.barcode(item.rect.translated(offset), item.symbology, text).showText(item.showText, item.font).visibleWhen(present);
        break;
    case Kind::QrCode: band.qrCode(item.rect.translated(offset), text).visibleWhen(present); break;
    case Kind::Line: band.line(item.line.translated(offset)).width(item.penWidth).visibleWhen(present); break;
    case Kind::Frame: band.frame(item.rect.translated(offset)).border(item.penWidth).visibleWhen(present); break;
    }
}

}  // namespace

// Names come in order of first appearance, without repeats: "{Nome} {Codigo} {Nome}" gives Nome,
// Codigo.
QStringList LabelTemplate::fields() const
{
    QStringList names;
    for (const LabelItem& item : items)
        for (auto it = fieldPattern().globalMatch(item.content); it.hasNext();) {
            const QString name = it.next().captured(1).trimmed();
            if (!names.contains(name))
                names << name;
        }
    return names;
}

LabelTemplate readLabelTemplate(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists())
        throw ReportError(QStringLiteral("Modelo de etiqueta \"%1\" não encontrado.").arg(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Não foi possível ler o modelo de etiqueta \"%1\": %2").arg(fileName, file.errorString()));
    return parseLabelTemplate(file.readAll(), fileName);
}

LabelTemplate parseLabelTemplate(const QByteArray& content, const QString& sourceName)
{
    return Parser(content, sourceName).run();
}

Document labelDocument(const LabelTemplate& t, std::vector<LabelRecord> records)
{
    // Only the first record's keys are checked, so all records are expected to carry the same
    // fields. With no records the check is skipped and the band gets zero rows.
    if (!records.empty()) {
        for (const QString& field : t.fields()) {
            if (!records.front().contains(field)) {
                QStringList known = records.front().keys();
                known.sort();
                throw ReportError(QStringLiteral("O modelo de etiqueta \"%1\" usa o campo {%2}, que não existe "
                                                 "(campos disponíveis: %3).")
                                      .arg(t.source, field, known.join(QStringLiteral(", "))));
            }
        }
    }
    Document document(PageFormat::custom(t.pageWidth, t.pageHeight).setMargins(t.margins));
    // Shared ownership, because the callbacks below stay in the returned document and run after
    // this function has ended.
    const auto data = std::make_shared<const std::vector<LabelRecord>>(std::move(records));
    const int columns = t.columns;
    // Rounds up: 7 records in 3 columns need (7 + 2) / 3 = 3 rows.
    const int rows = (int(data->size()) + columns - 1) / columns;
    // The row gap is part of the band's height and falls below the labels.
    DetailBand& band = document.addDetail(t.labelHeight + t.rowGap, rows);
    for (int column = 0; column < columns; ++column) {
        // With labels 60 mm wide and 3 mm gaps, the columns start at 0, 63 and 126.
        const QPointF offset(column * (t.labelWidth + t.columnGap), 0);
        // Labels run across, then down: row 1, column 2 of three columns is record 5.
        const auto index = [columns, column](const Context& c) { return size_t(c.row * columns + column); };
        // Blanks the unused places of the last row: with 7 records in 3 columns, indexes 7 and 8
        // show nothing, frames and lines included.
        const Condition present = [data, index](const Context& c) { return index(c) < data->size(); };
        for (const LabelItem& item : t.items) {
            // The content is copied, as the template may be gone when the document is drawn. The
            // record lookup has no bounds check and relies on the condition above having held.
            const TextSource text = [data, index, content = item.content](const Context& c) {
                return fillFields(content, (*data)[index(c)]);
            };
            addItem(band, item, offset, text, present);
        }
    }
    return document;
}

}  // namespace qvx::report
