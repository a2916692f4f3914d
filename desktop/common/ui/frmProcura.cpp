/*
 * Shows a document as editable plain text and sends it to a file or to the printer. A file comes
 * in through CarregaRtf, which reduces it to text and hands it to DefineTextoRtb; Salvar takes the
 * text back through TextoRtb and writes it as rich text, while Imprimir wraps it in an HTML page.
 * Inside the box lines end in LF, and outside it in CR LF, with the conversion done in the two
 * text methods.
 */
#include "frmProcura.h"

#include "comportamento_janelas.h"
#include "janelas.h"
#include "pastas.h"
#include "prompter.h"
#include "relatorios.h"
#include "rtf.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QMenuBar>
#include <QSaveFile>
#include <QTextEdit>

namespace quelvar {

frmProcura::frmProcura() {
    setWindowTitle(QStringLiteral("Pré Visualização de Relatórios"));
    rtb1 = new QTextEdit(this);
    rtb1->setObjectName(QStringLiteral("rtb1"));
    rtb1->setAcceptRichText(false);
    // A4 portrait less two 360-twip (quarter-inch) margins, in the screen's pixels.
    const double larguraPolegadas = 210.0 / 25.4 - 0.5;
    // At 96 dots per inch: 210 / 25.4 - 0.5 = 7.77 inches, times 96 gives 745 pixels once the
    // fraction is dropped.
    const int largura = static_cast<int>(larguraPolegadas * logicalDpiX());
    rtb1->setLineWrapMode(QTextEdit::FixedPixelWidth);
    rtb1->setLineWrapColumnOrWidth(largura);
    setCentralWidget(rtb1);
    auto* salvar = menuBar()->addAction(QStringLiteral("Salvar"));
    salvar->setObjectName(QStringLiteral("mnuSalvar"));
    auto* imprimir = menuBar()->addAction(QStringLiteral("Imprimir"));
    imprimir->setObjectName(QStringLiteral("mnuImprimir"));
    connect(salvar, &QAction::triggered, this, &frmProcura::Salvar);
    connect(imprimir, &QAction::triggered, this, &frmProcura::Imprimir);
    // The 40 extra pixels leave room around the text column. The height is 60% of an A4 page: 673
    // pixels at 96 dots per inch.
    resize(largura + 40, static_cast<int>((297.0 / 25.4) * logicalDpiY() * 0.6));
    EscFecha(this);
    // Edits made in the preview are asked about until they are saved to a file.
    PerguntaAntesDeFechar(this);
}

bool frmProcura::CarregaRtf(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        MsgBox(QStringLiteral("Modelo de contrato não encontrado: ") + caminho, Icone::Critico, QStringLiteral("Erro"));
        return false;
    }
    // One byte more than allowed is enough to tell a file too large.
    const LeituraRtf r = LeTextoRtf(f.read(kRtfTamanhoMaximo + 1));
    // The box is written after this check, so a file that is not understood leaves the earlier
    // text in place.
    if (!r.ok) {
        MsgBox(r.erro + QStringLiteral("\r\n") + caminho, Icone::Critico, QStringLiteral("Erro"));
        return false;
    }
    DefineTextoRtb(r.texto);
    return true;
}

QString frmProcura::TextoRtb() const {
    return rtb1->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void frmProcura::DefineTextoRtb(const QString& texto) {
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    rtb1->setPlainText(t);
}

void frmProcura::Salvar() {
    const QString arquivo =
        prompter().salvarArquivo(QStringLiteral("Salvar"), PastaUsuario(), QStringLiteral("Rich Text (*.rtf)"));
    // An empty name means that no file was chosen: nothing is written and the edits still count as
    // unsaved.
    if (arquivo.isEmpty()) return;
    QSaveFile f(arquivo);
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves an existing file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(EscreveRtf(TextoRtb())) < 0 || !f.commit()) {
        MsgBox(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo, Icone::Critico, QStringLiteral("Erro"));
        return;
    }
    // Reached after a successful commit, so a failed save still asks before closing.
    DigitacaoSalva(this);
}

void frmProcura::Imprimir() {
    // The printer takes a page: the text as it stands, lines kept, in a page of its own.
    const QString arquivo = PastaUsuario() + QStringLiteral("/Pre_visualizacao.htm");
    QSaveFile f(arquivo);
    // The escaping keeps "<" and "&" of the text from being read as markup; pre-wrap keeps its
    // line breaks and still wraps long lines.
    const QString pagina = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><pre "
                                          "style=\"white-space: pre-wrap; font-family: serif;\">") +
                           rtb1->toPlainText().toHtmlEscaped() + QStringLiteral("</pre></body></html>");
    // The name is fixed, so each print replaces the page of the one before. It must be committed
    // before ImprimeRelatorio is given its path.
    if (!f.open(QIODevice::WriteOnly) || f.write(pagina.toUtf8()) < 0 || !f.commit()) {
        MsgBox(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo, Icone::Critico, QStringLiteral("Erro"));
        return;
    }
    ImprimeRelatorio(arquivo);
}

void frmProcura::closeEvent(QCloseEvent* ev) {
    ev->accept();
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
