/*
 * Builds a form that shows and edits the check made on one title: who was contacted, a general
 * note and six yes/no marks. Carregachecagem remembers the title id in tag_ and copies the stored
 * record into the controls. Salvar gathers the controls into a new record, writes it under that id
 * and closes the window. Loading has to come first, because saving takes its title from tag_
 * alone.
 */
#include "frm_checagem.h"

#include "comportamento_janelas.h"
#include "banco.h"
#include "checagem_titulo.h"
#include "estado.h"
#include "janelas.h"
#include "menu.h"
#include "prompter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvar {

namespace {

// The limit also applies to text set by code, so a loaded value longer than maximo is cut to fit.
QLineEdit* novoTexto(QWidget* pai, const char* nome, int maximo) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setMaxLength(maximo);
    return e;
}

QCheckBox* novaMarca(QWidget* pai, const char* nome, const QString& texto) {
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(QLatin1String(nome));
    return c;
}

// A null nome leaves the label without an object name, as for lbDocto and lbValor. The minimum
// width keeps room in the grid while the label is empty.
QLabel* novoValor(QWidget* pai, const char* nome) {
    auto* l = new QLabel(pai);
    if (nome) l->setObjectName(QLatin1String(nome));
    l->setMinimumWidth(120);
    return l;
}

// Counterpart of the valor == 1 test in Carregachecagem: checked is written as 1 and unchecked as
// 0.
qint16 valorMarca(const QCheckBox* c) { return c->isChecked() ? 1 : 0; }

}  // namespace

frm_checagem::frm_checagem() {
    setWindowTitle(QStringLiteral("Checagem de Títulos"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);

    auto* grade = new QGridLayout;
    lbSacado = novoValor(this, "lbSacado");
    lbCNPJ = novoValor(this, "lbCNPJ");
    lbDocto = novoValor(this, nullptr);
    lbValor = novoValor(this, nullptr);
    txnome_pessoa = novoTexto(this, "txnome_pessoa", 50);
    txTelefone = novoTexto(this, "txTelefone", 20);
    txHistorico_banco = novoTexto(this, "txHistorico_banco", 50);
    // Current grid row. It advances with the last widget of each row, so Docto and Valor share row
    // 2: lbDocto uses plain l and lbValor uses l++.
    int l = 0;
    grade->addWidget(new QLabel(QStringLiteral("Sacado: "), this), l, 0);
    // Starts at column 1 and spans three columns, to line up with the row that holds two label and
    // value pairs.
    grade->addWidget(lbSacado, l++, 1, 1, 3);
    grade->addWidget(new QLabel(QStringLiteral("CNPJ:"), this), l, 0);
    grade->addWidget(lbCNPJ, l++, 1, 1, 3);
    grade->addWidget(new QLabel(QStringLiteral("Docto:"), this), l, 0);
    grade->addWidget(lbDocto, l, 1);
    grade->addWidget(new QLabel(QStringLiteral("Valor:"), this), l, 2);
    grade->addWidget(lbValor, l++, 3);
    grade->addWidget(new QLabel(QStringLiteral("Pessoa Checagem: "), this), l, 0);
    grade->addWidget(txnome_pessoa, l++, 1, 1, 3);
    grade->addWidget(new QLabel(QStringLiteral("Telefone Checagem: "), this), l, 0);
    grade->addWidget(txTelefone, l++, 1, 1, 3);
    grade->addWidget(new QLabel(QStringLiteral("Historico Geral: "), this), l, 0);
    grade->addWidget(txHistorico_banco, l++, 1, 1, 3);
    grade->setColumnStretch(1, 1);
    grade->setColumnStretch(3, 1);
    raiz->addLayout(grade);

    auto* marcas = new QGridLayout;
    cknota_fiscal_original = novaMarca(this, "cknota_fiscal_original", QStringLiteral("Nota Fiscal Original"));
    cknota_fiscal_xerox = novaMarca(this, "cknota_fiscal_xerox", QStringLiteral("Mercadoria Entregue"));
    ckcanhoto_original = novaMarca(this, "ckcanhoto_original", QStringLiteral("Canhoto Original"));
    ckporte_documento = novaMarca(this, "ckporte_documento", QStringLiteral("Porte deste Documento"));
    cknotificacao = novaMarca(this, "cknotificacao", QStringLiteral("Notificado"));
    ckrestritivo = novaMarca(this, "ckrestritivo", QStringLiteral("Restritivo OK"));
    QCheckBox* const ordem[] = {cknota_fiscal_original, cknota_fiscal_xerox, ckcanhoto_original,
                                ckporte_documento,      cknotificacao,       ckrestritivo};
    // Two marks per row, in array order: index 3, ckporte_documento, lands in row 1, column 1. The
    // limit must match the number of entries in ordem.
    for (int i = 0; i < 6; ++i) marcas->addWidget(ordem[i], i / 2, i % 2);
    raiz->addLayout(marcas);

    auto* botoes = new QHBoxLayout;
    cmdSave = new QPushButton(QStringLiteral("Salvar"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setAutoDefault(false);
    botoes->addStretch(1);
    botoes->addWidget(cmdSave);
    raiz->addLayout(botoes);

    connect(cmdSave, &QPushButton::clicked, this, &frm_checagem::Salvar);
    EscFecha(this);
    PerguntaAntesDeFechar(this);
}

// The id is kept before the read, so Salvar targets this title even when no record comes back. In
// that case, or on a database error, the controls stay as they were.
void frm_checagem::Carregachecagem(qint64 digitacao_id) {
    tag_ = QString::number(digitacao_id);
    std::optional<ChecagemTitulo> c;
    try {
        c = CarregaChecagem(strConn, digitacao_id);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    if (!c) return;
    lbSacado->setText(c->sacado);
    txnome_pessoa->setText(c->nome_pessoa);
    txTelefone->setText(c->telefone_pessoa);
    txHistorico_banco->setText(c->historico_banco);
    // Pairs each box with its field. A new mark needs an entry here and a matching line in Salvar,
    // or it would be shown without being saved, or the reverse.
    const std::pair<QCheckBox*, qint16> marcas[] = {
        {cknota_fiscal_original, c->nota_fiscal_original}, {cknota_fiscal_xerox, c->nota_fiscal_xerox},
        {ckcanhoto_original, c->canhoto_original},         {ckporte_documento, c->porte_documento},
        {cknotificacao, c->notificacao},                   {ckrestritivo, c->restritivo}};
    // Only 1 checks the box; any other stored value shows as unchecked and is written as 0 by the
    // next save.
    for (const auto& [caixa, valor] : marcas) caixa->setChecked(valor == 1);
}

// Sends the whole record each time, whether or not a box was changed. The sacado is only
// displayed, so it isn't filled in here.
void frm_checagem::Salvar() {
    ChecagemTitulo c;
    c.nome_pessoa = txnome_pessoa->text();
    c.telefone_pessoa = txTelefone->text();
    c.historico_banco = txHistorico_banco->text();
    c.nota_fiscal_original = valorMarca(cknota_fiscal_original);
    c.nota_fiscal_xerox = valorMarca(cknota_fiscal_xerox);
    c.canhoto_original = valorMarca(ckcanhoto_original);
    c.porte_documento = valorMarca(ckporte_documento);
    c.notificacao = valorMarca(cknotificacao);
    c.restritivo = valorMarca(ckrestritivo);
    // Gets its value from the call below. The catch block returns, so the message further down
    // never reads it unset.
    GravacaoChecagem feito;
    try {
        feito = GravaChecagem(strConn, tag_.toLongLong(), c);
    } catch (const db::Erro& e) {
        // Nothing was written: the window stays for another try.
        MostraErroBanco(e);
        return;
    }
    // GravaChecagem reports whether it inserted a record, and the wording of the message follows
    // that result.
    MsgBox(feito == GravacaoChecagem::Inserida ? QStringLiteral("Informações Inseridas com êxito")
                                               : QStringLiteral("Atualizado com êxito"),
           Icone::Informacao, QStringLiteral("Checagem"));
    close();
}

// No wait condition is passed to the unload, as no method here processes events in the middle of
// filling the window.
void frm_checagem::closeEvent(QCloseEvent* e) {
    e->accept();
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
