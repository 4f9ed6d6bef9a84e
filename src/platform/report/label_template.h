#pragma once
// Product label templates: small XML files beside the program that the user may edit or
// replace (the format is described in docs/printers-and-kitchen.md). A template gives the
// sheet, the size and columns of one label, and what each label shows; "{Campo}" in a text
// stands for a field of the label's record.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/report/barcode_element.h"
#include "platform/report/document.h"
#include "platform/report/text_element.h"

namespace qvx::report {

struct LabelItem {
    enum class Kind { Text, Barcode, QrCode, Line, Frame };
    Kind kind = Kind::Text;
    int sourceLine = 0;
    QRectF rect;  // mm within the label
    QLineF line;  // for lines
    QString content;
    // Text
    QFont font;
    QColor color = Qt::black;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    Fit fit = Fit::None;
    double minimumPoints = 4;
    double rotation = 0;
    // Barcode
    Symbology symbology = Symbology::Ean13;
    bool showText = true;
    // Line and frame
    double penWidth = 0.2;
};

struct LabelTemplate {
    QString source;  // file name, for messages
    double pageWidth = 0, pageHeight = 0;
    Margins margins{0, 0, 0, 0};
    double labelWidth = 0, labelHeight = 0;
    int columns = 1;
    double columnGap = 0;  // between two labels of a row
    double rowGap = 0;     // below each row of labels
    std::vector<LabelItem> items;

    // The field names used by the texts and codes, in order of first use.
    QStringList fields() const;
};

using LabelRecord = QHash<QString, QString>;

// Throws ReportError with a Portuguese message naming the file and the line at fault.
LabelTemplate readLabelTemplate(const QString& fileName);
LabelTemplate parseLabelTemplate(const QByteArray& content, const QString& sourceName);

// One label per record, filling the columns of a row, then the rows of a sheet, then new
// sheets. Throws ReportError when the template uses a field that the records lack.
Document labelDocument(const LabelTemplate& labelTemplate, std::vector<LabelRecord> records);

}  // namespace qvx::report
