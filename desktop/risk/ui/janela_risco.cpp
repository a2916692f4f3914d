/*
 * Builds the pieces that risk windows have in common: the window's look, the labelled contact
 * boxes and the filling of name combos. The box builder hands back pointers and a grid that the
 * caller still has to place in its own layout. The combo filler gathers all rows before it touches
 * the list, since events are served during the read and the user may be using the combo.
 */
#include "janela_risco.h"

#include "banco.h"
#include "menu.h"
#include "valores_sql.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QWidget>

namespace quelvar {

void preparaJanelaRisco(QWidget* janela, const QString& legenda) {
    janela->setWindowTitle(legenda);
    // CustomizeWindowHint drops the default decorations, so the title and close button are named
    // again. Flags set later by the caller replace this whole set.
    janela->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    janela->setAutoFillBackground(true);
    QPalette p = janela->palette();
    p.setColor(QPalette::Window, Qt::white);
    janela->setPalette(p);
}

QLabel* rotuloRisco(QWidget* pai, const char* texto) { return new QLabel(QString::fromUtf8(texto), pai); }

CaixasContato criaCaixasContato(QWidget* pai, const LimitesContato& limites) {
    auto caixa = [pai](const char* nome, int maximo) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(QLatin1String(nome));
        // A limit of 0 leaves the box at Qt's default length; passing the 0 on would let nothing
        // be typed.
        if (maximo > 0) e->setMaxLength(maximo);
        return e;
    };
    CaixasContato c;
    c.txEndereco = caixa("txEndereco", 0);
    c.txCep = caixa("txCep", 0);
    c.txCidade = caixa("txCidade", 0);
    c.txUf = caixa("txUf", limites.uf);
    c.txBairro = caixa("txBairro", limites.bairro);
    c.txFone = caixa("txFone", 20);
    c.txFax = caixa("txFax", 20);
    c.txContato = caixa("txContato", limites.contato);
    c.txContatoFone = caixa("txContatoFone", 20);
    c.txObservacoes = new QPlainTextEdit(pai);
    c.txObservacoes->setObjectName(QStringLiteral("txObservacoes"));
    c.txObservacoes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    c.txObservacoes->setMaximumHeight(60);
    c.grade = new QGridLayout;
    // The order here is the order on screen, three label and box pairs to a row. "Contato" is n =
    // 7: row 7 / 3 = 2, label in column (7 % 3) * 2 = 2, box in column 3. The nine pairs fill rows
    // 0 to 2, which is why the observation sits in row 3.
    const std::pair<const char*, QWidget*> campos[] = {
        {"Endereço", c.txEndereco}, {"CEP", c.txCep},   {"Praça", c.txCidade},    {"UF", c.txUf},
        {"Bairro", c.txBairro},     {"Tel", c.txFone},  {"Fax", c.txFax},         {"Contato", c.txContato},
        {"Telefone 3", c.txContatoFone},
    };
    int n = 0;
    for (const auto& [legenda, w] : campos) {
        c.grade->addWidget(rotuloRisco(pai, legenda), n / 3, (n % 3) * 2);
        c.grade->addWidget(w, n / 3, (n % 3) * 2 + 1);
        ++n;
    }
    c.grade->addWidget(rotuloRisco(pai, "Observação"), 3, 0);
    c.grade->addWidget(c.txObservacoes, 3, 1, 1, 5);
    return c;
}

void preencheComboRisco(QComboBox* cb, LeNomesRisco ler) {
    QList<QStandardItem*> itens;
    auto item = [](const QString& texto, qint64 id) {
        auto* i = new QStandardItem(texto);
        i->setData(id64(id), Qt::UserRole);
        return i;
    };
    itens.append(item(QStringLiteral("Todos"), 0));
    try {
        ler([&](const QString& nome, qint64 id) { itens.append(item(nome, id)); },
            [] { QApplication::processEvents(); });
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    auto* modelo = qobject_cast<QStandardItemModel*>(cb->model());
    if (!modelo) {
        modelo = new QStandardItemModel(cb);
        cb->setModel(modelo);
    }
    // Read after the rows have arrived, so that text typed during the read is kept, and before
    // clear(), which can change it.
    const QString texto = cb->currentText();
    modelo->clear();
    // The model takes ownership of the items, so nothing here deletes them.
    modelo->appendColumn(itens);
    // Deselecting empties the edit text, so the typed text has to be put back after it.
    cb->setCurrentIndex(-1);
    cb->setEditText(texto);
}

}  // namespace quelvar
