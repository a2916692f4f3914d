#pragma once
// "Campos Adicionais": hands the checking window's list to the listing that fits its
// order (due date, client name or drawee name), with the states of title the list was
// filtered for. "Gerar Relatório" stays disabled while those listings are not installed.
#include <QWidget>

class QPushButton;
class QRadioButton;

namespace quelvar {

class frmChecagem;

// The listings' targets, each called with the title-state text.
inline constexpr const char* kRelatChecagemVencimento = "frmRelatorioHTML.checagem_titulos_vencimento";
inline constexpr const char* kRelatChecagemCliente = "frmRelatorioHTML.checagem_risco_cliente_detalhado";
inline constexpr const char* kRelatChecagemSacado = "frmRelatorioHTML.checagem_risco_sacado_detalhado";

class frmChecagemAux : public QWidget {
    Q_OBJECT
public:
    // Reads the checking window's order once, here. A window of its own that goes with
    // the checking window.
    explicit frmChecagemAux(frmChecagem& checagem);

    // " Títulos em aberto", " Títulos vencidos", " Títulos a Vencer" for the ticked boxes.
    QString textoEstados() const;
    void cmdPrint_Click();

    QRadioButton* Option1;
    QRadioButton* Option3;
    QRadioButton* Option5;
    QPushButton* cmdPrint;

private:
    const frmChecagem& checagem_;
};

}  // namespace quelvar
