#include "sales/caixa/campo_valor.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

#include "shell/widgets/campo_numero.h"

namespace qvx::caixa {
namespace {

// A click puts the cursor where the mouse is; the cash forms want the whole amount selected.
class SelecionaValorAoClicar : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            if (auto* campo = qobject_cast<CampoNumero*>(watched->parent()))
                QTimer::singleShot(0, campo, [campo] { campo->selectAll(); });
        return false;
    }
};

}  // namespace

CampoNumero* CriaCampoValor(const char* nome, QWidget* parent)
{
    auto* campo = new CampoNumero(nome, 2, parent);
    campo->lineEdit()->installEventFilter(new SelecionaValorAoClicar(campo));
    return campo;
}

RegraNumero RegraContagem(const QString& forma)
{
    return RegraNumero(forma, 2).coluna(QStringLiteral("caixa"), QStringLiteral("valor_informado_dinheiro"));
}

}  // namespace qvx::caixa
