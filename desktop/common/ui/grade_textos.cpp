/*
 * Holds the grid's rows as packed bytes and serves them to Qt views as texts, colours and keys. An
 * appended row goes through guarda, which encodes its fields into memory from reserva and keeps a
 * small Linha pointing there; texto decodes a cell again whenever it is shown or sorted. linhas_
 * holds the rows appended and mostradas_ counts those announced to the views; mostraPendentes
 * closes the gap. Sorting moves the Linha records and leaves the bytes in place. The rest helps
 * the windows around a grid with click directions, pauses in long fills, font, widths and
 * selection.
 */
#include "grade_textos.h"

#include "numeros.h"
#include "valores_sql.h"

#include <QCoreApplication>
#include <QDate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <QTableView>
#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace quelvar {

namespace {

// Rows go into blocks of this size; a larger row gets a block of its own.
constexpr qsizetype kBloco = qsizetype(1) << 20;
// Rows of fields measured for fitting, from the top.
constexpr int kAmostra = 1000;

// A field's length: one byte below kDois, else a marker and two or four bytes; kNulo for
// NULL.
constexpr quint8 kDois = 0xFC, kQuatro = 0xFD, kNulo = 0xFF;

// Must agree with what escreve puts before the data, since guarda reserves by this sum: 251 bytes
// need a 1-byte header, 252 need 3 and 70000 need 5.
qsizetype tamanhoCabeca(const CampoLido& c) {
    if (c.nulo) return 1;
    if (c.tamanho < kDois) return 1;
    return c.tamanho <= 0xFFFF ? 3 : 5;
}

// Returns the position after the field. The length goes through memcpy because p may have any
// alignment. A field of 300 bytes becomes kDois, two length bytes and the data, 303 bytes in all.
char* escreve(char* p, const CampoLido& c) {
    if (c.nulo) {
        *p++ = static_cast<char>(kNulo);
        return p;
    }
    const auto n = static_cast<quint32>(c.tamanho);
    if (n < kDois) {
        *p++ = static_cast<char>(n);
    } else if (n <= 0xFFFF) {
        *p++ = static_cast<char>(kDois);
        const quint16 m = static_cast<quint16>(n);
        std::memcpy(p, &m, 2);
        p += 2;
    } else {
        *p++ = static_cast<char>(kQuatro);
        std::memcpy(p, &n, 4);
        p += 4;
    }
    if (n) std::memcpy(p, c.dados, n);
    return p + n;
}

// The field at p; moves p past it.
CampoLido le(const char*& p) {
    const auto m = static_cast<quint8>(*p++);
    if (m == kNulo) return {};
    quint32 n = m;
    if (m == kDois) {
        quint16 d = 0;
        std::memcpy(&d, p, 2);
        p += 2;
        n = d;
    } else if (m == kQuatro) {
        std::memcpy(&n, p, 4);
        p += 4;
    }
    const CampoLido c{p, static_cast<qsizetype>(n), false};
    p += n;
    return c;
}

// Sort keys: numbers and dates before texts.
struct ChaveOrdem {
    int tipo = 2;  // 0 empty, 1 number, 2 text
    double numero = 0;
    QString texto;
};

// Tries date, then number, then text. 02/01/2000 gets Julian day 2451546, one more than
// 01/01/2000, so days sort by time and not by their digits. Dates and numbers share tipo 1 and
// compare with each other; an impossible date such as 31/02/2024 goes on to the number test.
ChaveOrdem chaveDe(const QString& t) {
    ChaveOrdem k;
    if (t.isEmpty()) {
        k.tipo = 0;
        return k;
    }
    if (t.size() == 10 && t[2] == QLatin1Char('/') && t[5] == QLatin1Char('/')) {
        const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        if (d.isValid()) {
            k.tipo = 1;
            k.numero = static_cast<double>(d.toJulianDay());
            return k;
        }
    }
    if (const std::optional<double> n = LerNumero(t)) {
        k.tipo = 1;
        k.numero = *n;
        return k;
    }
    k.texto = t;
    return k;
}

bool menor(const ChaveOrdem& a, const ChaveOrdem& b) {
    if (a.tipo != b.tipo) return a.tipo < b.tipo;
    if (a.tipo == 1) return a.numero < b.numero;
    return QString::compare(a.texto, b.texto, Qt::CaseInsensitive) < 0;
}

}  // namespace

GradeTextos::GradeTextos(QObject* pai) : QAbstractTableModel(pai) {}

void GradeTextos::defineColunas(const QStringList& cabecalhos, const QList<ColunaApresentada>& apresentacao) {
    beginResetModel();
    cabecalhos_ = cabecalhos;
    apresentacao_ = apresentacao;
    alinhamentos_.fill(Qt::Alignment(), cabecalhos_.size());
    linhas_.clear();
    blocos_.clear();
    livre_ = 0;
    mostradas_ = 0;
    maioresCampos_.clear();
    maiores_.fill(0, cabecalhos_.size());
    // Header lengths are the starting maxima, so a column without rows still has room for its
    // title.
    for (int c = 0; c < cabecalhos_.size(); ++c) maiores_[c] = static_cast<int>(cabecalhos_[c].size());
    endResetModel();
}

void GradeTextos::alinhaColuna(int coluna, Qt::Alignment a) {
    if (coluna < 0 || coluna >= alinhamentos_.size()) return;
    alinhamentos_[coluna] = a;
}

void GradeTextos::limpa() {
    beginResetModel();
    linhas_.clear();
    linhas_.shrink_to_fit();
    blocos_.clear();
    livre_ = 0;
    mostradas_ = 0;
    maioresCampos_.clear();
    for (int c = 0; c < cabecalhos_.size(); ++c) maiores_[c] = static_cast<int>(cabecalhos_[c].size());
    endResetModel();
}

// Hands out n bytes, at least 1, from the last block. With 100 bytes left, a row of 300 opens a
// new block and those 100 stay unused. Blocks are not moved or enlarged, so pointers given earlier
// stay valid while blocos_ grows.
char* GradeTextos::reserva(qsizetype n) {
    if (n > livre_ || blocos_.empty()) {
        const qsizetype tamanho = std::max(kBloco, n);
        // Left unfilled: every byte of it is written before it is read.
        blocos_.push_back(std::make_unique_for_overwrite<char[]>(static_cast<size_t>(tamanho)));
        livre_ = tamanho;
        // A large row keeps its block to itself; the next row starts a fresh one.
        if (n > kBloco) {
            livre_ = 0;
            return blocos_.back().get();
        }
    }
    // Rests on the last block being kBloco long: a larger one leaves livre_ at 0, so the next call
    // opens a new block before reaching this line.
    char* p = blocos_.back().get() + (kBloco - livre_);
    livre_ -= n;
    return p;
}

void GradeTextos::guarda(const CampoLido* campos, int n, qint64 chave, const EstiloLinha& estilo, bool pronta) {
    qsizetype total = 0;
    for (int i = 0; i < n; ++i) total += tamanhoCabeca(campos[i]) + (campos[i].nulo ? 0 : campos[i].tamanho);
    // A row without fields still takes one byte, which keeps the request to reserva above zero.
    char* inicio = reserva(std::max<qsizetype>(total, 1));
    char* p = inicio;
    for (int i = 0; i < n; ++i) p = escreve(p, campos[i]);
    Linha l;
    l.bytes = inicio;
    l.chave = chave;
    l.colunasCor = estilo.colunas;
    if (pronta) l.marcas |= kPronta;
    if (estilo.texto) {
        l.texto = estilo.texto->rgba();
        l.marcas |= kTemTexto;
    }
    if (estilo.fundo) {
        l.fundo = estilo.fundo->rgba();
        l.marcas |= kTemFundo;
    }
    // Rows of fields are compared by raw byte length, without formatting them during the fill. The
    // row is noted and maiorTexto formats it later; a tie keeps the earlier row.
    if (!pronta) {
        if (maioresCampos_.size() < n) maioresCampos_.resize(n);
        const int linha = static_cast<int>(linhas_.size());
        for (int i = 0; i < n; ++i)
            if (campos[i].tamanho > maioresCampos_[i].bytes && !campos[i].nulo) maioresCampos_[i] = {campos[i].tamanho, linha};
    }
    linhas_.push_back(l);
    if (!suspenso_) mostraPendentes();
}

void GradeTextos::adiciona(const QStringList& textos, qint64 chave, std::optional<QColor> cor) {
    EstiloLinha e;
    e.texto = cor;
    adiciona(textos, chave, e);
}

void GradeTextos::adiciona(const QStringList& textos, qint64 chave, const EstiloLinha& estilo) {
    const int n = colunas();
    QVarLengthArray<QByteArray, 64> utf8(n);
    QVarLengthArray<CampoLido, 64> campos(n);
    for (int c = 0; c < n; ++c) {
        if (c < textos.size()) {
            utf8[c] = textos[c].toUtf8();
            // Counted in UTF-16 units, not in stored bytes: "ação" counts 4 although it takes 6
            // bytes.
            if (textos[c].size() > maiores_[c]) maiores_[c] = static_cast<int>(textos[c].size());
        }
        // Columns past the end of textos get a field too, so each row of texts holds exactly
        // colunas() fields and campo can step to any of them.
        campos[c] = CampoLido::de(utf8[c]);
    }
    guarda(campos.constData(), n, chave, estilo, true);
}

void GradeTextos::adicionaCampos(const CampoLido* campos, int n, qint64 chave, const EstiloLinha& estilo) {
    guarda(campos, n, chave, estilo, false);
}

void GradeTextos::suspendeDesenho() { suspenso_ = true; }

void GradeTextos::retomaDesenho() {
    suspenso_ = false;
    mostraPendentes();
}

void GradeTextos::mostraPendentes() {
    const int total = linhas();
    if (total <= mostradas_) return;
    // The range is inclusive: with 10 shown and 25 held, rows 10 to 24 are announced. mostradas_
    // changes before endInsertRows, so rowCount gives the new total when the views react.
    beginInsertRows({}, mostradas_, total - 1);
    mostradas_ = total;
    endInsertRows();
}

// Fields have no index, so the walk decodes those before the wanted one. Nothing marks the end of
// a row: indice must be below the number of fields it was stored with.
CampoLido GradeTextos::campo(int linha, int indice) const {
    const char* p = linhas_[static_cast<size_t>(linha)].bytes;
    for (int i = 0; i < indice; ++i) le(p);
    return le(p);
}

QString GradeTextos::texto(int linha, int coluna) const {
    if (linha < 0 || linha >= linhas() || coluna < 0 || coluna >= colunas()) return {};
    const Linha& l = linhas_[static_cast<size_t>(linha)];
    // Rows of texts are already in column order, so they bypass the presentation even when one is
    // set.
    if ((l.marcas & kPronta) || apresentacao_.isEmpty()) {
        const CampoLido c = campo(linha, coluna);
        return c.nulo ? QString() : QString::fromUtf8(c.dados, c.tamanho);
    }
    const ColunaApresentada& a = apresentacao_[coluna];
    const CampoLido c = campo(linha, a.campo);
    if (!a.formato) return c.nulo ? QString() : QString::fromUtf8(c.dados, c.tamanho);
    // The format is called for NULL fields as well, so it decides what they show.
    return a.formato(c.valor());
}

qint64 GradeTextos::chave(int linha) const {
    return linha >= 0 && linha < linhas() ? linhas_[static_cast<size_t>(linha)].chave : 0;
}

std::optional<QColor> GradeTextos::corTexto(int linha, int coluna) const {
    if (linha < 0 || linha >= linhas()) return std::nullopt;
    const Linha& l = linhas_[static_cast<size_t>(linha)];
    // colunasCor limits both colours: with 3, columns 0 to 2 are coloured and the others take the
    // view's.
    if (!(l.marcas & kTemTexto) || (l.colunasCor >= 0 && coluna >= l.colunasCor)) return std::nullopt;
    return QColor::fromRgba(l.texto);
}

void GradeTextos::defineCorTexto(int linha, std::optional<QColor> cor) {
    if (linha < 0 || linha >= linhas()) return;
    Linha& l = linhas_[static_cast<size_t>(linha)];
    if (cor) {
        l.texto = cor->rgba();
        l.marcas |= kTemTexto;
    } else {
        l.marcas &= static_cast<quint8>(~kTemTexto);
    }
    // The background keeps its own reach; a row coloured whole has it over every cell.
    if (!(l.marcas & kTemFundo)) l.colunasCor = -1;
    if (linha < mostradas_ && colunas() > 0) emit dataChanged(index(linha, 0), index(linha, colunas() - 1));
}

std::optional<QColor> GradeTextos::corFundo(int linha, int coluna) const {
    if (linha < 0 || linha >= linhas()) return std::nullopt;
    const Linha& l = linhas_[static_cast<size_t>(linha)];
    if (!(l.marcas & kTemFundo) || (l.colunasCor >= 0 && coluna >= l.colunasCor)) return std::nullopt;
    return QColor::fromRgba(l.fundo);
}

// Combines the exact maximum kept for headers and rows of texts with a sample of the rows of
// fields. The row with the longest raw field is measured too, as it may lie beyond the first
// kAmostra. A format can make a longer text from a shorter field elsewhere, so for rows of fields
// the result is an estimate.
int GradeTextos::maiorTexto(int coluna) const {
    if (coluna < 0 || coluna >= colunas()) return 0;
    int m = maiores_[coluna];
    const int campo = apresentacao_.isEmpty() ? coluna : apresentacao_[coluna].campo;
    auto mede = [&](int linha) {
        if (linha >= 0 && linha < linhas() && !(linhas_[static_cast<size_t>(linha)].marcas & kPronta))
            m = std::max(m, static_cast<int>(texto(linha, coluna).size()));
    };
    if (campo < maioresCampos_.size()) mede(maioresCampos_[campo].linha);
    if (maioresCampos_.isEmpty()) return m;
    for (int l = 0; l < std::min(linhas(), kAmostra); ++l) mede(l);
    return m;
}

int GradeTextos::rowCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : mostradas_; }

int GradeTextos::columnCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : colunas(); }

QVariant GradeTextos::data(const QModelIndex& i, int papel) const {
    if (!i.isValid() || i.row() >= mostradas_) return {};
    switch (papel) {
    case Qt::DisplayRole: return texto(i.row(), i.column());
    case Qt::ForegroundRole:
        if (const std::optional<QColor> c = corTexto(i.row(), i.column())) return *c;
        return {};
    case Qt::BackgroundRole:
        if (const std::optional<QColor> c = corFundo(i.row(), i.column())) return *c;
        return {};
    case Qt::TextAlignmentRole:
        if (const Qt::Alignment a = alinhamentos_.value(i.column()); a) return static_cast<int>(a);
        return {};
    case Qt::UserRole: return id64(linhas_[static_cast<size_t>(i.row())].chave);
    default: return {};
    }
}

QVariant GradeTextos::headerData(int secao, Qt::Orientation o, int papel) const {
    if (o == Qt::Horizontal && papel == Qt::DisplayRole) return cabecalhos_.value(secao);
    if (o == Qt::Horizontal && papel == Qt::UserRole) return chaveColuna(secao);
    if (o == Qt::Horizontal && papel == Qt::TextAlignmentRole) {
        if (const Qt::Alignment a = alinhamentos_.value(secao); a) return static_cast<int>(a);
        return {};
    }
    if (o == Qt::Vertical && papel == Qt::DisplayRole) return secao + 1;
    return {};
}

// Descending swaps the operands rather than reversing the result, so equal cells keep their order
// both ways. Empty cells come first ascending and last descending, unlike in ordena.
void GradeTextos::sort(int coluna, Qt::SortOrder ordem) {
    if (coluna < 0 || coluna >= colunas() || linhas() < 2) return;
    std::vector<ChaveOrdem> chaves(linhas_.size());
    for (int l = 0; l < linhas(); ++l) chaves[static_cast<size_t>(l)] = chaveDe(texto(l, coluna));
    reordena(chaves, [ordem](const ChaveOrdem& x, const ChaveOrdem& y) {
        return ordem == Qt::AscendingOrder ? menor(x, y) : menor(y, x);
    });
}

void GradeTextos::ordena(int coluna, TipoOrdem tipo, Qt::SortOrder ordem) { ordena(coluna, tipo, ordem, {}); }

void GradeTextos::ordena(int coluna, TipoOrdem tipo, Qt::SortOrder ordem,
                         const std::function<QString(const QString&)>& lido) {
    if (coluna < 0 || coluna >= colunas() || linhas() < 2) return;
    struct Chave {
        bool lida = false;
        double numero = 0;
        QString texto;
    };
    std::vector<Chave> chaves(linhas_.size());
    for (int l = 0; l < linhas(); ++l) {
        const QString t = lido ? lido(texto(l, coluna)) : texto(l, coluna);
        Chave& k = chaves[static_cast<size_t>(l)];
        if (t.isEmpty()) continue;
        if (tipo == TipoOrdem::Texto) {
            k.lida = true;
            k.texto = t.toCaseFolded();
        } else if (tipo == TipoOrdem::Data) {
            const QDate d = QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy"));
            k.lida = d.isValid();
            k.numero = static_cast<double>(d.toJulianDay());
        } else if (const std::optional<double> n = LerNumero(t)) {
            k.lida = true;
            k.numero = *n;
        }
    }
    const bool texto = tipo == TipoOrdem::Texto;
    reordena(chaves, [ordem, texto](const Chave& x, const Chave& y) {
        // Unread cells are placed before the direction is applied, and are equal among themselves.
        // As numbers, 5, empty, 2 become empty, 2, 5 ascending and empty, 5, 2 descending.
        if (x.lida != y.lida) return !x.lida;
        if (!x.lida) return false;
        const Chave& a = ordem == Qt::AscendingOrder ? x : y;
        const Chave& b = ordem == Qt::AscendingOrder ? y : x;
        return texto ? a.texto < b.texto : a.numero < b.numero;
    });
}

// Sorts a permutation, then applies it to linhas_, the rows noted in maioresCampos_ and the
// persistent indexes. p gives the old row for each new place and onde the reverse: keys 3, 1, 2
// ascending give p = 1, 2, 0 and onde = 2, 0, 1. chaves must hold one key per row, in the present
// order.
template <class Chave, class Menor>
void GradeTextos::reordena(const std::vector<Chave>& chaves, Menor menorQue) {
    // Waiting rows are announced first, even while drawing is suspended; the sort could otherwise
    // move one into the shown range and push a shown row out.
    mostraPendentes();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> p(linhas_.size());
    std::iota(p.begin(), p.end(), 0);
    std::stable_sort(p.begin(), p.end(), [&](int a, int b) {
        return menorQue(chaves[static_cast<size_t>(a)], chaves[static_cast<size_t>(b)]);
    });
    std::vector<Linha> novas(linhas_.size());
    std::vector<int> onde(linhas_.size());
    for (size_t n = 0; n < p.size(); ++n) {
        novas[n] = linhas_[static_cast<size_t>(p[n])];
        onde[static_cast<size_t>(p[n])] = static_cast<int>(n);
    }
    linhas_.swap(novas);
    for (Maior& m : maioresCampos_)
        if (m.linha >= 0) m.linha = onde[static_cast<size_t>(m.linha)];
    // Read after layoutAboutToBeChanged, since views may store their selection as persistent
    // indexes in answer to it.
    const QModelIndexList antes = persistentIndexList();
    QModelIndexList depois;
    for (const QModelIndex& i : antes) depois << index(onde[static_cast<size_t>(i.row())], i.column());
    changePersistentIndexList(antes, depois);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

Qt::SortOrder DirecoesColunas::proxima(int coluna) {
    if (descendentes_.removeOne(coluna)) return Qt::DescendingOrder;
    descendentes_.append(coluna);
    return Qt::AscendingOrder;
}

bool PausasDoPreenchimento::linha() {
    // The clock is read at rows 256, 512 and so on, so the other calls cost little more than a
    // count.
    if ((++linhas_ & 0xFF) != 0 || relogio_.elapsed() < intervaloMs) return false;
    QCoreApplication::processEvents();
    // Restarted after the events, so the time they took does not count towards the next pause.
    relogio_.restart();
    return true;
}

QFont FonteGrade() {
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSizeF(9.75);
    return f;
}

void AjustaColunas(QTableView* v, const GradeTextos& g, int folga, int quantas) {
    const QFontMetrics fm(v->font());
    const int caractere = fm.horizontalAdvance(QLatin1Char('0'));
    // Cell margins of the view's style, as its own fit would add them.
    const int margem = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1) + 6;
    const int ate = quantas < 0 ? g.colunas() : std::min(quantas, g.colunas());
    for (int c = 0; c < ate; ++c) {
        const int cabecalho = v->horizontalHeader()->sectionSizeHint(c);
        // With 10 characters of 8 pixels, a margin of 12 and folga 4, the column gets 96 pixels,
        // unless the header alone asks for more than 92.
        v->setColumnWidth(c, std::max(cabecalho, g.maiorTexto(c) * caractere + margem) + folga);
    }
}

int LinhaSelecionada(const QTableView* v) {
    const QItemSelectionModel* s = v->selectionModel();
    if (!s) return -1;
    // selectedRows reports rows selected across all columns, so a single selected cell in a wider
    // grid gives -1.
    const QModelIndexList linhas = s->selectedRows();
    return linhas.isEmpty() ? -1 : linhas.front().row();
}

}  // namespace quelvar
