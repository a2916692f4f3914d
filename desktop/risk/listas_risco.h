#pragma once
// The lists of the risk windows: every client or drawee by name for the panels' combos, the
// pickers' searches, and the clients whose titles name one drawee.
#include <QList>
#include <QString>
#include <functional>

namespace quelvar {

// Every client (nome, cli_id) or drawee (sacado, sacados_id) by name, handed row by row;
// `eventos` runs every few hundred rows. Throws db::Erro.
using LinhaNome = std::function<void(const QString& nome, qint64 id)>;
void LeNomesClientesRisco(const LinhaNome& linha, const std::function<void()>& eventos);
void LeNomesSacadosRisco(const LinhaNome& linha, const std::function<void()>& eventos);

// A row of a picker: column 1 the masked document (empty when its length is not the
// picker's), column 2 the name.
struct LinhaSeletorRisco {
    QString documento;
    QString nome;
    bool operator==(const LinhaSeletorRisco&) const = default;
};
enum class SeletorRisco { Sacado, Cliente };
// The picker's search: by the typed digits of the document when there are 2 or more (the
// stored numbers beginning with "1" and those digits), else by the name when it has 2
// characters or more (anywhere in it), else every row. `linha` gets each row, `eventos` runs
// every few hundred; when `eventos` says false a newer search took over and this one stops.
// Throws db::Erro.
void ProcuraSeletorRisco(SeletorRisco tipo, const QString& nome, const QString& documento,
                         const std::function<void(const LinhaSeletorRisco&)>& linha,
                         const std::function<bool()>& eventos);

// One row per client name whose titles name the drawee `documento` (stored form): the
// client's document in bare digits and the first 30 characters of its name. Throws db::Erro.
struct ClienteDoSacado {
    QString cnpj;
    QString nome;
    bool operator==(const ClienteDoSacado&) const = default;
};
QList<ClienteDoSacado> ClientesDoSacado(qint64 documento);

}  // namespace quelvar
