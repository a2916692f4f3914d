/*
 * Edits one stored representative: the constructor builds a text box for each entry of
 * CamposRepresentante and wires the save and delete buttons. defineTag picks the row, CarregaRep
 * reads it into the boxes, and AtualizaRep and Command1_Click act on the same rep_id_, so the tag
 * has to be set before them. The boxes travel as an ordered list, and that order must agree
 * wherever it is spelled out. closeEvent, reject and the delete path all end in descarrega.
 */
#include "frm_representantes_atualiza.h"

#include "comportamento_janelas.h"
#include "banco.h"
#include "campos_representante.h"
#include "estado.h"
#include "formatos.h"
#include "janelas.h"
#include "menu.h"
#include "prompter.h"
#include "representantes.h"
#include "teclas.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvar {

namespace {

// Answer to a row that is gone: LeRepresentante gave no value, or the update or deletion returned
// false. Database errors go to MostraErroBanco instead.
void naoEncontrado() {
    prompter().mensagem(QStringLiteral("Representante não encontrado."), Botoes::Ok, Icone::Exclamacao,
                        QStringLiteral("AVISO"));
}

}  // namespace

frm_representantes_atualiza::frm_representantes_atualiza() {
    setWindowTitle(QStringLiteral("Atualizar dados de Representante"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    raiz->addLayout(g);
    QList<QLineEdit*> c;
    int i = 0;
    for (const CampoRepresentante& campo : CamposRepresentante()) {
        QLineEdit* e = CriaCaixaRepresentante(this, campo);
        // Three boxes per row, filled left to right: the eighth field (i = 7) lands in row 2,
        // column 1.
        PoeCampoRepresentante(g, i / 3, i % 3, e, campo.rotulo);
        c << e;
        ++i;
    }
    // These indexes follow the order of CamposRepresentante, so moving an entry there means moving
    // its line here. Fewer than twelve entries would read past the end of c.
    txnome = c[0];
    txtelefone = c[1];
    txcpf = c[2];
    txrg = c[3];
    txendereco = c[4];
    txcidade = c[5];
    txbairro = c[6];
    txuf = c[7];
    txcep = c[8];
    txcelular = c[9];
    txpx_desagio = c[10];
    txobservacoes = c[11];
    txnome->setMinimumWidth(280);
    txendereco->setMinimumWidth(280);
    auto* botoes = new QHBoxLayout;
    cmdAtualiza = new QPushButton(QStringLiteral("Salvar"), this);
    cmdAtualiza->setObjectName(QStringLiteral("cmdAtualiza"));
    cmdAtualiza->setAutoDefault(false);
    Command1 = new QPushButton(QStringLiteral("Apagar Representante"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    botoes->addStretch(1);
    botoes->addWidget(cmdAtualiza);
    botoes->addWidget(Command1);
    raiz->addLayout(botoes);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdAtualiza, &QPushButton::clicked, this, [this] { AtualizaRep(); });
    connect(Command1, &QPushButton::clicked, this, &frm_representantes_atualiza::Command1_Click);
    FiltraControles(this, this);
    EscFecha(this);
    PerguntaAntesDeFechar(this);
    // The key filters hold for pasted and dropped text too.
    ValidaTeclas(txcpf, TeclasAceitas::Numeros);
}

// Only the number changes here. The boxes keep the previous row until CarregaRep runs, and a save
// in between would write them over the new rep_id.
void frm_representantes_atualiza::defineTag(qint64 rep_id) {
    rep_id_ = rep_id;
    setProperty("Tag", QString::number(rep_id));
}

void frm_representantes_atualiza::CarregaRep() {
    // Must stay in the same order as the list in AtualizaRep, or a value read into one box would
    // be saved as another field.
    const QList<QLineEdit*> c = {txnome, txtelefone, txcpf, txrg, txendereco, txcidade, txbairro, txuf, txcep,
                                 txcelular, txpx_desagio, txobservacoes};
    try {
        if (const std::optional<DadosRepresentante> r = LeRepresentante(strConn, rep_id_)) {
            EscreveCaixasRepresentante(c, *r);
            // The boxes show the stored row again.
            DigitacaoSalva(this);
        } else
            naoEncontrado();
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

bool frm_representantes_atualiza::AtualizaRep() {
    DadosRepresentante r = LeCaixasRepresentante({txnome, txtelefone, txcpf, txrg, txendereco, txcidade, txbairro, txuf,
                                                   txcep, txcelular, txpx_desagio, txobservacoes});
    // The row to overwrite comes from the tag, not from the boxes.
    r.rep_id = rep_id_;
    try {
        if (AtualizaDadosRepresentante(strConn, r)) {
            // Reached only when the row was written; after a missing row or an error the typed
            // text still counts as unsaved.
            DigitacaoSalva(this);
            return true;
        }
        naoEncontrado();
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    return false;
}

void frm_representantes_atualiza::Command1_Click() {
    const QString titulo = QStringLiteral("Delete");
    const QString perguntas[] = {
        QStringLiteral("Deseja deletar esse representante?"),
        QStringLiteral("Deseja realmente deletar esse representante?"),
        QStringLiteral("Uma vez deletado, não há volta. Está certo de que quer deletar o representante?"),
    };
    bool apagar = true;
    for (const QString& p : perguntas) {
        // The first answer other than Yes ends the questions. Nothing is deleted then, but the
        // window still unloads below.
        if (prompter().mensagem(p, Botoes::YesNo, Icone::Nenhum, titulo) != Resposta::Yes) {
            apagar = false;
            break;
        }
    }
    if (apagar) {
        try {
            // False means the row was already gone; after the message the window closes just as it
            // does after a deletion.
            if (!ApagaRepresentante(strConn, rep_id_)) naoEncontrado();
        } catch (const db::Erro& e) {
            // Nothing was deleted: the window stays for another try.
            MostraErroBanco(e);
            return;
        }
    }
    descarrega();
}

void frm_representantes_atualiza::descarrega() { Janelas::esconderEDescarregar(this); }

bool frm_representantes_atualiza::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Only the CPF box is filtered here: a code for which SoNumeros gives 0 is swallowed
        // before the box sees it. Code 0 skips the check and the key goes on.
        if (o == txcpf) {
            qint16 codigo = codigoTecla(k);
            if (codigo != 0 && SoNumeros(codigo) == 0) return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void frm_representantes_atualiza::closeEvent(QCloseEvent* e) {
    // QDialog's own closeEvent, which would call reject, is not called, so descarrega runs once.
    e->accept();
    descarrega();
}

// Replaces QDialog::reject without calling it: the window is hidden and unloaded, and no result
// code or rejected signal is produced.
void frm_representantes_atualiza::reject() { descarrega(); }

}  // namespace quelvar
