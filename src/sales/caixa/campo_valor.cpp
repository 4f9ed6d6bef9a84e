#include "sales/caixa/campo_valor.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace qvx::caixa {
namespace {

class SelecionaAoClicar : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            if (auto* campo = qobject_cast<QDoubleSpinBox*>(watched->parent()))
                QTimer::singleShot(0, campo, [campo] { campo->selectAll(); });
        return false;
    }
};

}  // namespace

QDoubleSpinBox* CriaCampoValor(const char* nome, QWidget* parent)
{
    auto* campo = new QDoubleSpinBox(parent);
    campo->setObjectName(QLatin1String(nome));
    campo->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    campo->setDecimals(2);
    campo->setRange(0, 999999999.99);
    campo->setButtonSymbols(QAbstractSpinBox::NoButtons);
    campo->setAlignment(Qt::AlignRight);
    campo->findChild<QLineEdit*>()->installEventFilter(new SelecionaAoClicar(campo));
    return campo;
}

}  // namespace qvx::caixa
