/*
 * Builds the transfer window and carries one day's run from the button to the program's exit
 * status. Form_Load opens the company database and fills the boxes; cmdOK_Click checks the input
 * and hands over to Remessa, which builds the texts, writes the fund file, inserts the central
 * rows and starts the updater. A window serves a single run: the button stays disabled and
 * strConnTransfer is cleared midway. The steps are not undone together, so a failure late in the
 * run leaves the earlier ones done.
 */
#include "frmInicio.h"

#include "banco.h"
#include "central.h"
#include "conexao_transfer.h"
#include "formatos.h"
#include "FrmAltera.h"
#include "frmAguarde.h"
#include "frmHeader.h"
#include "inicio.h"
#include "lancador.h"
#include "numeros.h"
#include "pastas.h"
#include "prompter.h"
#include "registros.h"
#include "relogio.h"
#include "remessa_dia.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace quelvar::transfer {

namespace {

// Places a control given in twips and returns it with its own type, so that creating, naming and
// assigning fit in one expression.
template <typename W>
W* poe(W* w, const char* nome, int x, int y, int largura, int altura) {
    w->setObjectName(QLatin1String(nome));
    w->setGeometry(Twips(x), Twips(y), Twips(largura), Twips(altura));
    return w;
}

// Shows the error and returns the failure status, so a catch block can end the run with a single
// return.
int erroBanco(const db::Erro& e) {
    MsgBox(QString::number(e.numero()) + QStringLiteral(" - ") + e.texto(), Icone::Critico, QStringLiteral("Transfer"));
    return 1;
}

}  // namespace

QString TextoVersao(int maior, int menor, int revisao) {
    return QStringLiteral("Versão %1.%2.%3").arg(maior).arg(menor).arg(revisao);
}

frmInicio::frmInicio() : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmInicio"));
    setWindowTitle(QStringLiteral("Assistente de envio de arquivos de Recebíveis"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    Label2 = poe(new QLabel(QStringLiteral("Empresa"), this), "Label2", 120, 120, 855, 255);
    txEmpresa = poe(new QLineEdit(this), "txEmpresa", 1080, 120, 4935, 285);
    Label1 = poe(new QLabel(QStringLiteral("Data do Processamento:"), this), "Label1", 120, 600, 2175, 255);
    txData = poe(new QLineEdit(this), "txData", 2400, 600, 1335, 285);
    cmdOK = poe(new QPushButton(QStringLiteral("Confirmar"), this), "cmdOK", 4800, 600, 1215, 375);
    lbstatus = poe(new QLabel(this), "lbstatus", 0, 1200, 4095, 375);
    QFont negrito(QStringLiteral("Tahoma"));
    negrito.setPointSizeF(8.25);
    negrito.setBold(true);
    lbstatus->setFont(negrito);
    lbver = poe(new QLabel(this), "lbver", 3960, 1320, 2055, 255);
    setFixedSize(Twips(6090), Twips(1575));
    // Without a primary screen the window keeps its default position. The size must be fixed
    // first, because rect() is used to centre it.
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
    encurta = [](int limite, const QString& legenda, const QString& texto) {
        return cnab::LimitaTamanho(limite, legenda, texto);
    };
    // An empty result means the run did not start, so the event loop goes on and the window waits.
    // A value ends the program with that status.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (const std::optional<int> fim = cmdOK_Click()) QCoreApplication::exit(*fim);
    });
}

void frmInicio::Form_Load(const QStringList& tags) {
    frmAguarde aguarde;
    // The notice works on aguarde, which therefore has to be declared before the call and outlive
    // it.
    Conecta(tags, AvisoConectando(aguarde));
    QSqlQuery q = db::executar(strConnTransfer, QStringLiteral("SELECT rep_legal FROM configs_empresa"));
    if (q.next()) txEmpresa->setText(q.value(0).toString());
    txData->setText(relogio().hoje().toString(QStringLiteral("dd/MM/yyyy")));
    lbver->setText(TextoVersao(kVersaoMaior, kVersaoMenor, kVersaoRevisao));
}

// The run holds the event loop, so the label is repainted at once and pending events are handled
// here. Clicks may arrive during this call, which is why emCurso_ exists.
void frmInicio::status(const QString& texto) {
    estados << texto;
    lbstatus->setText(texto);
    lbstatus->repaint();
    QCoreApplication::processEvents();
}

std::optional<int> frmInicio::cmdOK_Click() {
    // The repaints let clicks through: one run at a time.
    if (emCurso_) return std::nullopt;
    const QString data = txData->text().trimmed();
    QDate processamento;
    // A blank box is accepted: the date stays null and TextoFundo then takes every operation.
    // Something like 31/02/2026 gives an invalid date and stops here.
    if (!data.isEmpty()) {
        processamento = QDate::fromString(data, QStringLiteral("dd/MM/yyyy"));
        if (!processamento.isValid()) {
            MsgBox(QStringLiteral("A Entrada: '") + txData->text() +
                       QStringLiteral("' não foi reconhecida como uma data válida"),
                   Icone::Exclamacao, QStringLiteral("Atenção"));
            return std::nullopt;
        }
    }
    // Checked before Remessa, because PreparaDia spends a collection number that a later stop does
    // not give back.
    if (LeConfigCentral().host.isEmpty()) {
        MsgBox(QStringLiteral("O servidor central não está configurado."), Icone::Exclamacao, QStringLiteral("Atenção"));
        return std::nullopt;
    }
    // Both are set before the first status(), which already lets clicks through. Neither is reset,
    // since from here on every path returns an exit status.
    emCurso_ = true;
    cmdOK->setEnabled(false);
    status(QStringLiteral("A iniciar transferência de dados"));
    return Remessa(txEmpresa->text(), processamento);
}

int frmInicio::Remessa(const QString& empresa, const QDate& processamento) {
    // The clock is read once, so the assignment, both texts and the file name share one day even
    // if midnight passes during the run.
    const QDateTime agora = relogio().agora();
    const QDate hoje = agora.date();
    QStringList cobranca, fundo;
    qint64 totalCentavos = 0;
    try {
        // Its changes stay when a later step fails. Running again takes the next number, 43 after
        // 42, and sends the day's bills once more.
        const PreparoDia p = PreparaDia(strConnTransfer, hoje);
        cobranca = TextoCobranca(strConnTransfer, p, encurta, agora);
        fundo = TextoFundo(strConnTransfer, empresa, processamento, hoje, &totalCentavos);
    } catch (const cnab::reg::Recusa& r) {
        MsgBox(r.mensagem, Icone::Critico, QStringLiteral("Transfer"));
        return 1;
    } catch (const db::Erro& e) {
        return erroBanco(e);
    }
    // The file is named by the day alone, so another run on the same day uses the same path.
    if (const QString erro = cnab::GravaRegistros(ArquivoFundo(hoje), fundo); !erro.isEmpty()) {
        MsgBox(erro, Icone::Critico, QStringLiteral("Transfer"));
        return 1;
    }
    // Everything needed from the company database is in memory by now. Nothing below may read
    // through strConnTransfer.
    db::fecharConexoes();
    strConnTransfer.clear();
    status(QStringLiteral("A conectar ao servidor Quelvar"));
    const QString central = StringCentral(LeConfigCentral());
    // Tries until the connection opens or the user gives up. Giving up returns 0, although the
    // number is spent and the fund file is written by then.
    for (;;) {
        try {
            db::conexao(central);
            break;
        } catch (const db::Erro& e) {
            // The driver's words only: the string holds the password.
            erroCodigo_ = e.numero();
            // Kept in members so that ShowError can still show the failure after the run has
            // returned.
            erroTexto_ = e.texto();
            // A server that never answered, or a port where none listens, is named with its port.
            const std::optional<QString> semResposta = AvisoFalhaConexao(e, central);
            if (Pergunta(QStringLiteral("Não foi possivel conectar-se ao servidor") +
                             (semResposta ? QLatin1Char('\n') + *semResposta : QString()),
                         Botoes::RetryCancel,
                         Icone::Exclamacao, QStringLiteral("Repetir?")) != Resposta::Retry)
                return 0;
        }
    }
    try {
        // Both rows or neither: a fund row without its collection row is half a day.
        db::Transacao t(central);
        status(QStringLiteral("A enviar dados do Fundo de Recebíveis"));
        // Moeda counts ten-thousandths, so centavos are multiplied by 100: 1.335,00 is 133500
        // centavos and 13350000 in Moeda.
        InsereFundo(central, txEmpresa->text(), MostraMoeda(Moeda{totalCentavos * 100}), Junta(fundo));
        status(QStringLiteral("A enviar dados do CNAB"));
        InsereCobranca(central, txEmpresa->text(), Junta(cobranca));
        t.commit();
    } catch (const db::Erro& e) {
        return erroBanco(e);
    }
    db::fecharConexoes();
    status(QStringLiteral("Processamento concluido e arquivo enviado"));
    const QString pasta = PastaAtualizador(PastaPrograma());
    const QString atualizador = ProgramaNaPasta(pasta, QStringLiteral("QuelvarUpdater.exe"));
    // The name is tested first, so the launcher is not called with an empty path; a result of 0
    // from it counts as a failed start. The central rows are already committed here, so status 1
    // does not mean that nothing was sent.
    if (atualizador.isEmpty() ||
        lancador().iniciar(atualizador, {QStringLiteral("/data:") + dadosTransfer.banco},
                           EstiloJanela::MinimizadaSemFoco) == 0) {
        MsgBox(QStringLiteral("O programa QuelvarUpdater não pôde ser iniciado em ") + pasta + QLatin1Char('.'),
               Icone::Critico, QStringLiteral("Transfer"));
        return 1;
    }
    return 0;
}

// Before any failed central connection this shows code 0 and an empty text.
void frmInicio::ShowError() {
    MsgBox(QStringLiteral("Error ") + QString::number(erroCodigo_) + QStringLiteral(": ") + erroTexto_, Icone::Critico,
           QStringLiteral("Transfer"));
}

}  // namespace quelvar::transfer
