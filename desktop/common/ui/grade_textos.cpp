#include "grade_textos.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <QTableView>
#include <QVarLengthArray>
#include <cstring>

namespace quelvar {

GradeTextos::GradeTextos(QObject* pai) : QAbstractTableModel(pai) {}

void GradeTextos::defineColunas(const QStringList& cabecalhos) {
    beginResetModel();
    cabecalhos_ = cabecalhos;
    linhas_.clear();
    mostradas_ = 0;
    maiores_.fill(0, cabecalhos_.size());
    for (int c = 0; c < cabecalhos_.size(); ++c) maiores_[c] = static_cast<int>(cabecalhos_[c].size());
    endResetModel();
}

void GradeTextos::limpa() {
    beginResetModel();
    linhas_.clear();
    linhas_.squeeze();
    mostradas_ = 0;
    for (int c = 0; c < cabecalhos_.size(); ++c) maiores_[c] = static_cast<int>(cabecalhos_[c].size());
    endResetModel();
}

void GradeTextos::adiciona(const QStringList& textos, qint64 chave, std::optional<QColor> cor) {
    const int n = colunas();
    // Offsets first, then the texts one after the other.
    QByteArray corpo;
    QVarLengthArray<quint32, 64> inicio(n + 1);
    for (int c = 0; c < n; ++c) {
        inicio[c] = static_cast<quint32>(corpo.size());
        if (c < textos.size()) {
            corpo += textos[c].toUtf8();
            if (textos[c].size() > maiores_[c]) maiores_[c] = static_cast<int>(textos[c].size());
        }
    }
    inicio[n] = static_cast<quint32>(corpo.size());
    Linha l;
    l.celulas.resize(static_cast<qsizetype>((n + 1) * sizeof(quint32)) + corpo.size());
    std::memcpy(l.celulas.data(), inicio.constData(), (n + 1) * sizeof(quint32));
    std::memcpy(l.celulas.data() + (n + 1) * sizeof(quint32), corpo.constData(), static_cast<size_t>(corpo.size()));
    l.chave = chave;
    if (cor) {
        l.cor = cor->rgb();
        l.temCor = true;
    }
    linhas_.append(std::move(l));
    if (!suspenso_) mostraPendentes();
}

void GradeTextos::suspendeDesenho() { suspenso_ = true; }

void GradeTextos::retomaDesenho() {
    suspenso_ = false;
    mostraPendentes();
}

void GradeTextos::mostraPendentes() {
    const int total = linhas();
    if (total <= mostradas_) return;
    beginInsertRows({}, mostradas_, total - 1);
    mostradas_ = total;
    endInsertRows();
}

QString GradeTextos::texto(int linha, int coluna) const {
    if (linha < 0 || linha >= linhas() || coluna < 0 || coluna >= colunas()) return {};
    const QByteArray& b = linhas_[linha].celulas;
    quint32 de = 0, ate = 0;
    std::memcpy(&de, b.constData() + coluna * sizeof(quint32), sizeof(quint32));
    std::memcpy(&ate, b.constData() + (coluna + 1) * sizeof(quint32), sizeof(quint32));
    const char* base = b.constData() + (colunas() + 1) * sizeof(quint32);
    return QString::fromUtf8(base + de, static_cast<qsizetype>(ate - de));
}

qint64 GradeTextos::chave(int linha) const { return linha >= 0 && linha < linhas() ? linhas_[linha].chave : 0; }

std::optional<QColor> GradeTextos::cor(int linha) const {
    if (linha < 0 || linha >= linhas() || !linhas_[linha].temCor) return std::nullopt;
    return QColor::fromRgb(linhas_[linha].cor);
}

int GradeTextos::rowCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : mostradas_; }

int GradeTextos::columnCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : colunas(); }

QVariant GradeTextos::data(const QModelIndex& i, int papel) const {
    if (!i.isValid() || i.row() >= mostradas_) return {};
    switch (papel) {
    case Qt::DisplayRole: return texto(i.row(), i.column());
    case Qt::ForegroundRole:
        if (linhas_[i.row()].temCor) return QColor::fromRgb(linhas_[i.row()].cor);
        return {};
    case Qt::UserRole: return QVariant::fromValue<qlonglong>(linhas_[i.row()].chave);
    default: return {};
    }
}

QVariant GradeTextos::headerData(int secao, Qt::Orientation o, int papel) const {
    if (o == Qt::Horizontal && papel == Qt::DisplayRole) return cabecalhos_.value(secao);
    if (o == Qt::Horizontal && papel == Qt::UserRole) return chaveColuna(secao);
    if (o == Qt::Vertical && papel == Qt::DisplayRole) return secao + 1;
    return {};
}

QFont FonteGrade() {
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSizeF(9.75);
    return f;
}

void AjustaColunas(QTableView* v, const GradeTextos& g, int folga) {
    const QFontMetrics fm(v->font());
    const int caractere = fm.horizontalAdvance(QLatin1Char('0'));
    // Cell margins of the view's style, as its own fit would add them.
    const int margem = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1) + 6;
    for (int c = 0; c < g.colunas(); ++c) {
        const int cabecalho = v->horizontalHeader()->sectionSizeHint(c);
        v->setColumnWidth(c, std::max(cabecalho, g.maiorTexto(c) * caractere + margem) + folga);
    }
}

int LinhaSelecionada(const QTableView* v) {
    const QItemSelectionModel* s = v->selectionModel();
    if (!s) return -1;
    const QModelIndexList linhas = s->selectedRows();
    return linhas.isEmpty() ? -1 : linhas.front().row();
}

}  // namespace quelvar
