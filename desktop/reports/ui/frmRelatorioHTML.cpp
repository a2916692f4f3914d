#include "frmRelatorioHTML.h"

#include "janelas.h"
#include "listagens.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>

namespace quelvar {
namespace {

// The cell texts of a window's grid as shown, in the shown order (through a sorting
// proxy when there is one); nullopt when the window or its grid is not loaded.
std::optional<CelulasGrade> celulas(const QString& janela, const QString& grade) {
    QWidget* w = Janelas::achar(janela);
    const auto* vista = w ? w->findChild<QAbstractItemView*>(grade) : nullptr;
    const QAbstractItemModel* m = vista ? vista->model() : nullptr;
    if (!m) return std::nullopt;
    CelulasGrade r;
    r.reserve(m->rowCount());
    for (int i = 0; i < m->rowCount(); ++i) {
        QStringList linha;
        for (int c = 0; c < m->columnCount(); ++c) linha.append(m->index(i, c).data(Qt::DisplayRole).toString());
        r.append(linha);
    }
    return r;
}

void lista(const QString& janela, const ListagemVencimento& listagem, const QString& tipo_relat) {
    if (const auto grade = celulas(janela, QStringLiteral("vg1"))) ListaPorVencimento(*grade, listagem, tipo_relat);
}

}  // namespace

void frmRelatorioHTML::Relatorio_acertos(const QString& tipo_relat) {
    if (const auto grade = celulas(QStringLiteral("frm_acertos"), QStringLiteral("vg1")))
        ListaAcertos(*grade, tipo_relat);
}

void frmRelatorioHTML::Relatorio_transferir_titulos_vencimento(const QString& tipo_relat) {
    lista(QStringLiteral("frm_transferir"), ListagemTransferir(), tipo_relat);
}

void frmRelatorioHTML::Relatorio_titulos_vencimento(const QString& tipo_relat) {
    lista(QStringLiteral("frm_procura_tit"), ListagemTitulos(), tipo_relat);
}

void frmRelatorioHTML::Relatorio_titulos_vencimento_mora(const QString& tipo_relat) {
    lista(QStringLiteral("frm_procura_tit"), ListagemTitulosMora(), tipo_relat);
}

void frmRelatorioHTML::Relatorio_titulos_baixa(const QString& tipo_relat) {
    lista(QStringLiteral("frm_procura_tit"), ListagemTitulosBaixa(), tipo_relat);
}

void frmRelatorioHTML::Relatorio_titulos_baixar(const QString& tipo_relat) {
    const QString baixas = QStringLiteral("frm_tit_baixas");
    const QString subst = QStringLiteral("frm_tit_subst");
    QWidget* ativa = QApplication::activeWindow();
    QString janela = baixas;
    if (QWidget* s = Janelas::achar(subst); s && (s == ativa || !Janelas::achar(baixas))) janela = subst;
    lista(janela, ListagemBaixar(), tipo_relat);
}

void frmRelatorioHTML::Relatorio_titulos_transferir(const QString& tipo_relat) {
    lista(QStringLiteral("frm_tit_baixas"), ListagemBaixasTransferir(), tipo_relat);
}

void frmRelatorioHTML::Relatorio_risco_titulos_vencimento(const QString& tipo_relat) {
    lista(QStringLiteral("frm_risco_procura_tit"), ListagemRisco(), tipo_relat);
}

}  // namespace quelvar
