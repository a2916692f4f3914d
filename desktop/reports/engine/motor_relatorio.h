#pragma once
// The HTML report engine: every report of the program is a template cut at its marker
// lines into a head, one or two record sections and a foot; the report repeats a
// section per row, fills placeholders and is written to one file, Relatorio.htm, that
// the report opener shows or prints. Templates and the report are CP1252 text with
// CR LF line ends; the templates lie in "relatorios/HTML" under the program folder, the
// report in the user's data folder.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstring>
#include <functional>
#include <optional>
#include <span>

namespace quelvar {

inline const QString kMarcaRecord1 = QStringLiteral("<#RECORD1#>");
inline const QString kMarcaEndRecord1 = QStringLiteral("<#ENDRECORD1#>");
inline const QString kMarcaEndRecord2 = QStringLiteral("<#ENDRECORD2#>");
inline const QString kMarcaEndRecord3 = QStringLiteral("<#ENDRECORD3#>");
// Not split markers: only erased from reports of two or three sections.
inline const QString kMarcaRecord2 = QStringLiteral("<#RECORD2#>");
inline const QString kMarcaRecord3 = QStringLiteral("<#RECORD3#>");

// What separator rows put in place of every placeholder and of "R$".
inline const QString kLinhaHorizontal = QStringLiteral("<hr noshade color=\"#C0C0C0\" size=\"1\">");

// How a template is cut; each report uses one.
enum class VarianteModelo {
    UmaSecaoComRodape,    // one section, foot kept
    DuasSecoesComRodape,  // two sections, foot kept
    UmaSecaoSemRodape,    // one section, foot dropped
    // Head, row section, a middle part, a second row section, foot: the operation
    // documents (the bordero's titles, then its charge lines). "<#ENDRECORD1#>" opens the
    // middle (secao2), "<#ENDRECORD2#>" the second rows (secao3), "<#ENDRECORD3#>" the foot.
    TresSecoesComRodape,
};

// The portions of a loaded template, each made of whole CR LF lines (or empty). A marker
// line belongs to the portion it opens and keeps its marker until the final erasure.
struct ModeloRelatorio {
    QString cabecalho;
    QString secao1;
    QString secao2;
    QString secao3;  // three-section variant only
    QString rodape;
};

// The template's text cut into its portions. A line ends at a CR, a following LF belonging to
// the same line end; every stored line gets CR LF.
ModeloRelatorio DivideModelo(const QString& texto, VarianteModelo variante);

// The folder of the templates and of the report file.
QString PastaModelos();
// Reads the template `arquivo` (a file name in PastaModelos) as CP1252 and cuts it.
// A missing or unreadable template is told to the user and gives nullopt.
std::optional<ModeloRelatorio> CarregaModelo(const QString& arquivo, VarianteModelo variante);

// Every occurrence of `marcador` in `texto` replaced by `valor`, put in unchanged.
QString Preenche(QString texto, const QString& marcador, const QString& valor);
// Placeholder and value pairs, filled in order.
using Preenchimentos = QList<QPair<QString, QString>>;
QString Preenche(QString texto, const Preenchimentos& valores);
// The same placeholders filled in one pass over the template: a value is put in and never
// searched again, so a name typed with "#LIQ#" in it stays as typed. Where two placeholders
// start at one place, the longer is taken.
QString PreencheUmaVez(const QString& texto, const Preenchimentos& valores);

// A value from the database or a window made safe to put into the page.
QString EscapaHtml(const QString& texto);
// The same, appended to `saida`.
void AcrescentaEscapado(QString& saida, QStringView texto);
// The same again as the CP1252 bytes ParaCp1252 gives for it, written at `destino`, which
// has room for six bytes a character; gives the end. A large page is made in bytes, never
// as text first. Half a surrogate pair alone is one "?".
char* EscreveEscapadoCp1252(char* destino, QStringView texto);
// The same, appended to `saida`.
void AcrescentaEscapadoCp1252(QByteArray& saida, QStringView texto);
// An amount with two decimals and grouping ("1.234,50", "-0,50").
QString TextoQuantia(double valor);
// The same as bytes at `destino`, which has room for kMaximoQuantia of them (the largest
// double's 309 digits with their points); gives the end.
inline constexpr qsizetype kMaximoQuantia = 512;
char* EscreveQuantia(char* destino, double valor);
// The same, appended to `saida`.
void AcrescentaQuantia(QByteArray& saida, double valor);
// "<b>" + texto + "</b>"; texto is put in as given.
QString Negrito(const QString& texto);

// Group rows, each a fresh copy of `secao`.
// Header of a group: the key placeholder gets the key in bold, the others the empty text.
QString LinhaCabecalhoGrupo(const QString& secao, const QString& campoChave, const QString& chave,
                            const QStringList& outros);
// End of a group: the key and the group's sum in bold, the others the empty text.
QString LinhaSubtotal(const QString& secao, const QString& campoChave, const QString& chave,
                      const QString& campoValor, double soma, const QStringList& outros);
// Every placeholder named, then the text "R$", replaced by the horizontal rule.
QString LinhaSeparadora(const QString& secao, const QStringList& campos);
// The total row: the report's literals and amounts, in order.
QString LinhaTotal(const QString& secao, const Preenchimentos& valores);

// A record section shared by several kinds of row, made ready for one kind: every
// placeholder of `daSecao` (what the kinds sharing the section fill) that `proprios` (what
// this kind fills) leaves out gets the empty text, so no row shows another kind's
// "<#...#>". Placeholders no kind fills are left as they stand.
QString SecaoDoTipo(QString secao, const QStringList& daSecao, const QStringList& proprios);

// The split markers erased; also "<#ENDRECORD2#>" and "<#RECORD2#>" for two sections.
QString ApagaMarcadores(QString texto, bool duasSecoes);
// What ApagaMarcadores fills, in its order, to be put in a list of final fillings.
Preenchimentos MarcadoresApagados(bool duasSecoes);
// The three-section variant's markers, in the order they are erased: END1, 1, END2, 2,
// END3, 3.
Preenchimentos MarcadoresApagadosTresSecoes();

// A record section made ready to be repeated for many rows. Filling the whole report
// afterwards costs a pass over all of it per placeholder, and filling each row a search of
// the section per placeholder; instead the section is cut once at `campos`, and `finais`
// (the fillings the report gets at its end) are put into what is left of it.
//
// Each row comes out exactly as Preenche(Preenche(secao, campos with their values), finais)
// makes it. The pieces are used only where that is sure: every placeholder looks like
// "<#...#>", and no value can join the text around it into a placeholder (a side of each
// value meets text that no placeholder goes through); a value holding "<" or ">" takes
// the long way for its row. The report's finais must then be filled in each of its other
// parts alone, which gives the same as filling the whole when every part is whole lines.
class SecaoPreparada {
public:
    SecaoPreparada(const QString& secao, const QStringList& campos, const Preenchimentos& finais);
    // Appends one row; `valores` in the order of `campos`.
    void acrescenta(QString& saida, std::span<const QStringView> valores) const;
    // The same row as CP1252 bytes, `valores` already in them (AcrescentaEscapadoCp1252 for
    // a cell): the bytes ParaCp1252 gives for what the text form appends.
    void acrescenta(QByteArray& saida, std::span<const QByteArrayView> valores) const;
    // A row of a direct section written straight into `saida`: `escreve(campo, destino)`
    // puts the field's value at destino and gives its end, or nullptr to give the row up
    // (false, `saida` as it was); `maximo(campo)` bounds the value's bytes. Only for values
    // that hold no "<" or ">" (escaped cells, amounts).
    template <class Maximo, class Escreve>
    bool escreveDireta(QByteArray& saida, Maximo maximo, Escreve escreve) const {
        qsizetype tamanho = bytesFixos_ + kFolga;
        for (const Trecho& tr : trechos_)
            if (tr.campo >= 0) tamanho += maximo(tr.campo);
        const qsizetype inicio = saida.size();
        saida.resize(inicio + tamanho);
        char* d = saida.data() + inicio;
        for (const Trecho& tr : trechos_) {
            // The pieces are short: copied a fixed 16 bytes at a time into the room behind.
            const char* s = tr.bytes.constData();
            for (qsizetype k = 0; k < tr.tamanho; k += kFolga) std::memcpy(d + k, s + k, kFolga);
            d += tr.tamanho;
            if (tr.campo >= 0 && !(d = escreve(tr.campo, d))) {
                saida.resize(inicio);
                return false;
            }
        }
        saida.resize(d - saida.constData());
        return true;
    }
    // Whether the rows are made from the pieces.
    bool direta() const { return direta_; }
    // Characters of the section's pieces, for sizing the report.
    qsizetype tamanhoFixo() const { return tamanhoFixo_; }

private:
    // Bytes a piece is followed by, and a row has room for beyond its own.
    static constexpr qsizetype kFolga = 16;
    struct Trecho {
        QString literal;
        QByteArray bytes;  // the literal in CP1252, then kFolga zeros
        int campo = -1;    // the value after the literal; -1 for none
        qsizetype tamanho = 0;  // of the literal in bytes
    };
    QString secao_;
    QStringList campos_;
    Preenchimentos finais_;
    bool direta_ = false;
    QList<Trecho> trechos_;
    qsizetype tamanhoFixo_ = 0;
    qsizetype bytesFixos_ = 0;
};

// Writes Relatorio.htm in PastaUsuario (CP1252, one more CR LF at the end) and gives
// its full path; nullopt, after telling the user, when it cannot be written. The file
// is replaced whole or not at all.
std::optional<QString> GravaRelatorio(const QString& texto);
// The same for a page already in CP1252.
std::optional<QString> GravaRelatorioCp1252(QByteArrayView bytes);
// Takes a page's bytes as they are made, in order; false when they could not be taken.
using EntregaPagina = std::function<bool(QByteArrayView)>;
// The same for a page made as it is written: `escreve` hands its bytes on and gives false
// to give the page up, having told the user why (the previous report stays, nothing more
// is said).
std::optional<QString> GravaRelatorioCp1252(const std::function<bool(const EntregaPagina&)>& escreve);

}  // namespace quelvar
