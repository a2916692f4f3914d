#pragma once
// Program-wide state, under the system's own names. Set by start-up, the pickers,
// the current client and the settings windows; read everywhere.
#include <QDate>
#include <QString>
#include <QStringList>

namespace quelvar {

// Connection
inline QString strConn;      // company database
inline QString strConnCCF;   // the ccf database on the same server
inline bool Conectado = false;

// Start-up
inline int ModoDebug = 0;
inline QString CarimboLog;
inline QString IDR_WORKSTATION;
inline double IDR_VERSAO = 0;
inline QStringList T_tags;
inline QString T_host, T_user, T_senha, T_database;
inline bool Recebiveis = false;
inline QString SenhaSuperv;  // salted hash of the supervisor password (never the clear text)

// Header bar
inline QDate IDR_DATA_SERVIDOR;  // server's date from the last clock check
inline int ControleAdm = 0;      // CONTROLEADM setting; only 0 lets the updater start

// Current client
inline qint64 IDR_CLIENTE = 0;
inline QString IDR_NOME_CLIENTE;
inline qint64 IDR_CNPJ_CLIENTE = 0;  // stored CPF/CNPJ number ("1" + digits)
inline bool FichaClienteAberta = false;
inline bool CadastroClienteAberto = false;
inline bool SociosClienteAberto = false;
inline bool FiadorClienteAberto = false;
inline bool MaisInfClienteAberto = false;

// Pickers and questions
inline qint64 IDR_CLIENTE_BUSCA = 0;
inline qint64 IDR_SACADO_BUSCA = 0;
inline QString RespostaMora;
inline QString RespostaProrrogacao;

}  // namespace quelvar

// ---- Company settings and default rates (configuracoes.h) ----
// Filled once a run by CarregaEmpresa and CarregaImpostos; TaxasPadrao also when the
// rates window "Taxas para esta operação" is closed.
namespace quelvar {

struct TipoConfigEmpresa {
    double adv = 0;            // default ad valorem, %
    double fator = 0;          // default factor, % a month
    qint16 tempo_adic = 0;     // additional float, days
    qint16 float_padrao = 0;   // default float, days
    QString rep_legal;         // legal representative (header bar in fund mode)
};

struct TipoTaxasPadrao {
    double pis = 0;
    double cofins = 0;
    double iss = 0;
    double iof_pj = 0;  // % a year
    double cpmf = 0;
    double irpf = 0;    // carried along; no pricing reads it
};

inline QString IDR_EMPRESA;  // the firm's name
inline TipoConfigEmpresa ConfigEmpresa;
inline TipoTaxasPadrao TaxasPadrao;

}  // namespace quelvar
// ---- end of company settings ----

// ---- Client picker (frm_cadastrados) ----
namespace quelvar {

// True while the pricing worksheet has the client picker open to choose its client: an
// opened client is then not shown in the hub. Cleared when that modal picker returns.
inline bool ModoSelecao = false;

}  // namespace quelvar
// ---- end of client picker ----

// ---- Operation being generated, entered or summarised ----
namespace quelvar {

inline qint64 IDR_OPERACAO = 0;          // operacao_id
inline qint64 IDR_PLANILHA = 0;          // its planilha_id
inline qint64 IDR_CLIENTE_OPERACAO = 0;  // its client (planilhas.cli_id), set by title entry

}  // namespace quelvar
// ---- end of operation ----
