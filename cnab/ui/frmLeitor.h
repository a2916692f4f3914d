#pragma once
// The file viewer: any text file's line by number, and the characters between two
// positions of it, to see what a layout position holds. No database.
#include "retorno.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace quelvar::cnab {

class frmLeitor : public QWidget {
    Q_OBJECT
public:
    frmLeitor();

    QPushButton* cmdAbrir;
    QLineEdit *txlinhas, *txLinha, *txValor, *txt_p1, *txt_p2, *txt_res;

    void AbreArquivo(const QString& caminho);
    void cmdAbrir_Click();
    void txLinha_KeyUp(int tecla);
    void txt_p2_KeyUp(int tecla);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    ArquivoRetorno arquivo_;
    bool carregado_ = false;
};

}  // namespace quelvar::cnab
