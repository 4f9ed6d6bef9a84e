/*
 * Turns each page's primitives into a flat run of bytes and back. Appending a page writes, for
 * each primitive, its index in the variant and then its fields; at reads the index and rebuilds
 * the fields, so both sides have to agree on order and types, which the bytes do not record. Fonts
 * and pictures go into the store's tables and only their indices into the bytes, so an encoded
 * page can be read only beside the tables it was written with.
 */
#include "platform/report/page_store.h"

#include <cstring>
#include <type_traits>

#include "platform/report/overloaded.h"

namespace qvx::report {
namespace {

class Writer {
public:
    explicit Writer(QByteArray& out) : out_(out) {}

    // Copies the value's bytes as they lie in memory, so the argument's type decides how many are
    // written; the matching read must name a type of the same size and meaning.
    template <class T>
    void pod(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        out_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void rect(const QRectF& r)
    {
        pod(r.x());
        pod(r.y());
        pod(r.width());
        pod(r.height());
    }
    // The validity byte keeps an unset colour unset. A RectItem without a fill depends on it: rgba
    // alone would bring the invalid colour back as black and paint the box.
    void color(const QColor& c)
    {
        pod(quint8(c.isValid()));
        pod(quint32(c.rgba()));
    }
    // The length counts UTF-16 units and no terminator is written: "AB" takes 4 bytes for the
    // length and 4 for the text.
    void text(const QString& s)
    {
        pod(qint32(s.size()));
        out_.append(reinterpret_cast<const char*>(s.utf16()), s.size() * qsizetype(sizeof(char16_t)));
    }

private:
    QByteArray& out_;
};

class Reader {
public:
    explicit Reader(const QByteArray& in) : at_(in.constData()), end_(in.constData() + in.size()) {}

    bool atEnd() const { return at_ >= end_; }
    template <class T>
    T pod()
    {
        T value;
        // Values follow each other without padding, so at_ may not be aligned for T; memcpy does
        // not need it to be.
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    QRectF rect()
    {
        // Declarators are evaluated left to right; the same reads written as constructor arguments
        // would have no fixed order.
        const double x = pod<double>(), y = pod<double>(), w = pod<double>(), h = pod<double>();
        return QRectF(x, y, w, h);
    }
    QColor color()
    {
        const bool valid = pod<quint8>();
        const QRgb rgba = pod<quint32>();
        return valid ? QColor::fromRgba(rgba) : QColor();
    }
    QString text()
    {
        const qint32 n = pod<qint32>();
        QString s(reinterpret_cast<const QChar*>(at_), n);
        at_ += n * qsizetype(sizeof(char16_t));
        return s;
    }

private:
    const char* at_;
    const char* end_;
};

}  // namespace

quint16 PageStore::fontIndex(const QFont& font)
{
    // The newest font is tried first, so texts in the font added last match at the first step.
    // Entries keep their places, as encoded pages hold their indices.
    for (size_t i = fonts_.size(); i-- > 0;)
        if (fonts_[i] == font)
            return quint16(i);
    fonts_.push_back(font);
    return quint16(fonts_.size() - 1);
}

void PageStore::append(const Page& page)
{
    Encoded e;
    e.size = page.size;
    e.number = page.number;
    e.count = page.count;
    Writer w(e.drawing);
    for (const Primitive& primitive : page.items) {
        // The cases in at are numbered by this position in the variant. Reordering the
        // alternatives changes which case reads an item, and one added at the end would fall into
        // the default, which reads a MatrixItem.
        w.pod(quint8(primitive.index()));
        std::visit(Overloaded{
                       [&](const TextItem& t) {
                           w.rect(t.box);
                           w.pod(fontIndex(t.font));
                           w.color(t.color);
                           w.pod(qint32(t.align));
                           w.pod(t.rotation);
                           w.pod(qint32(t.lines.size()));
                           for (const QString& line : t.lines)
                               w.text(line);
                           w.pod(t.lineHeight);
                           // Bit 0 holds clip and bit 1 pageTokens; both set give 3.
                           w.pod(quint8(t.clip | (t.pageTokens << 1)));
                       },
                       [&](const ImageItem& i) {
                           w.rect(i.box);
                           // Each picture item gets its own entry, repeated or not; copies of one
                           // QImage share their pixels, so a repeated entry stays small.
                           images_.push_back(i.image);
                           w.pod(quint32(images_.size() - 1));
                           w.pod(quint8(i.keepAspect));
                           w.pod(qint32(i.align));
                           w.pod(i.opacity);
                       },
                       [&](const LineItem& l) {
                           w.pod(l.line.x1());
                           w.pod(l.line.y1());
                           w.pod(l.line.x2());
                           w.pod(l.line.y2());
                           w.pod(l.width);
                           w.color(l.color);
                           w.pod(qint32(l.style));
                       },
                       [&](const RectItem& r) {
                           w.rect(r.box);
                           w.pod(r.penWidth);
                           w.color(r.penColor);
                           w.color(r.fill);
                           w.pod(qint32(r.sides));
                       },
                       [&](const BarsItem& b) {
                           w.rect(b.box);
                           w.pod(qint32(b.widths.size()));
                           for (int width : b.widths)
                               w.pod(qint32(width));
                           w.pod(qint32(b.modules));
                       },
                       [&](const MatrixItem& m) {
                           w.rect(m.box);
                           w.pod(qint32(m.size));
                           w.pod(qint32(m.dark.size()));
                           for (bool dark : m.dark)
                               w.pod(quint8(dark));
                       },
                   },
                   primitive);
    }
    // Gives back the spare room left by the appends, as the block does not grow again.
    e.drawing.squeeze();
    pages_.push_back(std::move(e));
}

void PageStore::append(PageStore other)
{
    // Pages and tables move together, so the indices inside the bytes still fit.
    if (pages_.empty()) {
        *this = std::move(other);
        return;
    }
    // the other store's tables are its own: its pages are encoded again here
    for (int i = 0; i < other.size(); ++i)
        append(other.at(i));
}

Page PageStore::at(int index) const
{
    // An index out of range throws std::out_of_range, a negative one too, since it becomes a huge
    // size_t.
    const Encoded& e = pages_.at(size_t(index));
    Page page;
    page.size = e.size;
    page.number = e.number;
    page.count = e.count;
    Reader r(e.drawing);
    while (!r.atEnd()) {
        switch (r.pod<quint8>()) {
        case 0: {
            TextItem t;
            t.box = r.rect();
            t.font = fonts_.at(r.pod<quint16>());
            t.color = r.color();
            t.align = Qt::Alignment(r.pod<qint32>());
            t.rotation = r.pod<double>();
            const qint32 lines = r.pod<qint32>();
            t.lines.reserve(lines);
            for (qint32 l = 0; l < lines; ++l)
                t.lines << r.text();
            t.lineHeight = r.pod<double>();
            const quint8 flags = r.pod<quint8>();
            t.clip = flags & 1;
            t.pageTokens = flags & 2;
            page.items.push_back(std::move(t));
            break;
        }
        case 1: {
            ImageItem i;
            i.box = r.rect();
            i.image = images_.at(r.pod<quint32>());
            i.keepAspect = r.pod<quint8>();
            i.align = Qt::Alignment(r.pod<qint32>());
            i.opacity = r.pod<double>();
            page.items.push_back(std::move(i));
            break;
        }
        case 2: {
            LineItem l;
            const double x1 = r.pod<double>(), y1 = r.pod<double>(), x2 = r.pod<double>(), y2 = r.pod<double>();
            l.line = QLineF(x1, y1, x2, y2);
            l.width = r.pod<double>();
            l.color = r.color();
            l.style = Qt::PenStyle(r.pod<qint32>());
            page.items.push_back(l);
            break;
        }
        case 3: {
            RectItem rect;
            rect.box = r.rect();
            rect.penWidth = r.pod<double>();
            rect.penColor = r.color();
            rect.fill = r.color();
            rect.sides = r.pod<qint32>();
            page.items.push_back(rect);
            break;
        }
        case 4: {
            BarsItem b;
            b.box = r.rect();
            b.widths.resize(size_t(r.pod<qint32>()));
            for (int& width : b.widths)
                width = r.pod<qint32>();
            b.modules = r.pod<qint32>();
            page.items.push_back(std::move(b));
            break;
        }
        default: {
            MatrixItem m;
            m.box = r.rect();
            m.size = r.pod<qint32>();
            m.dark.resize(size_t(r.pod<qint32>()));
            for (size_t d = 0; d < m.dark.size(); ++d)
                m.dark[d] = r.pod<quint8>();
            page.items.push_back(std::move(m));
            break;
        }
        }
    }
    return page;
}

// Runs to the end of the store, so it has to be called before pages of another document are
// appended: with first 4 and 7 pages stored, indices 4 to 6 change. The count lies outside the
// encoded drawing and {paginas} is replaced only on painting, so nothing is encoded again.
void PageStore::setCount(int first, int count)
{
    for (size_t i = size_t(first); i < pages_.size(); ++i)
        pages_[i].count = count;
}

}  // namespace qvx::report
