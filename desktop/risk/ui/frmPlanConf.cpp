/*
 * Shows the position of one drawee: settled, upcoming, overdue and at-risk titles, flag figures
 * and the dates of the first and last operation. A document typed with Enter, or a drawee id
 * turned into its document, ends in CarregaRiscoSacado, which reads everything into one
 * DadosSacado and passes it to mostra. Events are processed during the read, so the shared
 * Carregando flag keeps a second load out and delays the unloading of a window closed meanwhile.
 */
#include "frmPlanConf.h"

#include "banco.h"
#include "comportamento_janelas.h"
#include "cpfcnpj.h"
#include "datas.h"
#include "estado.h"
#include "figuras_risco.h"
#include "formatos.h"
#include "janela_risco.h"
#include "janelas.h"
#include "menu.h"
#include "relogio.h"
#include "teclas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

namespace quelvar {

namespace {

const QString kDataVazia = QStringLiteral("00/00/0000");

// An invalid date, as when the drawee has no operation, shows as 00/00/0000 instead of a blank.
QString textoDataOp(const QDate& d) {
    const QString t = textoData(d);
    return t.isEmpty() ? kDataVazia : t;
}

// The stored number of a typed document; none for a text that is no number or too long.
std::optional<qint64> documentoDigitado(const QString& texto) {
    double n = 0;
    try {
        n = CodigoCPFCNPJ(texto);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
    // Finiteness is tested by itself because both comparisons are false for a NaN, which would
    // slip through. The upper bound lies below the largest qint64, about 9.22e18, so the rounding
    // that follows cannot overflow.
    if (!std::isfinite(n) || n < 0 || n >= 9.0e18) return std::nullopt;
    return static_cast<qint64>(std::llround(n));
}

}  // namespace

frmPlanConf::frmPlanConf() {
    preparaJanelaRisco(this, QStringLiteral("Dados do Sacado"));
    auto* raiz = new QVBoxLayout(this);

    // The object name repeats the member's name, which lets a control be found by name from
    // outside.
    auto caixa = [this](const char* nome, int largura) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setFixedWidth(largura);
        return e;
    };
    // Amount box, read only. It builds on caixa by reference, which is fine as these lambdas live
    // only as long as the constructor.
    auto figura = [&](const char* nome) {
        QLineEdit* e = caixa(nome, 110);
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    auto contagem = [&](const char* nome) {
        QLineEdit* e = caixa(nome, 50);
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    auto rotuloQtd = [this](const char* nome) {
        auto* l = new QLabel(QStringLiteral("0"), this);
        l->setObjectName(QLatin1String(nome));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(40);
        return l;
    };
    // A caption over its control.
    auto sobre = [this](const char* legenda, QWidget* w) {
        auto* v = new QVBoxLayout;
        v->setSpacing(1);
        v->addWidget(rotuloRisco(this, legenda));
        v->addWidget(w);
        return v;
    };

    // Top line: the document and the name, then three entry fields nothing reads.
    txcnpj_cpf = caixa("txcnpj_cpf", 130);
    // Room for the 14 digits of a CNPJ without its mask. QLineEdit applies the limit to text set
    // by code as well.
    txcnpj_cpf->setMaxLength(14);
    txsacado = new QLineEdit(this);
    txsacado->setObjectName(QStringLiteral("txsacado"));
    txsacado->setMinimumWidth(260);
    Text1 = caixa("Text1", 80);
    txesp = new QComboBox(this);
    txesp->setObjectName(QStringLiteral("txesp"));
    txesp->setFixedWidth(60);
    Text2 = caixa("Text2", 90);
    auto* topo = new QHBoxLayout;
    topo->addLayout(sobre("CNPJ/CPF:", txcnpj_cpf));
    topo->addLayout(sobre("Sacado", txsacado), 1);
    topo->addLayout(sobre("Emissão", Text1));
    topo->addLayout(sobre("Esp", txesp));
    topo->addLayout(sobre("Docto", Text2));
    raiz->addLayout(topo);

    // One block of figures. It holds the addresses of the member pointers, since the controls do
    // not exist yet: the loop below creates each one and stores it through these addresses.
    struct Bloco {
        const char* legenda;
        QLineEdit **tot, **qtot, **ctot, **dtot, **otot;
        QLabel **c, **d, **o;
        const char *nTot, *nQtot, *nCtot, *nDtot, *nOtot, *nC, *nD, *nO;
    };
    // Filled by position, so every row must keep the field order. Swapping two boxes of the same
    // type would still compile and show a figure under the wrong caption.
    const Bloco blocos[] = {
        {"Títulos Liquidados", &txLIQtot, &txLIQqtot, &txLIQctot, &txLIQdtot, &txLIQotot, &lbLIQc, &lbLIQd, &lbLIQo,
         "txLIQtot", "txLIQqtot", "txLIQctot", "txLIQdtot", "txLIQotot", "lbLIQc", "lbLIQd", "lbLIQo"},
        {"Títulos a Vencer", &txAVNtot, &txAVNqtot, &txAVNctot, &txAVNdtot, &txAVNotot, &lbAVNc, &lbAVNd, &lbAVNo,
         "txAVNtot", "txAVNqtot", "txAVNctot", "txAVNdtot", "txAVNotot", "lbAVNc", "lbAVNd", "lbAVNo"},
        {"Títulos Vencidos", &txVNCtot, &txVNCqtot, &txVNCctot, &txVNCdtot, &txVNCotot, &lbVNCc, &lbVNCd, &lbVNCo,
         "txVNCtot", "txVNCqtot", "txVNCctot", "txVNCdtot", "txVNCotot", "lbVNCc", "lbVNCd", "lbVNCo"},
        {"Total em Risco", &txTOTtot, &txTOTqtot, &txTOTctot, &txTOTdtot, &txTOTotot, &lbTOTc, &lbTOTd, &lbTOTo,
         "txTOTtot", "txTOTqtot", "txTOTctot", "txTOTdtot", "txTOTotot", "lbTOTc", "lbTOTd", "lbTOTo"},
    };
    auto* meio = new QHBoxLayout;
    for (const Bloco& b : blocos) {
        auto* quadro = new QGroupBox(QString::fromUtf8(b.legenda), this);
        auto* g = new QGridLayout(quadro);
        *b.tot = figura(b.nTot);
        g->addWidget(*b.tot, 0, 0, 1, 2);
        *b.qtot = contagem(b.nQtot);
        auto* qtd = new QHBoxLayout;
        qtd->addWidget(rotuloRisco(this, "Qtd"));
        qtd->addStretch(1);
        qtd->addWidget(*b.qtot);
        g->addLayout(qtd, 1, 0, 1, 2);
        const std::tuple<const char*, QLineEdit**, const char*, QLabel**, const char*> tipos[] = {
            {"Cheques", b.ctot, b.nCtot, b.c, b.nC},
            {"Duplicat.", b.dtot, b.nDtot, b.d, b.nD},
            {"Outros", b.otot, b.nOtot, b.o, b.nO},
        };
        // Rows 0 and 1 hold the total and its count. Each kind then takes two rows, caption with
        // count and the amount below: cheques 2 and 3, bills 4 and 5, others 6 and 7.
        int linha = 2;
        for (const auto& [legenda, valor, nValor, qtdTipo, nQtd] : tipos) {
            *qtdTipo = rotuloQtd(nQtd);
            g->addWidget(rotuloRisco(quadro, legenda), linha, 0);
            g->addWidget(*qtdTipo, linha, 1);
            *valor = figura(nValor);
            g->addWidget(*valor, linha + 1, 0, 1, 2);
            linha += 2;
        }
        meio->addWidget(quadro);
    }

    // The flag figures: a caption over the amount, its count beside it.
    auto par = [&](QGridLayout* g, int linha, int coluna, const char* legenda, QLineEdit* valor, QLineEdit* qtd) {
        g->addWidget(rotuloRisco(this, legenda), linha, coluna, 1, 3);
        g->addWidget(valor, linha + 1, coluna);
        // A null count leaves only the amount, as for the fines paid.
        if (qtd) {
            g->addWidget(rotuloRisco(this, "Qtd"), linha + 1, coluna + 1);
            g->addWidget(qtd, linha + 1, coluna + 2);
        }
    };
    txTOTcomp = figura("txTOTcomp");
    txTOTqcomp = contagem("txTOTqcomp");
    txTOTprot = figura("txTOTprot");
    txTOTqprot = contagem("txTOTqprot");
    txTOTrecom = figura("txTOTrecom");
    txTOTqrecom = contagem("txTOTqrecom");
    txTOTproro = figura("txTOTproro");
    txTOTqproro = contagem("txTOTqproro");
    auto* flags = new QGridLayout;
    // The row goes up by two because par also fills the row under the one it is given. Four
    // figures take rows 0 to 7, and row 8 absorbs the spare height.
    par(flags, 0, 0, "Em Compensação", txTOTcomp, txTOTqcomp);
    par(flags, 2, 0, "Em Protesto", txTOTprot, txTOTqprot);
    par(flags, 4, 0, "Recomprados", txTOTrecom, txTOTqrecom);
    par(flags, 6, 0, "Prorrogados", txTOTproro, txTOTqproro);
    flags->setRowStretch(8, 1);
    meio->addLayout(flags);
    raiz->addLayout(meio);

    txTOTcustodia = figura("txTOTcustodia");
    txTOTqcustodia = contagem("txTOTqcustodia");
    txTOTatraso = figura("txTOTatraso");
    txTOTqatraso = contagem("txTOTqatraso");
    txTOTmultas = figura("txTOTmultas");
    lbPrimeiraOP = new QLabel(kDataVazia, this);
    lbPrimeiraOP->setObjectName(QStringLiteral("lbPrimeiraOP"));
    lbUltimaOP = new QLabel(kDataVazia, this);
    lbUltimaOP->setObjectName(QStringLiteral("lbUltimaOP"));
    auto* baixo = new QGridLayout;
    par(baixo, 0, 0, "Em Custódia", txTOTcustodia, txTOTqcustodia);
    par(baixo, 0, 3, "Pagos em Atraso", txTOTatraso, txTOTqatraso);
    par(baixo, 0, 6, "Multas Pagas", txTOTmultas, nullptr);
    baixo->setColumnStretch(7, 1);
    baixo->addWidget(rotuloRisco(this, "Primeira Op. em: "), 0, 8);
    baixo->addWidget(lbPrimeiraOP, 0, 9);
    baixo->addWidget(rotuloRisco(this, "Última Op. em: "), 1, 8);
    baixo->addWidget(lbUltimaOP, 1, 9);
    raiz->addLayout(baixo);

    // An empty record gives the opening window the same look as a lookup that found nothing.
    mostra(DadosSacado{});
    // Only these two fields take digits alone; the name and Text2 accept any text.
    for (QLineEdit* e : {txcnpj_cpf, Text1}) {
        e->installEventFilter(this);
        // Pasted and dropped text too.
        ValidaTeclas(e, TeclasAceitas::Numeros);
    }
    // Comes after all the layouts are filled, as the size hint is computed from their contents.
    setFixedSize(sizeHint());
    EscFecha(this);
}

// The only place that writes the figures. It overwrites all of them, so nothing of a previous
// drawee remains after a call.
void frmPlanConf::mostra(const DadosSacado& d) {
    using figuras_risco::textoValor;
    // The count of a block's total sits in a line edit and that of each kind in a label, so the
    // widget's real type decides how it is written.
    auto poe = [](QLineEdit* valor, QWidget* qtd, const FiguraDadosSacado& f) {
        valor->setText(textoValor(f.dezmilesimos));
        if (auto* e = qobject_cast<QLineEdit*>(qtd)) e->setText(QString::number(f.qtd));
        if (auto* l = qobject_cast<QLabel*>(qtd)) l->setText(QString::number(f.qtd));
    };
    // Each array alternates amount and count, in the order total, cheques, bills, others. The loop
    // below depends on that order.
    const std::pair<const BlocoDadosSacado*, std::array<QWidget*, 8>> blocos[] = {
        {&d.liquidados, {txLIQtot, txLIQqtot, txLIQctot, lbLIQc, txLIQdtot, lbLIQd, txLIQotot, lbLIQo}},
        {&d.aVencer, {txAVNtot, txAVNqtot, txAVNctot, lbAVNc, txAVNdtot, lbAVNd, txAVNotot, lbAVNo}},
        {&d.vencidos, {txVNCtot, txVNCqtot, txVNCctot, lbVNCc, txVNCdtot, lbVNCd, txVNCotot, lbVNCo}},
        {&d.risco, {txTOTtot, txTOTqtot, txTOTctot, lbTOTc, txTOTdtot, lbTOTd, txTOTotot, lbTOTo}},
    };
    for (const auto& [b, w] : blocos) {
        const FiguraDadosSacado* fs[] = {&b->total, &b->cheques, &b->duplicatas, &b->outros};
        // Amounts sit in the even places and counts in the odd ones: i = 0 writes w[0] and w[1],
        // the total; i = 3 writes w[6] and w[7], the others. The static_cast holds only while
        // every even place is a line edit.
        for (int i = 0; i < 4; ++i) poe(static_cast<QLineEdit*>(w[2 * i]), w[2 * i + 1], *fs[i]);
    }
    poe(txTOTcomp, txTOTqcomp, d.compensacao);
    poe(txTOTprot, txTOTqprot, d.protesto);
    poe(txTOTrecom, txTOTqrecom, d.recompra);
    poe(txTOTproro, txTOTqproro, d.prorrogado);
    poe(txTOTcustodia, txTOTqcustodia, d.custodia);
    poe(txTOTatraso, txTOTqatraso, d.atraso);
    txTOTmultas->setText(textoValor(d.multasDezmilesimos));
    lbPrimeiraOP->setText(textoDataOp(d.primeiraOp));
    lbUltimaOP->setText(textoDataOp(d.ultimaOp));
}

void frmPlanConf::CarregaRiscoSacado(const QString& cpfcnpj) {
    // The read below processes events, so another Enter can arrive here before the first load
    // ends; it is ignored.
    if (Carregando) return;
    // Tied to the scope, so the early return for a bad document needs no cleanup of its own.
    MarcaRisco m(Carregando);
    DadosSacado d;
    // Clears the figures before the document is checked, so a text that is no number leaves zeros
    // and not the last drawee's amounts.
    mostra(d);
    const std::optional<qint64> documento = documentoDigitado(cpfcnpj);
    if (!documento) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Fills d by reference as it goes, which is why a failure halfway still leaves something
        // to show. The callback keeps the window painting and answering.
        LeDadosSacado(strConn, *documento, relogio().hoje(), [] { QApplication::processEvents(); }, d);
    } catch (const db::Erro& e) {
        // Override cursors form a stack: the wait cursor is taken off for the message and put back
        // after it, so the single restore at the end matches on both paths.
        QApplication::restoreOverrideCursor();
        MostraErroBanco(e);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // What was read before a failure stays shown.
    if (d.encontrado) {
        // Replaced only when the drawee was found; otherwise the typed document and the name stay
        // as they are.
        txsacado->setText(d.sacado);
        txcnpj_cpf->setText(d.cnpj_cpf);
    }
    mostra(d);
    QApplication::restoreOverrideCursor();
}

void frmPlanConf::CarregaCNPJCliente(qint64 sac_id) {
    // Refuses ids that cannot exist, and checks the flag here too, so no query runs during a load.
    if (sac_id <= 0 || Carregando) return;
    QVariant cnpj;
    try {
        cnpj = db::escalar(strConn, QStringLiteral("SELECT SQL_NO_CACHE cnpj_cpf FROM sacados WHERE sacados_id = ?"),
                           {sac_id});
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    // The stored number is turned into document text and goes down the same path as a typed one.
    // Without a valid value the window stays as it was.
    if (cnpj.isValid()) CarregaRiscoSacado(CPFCNPJDoCodigo(cnpj.toString()));
}

bool frmPlanConf::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Handled before the digit check below, so that Enter in the document field starts the
        // load.
        if (o == txcnpj_cpf && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            CarregaRiscoSacado(txcnpj_cpf->text());
            return true;
        }
        qint16 codigo = codigoTecla(k);
        // Keys without a character code, such as the arrows, give 0 and pass. A key that SoNumeros
        // turns into 0 is swallowed; pasted text does not come this way.
        if (codigo != 0 && SoNumeros(codigo) == 0) return true;
    }
    return QWidget::eventFilter(o, e);
}

void frmPlanConf::closeEvent(QCloseEvent* e) {
    e->accept();
    fechada_ = true;
    // The window can be closed from inside the event processing of CarregaRiscoSacado, which goes
    // on to write to the controls. The callback reports whether that load is still running, so the
    // window is not unloaded under it.
    Janelas::esconderEDescarregar(this, [this] { return Carregando; });
}

}  // namespace quelvar
