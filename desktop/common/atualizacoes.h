#pragma once
// Schema upgrade steps run at every start, in this order. Each probes for its change;
// when it is present the step returns, otherwise it tells the user, applies the change
// and ends the program, so at most one step is applied per start.
//
// 376 to 518 skip their own failing statements and then name them in the closing
// message; 540 to 570 let a failure reach the caller as db::Erro. Probe and apply run
// under a server lock per database, so two workstations starting together apply a step
// once.

#include <QList>
#include <QString>
#include <optional>

namespace quelvar {

void Atualizacao376();
void Atualizacao384();
void Atualizacao436();
void Atualizacao454();
void Atualizacao468();
void Atualizacao518();
void Atualizacao540();
void Atualizacao545();
// Version 4: caixa_nova.estorna_caixa_id and its unique key, the mark of the first line
// written under it (configs_empresa.caixa_marco_id), the older reversing lines marked as
// reversals (in ranges of ids, each its own transaction), and the indexes of
// IndicesDaVersao, one ALTER per table. Shows its progress (progressoAtualizacao).
void Atualizacao560();
// Version 5: the indexes of IndicesDaVersao that a version-4 database has on other columns,
// rebuilt one ALTER per table.
void Atualizacao570();

// The schema version this program reads and writes.
inline constexpr int kVersaoBanco = 5;

// How far a long upgrade step is, for a window of the UI layer. Until one is installed,
// nothing is shown.
class ProgressoAtualizacao {
public:
    virtual ~ProgressoAtualizacao() = default;
    // Part `parte` of `partes` (from 1) is `oQue`; of it `feito` of `total` is done (a total
    // of 0: a part that cannot be counted, such as an ALTER).
    virtual void mostra(const QString& oQue, int parte, int partes, qint64 feito, qint64 total) = 0;
    // The step ended, done or not.
    virtual void fecha() = 0;
};
ProgressoAtualizacao& progressoAtualizacao();
// Installs p (not owned); nullptr restores the silent one.
void instalarProgressoAtualizacao(ProgressoAtualizacao* p);

// An index the current schema has, as the upgrade brings it to an older database.
struct IndiceEsperado {
    const char* tabela;
    const char* nome;
    const char* colunas;  // comma-separated, in order, no blanks
    bool unico = false;
};
// Every index 560 and 570 check and, when missing or on other columns, (re)create. A new
// index of the current schema goes here too.
const QList<IndiceEsperado>& IndicesDaVersao();

// The version stored in configs_empresa row 1; nullopt when there is no row (a database
// created at this version whose settings were never saved).
std::optional<qint64> VersaoDoBanco(const QString& strConn);
// The refusal when `versao` is not kVersaoBanco, saying what to do (older: start the new
// Zizuzedav, which upgrades it; newer: update this station); empty when it is (or unknown).
QString MensagemVersaoBanco(std::optional<qint64> versao);

// The ten steps in their order, as start-up calls them; each one that returns gets
// its trace line "Sub Main() " + its name.
// Then a database at another version than kVersaoBanco (a newer program upgraded it) ends
// the program before it writes anything.
void ExecutaAtualizacoes();

}  // namespace quelvar
