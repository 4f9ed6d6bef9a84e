#pragma once
// TfrmBuscaRegistro: the record picker any screen opens to let the user choose one row of
// a query. The statement is the caller's select, its fixed condition, the search
// condition, the sort and a cap of 1 000 rows. "Confirma" (also a double click or Enter on
// a row) returns the value of one column of the current row in valor_retorno with Tag 1;
// "Cancelar" and Escape leave Tag 0. Whether a text search finds the term anywhere or
// only at the start ("Busca por termo parcial") is remembered on this terminal
// (PRE_CKTERMOPARCIALBUSCA) when a row is confirmed.

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVariant>

#include "shell/db/params.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qvx {

class GradeModel;
class TeclasConsulta;
class TecladoTouch;

inline const QString kChaveTermoParcialBusca = QStringLiteral("PRE_CKTERMOPARCIALBUSCA");

class TfrmBuscaRegistro : public QDialog {
    Q_OBJECT
public:
    // CreateForm: `order_by` is the initial sort column (empty for the first column);
    // `filtro_params` holds the values of the named parameters of `filtro_where`.
    TfrmBuscaRegistro(QWidget* sender, const QString& sql_consulta, const QList<int>& campos_visiveis_grid,
                      const QStringList& descricao_campos, int indice_campo_retorno, int indice_padrao_filtro,
                      const QString& filtro_where, int largura_janela = 0, int altura_janela = 0,
                      bool modo_touch = false, const QString& order_by = {}, const db::Params& filtro_params = {});

    QLineEdit* edBusca = nullptr;
    QComboBox* cbCampoFiltro = nullptr;
    QCheckBox* ckTermoParcialBusca = nullptr;
    QPushButton* btPesquisar = nullptr;
    QTableView* cxGrid1 = nullptr;
    GradeModel* dsConsulta = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;
    QGroupBox* grTecladoTouch = nullptr;
    TecladoTouch* kbTeclado = nullptr;

    QVariant valor_retorno;
    // 1 when a row was confirmed, 0 otherwise.
    int Tag() const { return result() == QDialog::Accepted ? 1 : 0; }

    void Pesquisar();
    void Confirma();

    QString sqlAtual() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void abreConsulta(const QString& condicao, const db::Params& params, const QString& ordem);
    void centraTeclado();

    QString sqlConsulta_;
    QList<int> camposVisiveis_;
    QStringList descricoes_;
    int indiceCampoRetorno_;
    QString filtroWhere_;
    db::Params filtroParams_;
    bool modoTouch_;
    TeclasConsulta* teclas_ = nullptr;
};

}  // namespace qvx
