/*
 * Holds what the cheque windows share: making controls at twips positions, filling the lists,
 * reading the fields and printing. The constructor sets up only the frame; the controls come from
 * rotulo, caixa, lista, botao and opcao and must exist before the methods that fill or read them
 * run. Typed text goes through valorDigitado and dataDigitada into leCampos, which hands back one
 * CamposCheque. eventFilter screens keys and reacts to boxes being left, with fechada_ and saindo_
 * holding it back during closing and nested focus changes.
 */
#include "janela_cheque.h"

#include "comportamento_janelas.h"
#include "seletores_ui.h"
#include "teclas.h"

#include "banco.h"
#include "contas_lista.h"
#include "datas.h"
#include "estado.h"
#include "extenso.h"
#include "formatos.h"
#include "janelas.h"
#include "prompter.h"
#include "relatorios.h"
#include "valores_sql.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>

namespace quelvar {

namespace {

// The layout in twips drawn larger than at 15 twips a pixel, so that every caption reads
// whole in the program's font; the print scales back to twips.
constexpr double kTwipsPorPixel = 15.0 / 1.35;
// The divisor is about 11.11, so 1500 twips become 135 pixels where 15 twips a pixel would give
// 100.
int Twips(int t) { return qRound(t / kTwipsPorPixel); }

// A box of the hidden company settings window, or its column of configs_empresa row 1
// when that window is not loaded.
QString dadoEmpresa(const char* caixa, const char* coluna) {
    // The box of the loaded window wins over the table; without window or box the table is asked,
    // and a database error gives an empty text with no message. The column name is joined into the
    // SQL as it stands, so it must be a fixed name from the code.
    if (QWidget* w = Janelas::achar(QStringLiteral("frm_config_empresa")))
        if (auto* e = w->findChild<QLineEdit*>(QLatin1String(caixa))) return e->text();
    try {
        return db::escalar(strConn, QStringLiteral("SELECT ") + QLatin1String(coluna) +
                                        QStringLiteral(" FROM configs_empresa WHERE configs_empresa_id = 1"))
            .toString();
    } catch (const db::Erro&) {
        return {};
    }
}

}  // namespace

void MostraErroPagamento(const QString& descricao) {
    MsgBox(QStringLiteral("Ocorreu um erro ao processar sua requisição, tente novamente!\n") + descricao, Icone::Critico,
           QStringLiteral("Erro"));
}

JanelaCheque::JanelaCheque(const QString& legenda, int largura, int altura) {
    setWindowTitle(legenda);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setFixedSize(Twips(largura), Twips(altura));
    // Leaves the scale on the window itself, where code without access to the constant can read
    // it.
    setProperty("twipsPorPixel", kTwipsPorPixel);
    EscFecha(this);
    PerguntaAntesDeFechar(this);
}

void JanelaCheque::pagamentoGravado() { DigitacaoSalva(this); }

void JanelaCheque::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A restore from minimised shows the window again without anything new to say.
    if (!cmbContas || e->spontaneous()) return;
    // One entry with an id above 0 is an account to pay from and ends the check; an extra entry
    // with id 0 does not count.
    for (int i = 0; i < cmbContas->count(); ++i)
        if (cmbContas->itemData(i).toLongLong() > 0) return;
    // Said once the window stands, over it.
    QPointer<JanelaCheque> eu(this);
    QTimer::singleShot(0, this, [eu] {
        // By the time the timer fires the window may be gone or hidden, and then nothing is said.
        // semMarcaCC_ picks between the two explanations.
        if (eu && eu->isVisible())
            MsgBox(eu->semMarcaCC_ ? kSemContaMarcadaCC : kSemContaCorrente, Icone::Exclamacao, eu->windowTitle());
    });
}

// Labels higher than 300 twips, 27 pixels, are taken as having room for several lines and wrap
// their text.
QLabel* JanelaCheque::rotulo(const char* nome, const char* texto, int l, int t, int w, int h) {
    auto* r = new QLabel(QString::fromUtf8(texto), this);
    r->setObjectName(QLatin1String(nome));
    r->setGeometry(Twips(l), Twips(t), Twips(w), Twips(h));
    r->setWordWrap(h > 300);
    return r;
}

// A maximo of 0 or less leaves Qt's own length limit in place.
QLineEdit* JanelaCheque::caixa(const char* nome, int l, int t, int w, int h, int maximo) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(nome));
    e->setGeometry(Twips(l), Twips(t), Twips(w), Twips(h));
    if (maximo > 0) e->setMaxLength(maximo);
    return e;
}

// The 4 pixels are added after scaling: 315 twips give 28, so the list is 32 high.
QComboBox* JanelaCheque::lista(const char* nome, int l, int t, int w, int h) {
    auto* c = new QComboBox(this);
    c->setObjectName(QLatin1String(nome));
    c->setGeometry(Twips(l), Twips(t), Twips(w), Twips(h) + 4);
    return c;
}

QPushButton* JanelaCheque::botao(const char* nome, const char* texto, int l, int t, int w, int h) {
    auto* b = new QPushButton(QString::fromUtf8(texto), this);
    b->setObjectName(QLatin1String(nome));
    b->setGeometry(Twips(l), Twips(t), Twips(w), Twips(h));
    b->setStyleSheet(QStringLiteral("background-color: white;"));
    return b;
}

// The handler on toggled cannot loop: setChecked with an unchanged state emits no further signal.
QRadioButton* JanelaCheque::opcao(const char* nome, const char* texto, int l, int t, int w, int h) {
    auto* o = new QRadioButton(QString::fromUtf8(texto), this);
    o->setObjectName(QLatin1String(nome));
    o->setGeometry(Twips(l), Twips(t), Twips(w), Twips(h));
    o->setChecked(true);
    // The only option: a click leaves it selected.
    connect(o, &QRadioButton::toggled, o, [o] { o->setChecked(true); });
    return o;
}

// setTabOrder links two widgets at a time, so the list A, B, C is applied as A to B and then B to
// C.
void JanelaCheque::ordemTab(std::initializer_list<QWidget*> controles) {
    QWidget* anterior = nullptr;
    for (QWidget* w : controles) {
        if (anterior) setTabOrder(anterior, w);
        anterior = w;
    }
}

// Entries in `antes` come ahead of the standard ones, so the first of them, if there is one, is
// also the preselected type.
void JanelaCheque::carregaTipos(const QList<TipoPagamento>& antes) {
    cmbhistorico_id->clear();
    for (const TipoPagamento& t : antes + TiposPagamento()) cmbhistorico_id->addItem(t.texto, t.historico_id);
    cmbhistorico_id->setCurrentIndex(0);
}

void JanelaCheque::carregaDataECidade() {
    QDate hoje;
    try {
        // Today comes from the database server, not from this computer's clock, and SQL_NO_CACHE
        // keeps the answer out of the query cache.
        hoje = db::escalar(strConn, QStringLiteral("SELECT SQL_NO_CACHE CURDATE() as DataHoje")).toDate();
    } catch (const db::Erro& e) {
        MsgBox(e.texto(), Icone::Critico, QStringLiteral("Erro"));
    }
    cmbMes->clear();
    // The months must be in the list before mostraData looks one up. Without a server date the day
    // and year boxes are left as they were.
    for (qint16 m = 1; m <= 12; ++m) cmbMes->addItem(NomeMes(m), static_cast<int>(m));
    if (hoje.isValid()) mostraData(hoje);
    txCidade->setText(dadoEmpresa("txCidade", "cidade"));
}

void JanelaCheque::mostraData(const QDate& d) {
    txDia->setText(QString::number(d.day()));
    txAno->setText(QString::number(d.year()));
    cmbMes->setCurrentIndex(cmbMes->findData(d.month()));
}

QDate JanelaCheque::dataDigitada() const {
    bool okDia = false, okAno = false;
    const int dia = txDia->text().toInt(&okDia);
    const int ano = txAno->text().toInt(&okAno);
    const int mes = cmbMes->currentIndex() >= 0 ? cmbMes->currentData().toInt() : 0;
    // The lower limit refuses short years: "24" would otherwise be taken as the year 24. A month
    // of 0 or a day such as 31 February makes an invalid QDate below.
    if (!okDia || !okAno || ano < 1000) return {};
    return QDate(ano, mes, dia);
}

// Accepts the amount as typed or as AtualizaExtenso shows it; "-R$ 10,00" is turned into "- 10,00"
// before parsing. An empty text or an overflow_error gives nullopt.
std::optional<Moeda> JanelaCheque::valorDigitado() const {
    QString t = txvalor->text().trimmed();
    if (t.startsWith(QStringLiteral("-R$"))) t = QLatin1Char('-') + t.mid(3);
    if (t.isEmpty()) return std::nullopt;
    try {
        return Moeda::deTexto(t, 2);
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

// Gives 0 when nothing is selected, the same as an entry whose id is 0; where the difference
// matters, currentIndex has to be tested too.
qint64 JanelaCheque::escolhido(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toLongLong() : 0; }

// Only line edits and combo boxes are tested; other widgets and null pointers count as filled, and
// so does a box holding just spaces.
bool JanelaCheque::preenchidos(std::initializer_list<const QWidget*> controles) {
    for (const QWidget* w : controles) {
        if (const auto* e = qobject_cast<const QLineEdit*>(w); e && e->text().isEmpty()) return false;
        if (const auto* c = qobject_cast<const QComboBox*>(w); c && c->currentText().isEmpty()) return false;
    }
    return true;
}

// The date and account are written to `c` before the checks, so after false its contents are
// incomplete and must not be used. txverso may be null, in which case the back of the cheque is
// empty.
bool JanelaCheque::leCampos(CamposCheque& c) const {
    const std::optional<Moeda> valor = valorDigitado();
    c.data = dataDigitada();
    c.conta_id = escolhido(cmbContas);
    if (!valor || !c.data.isValid() || cmbContas->currentIndex() < 0) return false;
    c.valor = *valor;
    c.historico_id = static_cast<int>(escolhido(cmbhistorico_id));
    c.emitente = dadoEmpresa("txEmpresa", "empresa");
    c.favorecido = txfavorecido->text();
    c.numero_doc = txnumero_doc->text();
    c.verso = txverso ? txverso->text() : QString();
    c.observacao = txobservacao->text();
    return true;
}

void JanelaCheque::preencheContas(QComboBox* c, qint64 preSelecao, bool todasSelecionam, const QString& primeira) {
    c->clear();
    QList<EntradaConta> contas;
    semMarcaCC_ = false;
    try {
        contas = CarregaListaContas(strConn, primeira, FiltroContas::ContaCorrente);
        // `primeira` adds an entry of its own, so one entry with it, or none without it, means no
        // current account was found. Only then is it asked whether accounts without the mark
        // exist.
        if (contas.size() == (primeira.isEmpty() ? 0 : 1)) semMarcaCC_ = ContasSemMarcaCC(strConn) > 0;
    } catch (const db::Erro& e) {
        MsgBox(e.texto(), Icone::Critico, QStringLiteral("Erro"));
    }
    int selecao = -1;
    for (const EntradaConta& e : contas) {
        c->addItem(e.texto, id64(e.conta_id));
        const bool primeiraEntrada = !primeira.isEmpty() && c->count() == 1;
        if (primeiraEntrada) continue;
        // A later match replaces an earlier one. For ids 4, 7 and 9 with preSelecao 7, index 1 is
        // chosen, but index 2 if the account with id 9 has agenciaEConta.
        if (todasSelecionam || e.agenciaEConta || e.conta_id == preSelecao) selecao = c->count() - 1;
    }
    // When there is an extra first entry it is always selected, whatever the loop found. The
    // placeholder set next shows only while nothing is selected.
    c->setCurrentIndex(primeira.isEmpty() ? selecao : 0);
    c->setPlaceholderText(semMarcaCC_ ? kListaSemContaMarcadaCC : kListaSemContaCorrente);
}

// Rewrites the amount as money and spells it out in words; with an empty or unreadable amount both
// boxes keep their text.
void JanelaCheque::AtualizaExtenso() {
    if (txvalor->text().isEmpty()) return;
    const std::optional<Moeda> v = valorDigitado();
    if (!v) return;
    txvalor->setText(MostraMoeda(*v));
    txExt1->setText(Extenso(*v, QStringLiteral("reais"), QStringLiteral("real")));
}

// The two buttons are hidden during printing to keep them off the paper, and come back once
// ImprimeJanela returns.
void JanelaCheque::ImprimeCheque() {
    cmdPrint->hide();
    cmdEmitir->hide();
    ImprimeJanela(this, windowTitle());
    cmdPrint->show();
    cmdEmitir->show();
}

bool JanelaCheque::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // tecla gets every key first and can swallow it; the amount and digits-only checks see
        // just what it lets through.
        if (tecla(o, k)) return true;
        qint16 codigo = codigoTecla(k);
        if (codigo != 0 && o == txvalor && SoValores(codigo) == 0) return true;
        if (codigo != 0 && soNumeros_.contains(o) && SoNumeros(codigo) == 0) return true;
    } else if (e->type() == QEvent::FocusOut && !fechada_ && !saindo_ && saidaDeVerdade(e)) {
        // A message shown meanwhile takes the focus again.
        saindo_ = true;
        if (o == txvalor) AtualizaExtenso();
        else saiuDe(o);
        saindo_ = false;
    }
    return QWidget::eventFilter(o, e);
}

void JanelaCheque::closeEvent(QCloseEvent* e) {
    e->accept();
    // Set ahead of the hiding, so that the focus loss it causes does not reach AtualizaExtenso or
    // saiuDe.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
