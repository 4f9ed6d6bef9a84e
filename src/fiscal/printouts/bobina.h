#pragma once
// The roll of the receipt printouts (DANFCe, CF-e extract) as a column of title bands, each
// as tall as its text, on the width of the document's content.

#include <QColor>
#include <QFont>
#include <QString>
#include <algorithm>

#include "platform/report/document.h"
#include "platform/report/text_metrics.h"

namespace qvx {

// Screen pixels (96 dpi), in which the printouts' sizes are set, per millimetre.
inline constexpr double kPixelsPorMm = 3.7795275590551181103;
inline double mm(double pixels) { return pixels / kPixelsPorMm; }

class Bobina {
public:
    explicit Bobina(report::Document& doc) : doc_(doc), largura_(doc.contentWidth()) {}

    double largura() const { return largura_; }

    static double altura(const QString& texto, const QFont& f, double largura)
    {
        return std::max<qsizetype>(1, report::breakLines(texto, f, largura, true).size()) * report::lineHeight(f);
    }

    report::Band& linha(const QString& texto, const QFont& f, Qt::Alignment alinhamento = Qt::AlignHCenter,
                        const QColor& cor = Qt::black)
    {
        report::Band& faixa = doc_.addTitle(report::lineHeight(f));
        faixa.text(QRectF(0, 0, largura_, report::lineHeight(f)), texto)
            .font(f)
            .align(alinhamento | Qt::AlignTop)
            .color(cor)
            .grow();
        return faixa;
    }

    // A text at the left and another at the right of the same strip.
    void par(const QString& esquerda, const QString& direita, const QFont& f)
    {
        const double larguraDireita = report::textWidth(direita, f) + 0.5;
        const double larguraEsquerda = std::max(1.0, largura_ - larguraDireita - 0.5);
        report::Band& faixa = doc_.addTitle(altura(esquerda, f, larguraEsquerda));
        faixa.text(QRectF(0, 0, larguraEsquerda, report::lineHeight(f)), esquerda)
            .font(f)
            .align(Qt::AlignLeft | Qt::AlignTop)
            .grow();
        faixa.text(QRectF(largura_ - larguraDireita, 0, larguraDireita, report::lineHeight(f)), direita)
            .font(f)
            .align(Qt::AlignRight | Qt::AlignTop);
    }

    void regra()
    {
        report::Band& faixa = doc_.addTitle(1.2);
        faixa.rule(0.6).width(0.2);
    }

    void espaco(double milimetros) { doc_.addTitle(std::max(0.0, milimetros)); }

    report::Band& faixa(double altura) { return doc_.addTitle(altura); }

private:
    report::Document& doc_;
    double largura_;
};

}  // namespace qvx
