#pragma once
// TfrmLogAparelho, "Log Aparelho SAT": the log extracted from the SAT device, loaded from
// "logSAT.txt" in the program's folder when shown and scrolled to its end; "Copiar Tudo"
// puts all of it on the clipboard, "Sair" closes.

#include "shell/forms/frm_padrao.h"

class QPlainTextEdit;
class QPushButton;

namespace qvx::issuing {

class TfrmLogAparelho : public TfrmPadrao {
    Q_OBJECT
public:
    static inline const QString kArquivoLog = QStringLiteral("logSAT.txt");

    explicit TfrmLogAparelho(QWidget* parent = nullptr);

    QPlainTextEdit* mmoLog = nullptr;
    QPushButton* btnCopiarTudo = nullptr;
    QPushButton* btnSair = nullptr;

    void FormShow();
    void btnCopiarTudoClick();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace qvx::issuing
