/*
 * Maps the destination's fields to source columns once, then rebuilds the destination's rows
 * through that map, one copied row for one source row.
 */
#include "shell/exportacao/copia_client_dataset.h"

namespace qvx {

void CopiaClientDataSet(const MemTable& origem, MemTable& destino)
{
    QList<int> colunaNaOrigem;
    for (const QString& campo : destino.fields)
    {
        int coluna = -1;
        // The first match wins: fields "A, B" against a source with "b, c" map to -1 and 0.
        for (int i = 0; i < origem.fields.size() && coluna < 0; ++i)
            if (origem.fields[i].compare(campo, Qt::CaseInsensitive) == 0)
                coluna = i;
        colunaNaOrigem << coluna;
    }
    destino.rows.clear();
    for (const QVariantList& linha : origem.rows) {
        QVariantList copia;
        for (const int coluna : colunaNaOrigem)
            copia << (coluna >= 0 ? linha.value(coluna) : QVariant());
        destino.rows << copia;
    }
}

}  // namespace qvx
